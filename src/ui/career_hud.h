#pragma once
// The career HUD: the dashboard answering the chain's shared-room and simple-HUD tests from the
// career feed, with garage tab 1 turned into the bots page, the roster of the room's earning
// bots (reached from the race's bots button or the key M; it has no tab of its own).

#include "ui/vuda_dashboard.h"

namespace ui {

class CareerHud : public VudaDashboard {
public:
    static constexpr int GROUP = 6;  // roster rows on one page

    CareerHud() { career = true; }

    bool _shared_room() const override;
    bool _simple_hud() const override;
    int _pages() const;
    void _layout() override;
    void _press(std::string_view key) override;
    std::string _keyboard(const engine::InputEvent& e) const override;
    void _tasks() override;

protected:
    void _garage() override;
    bool _bots_page() const { return _in_garage() && _tab == 1; }
};

}  // namespace ui
