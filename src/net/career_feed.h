#pragma once
// The client's mirror of the career bulletins. The HUD reads it as its race source under the
// names the hunt room offers, so a career run draws as a free hunt scene; on top of that it
// keeps what only the career shows: receipt lines for fresh earnings, the viewer's lost and
// gained lead titles, standings, work info, route tips and the bot roster.
//
// A bulletin is outside input: `receive` takes only one that carries every key a career room
// always sends, with the right types, and converts every number it keeps to an integer in range.

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/career.h"

namespace net {

// A target tag as the bulletin carries it.
using FeedTag = sim::BulletinTag;

// What the HUD reads in place of the hunt room's board row.
struct FeedLedger {
    std::string hint;
    std::string hint_icon;
    double hint_until = 0.0;
    std::map<std::string, int> silver;
};

// A receipt line: the amount, its label and how many gains it sums.
struct ReceiptLine {
    int amount = 0;
    std::string label;
    int count = 1;
};
using ReceiptLines = std::vector<std::pair<std::string, ReceiptLine>>;  // earnings key -> line, in order

// The career navigator's memory (audio::Navigator speaks and fills it): each new feed starts
// with nothing heard. Times are the feed's `played` seconds.
struct CareerNavigator {
    struct Ramp {
        sim::Vec2 point;      // where the approach starts
        sim::Vec2 direction;  // unit vector up the ramp
        int takeoff = -1;
    };
    std::vector<Ramp> ramps;  // built on first use
    std::set<std::string> heard;
    double next = 3.0;
    double scan = 0.0;
    std::string line;
    double until = 0.0;
};

class CareerFeed {
public:
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> PAY_LABELS{{
        {"wreck", "Разгром"},
        {"hunt", "Охота на лидера"},
        {"revenge", "Реванш"},
        {"stunts", "Трюк"},
        {"lead", "Лидерство"},
        {"road", "За трассу"},
        {"record", "Личный рекорд"},
        {"demolish", "Снос здания"},
        {"build", "Ремонт здания"},
        {"air", "Сбит самолёт"},
        {"trees", "Четыре дерева"},
        {"advance", "Деталь лидера"},
        {"damage", "Выбита деталь"},
        {"stars", "Звёзды"},
    }};
    static constexpr int MAX_SHOWN = 2;
    static constexpr double LOST_SECONDS = 12.0;
    static constexpr double GAINED_SECONDS = 3.2;

    // Takes one career bulletin; false (and nothing changed) for one that lacks a key a career
    // room always sends or carries one of the wrong type.
    bool receive(const nlohmann::json& bulletin);
    // The cars of a decoded snapshot; the viewer's gets `earned`, tagged cars their height and
    // half length from the tags.
    void snapshot(std::vector<sim::Car> cars, int local_slot = 0);
    // The tags drawn over other cars: only those matched to the current cars by `snapshot`.
    std::vector<FeedTag*> labels(int local_slot);
    int _available(const sim::BoardRow&) const { return available; }

    // -- Fields the HUD chain reads ------------------------------------------------------------
    std::vector<sim::Car> cars;
    int viewer = 0;
    bool shared = false;
    std::vector<int> leads{-1, -1, -1};
    std::vector<FeedTag> tags;
    std::vector<sim::Notice> notices;
    FeedLedger ledger;
    std::vector<sim::RosterRow> roster;
    double _clock = 0.0;
    bool running = false;
    bool resumed = false;
    int scenario = 4;  // the hunt scene "free"
    int advanced = 0;
    int purchases = 0;
    int earned = 0;
    int available = 32;
    std::string latest;
    double played = 0.0;
    int impact = 0;
    std::optional<sim::RouteTips> tips;
    std::vector<std::vector<int>> ranks;
    std::optional<sim::WorkInfo> site;
    CareerNavigator nav;
    int lead_ticks = 0;
    int lead_rounds = 0;
    bool lead_active = false;
    int damage_left = 24;
    int lost_title = -1;
    double lost_until = 0.0;
    double gained_until = 0.0;
    ReceiptLines receipt;
    ReceiptLines _waiting;
    double _receipt_until = 0.0;
    bool _baseline = false;
    int _wrecks = 0;

private:
    std::vector<bool> matched_;  // per car: a tag has put its height in
    void _receipts(const nlohmann::json& b, double now, int new_earned, int new_lead_rounds, int wrecks,
                   const std::map<std::string, int>& earnings, const std::string& trick, int wreck_kind);
};

}  // namespace net
