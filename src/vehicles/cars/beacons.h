#pragma once
// The light bar of emergency and service vehicles and of some aircraft: camera-facing halo sprites
// on the lamps flashing red against blue (or amber) in antiphase, and the `flash` value of the
// vehicle's paint. It hangs at the body's origin, so lens positions are body coordinates.

#include <memory>
#include <vector>

#include "engine/gfx/node.h"
#include "engine/core/vec.h"

namespace engine {
class Material;
class Sprite;
class Texture;
}  // namespace engine

namespace cars {

class Beacons : public engine::Node {
public:
    static constexpr uint32_t RED = 0xff2039;
    static constexpr uint32_t BLUE = 0x1982ff;
    static constexpr uint32_t AMBER = 0xff9b10;
    static constexpr double PERIOD = 0.88;  // one flash cycle, s

    struct Lens {
        engine::Sprite* sprite = nullptr;
        engine::Node* panel = nullptr;  // whose visibility gates the sprite
        int side = -1;                  // +1 red, -1 any other colour
        float strength = 1.0f;
    };

    explicit Beacons(std::string name = "Beacons") : engine::Node(std::move(name)) {}

    // Call once, after this node is added under body.
    void setup(engine::Node& body, int kind, std::shared_ptr<engine::Material> paint);
    void tick(double dt, bool lights, double timer);

    // The top point of a road vehicle's bar, which the lenses sit on (aircraft take theirs from the
    // bar's bounds); the bodies' bars are modelled to it.
    static constexpr engine::Vec3 bar_top(int kind) {
        switch (kind) {
            case 0: return {0.45f, 2.35f, -1.39f};
            case 1: return {0.45f, 2.49f, -0.69f};
            case 2: return {0.46f, 2.01f, 0.18f};
            case 35: return {0.46f, 2.13f, -0.18f};
            case 72: return {0.41f, 2.3f, -1.06f};
            default: return {0.41f, 2.17f, -1.06f};
        }
    }
    // Kinds whose right-hand lamps are amber instead of blue.
    static constexpr bool amber_right(int kind) {
        for (int k : {0, 65, 72, 75, 106, 117, 124})
            if (k == kind) return true;
        return false;
    }

    // The 128 x 128 halo of a lamp colour, one per colour for the process.
    static std::shared_ptr<engine::Texture> halo(uint32_t rgb);

    engine::Node* _bar = nullptr;
    std::shared_ptr<engine::Material> _paint;
    std::vector<Lens> _lenses;
    bool _amber_only = false;

private:
    void _lens(engine::Node* gate, engine::Vec3 at, uint32_t rgb, float diameter, float strength);
};

}  // namespace cars
