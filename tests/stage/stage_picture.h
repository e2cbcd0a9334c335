#pragma once
// The stage's check picture, drawn natively (EGL) and in the browser (WebGL2): a real room stepped
// for a second with slot 0 on the gas, its snapshot decoded as the client decodes it, drawn by
// the stage over the valley from behind the first pad, with the pixels where sky, road, markings,
// field and the pad must show.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/image.h"
#include "engine/gfx/renderer.h"
#include "net/wire.h"
#include "sim/room.h"
#include "stage/view.h"

namespace stage_picture {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

struct Picture {
    sim::Room room;
    net::wire::FrameState state;
    std::unique_ptr<View> stage;
    bool decoded = false;
};

// The stage on this renderer, one frame state drawn, the camera placed; assets_dir holds
// scenery/meshes/.
std::unique_ptr<Picture> build(engine::Renderer& renderer, const std::string& assets_dir);
// One line per probe that does not hold: "name at (x, y): r, g, b" or "name off the picture".
std::vector<std::string> check(const Picture& picture, const engine::Image& image);

}  // namespace stage_picture
