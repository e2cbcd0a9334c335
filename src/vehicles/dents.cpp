/*
 * Swaps the meshes of a car's wheels and corners for dented copies and back. sync reduces two
 * masks to the set of parts to show dented and touches only those that differ from State. It keeps
 * each mesh it replaces there and gets the copy from _pressed, which searches the shared cache
 * before having build deform a new one. Source meshes are not modified, so other cars can go on
 * showing them.
 */
#include "vehicles/dents.h"

#include <algorithm>
#include <cmath>

#include "mesh/blend.h"
#include "cars/car.h"
#include "sim/damage_mask.h"
#include "sim/room.h"
#include "sim/workshop.h"

namespace art::dents {

using engine::Mesh;
using engine::Vec3;
using MeshPtr = std::shared_ptr<Mesh>;

std::deque<std::pair<const Mesh*, Variant>>& _variants() {
    static std::deque<std::pair<const Mesh*, Variant>> cache;
    return cache;
}

namespace {

constexpr engine::Color BURNT = engine::Color::hex(0x342a38);

// x moved toward 0 by amount, never past it: a dent stays on its own side of the centre line.
float toward_zero(float x, float amount) {
    const float m = std::max(0.0f, std::fabs(x) - amount);
    return x < 0 ? -m : m;
}

MeshPtr build(const Mesh& source, bool tyre) {
    const engine::Aabb box = source.aabb();
    // The span is the farthest reach from the mesh origin on each axis, not the box size. Its
    // floor of 0.012 keeps the divisions below finite for flat or empty meshes.
    Vec3 span{0.012f, 0.012f, 0.012f};
    if (!box.empty)
        span = {std::max(0.012f, std::max(std::fabs(box.min.x), std::fabs(box.max.x))),
                std::max(0.012f, std::max(std::fabs(box.min.y), std::fabs(box.max.y))),
                std::max(0.012f, std::max(std::fabs(box.min.z), std::fabs(box.max.z)))};
    auto out = std::make_shared<Mesh>();
    for (int i = 0; i < source.surface_count(); ++i) {
        const engine::Surface& from = source.surface(i);
        engine::Surface s;
        s.positions = from.positions;
        s.normals = from.normals;
        s.colors = from.colors;
        s.uvs = from.uvs;
        s.uvs2 = from.uvs2;
        s.indices = from.indices;
        s.material = from.material;
        for (size_t v = 0; v < s.positions.size(); ++v) {
            Vec3& p = s.positions[v];
            float strength = 0;
            if (tyre) {
                // Only vertices lower than a third of the reach below the origin move. With span.y
                // 0.5, the lowest vertex rises from -0.5 to -0.385 and its x grows by 14%, as if
                // the tyre bulged under load.
                strength = smoothstep(0.33f, 0.99f, -p.y / span.y);
                p.y += 0.23f * span.y * strength;
                p.x *= 1 + 0.14f * strength;
            } else {
                const float depth = std::fabs(p.z) / span.z, side = std::fabs(p.x) / span.x;
                // The product limits the crease to vertices far out in x and away from the middle
                // in z, which are the corners; the sine then varies it with height between 0.18
                // and 1 of its strength.
                const float crease = smoothstep(0.41f, 0.97f, side) * smoothstep(0.06f, 0.68f, depth);
                const float buckle = crease * (0.59f + 0.41f * std::sin(13 * p.y + 4 * depth));
                p.x = toward_zero(p.x, 0.171f * buckle);
                p.z = toward_zero(p.z, 0.141f * crease * smoothstep(0.58f, 0.93f, depth));
                p.y -= 0.061f * buckle;
                strength = buckle;
            }
            if (strength > 0.1f && v < s.colors.size()) {
                // The alpha is put back because mix would pull it toward that of BURNT. The size
                // test covers surfaces without vertex colours.
                const float a = s.colors[v].a;
                s.colors[v] = mix(s.colors[v], BURNT, 0.73f * strength);
                s.colors[v].a = a;
            }
            if (strength > 0.59f && v < s.uvs2.size()) s.uvs2[v] = {0, 0};
        }
        out->add_surface(std::move(s));
    }
    return out;
}

}  // namespace

// The cache key is the mesh alone; tyre matters only when the copy is built. A given mesh must
// therefore be requested in one form throughout.
MeshPtr _pressed(const MeshPtr& original, bool tyre) {
    if (!original) return nullptr;
    auto& cache = _variants();
    for (auto& [key, variant] : cache)
        if (key == original.get() && variant.source.lock() == original) return variant.copy;
    // A stale entry for this address belonged to a freed mesh: drop it.
    std::erase_if(cache, [&](const auto& e) { return e.first == original.get(); });
    MeshPtr copy = build(*original, tyre);
    if (cache.size() >= LIMIT) cache.pop_front();
    cache.push_back({original.get(), Variant{original, copy}});
    return copy;
}

void sync(cars::Car& car, State& state, int dent_mask, int damage_mask) {
    // A lost part does not count as dented: dents 0b00110001 with damage 0b00010000 leave
    // 0b00100001.
    const int mask = (dent_mask & ~damage_mask) & sim::mask::ALL;
    const int changed = mask ^ state.dents;
    if (!changed) return;
    for (int j = 0; j < 8; ++j) {
        if (!(changed & (1 << j))) continue;
        const auto& list = j < 4 ? car.wheels : car.parts;
        const size_t at = size_t(j < 4 ? j : j - 4);
        engine::MeshNode* part = at < list.size() ? list[at] : nullptr;
        // A part the vehicle lacks is passed over, but its bit still goes into state.dents, so the
        // early return works on the next call.
        if (!part) continue;
        if (mask & (1 << j)) {
            // The bit was off until now, so this is the undented mesh. Holding it here also keeps
            // the source alive, and with it the cache entry's weak reference.
            state.clean[j] = part->mesh;
            part->mesh = _pressed(part->mesh, j < 4);
        } else if (auto it = state.clean.find(j); it != state.clean.end()) {
            part->mesh = it->second;
            state.clean.erase(it);
        }
    }
    state.dents = mask;
}

void sync(cars::Car& car, State& state, const sim::Car& c) { sync(car, state, sim::workshop::dents(c), c.mask); }

}  // namespace art::dents
