// The career checkpoint's JSON form.

#include "net/career_checkpoint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "net/profile_text.h"
#include "sim/scratch.h"

namespace net {

namespace {

using json = nlohmann::json;

// Larger texts are not checkpoints of ours.
constexpr std::size_t TEXT_LIMIT = 1u << 20;

// A slot or id kept as decimal text: digits only, at most nine of them.
std::optional<int> key_number(std::string_view text) {
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that is not a digit, so comparing the end with the
    // text's end is what refuses "12a". It would accept a leading minus, hence the test for it.
    // The empty test has to come before text[0]. Nine digits fit an int, and leading zeros pass:
    // "007" gives 7.
    if (text.empty() || text.size() > 9 || text[0] == '-' || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> real(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // whole() casts the result to an integer, and that cast is undefined for NaN or infinity, so
    // neither may leave here.
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

// A whole number in the range of int64; a real is cut towards zero.
std::optional<std::int64_t> whole(const json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                             : std::int64_t(u);
    }
    const auto d = real(v);
    if (!d) return std::nullopt;
    // Both bounds lie inside the int64 range and are exact doubles, so the cast stays defined. The
    // int64 maximum itself would round up to 2^63 as a double and overflow. A value of -2.7
    // becomes -2 and 1e30 becomes 9000000000000000000.
    return std::int64_t(std::clamp(std::trunc(*d), -9.0e18, 9.0e18));
}

// Out of range numbers are pulled to the nearest int rather than dropped: 3000000000 gives
// 2147483647. Only a value that is no finite number gives nothing.
std::optional<int> small(const json& v) {
    const auto n = whole(v);
    if (!n) return std::nullopt;
    return int(std::clamp<std::int64_t>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The pointer leads into the document, so it is good only while that document lives. Null stands
// for a missing key, and the list and table readers below take null as an empty value.
const json* field(const json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// A missing key or a value that is not a number leaves out untouched, so the default the struct
// was built with stands.
void read(const json& o, const char* key, int& out) {
    if (const json* v = field(o, key))
        if (const auto n = small(*v)) out = *n;
}

// Numbers only; any other entry makes the whole list unusable.
std::vector<double> numbers(const json* v) {
    std::vector<double> out;
    // A missing value, another type and more than 16 entries all end the same way as a stored
    // empty list.
    if (!v || !v->is_array() || v->size() > 16) return out;
    for (const json& e : *v) {
        const auto d = real(e);
        // Returns a fresh empty list instead of the entries gathered so far; otherwise the caller
        // would get a shortened list and take it for a full one.
        if (!d) return {};
        out.push_back(*d);
    }
    return out;
}

std::optional<sim::Booking> booking(const json& e) {
    // Exactly two entries, expiry then coins, as put_booking writes them: [12.5,30] becomes expiry
    // 12.5 and coins 30. The size test also guards the two index reads below it.
    if (!e.is_array() || e.size() != 2) return std::nullopt;
    const auto t = real(e[0]);
    const auto c = small(e[1]);
    if (!t || !c) return std::nullopt;
    return sim::Booking{*t, *c};
}

// A malformed pair is dropped alone and the others keep their order, unlike in numbers(), where
// one bad entry empties the list.
std::vector<sim::Booking> bookings(const json* v) {
    std::vector<sim::Booking> out;
    if (!v || !v->is_array()) return out;
    for (const json& e : *v)
        if (const auto b = booking(e)) out.push_back(*b);
    return out;
}

// The entries of an object keyed by slot or id, each read by `read` (nothing drops it). They
// are gathered in an ordered map first, where the last of equal keys counts ("01" and "1" name
// one key), and go to the flat table in key order: a long hostile object costs n log n, where
// inserting each into the table in text order would shift it n times.
template <class Read>
auto keyed_entries(const json* v, Read read) {
    using V = typename decltype(read(std::declval<const json&>()))::value_type;
    sim::FlatMap<int, V> out;
    // A missing or mistyped table reads as an empty one.
    if (!v || !v->is_object()) return out;
    std::map<int, V> entries;
    // A rejected value never touches the map, so it can't wipe out an earlier good one: with
    // {"01":5,"1":"x"} the entry for 1 stays 5.
    for (const auto& [k, e] : v->items())
        if (const auto id = key_number(k))
            if (auto value = read(e)) entries[*id] = std::move(*value);
    out.reserve(entries.size());
    // The map hands out ascending, unique ids, so each one belongs after those already in the
    // table.
    for (const auto& [id, value] : entries) out.emplace(id, value);
    return out;
}

// With real as the reader, an entry whose value is not a finite number is dropped and the other
// timers stay.
sim::FlatMap<int, double> timers(const json* v) { return keyed_entries(v, real); }

// Each member is read independently, so one bad value costs only itself. For coins and burst "not
// there" is a state of its own: they stay empty when the key is missing or not a number, and
// put_bot then leaves the key out again. The total goes through whole() rather than read(), which
// would clamp it to int.
sim::CheckpointBot bot(const json& o) {
    sim::CheckpointBot e;
    e.parts = numbers(field(o, "parts"));
    e.skills = numbers(field(o, "skills"));
    e.kit = numbers(field(o, "kit"));
    read(o, "crew", e.crew);
    if (const json* v = field(o, "coins")) e.coins = whole(*v);
    read(o, "turn", e.turn);
    if (const json* v = field(o, "last"); v && v->is_string()) e.last = v->get<std::string>();
    if (const json* v = field(o, "total"))
        if (const auto n = whole(*v)) e.total = *n;
    read(o, "best", e.best);
    read(o, "cycle", e.cycle);
    read(o, "stars", e.stars);
    read(o, "air", e.air);
    if (const json* v = field(o, "burst")) e.burst = small(*v);
    return e;
}

sim::CheckpointLimits limits(const json& o) {
    sim::CheckpointLimits l;
    l.trick_locks = timers(field(o, "trick_locks"));
    l.landings = bookings(field(o, "landings"));
    l.paid = bookings(field(o, "paid"));
    l.locks = timers(field(o, "locks"));
    l.advances = keyed_entries(field(o, "advances"), booking);
    read(o, "trees", l.trees);
    read(o, "stars", l.stars);
    l.sites = timers(field(o, "sites"));
    if (const json* v = field(o, "damage"); v && v->is_array())
        for (const json& e : *v) {
            // A damage entry is [expiry, victim, wreck, paid]. The array and size tests must come
            // first, because indexing a const array past its end is undefined. The type tests for
            // the text and the flag come before the get calls, which would throw on another type.
            if (!e.is_array() || e.size() != 4 || !e[1].is_string() || !e[2].is_boolean()) continue;
            const auto t = real(e[0]);
            const auto c = small(e[3]);
            if (t && c) l.damage.push_back({*t, e[1].get<std::string>(), e[2].get<bool>(), *c});
        }
    return l;
}

json pairs(const std::vector<sim::Booking>& list) {
    // Starting from an explicit array matters for an empty list: a default json value would dump
    // as null instead of []. The braces below hold two numbers, which the library turns into a
    // two-entry array.
    json out = json::array();
    for (const sim::Booking& b : list) out.push_back({b.expiry, b.coins});
    return out;
}

json keyed(const sim::FlatMap<int, double>& m) {
    // Likewise an explicit object, so that an empty table dumps as {} and not as null.
    json out = json::object();
    for (const auto& [k, t] : m) out[std::to_string(k)] = t;
    return out;
}

// -- The text, written straight: the same bytes as the document's dump ----------------------

// Visits a map with int keys in the order of their decimal text, as a document keeps them.
template <class Map, class Visit>
void in_text_order(const Map& map, Visit visit) {
    // The longest int, "-2147483648", has 11 characters, so the 12 bytes always hold the text. The
    // iterator ties the text to its entry, which means the map must not change during the visit.
    struct Key {
        char text[12];
        std::size_t size;
        typename Map::const_iterator at;
        std::string_view view() const { return {text, size}; }
    };
    // One list per map type; no visit walks a map of its own type inside.
    SIM_SCRATCH std::vector<Key> keys;
    // This visit works only on the part of the list from base on; whatever lies before it is left
    // alone and is still there after the final resize.
    const std::size_t base = keys.size();
    for (auto it = map.begin(); it != map.end(); ++it) {
        Key k{};
        k.size = std::size_t(std::to_chars(k.text, k.text + sizeof k.text, it->first).ptr - k.text);
        k.at = it;
        keys.push_back(k);
    }
    // Text order differs from number order: the keys 2, 9 and 10 are visited as "10", "2", "9".
    // The document sorts its string keys in this way, and the bytes match only if this does too.
    std::sort(keys.begin() + std::ptrdiff_t(base), keys.end(),
              [](const Key& a, const Key& b) { return a.view() < b.view(); });
    // The view passed to visit points into the list itself, so it must be used before visit
    // returns and not be stored.
    for (std::size_t i = base; i < keys.size(); ++i) visit(keys[i].view(), keys[i].at->second);
    keys.resize(base);
}

// The key is written without escaping. That holds because the callers pass only the decimal text
// made by in_text_order; any other text would need put_text.
void put_key(std::string& o, std::string_view key) {
    o += '"';
    o += key;
    o += "\":";
}

void put_reals(std::string& o, const std::vector<double>& list) {
    o += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) o += ',';
        text::put_real(o, list[i]);
    }
    o += ']';
}

void put_booking(std::string& o, const sim::Booking& b) {
    o += '[';
    text::put_real(o, b.expiry);
    o += ',';
    text::put_int(o, b.coins);
    o += ']';
}

void put_bookings(std::string& o, const std::vector<sim::Booking>& list) {
    o += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) o += ',';
        put_booking(o, list[i]);
    }
    o += ']';
}

void put_timers(std::string& o, const sim::FlatMap<int, double>& m) {
    o += '{';
    // The visitor is given no index, so a flag captured by reference tells it when to put a comma.
    bool first = true;
    in_text_order(m, [&](std::string_view k, double t) {
        if (!first) o += ',';
        first = false;
        put_key(o, k);
        text::put_real(o, t);
    });
    o += '}';
}

// The keys stand in alphabetical order, because the document keeps its object keys sorted; a new
// member must go in at its sorted place and into checkpoint_document too. "air" is always written
// first, so each later member, the optional ones included, can begin with its comma.
void put_bot(std::string& o, const sim::CheckpointBot& e) {
    o += "{\"air\":";
    text::put_int(o, e.air);
    o += ",\"best\":";
    text::put_int(o, e.best);
    if (e.burst) {
        o += ",\"burst\":";
        text::put_int(o, *e.burst);
    }
    if (e.coins) {
        o += ",\"coins\":";
        text::put_int(o, *e.coins);
    }
    o += ",\"crew\":";
    text::put_int(o, e.crew);
    o += ",\"cycle\":";
    text::put_int(o, e.cycle);
    o += ",\"kit\":";
    put_reals(o, e.kit);
    o += ",\"last\":";
    text::put_text(o, e.last);
    o += ",\"parts\":";
    put_reals(o, e.parts);
    o += ",\"skills\":";
    put_reals(o, e.skills);
    o += ",\"stars\":";
    text::put_int(o, e.stars);
    o += ",\"total\":";
    text::put_int(o, e.total);
    o += ",\"turn\":";
    text::put_int(o, e.turn);
    o += '}';
}

// Sorted keys again, from "advances" to "trick_locks". The nested walk over advances uses a
// different map type from the walk over limits that calls this, so the two don't share a key list.
void put_limits(std::string& o, const sim::CheckpointLimits& l) {
    o += "{\"advances\":{";
    bool first = true;
    in_text_order(l.advances, [&](std::string_view k, const sim::Booking& b) {
        if (!first) o += ',';
        first = false;
        put_key(o, k);
        put_booking(o, b);
    });
    o += "},\"damage\":";
    text::put_damage(o, l.damage, false);
    o += ",\"landings\":";
    put_bookings(o, l.landings);
    o += ",\"locks\":";
    put_timers(o, l.locks);
    o += ",\"paid\":";
    put_bookings(o, l.paid);
    o += ",\"sites\":";
    put_timers(o, l.sites);
    o += ",\"stars\":";
    text::put_int(o, l.stars);
    o += ",\"trees\":";
    text::put_int(o, l.trees);
    o += ",\"trick_locks\":";
    put_timers(o, l.trick_locks);
    o += '}';
}

}  // namespace

sim::CareerCheckpoint decode_checkpoint(std::string_view text) {
    sim::CareerCheckpoint out;
    // Tested before parsing, so an oversized text costs nothing and yields the empty checkpoint.
    if (text.size() > TEXT_LIMIT) return out;
    // With exceptions turned off, a broken text gives a discarded value. That is not an object
    // either, so one test covers both a syntax error and a root of the wrong type.
    const json root = json::parse(text, nullptr, false);
    if (!root.is_object()) return out;
    // A roster entry that is not an object is dropped whole; an empty object is kept as a bot with
    // default values.
    out.roster = keyed_entries(field(root, "roster"), [](const json& e) {
        return e.is_object() ? std::optional(bot(e)) : std::nullopt;
    });
    out.limits = keyed_entries(field(root, "limits"), [](const json& e) {
        return e.is_object() ? std::optional(limits(e)) : std::nullopt;
    });
    // Stays empty when the key is missing or holds no finite number, so a checkpoint without a
    // time can be told from one saved at 0.
    if (const json* v = field(root, "time")) out.time = real(*v);
    return out;
}

std::string encode_checkpoint(const sim::CareerCheckpoint& saved) {
    std::string out;
    encode_checkpoint_into(out, saved);
    return out;
}

void encode_checkpoint_into(std::string& o, const sim::CareerCheckpoint& saved) {
    o.clear();
    o += "{\"limits\":{";
    bool first = true;
    in_text_order(saved.limits, [&](std::string_view k, const sim::CheckpointLimits& l) {
        if (!first) o += ',';
        first = false;
        put_key(o, k);
        put_limits(o, l);
    });
    o += "},\"roster\":{";
    // The flag is shared by both tables and is false after a non-empty limits table, so without
    // this reset the roster would open with a comma.
    first = true;
    in_text_order(saved.roster, [&](std::string_view k, const sim::CheckpointBot& e) {
        if (!first) o += ',';
        first = false;
        put_key(o, k);
        put_bot(o, e);
    });
    o += '}';
    if (saved.time) {
        o += ",\"time\":";
        // JSON has no NaN or infinity, so such a time is written as 0.0. The key stays present,
        // and decoding finds a time again.
        text::put_real(o, std::isfinite(*saved.time) ? *saved.time : 0.0);
    }
    o += '}';
}

// Members may be listed here in any order, since the library sorts them on insertion. The text has
// to equal that of encode_checkpoint, so a change to the stored form belongs in both writers and
// in the decoder.
std::string checkpoint_document(const sim::CareerCheckpoint& saved) {
    json roster = json::object();
    for (const auto& [slot, e] : saved.roster) {
        json o = {{"parts", e.parts}, {"skills", e.skills}, {"kit", e.kit}, {"crew", e.crew},
                  {"turn", e.turn},   {"last", e.last},     {"total", e.total}, {"best", e.best},
                  {"cycle", e.cycle}, {"stars", e.stars},   {"air", e.air}};
        // Set only when present: an empty optional must leave no key behind, just as in put_bot.
        if (e.coins) o["coins"] = *e.coins;
        if (e.burst) o["burst"] = *e.burst;
        roster[std::to_string(slot)] = std::move(o);
    }
    json all = json::object();
    for (const auto& [slot, l] : saved.limits) {
        json advances = json::object();
        for (const auto& [k, b] : l.advances) advances[std::to_string(k)] = {b.expiry, b.coins};
        json damage = json::array();
        for (const sim::DamageLock& d : l.damage) damage.push_back({d.expiry, d.victim, d.wreck, d.paid});
        all[std::to_string(slot)] = {{"trick_locks", keyed(l.trick_locks)}, {"landings", pairs(l.landings)},
                                     {"paid", pairs(l.paid)},               {"locks", keyed(l.locks)},
                                     {"advances", std::move(advances)},     {"trees", l.trees},
                                     {"stars", l.stars},                    {"sites", keyed(l.sites)},
                                     {"damage", std::move(damage)}};
    }
    // The time is added after the tables but still dumps last, because "limits", "roster" and
    // "time" are in sorted order.
    json root = {{"roster", std::move(roster)}, {"limits", std::move(all)}};
    if (saved.time) root["time"] = std::isfinite(*saved.time) ? *saved.time : 0.0;
    // Texts come from the room's own purchase names and reward ids; a stray invalid byte is
    // replaced rather than allowed to fail the save.
    return root.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace net
