/*
 * Builds career rooms and hand-made bulletins, turns them into JSON and checks the result.
 * bulletin_json, which makes a document, is the reference, and bulletin_text, which writes the
 * string directly, has to match that document's dump. A room gives its bulletin as a new value or
 * writes it over one the caller keeps, and both must read the same. Rooms are begun and driven
 * before their state is set by hand, since expiry times are taken from the room's current clock.
 */
#include "net/career_bulletin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "career_room.h"

namespace net {
namespace {

using json = nlohmann::json;

TEST(CareerBulletinJson, CarriesEveryKeyTheFeedReads) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 90);
    // Locks hold a time on the room's clock, not a duration. This one is still ahead of the clock,
    // so key 9 turns up in the tips' "locked" list below.
    room.board[0].trick_locks[9] = room._clock + 20.0;
    room.leads[0] = 20;
    room.badges[0] = 1000;
    room.notices.assign(1, {"Прыжок  ·  14 м   +3", room._clock + 2.0, 4});

    const json j = bulletin_json(room.bulletin());
    for (const char* key : {"leads", "time", "running", "resumed", "played", "advanced", "purchases", "earned", "last",
                            "left", "tags", "notices", "hint", "icon", "until", "earnings", "lead_rounds", "lead_ticks",
                            "lead_active", "damage_left", "wrecks", "wreck_kind", "trick", "tips", "impact", "ranks",
                            "site", "career"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_FALSE(j.contains("viewer")) << "shared rooms only";
    EXPECT_EQ(j["career"], true);
    EXPECT_EQ(j["leads"], json::array({20, -1, -1, -1, -1}));
    EXPECT_EQ(j["ranks"].size(), 5u);
    // A rank list with nothing in it is still written as [], so the five lists keep their places.
    EXPECT_EQ(j["ranks"][3], json::array());
    EXPECT_EQ(j["tips"]["locked"], json::array({9}));
    EXPECT_EQ(j["notices"][0]["text"], "Прыжок  ·  14 м   +3");
    EXPECT_EQ(j["notices"][0]["priority"], 4);
    EXPECT_EQ(j["icon"], "star");
    ASSERT_EQ(j["tags"].size(), 1u);
    EXPECT_EQ(j["tags"][0]["slot"], 20);
    EXPECT_EQ(j["tags"][0]["score"], 33);
    EXPECT_TRUE(j["tags"][0].contains("span"));
    EXPECT_FALSE(j.dump().empty());

    // Without work in view and after the first 240 s, "site" and "tips" are empty records.
    room.play_time = 300.0;
    const json later = bulletin_json(room.bulletin());
    EXPECT_EQ(later["tips"], json::object());
    EXPECT_EQ(later["site"], json::object());

    // Roster rows are bare arrays, so position is the only key: index 0 is the slot, 12 for the
    // first garage, and index 6 the plan's name, or an empty text without a plan.
    const json roster = roster_json(room.roster_info());
    ASSERT_EQ(roster.size(), 30u);
    EXPECT_EQ(roster[0].size(), 8u);
    EXPECT_EQ(roster[0][0], 12);
    EXPECT_EQ(roster[0][6], room.garages[0].plan ? room.garages[0].plan->name : "");
}

// The bulletin written directly must be the document's dump byte for byte: a room's own
// bulletin, an empty one and one with every optional part, awkward reals and texts, and the
// server's members merged in (one of them replacing the bulletin's own key).
TEST(CareerBulletinJson, DirectTextIsTheDocumentsDump) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 240);
    room.notices.assign(1, {"Прыжок  ·  14 м   +3", room._clock + 2.0, 4});

    sim::CareerBulletin full;
    full.ranks = {{{1, 2, 3}, {}, {7}, {}, {0, -4}}};
    // The quote, backslash, tab and \x01 each take a different JSON escape.
    full.site = sim::WorkInfo{true, 17, "Дом \"у реки\"", "a\\b\tc\x01", true, 0.1};
    full.tips = sim::RouteTips{{1, 5}, {}, true, false, true};
    sim::BulletinTag tag;
    tag.tag.slot = 12;
    tag.tag.why = 3;
    tag.tag.flags = {0, 3};
    tag.tag.value = 9;
    tag.tag.left = 1e-7;
    tag.score = 45;
    tag.height = 12.0;
    // JSON has no NaN or infinity. The library dumps both as null, so the direct writer has to do
    // so here and for the infinite "played".
    tag.span = std::nan("");
    full.tags = {tag, sim::BulletinTag{}};
    full.notices = {{"", 1e300, -1}, {"Рекорд", -0.0, 2}};
    full.time = 1234.5678901234;
    full.played = std::numeric_limits<double>::infinity();
    // The document keeps its keys sorted, so these come out as air, road, z"q. The direct writer
    // must follow that order, not the one given here.
    full.earnings = {{"road", 5}, {"air", -2}, {"z\"q", 1}};
    full.trick = "Через машину · 22 м";
    full.viewer = 7;

    // Each value is JSON text already and goes in as it stands, without quotes. The keys must land
    // in sorted order among the bulletin's own, and "resumed" has to replace the bulletin's value,
    // not appear twice.
    const std::vector<BulletinExtra> extras{{"live", "true"}, {"shared", "true"}, {"humans", "3"},
                                            {"bots", "33"}, {"resumed", "true"}, {"roster", "[[1,2]]"}};
    for (const sim::CareerBulletin& b : {room.bulletin(), sim::CareerBulletin{}, full}) {
        EXPECT_EQ(bulletin_text(b), bulletin_json(b).dump());
        json j = bulletin_json(b);
        j["live"] = true;
        j["shared"] = true;
        j["humans"] = 3;
        j["bots"] = 33;
        j["resumed"] = true;
        j["roster"] = json::parse("[[1,2]]");
        EXPECT_EQ(bulletin_text(b, extras), j.dump());
    }
}

// A bulletin written over an old one (the server keeps one for its private worlds) reads as a
// new one, with route tips and without them.
TEST(CareerBulletinJson, WrittenOverAnOldOneReadsAsANewOne) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 240);
    room.notices.assign(1, {"Прыжок  ·  14 м   +3", room._clock + 2.0, 4});
    room.leads[0] = 20;
    room.badges[0] = 1000;

    // Old values fill the lists, texts and counters, so a field that is not reset or a list that
    // is not cut short shows up as a difference in the text.
    sim::CareerBulletin kept;
    kept.ranks = {{{1, 2, 3}, {9}, {7}, {4}, {0, -4}}};
    kept.site = sim::WorkInfo{true, 17, "Дом", "detail", true, 0.1};
    kept.tips = sim::RouteTips{{1, 5}, {2}, true, true, true};
    kept.tags.resize(4);
    kept.tags[0].tag.flags = {0, 1, 2, 3};
    kept.notices = {{"old", 1.0, 1}, {"older", 2.0, 2}};
    kept.earnings = {{"old", 1}, {"road", 9}};
    kept.trick = "an old trick with a long name";
    kept.last = "an old purchase";
    kept.icon = "old";
    kept.advanced = kept.purchases = 99;
    kept.viewer = 7;
    for (int round = 0; round < 3; ++round) {
        room.bulletin_into(kept);
        EXPECT_EQ(bulletin_text(kept), bulletin_text(room.bulletin())) << "round " << round;
        // A time past TIPS_UNTIL takes the tips away just after the call above wrote into the same
        // object, so stale tips would show here.
        room._personal_bulletin_into(kept, 0, {}, false, sim::Career::TIPS_UNTIL + 1.0);
        EXPECT_EQ(bulletin_text(kept), bulletin_text(room._personal_bulletin(0, {}, false, sim::Career::TIPS_UNTIL + 1.0)));
        test::drive(room, 120);
    }
    // The record must go back to its defaults. Returning early would leave the last round's world
    // in it.
    room._personal_bulletin_into(kept, 99, {}, true, 0.0);  // no such viewer
    EXPECT_EQ(bulletin_text(kept), bulletin_text(sim::CareerBulletin{}));
}

}  // namespace
}  // namespace net
