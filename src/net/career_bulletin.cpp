// The career bulletin's JSON form.

#include "net/career_bulletin.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "net/profile_text.h"
#include "sim/scratch.h"

namespace net {

namespace {

using json = nlohmann::json;

// JSON has no form for infinity or NaN, and the library would dump null; zero keeps the field a
// number.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Flattens the inner tag and the values around it into one object. put_tags() writes the same nine
// keys as text, so a key added here belongs there too.
json tag_json(const sim::BulletinTag& t) {
    return {{"slot", t.tag.slot},   {"why", t.tag.why},           {"flags", t.tag.flags},
            {"value", t.tag.value}, {"left", finite(t.tag.left)}, {"advance", t.tag.advance},
            {"score", t.score},     {"height", finite(t.height)}, {"span", finite(t.span)}};
}

}  // namespace

// Builds the bulletin as a document, while bulletin_text_into() writes the same members straight
// into a string; a member added to one must be added to the other. The order here is free, since
// the library's object sorts its keys.
json bulletin_json(const sim::CareerBulletin& b) {
    json ranks = json::array();
    for (const auto& row : b.ranks) ranks.push_back(row);
    // An absent site or tips stays an empty object, so its key is present either way.
    json site = json::object();
    if (b.site)
        site = {{"own", b.site->own},       {"id", b.site->id},   {"label", b.site->label},
                {"detail", b.site->detail}, {"dig", b.site->dig}, {"fill", finite(b.site->fill)}};
    json tips = json::object();
    if (b.tips)
        tips = {{"locked", b.tips->locked}, {"sites", b.tips->sites}, {"limit", b.tips->limit}, {"almost", b.tips->almost}};
    json tags = json::array();
    for (const sim::BulletinTag& t : b.tags) tags.push_back(tag_json(t));
    json notices = json::array();
    for (const sim::Notice& n : b.notices)
        notices.push_back({{"text", n.text}, {"until", finite(n.until)}, {"priority", n.priority}});
    json out = {{"ranks", std::move(ranks)},
                {"site", std::move(site)},
                {"tips", std::move(tips)},
                {"impact", b.impact},
                {"career", true},
                {"time", finite(b.time)},
                {"running", b.running},
                {"resumed", b.resumed},
                {"played", finite(b.played)},
                {"leads", b.leads},
                {"tags", std::move(tags)},
                {"notices", std::move(notices)},
                {"left", b.left},
                {"earnings", b.earnings},
                {"lead_ticks", b.lead_ticks},
                {"lead_active", b.lead_active},
                {"lead_rounds", b.lead_rounds},
                {"damage_left", b.damage_left},
                {"wreck_kind", b.wreck_kind},
                {"wrecks", b.wrecks},
                {"trick", b.trick},
                {"hint", b.hint},
                {"until", finite(b.until)},
                {"icon", b.icon},
                {"advanced", b.advanced},
                {"purchases", b.purchases},
                {"last", b.last},
                {"earned", b.earned}};
    // Unlike site and tips, an absent viewer leaves no key at all.
    if (b.viewer) out["viewer"] = *b.viewer;
    return out;
}

namespace {

using text::put_bool;
using text::put_int;

// Hides the text:: function of that name so that reals get the same replacement of non-finite
// values as in the document form.
void put_real(std::string& o, double v) { text::put_real(o, finite(v)); }
// Texts as the document's plain dump writes them, which refuses bytes that are not UTF-8.
void put_text(std::string& o, std::string_view v) { text::put_text(o, v, true); }
void put_ints(std::string& o, const std::vector<int>& v) {
    o += '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) o += ',';
        put_int(o, v[i]);
    }
    o += ']';
}
// `,"key":` (no comma before the first member of an object).
void key(std::string& o, std::string_view k, bool first = false) {
    // The key goes in unescaped, so it must hold no quote, backslash or control character.
    if (!first) o += ',';
    o += '"';
    o += k;
    o += "\":";
}

// The members are written by hand in alphabetical order, the order in which the library dumps an
// object. Nothing sorts them afterwards, so a new one must go in at its place; the same holds for
// the writers below.
void put_site(std::string& o, const std::optional<sim::WorkInfo>& site) {
    if (!site) {
        o += "{}";
        return;
    }
    o += '{';
    key(o, "detail", true);
    put_text(o, site->detail);
    key(o, "dig");
    put_bool(o, site->dig);
    key(o, "fill");
    put_real(o, site->fill);
    key(o, "id");
    put_int(o, site->id);
    key(o, "label");
    put_text(o, site->label);
    key(o, "own");
    put_bool(o, site->own);
    o += '}';
}

void put_tips(std::string& o, const std::optional<sim::RouteTips>& tips) {
    if (!tips) {
        o += "{}";
        return;
    }
    o += '{';
    key(o, "almost", true);
    put_bool(o, tips->almost);
    key(o, "limit");
    put_bool(o, tips->limit);
    key(o, "locked");
    put_ints(o, tips->locked);
    key(o, "sites");
    put_ints(o, tips->sites);
    o += '}';
}

// Keys from t.tag and from t itself are interleaved here, because their order follows the names
// and not the structs.
void put_tags(std::string& o, const std::vector<sim::BulletinTag>& tags) {
    o += '[';
    for (size_t i = 0; i < tags.size(); ++i) {
        const sim::BulletinTag& t = tags[i];
        if (i) o += ',';
        o += '{';
        key(o, "advance", true);
        put_int(o, t.tag.advance);
        key(o, "flags");
        put_ints(o, t.tag.flags);
        key(o, "height");
        put_real(o, t.height);
        key(o, "left");
        put_real(o, t.tag.left);
        key(o, "score");
        put_int(o, t.score);
        key(o, "slot");
        put_int(o, t.tag.slot);
        key(o, "span");
        put_real(o, t.span);
        key(o, "value");
        put_int(o, t.tag.value);
        key(o, "why");
        put_int(o, t.tag.why);
        o += '}';
    }
    o += ']';
}

void put_notices(std::string& o, const std::vector<sim::Notice>& notices) {
    o += '[';
    for (size_t i = 0; i < notices.size(); ++i) {
        const sim::Notice& n = notices[i];
        if (i) o += ',';
        o += '{';
        key(o, "priority", true);
        put_int(o, n.priority);
        key(o, "text");
        put_text(o, n.text);
        key(o, "until");
        put_real(o, n.until);
        o += '}';
    }
    o += ']';
}

// The map walks its names in byte order, which is already the order of a dump. Names go through
// put_text() and not key(), since they may need escaping.
void put_earnings(std::string& o, const std::map<std::string, int>& earnings) {
    o += '{';
    bool first = true;
    for (const auto& [channel, coins] : earnings) {
        if (!first) o += ',';
        first = false;
        put_text(o, channel);  // channel names come from the room, not from this file
        o += ':';
        put_int(o, coins);
    }
    o += '}';
}

// The room's members in key order; `write` puts the value and tells whether there is one.
struct Member {
    std::string_view key;
    // Appends the value only: the caller has already written the key, and takes it back when this
    // returns false. A plain function pointer suffices because the lambdas capture nothing, which
    // also lets the table be constexpr.
    bool (*write)(std::string& o, const sim::CareerBulletin& b);
};

// The comma operator runs the writer for its effect and then yields true, so a member made this
// way always has a value.
#define MEMBER(name, body) {name, [](std::string& o, [[maybe_unused]] const sim::CareerBulletin& b) { return body, true; }}
// Must stay sorted by byte value, because the merge in bulletin_text_into() walks it once beside
// the sorted extras. The underscore sorts before lower-case letters, hence lead_ticks before leads
// and wreck_kind before wrecks. A key out of place would put extras in the wrong spot or let one
// appear twice.
constexpr std::array<Member, 29> MEMBERS{{
    MEMBER("advanced", put_int(o, b.advanced)),
    MEMBER("career", put_bool(o, true)),
    MEMBER("damage_left", put_int(o, b.damage_left)),
    MEMBER("earned", put_int(o, b.earned)),
    MEMBER("earnings", put_earnings(o, b.earnings)),
    MEMBER("hint", put_text(o, b.hint)),
    MEMBER("icon", put_text(o, b.icon)),
    MEMBER("impact", put_int(o, b.impact)),
    MEMBER("last", put_text(o, b.last)),
    MEMBER("lead_active", put_bool(o, b.lead_active)),
    MEMBER("lead_rounds", put_int(o, b.lead_rounds)),
    MEMBER("lead_ticks", put_int(o, b.lead_ticks)),
    MEMBER("leads", put_ints(o, b.leads)),
    MEMBER("left", put_int(o, b.left)),
    MEMBER("notices", put_notices(o, b.notices)),
    MEMBER("played", put_real(o, b.played)),
    MEMBER("purchases", put_int(o, b.purchases)),
    {"ranks",
     [](std::string& o, const sim::CareerBulletin& b) {
         // Gives nested arrays, such as [[1,2],[3]]; no ranks at all give [].
         o += '[';
         for (size_t i = 0; i < b.ranks.size(); ++i) {
             if (i) o += ',';
             put_ints(o, b.ranks[i]);
         }
         o += ']';
         return true;
     }},
    MEMBER("resumed", put_bool(o, b.resumed)),
    MEMBER("running", put_bool(o, b.running)),
    MEMBER("site", put_site(o, b.site)),
    MEMBER("tags", put_tags(o, b.tags)),
    MEMBER("time", put_real(o, b.time)),
    MEMBER("tips", put_tips(o, b.tips)),
    MEMBER("trick", put_text(o, b.trick)),
    MEMBER("until", put_real(o, b.until)),
    {"viewer", [](std::string& o, const sim::CareerBulletin& b) { return b.viewer && (put_int(o, *b.viewer), true); }},
    MEMBER("wreck_kind", put_int(o, b.wreck_kind)),
    MEMBER("wrecks", put_int(o, b.wrecks)),
}};
#undef MEMBER

}  // namespace

// A convenience for callers without a buffer; bulletin_text_into() lets others reuse the capacity
// of theirs.
std::string bulletin_text(const sim::CareerBulletin& b, std::span<const BulletinExtra> extras) {
    std::string out;
    bulletin_text_into(out, b, extras);
    return out;
}

// Merges two sorted sequences, the members and the extras, into one object. An extra whose key
// equals a member's replaces it; the others are slotted in between. For example, "mode" lands
// after "left" and before "notices", and "zone" after "wrecks".
void bulletin_text_into(std::string& o, const sim::CareerBulletin& b, std::span<const BulletinExtra> extras) {
    // The extras in key order; of two with one key the later counts.
    SIM_SCRATCH std::vector<const BulletinExtra*> added;
    added.clear();
    // Only pointers are sorted, so the extras must stay in place until the text is finished.
    for (const BulletinExtra& e : extras) added.push_back(&e);
    // A stable insertion sort: a handful of entries, and no buffer of its own as stable_sort takes.
    for (size_t i = 1; i < added.size(); ++i)
        for (size_t j = i; j > 0 && added[j]->key < added[j - 1]->key; --j) std::swap(added[j], added[j - 1]);
    size_t next = 0;
    // The next extra, the last of its key.
    auto take = [&] {
        // Needs next to be below added.size(). Equal keys stand side by side in their given order:
        // a=1, b=2, a=3 is sorted to a=1, a=3, b=2, so the first call skips to a=3 and the second
        // gives b=2.
        const BulletinExtra* e = added[next++];
        while (next < added.size() && added[next]->key == e->key) e = added[next++];
        return e;
    };
    // Earlier content is dropped but the capacity normally stays. No text of the bulletin or the
    // extras may live in o.
    o.clear();
    o += '{';
    bool first = true;
    auto put_extra = [&](const BulletinExtra& e) {
        key(o, e.key, first);
        first = false;
        // The value is copied as it is, so it must already be complete JSON: a string needs its
        // quotes and escapes.
        o += e.value;
    };
    for (const Member& m : MEMBERS) {
        while (next < added.size() && added[next]->key < m.key) put_extra(*take());
        // The member's own writer is not run at all, so an extra named "viewer" appears even when
        // the bulletin has none.
        if (next < added.size() && added[next]->key == m.key) {
            put_extra(*take());
            continue;
        }
        // The key must be written before it is known whether a value follows. Without a viewer,
        // the ten characters of ,"viewer": are cut off again, and first stays as it was so that
        // the next comma is still right.
        const size_t mark = o.size();
        key(o, m.key, first);
        if (m.write(o, b)) first = false;
        else o.resize(mark);
    }
    while (next < added.size()) put_extra(*take());
    // Extras that sort after the last member have been written by now; with no members replaced
    // and no extras, this closes the plain bulletin.
    o += '}';
}

// Each row is an array of eight values without keys, so a reader depends on their position:
// inserting or reordering one changes the meaning of those after it. No rows give an empty array.
json roster_json(const std::vector<sim::RosterRow>& rows) {
    json out = json::array();
    for (const sim::RosterRow& r : rows) out.push_back({r.slot, r.kind, r.total, r.coins, r.turn, r.last, r.plan, r.cost});
    return out;
}

}  // namespace net
