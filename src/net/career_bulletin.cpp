// The career bulletin's JSON form.

#include "net/career_bulletin.h"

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

json roster_json(const std::vector<sim::RosterRow>& rows) {
    json out = json::array();
    for (const sim::RosterRow& r : rows) out.push_back({r.slot, r.kind, r.total, r.coins, r.turn, r.last, r.plan, r.cost});
    return out;
}

}  // namespace net
