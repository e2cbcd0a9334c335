// The career feed: checking and copying a bulletin, lead titles, receipt lines, and matching
// the tags to the cars of a snapshot.

#include "net/career_feed.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "sim/showroom.h"

namespace net {

namespace {

using json = nlohmann::json;

// A JSON number as an integer (toward zero), clamped to the int range; nothing otherwise.
std::optional<int> as_int(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    // NaN would pass through clamp unchanged and make the cast to int undefined. The clamp works
    // on the double before the cast: 2.9 gives 2 and 1e12 gives 2147483647.
    if (!std::isfinite(d)) return std::nullopt;
    return int(std::clamp(std::trunc(d), double(INT_MIN), double(INT_MAX)));
}

std::optional<double> as_real(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// One entry that is not a number voids the list. The caller decides what that means: for "leads"
// the bulletin is refused, for flags, tips and ranks an empty list takes its place.
std::optional<std::vector<int>> int_list(const json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<int> out;
    for (const auto& e : v) {
        auto i = as_int(e);
        if (!i) return std::nullopt;
        out.push_back(*i);
    }
    return out;
}

// Optional keys: the default when absent or of another type.
int int_or(const json& b, const char* key, int fallback) {
    auto it = b.find(key);
    if (it == b.end()) return fallback;
    return as_int(*it).value_or(fallback);
}

// Only a JSON true or false counts; a 0 or 1 gives the fallback.
bool bool_or(const json& b, const char* key, bool fallback) {
    auto it = b.find(key);
    return it != b.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::string text_or(const json& b, const char* key) {
    auto it = b.find(key);
    return it != b.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<FeedTag> tag_of(const json& t) {
    if (!t.is_object()) return std::nullopt;
    FeedTag out;
    // The slot is the one member a tag can't do without, and a tag without it makes receive refuse
    // the bulletin. The other members fall back to zero or an empty list. contains is asked first
    // because [] on a const object is undefined for a missing key.
    auto slot = t.contains("slot") ? as_int(t["slot"]) : std::nullopt;
    if (!slot) return std::nullopt;
    out.tag.slot = *slot;
    out.tag.why = int_or(t, "why", 0);
    out.tag.value = int_or(t, "value", 0);
    out.tag.advance = int_or(t, "advance", 0);
    out.score = int_or(t, "score", 0);
    if (t.contains("flags")) out.tag.flags = int_list(t["flags"]).value_or(std::vector<int>{});
    if (t.contains("left")) out.tag.left = as_real(t["left"]).value_or(0.0);
    if (t.contains("height")) out.height = as_real(t["height"]).value_or(0.0);
    if (t.contains("span")) out.span = as_real(t["span"]).value_or(0.0);
    return out;
}

// Gives an empty view for a key that is not in the table.
std::string_view plain_label(std::string_view key) {
    for (const auto& [k, label] : CareerFeed::PAY_LABELS)
        if (k == key) return label;
    return {};
}

// The pointer goes stale as soon as the list grows or loses a line, so use it before changing the
// list.
ReceiptLine* find(ReceiptLines& lines, std::string_view key) {
    for (auto& [k, line] : lines)
        if (k == key) return &line;
    return nullptr;
}

}  // namespace

// Works in two stages. First everything that can refuse the bulletin is checked and copied into
// locals, then the members are written, with no way to return false any more. A new check that can
// fail belongs in the first stage, or a refused bulletin would leave the feed half updated.
bool CareerFeed::receive(const json& b) {
    if (!b.is_object()) return false;
    // The keys a career bulletin always carries, with their types.
    for (const char* key : {"leads", "tags", "notices"})
        if (!b.contains(key) || !b[key].is_array()) return false;
    // These tests are what allows the later dereferences without a check: as_int succeeds for just
    // the values as_real accepts.
    for (const char* key : {"time", "played", "advanced", "purchases", "earned", "left", "until"})
        if (!b.contains(key) || !as_real(b[key])) return false;
    for (const char* key : {"running", "resumed"})
        if (!b.contains(key) || !b[key].is_boolean()) return false;
    for (const char* key : {"last", "hint", "icon"})
        if (!b.contains(key) || !b[key].is_string()) return false;
    if (!b.contains("earnings") || !b["earnings"].is_object()) return false;
    auto new_leads = int_list(b["leads"]);
    if (!new_leads) return false;
    std::map<std::string, int> earnings;
    for (const auto& [k, v] : b["earnings"].items()) {
        auto amount = as_int(v);
        if (!amount) return false;
        // Keys outside PAY_LABELS are kept as well and reach the ledger, but they never make a
        // receipt line.
        earnings[k] = *amount;
    }
    std::vector<FeedTag> new_tags;
    for (const auto& t : b["tags"]) {
        auto tag = tag_of(t);
        if (!tag) return false;
        new_tags.push_back(std::move(*tag));
    }
    std::vector<sim::Notice> new_notices;
    for (const auto& n : b["notices"]) {
        // A notice only has to be an object; its missing or mistyped members take defaults.
        if (!n.is_object()) return false;
        sim::Notice notice;
        notice.text = text_or(n, "text");
        if (n.contains("until")) notice.until = as_real(n["until"]).value_or(0.0);
        notice.priority = int_or(n, "priority", 0);
        new_notices.push_back(std::move(notice));
    }
    const double time = *as_real(b["time"]);
    const bool now_running = b["running"].get<bool>();
    const int new_earned = *as_int(b["earned"]);

    // 1., 2.
    const int slot = b.contains("viewer") ? as_int(b["viewer"]).value_or(viewer) : viewer;
    // The viewer's place in the old list has to be looked up before leads is overwritten, since a
    // title is won or lost by comparing the two.
    const auto held = std::find(leads.begin(), leads.end(), slot);
    const int previous = held == leads.end() ? -1 : int(held - leads.begin());
    leads = *new_leads;
    const bool current = std::find(leads.begin(), leads.end(), slot) != leads.end();

    // 3. Lead titles.
    if (!_baseline || !now_running || time < _clock || new_earned < earned || slot != viewer) {
        // No comparison makes sense on a first bulletin, in a stopped world, after the clock or
        // the earnings went back, or when the bulletin speaks of another slot than the viewer's.
        // The viewer field itself is changed by snapshot, not here.
        lost_title = -1;
        gained_until = 0.0;
    } else if (previous >= 0 && !current) {
        // Remembers which place was lost, counted from 0. A loss of place 1 at time 100 stands
        // until 112.
        lost_title = previous;
        lost_until = time + LOST_SECONDS;
    } else if (current && previous < 0) {
        // Regaining a place withdraws the lost title at once, even if its time has not run out.
        gained_until = time + GAINED_SECONDS;
        lost_title = -1;
    } else if (time >= lost_until) {
        // Reached only when the viewer's standing is unchanged, so a title lost in this very
        // bulletin is not cleared here.
        lost_title = -1;
    }

    // 4.
    const int new_lead_rounds = int_or(b, "lead_rounds", 0);
    const int wrecks = int_or(b, "wrecks", 0);
    // Must run before the members below are stored: it compares the new sums with the old
    // ledger.silver, _clock, earned, lead_rounds and _wrecks. It also has to follow the title
    // step, because it sets _baseline, which that step tests.
    _receipts(b, time, new_earned, new_lead_rounds, wrecks, earnings, text_or(b, "trick"), int_or(b, "wreck_kind", -1));

    // 5.
    shared = bool_or(b, "shared", false);
    tags = std::move(new_tags);
    notices = std::move(new_notices);
    ledger.hint = b["hint"].get<std::string>();
    ledger.hint_icon = b["icon"].get<std::string>();
    ledger.hint_until = *as_real(b["until"]);
    ledger.silver = std::move(earnings);
    if (b.contains("roster") && b["roster"].is_array()) {
        std::vector<sim::RosterRow> rows;
        for (const auto& r : b["roster"]) {
            // Only the row's length decides whether it is skipped; a wrong type inside a row of
            // eight becomes 0 or an empty text. A bulletin without a roster array keeps the
            // previous roster, while tips, ranks and site are cleared when absent.
            if (!r.is_array() || r.size() != 8) continue;
            sim::RosterRow row;
            row.slot = as_int(r[0]).value_or(0);
            row.kind = as_int(r[1]).value_or(0);
            row.total = as_int(r[2]).value_or(0);
            row.coins = as_int(r[3]).value_or(0);
            row.turn = as_int(r[4]).value_or(0);
            row.last = r[5].is_string() ? r[5].get<std::string>() : std::string();
            row.plan = r[6].is_string() ? r[6].get<std::string>() : std::string();
            row.cost = as_int(r[7]).value_or(0);
            rows.push_back(std::move(row));
        }
        roster = std::move(rows);
    }
    _clock = time;
    running = now_running;
    resumed = b["resumed"].get<bool>();
    advanced = *as_int(b["advanced"]);
    purchases = *as_int(b["purchases"]);
    earned = new_earned;
    available = *as_int(b["left"]);
    latest = b["last"].get<std::string>();
    played = *as_real(b["played"]);
    impact = int_or(b, "impact", 0);
    // An absent, mistyped or empty object all mean that there are no tips; site follows the same
    // rule.
    tips.reset();
    if (auto it = b.find("tips"); it != b.end() && it->is_object() && !it->empty()) {
        sim::RouteTips t;
        if (it->contains("sites")) t.sites = int_list((*it)["sites"]).value_or(std::vector<int>{});
        if (it->contains("locked")) t.locked = int_list((*it)["locked"]).value_or(std::vector<int>{});
        t.limit = bool_or(*it, "limit", false);
        t.almost = bool_or(*it, "almost", false);
        tips = std::move(t);
    }
    ranks.clear();
    // A bad row is replaced by an empty one instead of being skipped, so the rows after it keep
    // their index.
    if (auto it = b.find("ranks"); it != b.end() && it->is_array())
        for (const auto& row : *it) ranks.push_back(int_list(row).value_or(std::vector<int>{}));
    site.reset();
    if (auto it = b.find("site"); it != b.end() && it->is_object() && !it->empty()) {
        sim::WorkInfo w;
        w.own = bool_or(*it, "own", false);
        w.id = int_or(*it, "id", -1);
        w.label = text_or(*it, "label");
        w.detail = text_or(*it, "detail");
        w.dig = bool_or(*it, "dig", false);
        if (it->contains("fill")) w.fill = as_real((*it)["fill"]).value_or(0.0);
        site = std::move(w);
    }
    lead_ticks = int_or(b, "lead_ticks", 0);
    lead_rounds = new_lead_rounds;
    lead_active = bool_or(b, "lead_active", false);
    damage_left = int_or(b, "damage_left", 24);
    _wrecks = wrecks;
    return true;
}

// Turns the growth of each earnings key since the last bulletin into receipt lines. A gain joins
// the line on screen with its key, or else waits in _waiting, and waiting lines move up while
// there is room. The old sums are only read here; receive stores the new ones afterwards.
void CareerFeed::_receipts(const json& b, double now, int new_earned, int new_lead_rounds, int wrecks,
                           const std::map<std::string, int>& earnings, const std::string& trick, int wreck_kind) {
    // 1. A first bulletin, a new run or a stopped world only sets the baseline.
    if (!_baseline || now < _clock || new_earned < earned || !b["running"].get<bool>()) {
        // Waiting lines go too, as they belong to the sums being dropped. The caller then stores
        // this bulletin's sums, and the next gains are counted from them.
        receipt.clear();
        _waiting.clear();
        _baseline = true;
        return;
    }
    // 2.
    if (now >= _receipt_until) receipt.clear();
    // 3.
    for (const auto& [key_view, plain] : PAY_LABELS) {
        const std::string key(key_view);
        const auto got = earnings.find(key);
        const auto had = ledger.silver.find(key);
        // A key missing on either side counts as 0, so its first appearance is a gain of the full
        // amount. With 40 before and 100 now the delta is 60; a sum that fell or stood still makes
        // no line.
        int delta = (got == earnings.end() ? 0 : got->second) - (had == ledger.silver.end() ? 0 : had->second);
        if (delta <= 0) continue;
        std::string label(plain);
        if (key == "lead" && sim::Hunt::lead_tier(new_lead_rounds) > sim::Hunt::lead_tier(lead_rounds)) {
            // The new rate is announced only when the rounds in this bulletin reach a higher tier
            // than the stored ones. Otherwise the gain keeps its plain label.
            char text[64];
            std::snprintf(text, sizeof text, "Новая ставка  +%d / 15 с",
                          sim::Hunt::LEAD_RATES[size_t(sim::Hunt::lead_tier(new_lead_rounds))]);
            label = text;
        } else if (key == "stunts" && !trick.empty()) {
            label = trick;
        } else if (key == "road" && delta < 30) {
            label = "Остаток серии";
        } else if (key == "stars" && delta == 1) {
            label = "Звезда";
        }
        const bool shown = find(receipt, key) != nullptr;
        ReceiptLines& list = shown ? receipt : _waiting;
        // Wrecks are counted from the bulletin's own counter, so a rise from 5 to 7 counts as 2.
        // The lower bound of 1 covers a payment that comes without a rise in the counter.
        int count = key == "wreck" ? std::max(1, wrecks - _wrecks) : 1;
        ReceiptLine* existing = find(list, key);
        if (existing) {
            delta += existing->amount;
            count += existing->count;
            // A sum of several gains goes back to the plain label, since a trick name or a new
            // rate would describe only one of them.
            label = std::string(plain_label(key));
        }
        if (key == "wreck") {
            // The suffix is put on after merging, so it shows the total: a line with count 1
            // joined by one more wreck reads "Разгром ×2". Only a single wreck names the kind of
            // car, and only if a title exists for it.
            if (count > 1) {
                char suffix[32];
                std::snprintf(suffix, sizeof suffix, " ×%d", count);
                label += suffix;
            } else if (const std::string_view title = sim::showroom::title(wreck_kind); !title.empty()) {
                label += " · " + std::string(title);
            }
        }
        const ReceiptLine line{delta, label, count};
        // Nothing has been added to the list since the lookup, so the pointer is still good.
        // Overwriting in place also keeps the line's position.
        if (existing) *existing = line;
        else list.emplace_back(key, line);
        // A line that grows stays readable for at least 1.4 more seconds; max keeps a later end
        // time from being shortened.
        if (shown) _receipt_until = std::max(_receipt_until, now + 1.4);
    }
    // 4.
    while (!_waiting.empty() && int(receipt.size()) < MAX_SHOWN) {
        auto next = std::move(_waiting.front());
        _waiting.erase(_waiting.begin());
        // Has to be asked before the line is added. Stars that open an empty receipt get 1.4
        // seconds instead of 2.6, unless another line joins them in this loop and sets the longer
        // time.
        const bool only_stars = next.first == "stars" && receipt.empty();
        receipt.push_back(std::move(next));
        _receipt_until = now + (only_stars ? 1.4 : 2.6);
    }
    // 5.
    if (!_waiting.empty()) _receipt_until = std::min(_receipt_until, now + 1.5);
}

void CareerFeed::snapshot(std::vector<sim::Car> list, int local_slot) {
    cars = std::move(list);
    viewer = local_slot;
    // Kept at the length of cars, also when there are none, because labels indexes both with the
    // same slot.
    matched_.assign(cars.size(), false);
    if (cars.empty()) return;
    if (local_slot >= 0 && size_t(local_slot) < cars.size()) cars[size_t(local_slot)].earned = earned;
    for (const FeedTag& t : tags) {
        const int slot = t.tag.slot;
        // Tags come from the last bulletin and may name a slot this snapshot doesn't have. The
        // bounds test keeps them from writing outside the list, and the local car is passed over.
        if (slot < 0 || size_t(slot) >= cars.size() || slot == local_slot) continue;
        cars[size_t(slot)].height = t.height;
        cars[size_t(slot)].half_length = t.span;
        matched_[size_t(slot)] = true;
    }
}

// The pointers lead into tags, so they hold only until the next accepted bulletin replaces that
// list.
std::vector<FeedTag*> CareerFeed::labels(int local_slot) {
    std::vector<FeedTag*> out;
    for (FeedTag& t : tags) {
        const int slot = t.tag.slot;
        // The range is tested before matched_ is indexed. Tags may be newer than the cars: one for
        // a slot that had no tag at the last snapshot is held back until the next snapshot gives
        // that car its height.
        if (slot < 0 || size_t(slot) >= cars.size() || slot == local_slot || !matched_[size_t(slot)]) continue;
        const sim::Car& c = cars[size_t(slot)];
        if (c.park || c.core == 3 || c.rebuilding) continue;
        out.push_back(&t);
    }
    return out;
}

}  // namespace net
