// The career dashboard's cached touch tiles (when they are made, when they are drawn again, at
// what density) and the page's Android-app offer (the offer flag, the layoutAndroid calls with the
// offer box as fractions, the progress report), with a fake page bridge.

#include <gtest/gtest.h>

#include <functional>

#include "hud_fixture.h"
#include "net/career_feed.h"
#include "ui/shop_hud.h"

namespace {

using Build = ui::VudaDashboard::Build;

// Puts a ShopHud into a state where its tiles are cached: Android build, touch layout, in the
// race, with a career feed attached through a pointer. The tests change `record`, `career` or
// `page` and then call feed() or size(), because a changed record reaches the HUD only through
// update_view.
class CareerTiles : public hud_fixture::HudTestOf<ui::ShopHud> {
protected:
    // The base SetUp has to run first: it turns `_mobile` off, so run later it would undo the
    // touch layout chosen here. Nothing is fed yet, so a test must call feed() or size() before it
    // reads a tile.
    void SetUp() override {
        HudTestOf::SetUp();
        record.career = true;
        record.kind = 4;
        record.capacity = 2;
        record.crew = 1;
        cars.assign(4, sim::Car{});
        for (size_t i = 0; i < cars.size(); ++i) cars[i].slot = int(i);
        career.cars = cars;
        career.running = true;
        hud.vuda = &career;
        hud.build = Build::android;
        hud._mobile = true;
    }
    // Gives 0 while the tile does not exist, so it can be read before the first feed.
    int plate_renders() const { return hud.plate_tile() ? hud.plate_tile()->renders() : 0; }
    int silhouette_renders() const { return hud.silhouette_tile() ? hud.silhouette_tile()->renders() : 0; }
    // The page of a browser that offers the Android app, as the HUD asks it at creation.
    void offering_page(bool ready) {
        page->browser = true;
        page->ready = ready;
        // The fixture's HUD is built before SetUp hands it this page, so the question it asked at
        // creation has to be asked again by hand.
        hud.android_offer = hud._android_ready();
    }

    net::CareerFeed career;
    std::vector<sim::Car> cars;
};

TEST_F(CareerTiles, MadeOnlyInTheRaceOfATouchLayoutInTheBrowserOrAndroidBuild) {
    struct Case {
        const char* what;
        Build build;
        bool touch, garage, walk, cached;
    };
    const Case cases[] = {
        {"android, touch, race", Build::android, true, false, false, true},
        {"browser, touch, race", Build::browser, true, false, false, true},
        {"desktop build", Build::desktop, true, false, false, false},
        {"mouse and keys", Build::android, false, false, false, false},
        {"garage", Build::android, true, true, false, false},
        {"on foot", Build::android, true, false, true, false},
    };
    for (const Case& c : cases) {
        // A new HUD for each case: tiles made by an earlier case would still be there and hide
        // that this one must make none.
        ui::ShopHud fresh;
        fresh.set_font(hud_fixture::ui_font());
        fresh.page = page;
        fresh.vuda = &career;
        fresh.set_window_size(1280, 720);
        fresh.build = c.build;
        fresh._mobile = c.touch;
        HudView r = record;
        r.garage = c.garage;
        r.walk = c.walk;
        // One update is enough to make the tiles; nothing has been painted at this point.
        fresh.update_view(r);
        EXPECT_EQ(fresh.cached(), c.cached) << c.what;
        EXPECT_EQ(fresh.plate_tile() != nullptr, c.cached) << c.what << ": made on first need only";
        EXPECT_EQ(fresh.silhouette_tile() != nullptr, c.cached) << c.what;
    }
}

TEST_F(CareerTiles, DrawnAgainOnlyForTheirOwnSignatureOrANewDensity) {
    size(2048, 1152);
    // 2048 / 1280 and 1152 / 720 both give 1.6. The density moves in quarter steps, rounded up:
    // 1.6 × 4 = 6.4 becomes 7, and 7 / 4 = 1.75.
    ASSERT_FLOAT_EQ(hud.ratio, 1.6f);
    ASSERT_TRUE(hud.cached());
    EXPECT_FLOAT_EQ(hud.tile_density(), 1.75f) << "ceil(1.6 × 4) / 4";
    EXPECT_EQ(hud.plate_tile()->pixel_width(), 1281);  // ceil(732 × 1.75)
    EXPECT_EQ(hud.plate_tile()->pixel_height(), 420);
    EXPECT_EQ(hud.silhouette_tile()->pixel_width(), 154);  // ceil(88 × 1.75)
    EXPECT_EQ(hud.silhouette_tile()->pixel_height(), 210);
    EXPECT_EQ(plate_renders(), 1);
    EXPECT_EQ(silhouette_renders(), 1);

    struct Case {
        const char* what;
        std::function<void(HudView&)> change;
        int plate, silhouette;  // renders added by the change
    };
    // The changes pile up on one record, so their order matters. The passenger's wound goes 5,
    // 4.2, 2: from 5 to 4.2 it stays above 3.5 and costs nothing, while 2 is past the limit and
    // costs one redraw. The signature must hold the side of the limit and not the time itself, or
    // a healing wound would redraw the tile again and again.
    const Case cases[] = {
        {"nothing", [](HudView&) {}, 0, 0},
        {"speed and coins", [](HudView& r) { r.v = 30, r.coins += 40; }, 0, 0},
        {"hull state", [](HudView& r) { r.core = 2; }, 0, 1},
        {"a lost wheel", [](HudView& r) { r.mask = 1; }, 0, 1},
        {"a dent", [](HudView& r) { r.dent_mask = 0x10; }, 0, 1},
        {"a wounded passenger", [](HudView& r) { r.wounds[1] = 5; }, 0, 1},
        {"the wound ticks, still past 3.5 s", [](HudView& r) { r.wounds[1] = 4.2; }, 0, 0},
        {"firing resumes", [](HudView& r) { r.wounds[1] = 2; }, 0, 1},
        {"the passenger thrown out", [](HudView& r) { r.ejected = 2; }, 0, 1},
        {"emergency quality", [](HudView& r) { r.mobile_rescue = true; }, 1, 0},
        {"another car", [](HudView& r) { r.kind = 7; }, 0, 1},
    };
    for (const Case& c : cases) {
        // The counters run on through the whole test, so each case is judged by its own increase.
        const int plate = plate_renders(), silhouette = silhouette_renders();
        c.change(record);
        feed();
        EXPECT_EQ(plate_renders() - plate, c.plate) << c.what;
        EXPECT_EQ(silhouette_renders() - silhouette, c.silhouette) << c.what;
    }
    // A new scale redraws both at the new density.
    size(1280, 720);
    EXPECT_FLOAT_EQ(hud.tile_density(), 1.0f);
    EXPECT_EQ(hud.plate_tile()->pixel_width(), 732);
    EXPECT_EQ(hud.silhouette_tile()->pixel_height(), 120);
    // The density never drops under 1 or passes 3.
    hud.ratio = 0.3f;
    // ceil(0.3 × 4) / 4 = 0.5 is raised to 1; below, ceil(3.3 × 4) / 4 = 3.5 is cut to 3. The
    // density follows `ratio` at once, without a feed.
    EXPECT_FLOAT_EQ(hud.tile_density(), 1.0f);
    hud.ratio = 3.3f;
    EXPECT_FLOAT_EQ(hud.tile_density(), 3.0f);
}

TEST_F(CareerTiles, WithoutASurfaceTheDashboardDrawsThePedalsItself) {
    // No GL context here, so the tiles hold no picture: the frame must not copy empty regions.
    feed();
    ASSERT_TRUE(hud.cached());
    // cached() and ready() are separate questions: tiles can be in use and still hold no picture.
    // Asserted, because with a filled tile the checks below would not apply.
    ASSERT_FALSE(hud.plate_tile()->ready());
    const engine::CanvasRecorder rec = draw();
    EXPECT_TRUE(rec.find_text("Газ")) << "the gas pedal drawn directly";
    EXPECT_TRUE(rec.find_text("Тормоз"));
    // Soft dots are images too, so a tile copy is told from them by the address of the image.
    for (const engine::CanvasCommand& c : rec.commands)
        if (c.kind == engine::CanvasCommand::Kind::Image)
            EXPECT_EQ(c.image, &ui::Paint::_dot()) << "only soft dots, no copy of an empty tile";
}

TEST_F(CareerTiles, OfferBoxSentOncePerChangeOnlyInTheRace) {
    offering_page(true);
    ASSERT_TRUE(hud.android_offer);
    feed();
    ASSERT_EQ(page->androids.size(), 1u);
    // Left of the wallet: w = min(W − 646, clamp(W − 1060, 254, 330)); 66 high on touch.
    const std::vector<double> first{(1280 - 310 - 254 - 8) / 1280.0, 18 / 720.0, 254 / 1280.0, 66 / 720.0};
    // At W = 1280, W − 1060 = 220 is raised to 254, which is below W − 646 = 634. That puts x at
    // 708, sent as 708 / 1280.
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(page->androids[0][i], first[i], 1e-6) << i;
    EXPECT_EQ(hud.offer_box().w, 254.0f);
    feed();
    EXPECT_EQ(page->androids.size(), 1u) << "an unchanged box is not sent again";

    record.garage = true;
    feed();
    record.garage = false;
    record.walk = true;
    feed();
    EXPECT_EQ(page->androids.size(), 1u) << "nothing in the garage or on foot";
    record.walk = false;
    feed();
    // Leaving the race must not forget the last box, or every return would send the same one
    // again.
    EXPECT_EQ(page->androids.size(), 1u) << "back in the race with the box sent last";

    // A wider window: W = 1600 gives clamp(540, 254, 330) = 330.
    size(1600, 720);
    // size() feeds as well, so the resize alone sends the box, now at x = 1600 − 310 − 330 − 8 =
    // 952.
    ASSERT_EQ(page->androids.size(), 2u);
    EXPECT_NEAR(page->androids[1][0], (1600 - 310 - 330 - 8) / 1600.0, 1e-6);
    EXPECT_NEAR(page->androids[1][2], 330 / 1600.0, 1e-6);
    // Mouse and keys: the box is 54 high.
    hud._mobile = false;
    feed();
    ASSERT_EQ(page->androids.size(), 3u);
    EXPECT_NEAR(page->androids[2][3], 54 / 720.0, 1e-6);
}

TEST_F(CareerTiles, FeedbackBoxStandsClearOfTheOfferBox) {
    offering_page(true);
    size(1280, 720);
    // Changed after the last feed: the HUD reaches the feed through its `vuda` pointer, so no new
    // update is needed before drawing.
    career.running = false;  // the start headline
    const engine::CanvasRecorder rec = draw();
    const engine::CanvasCommand* headline = rec.find_text("Держи газ");
    ASSERT_TRUE(headline);
    // The offer box starts at 708 here, so the headline has to end by 698.
    EXPECT_LE(headline->rect.x + headline->rect.w, hud.offer_box().x - 10);
    EXPECT_GE(headline->rect.x, 328);
}

TEST_F(CareerTiles, NoOfferWithoutAndroidReady) {
    struct Case {
        const char* what;
        bool browser, ready;
    };
    const Case cases[] = {{"a page without androidReady", true, false}, {"outside the browser", false, true}};
    for (const Case& c : cases) {
        // The cases share one log, so calls left by an earlier case would count against the next.
        page->androids.clear();
        page->browser = c.browser;
        page->ready = c.ready;
        hud.android_offer = hud._android_ready();
        EXPECT_FALSE(hud.android_offer) << c.what;
        feed();
        size(1600, 900);
        size(1280, 720);
        EXPECT_TRUE(page->androids.empty()) << c.what;
        net::wire::FrameProfile profile;
        profile.coins = 500;
        hud.report_progress(profile);
        EXPECT_EQ(page->progress, 0) << c.what << ": nothing reported either";
    }
    // A HUD made outside the browser never asks: the native bridge has no page.
    EXPECT_FALSE(ui::ShopHud().android_offer);
}

TEST_F(CareerTiles, ProgressGoesToThePageOnce) {
    offering_page(true);
    net::wire::FrameProfile profile;
    profile.coins = 120;
    // The first report only sets the mark: 120 coins are no progress, 160 are, and the repeated
    // 160 adds nothing.
    hud.report_progress(profile);
    EXPECT_EQ(page->progress, 0) << "no progress yet";
    profile.coins = 160;
    hud.report_progress(profile);
    hud.report_progress(profile);
    EXPECT_EQ(page->progress, 1);
}

}  // namespace
