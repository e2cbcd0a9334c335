#pragma once
// The gear atlas file: the sheet of weapon pictures the armory tool draws at build time and
// installs with the assets, one GearGrid cell per (vehicle kind, seat, tier). In the browser
// the page preloads and decodes it like every WebP asset.

#include <memory>
#include <string>

#include "engine/canvas/canvas_image.h"

namespace ui::gear_icons {

// Relative to the assets folder.
inline constexpr const char* FILE = "ui/gear_icons.webp";

// The atlas as the canvas draws it, cells at GearGrid::region; null (and a line on stderr) when
// the file is missing, cannot be decoded or does not hold GearGrid's cells in 11 columns.
std::shared_ptr<const engine::CanvasImage> load(const std::string& assets_dir);

}  // namespace ui::gear_icons
