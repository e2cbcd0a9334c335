/*
 * Sets up one fixed view of the valley and judges a picture of it by colour at a few known places.
 * The scene's root owns the valley and the camera, so the plain pointers beside it last only as
 * long as the scene. The check sends road positions through that same camera to find their pixels,
 * so the picture must have been drawn with the camera where it now stands. An empty result means
 * that every probe passed.
 */
#include "valley_scene.h"

#include <cmath>
#include <optional>

#include "town/props.h"
#include "sim/map.h"

namespace valley_scene {

namespace {

// Mean of the 3 by 3 pixels around a point, so one odd pixel counts only a ninth. The point needs
// a pixel of room on each side, which check makes sure of.
engine::Color average(const engine::Image& img, engine::Vec2 at) {
    float r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const engine::Color c = img.pixel(int(at.x) + dx, int(at.y) + dy);
            r += c.r, g += c.g, b += c.b;
        }
    return {r / 9, g / 9, b / 9, 1};
}

std::string show(engine::Color c) {
    return "(" + std::to_string(int(c.r * 255)) + ", " + std::to_string(int(c.g * 255)) + ", " +
           std::to_string(int(c.b * 255)) + ")";
}

// The colour tests are plain function pointers, so their lambdas cannot capture anything.
struct Probe {
    const char* what;
    std::optional<engine::Vec3> world;  // none: the top middle of the picture
    bool (*is)(engine::Color);
};

}  // namespace

std::unique_ptr<Scene> build(const std::string& assets_dir) {
    auto scene = std::make_unique<Scene>();
    auto valley = std::make_unique<Valley>();
    valley->build(0, std::make_shared<scenery::Props>(assets_dir));
    valley->animate(0.0);
    // The move empties the local pointer, so the valley is reached through the scene from here on.
    scene->valley = static_cast<Valley*>(scene->root.add_child(std::move(valley)));
    const Track::Pad pad = scene->valley->pads[0];
    scene->camera = scene->root.add<engine::Camera>("Cam");
    scene->camera->fov = 60;
    // The eye is 16 m before the pad and 4.5 m up, looking at the road 6 m past it.
    const engine::Vec3 eye = scene->valley->frame(pad.d - 16).xform({0, 4.5f, 0});
    scene->camera->transform = engine::Transform::looking_at(eye, scene->valley->frame(pad.d + 6).xform({0, 0, 0}));
    return scene;
}

std::vector<std::string> check(const Scene& scene, const engine::Image& picture, const std::string& mode) {
    const Valley& v = *scene.valley;
    const Track::Pad pad = v.pads[0];
    const double step = sim::Map::LENGTH / Track::N;
    // Kerb blocks: red over frames 4k to 4k + 2, ivory over 4k + 2 to 4k + 4.
    const int k = int((pad.d - 8) / step) / 4 * 4;
    // k is rounded down to a multiple of four to start a red block: 37 becomes 36, so red is
    // probed at frame 37 and ivory at 39, each in the middle of its block.
    const Probe probes[] = {
        {"sky", std::nullopt, [](engine::Color c) { return c.b > c.r + 0.1f && c.b > c.g; }},
        {"asphalt", v.frame(pad.d - 7).xform({3.0f, 0, 0}),
         [](engine::Color c) {
             return std::fabs(c.r - c.g) < 0.08f && std::fabs(c.g - c.b) < 0.1f && c.g > 0.15f && c.g < 0.65f;
         }},
        {"red kerb", v.frame((k + 1) * step).xform({-7.8f, 0.04f, 0}),
         [](engine::Color c) { return c.r > c.g + 0.3f && c.r > c.b + 0.2f; }},
        {"ivory kerb", v.frame((k + 3) * step).xform({-7.8f, 0.04f, 0}),
         [](engine::Color c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.6f; }},
        {"field", v.frame(pad.d + 4).xform({16.0f, -0.05f, 0}),
         [](engine::Color c) { return c.g > c.r + 0.08f && c.g > c.b + 0.15f; }},
        {"boost pad", v.frame(pad.d - 1.2).xform({float(pad.x) + 1.0f, 0.065f, 0}),
         [](engine::Color c) { return c.g > c.r + 0.35f && c.b > c.r + 0.35f; }},
    };
    std::vector<std::string> failures;
    const engine::Vec2 viewport{float(picture.width), float(picture.height)};
    for (const Probe& p : probes) {
        const engine::Vec2 px =
            p.world ? scene.camera->unproject_to_screen(*p.world, viewport) : engine::Vec2{viewport.x / 2, 3};
        // Written as a negated range so that a coordinate that is not a number is refused too. At
        // a width of 480 the last column read is 478.
        if (!(px.x > 1 && px.y > 1 && px.x < viewport.x - 2 && px.y < viewport.y - 2)) {
            failures.push_back(mode + " " + p.what + ": off the picture");
            continue;
        }
        const engine::Color c = average(picture, px);
        if (!p.is(c)) failures.push_back(mode + " " + p.what + ": " + show(c));
    }
    return failures;
}

}  // namespace valley_scene
