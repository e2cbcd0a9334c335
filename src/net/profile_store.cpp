// Identity, loading with repair and migration, and the atomic save of a profile.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "net/digest.h"
#include "net/chance.h"
#include "net/entropy.h"
#include "net/files.h"
#include "net/log.h"
#include "net/profile.h"
#include "net/profile_text.h"
#include "sim/fleet.h"
#include "sim/scratch.h"
#include "sim/seats.h"

namespace net {

namespace {

using json = nlohmann::json;

// Profile files nest a few levels deep (the career checkpoint the most); a
// deeper text is refused before parsing, so no input can exhaust the stack.
constexpr int MAX_DEPTH = 64;

// The coins every reconciled tier refunds (migration of old records).
constexpr int REFUND = 30;

// The strict check's keys.
constexpr std::array<const char*, 8> REQUIRED{"starter", "slot", "parts", "mission",
                                              "coins", "best", "total", "progress"};

bool depth_ok(std::string_view text) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char ch : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (ch == '\\') escaped = true;
            else if (ch == '"') in_string = false;
        } else if (ch == '"') {
            in_string = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > MAX_DEPTH) return false;
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<double> number(const json& j) {
    if (!j.is_number()) return std::nullopt;
    return j.get<double>();
}

// The integer part of v (toward zero), saturated to the range of T; NaN is 0.
template <class T>
T whole(double v) {
    if (std::isnan(v)) return 0;
    double t = std::trunc(v);
    // The largest double below the type's bound, so the cast is always defined.
    constexpr double HI = double(std::numeric_limits<T>::max()) * (1.0 - 1e-15);
    constexpr double LO = double(std::numeric_limits<T>::min());
    if (t >= HI) return std::numeric_limits<T>::max();
    if (t <= LO) return std::numeric_limits<T>::min();
    return T(t);
}

int int_of(const json& j, int missing = 0) {
    auto v = number(j);
    return v ? whole<int>(*v) : missing;
}

const json* find(const json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

Row4 ranks(const json& row) {
    Row4 out{};
    if (!row.is_array() || row.size() != 4) return out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = std::clamp(int_of(row[i]), 0, 3);
    return out;
}

// A site id or stowed kind stored as decimal text.
std::optional<int> int_key(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    int v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -v : v;
}

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

double finite(double v) { return std::isfinite(v) ? v : 0.0; }

// The strict check a candidate file must pass to be taken.
bool acceptable(const json& j) {
    if (!j.is_object()) return false;
    for (const char* name : REQUIRED)
        if (!j.contains(name)) return false;
    for (const char* name : {"starter", "slot", "mission", "coins", "best", "total", "progress"})
        if (!j[name].is_number()) return false;
    if (!sim::fleet::has(int_of(j["starter"], -1))) return false;
    int slot = int_of(j["slot"], -1);
    if (slot < 0 || slot > 3) return false;
    const json& parts = j["parts"];
    if (!parts.is_array() || parts.size() < 2 || parts.size() > 4) return false;
    for (const json& row : parts)
        if (!row.is_array() || row.size() != 4) return false;
    return true;
}

// Caps each manned seat's tier at what the vehicle allows, refunding the coins
// of every lowered manned tier. The driver's tier is the fourth upgrade level.
void reconcile(int kind, Row4& parts, Row4& gear, int hired, std::int64_t& coins) {
    gear[0] = parts[3];
    int seats = sim::seats::capacity(kind);
    for (int seat = 0; seat < seats && seat < 4; ++seat) {
        int cap = sim::seats::limit(kind, seat);
        if (gear[std::size_t(seat)] > cap) {
            gear[std::size_t(seat)] = std::max(cap, 0);
            if (seat <= hired) coins += REFUND;
        }
    }
    parts[3] = gear[0];
}

// Brings a record made under older price rules to the current ones.
void migrate(ProfileRecord& r, const Profile& probe) {
    if (r.economy >= Profile::ECONOMY) return;
    for (std::size_t i = 0; i < 4; ++i)
        reconcile(probe.model(int(i)), r.parts[i], r.loadouts[i], r.crew[i], r.coins);
    for (auto& [kind, car] : r.stowed) reconcile(kind, car.parts, car.loadout, car.crew, r.coins);
    r.economy = Profile::ECONOMY;
}

ProfileRecord repair(const json& j) {
    ProfileRecord r;
    // Upgrade levels as stored, for the crew repair that reads them first.
    std::array<std::array<double, 4>, 4> raw{};
    const json& parts = j["parts"];
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t k = 0; k < 4; ++k) raw[i][k] = number(parts[i][k]).value_or(0.0);

    // Crew: a record from before crews gets one member in every bay whose
    // driver had a weapon.
    const json* crew = find(j, "crew");
    if (!crew || !crew->is_array() || crew->size() != 4) {
        for (std::size_t i = 0; i < 3; ++i) r.crew[i] = raw[i][3] > 0 ? 1 : 0;
    } else {
        for (std::size_t i = 0; i < 4; ++i) r.crew[i] = int_of((*crew)[i]);
    }

    const json* loadouts = find(j, "loadouts");
    bool rows_ok = loadouts && loadouts->is_array() && loadouts->size() == 4;
    if (rows_ok)
        for (const json& row : *loadouts) rows_ok = rows_ok && row.is_array() && row.size() == 4;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = 0; k < 4; ++k)
            r.loadouts[i][k] =
                rows_ok ? std::clamp(int_of((*loadouts)[i][k]), 0, 3) : std::array{0, 0, 1, 3}[k];

    r.starter = int_of(j["starter"]);
    r.slot = int_of(j["slot"]);
    r.coins = whole<std::int64_t>(j["coins"].get<double>());
    r.mission = int_of(j["mission"]);
    r.total = whole<std::int64_t>(j["total"].get<double>());
    r.progress = int_of(j["progress"]);
    r.best = finite(j["best"].get<double>());
    const json* road_best = find(j, "road_best");
    r.road_best = std::max(0, road_best ? int_of(*road_best) : 0);
    const json* road_cycle = find(j, "road_cycle");
    r.road_cycle = std::clamp(road_cycle ? int_of(*road_cycle) : 0, 0, 899);
    if (r.mission == 0) r.progress = 0;
    const json* economy = find(j, "economy");
    r.economy = economy && economy->is_number() ? int_of(*economy) : 1;

    const json* selected = find(j, "selected");
    int chosen = selected ? int_of(*selected, -1) : -1;
    r.selected = sim::fleet::has(chosen) ? chosen : r.starter;

    if (const json* stowed = find(j, "stowed"); stowed && stowed->is_object()) {
        for (const auto& [name, entry] : stowed->items()) {
            auto kind = int_key(name);
            // Only the kind's own decimal text names it, so that "012" cannot
            // shadow "12" when the record is written back.
            if (kind && sim::fleet::has(*kind) && std::to_string(*kind) == name && entry.is_object()) {
                StowedCar car;
                if (const json* p = find(entry, "parts")) car.parts = ranks(*p);
                if (const json* c = find(entry, "crew")) car.crew = int_of(*c);
                if (const json* l = find(entry, "loadout")) car.loadout = ranks(*l);
                if (const json* s = find(entry, "skills")) car.skills = ranks(*s);
                r.stowed[*kind] = car;
            } else {
                r.stowed_other[name] = dump(entry);
            }
        }
    }

    // Crew beyond a vehicle's seats. Members who no longer fit the selected
    // car move to the minibus, up to its three extra seats.
    Profile probe;
    probe.data.selected = r.selected;
    probe.data.starter = r.starter;
    for (std::size_t i = 0; i < 4; ++i) {
        int cap = sim::seats::capacity(probe.model(int(i)));
        int before = r.crew[i];
        r.crew[i] = std::max(0, std::min(before, cap - 1));
        if (i == 0 && r.crew[0] != before) r.crew[3] = std::max(r.crew[3], std::min(3, before - r.crew[0]));
    }

    const json* skills = find(j, "skills");
    if (skills && skills->is_array() && skills->size() == 4)
        for (std::size_t i = 0; i < 4; ++i) r.skills[i] = ranks((*skills)[i]);

    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t k = 0; k < 4; ++k)
            r.parts[i][k] = i < parts.size() ? std::clamp(int_of(parts[i][k]), 0, 3) : 0;

    migrate(r, probe);

    // The keys a record gains in play. A value of an unexpected form is kept
    // as it was, with the unknown keys.
    for (const auto& [name, value] : j.items()) {
        if (name == "owned" && value.is_array()) {
            std::vector<int> kinds;
            for (const json& k : value)
                if (k.is_number()) kinds.push_back(int_of(k));
            r.owned = std::move(kinds);
        } else if (name == "damage_locks" && value.is_array()) {
            std::vector<sim::DamageLock> rows;
            for (const json& row : value) {
                if (!row.is_array() || row.size() != 4 || !row[0].is_number() || !row[1].is_string() ||
                    !row[2].is_boolean() || !row[3].is_number())
                    continue;
                rows.push_back({finite(row[0].get<double>()), row[1].get<std::string>(),
                                row[2].get<bool>(), int_of(row[3])});
            }
            r.damage_locks = std::move(rows);
        } else if (name == "sites" && value.is_object()) {
            std::map<std::string, double> sites;
            for (const auto& [id, until] : value.items())
                if (until.is_number()) sites[id] = finite(until.get<double>());
            r.sites = std::move(sites);
        } else if (name == "stars" && value.is_number()) {
            r.stars = int_of(value);
        } else if (name == "paid_lap" && value.is_number()) {
            r.paid_lap = int_of(value);
        } else if (name == "air_ids" && value.is_number()) {
            r.air_ids = int_of(value);
        } else if (name == "career") {
            r.career = dump(value);
        } else if (name == "raced" && value.is_boolean()) {
            r.raced = value.get<bool>();
        } else {
            static constexpr std::array<std::string_view, 16> FIRST{
                "starter", "selected", "stowed", "slot", "coins", "economy", "parts", "crew",
                "skills", "loadouts", "mission", "progress", "best", "road_best", "road_cycle", "total"};
            if (std::find(FIRST.begin(), FIRST.end(), std::string_view(name)) == FIRST.end())
                r.other[name] = dump(value);
        }
    }
    return r;
}

json row_json(const Row4& row) { return json::array({row[0], row[1], row[2], row[3]}); }

json bays_json(const Bays4& bays) {
    json out = json::array();
    for (const Row4& row : bays) out.push_back(row_json(row));
    return out;
}

json to_json(const ProfileRecord& r) {
    json out = json::object();
    // Unknown keys first, so that no stored key can shadow one this version owns.
    for (const auto& [name, text] : r.other) {
        json v = json::parse(text, nullptr, false);
        if (!v.is_discarded()) out[name] = std::move(v);
    }
    json stowed = json::object();
    for (const auto& [name, text] : r.stowed_other) {
        json v = json::parse(text, nullptr, false);
        if (!v.is_discarded()) stowed[name] = std::move(v);
    }
    for (const auto& [kind, car] : r.stowed)
        stowed[std::to_string(kind)] = {{"parts", row_json(car.parts)},
                                        {"crew", car.crew},
                                        {"loadout", row_json(car.loadout)},
                                        {"skills", row_json(car.skills)}};
    out["starter"] = r.starter;
    out["selected"] = r.selected;
    out["stowed"] = std::move(stowed);
    out["slot"] = r.slot;
    out["coins"] = r.coins;
    out["economy"] = r.economy;
    out["parts"] = bays_json(r.parts);
    out["crew"] = row_json(r.crew);
    out["skills"] = bays_json(r.skills);
    out["loadouts"] = bays_json(r.loadouts);
    out["mission"] = r.mission;
    out["progress"] = r.progress;
    out["best"] = finite(r.best);
    out["road_best"] = r.road_best;
    out["road_cycle"] = r.road_cycle;
    out["total"] = r.total;
    if (r.owned) out["owned"] = *r.owned;
    if (r.damage_locks) {
        json rows = json::array();
        for (const auto& row : *r.damage_locks)
            rows.push_back(json::array({finite(row.expiry), row.victim, row.wreck, row.paid}));
        out["damage_locks"] = std::move(rows);
    }
    if (r.sites) {
        json sites = json::object();
        for (const auto& [id, until] : *r.sites) sites[id] = finite(until);
        out["sites"] = std::move(sites);
    }
    if (r.stars) out["stars"] = *r.stars;
    if (r.paid_lap) out["paid_lap"] = *r.paid_lap;
    if (r.air_ids) out["air_ids"] = *r.air_ids;
    if (r.career) {
        json v = json::parse(*r.career, nullptr, false);
        if (!v.is_discarded()) out["career"] = std::move(v);
    }
    if (r.raced) out["raced"] = *r.raced;
    return out;
}

// -- The profile file's text, written straight -------------------------------------------
// The same bytes as the dump of to_json: members in key order, unknown keys merged in by
// name, a key this version owns written from the record.

void put_row(std::string& o, const Row4& row) {
    o += '[';
    for (std::size_t i = 0; i < 4; ++i) {
        if (i) o += ',';
        text::put_int(o, row[i]);
    }
    o += ']';
}

void put_bays(std::string& o, const Bays4& bays) {
    o += '[';
    for (std::size_t i = 0; i < 4; ++i) {
        if (i) o += ',';
        put_row(o, bays[i]);
    }
    o += ']';
}

void put_key(std::string& o, std::string_view key, bool first) {
    if (!first) o += ',';
    text::put_text(o, key);
    o += ':';
}

void put_car(std::string& o, const StowedCar& car) {
    o += "{\"crew\":";
    text::put_int(o, car.crew);
    o += ",\"loadout\":";
    put_row(o, car.loadout);
    o += ",\"parts\":";
    put_row(o, car.parts);
    o += ",\"skills\":";
    put_row(o, car.skills);
    o += '}';
}

// The stowed object: fleet cars by kind as decimal text (in text order) over the entries
// kept as read.
void put_stowed(std::string& o, const ProfileRecord& r) {
    struct Entry {
        char name[12];
        std::size_t size;
        const StowedCar* car;
        std::string_view view() const { return {name, size}; }
    };
    SIM_SCRATCH std::vector<Entry> cars;
    cars.clear();
    for (const auto& [kind, car] : r.stowed) {
        Entry e{};
        e.size = std::size_t(std::to_chars(e.name, e.name + sizeof e.name, kind).ptr - e.name);
        e.car = &car;
        cars.push_back(e);
    }
    std::sort(cars.begin(), cars.end(), [](const Entry& a, const Entry& b) { return a.view() < b.view(); });
    o += '{';
    bool first = true;
    auto other = r.stowed_other.begin();
    auto car = cars.begin();
    while (other != r.stowed_other.end() || car != cars.end()) {
        if (car == cars.end() || (other != r.stowed_other.end() && std::string_view(other->first) < car->view())) {
            // A kept entry is written only when its text is JSON, as the document did.
            const std::size_t mark = o.size();
            put_key(o, other->first, first);
            if (text::put_value(o, other->second)) first = false;
            else o.resize(mark);
            ++other;
            continue;
        }
        if (other != r.stowed_other.end() && std::string_view(other->first) == car->view()) ++other;
        put_key(o, car->view(), first);
        first = false;
        put_car(o, *car->car);
        ++car;
    }
    o += '}';
}

// The members this version owns, in key order; `write` puts the value and tells whether the
// record has one.
using MemberWriter = bool (*)(std::string& o, const ProfileRecord& r);

struct Member {
    std::string_view key;
    MemberWriter write;
};

// The career text goes in only when it is JSON; the empty text marks it absent.
bool put_career(std::string& o, const ProfileRecord& r) { return r.career && text::put_value(o, *r.career); }

constexpr std::array<Member, 24> MEMBERS{{
    {"air_ids", [](std::string& o, const ProfileRecord& r) { return r.air_ids && (text::put_int(o, *r.air_ids), true); }},
    {"best", [](std::string& o, const ProfileRecord& r) { return text::put_real(o, finite(r.best)), true; }},
    {"career", put_career},
    {"coins", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.coins), true; }},
    {"crew", [](std::string& o, const ProfileRecord& r) { return put_row(o, r.crew), true; }},
    {"damage_locks",
     [](std::string& o, const ProfileRecord& r) { return r.damage_locks && (text::put_damage(o, *r.damage_locks, true), true); }},
    {"economy", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.economy), true; }},
    {"loadouts", [](std::string& o, const ProfileRecord& r) { return put_bays(o, r.loadouts), true; }},
    {"mission", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.mission), true; }},
    {"owned",
     [](std::string& o, const ProfileRecord& r) {
         if (!r.owned) return false;
         o += '[';
         for (std::size_t i = 0; i < r.owned->size(); ++i) {
             if (i) o += ',';
             text::put_int(o, (*r.owned)[i]);
         }
         o += ']';
         return true;
     }},
    {"paid_lap", [](std::string& o, const ProfileRecord& r) { return r.paid_lap && (text::put_int(o, *r.paid_lap), true); }},
    {"parts", [](std::string& o, const ProfileRecord& r) { return put_bays(o, r.parts), true; }},
    {"progress", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.progress), true; }},
    {"raced", [](std::string& o, const ProfileRecord& r) { return r.raced && (text::put_bool(o, *r.raced), true); }},
    {"road_best", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.road_best), true; }},
    {"road_cycle", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.road_cycle), true; }},
    {"selected", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.selected), true; }},
    {"sites",
     [](std::string& o, const ProfileRecord& r) {
         if (!r.sites) return false;
         o += '{';
         bool first = true;
         for (const auto& [id, until] : *r.sites) {
             put_key(o, id, first);
             first = false;
             text::put_real(o, finite(until));
         }
         o += '}';
         return true;
     }},
    {"skills", [](std::string& o, const ProfileRecord& r) { return put_bays(o, r.skills), true; }},
    {"slot", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.slot), true; }},
    {"stars", [](std::string& o, const ProfileRecord& r) { return r.stars && (text::put_int(o, *r.stars), true); }},
    {"starter", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.starter), true; }},
    {"stowed", [](std::string& o, const ProfileRecord& r) { return put_stowed(o, r), true; }},
    {"total", [](std::string& o, const ProfileRecord& r) { return text::put_int(o, r.total), true; }},
}};

void write_record(std::string& o, const ProfileRecord& r) {
    o += '{';
    bool first = true;
    // Writes one member, or nothing when the writer has no value for it.
    auto member = [&](std::string_view key, auto&& write) {
        const std::size_t mark = o.size();
        put_key(o, key, first);
        if (write()) first = false;
        else o.resize(mark);
    };
    auto other = r.other.begin();
    for (const Member& m : MEMBERS) {
        for (; other != r.other.end() && std::string_view(other->first) < m.key; ++other)
            member(other->first, [&] { return text::put_value(o, other->second); });
        const std::string* kept = nullptr;
        if (other != r.other.end() && std::string_view(other->first) == m.key) kept = &(other++)->second;
        // A key this version owns but the record lacks keeps the value read with it.
        member(m.key, [&] { return m.write(o, r) || (kept && text::put_value(o, *kept)); });
    }
    for (; other != r.other.end(); ++other) member(other->first, [&] { return text::put_value(o, other->second); });
    o += '}';
}

std::optional<std::string>& storage_root() {
    static std::optional<std::string> root;
    return root;
}

std::string default_storage() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return files::join(xdg, "korveth");
    if (const char* home = std::getenv("HOME"); home && *home) return files::join(home, ".local/share/korveth");
    return "korveth-data";
}

std::string trimmed(std::string_view s) {
    auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

std::string parent_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string Profile::storage() { return storage_root() ? *storage_root() : default_storage(); }

void Profile::set_storage(std::string root) { storage_root() = std::move(root); }

bool Profile::valid(std::string_view token) {
    if (token.size() != 32) return false;
    return std::all_of(token.begin(), token.end(),
                       [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

std::string Profile::reward_for(std::string_view token) {
    std::string text(REWARD_PREFIX);
    text += token;
    return digest::sha256_hex(text).substr(0, 24);
}

ProfileRecord Profile::fresh() {
    ProfileRecord r;
    r.starter = sim::fleet::IDS[chance::next_u32() % sim::fleet::IDS.size()];
    r.selected = r.starter;
    return r;
}

std::string Profile::identity() {
    const std::string root = storage();
    const std::string path = files::join(root, IDENTITY_FILE);
    files::ReadFailure why = files::ReadFailure::NONE;
    auto text = files::read(path, 4096, &why);
    if (text) {
        std::string token = trimmed(*text);
        if (valid(token)) return token;
    }
    auto bytes = entropy::bytes(16);
    if (!bytes) {
        log::err("Identity: no random source");
        return {};
    }
    std::string token = digest::hex(bytes->data(), bytes->size());
    if (why == files::ReadFailure::UNREADABLE) {
        // There is a file we cannot read: it may well hold the token of the
        // player's garage, so it is not overwritten. This run plays as a guest.
        log::err("Identity file " + path + " cannot be read; using a new identity for this run");
        return token;
    }
    files::make_private_dir(root);
    // The malformed text, if any, is kept as ".bak".
    if (!files::write_atomic(path, token, {.backup = true, .mode = 0600}))
        log::err("Identity file " + path + " could not be written; the new identity serves this run only");
    return token;
}

std::optional<Profile::Loaded> Profile::load(std::string_view text) {
    if (!depth_ok(text)) return std::nullopt;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !acceptable(j)) return std::nullopt;
    Loaded out;
    out.record = repair(j);
    out.changed = to_json(out.record) != j;
    return out;
}

std::string Profile::encode(const ProfileRecord& record) {
    std::string out;
    encode_into(out, record);
    return out;
}

void Profile::encode_into(std::string& out, const ProfileRecord& record) {
    out.clear();
    write_record(out, record);
}

std::string Profile::encode_document(const ProfileRecord& record) { return dump(to_json(record)); }

bool Profile::open(std::string_view token, bool training) {
    dirty = false;
    // Booking damage in play then allocates nothing (see `credit`).
    _spare_rows.reserve(size_t(sim::Room::CAREER_DAMAGE_LIMIT) + 1);
    _spare_victims.prepare(size_t(sim::Room::CAREER_DAMAGE_LIMIT) + 1, 32);
    sim::prepare_nodes<std::map<std::string, double>>(_spare_sites, size_t(std::max(sim::Map::buildings, 0)),
                                                      [](std::string& key, size_t i) { key = "#" + std::to_string(i); });
    if (!valid(token)) {
        // Only a well-formed token may become part of a file name.
        data = fresh();
        key.clear();
        reward_id.clear();
        return false;
    }
    reward_id = reward_for(token);
    const std::string root = storage();
    files::make_private_dir(root);
    std::string name(training ? TRAINING_PREFIX : PLAYER_PREFIX);
    name += token;
    name += ".json";
    key = files::join(root, name);

    const std::string bak = key + ".bak";
    for (const std::string& candidate : {key, bak}) {
        files::ReadFailure why = files::ReadFailure::NONE;
        auto text = files::read(candidate, FILE_LIMIT, &why);
        if (why == files::ReadFailure::UNREADABLE) {
            // The file is there but cannot be read just now (permissions, I/O,
            // no descriptors left): it may hold a good garage, so it is neither
            // moved aside nor replaced. This run plays a new record that is
            // never saved.
            log::err("Profile " + reward_id + ": file cannot be read; playing a new garage without saving");
            data = fresh();
            key.clear();
            return true;
        }
        if (!text) continue;
        auto loaded = load(*text);
        if (!loaded) continue;
        data = std::move(loaded->record);
        // Taken from the backup, the record differs from the file.
        dirty = loaded->changed || candidate == bak;
        // A bad file in front of a good backup is moved aside: the next save
        // would otherwise rotate it over the only good copy on disk.
        if (candidate == bak && files::is_file(key)) {
            if (files::move(key, key + ".broken"))
                log::err("Profile " + reward_id + ": file unreadable, kept as .broken; the backup was loaded");
            else
                log::err("Profile " + reward_id + ": unreadable file could not be moved aside");
        }
        return true;
    }

    // Neither is usable. A file that is there but cannot be read is moved aside,
    // never rotated into ".bak" and lost: its garage may yet be recovered.
    bool kept = false;
    for (const std::string& candidate : {key, bak}) {
        if (!files::is_file(candidate)) continue;
        const std::string aside = candidate + ".broken";
        if (files::move(candidate, aside)) {
            kept = true;
        } else {
            log::err("Profile " + reward_id + ": unreadable file could not be moved aside");
        }
    }
    if (kept)
        log::err("Profile " + reward_id + ": file and backup unreadable, kept as .broken; starting a new garage");
    data = fresh();
    dirty = true;
    save();
    return true;
}

bool Profile::save() {
    if (!dirty || key.empty()) return true;
    files::make_private_dir(parent_of(key));
    files::WriteStep step = files::WriteStep::NONE;
    // One buffer serves every save of the thread: a save allocates no text once it has grown.
    SIM_SCRATCH std::string text;
    encode_into(text, data);
    if (!files::write_atomic(key, text, {.backup = true, .mode = 0600}, &step)) {
        // Reported once per run of failures; the next save tries again.
        if (!_save_failing)
            log::err("Profile " + reward_id + ": save failed (" +
                     std::string(step == files::WriteStep::TEMPORARY ? "temporary file"
                                 : step == files::WriteStep::BACKUP  ? "backup"
                                                                     : "rename") +
                     "); will retry");
        _save_failing = true;
        return false;
    }
    _save_failing = false;
    dirty = false;
    return true;
}

bool ProfileRecord::operator==(const ProfileRecord& o) const {
    auto same_locks = [](const auto& a, const auto& b) {
        if (a.has_value() != b.has_value()) return false;
        if (!a) return true;
        return std::equal(a->begin(), a->end(), b->begin(), b->end(), [](const auto& x, const auto& y) {
            return x.expiry == y.expiry && x.victim == y.victim && x.wreck == y.wreck && x.paid == y.paid;
        });
    };
    return starter == o.starter && selected == o.selected && stowed == o.stowed && slot == o.slot &&
           coins == o.coins && economy == o.economy && parts == o.parts && crew == o.crew &&
           skills == o.skills && loadouts == o.loadouts && mission == o.mission && progress == o.progress &&
           best == o.best && road_best == o.road_best && road_cycle == o.road_cycle && total == o.total &&
           owned == o.owned && same_locks(damage_locks, o.damage_locks) && sites == o.sites &&
           stars == o.stars && paid_lap == o.paid_lap && air_ids == o.air_ids && career == o.career &&
           raced == o.raced && stowed_other == o.stowed_other && other == o.other;
}

}  // namespace net
