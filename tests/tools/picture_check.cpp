/*
 * Lets the picture tests run a drawing tool once and examine the files it wrote as pixels.
 * SharedRun::start asks has_gl first; without a context it returns early, leaving code at -1 and
 * dir null, so a test must check has_gl before building a path from the run. Otherwise the scratch
 * folder lives until finish, and pictures have to be read before that.
 */
#include "picture_check.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/gfx/gl_context.h"
#include "engine/gfx/image_decode.h"
#include "engine/gfx/image_write.h"

namespace picture_check {

bool has_gl() {
    static const bool ok = engine::GlContext::create_offscreen() != nullptr;
    return ok;
}

engine::Image read_webp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return engine::image_decode::webp(bytes.data(), bytes.size());
}

std::vector<uint8_t> unbase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : c >= '0' && c <= '9' ? c - '0' + 52
              : c == '+' ? 62 : c == '/' ? 63 : -1;
        // Padding and line breaks are skipped, and leftover bits are dropped: "TQ==" gives 12
        // bits, of which the first 8 make 'M' and the last 4 vanish.
        if (v < 0) continue;
        bits = bits << 6 | uint32_t(v);
        if ((count += 6) >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
        }
    }
    return out;
}

int shown(const engine::Image& image, int x, int y, int width, int height) {
    int n = 0;
    for (int py = y; py < y + height; ++py)
        for (int px = x; px < x + width; ++px)
            if (image.pixel(px, py).a > 0) ++n;
    return n;
}

void keep(const engine::Image& image, const std::string& name) {
    const std::string dir = KORVETH_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(dir);
    engine::image_write::write_png(dir + "/" + name, image);
}

void SharedRun::start(const Tool& tool) {
    if (!has_gl()) return;
    dir = std::make_unique<net::testing::TempDir>();
    std::ostringstream o, e;
    code = tool(dir->path(), o, e);
    out = o.str();
    err = e.str();
}

}  // namespace picture_check
