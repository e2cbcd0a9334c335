#include "stage_picture.h"

#include <cmath>
#include <utility>

#include "sim/map.h"

namespace stage_picture {

namespace {

engine::Vec3 road_point(double d, double lane, float h) {
    const sim::Vec2 p = sim::Map::at(d, lane);
    return {float(p.x), h, float(p.y)};
}

bool sky(engine::Color c) { return c.b > 0.85f && c.b > c.r + 0.1f; }
bool asphalt(engine::Color c) {
    return std::fabs(c.r - c.g) < 0.06f && std::fabs(c.g - c.b) < 0.08f && c.g > 0.2f && c.g < 0.7f;
}
bool dash(engine::Color c) { return c.r > 0.5f && c.g > 0.5f && c.b < c.g - 0.08f; }
bool field(engine::Color c) { return c.g > c.r + 0.1f && c.g > c.b + 0.1f; }
// The first pad is a boost pad, teal (00cecb) under the light.
bool slab(engine::Color c) { return c.g > c.r + 0.4f && c.b > c.r + 0.4f; }

}  // namespace

std::unique_ptr<Picture> build(engine::Renderer& renderer, const std::string& assets_dir) {
    auto p = std::make_unique<Picture>();
    sim::Car& me = p->room.cars[0];
    me.bot = false;
    me.park = false;
    sim::Inputs inputs;
    sim::Input gas;
    gas.gas = true;
    inputs[0] = gas;
    for (int i = 0; i < 30; ++i) p->room.step(1.0 / 30.0, inputs);
    auto state = net::wire::decode(net::wire::personal(net::wire::world(p->room, 30), p->room.cars[0], {}), nullptr,
                                   true);
    p->decoded = state.has_value();
    if (state) p->state = std::move(*state);
    // This picture checks the valley: the room's other cars, bunched near the start, stand on the
    // road in front of the pad, so they are parked out of the frame (the vehicles have pictures
    // of their own).
    for (net::wire::CarView& c : p->state.cars)
        if (c.slot != p->state.id) c.park = true;

    p->stage = std::make_unique<View>(&renderer, assets_dir);
    p->stage->resize(WIDTH, HEIGHT);
    p->stage->enter();
    if (p->decoded) p->stage->draw_state(p->state, 1.0 / 60.0, false, 0.03, -1);
    // The chase rig has placed the camera behind the own car; look along the road at the first
    // pad from behind instead, with a wide lens, so the probes see the pad whatever the car did.
    const sim::Vec2 pad = p->room._pads[0];
    p->stage->camera->fov = 70.0f;
    p->stage->camera->transform =
        engine::Transform::looking_at(road_point(pad.x - 16, 0, 4.5f), road_point(pad.x + 2, 0, 0));
    return p;
}

std::vector<std::string> check(const Picture& picture, const engine::Image& image) {
    std::vector<std::string> failed;
    if (!picture.decoded || picture.state.cars.size() != 44) failed.push_back("the room's snapshot did not decode");
    const sim::Vec2 pad = picture.room._pads[0];
    // A dash starts every 8 road samples: one between the camera and the pad, else one past it.
    const double sample = sim::Map::LENGTH / 600;
    double dash_d = 0.0;
    for (const auto& [from, to] : {std::pair{pad.x - 10, pad.x - 4.5}, std::pair{pad.x + 5, pad.x + 16}}) {
        for (int k = 0; k < 75 && dash_d == 0.0; ++k) {
            const double centre = (8 * k + 1.5) * sample;
            if (centre >= from && centre <= to) dash_d = centre;
        }
        if (dash_d != 0.0) break;
    }
    struct Probe {
        const char* name;
        engine::Vec3 world;  // the zero vector: the pixel below instead
        int x, y;
        bool (*looks)(engine::Color);
    };
    const Probe probes[] = {
        {"sky", {}, WIDTH / 2, 6, sky},
        {"road", road_point(pad.x - 6, 4.5, 0.02f), 0, 0, asphalt},
        {"marking", road_point(dash_d, 0, 0.034f), 0, 0, dash},
        {"field", road_point(pad.x + 6, 11, 0), 0, 0, field},
        {"pad", road_point(pad.x, pad.y, 0.12f), 0, 0, slab},
    };
    const engine::Camera& camera = *picture.stage->camera;
    for (const Probe& p : probes) {
        int x = p.x, y = p.y;
        if (p.world.x != 0 || p.world.z != 0) {
            const engine::Vec2 px = camera.unproject_to_screen(p.world, {float(WIDTH), float(HEIGHT)});
            x = int(std::lround(px.x));
            y = int(std::lround(px.y));
        }
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT || image.width != WIDTH || image.height != HEIGHT) {
            failed.push_back(std::string(p.name) + " off the picture");
            continue;
        }
        const engine::Color c = image.pixel(x, y);
        if (!p.looks(c))
            failed.push_back(std::string(p.name) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                             "): " + std::to_string(int(c.r * 255)) + ", " + std::to_string(int(c.g * 255)) + ", " +
                             std::to_string(int(c.b * 255)));
    }
    return failed;
}

}  // namespace stage_picture
