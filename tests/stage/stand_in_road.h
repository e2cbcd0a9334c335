#pragma once
// A small road of the test's own in place of the valley: a field, the asphalt band along the
// world layout's loop, centre dashes, and the room's eight pads as raised slabs. Flat colours,
// lit, both faces drawn. It lets the stage's picture be probed for road, markings, field and pads.

#include <cmath>
#include <memory>

#include "engine/material.h"
#include "engine/mesh_node.h"
#include "sim/map.h"
#include "sim/room.h"
#include "view.h"

namespace stand_in {

inline constexpr uint32_t FIELD = 0x5d9f3a;
inline constexpr uint32_t ASPHALT = 0x55585e;
inline constexpr uint32_t DASH = 0xffeaa9;
inline constexpr uint32_t PAD = 0xff8a1f;
inline constexpr double HALF_ROAD = 7.36;

class Road : public StageRoad {
public:
    explicit Road(const sim::Room& room) {
        for (const sim::Vec2& p : room._pads) pads.push_back({p.x, p.y, false});
    }

    void build(int /*which*/) override {
        engine::Surface s;
        auto quad = [&](engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, uint32_t colour) {
            const int base = s.vertex_count();
            for (engine::Vec3 v : {a, b, c, d}) {
                s.positions.push_back(v);
                s.normals.push_back({0, 1, 0});
                s.colors.push_back(engine::Color::hex(colour));
            }
            for (int i : {0, 1, 2, 2, 3, 0}) s.indices.push_back(base + i);
        };
        auto point = [](double d, double lane, float h) {
            const sim::Vec2 p = sim::Map::at(d, lane);
            return engine::Vec3{float(p.x), h, float(p.y)};
        };
        quad({-900, 0, -900}, {900, 0, -900}, {900, 0, 900}, {-900, 0, 900}, FIELD);
        const int n = 600;
        const double step = sim::Map::LENGTH / n;
        for (int i = 0; i < n; ++i) {
            const double d0 = i * step, d1 = (i + 1) * step;
            quad(point(d0, -HALF_ROAD, 0.02f), point(d0, HALF_ROAD, 0.02f), point(d1, HALF_ROAD, 0.02f),
                 point(d1, -HALF_ROAD, 0.02f), ASPHALT);
            if (i % 8 < 3)
                quad(point(d0, -0.115, 0.034f), point(d0, 0.115, 0.034f), point(d1, 0.115, 0.034f),
                     point(d1, -0.115, 0.034f), DASH);
        }
        for (const Pad& p : pads)
            quad(point(p.d - 3.8, p.x - 2.09, 0.12f), point(p.d - 3.8, p.x + 2.09, 0.12f),
                 point(p.d + 3.8, p.x + 2.09, 0.12f), point(p.d + 3.8, p.x - 2.09, 0.12f), PAD);
        auto material = engine::Material::lit();
        material->cull = engine::Cull::Disabled;
        material->roughness = 0.86f;
        s.material = material;
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->add_surface(std::move(s));
        add<engine::MeshNode>("Ground", mesh);
    }
};

}  // namespace stand_in
