#pragma once
// The armory page and the gear atlas: the weapon of every range model, seat and gear tier drawn
// into one transparent sheet with the game's own models (the rider's held gun, the roof pod), a
// page template filled with that sheet and every weapon's numbers, and the sheet scaled down and
// quantised for the range screen's weapon buttons.

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/gfx/image.h"

namespace tools::armory {

inline constexpr int CELL_WIDTH = 244;
inline constexpr int CELL_HEIGHT = 134;
inline constexpr int COLUMNS = 11;
inline constexpr int TILE_WIDTH = 84;
inline constexpr int TILE_HEIGHT = 46;
inline constexpr const char* TEMPLATE = "armory.template.html";
inline constexpr const char* PAGE = "armory.html";

// One cell of the sheet: a range model's seat at a tier, with that tier's module code.
struct Cell {
    int kind = 0;
    int seat = 0;
    int tier = 0;
    int code = 0;
};

// Every cell, in sheet order (models in range order, their seats, each seat's tiers).
std::vector<Cell> cells();
int rows(int cell_count);

// The armory data: one entry per range model with every seat's hire price and steps.
nlohmann::json data();

// The page: every "/* COLS */", "/* ROWS */", "/* MODELS */null" and "/* ATLAS */" replaced.
std::string fill(std::string page, int rows, const std::string& models, const std::string& atlas);

// The gear atlas from the armory atlas: TILE_WIDTH x TILE_HEIGHT a cell, every byte rounded to
// the nearest multiple of 17.
engine::Image gear_atlas(const engine::Image& atlas, int rows);

// The first cell with no visible pixel, -1 when every cell shows something.
int first_empty_cell(const engine::Image& atlas, int cell_count);

// The program: the output folder (holding the template), optionally the gear atlas path.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools::armory
