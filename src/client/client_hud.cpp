/*
 * Picks the HUD for a run: the shop HUD for a career, the hunt layer for an experiment, otherwise
 * the plain one. The first two also get a function that places world points in the window.
 */
#include "client_hud.h"

#include <optional>

#include "client.h"
#include "ui/hunt_hud.h"
#include "ui/shop_hud.h"
#include "stage/view.h"

std::unique_ptr<ui::Hud> make_run_hud(const client::Start& chosen, View& stage, std::function<sim::Vec2()> window_size) {
    if (!chosen.career && chosen.experiment < 0) return std::make_unique<ui::Hud>();
    std::unique_ptr<ui::HuntHud> hunt_hud;
    if (chosen.career) {
        auto shop = std::make_unique<ui::ShopHud>();
        if (client_build_tags().android) shop->build = ui::VudaDashboard::Build::android;
        hunt_hud = std::move(shop);
    } else {
        hunt_hud = std::make_unique<ui::HuntHud>();
    }
    // Holds the stage by reference, so the stage must outlive the HUD. The camera is looked up on
    // each call, and a point behind it has no position.
    hunt_hud->project = [&stage, window_size = std::move(window_size)](sim::Vec3 p) -> std::optional<engine::Vec2> {
        const sim::Vec2 size = window_size ? window_size() : sim::Vec2{};
        if (!stage.camera || size.x <= 0 || size.y <= 0) return std::nullopt;
        const engine::Vec3 at{float(p.x), float(p.y), float(p.z)};
        if (stage.camera->is_behind(at)) return std::nullopt;
        return stage.camera->unproject_to_screen(at, {float(size.x), float(size.y)});
    };
    return hunt_hud;
}
