// Textures in 3D materials, drawn off-screen and probed: orientation, filtering, wrap modes,
// mipmaps, pictures drawn at run time (render targets, canvas tiles), and custom shaders that
// sample texture parameters, read the second uv set and light through the shared include.

#include <gtest/gtest.h>

#include <vector>

#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/gfx/gradient.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"
#include "render_fixture.h"

using namespace engine;
using render_fixture::difference;
using render_fixture::quad;

namespace {

const Color RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1}, WHITE{1, 1, 1, 1};

Image picture(int w, int h, const std::vector<Color>& pixels) {
    Image img(w, h);
    for (size_t i = 0; i < pixels.size() && i * 4 < img.rgba.size(); ++i) {
        const Color& c = pixels[i];
        const float v[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k) img.rgba[i * 4 + size_t(k)] = uint8_t(std::lround(v[k] * 255));
    }
    return img;
}

std::shared_ptr<Material> textured(std::shared_ptr<Texture> t) {
    auto m = Material::unlit();
    m->albedo_texture = std::move(t);
    return m;
}

class TextureRender : public render_fixture::Scene3d {};

}  // namespace

TEST_F(TextureRender, PictureTopLeftIsUvOriginAndAlbedoMultiplies) {
    auto tex = Texture::from_image(picture(2, 2, {RED, GREEN, BLUE, WHITE}));
    tex->filter = TextureFilter::Nearest;
    auto m = textured(tex);
    add_quad(quad(-2, -2, 2, 2), m);
    Image img = draw();
    struct Case {
        int x, y;
        Color want;
    } cases[] = {{16, 16, RED}, {48, 16, GREEN}, {16, 48, BLUE}, {48, 48, WHITE}};
    for (const Case& c : cases) EXPECT_LT(difference(img.pixel(c.x, c.y), c.want), 2) << c.x << "," << c.y;
    // The albedo tints the picture; a null texture leaves the plain colour.
    m->albedo = Color{1, 1, 1, 1}.darkened(0.5f);
    EXPECT_LT(difference(draw().pixel(48, 48), Color{0.5f, 0.5f, 0.5f, 1}), 2);
    m->albedo_texture = nullptr;
    EXPECT_LT(difference(draw().pixel(16, 16), Color{0.5f, 0.5f, 0.5f, 1}), 2);
}

TEST_F(TextureRender, WrapModesBeyondTheEdge) {
    // u runs 0..2 across the view over a red | green picture; probes at u = 0.25, 0.75, 1.25, 1.75.
    struct Case {
        TextureWrap wrap;
        Color want[4];
    } cases[] = {{TextureWrap::Repeat, {RED, GREEN, RED, GREEN}},
                 {TextureWrap::Clamp, {RED, GREEN, GREEN, GREEN}},
                 {TextureWrap::Mirror, {RED, GREEN, GREEN, RED}}};
    auto tex = Texture::from_image(picture(2, 1, {RED, GREEN}));
    tex->filter = TextureFilter::Nearest;
    add_quad(quad(-2, -2, 2, 2, {0, 0}, {2, 1}), textured(tex));
    for (const Case& c : cases) {
        tex->wrap = c.wrap;
        Image img = draw();
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(difference(img.pixel(8 + 16 * i, 32), c.want[i]), 2) << int(c.wrap) << " probe " << i;
    }
}

TEST_F(TextureRender, MipmapsAverageAFinePatternFarAway) {
    // A 64 x 64 one-pixel checker drawn 8 pixels wide: mipmapped it is an even grey, without
    // mipmaps each pixel picks one texel.
    std::vector<Color> checker;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker.push_back((x + y) % 2 ? WHITE : Color{0, 0, 0, 1});
    auto tex = Texture::from_image(picture(64, 64, checker));
    tex->filter = TextureFilter::Nearest;
    add_quad(quad(-2, -2, 2, 2), textured(tex));
    Image plain = draw(8, 8);
    float v = plain.pixel(3, 3).r;
    EXPECT_TRUE(v < 3.0f / 255 || v > 252.0f / 255) << v * 255;
    // Turned on after the first upload: the levels are built then.
    tex->mipmaps = true;
    tex->filter = TextureFilter::Linear;
    Image mipped = draw(8, 8);
    EXPECT_NEAR(mipped.pixel(3, 3).r * 255, 128, 12);
    EXPECT_NEAR(mipped.pixel(5, 2).r * 255, 128, 12);
}

TEST_F(TextureRender, RenderTargetAndCanvasTileShowUpright) {
    // A render target: red over blue, drawn by a second scene.
    Node other("Other");
    auto* cam = other.add<Camera>("Cam");
    cam->projection = Projection::Orthographic;
    cam->size = 4;
    cam->transform = Transform::at({0, 0, 5});
    auto red = Material::unlit(), blue = Material::unlit();
    red->albedo = RED;
    blue->albedo = BLUE;
    auto top = quad(-2, 0, 2, 2), bottom = quad(-2, -2, 2, 0);
    top->set_material(0, red);
    bottom->set_material(0, blue);
    other.add<MeshNode>("Top", top);
    other.add<MeshNode>("Bottom", bottom);
    auto target = std::make_shared<RenderTarget>(32, 32);
    ASSERT_TRUE(target->ok());
    renderer->render_to(*target, other, *cam);

    // A canvas tile: a half-transparent green band over an opaque white one, premultiplied inside.
    auto tile = std::make_shared<CanvasTile>();
    ASSERT_TRUE(tile->resize(32, 32));
    CanvasGl canvas;
    ASSERT_TRUE(canvas.begin(*tile));
    const Vec2 upper[4] = {{0, 0}, {32, 0}, {32, 16}, {0, 16}}, lower[4] = {{0, 16}, {32, 16}, {32, 32}, {0, 32}};
    canvas.polygon(upper, Color{0, 1, 0, 0.5f});
    canvas.polygon(lower, WHITE);
    canvas.end();

    auto from_target = Texture::from_render_target(target);
    auto from_tile = Texture::from_canvas_tile(tile);
    EXPECT_TRUE(from_target->flipped());
    EXPECT_TRUE(from_tile->premultiplied());
    EXPECT_EQ(from_tile->width(), 32);
    auto left = textured(from_target);
    add_quad(quad(-2, -2, 0, 2), left);
    auto glass = textured(from_tile);
    glass->blend = Blend::Alpha;
    add_quad(quad(0, -2, 2, 2), glass);
    Image img = draw();
    EXPECT_LT(difference(img.pixel(16, 8), RED), 2);
    EXPECT_LT(difference(img.pixel(16, 56), BLUE), 2);
    // Straight green at half cover over black: half green, not a quarter (premultiplied twice).
    EXPECT_LT(difference(img.pixel(48, 8), Color{0, 0.5f, 0, 1}), 4);
    EXPECT_LT(difference(img.pixel(48, 56), WHITE), 2);

    // A canvas picture made from pixels: premultiplied, rows top to bottom.
    auto canvas_picture = CanvasImage::from_image(picture(1, 2, {Color{1, 0, 0, 0.5f}, GREEN}));
    auto from_picture = Texture::from_canvas_image(canvas_picture);
    EXPECT_TRUE(from_picture->premultiplied());
    EXPECT_FALSE(from_picture->flipped());
    from_picture->filter = TextureFilter::Nearest;
    left->albedo_texture = from_picture;
    left->blend = Blend::Alpha;
    img = draw();
    EXPECT_LT(difference(img.pixel(16, 8), Color{0.5f, 0, 0, 1}), 4);
    EXPECT_LT(difference(img.pixel(16, 56), GREEN), 2);
}

TEST_F(TextureRender, CustomShaderLightsLikeTheStandardOneAndSamplesItsTextures) {
    renderer->environment.sun_enabled = true;
    renderer->environment.sun_direction = Vec3{0.3f, 0.5f, 1.0f};
    renderer->environment.ambient_energy = 0.3f;
    renderer->environment.fog_enabled = true;
    renderer->environment.fog_density = 0.05f;
    // The custom shader picks its albedo from a two-texel ramp by the second uv set.
    const Color ORANGE = Color::hex(0xe07030), TEAL = Color::hex(0x2090a0);
    auto ramp = Texture::from_image(picture(2, 1, {ORANGE, TEAL}));
    ramp->filter = TextureFilter::Nearest;
    auto custom = Material::lit();
    custom->shader = Shader::from_source("", R"glsl(
#include "lighting.glsl"
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv2;
uniform sampler2D ramp;
out vec4 o_color;
void main() {
    vec3 albedo = to_linear(texture(ramp, vec2(v_uv2.x, 0.5)).rgb);
    vec3 c = light(albedo, normalize(v_normal), v_world, 1.0, 0.0);
    o_color = vec4(to_srgb(fog(c, v_world)), 1.0);
}
)glsl");
    custom->set_param("ramp", ramp);
    for (int row = 0; row < 2; ++row) {
        float y0 = row == 0 ? 0.0f : -2.0f;
        auto mesh = quad(-2, y0, 0, y0 + 2);
        mesh->surface(0).uvs2.assign(4, {row == 0 ? 0.25f : 0.75f, 0});
        mesh->changed();
        add_quad(mesh, custom);
        auto standard = Material::lit();
        standard->albedo = row == 0 ? ORANGE : TEAL;
        add_quad(quad(0, y0, 2, y0 + 2), standard);
    }
    Image img = draw();
    ASSERT_TRUE(renderer->error().empty()) << renderer->error();
    for (int y : {16, 48}) {
        Color mine = img.pixel(16, y), theirs = img.pixel(48, y);
        EXPECT_GT(theirs.r + theirs.g + theirs.b, 0.2f);
        EXPECT_LT(difference(mine, theirs), 2) << "row " << y;
    }
    EXPECT_GT(img.pixel(16, 16).r, img.pixel(16, 48).r);  // the two rows read different texels
}

TEST_F(TextureRender, AnUnknownIncludeFailsToCompileAndSaysWhich) {
    auto m = Material::unlit();
    m->shader = Shader::from_source("", "#include \"missing.glsl\"\nout vec4 o_color;\nvoid main() { o_color = vec4(1.0); }\n");
    add_quad(quad(-2, -2, 2, 2), m);
    Image img = draw();
    EXPECT_LT(img.pixel(32, 32).r, 1.0f / 255);
    EXPECT_NE(renderer->error().find("missing.glsl"), std::string::npos) << renderer->error();
}
