// The career bulletin's JSON form.

#include "net/career_bulletin.h"

#include <algorithm>
#include <cmath>

namespace net {

namespace {

using json = nlohmann::json;

double finite(double v) { return std::isfinite(v) ? v : 0.0; }

json tag_json(const sim::BulletinTag& t) {
    return {{"slot", t.tag.slot},   {"why", t.tag.why},           {"flags", t.tag.flags},
            {"value", t.tag.value}, {"left", finite(t.tag.left)}, {"advance", t.tag.advance},
            {"score", t.score},     {"height", finite(t.height)}, {"span", finite(t.span)}};
}

}  // namespace

json bulletin_json(const sim::CareerBulletin& b) {
    json ranks = json::array();
    for (const auto& row : b.ranks) ranks.push_back(row);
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
    if (b.viewer) out["viewer"] = *b.viewer;
    return out;
}

namespace {

// A JSON document's dump writes an object's members in key order, numbers and texts as below.
void put(std::string& o, int v) { o += std::to_string(v); }
void put(std::string& o, bool v) { o += v ? "true" : "false"; }
void put(std::string& o, double v) { o += json(finite(v)).dump(); }
void put(std::string& o, const std::string& v) { o += json(v).dump(); }
void put(std::string& o, const std::vector<int>& v) {
    o += '[';
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) o += ',';
        put(o, v[i]);
    }
    o += ']';
}

// Members gathered with their values' text, then written sorted by key.
struct Members {
    std::vector<std::pair<std::string_view, std::string>> list;
    bool escape_keys = false;
    template <class T>
    void add(std::string_view key, const T& v) {
        std::string text;
        put(text, v);
        list.emplace_back(key, std::move(text));
    }
    void raw(std::string_view key, std::string text) {
        for (auto& [k, t] : list)
            if (k == key) {
                t = std::move(text);
                return;
            }
        list.emplace_back(key, std::move(text));
    }
    std::string text() {
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string o = "{";
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) o += ',';
            if (escape_keys) {
                o += json(std::string(list[i].first)).dump();
            } else {
                o += '"';
                o += list[i].first;
                o += '"';
            }
            o += ':';
            o += list[i].second;
        }
        o += '}';
        return o;
    }
};

// An array of objects, each written by `fill` into its members.
template <class T, class Fill>
std::string objects(const std::vector<T>& items, Fill fill) {
    std::string o = "[";
    for (const T& item : items) {
        Members m;
        fill(m, item);
        if (o.size() > 1) o += ',';
        o += m.text();
    }
    return o + "]";
}

}  // namespace

std::string bulletin_text(const sim::CareerBulletin& b, std::span<const BulletinExtra> extras) {
    Members m;
    std::string ranks = "[";
    for (size_t i = 0; i < b.ranks.size(); ++i) {
        if (i) ranks += ',';
        put(ranks, b.ranks[i]);
    }
    m.raw("ranks", ranks + "]");
    Members site;
    if (b.site) {
        site.add("own", b.site->own);
        site.add("id", b.site->id);
        site.add("label", b.site->label);
        site.add("detail", b.site->detail);
        site.add("dig", b.site->dig);
        site.add("fill", b.site->fill);
    }
    m.raw("site", site.text());
    Members tips;
    if (b.tips) {
        tips.add("locked", b.tips->locked);
        tips.add("sites", b.tips->sites);
        tips.add("limit", b.tips->limit);
        tips.add("almost", b.tips->almost);
    }
    m.raw("tips", tips.text());
    m.raw("tags", objects(b.tags, [](Members& tag, const sim::BulletinTag& t) {
        tag.add("slot", t.tag.slot);
        tag.add("why", t.tag.why);
        tag.add("flags", t.tag.flags);
        tag.add("value", t.tag.value);
        tag.add("left", t.tag.left);
        tag.add("advance", t.tag.advance);
        tag.add("score", t.score);
        tag.add("height", t.height);
        tag.add("span", t.span);
    }));
    m.raw("notices", objects(b.notices, [](Members& notice, const sim::Notice& n) {
        notice.add("text", n.text);
        notice.add("until", n.until);
        notice.add("priority", n.priority);
    }));
    Members earnings;
    earnings.escape_keys = true;  // channel names come from the room, not from this file
    for (const auto& [key, coins] : b.earnings) earnings.raw(key, std::to_string(coins));
    m.raw("earnings", earnings.text());
    m.add("impact", b.impact);
    m.add("career", true);
    m.add("time", b.time);
    m.add("running", b.running);
    m.add("resumed", b.resumed);
    m.add("played", b.played);
    m.add("leads", b.leads);
    m.add("left", b.left);
    m.add("lead_ticks", b.lead_ticks);
    m.add("lead_active", b.lead_active);
    m.add("lead_rounds", b.lead_rounds);
    m.add("damage_left", b.damage_left);
    m.add("wreck_kind", b.wreck_kind);
    m.add("wrecks", b.wrecks);
    m.add("trick", b.trick);
    m.add("hint", b.hint);
    m.add("until", b.until);
    m.add("icon", b.icon);
    m.add("advanced", b.advanced);
    m.add("purchases", b.purchases);
    m.add("last", b.last);
    m.add("earned", b.earned);
    if (b.viewer) m.add("viewer", *b.viewer);
    for (const BulletinExtra& e : extras) m.raw(e.key, e.value);
    return m.text();
}

json roster_json(const std::vector<sim::RosterRow>& rows) {
    json out = json::array();
    for (const sim::RosterRow& r : rows) out.push_back({r.slot, r.kind, r.total, r.coins, r.turn, r.last, r.plan, r.cost});
    return out;
}

}  // namespace net
