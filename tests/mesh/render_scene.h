#pragma once
// The rendering check scene, drawn natively (EGL or Xvfb) and in the browser (WebGL2): mesh-kit
// shapes lit, unlit, mirrored, transparent, instanced and fogged under a perspective and an
// orthographic camera, with the pixels where known colours must show. Expected colours are worked
// out here from the scene's own numbers with the renderer's documented lighting formula.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/image.h"
#include "engine/gfx/node.h"

namespace scene_check {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr float ORTHO_RENDER_SCALE = 0.5f;  // the orthographic view also checks the upscaled path

struct Probe {
    std::string name;
    int view = 0;  // 0 perspective, 1 orthographic
    int x = 0;
    int y = 0;  // pixel, rows from the top
    engine::Color expected;
    float tolerance = 5.0f / 255.0f;
};

struct Scene {
    std::unique_ptr<engine::Node> root;
    engine::Camera* perspective = nullptr;
    engine::Camera* orthographic = nullptr;
    engine::Environment environment;
    std::vector<Probe> probes;
};

Scene build();
// One line per probe that does not match: "name: got (r, g, b) want (r, g, b)" in 0-255.
std::vector<std::string> check(const Scene& scene, const engine::Image& perspective, const engine::Image& orthographic);
// [{"name":..,"view":..,"x":..,"y":..,"r":..,"g":..,"b":..,"tolerance":..}, ...] with 0-255 values.
std::string probes_json(const Scene& scene);

}  // namespace scene_check
