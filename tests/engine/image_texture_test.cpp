// Pictures and textures on the CPU: PNG and WebP decoding (and what bad bytes give), run-time
// gradients, and the shader include expansion.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/gradient.h"
#include "engine/gfx/image_decode.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"

using namespace engine;

namespace {

// Makes a 5 x 3 picture in which no two pixels are alike, so a shifted or mirrored result shows
// up. Red and blue follow the column, green the row: pixel (2, 1) is 120, 120, 180 with alpha 205.
// The last column has alpha 0, the rest 255, 205 or 155 by row.
Image sample_picture() {
    Image img(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = &img.rgba[size_t(y * 5 + x) * 4];
            p[0] = uint8_t(x * 60);
            p[1] = uint8_t(y * 120);
            p[2] = uint8_t(200 - x * 10);
            p[3] = uint8_t(x == 4 ? 0 : 255 - y * 50);
        }
    return img;
}

// Rounds to the nearest step, halves away from zero: 0.5 is 127.5 and gives 128, where a plain
// cast would give 127.
int byte(float v) { return int(std::lround(v * 255)); }

}  // namespace

TEST(ImageDecode, PngAndLosslessWebpGiveTheSamePixelsBack) {
    Image img = sample_picture();
    std::vector<uint8_t> png = image_write::png(img), webp = image_write::webp(img, 100, true);
    EXPECT_EQ(image_decode::sniff(png.data(), png.size()), image_decode::Format::Png);
    EXPECT_EQ(image_decode::sniff(webp.data(), webp.size()), image_decode::Format::Webp);
    // The list holds pointers, so the two byte vectors are not copied.
    for (const auto* bytes : {&png, &webp}) {
        Image back = image_decode::decode(*bytes);
        ASSERT_EQ(back.width, 5);
        ASSERT_EQ(back.height, 3);
        // Lossless WebP may change the colour under a fully transparent pixel; nothing else.
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            EXPECT_EQ(back.rgba[i + 3], img.rgba[i + 3]) << i;
            if (img.rgba[i + 3] != 0) {
                for (size_t k = 0; k < 3; ++k) EXPECT_EQ(back.rgba[i + k], img.rgba[i + k]) << i + k;
            }
        }
    }
    // A file, found by its bytes rather than its name.
    auto path = std::filesystem::temp_directory_path() / ("korveth_decode_test_" + std::to_string(::getpid()) + ".png");
    // The process id in the name keeps two runs at the same time from writing to one file.
    ASSERT_TRUE(image_write::write_png(path.string(), img));
    EXPECT_EQ(image_decode::file(path.string()).width, 5);
    std::filesystem::remove(path);
}

TEST(ImageDecode, BadBytesGiveAnEmptyPicture) {
    Image img = sample_picture();
    std::vector<uint8_t> png = image_write::png(img), webp = image_write::webp(img, 80);
    // Takes the bytes by value, so the caller's vector stays whole for the next case. The min
    // stops resize from growing a short input with zeros.
    auto cut = [](std::vector<uint8_t> b, size_t n) {
        b.resize(std::min(n, b.size()));
        return b;
    };
    // Also works on its own copy; an offset past the end changes nothing.
    auto set = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        if (at < b.size()) b[at] = v;
        return b;
    };
    // A PNG header claiming 100000 x 1 pixels: refused before any pixel memory is taken.
    std::vector<uint8_t> huge = png;
    // PNG stores the width big-endian in bytes 16 to 19: 0x000186a0 is 100000.
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xa0;
    // The index printed on failure counts from 0: case 4 is the changed colour type, case 7 the
    // huge width.
    const std::vector<uint8_t> cases[] = {
        {},
        {0x89, 'P', 'N', 'G'},
        cut(png, 8),
        cut(png, png.size() / 2),
        set(png, 25, 7),  // a colour type PNG does not have
        cut(webp, 12),
        cut(webp, webp.size() / 2),
        huge,
        std::vector<uint8_t>(64, 'x'),
    };
    // The failure must come back as an empty picture: an exception thrown from decode would fail
    // the test too.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(image_decode::decode(cases[i]).empty()) << "case " << i;
    EXPECT_TRUE(image_decode::file("/nonexistent/picture.png").empty());
}

TEST(Gradient, StopsInterpolateAndClampAtTheEnds) {
    // The stops are out of order on purpose: the result must not depend on the order they are
    // given in.
    Gradient g{{{1.0f, Color{0, 0, 1, 0}}, {0.0f, Color{1, 0, 0, 1}}, {0.5f, Color{0, 1, 0, 0.5f}}}};
    // At 0.25, halfway between the stops at 0 and 0.5, red and green are both 0.5 and alpha is (1
    // + 0.5) / 2 = 0.75. Offsets of -1 and 2 take the end colours, and NaN takes the first one.
    struct Case {
        float t;
        Color want;
    } cases[] = {{-1, {1, 0, 0, 1}},          {0, {1, 0, 0, 1}},     {0.25f, {0.5f, 0.5f, 0, 0.75f}},
                 {0.5f, {0, 1, 0, 0.5f}},     {0.75f, {0, 0.5f, 0.5f, 0.25f}}, {2, {0, 0, 1, 0}},
                 {std::nanf(""), {1, 0, 0, 1}}};
    for (const Case& c : cases) {
        Color got = g.at(c.t);
        EXPECT_NEAR(got.r, c.want.r, 1e-5) << c.t;
        EXPECT_NEAR(got.g, c.want.g, 1e-5) << c.t;
        EXPECT_NEAR(got.b, c.want.b, 1e-5) << c.t;
        EXPECT_NEAR(got.a, c.want.a, 1e-5) << c.t;
    }
    // With no stops at all the answer is transparent black.
    EXPECT_EQ(Gradient{}.at(0.5f), (Color{0, 0, 0, 0}));
    // Equal offsets make a hard step.
    Gradient step{{{0, Color{0, 0, 0, 1}}, {0.5f, Color{0, 0, 0, 1}}, {0.5f, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 1}}}};
    // Each offset lies between two stops of equal colour, so the result is exact and needs no
    // tolerance.
    EXPECT_EQ(step.at(0.49f).r, 0.0f);
    EXPECT_EQ(step.at(0.51f).r, 1.0f);
}

TEST(Gradient, StripAndDiscPictures) {
    // White throughout, so alpha alone tells where along the gradient a pixel was taken.
    Gradient g{{{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}}};
    Image strip = linear_gradient_image(g, 5, 2);
    ASSERT_EQ(strip.width, 5);
    ASSERT_EQ(strip.height, 2);
    // Pixel x of a strip 5 wide stands at x / 4, so both end stops are hit exactly and pixel 2 is
    // at 0.5. The checks switch rows because the gradient runs along x alone.
    EXPECT_EQ(byte(strip.pixel(0, 1).a), 255);
    EXPECT_EQ(byte(strip.pixel(2, 0).a), 128);
    EXPECT_EQ(byte(strip.pixel(4, 1).a), 0);
    // A 128 disc: opaque at the centre, about half at half the radius, clear past the edge.
    Image disc = radial_gradient_image(g, 128);
    ASSERT_EQ(disc.width, 128);
    // With an even size the centre falls between pixels 63 and 64, so even the innermost pixel is
    // slightly off it and may be just under 255.
    EXPECT_GT(byte(disc.pixel(63, 63).a), 250);
    // Measured at pixel middles, this one is 32.5 from the centre, or 0.508 of the radius 64,
    // which gives about 125; the next is 31.5 away and gives about 129. Hence the tolerance of 2.
    EXPECT_NEAR(byte(disc.pixel(96, 64).a), 127, 2);
    EXPECT_NEAR(byte(disc.pixel(64, 32).a), 127, 2);
    EXPECT_EQ(byte(disc.pixel(0, 0).a), 0);
    EXPECT_LE(byte(disc.pixel(127, 64).a), 2);
    EXPECT_TRUE(radial_gradient_image(g, 0).empty());
    EXPECT_TRUE(linear_gradient_image(g, -3).empty());
}

TEST(Texture, KeepsCompletePixelsOnly) {
    Image broken(4, 4);
    // A 4 x 4 RGBA picture needs 64 bytes; with 10 left the size and the data disagree, and the
    // texture must come out empty but not null.
    broken.rgba.resize(10);
    EXPECT_TRUE(Texture::from_image(broken)->empty());
    auto t = Texture::from_image(sample_picture());
    EXPECT_EQ(t->width(), 5);
    EXPECT_FALSE(t->flipped());
    EXPECT_FALSE(t->premultiplied());
    EXPECT_TRUE(Texture::from_render_target(nullptr)->empty());
}

TEST(ShaderInclude, ExpandsKnownFilesAndMarksUnknownOnes) {
    // Three directives: an indented one with a known name, one with an unknown name and one with
    // no name.
    std::string out = Shader::expand_includes("a\n  #include \"lighting.glsl\"\nb\n#include \"nope.glsl\"\n#include\n");
    EXPECT_NE(out.find("vec3 light("), std::string::npos);
    // Visits the start of each line. The break at the bottom must come before the step: on a last
    // line without a newline, find gives npos, and npos + 1 wraps to 0 and would start over for
    // ever.
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        size_t start = out.find_first_not_of(" \t", at);
        EXPECT_NE(out.compare(start, 8, "#include"), 0) << "a directive left at " << at;
        if (out.find('\n', at) == std::string::npos) break;
    }
    // An unknown include becomes an #error line, so the GLSL compiler reports the missing name.
    EXPECT_NE(out.find("#error cannot include nope.glsl"), std::string::npos);
    EXPECT_NE(out.find("#error cannot include an unnamed file"), std::string::npos);
    EXPECT_EQ(out.substr(0, 2), "a\n");
    // The standard fragment stage takes its lighting from the same include.
    std::string standard = Shader::expand_includes(builtin_shader("standard.frag"));
    EXPECT_NE(standard.find("vec3 light("), std::string::npos);
    // The check above finds the definition, this one the call that uses it.
    EXPECT_NE(standard.find("light(albedo"), std::string::npos);
}
