#pragma once
// The HUD of the offline hunt scenes and the base of the career HUD chain: the plain HUD plus the
// target tags over wanted cars, the wanted board "РОЗЫСК" with its minimap markers, the hint box
// with its notice line, the earnings statement and the scenes' next and exit buttons.
//
// The race source is HudPort's `vuda`: the hunt demo room offline, the career feed in the career.
// Both are read through `race()`, which gathers what the layer draws into one `Race` per redraw,
// so the career HUDs on top of this one never need to know which source they hold.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/hunt.h"
#include "sim/room.h"
#include "ui/hud.h"

namespace ui {

// What the layer reads of its race source, gathered once per redraw.
struct Race {
    const std::vector<sim::Car>* cars = nullptr;  // by slot; [0] is the player's car
    std::vector<sim::TargetTag> tags;             // the viewer's tags, in the source's order
    std::vector<const sim::Notice*> notices;
    std::vector<int> leads;
    bool running = false;
    int scenario = -1;
    double clock = 0.0;
    int available = 0;                              // the player's pot left (`_available`)
    std::function<const sim::BoardRow*(int)> rows;  // board rows by slot, offline only
    // The player's row: channel earnings, the live hint (board row 0 offline, the ledger in the career).
    std::map<std::string, int> silver;
    std::string hint;
    std::optional<std::string> hint_icon;
    double hint_until = 0.0;
    int damage_left = 0;  // career only
    bool career = false;

    const sim::Car* car(int slot) const;
};

class HuntHud : public Hud {
public:
    // Colour of the tags, the hint box and the notice line.
    static constexpr Color NIGHT = engine::rgba_hex(0x0a1934f5);
    // By a tag's `why`: the category colour and icon.
    static constexpr std::array<Color, 5> TAGS = {engine::rgba_hex(0x68f6e1ff), engine::rgba_hex(0xff788eff),
                                                  engine::rgba_hex(0xffbb52ff), engine::rgba_hex(0xd9a3ffff),
                                                  engine::rgba_hex(0xc2fb5aff)};
    static constexpr std::array<std::string_view, 5> SIGNS = {"timer", "target", "demolish", "reset", "jump"};
    // The statement's channels: name and rate text, in `sim::Hunt::CHANNELS` order.
    static const std::array<std::pair<std::string_view, std::string_view>, 14> CHANNEL_TEXTS;

    // True in the career chain (the career HUD sets it).
    bool career = false;
    // The 3D camera's projection: a world point (x across, y up, z along; metres) to window
    // pixels, nullopt when it lies behind the camera. Unset: no current camera, so no tags.
    std::function<std::optional<Vec2>(sim::Vec3)> project;

    // -- Overrides of the plain HUD ---------------------------------------------------------
    bool _can_replay() const override;
    std::string _keyboard(const engine::InputEvent& e) const override;
    void _press(std::string_view key) override;
    void _layout() override;
    std::string _at(Vec2 point) const override;
    int _series_bonus() const override { return 0; }
    void _driving() override;

    // -- The layer ---------------------------------------------------------------------------
    // The race source's state; `cars` null when no source is set.
    virtual Race race() const;
    std::string _car_name(int slot) const;
    virtual float _board_top() const;
    virtual float _spacing(int count) const;
    void _tags(const Race& r, const std::vector<sim::TargetTag>& tags);
    void _board(const Race& r, const std::vector<sim::TargetTag>& tags, const sim::Car& me);
    void _marker(const sim::TargetTag& tag, Vec2 direction, const Race& r);
    std::string _score(const Race& r, const sim::TargetTag& tag) const;
    void _hint(const Race& r, const sim::Car& me, const std::vector<sim::TargetTag>& tags);
    void _statement(const Race& r, const sim::Car& me);
    // The category the player leads (the one of highest prize when several), -1 when none.
    static int personal(const Race& r);
    // The hint box's lines as drawn: header, subtitle, accent, icon.
    struct HintLines {
        std::string header, subtitle, icon;
        Color accent;
        std::optional<double> ring;  // building progress 0..1
    };
    HintLines hint_lines(const Race& r, const sim::Car& me, const std::vector<sim::TargetTag>& tags) const;
    // The notice line under the hint box, empty when none; `lime` set when a live notice exists.
    std::string notice_line(const Race& r, const sim::Car& me, bool& lime) const;
    Rect _statement_panel() const;
};

}  // namespace ui
