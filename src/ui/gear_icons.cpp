/*
 * Decodes the atlas and accepts it only at the exact pixel size GearGrid's numbering needs, so
 * callers get a matching sheet or null.
 */
#include "ui/gear_icons.h"

#include <cstdio>

#include "engine/gfx/image_decode.h"
#include "ui/gear_grid.h"

namespace ui::gear_icons {

std::shared_ptr<const engine::CanvasImage> load(const std::string& assets_dir) {
    const std::string path = assets_dir.empty() ? FILE : assets_dir + "/" + FILE;
    const engine::Image image = engine::image_decode::file(path);
    // Rounds up to whole rows: 23 cells need (23 + 10) / 11 = 3.
    const int rows = (GearGrid::count() + GearGrid::COLUMNS - 1) / GearGrid::COLUMNS;
    const int width = int(GearGrid::TILE.x) * GearGrid::COLUMNS, height = int(GearGrid::TILE.y) * rows;
    // Tested before the size so that an unreadable file gets its own message.
    if (image.empty()) {
        std::fprintf(stderr, "gear atlas: cannot read %s\n", path.c_str());
        return nullptr;
    }
    // Another size means another numbering: no picture is better than the wrong weapon.
    if (image.width != width || image.height != height) {
        std::fprintf(stderr, "gear atlas: %s is %d x %d, not %d x %d\n", path.c_str(), image.width, image.height,
                     width, height);
        return nullptr;
    }
    return engine::CanvasImage::from_image(image);
}

}  // namespace ui::gear_icons
