#pragma once
// The real HUD behind the client's HUD interface: the client's view record and fields go in, the
// control record, action ops and camera motion come out, and `draw` composites the HUD's retained
// layer over the frame (repainting the layer first when a redraw is due).

#include <memory>
#include <string>

#include "engine/canvas_gl.h"
#include "hud_port.h"
#include "ui/hud.h"

namespace ui {

class PortedHud : public HudPort {
public:
    // assets_dir holds the screens' font (ui/Nunito.ttf).
    explicit PortedHud(const std::string& assets_dir);

    bool input(const engine::InputEvent& event) override;
    void draw(engine::Canvas& canvas, int width, int height) override;
    void redraw() override { hud._request_redraw(); }
    HudControls controls() override;
    void update_view(const HudView& view) override;
    void confirm_exit(bool show) override {
        hud.confirm_exit(show);
        exit_prompt = hud.exit_prompt;
    }
    void _clear_input() override { hud._clear_input(); }
    bool catalogue_open() const override { return hud.catalogue_open(); }
    int catalogue_id() const override { return hud.catalogue_id(); }
    void _press(std::string_view key) override {
        hud._press(key);
        _pull();
    }

    // The client's view record in the HUD's own form.
    static ViewRecord record_of(const HudView& view);

    Hud hud;

private:
    void _push();
    void _pull();
    engine::CanvasGl _painter;
};

}  // namespace ui
