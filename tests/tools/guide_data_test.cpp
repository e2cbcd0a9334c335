// The guide data against the catalogues it is read from, its file form and its errors.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "guide_data.h"
#include "sim/map.h"
#include "sim/modules.h"
#include "sim/seats.h"
#include "sim/showroom.h"
#include "net/temp_dir.h"

namespace {

using nlohmann::json;

TEST(GuideData, CarsFollowTheShowroomAndPriceTables) {
    const json g = tools::guide_data::guide();
    // The loop indexes both lists by the same i, so a difference in length has to end the test
    // here.
    ASSERT_EQ(g["cars"].size(), sim::showroom::MODELS.size());
    for (size_t i = 0; i < sim::showroom::MODELS.size(); ++i) {
        const int id = sim::showroom::MODELS[i];
        const json& row = g["cars"][i];
        const sim::showroom::Entry e = sim::showroom::entry(id);
        const auto* prices = sim::seats::PRICE.find(id);
        // Fatal, because prices is dereferenced further down for the gear and part costs.
        ASSERT_NE(prices, nullptr) << id;
        EXPECT_EQ(row["id"], id);
        EXPECT_EQ(row["name"], e.title);
        EXPECT_EQ(row["type"], e.category);
        EXPECT_EQ(row["plus"], e.strength);
        EXPECT_EQ(row["minus"], e.drawback);
        EXPECT_EQ(row["price"], sim::showroom::price(id));
        EXPECT_EQ(row["hire"], sim::seats::hire_remaining(id, 0));
        // Both speeds are drive times 3.6, rounded to a whole number: a drive of 10.0 is written
        // as 36.
        const double stock = sim::showroom::stats(id, {0, 0, 0, 0}).drive * 3.6;
        const double full = sim::showroom::stats(id, {3, 3, 3, 0}).drive * 3.6;
        EXPECT_EQ(row["speed"], json::array({std::lround(stock), std::lround(full)})) << id;
        // Compared after rounding, so full upgrades must gain enough to show as a higher whole
        // number for each car.
        EXPECT_LT(row["speed"][0].get<int>(), row["speed"][1].get<int>()) << id;
        ASSERT_EQ(row["seats"].size(), size_t(e.seats)) << id;
        for (int s = 0; s < e.seats; ++s) {
            const json& seat = row["seats"][size_t(s)];
            const int limit = sim::seats::limit(id, s);
            // Levels run from 0 to limit inclusive: a limit of 2 needs three names, and the last
            // of them sits at index 2.
            ASSERT_EQ(seat["names"].size(), size_t(limit + 1)) << id << " seat " << s;
            EXPECT_EQ(seat["names"][size_t(limit)], sim::modules::title(id, s, limit));
            EXPECT_EQ(seat["type"], sim::modules::type_for(id, s, limit));
            // The number of costs is held to the price table and not to limit, so the two tables
            // are checked independently.
            EXPECT_EQ(seat["cost"].size(), prices->gear[size_t(s)].size()) << id << " seat " << s;
        }
        ASSERT_EQ(row["parts"].size(), 3u);
        for (size_t p = 0; p < 3; ++p) EXPECT_EQ(row["parts"][p], json(prices->part[p])) << id;
    }
    // The fleet first, then the minibus, the dump truck and the excavator.
    EXPECT_EQ(g["cars"][20]["id"], 10);
    EXPECT_EQ(g["cars"][22]["id"], 55);
}

TEST(GuideData, RoadRampsAndExitAreRoundedGroundPoints) {
    const json g = tools::guide_data::guide();
    ASSERT_EQ(g["road"].size(), 120u);
    // The road keeps each fifth path point: entry 1 is path[5] and entry 119 is path[595]. The
    // tolerance of 0.05 is the most that rounding to a tenth can move a coordinate.
    EXPECT_NEAR(g["road"][1][0].get<double>(), sim::Map::path[5].x, 0.05);
    EXPECT_NEAR(g["road"][119][1].get<double>(), sim::Map::path[595].y, 0.05);
    ASSERT_EQ(g["ramps"].size(), 10u);  // 2 of every room, 8 more of the career
    EXPECT_EQ(g["ramps"][0][0], "Дом");
    EXPECT_EQ(g["ramps"][1][0], "Мельница");
    for (const json& r : g["ramps"]) {
        const double dx = r[1][0].get<double>() - r[2][0].get<double>();
        const double dy = r[1][1].get<double>() - r[2][1].get<double>();
        // Each rounded coordinate may be off by 0.05, so a difference may be off by 0.1 on each
        // axis and the length by about 0.141. That is why 0.15 is allowed around 30.
        EXPECT_NEAR(std::hypot(dx, dy), 30.0, 0.15) << r.dump();
        EXPECT_FALSE(r[0].get<std::string>().empty()) << r.dump();
    }
    for (const json& v : {g["road"][7][0], g["exit"][0], g["exit"][1], g["ramps"][4][1][1]}) {
        const double x = v.get<double>();
        // A tenth has no exact binary form, so ten times the value is only compared closely with a
        // whole number.
        EXPECT_NEAR(x * 10.0, std::round(x * 10.0), 1e-6) << x;
    }
    EXPECT_NEAR(g["exit"][0].get<double>(), sim::Map::junction.x, 0.05);
}

TEST(GuideData, FileIsTabIndentedSortedAndReportsItsErrors) {
    const std::string text = tools::guide_data::text();
    // Pins the tab indentation and the key order at once: "cars" opens the file and "frame" opens
    // a car, as sorted keys require.
    EXPECT_EQ(text.rfind("{\n\t\"cars\": [\n\t\t{\n\t\t\t\"frame\": ", 0), 0u) << text.substr(0, 60);
    EXPECT_EQ(text.substr(text.size() - 2), "}\n");
    EXPECT_LT(text.find("\"exit\""), text.find("\"ramps\""));
    EXPECT_LT(text.find("\"ramps\""), text.find("\"road\""));

    net::testing::TempDir dir;
    const std::string path = dir / "guide.json";
    std::ostringstream err;
    ASSERT_EQ(tools::guide_data::run({path}, err), 0) << err.str();
    std::ifstream in(path);
    std::stringstream written;
    written << in.rdbuf();
    // The file must hold exactly what text() returns, byte for byte.
    EXPECT_EQ(written.str(), text);

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // An empty path counts as no path. The last case names a folder that does not exist, which
    // must be reported as an error.
    const Case bad[] = {
        {{}, "Give the path of the guide data file to write\n"},
        {{""}, "Give the path of the guide data file to write\n"},
        {{dir / "missing/folder/guide.json"}, "Cannot write the guide data to " + dir / "missing/folder/guide.json" + "\n"},
    };
    for (const Case& c : bad) {
        std::ostringstream e;
        EXPECT_EQ(tools::guide_data::run(c.args, e), 1);
        EXPECT_EQ(e.str(), c.err);
    }
}

}  // namespace

namespace {

// A coordinate just below zero rounds to 0, never to "-0.0" in the file.
TEST(GuideData, RoundingNeverWritesANegativeZero) {
    // Halves go away from zero: 1.25 becomes 1.3 and -0.05 becomes -0.1. The value -0.04 is -0.4
    // tenths, which plain rounding would turn into -0.0.
    const struct {
        double v, want;
    } cases[] = {{-0.04, 0.0}, {-0.0, 0.0}, {0.04, 0.0}, {-0.05, -0.1}, {-0.16, -0.2}, {1.25, 1.3}};
    for (const auto& c : cases) {
        const double got = tools::guide_data::tenth(c.v);
        EXPECT_EQ(got, c.want) << c.v;
        // 0.0 and -0.0 compare equal, so the check above cannot tell them apart; only the sign bit
        // can.
        EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.v;
    }
    EXPECT_EQ(tools::guide_data::xy({-0.04, -0.0}).dump(), "[0.0,0.0]");
    const std::string text = tools::guide_data::text();
    // A hit is accepted only when a digit follows, as in "-0.05", where the text is just the start
    // of a longer number. The size test comes first so that text[at + 4] stays inside the string.
    for (size_t at = text.find("-0.0"); at != std::string::npos; at = text.find("-0.0", at + 1))
        EXPECT_TRUE(at + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 4]))) << text.substr(at, 12);
}

}  // namespace
