// The server tick: input records, the room step, crediting and saving, the sending of
// snapshots on alternate ticks, and the one orderly shutdown.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "net/career_bulletin.h"
#include "net/files.h"
#include "net/log.h"
#include "net/server/service.h"
#include "net/wire.h"
#include "sim/scratch.h"
#include "sim/shared_career.h"

namespace net {

namespace {

int64_t now_us() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr double DT = sim::TICK;
constexpr int CAREER_BOTS = sim::Career::LAST_BOT - sim::Career::FIRST_BOT + 1;  // bots of a private career room
constexpr int FROZEN_TICKS = sim::TICK_RATE;  // a frozen world is sent once a second
constexpr int GARAGE_TICKS = 6;       // a shared-room player in the garage, every 6 ticks
constexpr int BULLETIN_TICKS = 6;     // the bulletin cadence of a live world
// Private worlds that write their file in one tick; a world over the budget keeps its change
// marked and writes on a following tick, so no save is lost and no tick pays for many fsyncs.
constexpr int CAREER_SAVES_PER_TICK = 2;

nlohmann::json inventory_json(const std::vector<InventoryRow>& rows) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : rows)
        out.push_back({r.kind, r.levels, r.crew, r.loadout, r.skills});
    return out;
}

}  // namespace

// The room's roster of this tick as JSON text, computed at its first use.
struct Service::Bulletins {
    std::optional<std::string> roster;
};

void Service::tick() {
    if (stopped_ || !listening_) return;
    const int64_t begin = now_us();
    ++frame;

    if (frame % PURGE_TICKS == 0) _purge();

    if (!stop_file.empty() && frame % STOP_TICKS == 0 && files::exists(stop_file)) {
        // A file left from an earlier run ends a server started by hand at once: say why.
        log::err("Stop file " + stop_file + " exists: the server ends (remove it to keep running)");
        shutdown();
        if (quit) quit(0);
        return;
    }

    career_saves_left = CAREER_SAVES_PER_TICK;
    // Last room first, as a room may go while the list is walked.
    for (size_t i = rooms.size(); i-- > 0;)
        if (i < rooms.size()) _step_room(*rooms[i]);

    if (!health.path.empty()) health.tick(begin, now_us(), !clients.empty());
}

void Service::_purge() {
    for (auto it = suspended.begin(); it != suspended.end();) {
        if (it->second.until <= frame) {
            std::erase(suspended_order, it->first);
            it = suspended.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = trials.begin(); it != trials.end();) {
        if (it->second.until <= frame) {
            std::erase(trial_order, it->first);
            it = trials.erase(it);
        } else {
            ++it;
        }
    }
}

void Service::_step_room(RoomEntry& entry) {
    sim::Inputs inputs{};

    if (entry.shared) {
        std::vector<int> due;
        for (const auto& [slot, seat] : entry.held)
            if (seat.until <= frame) due.push_back(slot);
        for (int slot : due) _release(entry, slot);
        for (const auto& [slot, seat] : entry.held) {
            sim::Input parked;
            parked.park = true;
            inputs[size_t(slot)] = parked;
        }
        if (entry.members.empty()) {
            if (entry.held.empty()) _remove_room(&entry);
            return;
        }
    }

    // Each member's input record, its latched presses, and the markers of silence and start.
    for (const auto& [slot, link] : entry.members) {
        sim::Input rec = link->input;
        if (link->jump) rec.jump = true;
        if (link->fire) {
            rec.fire = true;
            rec.aim = link->aim;
            rec.pitch = link->pitch;
        }
        link->jump = link->fire = false;
        const bool old = frame - link->seen > INPUT_AGE;
        if (entry.shared && link->input.park) {
            rec = {};
            rec.garage = true;
        } else if (entry.shared && old) {
            rec = {};
        } else if (old) {
            rec = {};
            rec.park = !link->drop;
        }
        if (!link->ready && frame < link->start_by) {
            rec = {};
            rec.hold = true;
        }
        if (slot >= 0 && slot < int(inputs.size())) inputs[size_t(slot)] = rec;
    }

    sim::Room& world = *entry.world;
    // Only a career world parks, runs and saves.
    const bool was_parked = career && world.parked_in_garage();
    world.step(DT, inputs);
    const bool parked = career && world.parked_in_garage();
    const bool just_parked = parked && !was_parked;
    Bulletins cache;

    // A held seat's car record is still booked into its profile.
    for (auto& [slot, seat] : entry.held)
        if (seat.profile && slot >= 0 && slot < int(world.cars.size())) seat.profile->credit(world.cars[size_t(slot)]);

    // Rooms alternate: half of them send on each tick.
    const bool sending = (frame + entry.id) % 2 == 0;
    bool made[2] = {false, false};  // this tick's common bytes: plain, with bullet contacts

    for (const auto& [slot, link] : entry.members) {
        if (slot < 0 || slot >= int(world.cars.size()) || !link->profile) continue;
        sim::Car& c = world.cars[size_t(slot)];
        Profile& profile = *link->profile;
        profile.credit(c);

        // The garage flag: a shared-room player in the garage menu, a parked private world.
        const bool garage = entry.shared ? link->input.park : parked;

        // Every seat is saved every 4 s, staggered by seat (and by room in shared rooms).
        if (entry.shared) {
            if (career && !profile.data.raced.value_or(false) && world.running_for(slot)) {
                profile.data.raced = true;
                profile.dirty = true;
            }
            if ((frame + 3 * entry.id + 7 * slot) % SAVE_TICKS == 0 || (garage && !link->sent_park)) health.save(profile);
        } else if (career) {
            // A private world saves when it changed, on entering the garage, and every 4 s of play.
            if (world.started() &&
                (world.unsaved() || just_parked || ((frame + entry.id) % SAVE_TICKS == 0 && !parked))) {
                if (link->trial) {
                    world.set_unsaved(false);
                } else if (career_saves_left > 0) {
                    --career_saves_left;
                    _checkpoint(*link);
                    health.save(profile);
                    world.set_unsaved(false);
                } else {
                    world.set_unsaved(true);  // due, written on a following tick
                }
            }
        } else if (frame % SAVE_TICKS == 6 * slot) {
            profile.save();
        }

        if (!sending || link->ws->state() != LinkState::open) continue;
        if (link->ws->queued_bytes() >= BACKLOG) {
            health.congested();
            continue;
        }

        if (career && !_bulletin(entry, slot, *link, garage, cache)) continue;

        // The common bytes are built once and shared by every member's queue; a buffer that
        // some queue still holds is left to it among the spares, and a spare no queue holds
        // any more (or a new buffer) takes its place.
        const bool contacts = link->bullet_contacts && !world.bullet_contacts.empty();
        std::shared_ptr<wire::Bytes>& common = entry.snapshot[contacts ? 1 : 0];
        if (!made[contacts]) {
            for (auto& spare : entry.spare_snapshots) {
                if (common && common.use_count() == 1) break;
                if (!spare || spare.use_count() == 1) std::swap(common, spare);
            }
            if (!common || common.use_count() > 1) common = std::make_shared<wire::Bytes>();
            wire::world_into(*common, world, uint32_t(frame), contacts);
            made[contacts] = true;
        }
        std::array<uint8_t, wire::END> tail{};
        wire::personal_into(tail, c, {profile.data.selected, std::clamp(profile.data.slot, 0, 3), profile.data.coins});
        const size_t prefix = common->size() - tail.size();
        bool sent = false;
        if (link->compact && career) {
            if (!link->compactor) link->compactor = std::make_shared<wire::Compactor>();
            sent = link->ws->send_binary(link->compactor->compact(std::span(*common).first(prefix), tail));
        } else {
            sent = link->ws->send_shared(common, prefix, tail);
        }
        if (sent && career) {
            link->last_world = frame;
            link->sent_park = garage;
            link->sent_running = world.running_for(slot);
            link->sent_humans = int(entry.members.size());
            link->sent_bots = entry.shared ? SHARED_SEATS - int(entry.members.size() + entry.held.size()) : CAREER_BOTS;
        }
    }
}

// Decides whether a member gets a bulletin this tick, and sends it; false when nothing more
// (not even the snapshot) goes to this member this tick.
bool Service::_bulletin(RoomEntry& entry, int slot, LinkRecord& link, bool garage, Bulletins& cache) {
    sim::Room& world = *entry.world;
    const bool world_running = world.started();
    const bool world_parked = world.parked_in_garage();
    const bool running = world.running_for(slot);
    const bool frozen = !world_running || (!entry.shared && garage);
    const int humans = int(entry.members.size());
    const int bots = entry.shared ? SHARED_SEATS - humans - int(entry.held.size()) : CAREER_BOTS;
    const bool transition = garage != link.sent_park || running != link.sent_running || humans != link.sent_humans ||
                            bots != link.sent_bots;
    const int64_t since = frame - link.last_world;
    if (frozen && !transition && !link.roster && since < FROZEN_TICKS) return false;
    if (entry.shared && garage && !transition && !link.roster && since < GARAGE_TICKS) return false;
    if (transition && garage) link.roster = true;
    const bool live_roster = entry.shared && garage && world_running && !world_parked;
    const bool due = link.roster || transition || live_roster ||
                     (!frozen && (frame + entry.id + 2 * slot) % BULLETIN_TICKS == 0);
    if (!due) return true;

    // The seat's bulletin is written over the last one, whose lists keep their storage.
    SIM_SCRATCH sim::CareerBulletin kept;
    if (!world.bulletin_into(slot, kept)) return true;  // a bot's seat has none
    const sim::CareerBulletin* bulletin = &kept;
    // The server's members, as JSON text; the bulletin is written without a document, into
    // one kept buffer (the link copies what it sends).
    std::array<BulletinExtra, 7> extras;
    size_t count = 0;
    char humans_text[12], bots_text[12];
    extras[count++] = {"live", world_running && !world_parked ? "true" : "false"};
    if (entry.shared) {
        extras[count++] = {"shared", "true"};
        extras[count++] = {"humans", {humans_text, size_t(std::to_chars(humans_text, humans_text + 12, humans).ptr - humans_text)}};
        extras[count++] = {"bots", {bots_text, size_t(std::to_chars(bots_text, bots_text + 12, bots).ptr - bots_text)}};
        if (link.resumed) extras[count++] = {"resumed", "true"};
    }
    if (link.roster || live_roster) {
        if (!cache.roster) {
            std::vector<sim::RosterRow> rows;
            world.roster_into(rows);
            cache.roster = roster_json(rows).dump();
        }
        extras[count++] = {"roster", *cache.roster};
    }
    std::string inventory;
    if (link.roster && link.profile) {
        inventory = inventory_json(link.profile->inventory()).dump();
        extras[count++] = {"inventory", inventory};
    }
    SIM_SCRATCH std::string text;
    bulletin_text_into(text, *bulletin, std::span(extras.data(), count));
    if (!link.ws->send_text(text)) return false;
    link.roster = false;
    return true;
}

void Service::shutdown() {
    if (stopped_) return;
    stopped_ = true;
    health.flush();

    const bool had_links = !clients.empty();
    const auto links = clients;
    for (const auto& link : links) _drop(link);

    // Held seats and suspended worlds keep profiles that no link holds any more.
    for (auto& entry : rooms)
        for (auto& [slot, seat] : entry->held)
            if (seat.profile) seat.profile->save();
    for (auto& [key, world] : suspended)
        if (world.profile) world.profile->save();
    rooms.clear();
    suspended.clear();

    if (listener_ && listening_) {
        listener_->stop();
        // Let the close frames of the dropped links go out; bounded, as a peer may not answer.
        if (had_links && native_) {
            const int64_t until = now_us() + 150'000;
            while (now_us() < until) {
                listener_->poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
}

}  // namespace net
