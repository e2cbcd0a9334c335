/*
 * Feeds hand-made bulletins to a CareerFeed and checks what it makes of them. The first bulletin
 * sets a baseline, and later ones are compared with the last: growth in earnings becomes receipt
 * lines, and a change in the leads becomes a gained or lost title. The feed has no timer of its
 * own here, as its clock is the "time" of the bulletins and lines and titles lapse only when a
 * later one arrives. Tags also need a snapshot of the cars before they give labels.
 */
#include "net/career_feed.h"

#include <gtest/gtest.h>

#include <climits>

namespace net {
namespace {

using json = nlohmann::json;

// A running bulletin at room time t with the given earnings.
json bulletin(double t, json earnings = json::object(), int earned = 0) {
    // Holds the keys the feed requires, while optional ones such as "wrecks" or "trick" are left
    // out for the tests to add. Empty lists are spelled json::array(), since a bare {} would
    // become null.
    return {{"career", true},   {"leads", {-1, -1, -1, -1, -1}}, {"time", t},    {"running", true},
            {"resumed", false}, {"played", t},                   {"advanced", 0}, {"purchases", 0},
            {"earned", earned}, {"last", ""},                    {"left", 32},   {"tags", json::array()},
            {"notices", json::array()}, {"hint", ""}, {"icon", ""}, {"until", 0.0}, {"earnings", std::move(earnings)}};
}

// Keeps the order of the lines, so the comparisons below check the order of display as well as the
// labels.
std::vector<std::string> labels_of(const ReceiptLines& l) {
    std::vector<std::string> out;
    for (const auto& [k, line] : l) out.push_back(line.label);
    return out;
}

TEST(CareerFeed, ReceiptLinesForGivenBulletins) {
    struct Case {
        const char* name;
        json before;  // the earnings of the second bulletin
        json after;   // the earnings of the third
        json extra;   // keys of the third bulletin
        std::vector<std::string> shown;
        std::vector<std::string> waiting;
        std::vector<int> amounts;  // of the shown lines
    };
    // Amounts are differences between bulletins: road from 10 to 30 gives 20 and the remainder
    // label, from 10 to 40 gives 30 and the series label. At most two lines show at once and the
    // rest wait. With three at once the order is wreck, road, stars, which is not the sorted order
    // of the JSON keys, so the feed must rank them itself.
    const std::vector<Case> cases{
        {"road remainder", {{"road", 10}}, {{"road", 30}}, json::object(), {"Остаток серии"}, {}, {20}},
        {"road series", {{"road", 10}}, {{"road", 40}}, json::object(), {"За трассу"}, {}, {30}},
        {"one star", json::object(), {{"stars", 1}}, json::object(), {"Звезда"}, {}, {1}},
        {"two stars", json::object(), {{"stars", 2}}, json::object(), {"Звёзды"}, {}, {2}},
        {"two wrecks", json::object(), {{"wreck", 40}}, {{"wrecks", 2}}, {"Разгром ×2"}, {}, {40}},
        {"a dump truck", json::object(), {{"wreck", 20}}, {{"wrecks", 1}, {"wreck_kind", 52}}, {"Разгром · Самосвал"}, {}, {20}},
        {"a trick", json::object(), {{"stunts", 12}}, {{"trick", "Сальто"}}, {"Сальто"}, {}, {12}},
        {"a new lead rate", {{"lead", 5}}, {{"lead", 10}}, {{"lead_rounds", 8}}, {"Новая ставка  +7 / 15 с"}, {}, {5}},
        {"a lead pay", {{"lead", 5}}, {{"lead", 10}}, {{"lead_rounds", 3}}, {"Лидерство"}, {}, {5}},
        {"three at once", json::object(), {{"stars", 1}, {"wreck", 9}, {"road", 40}}, {{"wrecks", 1}},
         {"Разгром", "За трассу"}, {"Звезда"}, {9, 40}},
        {"nothing new", {{"road", 10}}, {{"road", 10}}, json::object(), {}, {}, {}},
    };
    for (const auto& c : cases) {
        CareerFeed feed;
        ASSERT_TRUE(feed.receive(bulletin(1.0, c.before, 5)));  // the baseline: no lines
        EXPECT_TRUE(feed.receipt.empty()) << c.name;
        // Same earnings at a later time: this bulletin adds no line, and the third one is measured
        // against it.
        json b = bulletin(1.2, c.before, 5);
        ASSERT_TRUE(feed.receive(b));
        // "earned" goes up from 5 to 6, because a drop would read as a new run and give no lines.
        json third = bulletin(1.4, c.after, 6);
        for (const auto& [k, v] : c.extra.items()) third[k] = v;
        ASSERT_TRUE(feed.receive(third)) << c.name;
        EXPECT_EQ(labels_of(feed.receipt), c.shown) << c.name;
        EXPECT_EQ(labels_of(feed._waiting), c.waiting) << c.name;
        std::vector<int> amounts;
        for (const auto& [k, l] : feed.receipt) amounts.push_back(l.amount);
        EXPECT_EQ(amounts, c.amounts) << c.name;
    }
}

TEST(CareerFeed, WaitingLinesAndSumsOverSeveralBulletins) {
    CareerFeed feed;
    feed.receive(bulletin(10.0, {{"road", 50}}, 50));  // earnings already above 0: no line
    EXPECT_TRUE(feed.receipt.empty());
    // Against the baseline this is road +40, wreck +9 and stars +1. Two lines are shown and the
    // stars wait.
    feed.receive(bulletin(11.0, {{"road", 90}, {"wreck", 9}, {"stars", 1}}, 60));
    ASSERT_EQ(feed.receipt.size(), 2u);
    ASSERT_EQ(feed._waiting.size(), 1u);
    EXPECT_DOUBLE_EQ(feed._receipt_until, 12.5);  // a line waits: the shown go within 1.5 s
    // 12.6 is past 12.5, so the shown pair goes and the waiting line moves up although nothing new
    // was earned. It lasts 1.4 s, to 14.0.
    feed.receive(bulletin(12.6, {{"road", 90}, {"wreck", 9}, {"stars", 1}}, 60));
    ASSERT_EQ(feed.receipt.size(), 1u);
    EXPECT_EQ(feed.receipt[0].first, "stars");
    EXPECT_DOUBLE_EQ(feed._receipt_until, 14.0);  // a lone star line is short

    // A second trick while the first is shown adds up under the plain label.
    CareerFeed stunts;
    stunts.receive(bulletin(1.0));
    json first = bulletin(2.0, {{"stunts", 10}}, 10);
    first["trick"] = "Сальто";
    stunts.receive(first);
    // Earnings are running totals: 25 - 10 = 15 is added to the line's 10, which makes 25 over two
    // tricks, not 35.
    json second = bulletin(2.5, {{"stunts", 25}}, 25);
    second["trick"] = "Бочка";
    stunts.receive(second);
    ASSERT_EQ(stunts.receipt.size(), 1u);
    EXPECT_EQ(stunts.receipt[0].second.label, "Трюк");
    EXPECT_EQ(stunts.receipt[0].second.amount, 25);
    EXPECT_EQ(stunts.receipt[0].second.count, 2);

    // A new run (time back, earnings down) or a stopped world only sets the baseline again.
    for (json b : {bulletin(1.0, {{"road", 200}}, 70), bulletin(13.0, {{"road", 200}}, 40)}) {
        CareerFeed f;
        f.receive(bulletin(1.5, {{"road", 10}}, 50));
        f.receive(bulletin(12.0, {{"road", 10}}, 50));
        f.receive(b);
        EXPECT_TRUE(f.receipt.empty());
    }
    CareerFeed stopped;
    stopped.receive(bulletin(1.0));
    json frozen = bulletin(2.0, {{"road", 40}}, 40);
    frozen["running"] = false;
    stopped.receive(frozen);
    EXPECT_TRUE(stopped.receipt.empty());
}

TEST(CareerFeed, LostAndGainedTitles) {
    CareerFeed feed;
    // 32 is the value before any bulletin has come; afterwards it follows the bulletin's "left",
    // 17 below.
    EXPECT_EQ(feed._available({}), 32);
    auto with_leads = [](double t, std::vector<int> leads, bool running = true) {
        json b = bulletin(t);
        b["leads"] = leads;
        b["running"] = running;
        b["left"] = 17;
        return b;
    };
    feed.receive(with_leads(1.0, {-1, -1, -1, -1, -1}));
    // The lead at index 1 goes from -1 to 0, which counts as a gain and is shown for 3.2 s, to
    // 5.2.
    feed.receive(with_leads(2.0, {-1, 0, -1, -1, -1}));
    EXPECT_DOUBLE_EQ(feed.gained_until, 5.2);
    EXPECT_EQ(feed.lost_title, -1);
    // Lost again at 3.0 and kept for 12 s, to 15.0. lost_title holds the index in "leads", with -1
    // for none.
    feed.receive(with_leads(3.0, {-1, -1, -1, -1, -1}));
    EXPECT_EQ(feed.lost_title, 1);
    EXPECT_DOUBLE_EQ(feed.lost_until, 15.0);
    feed.receive(with_leads(14.9, {-1, -1, -1, -1, -1}));
    EXPECT_EQ(feed.lost_title, 1);
    // The end is exclusive: at exactly 15.0 the title is already gone.
    feed.receive(with_leads(15.0, {-1, -1, -1, -1, -1}));
    EXPECT_EQ(feed.lost_title, -1);
    EXPECT_EQ(feed._available({}), 17);

    // A bulletin that is not running clears the lost title at once.
    feed.receive(with_leads(16.0, {0, -1, -1, -1, -1}));
    feed.receive(with_leads(17.0, {-1, -1, -1, -1, -1}));
    // Index 0 is a real title, so test lost_title against -1 and not for being non-zero.
    ASSERT_EQ(feed.lost_title, 0);
    // One second after the loss the title would still be showing, so it is the stopped world that
    // clears it, not the clock.
    feed.receive(with_leads(18.0, {-1, -1, -1, -1, -1}, false));
    EXPECT_EQ(feed.lost_title, -1);
}

TEST(CareerFeed, IllFormedBulletinsChangeNothing) {
    std::vector<json> bad;
    // Without any one of these keys the whole bulletin is refused.
    for (const char* key : {"leads", "time", "running", "earnings", "tags", "notices", "last", "earned"}) {
        json b = bulletin(5.0, {{"road", 5}}, 5);
        b.erase(key);
        bad.push_back(b);
    }
    json wrong = bulletin(5.0);
    wrong["earnings"] = {{"road", "many"}};
    bad.push_back(wrong);
    wrong = bulletin(5.0);
    wrong["leads"] = {0, "x"};
    bad.push_back(wrong);
    wrong = bulletin(5.0);
    wrong["tags"] = {{{"why", 1}}};  // a tag without its slot
    bad.push_back(wrong);
    bad.push_back(json::array());
    for (const json& b : bad) {
        // A new feed for each text makes any partial change visible: the clock still at 0 and no
        // baseline mean that receive checked everything before it stored anything.
        CareerFeed feed;
        EXPECT_FALSE(feed.receive(b)) << b.dump();
        EXPECT_FALSE(feed._baseline);
        EXPECT_DOUBLE_EQ(feed._clock, 0.0);
    }
    // Huge numbers are clamped, optional keys of another type take their defaults.
    json odd = bulletin(5.0, {{"road", 1e300}}, 5);
    odd["damage_left"] = "lots";
    odd["impact"] = -1e300;
    CareerFeed feed;
    ASSERT_TRUE(feed.receive(odd));
    // A number too large is held to the int range, whereas the text "many" in the same place made
    // the bulletin ill-formed.
    EXPECT_EQ(feed.ledger.silver["road"], INT_MAX);
    EXPECT_EQ(feed.damage_left, 24);
    EXPECT_EQ(feed.impact, INT_MIN);
    EXPECT_EQ(feed.scenario, 4);
}

TEST(CareerFeed, TagsMatchTheCarsOfTheLatestSnapshot) {
    CareerFeed feed;
    json b = bulletin(1.0, json::object(), 77);
    b["tags"] = json::array();
    // One tag for each way a label can be refused, plus slot 5, which passes. The value 20.7 and
    // the flag 3.0 check that reals are cut to whole numbers.
    for (int slot : {0, 3, 5, 7, 60})
        b["tags"].push_back({{"slot", slot}, {"why", 1}, {"flags", {1, 3.0}}, {"value", 20.7}, {"height", 1.5 + slot}, {"span", 2.0}});
    ASSERT_TRUE(feed.receive(b));
    EXPECT_TRUE(feed.labels(0).empty());  // no snapshot yet
    // 44 cars put slot 60 outside the snapshot.
    std::vector<sim::Car> cars(44);
    cars[3].park = true;
    cars[7].core = 3;
    feed.snapshot(cars, 0);
    EXPECT_EQ(feed.cars[0].earned, 77);
    // Snapshots carry over what the tags say about their cars: the height is 1.5 + 5 = 6.5, and
    // the span becomes the half length as it is, without halving.
    EXPECT_DOUBLE_EQ(feed.cars[5].height, 6.5);
    EXPECT_DOUBLE_EQ(feed.cars[5].half_length, 2.0);
    // Only slot 5 is left: 0 is the viewer's own car, 3 has park set, 7 has core set and 60 has no
    // car. The results point into feed.tags, so they are good only while that list stays
    // unchanged.
    auto shown = feed.labels(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->tag.slot, 5);
    EXPECT_EQ(shown[0]->tag.value, 20);
    EXPECT_EQ(shown[0]->tag.flags, (std::vector<int>{1, 3}));
    EXPECT_EQ(shown[0], &feed.tags[2]);  // the tag itself
    // An empty snapshot leaves no car to match, so labels must go without reading past the end of
    // the list.
    feed.snapshot({}, 0);
    EXPECT_TRUE(feed.labels(0).empty());
}

}  // namespace
}  // namespace net
