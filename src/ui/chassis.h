#pragma once
// The top-down diagram of a vehicle: body corners, cabin glass, bed, wheels, one mark per seat and
// a marker on every lost or dented part. Any screen with the drawing base can draw it; the seat
// marks go through a callback so that a cached tile can draw them with its own canvas.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/paint.h"

namespace ui {

// What the diagram reads of a view record.
struct ChassisData {
    int kind = -1;
    int mask = 0;
    int dent_mask = 0;
    int core = 0;
    int crew = 0;
};

class Chassis {
public:
    static constexpr Color RUBBER = engine::rgba_hex(0x050c1bff);
    static constexpr Color WORN = engine::rgba_hex(0xffb03fff);
    static constexpr Color LOST = engine::rgba_hex(0xff635eff);
    static constexpr Color GLASS = engine::rgba_hex(0x234568ff);

    int kind = -1;
    Color paint, trim;
    std::string style;
    Vec2 half;
    float axle = 0, track = 0, tyre = 0, cut = 0, front = 0, rear = 0;
    std::vector<Vec2> hips;
    std::array<std::vector<Vec2>, 4> corners;

    // Fills the measures for kind `id`; nothing when it is the kind already fitted.
    void fit(int id);
    static Vec2 quadrant(int i);
    Vec2 anchor(int i) const;
    // Draws the diagram centred on c, at most `height` long; `seat_mark(pos, seat, radius)` draws
    // each seat's mark.
    void draw(Paint& ui, Vec2 c, float height, const ChassisData& data, int part, Color accent,
              const std::function<void(Vec2, int, float)>& seat_mark);

private:
    void _bed(Paint& ui, Vec2 c, float s, bool occupied);
};

}  // namespace ui
