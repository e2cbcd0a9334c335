#pragma once
// What the 3D drawing tests of this folder share: an off-screen GL ES 3.0 context (EGL with Mesa's
// llvmpipe), a renderer over a black background with no sky, sun or ambient light, an orthographic
// camera 4 m tall looking down -z from z = 5, and a camera-facing quad with uvs (0, 0) top-left.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/gfx/camera.h"
#include "engine/gfx/gl_context.h"
#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/render_target.h"

namespace render_fixture {

inline std::shared_ptr<engine::Mesh> quad(float x0, float y0, float x1, float y1, engine::Vec2 uv0 = {0, 0},
                                          engine::Vec2 uv1 = {1, 1}, float z = 0.0f) {
    engine::Surface s;
    s.positions = {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
    s.normals.assign(4, {0, 0, 1});
    s.uvs = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    s.indices = {0, 1, 2, 0, 2, 3};  // clockwise toward the camera: the front
    auto m = std::make_shared<engine::Mesh>();
    m->add_surface(std::move(s));
    return m;
}

// 0-255 distance between two colours' red, green and blue.
inline float difference(engine::Color a, engine::Color b) {
    return 255.0f * std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

class Scene3d : public ::testing::Test {
protected:
    void SetUp() override {
        gl = engine::GlContext::create_offscreen();
        if (!gl || !gl->make_current()) GTEST_SKIP() << "no GL ES 3.0 context here";
        renderer = std::make_unique<engine::GlRenderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
        renderer->environment.sky = false;
        renderer->environment.background = engine::Color{0, 0, 0, 1};
        renderer->environment.sun_enabled = false;
        renderer->environment.ambient_energy = 0.0f;
        root = std::make_unique<engine::Node>("Root");
        camera = root->add<engine::Camera>("Cam");
        camera->projection = engine::Projection::Orthographic;
        camera->size = 4;
        camera->transform = engine::Transform::at({0, 0, 5});
    }
    void TearDown() override {
        root.reset();
        renderer.reset();
    }

    engine::MeshNode* add_quad(std::shared_ptr<engine::Mesh> mesh, std::shared_ptr<engine::Material> material) {
        mesh->set_material(0, std::move(material));
        return root->add<engine::MeshNode>("Quad", std::move(mesh));
    }

    engine::Image draw(int width = 64, int height = 64) {
        engine::RenderTarget target(width, height);
        EXPECT_TRUE(target.ok());
        renderer->render_to(target, *root, *camera);
        return target.read_pixels();
    }

    std::unique_ptr<engine::GlContext> gl;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<engine::Node> root;
    engine::Camera* camera = nullptr;
};

}  // namespace render_fixture
