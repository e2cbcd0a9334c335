// The client's shooting range: opening it from the garage or for the page's demo, its share of
// each frame, its input, and closing it. While it is open the world stage is hidden, the HUD is
// hidden and deaf, and the range's own stage and screen stand in their place.

#include <algorithm>

#include "stage/range_stage.h"
#include "client.h"
#include "engine/canvas/font.h"
#include "engine/input/input.h"
#include "engine/page/page.h"
#include "engine/gfx/renderer.h"
#include "ui/gear_icons.h"
#include "ui/range_panel.h"
#include "stage/view.h"

namespace {

int model_index(int kind) {
    const auto& m = sim::RangeTrial::MODELS;
    const auto it = std::find(m.begin(), m.end(), kind);
    return it == m.end() ? -1 : int(it - m.begin());
}

}  // namespace

void Client::_open_range(const std::vector<int>& demo) {
    if (!garage || drop || !has_state || range_open()) return;
    hud._clear_input();
    hud.set_input_enabled(false);
    hud.set_visible(false);
    // The page's own screen button goes while the range fills the window; forgetting the slot
    // sends the box again once the HUD is back.
    if (tags.web) engine::page::hide_screen();
    hud._screen_slot.reset();
    stage.visible = false;
    // The range's frames skip the feed that would hush the loop, so it stops here; the feed
    // starts it again once the player drives out of the garage.
    if (_own) _own->stop_engine();

    range_stage = std::make_unique<RangeStage>();
    range_stage->enter();
    range_panel = std::make_unique<ui::RangePanel>();
    ui::RangePanel& p = *range_panel;
    p.set_font(engine::Font::load_ui(_host.assets_dir));
    p.touch = hud._mobile;
    if (!gear_icons_read) {
        gear_icons = ui::gear_icons::load(_host.assets_dir);
        gear_icons_read = true;
    }
    p.thumbnails = gear_icons;
    p.tableau = range_stage.get();
    // Freeing the screen inside its own event would pull it from under its caller.
    p.closed = [this] { _range_closing = true; };
    p.sample = [this](int tier, int code) { volley.preview(tier, code); };
    if (demo.size() == 4 || demo.size() == 5) {
        const int shooter = model_index(demo[0]), model = model_index(demo[2]);
        if (shooter >= 0 && model >= 0) {
            p.shooter = shooter;
            p.seat = demo[1];
            p.model = model;
            p.tier = demo[3];
            p.rank = demo.size() == 5 ? demo[4] : demo[3] > 0 ? 3 : 0;
            p.count = 2;
        }
    }
    const sim::Vec2 size = _host.window_size ? _host.window_size() : sim::Vec2{1280, 720};
    range_stage->viewport_height = float(size.y);
    p.start({float(size.x), float(size.y)});
}

void Client::_close_range() {
    _range_closing = false;
    if (!range_open()) return;
    volley.range_end();
    range_stage->visible = false;
    range_panel->visible = false;
    range_panel.reset();
    range_stage.reset();
    stage.visible = true;
    hud.set_visible(true);
    hud.set_input_enabled(true);
    hud.redraw();
}

bool Client::_range_frame(double dt) {
    if (!range_open()) return false;
    if (!garage || !has_state) {
        _close_range();
        return false;
    }
    volley.sync(state, dt, true, sound, range_stage->eye);
    if (_host.window_size) {
        const sim::Vec2 size = _host.window_size();
        range_panel->resize({float(size.x), float(size.y)});
        range_stage->viewport_height = float(size.y);
    }
    range_panel->advance(dt);
    if (_range_closing) {
        _close_range();
        return true;
    }
    volley.range_mix({&range_panel->trials[0], &range_panel->trials[1]}, dt);
    return true;
}

bool Client::range_input(const engine::InputEvent& event) {
    if (!range_open()) return false;
    const bool taken = range_panel->input(event);
    if (_range_closing) _close_range();
    return taken;
}

void Client::render_stage(engine::Renderer& renderer, int width, int height) {
    if (RangeStage* range = range_view()) {
        // The range brings its own light; the world's comes back with the world stage.
        const engine::Environment world_light = renderer.environment;
        renderer.environment = range->env;
        renderer.render(*range, *range->eye, width, height);
        renderer.environment = world_light;
    } else if (stage.camera) {
        renderer.render(stage, *stage.camera, width, height);
    }
}
