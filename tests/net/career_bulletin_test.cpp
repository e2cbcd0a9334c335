#include "net/career_bulletin.h"

#include <gtest/gtest.h>

#include "career_room.h"

namespace net {
namespace {

using json = nlohmann::json;

TEST(CareerBulletinJson, CarriesEveryKeyTheFeedReads) {
    sim::Career room;
    test::begin(room);
    test::drive(room, 90);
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

    const json roster = roster_json(room.roster_info());
    ASSERT_EQ(roster.size(), 30u);
    EXPECT_EQ(roster[0].size(), 8u);
    EXPECT_EQ(roster[0][0], 12);
    EXPECT_EQ(roster[0][6], room.garages[0].plan ? room.garages[0].plan->name : "");
}

}  // namespace
}  // namespace net
