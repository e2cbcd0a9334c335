/*
 * Picks and caches the low-detail mesh of a vehicle kind. `mesh` looks in its cache first, then
 * asks a fleet car's body for its proxy, and builds other kinds here as a small plane or a boxy
 * car coloured from the garage catalogue. `scout` keeps its single figure in a static of its own.
 * The caches take no lock, so calls must not overlap between threads.
 */
#include "vehicles/traffic.h"

#include <map>

#include "vehicles/motor_body.h"
#include "mesh/shapes.h"
#include "cars/car.h"
#include "garage.h"
#include "sim/fleet.h"
#include "sim/kinds.h"

namespace art::traffic {

namespace {

constexpr float PI = 3.14159265358979f;

Color col(uint32_t rgb) { return Color::hex(rgb); }

// The frame turned a quarter turn about the vertical: a disc built with it has its axis along x.
Basis across() { return Basis::rotation({0, 1, 0}, PI / 2); }

// The fallback applies when the entry has no text; text that is present goes to the parser as it
// is.
uint32_t catalogue(const std::optional<std::string>& text, uint32_t fallback) {
    return text ? cars::Car::parse_hex(*text) : fallback;
}

// Kinds 0 to 2 have fixed colours here and skip the catalogue.
uint32_t paint_of(int kind) {
    switch (kind) {
        case 0: return 0xff281c;
        case 1: return 0xfffefa;
        case 2: return 0x1253e4;
        default: return catalogue(garage::entry(kind).body, 0xb8c0c8);
    }
}

void small_plane(Shapes& m, int kind) {
    const Color paint = col(paint_of(kind));
    const Color trim = col(catalogue(garage::entry(kind).trim, 0x4a5260));
    m.oval({0, 1, 0}, {0.64f, 0.7f, 2.72f}, paint, 8, 4);
    m.box({0, 1.55f, -0.55f}, {0.93f, 0.47f, 1.24f}, col(GLASS));
    m.box({0, 1.14f, -0.28f}, {7.2f, 0.18f, 1.12f}, paint);
    m.box({0, 1.26f, 2.04f}, {2.82f, 0.14f, 0.66f}, trim);
    m.box({0, 1.64f, 2.09f}, {0.16f, 1.1f, 0.74f}, trim);
    for (float s : {-1.0f, 1.0f}) {
        // The tip reaches 3.61 and is 0.2 thick, against the wing's 3.6 and 0.18, so it encloses
        // the end of the wing.
        m.box({3.4f * s, 1.14f, -0.28f}, {0.42f, 0.2f, 1.14f}, trim);
        m.disc({0.66f * s, 0.35f, -0.63f}, 0.29f, 0.17f, col(RUBBER), 7, across());
    }
}

// Two flags shape the car: `big` moves a shorter cabin forward and puts a load behind it, `high`
// raises the roof. A big car is always high as well.
void boxy_car(Shapes& m, int kind) {
    const Color paint = col(paint_of(kind));
    const bool big = kind >= sim::kinds::DUMP_TRUCK;
    const bool high = big || kind == 0 || kind == 1 || kind == sim::kinds::MINIBUS || kind == 32;
    // A big cabin spans z from -1.705 to -0.275, which leaves room for the load that starts at
    // about -0.027.
    const float z = big ? -0.99f : 0.15f;
    const float w = big ? 0.97f : 0.87f;
    const float h = high ? 1.16f : 0.71f;
    const float c = big ? 1.43f : 2.1f;
    m.box({0, 0.51f, 0}, {1.74f, 0.44f, 3.89f}, col(INK));
    m.box({0, 0.779f, 0}, {2.04f, 0.65f, 3.95f}, paint);
    // The glass starts below the body's top at 1.104 and ends inside the roof slab. With h = 1.16
    // it runs from about 0.97 to 2.13, and the slab begins at 2.046, so neither joint shows a gap.
    m.box({0, 0.994f + 0.48f * h, z}, {2 * w, h, c}, col(GLASS));
    m.box({0, 0.978f + h, z}, {2 * w + 0.086f, 0.184f, c + 0.154f}, paint);
    for (float j : {-1.0f, 1.0f}) {
        m.box({0.687f * j, 0.757f, -1.978f}, {0.42f, 0.22f, 0.056f}, col(CHROME));
        m.box({0.734f * j, 0.719f, 1.983f}, {0.393f, 0.208f, 0.062f}, col(0xff4242));
        for (float k : {-1.0f, 1.0f}) {
            m.disc({0.91f * j, 0.475f, 1.183f * k}, 0.46f, 0.424f, col(RUBBER), 7, across());
            // The hub's outer face lies at about 1.163, some 0.04 beyond the tyre's 1.122, so it
            // stays visible.
            m.disc({1.117f * j, 0.475f, 1.183f * k}, 0.246f, 0.091f, col(GLASS), 7, across());
        }
    }
    if (big) m.box({0, 1.384f, 0.95f}, {2.1f, 0.67f, 1.953f}, col(GOLD));
    // The tilt lifts the front end, towards -z, by about 0.74.
    if (kind == sim::kinds::EXCAVATOR) m.box({0, 1.98f, -0.58f}, {0.287f, 0.36f, 3.48f}, col(GOLD), Basis::rotation({1, 0, 0}, 0.44f));
}

}  // namespace

std::shared_ptr<engine::Mesh> mesh(int kind) {
    static std::map<int, std::shared_ptr<engine::Mesh>> cache;
    auto found = cache.find(kind);
    if (found != cache.end()) return found->second;
    // Fleet cars are settled before the plane and car builders are tried. The temporary body is
    // needed for this one call alone, as the cache keeps the proxy.
    if (sim::fleet::has(kind)) return cache.emplace(kind, MotorBody(sim::fleet::get_car(kind)).proxy()).first->second;
    Shapes m;
    if (sim::kinds::bot_plane(kind))
        small_plane(m, kind);
    else
        boxy_car(m, kind);
    return cache.emplace(kind, m.finish()).first->second;
}

std::shared_ptr<engine::Mesh> scout() {
    static std::shared_ptr<engine::Mesh> built;
    if (built) return built;
    Shapes m;
    m.box({0, 1, 0}, {0.62f, 0.72f, 0.44f}, col(0x226a65));
    m.oval({0, 1.61f, 0}, {0.34f, 0.34f, 0.32f}, col(0xeda869), 6, 3);
    m.box({0, 1.86f, 0}, {0.72f, 0.24f, 0.72f}, col(0x236d59));
    m.box({0.28f, 1.25f, -0.48f}, {0.18f, 0.19f, 0.94f}, col(INK));
    for (float s : {-1.0f, 1.0f}) {
        // The factor s on z sets one leg ahead and the other behind, which gives the figure its
        // stride.
        m.box({0.18f * s, 0.34f, 0.09f * s}, {0.24f, 0.68f, 0.26f}, col(INK));
        m.box({0.36f * s, 1.18f, -0.15f}, {0.19f, 0.18f, 0.53f}, col(0xd68549));
    }
    built = m.finish();
    return built;
}

}  // namespace art::traffic
