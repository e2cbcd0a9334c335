// The server's options, accepting and reading links, the hello and matchmaking, and dropping.

#include "net/server/service.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "net/career_checkpoint.h"
#include "net/digest.h"
#include "net/entropy.h"
#include "net/io/http_files.h"
#include "net/log.h"
#include "net/wire.h"
#include "sim/math.h"
#include "sim/rng.h"
#include "sim/shared_career.h"

namespace net {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A whole decimal number, or nothing for any other text.
std::optional<long> whole_number(std::string_view s) {
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

int clamp_count(std::string_view text, int fallback) {
    auto v = whole_number(text);
    if (!v) return fallback;
    return int(std::clamp<long>(*v, 1, 20));
}

std::vector<std::string> split_list(std::string_view s) {
    std::vector<std::string> out;
    while (!s.empty()) {
        const size_t comma = s.find(',');
        std::string_view item = s.substr(0, comma);
        if (!item.empty()) out.emplace_back(item);
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return out;
}

// An address as 16 bytes, an IPv4 one in its IPv6-mapped form, so that every way of writing
// one address gives the same bytes; nothing for a text that is no address.
std::optional<std::array<uint8_t, 16>> address_bytes(const std::string& text) {
    std::array<uint8_t, 16> out{};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        out[10] = out[11] = 0xff;
        std::memcpy(out.data() + 12, &v4, 4);
        return out;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(out.data(), &v6, 16);
        return out;
    }
    return std::nullopt;
}

// An address of this host's loopback (127.0.0.0/8, ::1), in whatever form it is written.
bool loopback_address(const std::string& text) {
    const auto bytes = address_bytes(text);
    if (!bytes) return false;
    static constexpr std::array<uint8_t, 16> LOOPBACK6{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const bool mapped = std::all_of(bytes->begin(), bytes->begin() + 10, [](uint8_t b) { return b == 0; }) &&
                        (*bytes)[10] == 0xff && (*bytes)[11] == 0xff;
    return *bytes == LOOPBACK6 || (mapped && (*bytes)[12] == 127);
}

// 16 random bytes as 32 lower-case hex characters.
std::optional<std::string> random_key() {
    auto bytes = entropy::bytes(16);
    if (!bytes) return std::nullopt;
    return digest::hex(bytes->data(), bytes->size());
}

const Profile::Trial* trial_by_letter(char letter) {
    for (const auto& t : Profile::TRIALS)
        if (t.letter == letter) return &t;
    return nullptr;
}

const Profile::Trial* trial_by_mode(std::string_view mode) {
    for (const auto& t : Profile::TRIALS)
        if (t.mode == mode) return &t;
    return nullptr;
}

}  // namespace

Service::LinkRecord* Service::RoomEntry::member(int slot) const {
    for (const auto& [s, link] : members)
        if (s == slot) return link.get();
    return nullptr;
}

Service::Service(std::unique_ptr<Listener> listener) : listener_(std::move(listener)) {}

Service::~Service() { shutdown(); }

int Service::link_limit() const {
    return shared ? public_capacity * SHARED_SEATS + capacity + 6 : capacity * PLAYERS + 6;
}

bool Service::gateway_peer(const std::string& address) const {
    const auto bytes = address_bytes(address);
    if (!bytes) return false;
    for (const auto& peer : gateway_peers)
        if (address_bytes(peer) == bytes) return true;
    return false;
}

uint16_t Service::bound_port() const { return listener_ ? listener_->port() : 0; }

void Service::_say(const std::string& line) const { log::out(line); }

// -- Options and listening ---------------------------------------------------------------------

bool Service::listen(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        const std::string_view a = arg;
        if (a == "--career") career = true;
        else if (a == "--shared") shared = true;
        else if (a == "--account-gateway") gateway = true;
        else if (starts_with(a, "--bind=")) bind = std::string(a.substr(7));
        else if (starts_with(a, "--port=")) {
            auto v = whole_number(a.substr(7));
            if (!v || *v < 1 || *v > 65535) {
                log::err("Listen failed: invalid port " + std::string(a.substr(7)));
                return false;
            }
            port = uint16_t(*v);
        } else if (starts_with(a, "--rooms=")) capacity = clamp_count(a.substr(8), 5);
        else if (starts_with(a, "--public-rooms=")) public_capacity = clamp_count(a.substr(15), 3);
        else if (starts_with(a, "--stop-file=")) stop_file = std::string(a.substr(12));
        else if (starts_with(a, "--timing-log=")) health.path = std::string(a.substr(13));
        else if (starts_with(a, "--gateway-peers=")) gateway_peers = split_list(a.substr(16));
        else if (starts_with(a, "--web=")) web_folder = std::string(a.substr(6));
    }
    shared = shared && career;
    gateway = gateway && shared;
    for (const auto& peer : gateway_peers)
        if (!address_bytes(peer)) {
            log::err("Listen failed: --gateway-peers: " + peer + " is not an address");
            return false;
        }
    if (!listener_) {
        listener_ = make_beast_listener();
        native_ = true;
    }
    std::string error;
    if (!web_folder.empty() && !listener_->serve_files(web_folder, error)) {
        log::err("Listen failed: " + error);
        return false;
    }
    if (!listener_->listen(bind, port, error)) {
        log::err("Listen failed: " + error);
        return false;
    }
    // A burst of connections (every player at once, after a restart) waits to be taken.
    listener_->set_waiting_limit(size_t(link_limit() + MAX_ACCEPTS));
    listening_ = true;
    cap_ = 30;
    if (set_frame_cap) set_frame_cap(cap_);
    _say("KORVETH READY " + bind + ":" + std::to_string(port) + " rooms=" + std::to_string(capacity) +
         " shared=" + std::to_string(shared ? public_capacity : 0));
    return true;
}

// -- The frame: accepting, reading, dropping ---------------------------------------------------

void Service::poll() {
    if (stopped_ || !listening_) return;
    const int64_t now = _clock_us();
    if (last_poll_us_ >= 0 && now - last_poll_us_ >= STALL_US) {
        const double seconds = std::min(double(now - last_poll_us_) / 1e6, double(STALL_SECONDS));
        for (const auto& link : clients) link->allowance += STALL_RATE * seconds;
    }
    last_poll_us_ = now;
    listener_->poll();
    _accept();
    if (abuse_held_ > 0 || (!abuse_lines_.empty() && frame % ABUSE_TICKS == 0)) _flush_abuse_lines();

    if (frame - lost_pruned_ >= LOST_HALF_TICKS) {
        std::erase_if(lost_, [&](const auto& entry) { return _lost_of(entry.first) < 0.05; });
        lost_pruned_ = frame;
    }

    polled_.assign(clients.begin(), clients.end());  // dropping edits the list
    for (const auto& link : polled_) {
        if (link->detached) continue;
        if (!link->upgraded && link->ws->state() == LinkState::open) link->upgraded = frame;
        _read(link);
        if (link->detached) continue;
        const LinkState state = link->ws->state();
        if (link->reject_by && state == LinkState::closing && frame < *link->reject_by) continue;
        const bool dead = state == LinkState::closing || state == LinkState::closed;
        const int64_t age = frame - link->seen;
        if (const std::string abuse = link->ws->abuse(); dead && !abuse.empty()) _drop_abuse(link, abuse);
        else if (!dead && state == LinkState::connecting && age > UPGRADE_TICKS) _drop_abuse(link, "upgrade time-out");
        else if (!dead && !link->room && !link->reject_by && age > HELLO_TICKS) _drop_abuse(link, "no hello");
        else if (dead || link->reject_by || age > (link->room ? SILENCE_TICKS : HELLO_TICKS)) _drop(link);
    }
    polled_.clear();

    const int cap = clients.empty() ? 30 : 90;
    if (cap != cap_) {
        cap_ = cap;
        if (set_frame_cap) set_frame_cap(cap);
    }
}

void Service::_accept() {
    const size_t limit = size_t(link_limit());
    batch_start_ = serial_;
    for (int n = 0; n < MAX_ACCEPTS && listener_->waiting() > 0; ++n) {
        // Sockets still closing hold descriptors as the live ones do. A full table, or a full
        // share of links that have not placed a player, makes room by closing one of those
        // rather than keep a newcomer out, within a few descriptors over the limit for those
        // still closing; a newcomer of the address that weighs most is closed instead. The web
        // front's answers under way hold descriptors too, within its own bound: they count in
        // the descriptors' budget, never against the table, so slow readers of the page keep
        // no player out.
        const std::string peer = listener_->waiting_peer();
        const size_t sockets = std::max(clients.size(), listener_->open_links());
        const size_t descriptors = sockets + listener_->open_files();
        const bool full = sockets >= limit || _unfinished_links() >= unfinished_limit();
        if (sockets >= limit + size_t(MAX_ACCEPTS) ||
            descriptors >= limit + size_t(MAX_ACCEPTS) + size_t(http_files::Limits{}.sessions) ||
            (full && !_make_room(peer))) {
            _count_lost(peer);
            listener_->refuse();
            continue;
        }
        auto ws = listener_->accept(LinkLimits{4096, 16384, 32});
        if (!ws) break;
        auto link = std::make_shared<LinkRecord>();
        link->ws = std::move(ws);
        link->seen = frame;
        link->window_start = frame;
        link->allowance_tick = frame;
        link->serial = serial_++;
        clients.push_back(std::move(link));
    }
}

namespace {

// A link that has not placed a player and still may: one a limit on unfinished links counts.
bool unfinished(const Service::LinkRecord& link) {
    // A finished one (a page's file handed to the file server, say) goes this frame anyway.
    return !link.detached && link.key.empty() && !link.reject_by && link.ws->state() != LinkState::closed;
}

}  // namespace

int Service::_unfinished_links() const {
    return int(std::count_if(clients.begin(), clients.end(), [](const auto& l) { return unfinished(*l); }));
}

double Service::_lost_of(const std::string& peer) const {
    const auto it = lost_.find(peer);
    if (it == lost_.end()) return 0;
    return it->second.weight * std::exp2(-double(frame - it->second.tick) / LOST_HALF_TICKS);
}

void Service::_count_lost(const std::string& peer) {
    // The gateway's peers stand for every player behind it: they are never the heavy address.
    if (peer.empty() || !_limited_peer(peer)) return;
    const double weight = _lost_of(peer) + 1;
    lost_[peer] = {weight, frame};
}

bool Service::_make_room(const std::string& peer) {
    std::map<std::string, int> held;
    for (const auto& link : clients)
        if (unfinished(*link)) ++held[link->ws->peer_address()];
    const auto weight = [&](const std::string& address) {
        if (!_limited_peer(address)) return 0.0;
        const auto it = held.find(address);
        return (it == held.end() ? 0 : it->second) + _lost_of(address);
    };
    const double own = weight(peer);
    std::shared_ptr<LinkRecord> victim;
    double victim_weight = 0;
    int victim_rank = 0;
    for (const auto& link : clients) {
        // One taken in this frame's accepting has had no chance yet.
        if (!unfinished(*link) || link->serial >= batch_start_) continue;
        const double w = weight(link->ws->peer_address());
        // In its upgrade (a player's client is through it within a round trip, a slow attacker
        // never), past its grace for the hello, or within it.
        const bool in_grace = !link->upgraded || frame - *link->upgraded < HELLO_GRACE_TICKS;
        const int rank = link->ws->state() == LinkState::connecting ? 0 : in_grace ? 2 : 1;
        if (w < own || (w == own && rank == 2)) continue;
        // `clients` is in the order of acceptance: the first of a kind is the oldest.
        if (!victim || w > victim_weight || (w == victim_weight && rank < victim_rank)) {
            victim = link;
            victim_weight = w;
            victim_rank = rank;
        }
    }
    if (!victim) return false;
    _count_lost(victim->ws->peer_address());
    _drop(victim, MAKE_ROOM_CLOSE);
    return true;
}

int64_t Service::_clock_us() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Service::_traffic(LinkRecord& link, bool garbage, std::string_view& reason) {
    if (frame - link.window_start >= TRAFFIC_WINDOW) {
        link.window_start = frame;
        link.window_garbage = 0;
    }
    if (garbage && ++link.window_garbage >= GARBAGE_LIMIT) {
        reason = "unusable messages";
        return false;
    }
    // The allowance grows with the server's ticks, up to a second's worth; what a stall added
    // on top (see `poll`) is only spent. One timeline: crediting ticks and the clock by turns
    // would count the same time twice.
    const double seconds = double(frame - link.allowance_tick) * sim::TICK;
    if (seconds > 0) {
        link.allowance = std::max(link.allowance, std::min(link.allowance + FLOOD_LIMIT * seconds, double(FLOOD_LIMIT)));
        link.allowance_tick = frame;
    }
    link.allowance -= 1;
    if (link.allowance < 0) {
        reason = "message flood";
        return false;
    }
    return true;
}

void Service::_read(const std::shared_ptr<LinkRecord>& link) {
    // The listener's poll has run every link's network work of this frame.
    if (link->ws->state() != LinkState::open) return;
    bool changed = false;
    std::string_view flooding;
    for (int n = 0; n < MAX_READS; ++n) {
        if (link->detached || link->ws->state() != LinkState::open) break;
        Message& m = inbox_;
        if (!link->ws->receive(m)) break;
        bool usable = true;
        if (link->key.empty()) {
            usable = _hello(link, m.data);
        } else {
            const auto kind = wire::classify(m.data);
            usable = kind != wire::Message::ignored || m.data.size() == 3;
            _message(*link, m, changed);
        }
        if (!_traffic(*link, !usable, flooding)) break;
    }
    if (changed && !link->detached && link->room && link->profile) {
        link->room->world->configure(link->slot, link->profile->spec());
        if (career) {
            link->roster = true;
            if (!link->trial) _checkpoint(*link);
        }
        health.save(*link->profile);
    }
    if (!flooding.empty() && !link->detached) _drop_abuse(link, flooding);
}

void Service::_drop_abuse(const std::shared_ptr<LinkRecord>& link, std::string_view reason) {
    if (link->detached) return;
    _abuse_line(link->ws->peer_address(), reason);
    if (!link->room) _count_lost(link->ws->peer_address());
    _drop(link, FLOOD_CLOSE);
}

void Service::_abuse_line(const std::string& peer, std::string_view reason) {
    // One peer's flood of links must not become a flood of lines.
    auto it = abuse_lines_.find(peer);
    if (it != abuse_lines_.end() && frame - it->second.last < ABUSE_TICKS) {
        ++it->second.held;
        it->second.reason = std::string(reason);
        ++abuse_held_;
        return;
    }
    const int count = it == abuse_lines_.end() ? 1 : it->second.held + 1;
    if (it != abuse_lines_.end()) abuse_held_ -= it->second.held;
    abuse_lines_[peer] = {frame, 0, {}};
    log::err("ABUSE peer=" + peer + " reason=" + std::string(reason) + " count=" + std::to_string(count));
}

void Service::_flush_abuse_lines() {
    for (auto it = abuse_lines_.begin(); it != abuse_lines_.end();) {
        AbuseLines& a = it->second;
        if (frame - a.last < ABUSE_TICKS) {
            ++it;
            continue;
        }
        if (a.held > 0) {
            log::err("ABUSE peer=" + it->first + " reason=" + a.reason + " count=" + std::to_string(a.held));
            abuse_held_ -= a.held;
            a = {frame, 0, {}};
            ++it;
        } else {
            it = abuse_lines_.erase(it);
        }
    }
}

void Service::_message(LinkRecord& link, const Message& m, bool& changed) {
    const std::span<const uint8_t> b(m.data);
    switch (wire::classify(b)) {
        case wire::Message::gzip:
            if (career) link.compact = true;
            return;
        case wire::Message::bullet_contacts:
            link.bullet_contacts = true;
            return;
        case wire::Message::drop:
        case wire::Message::car:
            // The role change joins the slot afresh from the profile, so the garage changes of
            // this batch are in it already.
            if (career && _request_role(link, wire::classify(b) == wire::Message::drop)) changed = false;
            return;
        case wire::Message::timing_report:
            if (career && !health.path.empty() && frame - link.measured >= REPORT_TICKS) {
                health.receive(b);
                link.measured = frame;
            }
            return;
        case wire::Message::input:
            link.seen = frame;
            _input(link, b);
            return;
        case wire::Message::garage:
            link.seen = frame;
            if (_garage(link, b)) changed = true;
            return;
        case wire::Message::ignored:
            // A 3-byte message of an unknown command still shows the client is there.
            if (b.size() == 3) link.seen = frame;
            return;
    }
}

void Service::_input(LinkRecord& link, std::span<const uint8_t> bytes) {
    auto decoded = wire::input_state(bytes);
    if (!decoded) return;
    sim::Input in = *decoded;
    link.ready = true;
    if (link.drop) {
        in.manual = true;
        if (!(std::fabs(in.aim) <= sim::math::PI + 0.001)) in.aim = 0.0;
        in.park = false;
        in.jump = false;
    } else {
        in.manual = false;
        in.mode = 0;
        in.fire = false;
        in.aim = sim::Room::NO_AIM;
    }
    if (in.jump && !link.input.jump) link.jump = true;
    if (in.fire && !link.input.fire) {
        link.fire = true;
        link.aim = in.aim;
        link.pitch = in.pitch;
    }
    link.input = in;
}

bool Service::_garage(LinkRecord& link, std::span<const uint8_t> b) {
    // Only in the garage: parked and in a vehicle.
    if (link.drop || !link.input.park || !link.profile) return false;
    const auto cmd = wire::garage_command(b);
    if (!cmd || cmd->index >= int(Profile::COMMANDS.size())) return false;
    const std::string_view op = Profile::COMMANDS[size_t(cmd->index)];
    if (career && op == "mission") return false;
    if (op == "train") {
        // The rank byte must match the seat's current rank, so a repeated or stale request
        // trains nothing.
        const int seat = cmd->argument;
        if (seat >= 4) return false;
        const int bay = std::clamp(link.profile->data.slot, 0, 3);
        if (cmd->shown_rank != link.profile->data.skills[size_t(bay)][size_t(seat)]) return false;
    }
    return link.profile->command(cmd->index, cmd->argument, false);
}

// -- The hello ---------------------------------------------------------------------------------

std::optional<Service::PathIdentity> Service::path_identity(std::string_view path) {
    constexpr std::string_view MARK = "/vuda/";
    const size_t first = path.find(MARK);
    if (first == std::string_view::npos) return std::nullopt;
    const size_t start = first + MARK.size();
    const size_t next = path.find(MARK, start);
    PathIdentity id;
    id.key = std::string(path.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
    if (!Profile::valid(id.key)) return std::nullopt;
    const std::string owner_tail = "/owner/vuda/" + id.key;
    id.owner = path.size() >= owner_tail.size() && path.substr(path.size() - owner_tail.size()) == owner_tail;
    return id;
}

bool Service::_hello(const std::shared_ptr<LinkRecord>& link, std::span<const uint8_t> b) {
    const std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
    if (s.size() == 32) return _place(link, std::string(s), false, "", "");
    if (s.size() == 33 && s[0] == 'D') return _place(link, std::string(s.substr(1)), true, "", "");
    if (career && s.size() == 33) {
        if (const auto* t = trial_by_letter(s[0])) return _place(link, std::string(s.substr(1)), false, std::string(t->mode), "");
        return false;
    }
    if (career && s.size() == 65 && s[0] == 'C')
        return _place(link, std::string(s.substr(1, 32)), false, "", std::string(s.substr(33)));
    return false;
}

bool Service::_place(const std::shared_ptr<LinkRecord>& link, std::string key, bool drop, std::string mode,
                     std::string page) {
    // The forms this server takes.
    if (!Profile::valid(key)) return false;
    const Profile::Trial* trial = nullptr;
    if (!mode.empty() && !(trial = trial_by_mode(mode))) return false;
    if (career && drop) return false;
    if (mode == "rpg" || mode == "city" || mode == "mill") drop = true;
    if (gateway && drop) return false;
    if (!page.empty() && !Profile::valid(page)) return false;

    const std::string session = trial ? mode : page;
    const bool is_public = shared && !trial;

    bool owner = false;
    if (gateway && is_public && !_gateway_identity(*link, key, owner)) return false;
    bool guest = false;
    if (!_claim_identity(link, key, session, guest)) return false;

    // A private career world kept for this page (or trial) within its time.
    std::optional<Suspended> resume;
    if (career && !is_public && !guest && !session.empty()) {
        if (auto it = suspended.find(key); it != suspended.end() && it->second.session == session &&
                                           it->second.until > frame && it->second.world && it->second.profile)
            resume = std::move(it->second);
    }

    // The room; a full server refuses with a close the client waits out, and so does one
    // where this address holds its share of the private worlds already.
    Match match = _match(key, is_public);
    // A career host's own page, and the proxy in front of a secure one, connect from its
    // loopback: there every player of the host shares the address, held by `capacity` alone.
    const std::string& peer = link->ws->peer_address();
    if (career && !is_public && match.create && _limited_peer(peer) && !loopback_address(peer) &&
        _private_worlds_of(peer) >= peer_worlds())
        match = Match{nullptr, false, 0, true};
    if (match.full) {
        // A refused hello leaves the kept world where it was.
        if (resume) suspended[key] = std::move(*resume);
        link->reject_by = frame + REJECT_TICKS;
        link->ws->close(ROOM_LIMIT_CLOSE, ROOM_LIMIT);
        return true;
    }
    RoomEntry* entry = match.create ? _open_room(match, is_public, resume) : match.room;
    if (!entry) {
        if (resume) suspended[key] = std::move(*resume);
        return false;
    }
    // Any other hello of the token ends its suspended world.
    suspended.erase(key);
    std::erase(suspended_order, key);

    // The seat: the lowest free one, or the player's own held seat.
    const int slot = _free_slot(*entry, key);
    if (slot < 0) {
        if (entry->members.empty() && entry->held.empty()) _remove_room(entry);
        return false;
    }
    std::unique_ptr<Profile> profile;
    bool resumed = false;
    std::string held_page;
    if (resume) {
        profile = std::move(resume->profile);
        resumed = true;
    }
    _take_held_seat(*entry, slot, key, profile, held_page, resumed);
    _open_profile(profile, key, trial, mode, guest);

    link->trial = trial != nullptr;
    link->resumed = resumed && is_public;
    link->session = session;
    link->key = key;
    link->guest = guest;
    link->room = entry;
    link->slot = slot;
    link->can_deploy = owner && !guest;
    if (resumed) health.rejoin();
    link->drop = drop;
    link->start_by = frame + START_TICKS;
    link->ready = !drop;
    link->input = sim::Input{};
    link->input.mode = 0;
    link->input.park = resume.has_value();  // a kept world waits in the garage
    link->profile = std::move(profile);

    // A resumed seat whose car is on foot stays on foot only for the same page of an
    // owner; otherwise the player is put back into the vehicle.
    bool back_in = false;
    if (resumed && is_public && slot < int(entry->world->cars.size()) && entry->world->cars[size_t(slot)].walk) {
        if (link->can_deploy && held_page == page) link->drop = true;
        else back_in = true;
        link->ready = !link->drop;
    }

    // Into the room; a resumed seat's car carries on as it is.
    if (career) {
        link->profile->data.mission = 0;
        if (!trial) link->profile->ensure_inventory();
    }
    if (!resumed) _join_world(*link, *entry, slot, is_public, drop, mode);
    if (back_in) _replace_role(*link, false);
    if (career) {
        link->roster = true;
        link->sent_park = link->sent_running = false;
        link->sent_humans = 0;
        link->sent_bots = -1;
        link->last_world = -30;
        link->compact = false;  // the client asks again
    }

    entry->members.emplace_back(slot, link);
    nlohmann::json reply = {
        {"room", entry->id}, {"shared", entry->shared}, {"guest", guest}, {"can_deploy", link->can_deploy}};
    link->ws->send_text(reply.dump());
    _say("JOIN room=" + std::to_string(entry->id) + " slot=" + std::to_string(slot) +
         " humans=" + std::to_string(entry->members.size()));
    return true;
}

bool Service::_gateway_identity(const LinkRecord& link, std::string& key, bool& owner) const {
    // Behind the account gateway the identity comes from the socket path, and only a peer
    // the gateway runs on may hand one in: anyone else could name any player.
    if (!gateway_peer(link.ws->peer_address())) return false;
    auto id = path_identity(link.ws->requested_path());
    if (!id) return false;
    key = id->key;
    owner = id->owner;
    return true;
}

bool Service::_claim_identity(const std::shared_ptr<LinkRecord>& link, std::string& key, const std::string& session,
                              bool& guest) {
    for (const auto& other : clients) {
        if (other == link || other->detached || other->key != key) continue;
        const auto old = other;  // dropping edits `clients`
        if (career && !session.empty() && session == old->session) {
            _drop(old);
        } else if (!career && (frame - old->seen > STALE_TICKS || old->ws->state() != LinkState::open)) {
            // Silent past the client's own limit, or its socket already gone (a reload whose
            // close landed in this frame, after the old link was looked at): the player has
            // reconnected, and the old link is only waiting for its drop. It is saved and let
            // go, so the new link plays with the player's own profile rather than as an
            // unsaved guest.
            _drop(old);
        } else {
            auto temporary = random_key();
            if (!temporary) return false;
            key = *temporary;
            guest = true;
        }
        break;
    }
    return true;
}

int Service::_private_worlds_of(const std::string& peer) const {
    int held = 0;
    for (const auto& r : rooms)
        if (!r->shared)
            for (const auto& [slot, member] : r->members)
                if (member->ws->peer_address() == peer) ++held;
    return held;
}

Service::RoomEntry* Service::_open_room(const Match& match, bool is_public, std::optional<Suspended>& resume) {
    std::unique_ptr<sim::Room> world = resume ? std::move(resume->world) : _new_world(is_public);
    if (!world) return nullptr;
    ++serial;
    auto made = std::make_unique<RoomEntry>();
    made->id = match.id ? match.id : (shared ? serial + public_capacity : serial);
    made->shared = is_public;
    if (!resume) {
        uint32_t seed = 0;
        if (!entropy::fill(reinterpret_cast<uint8_t*>(&seed), sizeof seed)) seed = sim::hash32(uint32_t(serial));
        world->scatter_seed = seed;
    }
    made->world = std::move(world);
    // Snapshot buffers with room for the largest snapshot, so that sending allocates nothing.
    const size_t bound = wire::world_bytes_bound(*made->world);
    auto buffer = [bound] {
        auto bytes = std::make_shared<wire::Bytes>();
        bytes->reserve(bound);
        return bytes;
    };
    made->snapshot[0] = buffer();
    made->snapshot[1] = buffer();
    for (auto& spare : made->spare_snapshots) spare = buffer();
    RoomEntry* entry = made.get();
    rooms.push_back(std::move(made));
    return entry;
}

void Service::_take_held_seat(RoomEntry& entry, int slot, const std::string& key, std::unique_ptr<Profile>& profile,
                              std::string& held_page, bool& resumed) {
    auto held = entry.held.find(slot);
    if (held == entry.held.end()) return;
    if (held->second.key == key && held->second.profile && !profile) {
        profile = std::move(held->second.profile);
        held_page = held->second.page;
        resumed = true;
    } else if (held->second.profile) {
        health.save(*held->second.profile);
        entry.world->leave(slot);
    }
    entry.held.erase(held);
}

void Service::_open_profile(std::unique_ptr<Profile>& profile, const std::string& key, const Profile::Trial* trial,
                            const std::string& mode, bool guest) {
    // The profile: held, trial preset (or its cached record), guest, or the player's file.
    if (!profile) {
        profile = std::make_unique<Profile>();
        if (trial) {
            profile->data = Profile::fresh();
            profile->trial(trial->preset);
            if (auto cached = trials.find(key); cached != trials.end()) {
                if (cached->second.session == mode && cached->second.until > frame) profile->data = cached->second.data;
                trials.erase(cached);
                std::erase(trial_order, key);
            }
        } else if (guest) {
            profile->data = Profile::fresh();  // never saved: it has no file
        } else {
            profile->open(key);
        }
    } else {
        trials.erase(key);
        std::erase(trial_order, key);
    }
}

void Service::_join_world(LinkRecord& link, RoomEntry& entry, int slot, bool is_public, bool drop,
                          const std::string& mode) {
    if (is_public) {
        sim::JoinSpec spec = link.profile->spec();
        spec.resumed = link.profile->data.career.has_value() || link.profile->data.raced.value_or(false);
        entry.world->join(slot, spec);
    } else if (career) {
        const std::string saved = link.profile->data.career.value_or("");
        entry.world->open(slot, link.profile->spec(drop), decode_checkpoint(saved), drop, mode);
    } else {
        entry.world->join(slot, link.profile->spec(drop));
    }
}

// -- Matchmaking -------------------------------------------------------------------------------

Service::Match Service::_match(const std::string& key, bool is_public) {
    Match m;
    if (is_public) {
        // The player's own held seat first.
        for (const auto& r : rooms) {
            if (!r->shared) continue;
            for (const auto& [slot, seat] : r->held)
                if (seat.key == key) {
                    m.room = r.get();
                    return m;
                }
        }
        for (int id = 1; id <= public_capacity; ++id) {
            RoomEntry* r = nullptr;
            for (const auto& e : rooms)
                if (e->shared && e->id == id) r = e.get();
            if (!r) {
                m.create = true;
                m.id = id;
                return m;
            }
            if (int(r->members.size()) >= SHARED_SEATS) continue;
            // Full with held seats: the one that would be released first goes now.
            if (int(r->members.size() + r->held.size()) >= SHARED_SEATS) _release(*r, _earliest_held(*r));
            m.room = r;
            return m;
        }
        m.full = true;
        return m;
    }
    int count = 0;
    for (const auto& r : rooms) {
        if (r->shared) continue;
        ++count;
        if (!career && int(r->members.size()) < PLAYERS) {
            m.room = r.get();
            return m;
        }
    }
    if (count < capacity) m.create = true;
    else m.full = true;
    return m;
}

std::unique_ptr<sim::Room> Service::_new_world(bool is_public) const {
    if (career && is_public) return std::make_unique<sim::SharedCareer>();
    if (career) return std::make_unique<sim::Career>();
    return std::make_unique<sim::Room>();
}

int Service::_free_slot(const RoomEntry& entry, const std::string& key) const {
    for (const auto& [slot, seat] : entry.held)
        if (seat.key == key && !entry.member(slot)) return slot;
    const int seats = entry.shared ? SHARED_SEATS : PLAYERS;
    for (int slot = 0; slot < seats; ++slot)
        if (!entry.member(slot) && !entry.held.count(slot)) return slot;
    return -1;
}

void Service::_remove_room(RoomEntry* entry) {
    std::erase_if(rooms, [entry](const std::unique_ptr<RoomEntry>& r) { return r.get() == entry; });
}

// -- Dropping ----------------------------------------------------------------------------------

void Service::_drop(const std::shared_ptr<LinkRecord>& link, int code) {
    if (link->detached) return;
    link->detached = true;
    const bool placed = link->room != nullptr;
    if (RoomEntry* entry = link->room) {
        const bool running = career && entry->world->started();
        if (running && link->profile) _checkpoint(*link);
        if (link->trial && link->profile) {
            if (!trials.count(link->key) && trials.size() >= MAX_TRIALS && !trial_order.empty()) {
                trials.erase(trial_order.front());
                trial_order.erase(trial_order.begin());
            }
            std::erase(trial_order, link->key);
            trials[link->key] = {frame + TRIAL_TICKS, link->profile->data, link->session};
            trial_order.push_back(link->key);
        }
        if (link->profile) health.save(*link->profile);
        std::erase_if(entry->members, [&](const auto& m) { return m.second == link; });
        bool kept = false;
        if (entry->shared && !link->guest) {
            entry->held[link->slot] = {std::move(link->profile), link->key, frame + RETURN_TICKS, link->session,
                                       ++held_count_};
        } else if (running && !entry->shared && !link->guest && !link->session.empty() && link->profile &&
                   entry->members.empty()) {
            // The world lives on only in `suspended`; its entry goes with the link.
            _suspend(*link, std::move(entry->world));
            kept = true;
        } else {
            entry->world->leave(link->slot);
        }
        const int id = entry->id;
        const size_t humans = entry->members.size();
        if (kept || (entry->members.empty() && entry->held.empty())) _remove_room(entry);
        link->room = nullptr;
        _say("LEAVE room=" + std::to_string(id) + " humans=" + std::to_string(humans));
    }
    // One that never carried a game has nothing to finish: waiting out its peer's answer
    // would only hold its descriptor (and a place under the limits) meanwhile.
    if (placed) link->ws->close(code, "");
    else link->ws->cut(code);
    std::erase(clients, link);
}

}  // namespace net
