// The minimap's points (projection, markers, the target pin at the rim, the arrow), the road
// outline cache, the route box's texts, and the page's button boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hud_fixture.h"
#include "sim/map.h"
#include "sim/section.h"

namespace {

using engine::CanvasCommand;
using engine::Vec2;
using hud_fixture::HudTest;

// The centres of the small dots of one colour (soft dots are images tinted with it) on the left
// half of the screen, where the minimap stands.
std::vector<Vec2> dots(const engine::CanvasRecorder& rec, engine::Color col) {
    // Centres come out in draw order, so a caller may pair the first dot with the first thing
    // drawn. The size limit of 14 drops larger images.
    std::vector<Vec2> out;
    for (const auto& c : rec.commands) {
        if (c.kind == CanvasCommand::Kind::Image && c.colour == col && c.rect.w < 14 && c.rect.x < 400)
            out.push_back(c.rect.centre());
    }
    return out;
}

bool near(Vec2 a, Vec2 b, float eps = 0.01f) { return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps; }

class MapTest : public HudTest {
protected:
    Vec2 centre() const { return hud._map_area().centre(); }
    // World distance LIMIT lands 10 units inside the area's edge: an area 220 wide would give
    // LIMIT a radius of 100.
    float scale() const { return (hud._map_area().w / 2 - 10) / float(sim::Map::LIMIT); }
    // World x runs right and world y runs down the screen, with no turn by the player's heading.
    // The area is read again on each call, so the result follows a new window size.
    Vec2 at(sim::Vec2 p) const { return centre() + Vec2{float(p.x), float(p.y)} * scale(); }
};

TEST_F(MapTest, OthersAreMarkedExceptParkedAircraftKnockedOutAndSelf) {
    auto car = [](sim::Vec2 pos, bool bot, bool walk = false) {
        ui::OtherCar o;
        o.pos = pos;
        o.foot = pos;
        o.bot = bot;
        o.walk = walk;
        o.kind = 4;
        return o;
    };
    record.others = {car({10, 20}, false)};  // the player
    record.others.push_back(car({50, -30}, false));
    record.others.push_back(car({-80, 40}, true));
    record.others.push_back(car({5, 5}, true, true));
    ui::OtherCar parked = car({1, 1}, true);
    parked.park = true;
    ui::OtherCar plane = car({2, 2}, true);
    plane.kind = 100;
    ui::OtherCar down = car({3, 3}, false, true);
    down.out = 2;
    // Each of the three carries a reason to be left out: parked, kind 100, or an out value above
    // zero. An extra dot would break one of the size checks.
    record.others.insert(record.others.end(), {parked, plane, down});
    feed();
    const auto rec = draw();
    const auto humans = dots(rec, ui::TEAL);
    // The first entry is a human too, so a size of 1 also proves that the player gets no dot.
    ASSERT_EQ(humans.size(), 1u);
    EXPECT_TRUE(near(humans[0], at({50, -30})));
    const auto bots = dots(rec, engine::rgba_hex(0xe0e8f0b9));
    ASSERT_EQ(bots.size(), 1u);
    EXPECT_TRUE(near(bots[0], at({-80, 40})));
    const auto soldiers = dots(rec, ui::CORAL);
    ASSERT_EQ(soldiers.size(), 1u) << "the knocked-out soldier is not marked";
    EXPECT_TRUE(near(soldiers[0], at({5, 5})));
}

TEST_F(MapTest, TargetPinAndPlayerArrow) {
    record.mission = 1;
    // The pin is checked at x = LIMIT rather than at the target's x of 300, with y still 0, so the
    // direction from the map's centre is kept.
    record.target_xz = sim::Vec2{300, 0};
    feed();
    auto rec = draw();
    auto pins = dots(rec, ui::GOLD);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_TRUE(near(pins[0], at({sim::Map::LIMIT, 0}))) << "pinned on the rim";
    EXPECT_EQ(rec.count(CanvasCommand::Kind::Dashed), 1u);
    // Within 22 units of the player: no dashed line.
    record.target_xz = sim::Vec2{12, 22};
    feed();
    rec = draw();
    // From the player at (10, 20) to (12, 22) is about 2.8 units. Only the line goes away; the pin
    // stays.
    EXPECT_EQ(rec.count(CanvasCommand::Kind::Dashed), 0u);
    EXPECT_EQ(dots(rec, ui::GOLD).size(), 1u);
    // On the road task no pin, except on foot and in stunt runs.
    record.mission = 0;
    feed();
    EXPECT_TRUE(dots(draw(), ui::GOLD).empty());
    record.stunt = true;
    feed();
    EXPECT_EQ(dots(draw(), ui::GOLD).size(), 1u);
    // The arrow: heading 0 points up; a quarter turn points it to the left (-x).
    for (const auto& [heading, tip] : {std::pair{0.0, Vec2{0, -10}}, std::pair{1.5707963, Vec2{-10, 0}}}) {
        // The expected tip is 10 units from the marker at (-10 sin h, -10 cos h): h = 0 gives (0,
        // -10) and h = pi/2 gives (-10, 0).
        record.heading = heading;
        feed();
        rec = draw();
        const CanvasCommand* arrow = nullptr;
        for (const auto& c : rec.commands) {
            if (c.kind == CanvasCommand::Kind::Polygon && c.colour == ui::LIME && c.points.size() == 4) arrow = &c;
        }
        ASSERT_TRUE(arrow);
        EXPECT_TRUE(near(arrow->points[0], at({10, 20}) + tip, 0.01f)) << heading;
    }
}

TEST_F(MapTest, TaskSitesOnlyForBuildingTasks) {
    // A private copy of the sites, so the edits below do not reach the shared Map::original that
    // other tests start from.
    auto lots = std::make_shared<std::vector<sim::Site>>(sim::Map::original);
    ASSERT_GT(lots->size(), size_t(sim::Map::buildings));
    for (sim::Site& s : *lots) s.built = true;
    (*lots)[0].built = false;
    (*lots)[1].sections = 3;
    record.lots = lots;
    record.mission = 3;
    feed();
    // Lot 0 is the only building not standing. Lot 1, with its sections changed, still counts,
    // which gives buildings - 1.
    EXPECT_EQ(dots(draw(), ui::CORAL).size(), size_t(sim::Map::buildings - 1)) << "every standing building";
    record.mission = 2;
    feed();
    size_t not_intact = 0;
    for (int i = 0; i < sim::Map::buildings; ++i) not_intact += sim::section::intact((*lots)[size_t(i)]) ? 0 : 1;
    const auto broken = dots(draw(), ui::TEAL);
    ASSERT_EQ(broken.size(), not_intact);
    ASSERT_GE(not_intact, 2u);
    EXPECT_TRUE(near(broken[0], at((*lots)[0].pos)));
    record.walk = true;
    feed();
    // On foot the stick's centre dot is teal too: only the minimap's own square counts.
    const auto on_foot = dots(draw(), ui::TEAL);
    EXPECT_TRUE(std::none_of(on_foot.begin(), on_foot.end(), [&](Vec2 p) { return hud._map_area().contains(p); }))
        << "no sites on foot";
}

TEST_F(MapTest, RoadOutlineIsCachedPerLayout) {
    feed();
    draw();
    // Entry 1 is path[6], so the outline skips points of the road, and its last entry repeats the
    // first to close the loop.
    ASSERT_EQ(hud.circuit().size(), 101u);
    EXPECT_TRUE(near(hud.circuit().front(), at(sim::Map::path[0])));
    EXPECT_TRUE(near(hud.circuit()[1], at(sim::Map::path[6])));
    EXPECT_EQ(hud.circuit().front(), hud.circuit().back());
    size(1000, 1400);
    EXPECT_TRUE(hud.circuit().empty()) << "a new layout empties it";
    draw();
    EXPECT_TRUE(near(hud.circuit().front(), at(sim::Map::path[0])));
    record.world_xz.reset();
    feed();
    EXPECT_TRUE(draw().find_text("Рекорд")) << "the rest of the overlay is drawn without a map";
}

TEST_F(MapTest, RouteBoxTexts) {
    struct Case {
        const char* what;
        double series, grace;
        bool active;
        std::string terrain;
        int core;
        const char* text;
    };
    // A grace above 0 comes first, and the terrain then picks its wording. With grace at 0 the
    // text depends on the running series, the core and the terrain.
    const Case cases[] = {
        {"grace on grass", 10, 1.5, false, "Трава", 0, "На асфальт!  ·  До сброса 1,5 с"},
        {"grace on asphalt", 10, 0.4, false, "Асфальт", 0, "Держи 20 км/ч  ·  До сброса 0,4 с"},
        {"first seconds", 2, 0, true, "Асфальт", 0, "Можно ехать в любую сторону"},
        {"wrecked", 0, 0, false, "Асфальт", 3, "Серия начнётся после ремонта"},
        {"off the road", 0, 0, false, "Трава", 0, "Вернись на асфальт  ·  От 20 км/ч"},
        {"standing", 0, 0, false, "Асфальт", 0, "Держи газ  ·  От 20 км/ч по асфальту"},
    };
    for (const Case& c : cases) {
        record.series = c.series;
        record.grace = c.grace;
        record.active = c.active;
        record.terrain = c.terrain;
        record.core = c.core;
        feed();
        const auto rec = draw();
        const CanvasCommand* t = rec.find_text(c.text);
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->colour, c.grace > 0 ? ui::GOLD : ui::PAPER) << c.what;
    }
    record.series = 6;  // past 4 s of series the route box disappears
    record.active = true;
    feed();
    EXPECT_FALSE(draw().find_text("Можно ехать в любую сторону"));
    // A hint with a bearing draws the arrow; a build job shows its percentage.
    record.mission = 5;
    record.hint = "Дерево  ·  40 м";
    record.bearing = 3.14159265;
    // One and a half builds still read 100%, so the percentage is capped.
    record.build = 1.5;
    feed();
    const auto rec = draw();
    EXPECT_TRUE(rec.find_text("Дерево  ·  40 м"));
    EXPECT_TRUE(rec.find_text("100%"));
    record.build = 0;
    record.hint.clear();
    record.bearing = 99;
    feed();
    const auto empty_job = draw();
    EXPECT_TRUE(empty_job.find_text("0%"));
    // With no hint in the record the box falls back to the text for the task, looked up by its
    // number, 5.
    EXPECT_TRUE(empty_job.find_text(std::string(ui::Hud::TASK_HINTS[5])));
}

TEST_F(MapTest, PageButtonBoxesAreSentOnceAndNeverWithoutASize) {
    page->browser = true;
    feed();
    ASSERT_EQ(page->screens.size(), 1u);
    // Driving: the voices button is left of the middle, so the box stands at (W - 156 + 64 + 9).
    EXPECT_NEAR(page->screens[0][0], (1280 - 156 + 64 + 9) / 1280.0, 1e-6);
    // Boxes are sent as fractions of the window: left edge 1197 / 1280 = 0.935, top 18 / 720 =
    // 0.025, width 64 / 1280 = 0.05.
    EXPECT_NEAR(page->screens[0][1], 18 / 720.0, 1e-6);
    EXPECT_NEAR(page->screens[0][2], 64 / 1280.0, 1e-6);
    EXPECT_EQ(page->accounts[0], (std::vector<double>{0, 0, 0, 0, 0, 0}));
    feed();
    EXPECT_EQ(page->screens.size(), 1u) << "an unchanged box is not sent again";
    record.garage = true;
    feed();
    ASSERT_EQ(page->screens.size(), 2u);
    // The garage moves the button to the left side: 95 / 1280 = 0.074.
    EXPECT_NEAR(page->screens[1][0], (22 + 64 + 9) / 1280.0, 1e-6);
    EXPECT_EQ(page->accounts[1][5], 1.0);
    // A window of size zero has no fractions to send.
    size(0, 0);
    // A zero in only one direction is tried as well, since a division by the width alone would
    // already give an infinite or undefined value.
    size(0, 720);
    EXPECT_EQ(page->screens.size(), 2u);
    for (const auto& box : page->screens) {
        for (double v : box) EXPECT_TRUE(std::isfinite(v));
    }
    size(1280, 720);
    // The last box sent is still remembered after the zero sizes, so coming back to 1280 by 720
    // sends nothing new.
    EXPECT_EQ(page->screens.size(), 2u) << "the same box as before";
}

}  // namespace
