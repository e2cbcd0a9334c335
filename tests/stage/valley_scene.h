#pragma once
// The valley alone, seen from the road behind the first boost pad, and the places in the picture
// whose colours are known: sky, asphalt, a red and an ivory kerb block, the field and the pad.
// Shared by the native rendering test and the browser page.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/camera.h"
#include "engine/gfx/image.h"
#include "engine/gfx/node.h"
#include "stage/valley.h"

namespace valley_scene {

constexpr int WIDTH = 480, HEIGHT = 300;

struct Scene {
    engine::Node root{"Root"};
    Valley* valley = nullptr;
    engine::Camera* camera = nullptr;
};

// assets_dir holds scenery/meshes/.
std::unique_ptr<Scene> build(const std::string& assets_dir);
// One line per probe that does not show what it should; mode names the picture in the lines.
std::vector<std::string> check(const Scene& scene, const engine::Image& picture, const std::string& mode);

}  // namespace valley_scene
