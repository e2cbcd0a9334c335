#pragma once
// The career edition's HUD: the career HUD with garage tab 2 turned into the car shop over the
// dealer's 23 models. It keeps the player's owned cars from the career bulletin's inventory
// rows, buys a car on a confirmed second press, lets the garage preview show an owned car with
// its own upgrades, and tells the hosting page once that the player has made progress.

#include <functional>

#include "ui/career_hud.h"

namespace ui {

class ShopHud : public CareerHud {
public:
    static constexpr double CONFIRM_MS = 4000;
    static constexpr int STARTING_COINS = 120;

    // Tells the page of the first progress: the page bridge's `VudaAccount.androidProgress`
    // (nothing where the page defines none).
    std::function<void()> android_progress;

    ShopHud();

    void inventory(const std::vector<net::InventoryRow>& rows) override;
    void fit_preview(sim::Car& car) const override;
    void report_progress(const net::wire::FrameProfile& profile) override;
    bool garage_progress(const net::wire::FrameProfile& profile) const;
    bool progress_reported() const { return _reported; }
    int pending_model() const { return _pending_model; }

    bool _redraw_due(double now_ms) override;
    void _layout() override;
    void _press(std::string_view key) override;
    void _catalogue() override;
    // The purchase button's text and icon for the selected model.
    std::pair<std::string, std::string> purchase_label() const;

protected:
    void _activate(int id);
    bool _owned(int id) const { return owned_cars.count(id) > 0; }
    bool _confirming(int id) const { return _pending_model == id && now() < _pending_deadline; }
    bool _shop_open() const { return _in_garage() && _tab == 2; }
    int _model_index(int kind) const;

    int _pending_model = -1;
    double _pending_deadline = 0;
    bool _reported = false;
};

}  // namespace ui
