/*
 * Renders a still picture and a sheet of animation frames for each weapon slug in PULSES, or just
 * for the slugs named after the output folder; foot_burst gets only the sheet. run opens and
 * lights one Studio, then for each slug lets setup build the model and frame the camera, pose
 * arrange every frame and save write the WebP files. A Shoot carries the nodes and the framing
 * from setup to pose. The still is taken before the first pose, while the model is at rest, and
 * frames must be posed in rising order because rider and pod are ticked from one to the next.
 */
#include "render_modules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "vehicles/auto_pod.h"
#include "vehicles/comets.h"
#include "mesh/kit_axes.h"
#include "engine/gfx/image_ops.h"
#include "engine/gfx/image_write.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/omni_light.h"
#include "figures/pose.h"
#include "figures/rider_rig.h"
#include "figures/tracers.h"
#include "net/files.h"
#include "sim/modules.h"
#include "studio.h"

namespace tools::render_modules {

namespace mod = sim::modules;
using engine::Basis;
using engine::Color;
using engine::Node;
using engine::Transform;
using engine::Vec3;

namespace {

constexpr int SAMPLES = 4;
constexpr int SUPERSAMPLE = 2;
// How far colour bleeds under the transparent margin before the picture is halved.
constexpr int BLEED = 3;
// save refuses a picture whose visible part is narrower than this, which catches an empty render.
constexpr int MIN_VISIBLE_WIDTH = 32;
constexpr double DT = 1.0 / FPS;
constexpr float CAMERA_DISTANCE = 10.0f;

// direction points from the model to the camera and its length does not matter, as setup
// normalises it; roll then turns the camera about its view axis, in radians.
struct Look {
    Vec3 direction;
    float roll;
};

// The model each slug shows: a rider's gun (kind, tier of seat 0) or a roof pod (module code).
struct Model {
    int kind = 0;
    int tier = 0;
    int code = -1;  // TURRET or ROCKET for a pod
};

Model model_of(std::string_view slug) {
    if (slug == "p1") return {15, 0};
    if (slug == "p2") return {15, 1};
    if (slug == "p3") return {15, 2};
    if (slug == "compact") return {3, 3};
    if (slug == "rapid") return {31, 3};
    if (slug == "turret") return {24, 0, mod::TURRET};
    if (slug == "rocket") return {55, 0, mod::ROCKET};
    return {15, 3};  // burst, foot_burst
}

Look look_of(std::string_view slug) {
    if (slug == "burst" || slug == "foot_burst") return {{1, 0.41f, -0.49f}, -0.33f};
    if (slug == "rapid") return {{1, 0.48f, -0.77f}, -0.33f};
    if (slug == "rocket") return {{0.78f, 0.68f, -0.81f}, -0.33f};
    if (slug == "turret") return {{0.53f, 0.24f, -1.0f}, -0.11f};
    return {{1, 0.37f, -0.43f}, -0.33f};
}

bool pistol_like(std::string_view slug) { return slug == "p1" || slug == "p2" || slug == "p3" || slug == "compact"; }

float smooth(double a, double b, double x) { return float(figures::smooth(a, b, x)); }

// Everything made for one slug; the sample and the rider leave the studio with it.
struct Shoot {
    // The pointers own nothing: the nodes belong to the studio's world until run removes them.
    // Either rider or pod is set, not both, and gun and flare can stay null, so pose checks them.
    const Pulse* pulse = nullptr;
    Model model;
    Node* sample = nullptr;
    figures::Crew* rider = nullptr;
    engine::MeshNode* gun = nullptr;
    art::AutoPod* pod = nullptr;
    art::Comets* comets = nullptr;
    engine::MeshNode* flare = nullptr;
    engine::MeshNode* streak = nullptr;
    engine::OmniLight* glint = nullptr;
    Basis orientation;  // the camera's
    float span = 1.0f;
    float size = 1.0f;
    Vec3 centre;
    Basis base;  // the pod head's rest orientation

    bool rocket() const { return model.code == mod::ROCKET; }
};

void each_shown_mesh(const Node& node, const Transform& parent, const std::function<void(const engine::Mesh&, const Transform&)>& fn) {
    // A hidden node drops its whole subtree, so hidden parts do not widen the framing.
    if (!node.visible) return;
    const Transform world = parent * node.transform;
    if (auto* m = dynamic_cast<const engine::MeshNode*>(&node); m && m->mesh) fn(*m->mesh, world);
    for (const auto& child : node.children()) each_shown_mesh(*child, world, fn);
}

void setup(Studio& studio, Shoot& s) {
    s.sample = studio.world.add<Node>("Sample");
    const Look look = look_of(s.pulse->slug);
    const Transform eye = Transform::looking_at(look.direction.normalized() * CAMERA_DISTANCE, {});
    s.orientation = eye.basis * art::axes::rz(look.roll);
    studio.camera->transform = {s.orientation, eye.origin};

    if (s.model.code >= 0) {
        s.pod = s.sample->add<art::AutoPod>();
        s.pod->setup(s.model.kind, 0, s.model.code);
        s.pod->transform = {};
        if (!s.rocket() && s.pod->_plinth) s.pod->_plinth->mesh = art::AutoPod::_pedestal(true);
        s.flare = s.pod->_spark;
        s.base = s.pod->_head->transform.basis;
        if (s.rocket()) {
            s.pod->magazine(1.0f, false);
            s.comets = s.sample->add<art::Comets>();
        }
    } else {
        s.rider = studio.world.add<figures::Crew>();
        s.rider->setup(0, s.model.kind, s.model.tier, 2);
        if (s.rider->_prop && s.rider->_prop->parent()) {
            // Moves the gun node from the rider to the sample, so the gun alone is framed and
            // posed.
            s.gun = static_cast<engine::MeshNode*>(
                s.sample->add_child(s.rider->_prop->parent()->remove_child(s.rider->_prop)));
            s.gun->transform = {};
            std::shared_ptr<engine::Material> source =
                s.gun->mesh && s.gun->mesh->surface_count() > 0 ? s.gun->mesh->material(0) : nullptr;
            // A copy, so that the glow leaves the mesh's own material as it was; without a source
            // surface a plain lit material takes its place.
            auto glow = source ? std::make_shared<engine::Material>(*source) : engine::Material::lit();
            glow->emission = Color::hex(0x688aaa);
            glow->emission_energy = pistol_like(s.pulse->slug) ? 0.282f : 0.13f;
            s.gun->material_override = glow;
            if (s.rider->_rotor) s.rider->_rotor->material_override = glow;
            s.flare = s.rider->_status;
        }
        // Hidden, not removed: pose still calls its tick and fire.
        s.rider->visible = false;
    }

    // Framing: the rectangle of every shown vertex in the camera's turned frame.
    const Basis to_view = s.orientation.inverse();
    // Infinite starts let the first vertex set all four sides. If nothing is shown, x1 stays below
    // x0 and the defaults of 1 for span and size remain.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    each_shown_mesh(*s.sample, {}, [&](const engine::Mesh& mesh, const Transform& world) {
        for (int i = 0; i < mesh.surface_count(); ++i)
            for (const Vec3& p : mesh.surface(i).positions) {
                const Vec3 v = to_view * world.xform(p);
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
            }
    });
    if (x1 >= x0 && y1 >= y0) {
        const float w = x1 - x0, h = y1 - y0;
        s.span = std::max(w, h);
        // size is the height of the view, so the width is converted through the still's
        // proportions and the larger need wins, plus a 13 % margin. In a 2:1 still, a model 3 wide
        // and 1 high needs max(1, 1.5) * 1.13 = 1.695.
        s.size = std::max(h, w * float(STILL_HEIGHT) / float(STILL_WIDTH)) * 1.13f;
        // The middle goes back from view to world axes; the camera looks along its own -z, so a z
        // of CAMERA_DISTANCE keeps it that far in front of the origin.
        s.centre = s.orientation * Vec3{(x0 + x1) / 2, (y0 + y1) / 2, CAMERA_DISTANCE};
    }
    studio.camera->transform.origin = s.centre;
    studio.camera->size = s.size;

    // Added after the measuring, so neither the streak nor the light counts in the framing.
    s.streak = s.sample->add<engine::MeshNode>("Streak", figures::Tracers::_streak());
    s.streak->visible = false;
    s.glint = s.sample->add<engine::OmniLight>("Glint");
    s.glint->color = Color::hex(0xffb747);
    s.glint->range = 0.94f * s.span;
    s.glint->energy = 0;
}

void pose(Studio& studio, Shoot& s, int k) {
    const Pulse& pulse = *s.pulse;
    const double t = k;
    const bool active = std::find(pulse.frames.begin(), pulse.frames.end(), k) != pulse.frames.end();
    const int e = since_shot(pulse, k);
    const float m = float(motion(pulse, k));
    // Recoil by frames since the shot: strongest one frame after it, and slightly negative on the
    // fifth as the gun swings past its rest.
    static constexpr float KICK[] = {0.51f, 0.94f, 0.46f, 0.093f, -0.061f};
    const float kick = e < 5 ? KICK[e] : 0.0f;
    const float span = s.span;

    const float zoom = s.rocket() ? 0.23f : 0.15f;
    // A larger size shows more, so the view widens by up to 15 % (23 % for the rocket) while the
    // model moves, and returns as m falls to 0.
    studio.camera->size = s.size * (1 + zoom * m);
    const Vec3 drift = s.rocket() ? Vec3{0.054f, -0.031f, 0} : Vec3{0.063f, 0.028f, 0};
    studio.camera->transform.origin = s.centre + s.orientation * drift * (m * span);

    if (s.rider && s.gun) {
        s.rider->tick(DT, t * DT, 0);
        if (active) s.rider->fire({0, -1});
        // The rider's tick and shot carry the gun to its hand: here it stays where it was framed.
        s.gun->transform = {};
        const float recoil = pulse.slug == "rapid" ? 0.049f : 0.092f;
        s.sample->transform = {figures::euler(kick * recoil, float(0.069 * m * std::sin(0.29 * t)),
                                              float(0.013 * m * std::sin(0.71 * t))),
                               Vec3{0, 0.019f, 0.053f * kick} * (span * m)};
        if (s.flare) s.flare->transform.basis = art::axes::rz(float(0.87 * t)).scaled(Vec3{1, 1, 1} * (0.78f * span));
    }
    if (s.pod) {
        s.pod->tick(float(DT), true);
        const float swing = s.rocket() ? 0.026f : 0.23f;
        const float angle = float(swing * std::sin(0.34 * t) * m);
        const float pitch = float(0.15 + m * (0.056 * std::cos(0.46 * t) + (s.rocket() ? 0.092 : 0.0)));
        // The k == 10 here, the k >= 10 below and the rocket's frames {2, 10} in PULSES belong
        // together: the first shot uses side 0, the second side 1. Change all three at once.
        if (active) s.pod->fire({-std::sin(angle), -std::cos(angle)}, pitch, s.rocket() ? (k == 10 ? 1 : 0) : -1);
        // Set after tick and fire, so this pose holds whatever they do to the head. The rotation
        // from euler has no scale of its own, hence _size; at m = 0 the rest basis returns.
        s.pod->_head->transform.basis =
            m > 0 ? figures::euler(pitch, angle, 0).scaled({s.pod->_size, s.pod->_size, s.pod->_size}) : s.base;
    }
    if (s.rocket() && s.comets) {
        s.comets->begin(float(DT), {});
        const bool right = k >= 10;
        s.pod->magazine(right ? smooth(12, 22, t) : 1.0f, k >= 2 && !right);
        if (e <= 4) {
            art::RocketPath path;
            path.direction = (-s.pod->_head->global_transform().basis.z).normalized();
            const Node* missile = s.pod->_pair[right ? 1 : 0];
            // The rocket speeds up: it is 0.08 ahead on the frame of the shot, then 0.578, 1.292,
            // 2.222 and 3.368, after which it is no longer drawn.
            const float ahead = 0.08f + 0.39f * float(e) + 0.108f * float(e * e);
            path.tip = (missile ? missile->global_position() : s.pod->global_position()) + path.direction * ahead;
            path.smoke = path.tip - path.direction * 1.12f;
            s.comets->draw_one(path, 1.0f);
        }
        s.comets->finish();
    }

    if (s.flare) s.flare->visible = active;
    // The flare's place in the sample's own axes, since glint and streak are children of the
    // sample; without a flare it is the sample's origin.
    const Transform in_sample = s.sample->global_transform().inverse() *
                                (s.flare ? s.flare->global_transform() : s.sample->global_transform());
    s.glint->transform.origin = in_sample.origin + Vec3{0.08f, 0.14f, -0.095f} * span;
    s.glint->energy = active ? 0.93f * span * span : e == 1 ? 0.22f * span * span : 0.0f;
    if (!s.rocket()) {
        s.streak->visible = e <= 1;
        if (e <= 1) {
            const Vec3 forward = (-in_sample.basis.z).normalized();
            // The second frame's streak is thinner, shorter and further out: it covers 0.328 to
            // 0.498 of the span, the first 0.03 to 0.267.
            const float width = (e == 0 ? 0.018f : 0.008f) * span;
            const float length = (e == 0 ? 0.237f : 0.17f) * span;
            const float start = (e == 0 ? 0.03f : 0.328f) * span;
            // The mesh runs from its tail at z = -1 to its tip at z = 0: the tip leads.
            s.streak->transform = {art::axes::looking(-forward).scaled({width, width, length}),
                                   in_sample.origin + forward * (start + length)};
        }
    }
}

engine::Image take(Studio& studio, int width, int height) {
    engine::Image picture = studio.picture();
    // Colour must spread into the transparent margin before the scaling, or its averaging would
    // mix in the empty pixels' colour and leave a fringe.
    engine::image_ops::bleed(picture, BLEED);
    return engine::image_ops::scale_bilinear(picture, width, height);
}

bool save(const engine::Image& image, const std::string& folder, const std::string& stem, float quality,
          std::ostream& out, std::ostream& err) {
    const std::vector<uint8_t> bytes = engine::image_write::webp(image, quality);
    const bool visible = engine::image_ops::visible_box(image).width >= MIN_VISIBLE_WIDTH;
    if (bytes.empty() || !visible ||
        !net::files::write_atomic(net::files::join(folder, stem + ".webp"),
                                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                  {true, 0644})) {
        err << "Failed to render " << stem << "\n";
        return false;
    }
    out << stem << " (" << image.width << ", " << image.height << ") " << bytes.size() << "\n";
    return true;
}

void set_lights(Studio& studio) {
    studio.set_ambient(Color::hex(0xd4e4ff), 0.42f);
    studio.camera->far = 24.0f;
    studio.add_light({0.38f, 1.0f, -0.74f}, Color::hex(0xfff3dc), 1.07f);
    studio.add_light({1.0f, 0.15f, 0.42f}, Color::hex(0xbedaff), 0.62f);
    studio.add_light({-0.84f, 0.58f, 0.74f}, Color::hex(0xaffbff), 1.28f);
    studio.add_light({0.73f, -0.84f, 0.79f}, Color::hex(0x83ccff), 0.61f);
}

}  // namespace

// For each slug, the frames on which a shot falls. The list is static, so the Pulse pointer in a
// Shoot stays valid.
const std::vector<Pulse>& PULSES() {
    static const std::vector<Pulse> list = {
        {"p1", {2}},
        {"p2", {2}},
        {"p3", {2}},
        {"compact", {2, 4, 6, 8, 10, 12}},
        {"burst", {2, 4, 5, 7}},
        {"rapid", {2, 3, 5, 6, 8, 9, 10, 12, 13, 15, 16, 17}},
        {"turret", {2, 10, 17}},
        {"rocket", {2, 10}},
        {"foot_burst", {2, 4, 5}},
    };
    return list;
}

// For burst, frame 6 gives 6 - 5 = 1, while frame 1 gives 100, a value past all the limits pose
// tests against.
int since_shot(const Pulse& pulse, int frame) {
    int last = -1;
    for (int f : pulse.frames)
        if (f <= frame) last = std::max(last, f);
    return last < 0 ? 100 : frame - last;
}

double motion(const Pulse& pulse, int frame) {
    // The movement eases in over frames 0 to 2 and out between the frame after the last shot and
    // the final frame, so the animation ends at rest as it began. An empty list counts as a last
    // shot at 0.
    const int last = pulse.frames.empty() ? 0 : *std::max_element(pulse.frames.begin(), pulse.frames.end());
    return figures::smooth(0, 2, frame) * (1 - figures::smooth(last + 1, FRAMES - 1, frame));
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << "Missing output directory.\n";
        return 1;
    }
    const std::string folder = args[0];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The folder itself is tested rather than the result of create_directories, which is false for
    // one that already exists.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "Cannot create the output folder " << folder << "\n";
        return 1;
    }
    const std::set<std::string> named(args.begin() + 1, args.end());
    std::string why;
    auto studio = Studio::create(STILL_WIDTH * SUPERSAMPLE, STILL_HEIGHT * SUPERSAMPLE, SAMPLES, &why);
    if (!studio) {
        err << why << "\n";
        return 1;
    }
    set_lights(*studio);
    bool failed = false;
    for (const Pulse& pulse : PULSES()) {
        const std::string slug(pulse.slug);
        if (!named.empty() && !named.count(slug)) continue;
        Shoot s;
        s.pulse = &pulse;
        s.model = model_of(pulse.slug);
        setup(*studio, s);
        if (slug != "foot_burst") {
            studio->resize(STILL_WIDTH * SUPERSAMPLE, STILL_HEIGHT * SUPERSAMPLE);
            failed |= !save(take(*studio, STILL_WIDTH, STILL_HEIGHT), folder, slug, STILL_QUALITY, out, err);
        }
        studio->resize(FRAME_WIDTH * SUPERSAMPLE, FRAME_HEIGHT * SUPERSAMPLE);
        engine::Image sheet(GRID_COLUMNS * FRAME_WIDTH, GRID_ROWS * FRAME_HEIGHT);
        for (int k = 0; k < FRAMES; ++k) {
            pose(*studio, s, k);
            const engine::Image frame = take(*studio, FRAME_WIDTH, FRAME_HEIGHT);
            // Each frame keeps a transparent 1-pixel border, so neighbours never bleed together.
            engine::image_ops::paste(sheet, engine::image_ops::crop(frame, 1, 1, FRAME_WIDTH - 2, FRAME_HEIGHT - 2),
                                     (k % GRID_COLUMNS) * FRAME_WIDTH + 1, (k / GRID_COLUMNS) * FRAME_HEIGHT + 1);
        }
        failed |= !save(sheet, folder, slug + "-strip", STRIP_QUALITY, out, err);
        // Both are taken out before the next slug, or this model would stand in its pictures too;
        // only guns have a rider.
        if (s.rider) studio->world.remove_child(s.rider);
        studio->world.remove_child(s.sample);
    }
    return failed ? 1 : 0;
}

}  // namespace tools::render_modules
