#pragma once
// The career edition's race screen: a layer over the hunt layer that, while the player drives,
// replaces its overlay by a dashboard: the clock panel and leaders strip at the top left, the
// feedback (or receipt) box in the middle, the utility bar at the top right, the steering pads,
// minimap and speed panel at the bottom left, the pedals and crew card at the bottom right.
// In the garage and on foot the layers below draw; this one adds the account button and the
// receipt as the on-foot toast.
//
// The race source is always the career feed (`vuda`); tests override `race()` and `feed()`.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/career_feed.h"
#include "ui/dash_tile.h"
#include "ui/hunt_hud.h"

namespace ui {

class VudaDashboard : public HuntHud {
public:
    static constexpr Color GLASS = engine::rgba_hex(0x141620ed);
    static constexpr Color MARK = engine::rgba_hex(0xffce39ff);
    static constexpr Color MUTED = engine::rgba_hex(0xc6ccddff);
    static constexpr Color ACTIVE = engine::rgba_hex(0x34394cff);
    static constexpr Color STROKE = engine::rgba_hex(0xffffff30);
    static constexpr float BOARD_W = 300;
    static constexpr float FPS_WIDTH = 94;
    static constexpr bool SHOW_VUDA_FPS = true;
    static constexpr std::array<std::string_view, 5> GOALS = {"На трассе подряд", "Разные соперники", "Разные здания",
                                                              "", "Разные трамплины"};

    bool expanded = false;

    // The kind of build the HUD runs in: the touch tiles exist only in the browser and Android
    // builds. It starts as the browser where there is a page, else the desktop; the client names
    // the Android build (its feature tag), tests set it.
    enum class Build { desktop, browser, android };
    Build build = platform_build();
    static Build platform_build();
    // The hosting page offers the Android app (its `VudaAccount.androidReady`): asked of the page
    // once, when the HUD is made; false outside the browser.
    bool android_offer = false;

    VudaDashboard();

    // -- The client's calls -----------------------------------------------------------------------
    void offer_update(int code) override;
    void download_feedback(bool opened) override;
    bool input(const engine::InputEvent& e) override;

    // The career feed in `vuda`, null when the source is something else.
    virtual const net::CareerFeed* feed() const;
    bool stats_open() const { return _stats_open; }
    int offered() const { return _offered; }

    // -- Overrides of the layers below ----------------------------------------------------------
    void update_view(const HudView& data) override;
    void _position_screen_button() override;
    void _map_background(Vec2 c, float radius, float scale_map, bool compact) override;
    Rect _profile_box() const override;
    void _layout() override;
    std::string _at(Vec2 point) const override;
    void _press(std::string_view key) override;
    std::string _keyboard(const engine::InputEvent& e) const override;
    Rect _map_area() const override;
    Rect _wallet_box() const override;
    void _driving() override;
    void _crew_button() override;
    std::string _toast_text() const override;
    float _board_top() const override;
    float _spacing(int) const override { return 0.0f; }

    // -- The layer ------------------------------------------------------------------------------
    Rect _garage_account_box() const;
    Rect _room_box() const;
    Rect _stats_box() const;
    Rect _fps_box() const;
    bool _separate_fps() const;
    // Whether the page's answer says it offers the Android app (browser only).
    bool _android_ready() const;
    // The page's Android-app offer box in the race, or the update button's on Android; empty
    // when there is none.
    Rect offer_box() const { return _offer_box; }
    // The pads' pictures in the plate tile: steering pads i = 0, 1, brake and gas i = 2, 3, in
    // state 0 (released) or 1 (pressed), in the tile's design units.
    static Rect _button_region(int i, int state);
    // One touch pedal drawn onto `canvas` (the HUD itself, or the plate tile).
    void _touch_button(Paint& canvas, int i, const Rect& r, bool pressed);
    // The cached tiles of touch devices: the flag, the tiles (null until first needed) and the
    // pixels per design unit they are drawn at.
    bool cached() const { return _cached; }
    const DashTile* plate_tile() const { return _plate.get(); }
    const DashTile* silhouette_tile() const { return _silhouette.get(); }
    float tile_density() const;
    // The silhouette's signature: kind, masks, hull, crew, seat states, ejected bits, part.
    std::vector<double> _silhouette_key() const;
    void _set_chase(double value);
    void _chase_cycle();
    static std::string_view _preset(double zoom);
    int _row_count() const;
    float _row_height() const;
    std::string _stat(int value, std::string_view suffix) const;
    static std::string _amount(int k, int value);
    // The leader line's right-hand texts: upper and lower (empty when no title is held).
    std::pair<std::string, std::string> _lead_texts() const;
    // The feedback box's choice for the viewer's car.
    struct Feedback {
        std::string headline, subline, icon, status;
        Color accent = MARK;
        double fill = -1;
    };
    Feedback _feedback_lines(const sim::Car& me) const;

    // Painters, in drawing order.
    void _clock_panel();
    void _leaders(const std::vector<sim::TargetTag>& items, const sim::Car& me);
    void _feedback(const sim::Car& me);
    void _receipt(Vec2 center, float max_width);
    void _utility();
    void _account_button();
    void _camera_button();
    void _room_badge();
    void _diagnostics();
    void _pedals();
    void _camera_tip();

protected:
    bool _stats_open = false;
    // Chase zoom gesture.
    Vec2 _chase_from{};
    double _chase_start = 0.0;
    bool _chase_dragging = false;
    bool _chase_horizontal = false;
    double _chase_tip_until = 0.0;
    // Update offer.
    int _offered = 0;
    double _retry_until = 0.0;
    bool _browser_opened = false;
    Rect _offer_box{};
    // The Android-app offer's box as last sent to the page (fractions); none sent yet.
    std::optional<std::array<double, 4>> _android_slot;
    // Cached touch tiles.
    bool _cached = false;
    std::unique_ptr<DashTile> _plate, _silhouette;
    void _refresh_tiles();
    // A tile that is cached and whose surface holds its picture, else null (draw directly).
    const DashTile* _tile(const std::unique_ptr<DashTile>& t) const;
};

}  // namespace ui
