#pragma once
// Numbering of the gear atlas, the sheet of weapon pictures: one cell of 84 × 46 pixels per
// (vehicle kind, seat, weapon tier), 11 a row, counted over the range's models in their order,
// their seats and each seat's tiers. The armory tool writes the sheet in the same numbering.

#include "engine/canvas/canvas.h"

namespace ui {

struct GearGrid {
    static constexpr int COLUMNS = 11;
    static constexpr engine::Vec2 TILE{84, 46};
    // The cell number, or -1 for a triple outside the table.
    static int index(int kind, int seat, int gear);
    // The cell's rectangle in atlas pixels; empty for a triple outside the table.
    static engine::Rect region(int kind, int seat, int gear);
    // Cells in the table.
    static int count();
};

}  // namespace ui
