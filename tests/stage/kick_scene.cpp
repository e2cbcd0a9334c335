#include "kick_scene.h"

#include <cmath>
#include <cstdio>

#include "sim/map.h"

namespace kick_scene {

namespace {

constexpr double ROAD_D = 60.0;

double smooth(double a, double b, double x) {
    const double s = std::fmin(1.0, std::fmax(0.0, (x - a) / (b - a)));
    return s * s * (3.0 - 2.0 * s);
}

// A world point's height in eye space under view matrix m.
double eye_height(const engine::Mat4& m, engine::Vec3 p) { return (m * engine::Vec4{p.x, p.y, p.z, 1}).y; }

}  // namespace

net::wire::FrameState alone() {
    net::wire::FrameState s;
    s.id = 0;
    s.cars.resize(44);
    for (int i = 0; i < 44; ++i) {
        s.cars[size_t(i)].slot = i;
        s.cars[size_t(i)].park = i != 0;
    }
    s.houses = std::make_shared<std::vector<sim::Site>>();
    return s;
}

std::unique_ptr<Scene> build(engine::Renderer& renderer, const std::string& assets_dir, double distance,
                             bool walking) {
    auto scene = std::make_unique<Scene>();
    scene->state = alone();
    net::wire::FrameState& s = scene->state;
    const sim::Map map;  // the road's samples are baked by the first map of the process
    const sim::Vec2 at = sim::Map::at(ROAD_D), ahead = sim::Map::at(ROAD_D + 1.0);
    sim::Vec2 forward = ahead - at;
    forward = forward / forward.length();
    net::wire::CarView& me = s.cars[0];
    me.kind = 3;
    me.pos = at;
    me.yaw = std::atan2(-forward.x, -forward.y);
    me.walk = walking;
    me.foot = at;
    scene->blast.id = 5;
    // Ahead and to the right, where the car does not hide it from the chase camera.
    const sim::Vec2 right{-forward.y, forward.x};
    scene->blast.pos = at + (forward * std::cos(0.8) + right * std::sin(0.8)) * distance;
    scene->blast.z = 0.4;
    s.impacts.push_back(scene->blast);

    scene->stage = std::make_unique<View>(&renderer, assets_dir);
    scene->stage->resize(WIDTH, HEIGHT);
    scene->stage->enter();
    return scene;
}

Sample frame(Scene& scene, engine::Renderer& renderer, engine::RenderTarget* target) {
    View& v = *scene.stage;
    v.draw_state(scene.state, DT, false, 0.0, -1);
    renderer.render(v, *v.camera, WIDTH, HEIGHT, target);
    Sample out;
    out.offset = v.camera->v_offset;
    // The same point in eye space without the offset and as the frame's view matrix has it.
    const engine::Transform node = v.camera->global_transform();
    const engine::Vec3 ahead = node.origin - node.basis.z * 20.0f;
    out.view_shift = eye_height(engine::Mat4::from(node.inverse()), ahead) - eye_height(renderer.draw_list().view, ahead);
    return out;
}

double expected(double age, double distance) {
    if (age > 0.245) return 0.0;
    return 0.132 * std::sin(39.0 * age) * std::exp(-14.0 * age) * (1.0 - smooth(1.0, 9.0, distance));
}

std::vector<std::string> check(engine::Renderer& renderer, const std::string& assets_dir) {
    struct Case {
        const char* name;
        double distance;
        bool walking;
    };
    const Case cases[] = {{"at the car", 0.5, false}, {"5 m off", 5.0, false}, {"past 9 m", 9.5, false},
                          {"on foot", 0.5, true}};
    std::vector<std::string> failed;
    char line[200];
    for (const Case& c : cases) {
        auto scene = build(renderer, assets_dir, c.distance, c.walking);
        double peak = 0.0;
        for (int k = 1; k <= 18; ++k) {
            Sample got = frame(*scene, renderer);
            const double age = k * DT;
            const double want = c.walking ? 0.0 : expected(age, c.distance);
            peak = std::fmax(peak, std::fabs(got.offset));
            if (std::fabs(got.offset - want) > 2e-5 || std::fabs(got.view_shift - want) > 2e-4) {
                std::snprintf(line, sizeof line, "%s, frame %d (%.4f s): offset %.6f, view %.6f, want %.6f", c.name,
                              k, age, got.offset, got.view_shift, want);
                failed.push_back(line);
            }
        }
        // A case that kicks at all must kick visibly: the table's formula alone could be all zeros.
        if (!c.walking && c.distance < 9.0 && peak < 0.02) {
            std::snprintf(line, sizeof line, "%s: the camera never kicked (peak %.6f)", c.name, peak);
            failed.push_back(line);
        }
    }
    return failed;
}

}  // namespace kick_scene
