// The HUD's layout: design units and the portrait rule at the window sizes that matter, the hit
// areas of each mode, the hit test of every named area, when the layout is rebuilt, the redraw
// pacing, the seat selection and the upgrade tip; the shared captions and the drawing tile.

#include <gtest/gtest.h>

#include <cmath>

#include "hud_fixture.h"
#include "ui/dash_tile.h"

namespace {

using hud_fixture::HudTest;
using engine::Rect;

// The ASSERT keeps a missing area from being dereferenced. It leaves this helper only, so the
// calling test goes on with its next check.
void expect_rect(const ui::Hud& hud, const char* name, Rect want) {
    auto r = hud.area(name);
    ASSERT_TRUE(r.has_value()) << name;
    EXPECT_NEAR(r->x, want.x, 0.01) << name;
    EXPECT_NEAR(r->y, want.y, 0.01) << name;
    EXPECT_NEAR(r->w, want.w, 0.01) << name;
    EXPECT_NEAR(r->h, want.h, 0.01) << name;
}

TEST_F(HudTest, DesignUnitsFollowThePortraitRule) {
    struct Case {
        int w, h;
        bool garage, portrait;
        float ratio, bw, bh;
    };
    // The rows fit one rule. Portrait holds when the width is below 1.15 times the height. The
    // ratio is then the smaller of width / 740 and height / 1050, or height / 1340 in the garage;
    // in landscape it is the smaller of width / 1280 and height / 720. For 1100 × 1000 that is
    // 1000 / 1050 = 0.952, and the bounds are the window divided by it, 1155 × 1050.
    const Case cases[] = {
        {1280, 720, false, false, 1.0f, 1280, 720},
        {1100, 1000, false, true, 0.952381f, 1155, 1050},
        {2560, 1080, false, false, 1.5f, 1706.667f, 720},
        {1080, 1920, true, true, 1.432836f, 753.75f, 1340},
        {1080, 1920, false, true, 1.459459f, 740, 1315.556f},
        {1001, 870, false, false, 0.782031f, 1280, 1112.5f},  // 1001 is not below 1.15 × 870
    };
    for (const Case& c : cases) {
        // Set before the size, because the garage has its own portrait height: the same 1080 ×
        // 1920 window gives two different ratios.
        record.garage = c.garage;
        size(c.w, c.h);
        EXPECT_EQ(hud.portrait(), c.portrait) << c.w << "x" << c.h;
        EXPECT_NEAR(hud.ratio, c.ratio, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(hud.bounds.x, c.bw, 0.02) << c.w << "x" << c.h;
        EXPECT_NEAR(hud.bounds.y, c.bh, 0.02) << c.w << "x" << c.h;
    }
}

TEST_F(HudTest, DrivingAreasOnTheDesktop) {
    feed();
    const std::vector<std::string> order = {"toggle", "voices", "missions", "online", "crew", "left", "right", "brake", "gas"};
    // Stops the test on a wrong count, so that the loop below cannot index past the end of the
    // areas.
    ASSERT_EQ(hud.areas().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(hud.areas()[i].first, order[i]);
    // The right column ends at x = 1261, which is 19 short of the window: gas is 1141 + 120 and
    // crew 908 + 353. The pedals are 10 apart, and crew ends 10 above them at 427 + 177 = 604.
    expect_rect(hud, "toggle", {1098, 18, 164, 62});
    expect_rect(hud, "missions", {456, 18, 368, 70});
    expect_rect(hud, "online", {932, 88, 330, 43});
    expect_rect(hud, "left", {19, 614, 86, 84});
    expect_rect(hud, "right", {115, 614, 86, 84});
    expect_rect(hud, "brake", {1011, 614, 120, 84});
    expect_rect(hud, "gas", {1141, 614, 120, 84});
    expect_rect(hud, "crew", {908, 427, 353, 177});
    // The minimap and the speed box are not among the named areas, so they are read through their
    // own methods.
    EXPECT_EQ(hud._map_area(), (Rect{19, 432, 168, 168}));
    EXPECT_EQ(hud._speed_box(), (Rect{213, 548, 157, 157}));
}

TEST_F(HudTest, JumpReplayAndTouchAreas) {
    record.kind = 14;  // the one kind that jumps
    record.stunt = true;
    hud._mobile = true;
    feed();
    // Touch: pads 105 × 104, pedals 138 wide; the jump pad sits over the pedals.
    expect_rect(hud, "left", {19, 594, 105, 104});
    expect_rect(hud, "reset", {19, 526, 220, 56});
    expect_rect(hud, "brake", {975, 594, 138, 104});
    // The pad is as wide as both pedals and their gap, 138 + 10 + 138 = 286, and ends at 584, 10
    // above them. The crew area moves up in turn and ends 10 above the jump pad.
    expect_rect(hud, "jump", {975, 493.52f, 286, 90.48f});
    expect_rect(hud, "crew", {891, 295.52f, 370, 188});
    // The minimap stands over the replay button.
    EXPECT_EQ(hud._map_area(), (Rect{19, 326, 186, 186}));
}

TEST_F(HudTest, OnFootAreas) {
    record.walk = true;
    hud.can_deploy = true;
    feed();
    const std::vector<std::string> order = {"return_car", "sound", "quality", "voices", "quit", "online",
                                            "stick", "fire", "camera", "zoom", "mode"};
    ASSERT_EQ(hud.areas().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(hud.areas()[i].first, order[i]);
    expect_rect(hud, "stick", {21, 540, 158, 158});
    expect_rect(hud, "fire", {1051, 614, 210, 84});
    expect_rect(hud, "zoom", {1161, 442.92f, 100, 78});
    // Touch changes the set of areas as well as their sizes: "aim" is not in the desktop list
    // above, and fire turns from a wide bar into a square of 100.
    hud._mobile = true;
    feed();
    expect_rect(hud, "aim", {1035, 427, 188, 188});
    expect_rect(hud, "fire", {1157, 318, 100, 100});
    expect_rect(hud, "mode", {1029, 624, 232, 74});
}

TEST_F(HudTest, GarageAreasByTab) {
    record.garage = true;
    record.crew = 1;
    record.capacity = 4;
    feed();  // tab 0, landscape: panel width clamp(0.39 × 1280, 492, 580) = 499.2
    expect_rect(hud, "close", {1193, 28, 53, 53});
    // The panel starts at 1280 - 16 - 499.2 = 764.8, and its content 18 further in, at 782.8, with
    // a width of 463.2. Four tabs with gaps of 7 share that: (463.2 - 21) / 4 = 110.55.
    expect_rect(hud, "tab0", {782.8f, 95, 110.55f, 57});
    expect_rect(hud, "buy3", {782.8f, 399, 463.2f, 70});
    // The cards under the preview share 764.8 - 36 = 728.8 units: three gear cards with gaps of 10
    // are 236.27 wide, four bays 174.7.
    expect_rect(hud, "gear1", {18, 528, 236.2667f, 76});
    // With a crew of 1 there is no passenger on seat 2, so that seat has no card.
    EXPECT_FALSE(hud.area("gear2"));
    expect_rect(hud, "equip3", {18 + (174.7f + 10) * 3, 614, 174.7f, 78});
    expect_rect(hud, "go", {782.8f, 614, 463.2f, 70});
    expect_rect(hud, "quit", {22, 211, 206, 56});
    hud._press("tab2");
    feed();
    // Model 19 stands in column 19 % 4 = 3 and row 19 / 4 = 4.
    expect_rect(hud, "model19", {782.8f + 3 * (110.55f + 7), 165 + 64 * 4, 110.55f, 57});
    EXPECT_FALSE(hud.area("equip0"));
    hud._press("tab3");
    feed();
    expect_rect(hud, "person3", {782.8f + 3 * 117.55f, 165, 110.55f, 87});
    expect_rect(hud, "train", {1084, 263, 162, 110});
    // In the browser the quality and voices buttons make room for the page's button; no quit.
    page->browser = true;
    // The width differs by one pixel from the size before, and a changed size makes the HUD build
    // its layout again.
    size(1281, 720);
    expect_rect(hud, "quality", {169, 20, 174, 57});
    EXPECT_FALSE(hud.area("quit"));
}

// An area whose centre is covered by another one would answer with the wrong name, so this catches
// overlaps in each mode, both in landscape and in portrait.
TEST_F(HudTest, EveryNamedAreaIsHitAtItsCentre) {
    struct Mode {
        const char* name;
        bool garage, walk, touch, jump;
        int tab;
    };
    const Mode modes[] = {
        {"driving", false, false, false, false, 0}, {"driving touch", false, false, true, true, 0},
        {"on foot", false, true, false, false, 0},  {"on foot touch", false, true, true, false, 0},
        {"garage 0", true, false, false, false, 0}, {"garage 1", true, false, false, false, 1},
        {"garage 2", true, false, true, false, 2},  {"garage 3", true, false, false, false, 3},
    };
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1080, 1920}}) {
        for (const Mode& m : modes) {
            record = {};
            record.kind = m.jump ? 14 : 4;
            record.garage = m.garage;
            record.walk = m.walk;
            record.crew = 2;
            record.capacity = 4;
            record.stunt = m.jump;
            hud.can_deploy = true;
            hud._mobile = m.touch;
            hud.set_window_size(w, h);
            feed();
            // The open tab outlives the reset of the record, so tab 0 has to be pressed as well.
            if (m.garage) hud._press("tab" + std::to_string(m.tab));
            feed();
            // With compact settings one button stands for three: the voices area answers as
            // "vuda_settings", and the sound and quality areas are passed over.
            const bool compact = hud._compact_settings();
            for (const auto& [name, r] : hud.areas()) {
                if (compact && (name == "sound" || name == "quality")) continue;
                const std::string want = compact && name == "voices" ? "vuda_settings" : name;
                EXPECT_EQ(hud._at(r.centre()), want) << m.name << " " << w << "x" << h;
            }
            // A point outside the window hits nothing and gives an empty name.
            EXPECT_EQ(hud._at({-5, -5}), "") << m.name;
        }
    }
}

TEST_F(HudTest, ExitDialogShieldsEverythingBehindIt) {
    feed();
    hud.confirm_exit(true);
    const auto choices = hud._exit_choices();
    EXPECT_EQ(hud._at(choices[0].centre()), "stay");
    EXPECT_EQ(hud._at(choices[1].centre()), "exit_game");
    // The gas pedal is still in the layout under the dialog, but the hit test must not reach it.
    EXPECT_EQ(hud._at(hud.area("gas")->centre()), "shield");
    // Leaving the garage to drive hides it; on foot it stays.
    record.walk = true;
    feed();
    EXPECT_TRUE(hud.exit_prompt);
    // The feed that takes the HUD from walking to driving is the one that clears the prompt.
    record.walk = false;
    feed();
    EXPECT_FALSE(hud.exit_prompt);
}

// A rebuild drops the roles of the fingers that are down. Rebuilding on an unchanged record would
// therefore let go of whatever the player is holding.
TEST_F(HudTest, LayoutIsRebuiltOnlyWhenItsKeyOrSizeChanges) {
    record.garage = true;
    record.capacity = 4;
    feed();
    const ui::Hud& h = hud;
    down(3, centre_of("go"));
    feed();
    EXPECT_EQ(h.roles().count(3), 1u) << "an unchanged record keeps held input";
    record.crew = 1;
    feed();
    EXPECT_TRUE(h.roles().empty()) << "the occupancy is part of the garage layout";
    // The finger goes down again because the rebuild above has taken its role; otherwise the check
    // after the resize would prove nothing.
    down(3, centre_of("go"));
    size(1300, 720);
    EXPECT_TRUE(h.roles().empty());
}

// Each draw() starts the wait anew, and the steps bracket the interval: after 20 ms no redraw is
// asked for, after 20 + 13 = 33 ms it is.
TEST_F(HudTest, RedrawPacing) {
    feed();
    draw();
    clock += 20;
    feed();
    EXPECT_FALSE(hud.redraw_requested());
    clock += 13;
    feed();
    EXPECT_TRUE(hud.redraw_requested());
    draw();
    // Minimal render: 180 ms while driving, 33 ms on foot.
    record.minimal_render = true;
    clock += 100;
    feed();
    EXPECT_FALSE(hud.redraw_requested());
    clock += 80;
    feed();
    EXPECT_TRUE(hud.redraw_requested());
    draw();
    record.walk = true;
    feed();
    // Drawing here clears the request and starts the wait on foot, so the 33 ms are measured from
    // this point.
    draw();
    clock += 33;
    feed();
    EXPECT_TRUE(hud.redraw_requested());
    // Garage: on a change of its hash, else every 500 ms.
    record = {};
    record.garage = true;
    feed();
    draw();
    clock += 400;
    feed();
    EXPECT_FALSE(hud.redraw_requested());
    clock += 100;
    feed();
    EXPECT_TRUE(hud.redraw_requested());
    draw();
    // Only 1 ms passes after the last draw, far less than 500, so the request can come only from
    // the changed coins.
    record.coins += 1;
    clock += 1;
    feed();
    EXPECT_TRUE(hud.redraw_requested());
}

TEST_F(HudTest, SelectedSeatFollowsKindAndCrew) {
    record.garage = true;
    record.capacity = 4;
    // The crew counts the passengers without the driver, so 2 means that seats 0 to 2 are taken
    // and seat 2 can be selected.
    record.crew = 2;
    feed();
    hud._press("tab3");
    hud._press("person2");
    EXPECT_EQ(hud.person(), 2);
    record.crew = 3;  // a hire selects the new seat
    feed();
    EXPECT_EQ(hud.person(), 3);
    record.crew = 1;  // pulled back to the last occupied seat
    feed();
    EXPECT_EQ(hud.person(), 1);
    // The crew stays at 1, so the return to seat 0 is due to the new kind alone.
    record.kind = 5;  // a new vehicle starts on the driver
    feed();
    EXPECT_EQ(hud.person(), 0);
}

TEST_F(HudTest, UpgradeTipOncePerLevelStepOnTabZero) {
    record.garage = true;
    record.levels = {0, 0, 0, 0};
    // The first feed gives the HUD the levels to compare with; the tip comes from the step between
    // two feeds.
    feed();
    record.levels = {1, 0, 0, 0};
    feed();
    ASSERT_TRUE(hud.tip_showing());
    // Looks for the middle of the tip, which leaves the part's name and the size of the gain open.
    EXPECT_NE(hud.note().find("  1/3   ·   +"), std::string::npos) << hud.note();
    clock += 2000;
    feed();
    EXPECT_FALSE(hud.tip_showing());
    record.kind = 5;  // a change of vehicle only sets the memory
    // The level rises from 1 to 2 here, which would count as a step had the vehicle stayed the
    // same.
    record.levels = {2, 0, 0, 0};
    feed();
    EXPECT_FALSE(hud.tip_showing());
}

TEST_F(HudTest, SharedHelpers) {
    EXPECT_EQ(ui::Hud::_silver(1000), "1 000");
    EXPECT_EQ(ui::Hud::_silver(1234567), "1 234 567");
    EXPECT_EQ(ui::Hud::_silver(999), "999");
    // Tenths of a second are cut off and not rounded: 75.36 still reads 15.3. A negative time is
    // shown as zero.
    EXPECT_EQ(ui::Hud::_format_time(75.35), "1:15.3");
    EXPECT_EQ(ui::Hud::_format_time(75.36), "1:15.3");
    EXPECT_EQ(ui::Hud::_format_time(-3), "0:00.0");
    // A remaining wait is rounded up to the next tenth, 1.41 to 1,5 and 0.01 to 0,1, so it reads
    // 0,0 only once it is over.
    EXPECT_EQ(ui::Hud::_seconds(1.41), "1,5 с");
    EXPECT_EQ(ui::Hud::_seconds(0.01), "0,1 с");
    EXPECT_EQ(ui::Hud::_seconds(0), "0,0 с");
    // The Russian plural goes by the last digit, as in 21 and 22, except that 11 and 12 take the
    // form used for 0.
    for (const auto& [n, text] : {std::pair{21, "21 игрок"}, std::pair{11, "11 игроков"}, std::pair{22, "22 игрока"},
                                  std::pair{12, "12 игроков"}, std::pair{0, "0 игроков"}}) {
        record.humans = n;
        feed();
        EXPECT_EQ(hud._players(), text);
    }
}

}  // namespace

namespace {

TEST(HudCaptions, WeaponAndArmourCaptions) {
    using H = ui::Hud;
    // One seat, two seats, four seats; the submachine gun, the burst rifle, the machine gun, the
    // rocket pair and the turret at their limits.
    EXPECT_EQ(H::_lineup(24), "Предел  ·  Лазерная турель  ·  Луч + Glock 17");
    EXPECT_EQ(H::_lineup(3), "Макс.  ·  Водитель — MP5K ×6  /  Справа — M4A1 ×4");
    EXPECT_EQ(H::_lineup(52), "Макс.  ·  ОЦ-02 Кипарис ×5  /  B&T MP9 ×7  /  ПКМ без пауз  /  АКС-74У ×5");
    EXPECT_EQ(H::_module_caption(3, 0), "MP5K  ·  Одна рука  ·  Серия из 6");
    EXPECT_EQ(H::_module_caption(3, 1), "M4A1  ·  Две руки  ·  Серия из 4");
    EXPECT_EQ(H::_module_caption(52, 2), "ПКМ  ·  Без пауз, пока есть цель");
    EXPECT_EQ(H::_short_module(22, 1), "Ракеты «Стрела» ×2");
    EXPECT_EQ(H::_module_caption(24, 5), "") << "a seat outside the car";
    struct Case {
        int kind, grade;
        const char* caption;
        const char* change;
    };
    // The caption counts the layers in place at 20% each, so 3/3 gives +60%; a kind without any
    // layers shows no fraction. The change announces a layer that the caption does not count yet:
    // kind 3 reads 0/1 at both grades, but only grade 2 announces +1.
    const Case cases[] = {
        {24, 0, "Без брони", ""},
        {3, 1, "Без брони  ·  0/1", ""},
        {3, 2, "Без брони  ·  0/1", "+1 слой брони"},
        {10, 2, "Броня 1/2  ·  +20%", "+1 слой брони"},
        {55, 3, "Броня 3/3  ·  +60%", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(H::_armor_caption(c.kind, c.grade), c.caption) << c.kind << " " << c.grade;
        EXPECT_EQ(H::_armor_change(c.kind, c.grade), c.change) << c.kind << " " << c.grade;
    }
}

}  // namespace


namespace {

TEST(DashTile, RendersOnlyWhenSignatureSizeOrScaleChange) {
    ui::DashTile tile;
    int painted = 0;
    tile.attach([&](ui::DashTile& t) {
        ++painted;
        t._box({0, 0, 10, 10}, ui::PANEL);
    });
    // refresh() reports whether it rendered, so the same arguments a second time must give false.
    EXPECT_TRUE(tile.refresh({100, 40}, 1.5f, {1, 2}));
    EXPECT_FALSE(tile.refresh({100, 40}, 1.5f, {1, 2}));
    EXPECT_EQ(tile.renders(), 1);
    // The pixel size is the size times the scale, 100 × 1.5 = 150. After the scale changes to 2 it
    // is 200 × 80.
    EXPECT_EQ(tile.pixel_width(), 150);
    EXPECT_TRUE(tile.refresh({100, 40}, 2.0f, {1, 2})) << "the scale alone";
    EXPECT_EQ(tile.pixel_width(), 200);
    EXPECT_EQ(tile.pixel_height(), 80);
    EXPECT_TRUE(tile.refresh({100, 40}, 2.0f, {1, 3})) << "the signature";
    EXPECT_EQ(tile.renders(), 3);
    // Its redraw paints with the tile's own helpers at its scale; a seat mark goes to `seat`.
    engine::CanvasRecorder rec;
    // Taken as a difference, so the check does not depend on how often the refreshes above have
    // painted.
    const int before = painted;
    tile.redraw(rec);
    EXPECT_EQ(painted, before + 1);
    ASSERT_EQ(rec.count(engine::CanvasCommand::Kind::Box), 1u);
    // The transform holds the scale of the last refresh, 2, which redraw() is not given again.
    EXPECT_EQ(rec.commands[0].transform, engine::Affine2::scaling(2, 2));
    int marks = 0;
    // Adding up the indices checks the count and the value at once: a lost mark would leave 0 and
    // a doubled one would give 6.
    tile.seat = [&](ui::DashTile&, engine::Vec2, int index, float) { marks += index; };
    tile._seat_mark({1, 1}, 3, 5);
    EXPECT_EQ(marks, 3);
}

}  // namespace
