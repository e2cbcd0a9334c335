// The HUD behind the client's interface: the client's view record (kept past the call), input
// turned off, hiding, and the page's box sent again once the client forgets it.

#include <gtest/gtest.h>

#include "hud_fixture.h"
#include "sim/section.h"

namespace {

using hud_fixture::HudTest;

TEST_F(HudTest, ClientViewRecordIsKeptPastTheCall) {
    HudPort& port = hud;
    {
        HudView v;
        v.online = true;
        v.kind = 4;
        v.coins = 2500;
        v.terrain = "Трава";
        v.bonus = 45;
        v.world_xz = sim::Vec2{0, 0};
        v.mission = 2;
        net::wire::CarView car;
        for (const sim::Vec2 pos : {sim::Vec2{0, 0}, sim::Vec2{40, 0}, sim::Vec2{-40, 0}}) {
            car.pos = pos;
            car.bot = pos.x < 0;
            v.others.push_back(ui::OtherCar::of(car));
        }
        auto lots = std::make_shared<std::vector<sim::Site>>(sim::Map::original);
        (*lots)[0].sections = 1;
        v.lots = lots;
        port.update_view(v);
    }  // the client's record is gone after the call
    engine::CanvasRecorder rec;
    port.draw(rec, 1280, 720);
    EXPECT_TRUE(rec.find_text("2 500"));
    EXPECT_TRUE(rec.find_text("Трава"));
    EXPECT_TRUE(rec.find_text("+45"));
    EXPECT_EQ(hud.data().others.size(), 3u);
    ASSERT_TRUE(hud.data().lots);
    EXPECT_FALSE(sim::section::intact((*hud.data().lots)[0]));
}

TEST_F(HudTest, InputOffHiddenAndTheForgottenPageBox) {
    HudPort& port = hud;
    page->browser = true;
    feed();
    ASSERT_EQ(page->screens.size(), 1u);
    ASSERT_TRUE(port._screen_slot.has_value());
    port._screen_slot.reset();  // the client hid the page's button for the range screen
    feed();
    EXPECT_EQ(page->screens.size(), 2u) << "sent again";
    port.input_enabled = false;
    down(0, centre_of("gas"));
    EXPECT_FALSE(port.controls().gas);
    port.input_enabled = true;
    down(0, centre_of("gas"));
    EXPECT_TRUE(port.controls().gas);
    port.set_visible(false);
    engine::CanvasRecorder rec;
    port.draw(rec, 1280, 720);
    EXPECT_TRUE(rec.commands.empty());
}

}  // namespace
