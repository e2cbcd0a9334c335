#pragma once
// The guide data: a JSON file for the game's web guide pages with the cars for sale (speeds,
// prices, weapons), the road, the career ramps and the side-street exit.

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/vec.h"

namespace tools::guide_data {

// v rounded to the nearest 0.1, never a negative zero (the file would read "-0.0").
double tenth(double v);
// A ground-plane point rounded to the nearest 0.1 m.
nlohmann::json xy(sim::Vec2 p);

// The guide data record.
nlohmann::json guide();

// Its file text: a tab per level of indentation, keys sorted, one newline at the end.
std::string text();

// The program: one argument, the output path. Errors to err; the exit code.
int run(const std::vector<std::string>& args, std::ostream& err);

}  // namespace tools::guide_data
