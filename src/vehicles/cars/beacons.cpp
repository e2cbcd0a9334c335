/*
 * Places halo sprites on the lamps of a vehicle and flashes them together with its paint. setup
 * finds the bar under the body and passes lamp positions to _lens, which makes a hidden sprite and
 * records its gate, phase side and strength. tick then turns the caller's timer into one sine wave
 * that drives sprite alpha, sprite size and the paint's flash value. If setup finds no bar, tick
 * keeps the node hidden.
 */
#include "vehicles/cars/beacons.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/gfx/gradient.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "sim/kinds.h"

namespace cars {

namespace {

constexpr double TAU = 6.283185307179586;

std::map<uint32_t, std::shared_ptr<engine::Texture>>& textures() {
    static std::map<uint32_t, std::shared_ptr<engine::Texture>> cache;
    return cache;
}

engine::Color toward_white(engine::Color c, float k, float alpha) { return c.lightened(k).with_alpha(alpha); }

// The bar mesh's bounds in body coordinates (the bar hangs directly under the body).
engine::Aabb bar_bounds(const engine::Node& bar) {
    engine::Aabb box;
    // A bar that is not a mesh node leaves the box as constructed; setup checks for an empty box
    // and then keeps the bar_top position.
    if (const auto* m = dynamic_cast<const engine::MeshNode*>(&bar); m && m->mesh)
        box = m->mesh->aabb().transformed(bar.transform);
    return box;
}

}  // namespace

std::shared_ptr<engine::Texture> Beacons::halo(uint32_t rgb) {
    auto& cache = textures();
    auto it = cache.find(rgb);
    if (it != cache.end()) return it->second;
    const engine::Color c = engine::Color::hex(rgb);
    engine::Gradient g;
    g.stops = {{0.0f, toward_white(c, 0.94f, 0.98f)}, {0.055f, toward_white(c, 0.79f, 0.9f)},
               {0.145f, toward_white(c, 0.31f, 0.71f)}, {0.32f, c.with_alpha(0.4f)},
               {0.56f, c.with_alpha(0.16f)},           {0.79f, c.with_alpha(0.042f)},
               {1.0f, c.with_alpha(0.0f)}};
    auto tex = engine::Texture::from_image(engine::radial_gradient_image(g, 128));
    cache[rgb] = tex;
    return tex;
}

void Beacons::_lens(engine::Node* gate, engine::Vec3 at, uint32_t rgb, float diameter, float strength) {
    if (!gate) return;  // a lens without its gating node is not made
    auto* sprite = add<engine::Sprite>("Lens" + std::to_string(_lenses.size()), halo(rgb),
                                       engine::Vec2{diameter, diameter});
    sprite->transform.origin = at;
    sprite->visible = false;
    sprite->material().shading = engine::Shading::Unlit;
    // The phase follows the colour and not the side of the vehicle, so red lamps pulse together
    // wherever they sit.
    _lenses.push_back(Lens{sprite, gate, rgb == RED ? 1 : -1, strength});
}

void Beacons::setup(engine::Node& body, int kind, std::shared_ptr<engine::Material> paint) {
    _paint = std::move(paint);
    _amber_only = kind == 64;
    _bar = body.child(_amber_only ? "Beacon" : "Lightbar");
    if (!_bar) return;
    if (_amber_only) {
        _lens(_bar, {0, 2.25f, -0.8f}, AMBER, 1.76f, 1.0f);
        return;
    }
    engine::Vec3 top = bar_top(kind);
    if (sim::kinds::aircraft(kind)) {
        engine::Aabb box = bar_bounds(*_bar);
        // The lamps sit 0.31 of the bar's width either side of the centre line: a bar 1 m wide
        // puts them at x = -0.31 and 0.31.
        if (!box.empty) top = {0.31f * box.size().x, box.max.y - 0.1f, box.center().z};
    }
    const uint32_t right = amber_right(kind) ? AMBER : BLUE;
    for (int s = -1; s <= 1; s += 2) {
        const uint32_t c = s < 0 ? RED : right;
        const float f = float(s);
        _lens(_bar, {f * top.x, top.y + 0.095f, top.z + 0.16f}, c, 1.72f, 1.0f);
        if (kind == 0) {
            _lens(body.child(s < 0 ? "SideLeft" : "SideRight"), {0.8f * f, 2.15f, 1.85f}, c, 1.04f, 0.83f);
            // Gated by the body itself, so losing a side panel does not put this lamp out.
            _lens(&body, {0.81f * f, 1.72f, 2.03f}, c, 0.97f, 0.74f);
        } else if (kind == 1) {
            engine::Node* panel = body.child(s < 0 ? "PanelLeft" : "PanelRight");
            _lens(&body, {0.59f * f, 2.13f, 2.14f}, c, 1.25f, 0.93f);
            _lens(panel, {1.01f * f, 2.14f, 1.78f}, c, 0.87f, 0.66f);
            // The colours are swapped against the other lamps on this side, so this lamp lights
            // while its neighbour on the same panel is dim.
            _lens(panel, {1.01f * f, 2.14f, 0.12f}, s < 0 ? BLUE : RED, 0.84f, 0.62f);
        } else if (kind == 2) {
            _lens(body.child("RearBumper"), {0.3f * f, 0.55f, 2.15f}, c, 0.82f, 0.72f);
            _lens(&body, {0.77f * f, 0.84f, -2.1f}, c, 0.86f, 0.67f);
        }
    }
}

void Beacons::tick(double, bool lights, double timer) {
    const bool attached = _bar && _bar->visible;
    const bool running = attached && lights;
    visible = running;
    if (!running) {
        // Resetting the value here keeps the paint from freezing at whatever flash level the last
        // lit frame left.
        if (_paint) _paint->set_param("flash", 0.0f);
        return;
    }
    // A quarter period in, at 0.22 s, the wave is 1: red lenses have pulse 1 and the others pulse
    // 0. Half a period later the roles are reversed.
    const double wave = std::sin(TAU * timer / PERIOD);
    if (_paint) _paint->set_param("flash", float(0.68 * wave));
    for (Lens& l : _lenses) {
        l.sprite->visible = l.panel && l.panel->visible;
        if (!l.sprite->visible) continue;
        const double pulse = 0.5 + 0.5 * wave * l.side;
        // Before strength is applied, alpha runs from 0.68 * 0.09 = 0.061 at pulse 0 to 0.68 *
        // 0.77 = 0.524 at pulse 1, so a dim lamp keeps a faint glow.
        const double alpha = std::min(1.0, 0.68 * (0.09 + 0.68 * pulse)) * l.strength;
        l.sprite->set_modulate(engine::Color{1, 1, 1, float(alpha)});
        const float k = float(0.84 + 0.25 * pulse);
        l.sprite->transform.basis = engine::Basis::from_scale({k, k, k});
    }
}

}  // namespace cars
