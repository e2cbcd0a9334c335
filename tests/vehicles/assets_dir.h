#pragma once
// The build's generated assets folder, and a scratch folder for broken copies of it.

#include <filesystem>
#include <fstream>
#include <string>

#include "vehicles/garage.h"

namespace vehicles_test {

inline std::string assets() { return KORVETH_TEST_ASSETS; }

// Points the catalogue at the generated assets with the list reloaded.
inline void use_build_assets() {
    garage::_reset();
    garage::set_root(assets());
}

inline void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace vehicles_test
