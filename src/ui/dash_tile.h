#pragma once
// The drawing tile: a drawing base that paints into an off-screen transparent surface of its own,
// rendered again only when its signature, pixel size or scale changes; in between the owning
// screen draws the finished picture (`blit`) instead of repainting it.

#include <functional>
#include <memory>
#include <vector>

#include "engine/canvas/canvas_gl.h"
#include "ui/paint.h"

namespace engine {
class CanvasTile;
}

namespace ui {

class DashTile : public Paint {
public:
    DashTile();
    ~DashTile() override;

    // The owner's drawing routine, called with the tile; the tile takes no input.
    std::function<void(DashTile&)> painter;
    // Draws a seat mark: (tile, position, seat index, radius).
    std::function<void(DashTile&, Vec2, int, float)> seat;
    // The values the picture was last rendered from.
    std::vector<double> signature;

    void attach(std::function<void(DashTile&)> callback) { painter = std::move(callback); }
    // Renders the picture again when the key, the pixel size ceil(extent × scale) or the scale
    // differ from the last render; true when it rendered.
    bool refresh(Vec2 extent, float scale_factor, std::vector<double> key);
    // Draws the picture with its top left at `at`, extent design units large (the panel's units).
    void blit(engine::Canvas& panel, Vec2 at) const;
    // Draws the part `region` of the picture (the tile's design units) into `dst` (the panel's).
    void copy(engine::Canvas& panel, const Rect& region, const Rect& dst) const;
    // The surface holds a picture (it was made: a GL context was there and took it).
    bool ready() const;
    void _seat_mark(Vec2 pos, int index, float radius) {
        if (seat) seat(*this, pos, index, radius);
    }
    // The tile's redraw onto any canvas: the plain scale, then the painter.
    void redraw(engine::Canvas& c);

    int pixel_width() const { return _w; }
    int pixel_height() const { return _h; }
    int renders() const { return _renders; }

private:
    std::unique_ptr<engine::CanvasTile> _target;
    engine::CanvasGl _gl;
    int _w = 0, _h = 0;
    int _renders = 0;
};

}  // namespace ui
