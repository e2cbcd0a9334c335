/*
 * Draws a small scene into an off-screen target and hands back its pixels, and measures the meshes
 * shown under a node. Studio::create comes first: it makes the shared context current, then builds
 * the renderer and target that the other methods use. Callers fill the world, set the lights and
 * aim the camera before asking for a picture, while shown_bounds works on a node tree without a
 * studio.
 */
#include "studio.h"

#include "engine/gfx/image_ops.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/omni_light.h"

namespace tools {

namespace {

// The renderer's lights are point lights; one this far away with a range this much larger falls
// on the studio from one direction at all but a ten-thousandth of its strength.
constexpr float FAR = 1.0e4f;
constexpr float REACH = 1.0e8f;

// One context for the process: meshes keep their uploaded buffers across studios, and those
// belong to the context they were made on.
engine::GlContext* context() {
    // Made on the first call only; a failed creation stays null, so later calls fail too instead
    // of trying again.
    static std::unique_ptr<engine::GlContext> shared = engine::GlContext::create_offscreen();
    return shared.get();
}

}  // namespace

std::unique_ptr<Studio> Studio::create(int width, int height, int samples, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Studio> {
        if (error) *error = why;
        return nullptr;
    };
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<Studio> s(new Studio());
    engine::GlContext* gl = context();
    if (!gl || !gl->make_current()) return fail("No GL ES 3.0 context without a window");
    s->_renderer = std::make_unique<engine::GlRenderer>();
    if (!s->_renderer->ok()) return fail("The renderer's programs did not compile: " + s->_renderer->error());
    s->_samples = samples;
    s->_target = std::make_unique<engine::RenderTarget>(width, height, samples);
    if (!s->_target->ok()) return fail("No off-screen target of " + std::to_string(width) + " x " + std::to_string(height));
    auto& env = s->_renderer->environment;
    env.sky = false;
    env.background = {0, 0, 0, 0};
    env.sun_enabled = false;
    env.fog_enabled = false;
    s->camera = s->world.add<engine::Camera>("Camera");
    s->camera->projection = engine::Projection::Orthographic;
    return s;
}

void Studio::set_ambient(engine::Color color, float energy) {
    _renderer->environment.ambient_color = color;
    _renderer->environment.ambient_energy = energy;
}

void Studio::add_light(engine::Vec3 from, engine::Color color, float energy) {
    auto* light = world.add<engine::OmniLight>("Light");
    // Only the direction of from counts: {0, 5, 0} and {0, 1, 0} both put the light at {0, 10000,
    // 0}.
    light->transform.origin = from.normalized() * FAR;
    light->color = color;
    light->energy = energy;
    light->range = REACH;
}

bool Studio::resize(int width, int height) {
    if (_target->width() == width && _target->height() == height) return _target->ok();
    return _target->resize(width, height);
}

engine::Image Studio::picture() {
    for (int frame = 0; frame < 2; ++frame) _renderer->render_to(*_target, world, *camera);
    engine::Image image = _target->read_pixels();
    // Turns a half-covered edge pixel of colour 0.5 at alpha 0.5 back into colour 1.0.
    engine::image_ops::unpremultiply(image);
    return image;
}

namespace {

void gather(const engine::Node& node, const engine::Transform& parent, engine::Aabb& box) {
    if (!node.visible) return;
    // Parent first, so a child at x = 1 under a parent at x = 2 lands at x = 3 when neither turns
    // or scales.
    const engine::Transform world = parent * node.transform;
    // Nodes without a mesh, or with an empty one, add no box, but their children are still
    // visited.
    if (auto* mesh = dynamic_cast<const engine::MeshNode*>(&node); mesh && mesh->mesh && !mesh->mesh->aabb().empty)
        box.expand(mesh->mesh->aabb().transformed(world));
    for (const auto& child : node.children()) gather(*child, world, box);
}

}  // namespace

engine::Aabb shown_bounds(const engine::Node& root) {
    engine::Aabb box;
    gather(root, {}, box);
    return box;
}

}  // namespace tools
