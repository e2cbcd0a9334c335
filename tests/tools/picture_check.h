#pragma once
// Helpers of the picture tool tests: a GL ES context check, decoding written WebP files, Base64,
// and what shows inside a rectangle of a picture.

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/gfx/image.h"
#include "net/temp_dir.h"

namespace picture_check {

// Whether an off-screen GL ES 3.0 context can be had here.
bool has_gl();
engine::Image read_webp(const std::string& path);
std::vector<uint8_t> unbase64(const std::string& text);
// Pixels with alpha above 0 inside the rectangle.
int shown(const engine::Image& image, int x, int y, int width, int height);
// Writes the picture as PNG into the build's test-output folder, for a person to look at.
void keep(const engine::Image& image, const std::string& name);

// One run of a tool in a scratch folder, shared by the tests of a suite (drawing is slow).
struct SharedRun {
    using Tool = std::function<int(const std::string& folder, std::ostream& out, std::ostream& err)>;
    std::unique_ptr<net::testing::TempDir> dir;
    int code = -1;
    std::string out, err;

    // Runs the tool when GL is here; otherwise leaves the run undone (the tests skip).
    void start(const Tool& tool);
    void finish() { dir.reset(); }
    std::string operator/(const std::string& name) const { return *dir / name; }
};

}  // namespace picture_check
