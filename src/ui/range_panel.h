#pragma once
// The shooting range screen: one crew weapon fired at two copies of one target vehicle, a
// factory one (trial 0) and one upgraded to level 3 (trial 1), stepped side by side at the
// trials' fixed step, mostly slowed down. It draws the choices in a top band, the result card of
// each lane, the weapon's numbers and a hint in a bottom band, and leaves two windows between
// them through which its 3D stage (the `tableau`) shows the lanes.
//
// It earns and spends nothing. Events: `closed` when the player leaves, `sample` (tier, module)
// at most once a step when a shooter fired, for the gunfire preview.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input.h"
#include "sim/range_trial.h"
#include "ui/range_tableau.h"
#include "ui/paint.h"

namespace engine {
class CanvasImage;
}

namespace ui {

class RangePanel : public Paint {
public:
    using Trial = sim::RangeTrial;
    static constexpr std::array<std::string_view, 4> RANKS = {"Новичок", "Умелый", "Профи", "Ас"};
    static constexpr std::array<std::string_view, 4> LABELS = {"1", "2", "4", "До краха"};
    static constexpr std::array<std::string_view, 4> ROLES = {"Водитель", "Справа", "Сзади слева", "Сзади справа"};
    // Physical key → key name; the key names are those of the hit boxes.
    static const std::vector<std::pair<engine::Key, std::string_view>> KEYS;

    RangePanel();

    // -- Set by the client --------------------------------------------------------------------
    RangeTableau* tableau = nullptr;
    std::function<void()> closed;
    std::function<void(int tier, int code)> sample;
    bool paused = false;   // the game is paused: nothing moves
    bool visible = true;   // input is ignored while hidden
    // The gear atlas; until it exists the weapon buttons show the weapon's title.
    std::shared_ptr<const engine::CanvasImage> thumbnails;

    // -- State (the client may preset the choices for a page demo before `start`) -------------
    std::array<Trial, 2> trials;
    int shooter = 0;
    int model = 0;
    int seat = 1;
    int tier = 2;
    int rank = 3;
    int count = 1;
    int module = 0;
    bool repairing = false;
    double elapsed = 0.0;
    double clock = 0.0;
    double notice = 0.0;
    bool touch = false;
    std::string hover;
    bool tall = false;

    // Lays out for a window of `pixels` and starts the first show.
    void start(Vec2 pixels);
    // A new window size in pixels; lays out again when it changed.
    void resize(Vec2 pixels);
    void advance(double dt);
    // True when the event was the screen's (nothing under it should see it).
    bool input(const engine::InputEvent& e);
    void paint(engine::Canvas& c);
    bool redraw_requested() const { return _redraw; }

    bool complete() const { return trials[0].done && trials[1].done; }
    bool finished() const { return trials[0].repaired && trials[1].repaired; }
    bool can_repair() const {
        return complete() && !repairing && (trials[0].initial_work > 0 || trials[1].initial_work > 0);
    }
    void _act(std::string_view key);
    void replay();

    // -- Layout --------------------------------------------------------------------------------
    const std::vector<std::pair<std::string, Rect>>& boxes() const { return _boxes; }
    std::optional<Rect> box(std::string_view name) const;
    std::string _at(Vec2 design) const;
    std::array<Rect, 2> windows{}, cards{};
    float top = 0, bottom = 0;

    // -- Texts ---------------------------------------------------------------------------------
    int kind() const { return Trial::MODELS[size_t(shooter)]; }
    std::string _series_label() const;
    std::string _weapon_label(int i) const;
    std::string _seat_text() const;
    std::string _seat_role() const;
    bool _rockets_grow() const;
    std::string _status(int j) const;
    std::string _hit_line(int j) const;
    std::string _caption() const;
    std::pair<std::string, Color> _hint() const;
    std::string _crew_text(int j, Color* tone = nullptr) const;
    std::string _speed_text(int j) const;
    std::string _repair_label(int j) const;
    std::string _repair_value(int j) const;
    static std::string _time(double seconds);

private:
    void _layout();
    void _draw_card(int j);
    void _draw_button(const Rect& r, std::string_view text, Color accent, bool highlighted, bool enabled,
                      std::string_view key, int fs = 22);
    std::vector<std::pair<std::string, Rect>> _boxes;
    Vec2 _pixels{0, 0};
    bool _started = false;
    bool _redraw = false;
};

}  // namespace ui
