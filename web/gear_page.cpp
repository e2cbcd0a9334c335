// The browser page of the gear atlas: the page fetches the atlas the native build drew into the
// module's file system (decoded by the browser), and the module loads it as the range screen
// does and reports its size and how much of a few cells shows, for the page's test.

#include <emscripten/emscripten.h>

#include <string>

#include "ui/gear_grid.h"
#include "ui/gear_icons.h"

namespace {

// Pixels of the cell with alpha above 0.
int shown(const engine::CanvasImage& atlas, int kind, int seat, int gear) {
    const engine::Rect r = ui::GearGrid::region(kind, seat, gear);
    int n = 0;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x)
            if (atlas.pixels()[(size_t(y) * size_t(atlas.width()) + size_t(x)) * 4 + 3] > 0) ++n;
    return n;
}

}  // namespace

int main() {
    auto atlas = ui::gear_icons::load("/assets");
    auto missing = ui::gear_icons::load("/nowhere");
    std::string report = "{\"missing_null\":" + std::string(missing ? "false" : "true");
    if (atlas) {
        // The range screen's default show (kind 4, seat 1, tier 2), the first and the last cell.
        report += ",\"size\":[" + std::to_string(atlas->width()) + "," + std::to_string(atlas->height()) + "]" +
                  ",\"cells\":[" + std::to_string(shown(*atlas, 4, 1, 2)) + "," + std::to_string(shown(*atlas, 3, 0, 0)) +
                  "," + std::to_string(shown(*atlas, 55, 0, 3)) + "]";
    }
    report += "}";
    EM_ASM({ window.gearState.result = JSON.parse(UTF8ToString($0)); }, report.c_str());
    return 0;
}
