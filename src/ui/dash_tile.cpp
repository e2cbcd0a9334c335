/*
 * Paints a picture into an off-screen surface and lends it to other canvases. refresh decides
 * whether to repaint and calls redraw, while blit and copy draw the result and do nothing until
 * ready finds the surface at the requested pixel size.
 */
#include "ui/dash_tile.h"

#include <cmath>

#include "engine/canvas/canvas_tile.h"

namespace ui {

DashTile::DashTile() = default;
DashTile::~DashTile() = default;

bool DashTile::refresh(Vec2 extent, float scale_factor, std::vector<double> key) {
    const int w = std::max(1, int(std::ceil(extent.x * scale_factor)));
    const int h = std::max(1, int(std::ceil(extent.y * scale_factor)));
    // Sizes are at least 1 and _w starts at 0, so the first call renders even with an empty key.
    if (key == signature && w == _w && h == _h && scale_factor == ratio) return false;
    signature = std::move(key);
    ratio = scale_factor > 0 ? scale_factor : 1.0f;
    _w = w;
    _h = h;
    // Taken from the rounded-up pixels: extent 10.2 at scale 2 makes 21 pixels and bounds of 10.5.
    bounds = {float(w) / ratio, float(h) / ratio};
    ++_renders;
    if (!_target) _target = std::make_unique<engine::CanvasTile>();
    // Without a GL context the surface cannot be made; the signature is kept all the same.
    if ((_target->width() == w && _target->height() == h) || _target->resize(w, h)) {
        if (_gl.begin(*_target)) {
            redraw(_gl);
            _gl.end();
        }
    }
    return true;
}

void DashTile::redraw(engine::Canvas& c) {
    _canvas = &c;
    if (font()) c.set_font(font());
    _reset_draw();
    if (painter) painter(*this);
    _canvas = nullptr;
}

bool DashTile::ready() const { return _target && _target->width() == _w && _target->height() == _h && _w > 0; }

void DashTile::blit(engine::Canvas& panel, Vec2 at) const {
    if (!ready()) return;
    panel.image(_target->image(), Rect{at.x, at.y, float(_w) / ratio, float(_h) / ratio});
}

void DashTile::copy(engine::Canvas& panel, const Rect& region, const Rect& dst) const {
    if (!ready()) return;
    // The source is in surface pixels, hence the scaling; dst stays in panel units.
    panel.image(_target->image(), dst, Rect{region.x * ratio, region.y * ratio, region.w * ratio, region.h * ratio});
}

}  // namespace ui
