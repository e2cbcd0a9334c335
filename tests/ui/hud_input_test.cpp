// The HUD's input: keys to names (the key map), touches and keys to the control record, presses
// to action ops, the sliding pads, the on-foot touch roles, the price and task tips, the exit
// dialog and the release paths.

#include <gtest/gtest.h>

#include "hud_fixture.h"

namespace {

using engine::Key;
using hud_fixture::HudTest;
using ui::ActionOp;

// The record is rebuilt for each row, but the HUD object lives on through the whole table. A tab
// mode therefore presses its own tab before the key is looked up, or the tab of an earlier row
// would still be open.
TEST_F(HudTest, KeyMapByMode) {
    struct Case {
        const char* mode;
        Key key;
        const char* name;
    };
    auto set_mode = [&](std::string_view mode) {
        record = {};
        // Shift answers "jump" for this kind; with kind 4 the same key gives no jump.
        record.kind = 14;
        record.capacity = 4;
        // With a crew of 1 the gear cards end at seat 1, so on tab 0 the key J finds "gear1" while
        // K gives an empty name.
        record.crew = 1;
        record.stunt = true;
        hud.can_deploy = true;
        record.walk = mode == "foot" || mode == "landing";
        record.altitude = mode == "landing" ? 5.0 : 0.0;
        record.garage = mode.substr(0, 3) == "tab";
        // The first feed brings the HUD into the garage, so that the tab press below has a garage
        // to act on. The second feed lets the HUD take up the tab that was pressed.
        feed();
        if (record.garage) hud._press(std::string(mode));
        feed();
    };
    // Number keys count from 1 and names from 0, so Num4 gives "buy3" or "person3" and Num6 gives
    // "mission5". The catalogue here has 20 models in rows of four with the highlight on 0: Left
    // wraps to 19, Up goes to 0 - 4 + 20 = 16, Down to 4. An empty name means that the key names
    // no press in that mode; W, for example, is a held control.
    const Case cases[] = {
        {"drive", Key::B, "quality"},  {"drive", Key::N, "voices"},   {"drive", Key::G, "toggle"},
        {"drive", Key::Escape, "toggle"}, {"drive", Key::M, "missions"}, {"drive", Key::V, "sound"},
        {"drive", Key::F, "crew"},     {"drive", Key::R, "reset"},    {"drive", Key::LeftShift, "jump"},
        {"drive", Key::W, ""},         {"drive", Key::Num1, ""},
        {"foot", Key::G, "return_car"}, {"foot", Key::Escape, "release"}, {"foot", Key::V, "camera"},
        {"foot", Key::Q, "mode"},      {"foot", Key::Space, "fire"},  {"foot", Key::M, ""},
        {"foot", Key::B, "quality"},   {"landing", Key::Q, ""},       {"landing", Key::Space, ""},
        {"tab0", Key::Enter, "go"},    {"tab0", Key::KpEnter, "go"},  {"tab0", Key::Tab, "tab1"},
        {"tab3", Key::Tab, "tab0"},    {"tab0", Key::F, "tab3"},      {"tab0", Key::P, "range"},
        {"tab3", Key::U, "train"},     {"tab0", Key::U, ""},          {"tab3", Key::E, "outfit"},
        {"tab0", Key::C, "equip1"},    {"tab2", Key::C, ""},          {"tab2", Key::T, "tuned"},
        {"tab2", Key::Left, "model19"}, {"tab2", Key::Up, "model16"}, {"tab2", Key::Down, "model4"},
        {"tab0", Key::H, "hire"},      {"tab1", Key::H, ""},          {"tab0", Key::I, "cabin"},
        {"tab0", Key::J, "gear1"},     {"tab0", Key::K, ""},          {"tab0", Key::Num4, "buy3"},
        {"tab0", Key::Num5, ""},       {"tab1", Key::Num6, "mission5"}, {"tab3", Key::Num4, "person3"},
        {"tab0", Key::G, "toggle"},
    };
    for (const Case& c : cases) {
        set_mode(c.mode);
        EXPECT_EQ(name_of(c.key), c.name) << c.mode << " " << engine::key_name(c.key);
    }
    // The table has shown that a plain G gives "toggle" while driving, so the three empty names
    // below come from the repeat flag, from Ctrl and from the release.
    set_mode("drive");
    engine::InputEvent e = key_event(Key::G);
    e.repeat = true;
    EXPECT_EQ(hud._keyboard(e), "");
    // A fresh event clears the repeat flag, which would otherwise give the empty name by itself
    // and hide what Ctrl does.
    e = key_event(Key::G);
    e.ctrl = true;
    EXPECT_EQ(hud._keyboard(e), "");
    EXPECT_EQ(hud._keyboard(key_event(Key::G, false)), "");
}

// The career's catalogue holds 23 models, 0 to 22, three more than the list of the other garage,
// so its wrap-around has different numbers.
TEST_F(HudTest, CareerCatalogueKeysWrapAndReachEveryModel) {
    record.career = true;
    record.garage = true;
    feed();
    hud._press("tab2");
    // Tab cycles the career tabs 0 -> 3 -> 2 -> 0.
    EXPECT_EQ(name_of(Key::Tab), "tab0");
    // The presses come without releases between them. They are not marked as repeats, so each one
    // moves the highlight by one model.
    for (int i = 0; i < 22; ++i) key(Key::Right);
    EXPECT_EQ(hud.selected(), 22) << "the excavator, model 22, is reachable";
    // The op carries the vehicle's kind, 55, and not its index in the catalogue, 22.
    EXPECT_EQ(ops.back(), (ActionOp{"select", 55}));
    // Looking up a name does not move the highlight; the press of "model2" below does that.
    EXPECT_EQ(name_of(Key::Right), "model0");
    hud._press("model2");
    // Up goes back one row of four: 2 - 4 = -2, and adding 23 gives 21. The real key press that
    // follows selects that model's kind, 52.
    EXPECT_EQ(name_of(Key::Up), "model21");
    key(Key::Up);
    EXPECT_EQ(ops.back(), (ActionOp{"select", 52}));
    EXPECT_EQ(hud.catalogue_id(), 52);
}

// Runs the same control record through keys first and fingers second. Both end by comparing with a
// default record, so a control left held by any step would show.
TEST_F(HudTest, HeldKeysAndPadsBecomeControls) {
    // The row with Shift expects a jump, which needs this kind.
    record.kind = 14;
    hud._mobile = true;
    feed();
    struct Case {
        std::vector<Key> keys;
        HudControls want;
    };
    HudControls gas_left;
    gas_left.gas = true;
    gas_left.steer = -1;
    HudControls both;
    both.brake = true;
    both.jump = true;
    const Case cases[] = {
        {{Key::W, Key::A}, gas_left},
        {{Key::Up, Key::Left}, gas_left},
        {{Key::A, Key::D}, {}},
        {{Key::S, Key::LeftShift}, both},
        {{Key::Space}, {}},  // fire only on foot
    };
    // All keys of a row go down before the check, so that combinations are tested: A with D
    // cancels out to a steer of 0.
    for (const Case& c : cases) {
        for (Key k : c.keys) key(k);
        EXPECT_EQ(hud.controls(), c.want);
        for (Key k : c.keys) key(k, false);
        clock += 200;  // past the jump pulse
    }
    EXPECT_EQ(hud.controls(), HudControls{});
    // A finger on gas slid onto brake releases gas and holds brake; lifting dispatches nothing.
    down(0, centre_of("gas"));
    EXPECT_TRUE(hud.controls().gas);
    drag(0, centre_of("brake"));
    EXPECT_FALSE(hud.controls().gas);
    EXPECT_TRUE(hud.controls().brake);
    up(0, centre_of("brake"));
    EXPECT_EQ(hud.controls(), HudControls{});
    EXPECT_TRUE(ops.empty());
    // Down on empty space and slid onto gas holds gas; down on the garage button keeps its role.
    down(1, {640 * hud.ratio, 400 * hud.ratio});
    // The point is given in design units and multiplied by the ratio to get window pixels. It lies
    // on no key, so the finger starts without a role and can take up gas when it slides there.
    drag(1, centre_of("gas"));
    EXPECT_TRUE(hud.controls().gas);
    up(1, centre_of("gas"));
    down(2, centre_of("toggle"));
    drag(2, centre_of("gas"));
    EXPECT_FALSE(hud.controls().gas);
    up(2, centre_of("gas"));
    EXPECT_TRUE(ops.empty()) << "a finger that left its key before lifting does nothing";
}

// A short press must still be seen by a poll that comes after the release, so jump and reset stay
// on for a fixed time from the press.
TEST_F(HudTest, JumpAndReplayPulses) {
    record.kind = 14;
    record.stunt = true;
    feed();
    key(Key::LeftShift);
    clock += 50;
    key(Key::LeftShift, false);
    EXPECT_TRUE(hud.controls().jump) << "the press's pulse lasts 110 ms";
    // 50 + 61 = 111 ms since the press, just past the pulse. Reset is bracketed the same way,
    // still on at 149 ms and off at 151 ms.
    clock += 61;
    EXPECT_FALSE(hud.controls().jump);
    key(Key::R);
    key(Key::R, false);
    clock += 149;
    EXPECT_TRUE(hud.controls().reset);
    clock += 2;
    EXPECT_FALSE(hud.controls().reset);
    record.kind = 4;  // no jump for other kinds
    feed();
    key(Key::LeftShift);
    EXPECT_FALSE(hud.controls().jump);
}

TEST_F(HudTest, OnFootTouchRoles) {
    record.walk = true;
    hud._mobile = true;
    feed();
    // A second finger on the stick is ignored; the first keeps steering.
    const engine::Rect stick = *hud.area("stick");
    // Areas are in design units while touches come in window pixels, hence px(). Up is negative y,
    // and 0.4 of the width stays within the stick's half width, so this is a push forward.
    down(0, px(stick.centre() + engine::Vec2{0, -0.4f * stick.w}));
    EXPECT_TRUE(hud.controls().gas);
    // The second finger points the opposite way; had it taken over the stick, gas would go off and
    // brake come on.
    down(1, px(stick.centre() + engine::Vec2{0, 0.4f * stick.w}));
    EXPECT_TRUE(hud.controls().gas);
    EXPECT_FALSE(hud.controls().brake);
    up(1, px(stick.centre()));
    up(0, px(stick.centre()));
    EXPECT_FALSE(hud.controls().gas);
    // A fire tap shorter than one poll still fires once; a cancelled touch does not fire.
    tap("fire");
    // Reading the controls uses up the stored shot, so these two calls must stay in this order:
    // the first poll sees the shot, the second does not.
    EXPECT_TRUE(hud.controls().fire);
    EXPECT_FALSE(hud.controls().fire);
    down(2, centre_of("fire"));
    hud.input(touch(engine::InputEvent::Type::TouchCancel, 2, centre_of("fire")));
    EXPECT_FALSE(hud.controls().fire);
    // A zoom tap of 200 ms that moved 5 units locks the zoom; a 300 ms press only zooms while held.
    const engine::Vec2 z = centre_of("zoom");
    down(3, z);
    clock += 200;
    // The small slide stands for an unsteady finger and must still count as a tap.
    drag(3, z + engine::Vec2{5 * hud.ratio, 0});
    up(3, z + engine::Vec2{5 * hud.ratio, 0});
    EXPECT_TRUE(hud.zoom_locked());
    EXPECT_TRUE(hud.controls().aiming);
    tap("zoom");  // unlock
    EXPECT_FALSE(hud.zoom_locked());
    down(4, z);
    EXPECT_TRUE(hud.controls().aiming);
    clock += 300;
    up(4, z);
    EXPECT_FALSE(hud.zoom_locked());
    EXPECT_FALSE(hud.controls().aiming);
    // Dragging the free view turns the camera.
    looks.clear();
    down(5, {640 * hud.ratio, 300 * hud.ratio});
    drag(5, {650 * hud.ratio, 296 * hud.ratio});
    ASSERT_EQ(looks.size(), 1u);
    // The look is passed on in window pixels: 650 - 640 = 10 and 296 - 300 = -4, each times the
    // ratio.
    EXPECT_EQ(looks[0], (engine::Vec2{10 * hud.ratio, -4 * hud.ratio}));
}

// Compares the whole list of ops, so a press that emits an extra op fails as surely as one that
// emits none.
TEST_F(HudTest, PressesEmitActionOps) {
    struct Case {
        const char* mode;
        const char* key;
        std::vector<ActionOp> want;
    };
    // The order of the rows matters for "go" on tab 2: the HUD still has model 5 highlighted from
    // the row before, so it emits the select for kind 8 ahead of the toggle. A row with another
    // tab between the two would break this, since entering tab 2 again moves the highlight back to
    // the starter.
    const Case cases[] = {
        {"drive", "toggle", {{"toggle", -1}}},
        {"drive", "missions", {{"toggle", -1}}},
        {"drive", "quality", {{"quality", 3}}},
        {"drive", "voices", {{"voices", 0}}},
        {"drive", "sound", {{"sound", -1}}},
        {"drive", "online", {}},  // online: the frame metrics instead
        {"offline", "online", {{"online", -1}}},
        {"foot", "mode", {{"mode", -1}}},
        {"foot", "camera", {{"camera", -1}}},
        {"foot", "release", {{"release", -1}}},
        {"foot", "return_car", {{"return_car", -1}}},
        {"foot", "toggle", {}},
        {"tab0", "buy0", {{"buy", 0}}},
        {"tab0", "buy1", {}},  // too dear: a tip instead
        {"tab0", "equip2", {{"equip", 2}}},
        {"tab0", "equip0", {}},  // the current bay
        {"tab0", "hire", {{"hire", 1}}},
        {"tab0", "deploy", {{"deploy", -1}}},
        {"tab0", "range", {{"range", -1}}},
        {"tab1", "mission3", {{"mission", 3}}},
        {"tab1", "mission2", {}},  // not a builder's bay
        {"tab2", "model5", {{"select", 8}}},
        {"tab2", "go", {{"select", 8}, {"toggle", -1}}},  // the catalogue keeps model 5
        {"test", "back_to_fleet", {{"back_to_fleet", 0}}},
        {"test", "buy0", {}},
    };
    for (const Case& c : cases) {
        const std::string mode = c.mode;
        record = {};
        record.kind = 4;
        record.capacity = 2;
        // 500 coins lie between the first two prices, 100 and 1000, so "buy0" goes through and
        // "buy1" does not.
        record.coins = 500;
        record.quality = 2;
        record.online = mode != "offline";
        record.walk = mode == "foot";
        record.test_drive = mode == "test";
        record.garage = mode.substr(0, 3) == "tab" || mode == "test";
        record.prices = {100, 1000, 50, 70};
        hud.can_deploy = true;
        feed();
        if (mode.substr(0, 3) == "tab") hud._press(mode);
        feed();
        // Forgets what the set-up presses may have emitted, so that the comparison covers the
        // tested press alone.
        ops.clear();
        hud._press(c.key);
        EXPECT_EQ(ops, c.want) << c.mode << " " << c.key;
    }
}

TEST_F(HudTest, PriceAndTaskTips) {
    record.garage = true;
    record.coins = 300;
    // A price of -1 marks a part that is at its top level. For the first part, 1234 - 300 = 934
    // coins are missing.
    record.prices = {1234, -1, 0, 0};
    feed();
    hud._press("buy0");
    EXPECT_EQ(hud.note(), "Нужно ещё 934 серебра");
    hud._press("buy1");
    EXPECT_EQ(hud.note(), "Уже на максимуме");
    EXPECT_TRUE(ops.empty());
    // A task switch that loses progress asks twice within 3.7 s.
    record.mission = 3;
    record.progress = 1;
    feed();
    hud._press("tab1");
    hud._press("mission5");
    EXPECT_EQ(hud.pending(), 5);
    EXPECT_TRUE(ops.empty());
    clock += 3000;
    hud._press("mission5");
    EXPECT_EQ(ops, (std::vector<ActionOp>{{"mission", 5}}));
    ops.clear();
    // The fixture only records ops, so the record still holds mission 3 with progress 1, and the
    // switch has to be confirmed once more.
    hud._press("mission4");
    clock += 3800;
    hud._press("mission4");
    EXPECT_TRUE(ops.empty()) << "after 3.7 s the row is pending anew";
    EXPECT_EQ(hud.pending(), 4);
    hud._press("mission3");
    EXPECT_EQ(hud.note(), "Это задание уже взято");
}

TEST_F(HudTest, ExitDialogTakesEveryPress) {
    record.garage = true;
    hud._mobile = true;
    feed();
    hud.confirm_exit(true);
    const auto choices = hud._exit_choices();
    // The point is taken once and used again after the dialog is reopened. Index 1 is the choice
    // that quits, index 0 the one that stays.
    const engine::Vec2 exit = px(choices[1].centre());
    down(0, exit);
    drag(0, {1, 1});
    up(0, {1, 1});
    EXPECT_TRUE(ops.empty()) << "a press on Выйти slid off does nothing";
    EXPECT_TRUE(hud.exit_prompt);
    // W is the gas key while driving; with the dialog open it is taken by the dialog.
    EXPECT_TRUE(key(Key::W));
    key(Key::W, false);
    key(Key::Escape);
    EXPECT_FALSE(hud.exit_prompt);
    hud.confirm_exit(true);
    down(0, exit);
    up(0, exit);
    // The list holds a single op, which also shows that closing the dialog with Escape emitted
    // nothing.
    EXPECT_EQ(ops, (std::vector<ActionOp>{{"quit", -1}}));
    EXPECT_FALSE(hud.exit_prompt);
    EXPECT_EQ(hud.controls(), HudControls{});
}

TEST_F(HudTest, LandingAndFocusLoss) {
    record.walk = true;
    // On foot with an altitude above zero counts as landing.
    record.altitude = 4;
    feed();
    tap("mode");
    EXPECT_TRUE(ops.empty()) << "while landing the mode button does nothing";
    tap("sound");
    EXPECT_EQ(ops, (std::vector<ActionOp>{{"sound", -1}}));
    // Losing focus while holding gas on a touch pad stops the gas at the next poll.
    record = {};
    feed();
    down(0, centre_of("gas"));
    EXPECT_TRUE(hud.controls().gas);
    engine::InputEvent lost;
    lost.type = engine::InputEvent::Type::FocusLost;
    hud.input(lost);
    EXPECT_FALSE(hud.controls().gas);
}

// Covers events that do not match a real finger: a touch marked as emulated, which must not press
// a pad, and the window's own notice that touches have ended, which is settled in end_frame.
TEST_F(HudTest, EmulatedEventsAndLostTouchEnds) {
    feed();
    engine::InputEvent e = touch(engine::InputEvent::Type::TouchPress, 0, centre_of("gas"));
    e.emulated = true;
    hud.input(e);
    EXPECT_FALSE(hud.controls().gas);
    down(0, centre_of("gas"));
    hud.window_touch_end(false);
    down(1, centre_of("left"));  // a new touch came down since: the late end is dropped
    hud.end_frame();
    EXPECT_TRUE(hud.controls().gas);
    // Neither finger has had an up event here, yet after end_frame nothing may stay held.
    hud.window_touch_end(true);
    hud.end_frame();
    EXPECT_EQ(hud.controls(), HudControls{});
}

TEST_F(HudTest, GaragePreviewDragRotates) {
    record.garage = true;
    feed();
    // This point is left of the panel, which starts at x = 764.8, and on no key, so the finger
    // turns the preview.
    const engine::Vec2 at = px({300, 400});
    down(0, at);
    // A drag without movement also records a turn, so the tested one is the second entry,
    // turns[1].
    drag(0, at);
    engine::InputEvent e = touch(engine::InputEvent::Type::TouchDrag, 0, at + engine::Vec2{50, 0});
    e.relative = {50, 0};
    hud.input(e);
    ASSERT_EQ(turns.size(), 2u);
    // A drag across the full 764.8 units left of the panel makes one whole turn, so 50 units give
    // 50 × 2π / 764.8, about 0.411 radians. The "close" key lies at a positive x, which picks
    // 764.8 as the divisor.
    EXPECT_NEAR(turns[1], 50 * 2 * 3.14159265f / (hud.area("close")->x > 0 ? 764.8f : 1.0f), 1e-3);
}

}  // namespace
