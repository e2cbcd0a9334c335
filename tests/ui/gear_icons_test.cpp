// The gear atlas as the range screen loads it: the one the build installed, in GearGrid's
// numbering with a weapon in every cell; a missing file or a sheet of another size gives none.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/gfx/image_write.h"
#include "ui/gear_grid.h"
#include "ui/gear_icons.h"

namespace {

int shown(const engine::CanvasImage& atlas, const engine::Rect& r) {
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x)
            n += atlas.pixels()[(size_t(y) * size_t(atlas.width()) + size_t(x)) * 4 + 3] > 0;
    return n;
}

TEST(GearIcons, TheInstalledAtlasHoldsAWeaponInEveryCell) {
    auto atlas = ui::gear_icons::load(KORVETH_ASSET_DIR);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->width(), 924);
    EXPECT_EQ(atlas->height(), 966);
    // The range screen's default show: kind 4 from seat 1 with tier 2 is cell 13.
    const engine::Rect r = ui::GearGrid::region(4, 1, 2);
    EXPECT_EQ(std::make_tuple(r.x, r.y, r.w, r.h), std::make_tuple(168.0f, 46.0f, 84.0f, 46.0f));
    int cells = 0;
    for (int kind = 0; kind < 60; ++kind)
        for (int seat = 0; seat < 4; ++seat)
            for (int gear = 0; gear < 4; ++gear) {
                if (ui::GearGrid::index(kind, seat, gear) < 0) continue;
                ++cells;
                EXPECT_GT(shown(*atlas, ui::GearGrid::region(kind, seat, gear)), 60) << kind << "/" << seat << "/" << gear;
            }
    EXPECT_EQ(cells, ui::GearGrid::count());
}

TEST(GearIcons, MissingOrMisshapenAtlasGivesNone) {
    const auto dir = std::filesystem::temp_directory_path() / ("korveth-gear-icons-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "ui");
    EXPECT_EQ(ui::gear_icons::load(dir.string()), nullptr);
    // Another size would mean another numbering.
    engine::Image other(84 * 11, 46 * 20);
    other.rgba.assign(other.rgba.size(), 255);
    ASSERT_TRUE(engine::image_write::write_webp((dir / ui::gear_icons::FILE).string(), other, 100, true));
    EXPECT_EQ(ui::gear_icons::load(dir.string()), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
