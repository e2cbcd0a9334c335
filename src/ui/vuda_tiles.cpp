// The dashboard's two cached tiles of touch devices: the plate (minimap backdrop and the four
// pedals in both states) and the damage silhouette. They are painted off-screen only when their
// signature or density changes; each redraw then copies texture regions instead of drawing the
// polylines, boxes and texts again. Without them (or while a surface could not be made) the same
// things are drawn directly.
#include <algorithm>
#include <cmath>

#include "engine/page/page.h"
#include "sim/damage_mask.h"
#include "sim/map.h"
#include "ui/vuda_dashboard.h"

namespace ui {

namespace {

constexpr Vec2 PLATE{732, 240};
constexpr Vec2 SILHOUETTE{88, 120};

Rect grown(const Rect& r, float d) { return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d}; }

}  // namespace

VudaDashboard::Build VudaDashboard::platform_build() {
    return engine::page::available() ? Build::browser : Build::desktop;
}

float VudaDashboard::tile_density() const { return std::clamp(std::ceil(ratio * 4.0f) * 0.25f, 1.0f, 3.0f); }

Rect VudaDashboard::_button_region(int i, int state) {
    const float y = 120.0f * float(state);
    if (i < 2) return {160 + 128 * float(i), y, 126, 118};
    return {416 + 158 * float(i - 2), y, 154, 118};
}

std::vector<double> VudaDashboard::_silhouette_key() const {
    int seats = 0;
    for (int i = 0; i < _occupancy(); ++i) {
        const double w = _wound(i);
        seats |= (w > FIRE_RESUMES ? 2 : w > 0 ? 1 : 0) << (2 * i);
    }
    return {double(_data.kind), double(_data.mask), double(_data.dent_mask), double(_data.core),
            double(_data.crew), double(seats),      double(_data.ejected),   double(_repair_part(_data.mask & sim::mask::ALL))};
}

void VudaDashboard::update_view(const HudView& data) {
    HuntHud::update_view(data);
    _refresh_tiles();
}

// The tiles serve the race on a touch layout of the browser or Android build, once the dashboard
// has its pedals and crew card and the road is baked (the backdrop draws it).
static bool tiles_wanted(const VudaDashboard& d, bool mobile) {
    using B = VudaDashboard::Build;
    return mobile && (d.build == B::browser || d.build == B::android) && !d._walking() && !d._in_garage() &&
           d.area("crew") && d.area("gas") && !sim::Map::path.empty();
}

void VudaDashboard::_refresh_tiles() {
    _cached = tiles_wanted(*this, _mobile);
    if (!_cached) return;
    auto make = [this](std::unique_ptr<DashTile>& t) {
        if (!t) t = std::make_unique<DashTile>();
        if (t->font() != font()) t->set_font(font());
    };
    make(_plate);
    make(_silhouette);
    if (!_plate->painter) {
        _plate->attach([this](DashTile& t) {
            _map.background(t, {80, 80}, 72, 62.0f / float(sim::Map::LIMIT), _data.mobile_rescue);
            for (int i = 0; i < 4; ++i)
                for (int state = 0; state < 2; ++state) _touch_button(t, i, grown(_button_region(i, state), -3), state);
        });
    }
    if (!_silhouette->painter) {
        _silhouette->seat = [this](DashTile& t, Vec2 p, int seat, float radius) { _paint_seat(t, p, seat, radius); };
        _silhouette->attach([this](DashTile& t) {
            const ChassisData d{_data.kind, _data.mask, _data.dent_mask, _data.core, _data.crew};
            _chassis.draw(t, {44, 60}, 93, d, _repair_part(_data.mask & sim::mask::ALL), LIME,
                          [&t](Vec2 p, int seat, float radius) { t._seat_mark(p, seat, radius); });
        });
    }
    const float density = tile_density();
    bool drawn = _plate->refresh(PLATE, density, {_data.mobile_rescue ? 1.0 : 0.0});
    drawn = _silhouette->refresh(SILHOUETTE, density, _silhouette_key()) || drawn;
    if (drawn) _request_redraw();
}

const DashTile* VudaDashboard::_tile(const std::unique_ptr<DashTile>& t) const {
    // Input may have changed the layout since the last view record: check again.
    if (!_cached || !_canvas || !t || !t->ready() || !tiles_wanted(*this, _mobile)) return nullptr;
    return t.get();
}

void VudaDashboard::_map_background(Vec2 c, float radius, float scale_map, bool compact) {
    if (const DashTile* plate = _tile(_plate)) {
        plate->copy(*_canvas, {0, 0, 160, 160}, {c.x - 80, c.y - 80, 160, 160});
        return;
    }
    HuntHud::_map_background(c, radius, scale_map, compact);
}

void VudaDashboard::_touch_button(Paint& canvas, int i, const Rect& r, bool pressed) {
    static constexpr std::array<std::string_view, 4> ICONS = {"turn_left", "turn_right", "brake", "gas"};
    const bool steer = i < 2;
    const Color fill = pressed ? (i == 2 ? CORAL : i == 3 ? PAPER : MARK)
                               : (i == 2   ? engine::rgba_hex(0x2a1f29ea)
                                  : i == 3 ? MARK
                                           : engine::rgba_hex(0x151823d9));
    const Color rim = pressed ? fill
                              : (i == 2   ? engine::rgba_hex(0xff79679c)
                                 : i == 3 ? engine::rgba_hex(0xffe581ff)
                                          : engine::rgba_hex(0xffffff55));
    const Color ink = pressed || i == 3 ? INK : i == 2 ? CORAL : PAPER;
    const Vec2 c = r.centre();
    canvas._box(r, fill, steer ? 34 : 24, rim, 2);
    if (steer) {
        canvas._icon(ICONS[size_t(i)], c, 54, ink);
        return;
    }
    canvas._icon(ICONS[size_t(i)], {c.x, c.y - 15}, 43, ink);
    canvas._center(i == 2 ? "Тормоз" : "Газ", {c.x, c.y + 25}, 24, ink, 134);
    if (i == 3) {
        canvas._stripes({r.x + 15, r.y + 41}, 17, 29, engine::rgba_hex(0x14162030));
        canvas._stripes({r.x + r.w - 27 - 17, r.y + 41}, 17, 29, engine::rgba_hex(0x14162030));
    }
}

}  // namespace ui
