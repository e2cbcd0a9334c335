/*
 * Numbers the (kind, seat, gear) triples in loop order and turns a number into an atlas rectangle;
 * index, region and count share one table.
 */
#include "ui/gear_grid.h"

#include <map>
#include <tuple>

#include "sim/range_trial.h"
#include "sim/seats.h"

namespace ui {

namespace {

struct Table {
    std::map<std::tuple<int, int, int>, int> cells;
    int total = 0;
    Table() {
        for (int kind : sim::RangeTrial::MODELS) {
            const int seats = sim::seats::capacity(kind);
            for (int seat = 0; seat < seats; ++seat) {
                // The limit is inclusive: a limit of 3 gives four cells.
                for (int gear = 0; gear <= sim::seats::limit(kind, seat); ++gear) cells[{kind, seat, gear}] = total++;
            }
        }
    }
};

const Table& table() {
    // Built on the first call and kept afterwards.
    static const Table t;
    return t;
}

}  // namespace

int GearGrid::index(int kind, int seat, int gear) {
    const auto& cells = table().cells;
    auto it = cells.find({kind, seat, gear});
    return it == cells.end() ? -1 : it->second;
}

engine::Rect GearGrid::region(int kind, int seat, int gear) {
    const int n = index(kind, seat, gear);
    if (n < 0) return {};
    // Cell 25 is column 3, row 2, so x = 252 and y = 92.
    return {float(n % COLUMNS) * TILE.x, float(n / COLUMNS) * TILE.y, TILE.x, TILE.y};
}

int GearGrid::count() { return table().total; }

}  // namespace ui
