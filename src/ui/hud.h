#pragma once
// The client's HUD: one full-screen 2D control over the 3D stage that shows the garage or the
// in-run overlay and turns touches, mouse and keys into the control record, action ops and camera
// motion. It keeps no game state: every rendered frame the client hands it a fresh view record.
//
// It is the client's HUD (HudPort). Drawing: a redraw, when one is due, repaints the whole HUD into
// a retained off-screen layer (`render`), and every frame the layer is composited over the stage
// (`composite`); `draw` does both. Tests hand a recording canvas to `paint` instead.
//
// The pieces with state of their own are parts (ui/hud_part.h); the HUD walks them, and its
// stateless drawing steps, in one draw order per screen and one input order.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/canvas/canvas_gl.h"
#include "engine/input/input.h"
#include "hud_port.h"
#include "sim/fleet.h"
#include "ui/chassis.h"
#include "ui/hud_part.h"
#include "ui/paint.h"
#include "ui/view_record.h"

namespace engine {
class CanvasTile;
}  // namespace engine

namespace ui {

// The calls into the hosting page (the engine's page bridge in the browser, nothing elsewhere);
// tests put a recorder in its place.
struct PageCalls {
    virtual ~PageCalls() = default;
    virtual bool available() const;
    virtual void place_screen(double left, double top, double width, double height);
    virtual void place_account(double top, double height, bool has_area, double left, double width, bool garage);
    // The page's `VudaAccount`: whether it offers the Android app, where it should lay that offer
    // (fractions of the canvas), and the player's first progress.
    virtual bool android_ready() const;
    virtual void layout_android(double x, double y, double width, double height);
    virtual void android_progress();
};

class Hud : public Paint, public HudPort {
public:
    Hud();
    ~Hud() override;

    // -- Vocabulary -------------------------------------------------------------------------
    static constexpr std::array<std::string_view, 7> PAD = {"left", "right", "brake", "gas", "jump", "fire", "reset"};
    static constexpr std::array<std::string_view, 4> UPGRADE = {"Мотор", "Колёса", "Каркас", "Водитель"};
    static constexpr std::array<std::string_view, 4> UP_ICONS = {"speed", "wheels", "hull", "crew"};
    static constexpr std::array<std::string_view, 4> GEAR_KEYS = {"", "J", "K", "L"};
    static constexpr std::array<std::string_view, 4> SKILLS = {"Новичок", "Умелый", "Профи", "Ас"};
    static constexpr std::array<std::string_view, 4> TABS = {"Прокачка", "Задания", "Автопарк", "Чуваки"};
    static constexpr std::array<std::pair<int, std::string_view>, 3> CAREER_TABS = {
        {{0, "Машина"}, {3, "Чуваки"}, {2, "Магазин"}}};
    static constexpr std::array<std::string_view, 5> QUALITY = {"Авто", "Эконом", "Баланс", "Высокое", "Ультра"};
    static constexpr std::array<std::string_view, 4> SEATS = {"Водитель", "Справа", "Сзади слева", "Сзади справа"};
    static constexpr std::array<std::string_view, 4> DETAILS = {"Скорость +6 км/ч", "Прочнее оси и лучше сцепление",
                                                                "Больше массы и прочности", ""};
    static constexpr std::array<std::string_view, 4> REPAIR_PARTS = {"Переднее колесо", "Заднее колесо",
                                                                     "Перед кузова", "Зад кузова"};
    static constexpr std::array<std::string_view, 4> CORE_STATES = {"Корпус цел", "Корпус помят",
                                                                    "Корпус на грани", "Разгром"};
    static constexpr double WOUND_DURATION = 6.0;
    static constexpr double FIRE_RESUMES = 3.5;
    static constexpr std::array<std::string_view, 4> VEHICLES = {"car", "truck", "excavator", "bus"};
    static constexpr std::array<std::string_view, 4> ACCESS = {"СТАРТ", "СТРОЙКА", "СТРОЙКА", "СРЕДНЯЯ"};
    static constexpr std::array<std::string_view, 4> ROLES = {
        "Высокая скорость  ·  Манёвренность", "Тяжёлый кузов  ·  Восстановление зданий",
        "Снос ковшом  ·  Восстановление зданий", "4 места  ·  Водитель и трое пассажиров"};
    static constexpr std::array<std::string_view, 6> TASKS = {"Держись на трассе", "Задеть 2 разных самолёта",
                                                              "Восстановить здание", "Снести здание",
                                                              "Собрать 3 звезды", "Сбить 4 дерева"};
    static constexpr std::array<std::string_view, 6> TASK_ICONS = {"timer", "air", "build", "demolish", "star", "tree"};
    static constexpr std::array<std::string_view, 6> TASK_HINTS = {
        "От 20 км/ч · при срыве +4 за каждые 5 с", "На ходу · по 20 за каждый самолёт", "Стой у развалин 3 секунды",
        "Разгонись и врежься в стену", "По 2 за звезду · ещё 8 за тройку", "Съезжай на траву и разгоняйся"};
    static const std::array<int, 6> TARGETS;
    static const std::array<int, 6> BONUS;
    static const std::array<int, 6> PAYOUT;

    // -- Platform seams ----------------------------------------------------------------------
    // The clock in ms (and µs for the frame metrics); steady clock unless a test sets them.
    std::function<double()> clock_ms;
    std::function<int64_t()> clock_us;
    std::shared_ptr<PageCalls> page;
    // Whether the device reports a touch screen (the probe of `touch_layout`).
    bool device_touch = false;
    // The window's size in pixels; `draw` follows the window, tests and tools set it.
    void set_window_size(int width, int height) { _window = {float(width), float(height)}; }
    Vec2 window_size() const { return _window; }

    // -- The client's interface (HudPort) ----------------------------------------------------
    // The client's view record, kept until the next one.
    void update_view(const HudView& data) override;
    // The input entry: every input event of the platform. True when the HUD consumed it.
    bool input(const engine::InputEvent& e) override;
    // Repaints the retained layer when a redraw is due and composites it over the frame; onto a
    // canvas without GL (a recording canvas) the HUD paints straight.
    void draw(engine::Canvas& canvas, int width, int height) override;
    void redraw() override { _request_redraw(); }
    HudControls controls() override;
    void confirm_exit(bool show) override;
    void _clear_input() override;
    void _press(std::string_view key) override;
    bool catalogue_open() const override { return _in_garage() && _tab == 2; }
    int catalogue_id() const override;

    // The browser's window "touchend"/"touchcancel" with no touch left on the page; acted on at
    // `end_frame`, unless a new touch came down in between.
    void window_touch_end(bool cancel);
    void end_frame();
    // Registers (or removes) the HUD's listeners for the page window's touch end and cancel, in
    // the capture phase; the browser only, nothing elsewhere.
    void listen_page_touches(bool on);
    // The account box last sent to the page (the screen box is HudPort's `_screen_slot`).
    std::array<double, 6> _profile_slot{};

    // -- Drawing -----------------------------------------------------------------------------
    // A redraw was requested and not yet carried out.
    bool redraw_requested() const { return _pacer.requested(); }
    void _request_redraw() { _pacer.request(); }
    // Repaints the whole HUD onto `c` in design units (nothing before the first view record).
    void paint(engine::Canvas& c);
    // When a redraw is requested, repaints the retained layer (sized to the window) with `painter`;
    // true when it repainted.
    bool render(engine::CanvasGl& painter);
    // Draws the retained layer over whatever `screen` holds, full window (one textured quad).
    void composite(engine::Canvas& screen) const;
    const engine::CanvasTile* layer() const { return _layer.get(); }

    // -- Shared with the screens and the tests -----------------------------------------------
    const HudView& data() const { return _data; }
    bool has_data() const { return _has_data; }
    // The registry in order.
    const std::vector<std::pair<std::string, Rect>>& areas() const { return _hit; }
    std::optional<Rect> area(std::string_view name) const;
    int layout_key() const { return _layout_key; }
    bool portrait() const { return _portrait; }
    int tab() const { return _tab; }
    int person() const { return _seat_pick.seat(); }
    int pending() const { return _mission_choice.pending(); }
    int selected() const { return _selected; }
    const std::string& note() const { return _tip_line.text(); }
    bool tip_showing() const { return _tip_line.showing(now()); }
    const std::string& hover() const { return _hover; }
    const std::map<int, std::string>& roles() const { return _touches; }
    Vec2 stick() const { return _pads.stick(); }
    bool zoom_locked() const { return _foot.zoom_locked(); }
    bool metrics() const { return _frame.on(); }
    int fps() const { return _frame.fps(); }
    int p95() const { return _frame.p95(); }
    bool settings_open() const { return _settings.open(); }

    virtual void _layout();
    virtual bool _redraw_due(double now_ms);
    virtual void _position_screen_button();
    virtual Rect _profile_box() const { return {}; }
    virtual bool _can_replay() const { return _data.stunt; }
    virtual bool _shared_room() const { return false; }
    virtual bool _simple_hud() const { return _shared_room() && !diagnostics; }
    virtual std::string _keyboard(const engine::InputEvent& e) const;
    virtual std::string _at(Vec2 point) const;
    virtual int _series_bonus() const;
    virtual Rect _map_area() const;
    virtual void _map_background(Vec2 c, float radius, float scale_map, bool compact);
    virtual Rect _wallet_box() const;
    virtual void _driving();
    virtual std::string _toast_text() const { return _data.toast; }
    // The catalogue's vehicle kinds: the fleet, or the showroom's 23 models in the career.
    virtual std::vector<int> _catalogue_models() const;

    // Mode tests.
    bool _in_garage() const { return _data.garage && !_data.walk; }
    bool _walking() const { return _data.walk; }
    bool _landing() const { return _data.walk && (_data.altitude > 0 || _data.out > 0); }
    bool _test_drive() const { return _data.test_drive; }
    bool _can_jump() const;
    bool _builder() const { return _data.slot == 1 || _data.slot == 2; }
    std::vector<int> _garage_tabs() const;
    std::string _players() const;
    bool _compact_settings() const;
    Rect _settings_box() const;

    // Helpers.
    void _tip(std::string text);
    static std::string _silver(long long value);
    static std::string _format_time(double t);
    static std::string _seconds(double value);
    int _gear_price(int seat) const;
    int _gear_cap(int seat) const;
    // The garage's captions of a seat's weapon at its limit, of a vehicle's weapons, of its armour.
    static std::string _module_caption(int kind, int seat);
    static std::string _short_module(int kind, int seat);
    static std::string _lineup(int kind);
    static std::string _armor_caption(int kind, int grade);
    static std::string _armor_change(int kind, int grade);
    std::array<Rect, 2> _exit_choices() const;

    // Overlay values.
    double _series() const;
    double _grace() const;
    std::string _time_left() const { return _seconds(_grace()); }
    int _road_reward() const;
    int _mission_reward(int task, bool include_actions = false) const;
    bool _job_paid(int task) const;
    bool _loses_progress() const;
    Color _tone(std::string_view key, Color base) const;
    bool _down(std::string_view key) const;
    bool _can_fire() const { return !_landing() && _data.can_fire; }
    bool _free_view(Vec2 point) const;
    bool _can_pay(int cost);
    void _select_task(int i);
    Rect _toast_box(Vec2 anchor, std::string_view text);
    Rect _speed_box() const;
    Rect _drop_hint() const;
    std::string _road_tip() const;
    const std::vector<Vec2>& circuit() const { return _map.circuit(); }

    int _occupancy() const;
    int _capacity() const;
    // Crew and damage (the plate and the helpers the garage shares).
    double _wound(int seat) const;
    int _next_recovery() const;
    std::string _recovery_label(double remaining, int seat = -1) const;
    int _active_seats() const;
    int _repair_part(int mask) const;
    static int _speed_loss(int mask, int core);
    std::string _body_label(int core, int part) const;
    static std::string _part_name(int index);
    std::string _pod_status(int bit) const;
    std::string _seat_name(int seat) const;
    int _skill(int seat) const;
    static std::string _lower(const std::string& s);
    void _seating(Vec2 at);
    void _seat_mark(Vec2 pos, int seat, float radius) { _paint_seat(*this, pos, seat, radius); }
    void _paint_seat(Paint& canvas, Vec2 pos, int seat, float radius);
    void _pod_row(Vec2 at, float span, int code);
    virtual void _crew_button();
    void _portrait_icon(Vec2 pos, int seat);
    Chassis _chassis;

    // On foot.
    void confirm_foot_shot() override;
    void _trooper();
    Rect _foot_info() const;
    double shot_flash_until() const { return _foot.shot_flash_until(); }

    // Garage, in its draw order.
    void _preview();
    void _garage_heading();
    void _garage_tab_row();
    void _garage_status();
    void _go_button();
    void _preview_card(int kind, int bay);
    static std::string _weapon_limit(int kind);
    void _quality_button();
    void _passenger_cards();
    void _price_tag(const Rect& r, int price, std::string_view verb = "Улучшить");
    std::string _status_line(Color& colour) const;
    void _upgrades();
    void _people();
    void _hiring();
    void _skill_step(std::string_view current, std::string_view upcoming, Vec2 at, int size, Color ink, float width);
    void _gear_step(Vec2 at, float width, int tier, int seat);
    void _gear_path(Vec2 at, float width, int tier, int cap, int seat);
    static std::string _cadence(int kind, int seat, int tier, int rank);
    int _hire_remaining() const;
    std::string _hire_hint() const;
    virtual void _tasks();
    virtual void _catalogue();
    void _silhouette(Vec2 c, const sim::fleet::FleetSpec& spec);
    void _catalogue_stats(const sim::fleet::Tune& stats);

    // Drawing parts.
    void _shortcut(std::string_view label, Vec2 pos, bool dark = true);
    void _voices_button();
    void _coin(const Rect& r);
    void _vuda_clock();
    void _objective();
    void _speedometer(Vec2 centre);
    void _toast(Vec2 anchor);
    void _status_box();
    void _garage_button();
    void _route(const Rect& r);

protected:
    double now() const { return clock_ms ? clock_ms() : 0.0; }
    void _add(std::string name, Rect r);
    void _garage_layout();
    void _run_layout();
    virtual void _garage();
    void _release(int finger, bool cancel);
    void _stop_touch_fire();
    bool _pointer(const engine::InputEvent& e);
    // The parts that take input, in the input order; also the ones told of dropped input.
    std::array<HudPart*, 5> _input_order();
    // Hands an event to the parts in the input order.
    bool _walk_input(HudEvent& ev);
    bool _keys(const engine::InputEvent& e);
    void _note_install();
    void _action(const std::string& op, int index) {
        if (action) action(op, index);
    }
    bool _is_pad(std::string_view key) const;
    bool _key_held(engine::Key k) const { return _held.count(k) > 0; }
    std::string _role(int finger) const;

    HudView _data;
    bool _has_data = false;
    Vec2 _window{1280, 720};
    std::vector<std::pair<std::string, Rect>> _hit;
    int _layout_key = -1;
    Vec2 _last_size{-1, -1};
    bool _portrait = false;
    GarageFrame _pane;
    int _tab = 0;
    int _selected = 0;
    RedrawPacer _pacer;
    // The parts with state of their own (hud_part.h).
    FrameMetrics _frame;
    TipLine _tip_line;
    SeatPick _seat_pick;
    MissionChoice _mission_choice;
    UpgradeTip _upgrade_tip;
    ExitDialog _exit;
    SettingsPopover _settings;
    Minimap _map;
    FootControls _foot;
    PadControls _pads;
    // Input state every part reads: the role each finger holds (the mouse is -1, its right
    // button -2), the mouse's hover, the held keys and the one-shot fire of the control record.
    std::map<int, std::string> _touches;
    std::string _hover;
    bool _fire_once = false;
    bool _was_captured = false;
    std::set<engine::Key> _held;
    PageTouchEnd _touch_end;

private:
    friend class ExitDialog;
    friend class SettingsPopover;
    friend class Minimap;
    friend class FootControls;
    friend class PadControls;
    friend class LandingGuard;

    std::unique_ptr<engine::CanvasTile> _layer;
    engine::CanvasGl _painter;
};

}  // namespace ui
