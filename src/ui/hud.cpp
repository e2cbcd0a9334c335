// The HUD controller: the view feed, the redraw pacing, the layout of every hit area, the page's
// button boxes, the exit dialog and the shared helpers.
#include "ui/hud.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_gl.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/page/page.h"
#include "net/profile.h"
#include "sim/fleet.h"
#include "sim/room.h"
#include "sim/seats.h"
#include "sim/showroom.h"

namespace ui {

const std::array<int, 6> Hud::TARGETS = sim::Room::TASK_GOAL;
const std::array<int, 6> Hud::BONUS = sim::Room::TASK_BONUS;
const std::array<int, 6> Hud::PAYOUT = {
    sim::Room::TASK_BONUS[0], sim::Room::TASK_BONUS[1] + sim::Room::AIR_FIRST, sim::Room::TASK_BONUS[2],
    sim::Room::TASK_BONUS[3], sim::Room::TASK_BONUS[4] + 3 * sim::Room::STAR_CASH, sim::Room::TASK_BONUS[5]};

bool PageCalls::available() const { return engine::page::available(); }
void PageCalls::place_screen(double left, double top, double width, double height) {
    engine::page::place_screen(left, top, width, height);
}
void PageCalls::place_account(double top, double height, bool has_area, double left, double width, bool garage) {
    engine::page::place_account(top, height, has_area, left, width, garage);
}
bool PageCalls::android_ready() const { return engine::page::android_ready(); }
void PageCalls::layout_android(double x, double y, double width, double height) {
    engine::page::layout_android(x, y, width, height);
}
void PageCalls::android_progress() { engine::page::android_progress(); }

Hud::Hud() {
    // Milliseconds with a fraction, from the steady clock, so that changes to the wall clock do
    // not disturb the intervals measured with it.
    clock_ms = [] {
        using namespace std::chrono;
        return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
    };
    clock_us = [] {
        using namespace std::chrono;
        return int64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    };
    page = std::make_shared<PageCalls>();
    _mobile = touch_layout();
    device_touch = _mobile;
    listen_page_touches(true);
}

Hud::~Hud() { listen_page_touches(false); }

// -- View feed ----------------------------------------------------------------------------------

void Hud::update_view(const HudView& data) {
    if (_frame.on()) _frame.record(clock_us ? clock_us() : 0);
    // Must run before _data is replaced: it compares the old mode with the new one to end a touch
    // shot when the mode changes or firing is no longer allowed.
    if (_has_data && _data.walk && _mobile && (data.mode != _data.mode || !data.can_fire)) _stop_touch_fire();
    _data = data;
    _has_data = true;

    // Comes after the assignment because the occupancy is worked out from the new _data.
    _seat_pick.follow(_data.kind, _occupancy(), _in_garage());

    const bool captured = _data.walk && _data.captured;
    // Acts on the one update in which capture ends; staying uncaptured releases nothing more.
    if (_was_captured && !captured) {
        _release(-1, true);
        _release(-2, true);
    }
    _was_captured = captured;

    // The layout goes first: placing the page's buttons reads the hit areas and bounds it
    // produces.
    _layout();
    if (page && page->available()) _position_screen_button();
    _note_install();
    if (_mission_choice.pending() >= 0) _mission_choice.expire(now());
    // Comes last because the garage hash includes the pending mission and the tip, which the steps
    // above may have changed.
    if (_redraw_due(now())) _request_redraw();
}

// Outside the garage a redraw is due by time alone. In the garage the displayed values are hashed,
// and a redraw is due when the hash changes or half a second has passed.
bool Hud::_redraw_due(double now_ms) {
    if (!_in_garage()) {
        double interval = 33;
        // Minimal rendering wins over mobile rescue, except on foot, where the rescue test still
        // applies. 33, 66 and 180 ms are roughly 30, 15 and 5.5 redraws a second.
        if (_data.minimal_render && !_walking()) interval = 180;
        else if (_data.mobile_rescue) interval = 66;
        return _pacer.elapsed(now_ms, interval);
    }
    uint64_t h = 1469598103934665603ull;
    // XOR followed by a multiplication makes the hash depend on order as well as on values;
    // unsigned overflow simply wraps. A value left out of the list below shows up only with the
    // next redraw that comes for another reason.
    auto mix = [&h](long long v) {
        h ^= uint64_t(v);
        h *= 1099511628211ull;
    };
    auto mix_text = [&](const std::string& s) {
        // Marks where a text starts, keeping its bytes apart from the number mixed in before it.
        mix(-1);
        for (unsigned char ch : s) mix(ch);
    };
    mix(_data.kind);
    mix(_data.coins);
    mix(_data.silver_delta);
    mix(_data.crew);
    for (int v : _data.levels) mix(v);
    for (int v : _data.loadout) mix(v);
    for (int v : _data.skills) mix(v);
    mix(_data.sound);
    mix(_data.voices);
    mix(_data.quality);
    mix(_data.quality_level);
    mix(_data.mobile_rescue);
    mix_text(_data.toast);
    mix(_mission_choice.pending());
    mix(_tip_line.showing(now_ms));
    mix(_shared_room());
    mix(_data.room);
    mix(_data.humans);
    return _pacer.changed(h) || _pacer.elapsed(now_ms, 500);
}

// -- Layout -------------------------------------------------------------------------------------

std::optional<Rect> Hud::area(std::string_view name) const {
    // An empty result means that the current layout did not place the name, which callers use as a
    // test for whether a control exists.
    for (const auto& [n, r] : _hit) {
        if (n == name) return r;
    }
    return std::nullopt;
}

// Keeps names unique: adding a name again replaces its rectangle and leaves its place in the list
// unchanged.
void Hud::_add(std::string name, Rect r) {
    for (auto& [n, old] : _hit) {
        if (n == name) {
            old = r;
            return;
        }
    }
    _hit.emplace_back(std::move(name), r);
}

// The lower bound of 1 also protects the garage layout, which divides the panel width by this
// number.
int Hud::_capacity() const { return std::clamp(_data.capacity, 1, 4); }
// One more than the crew, held within the capacity: crew 5 in a vehicle for 3 gives 3, and crew -1
// gives 1.
int Hud::_occupancy() const { return std::clamp(_data.crew + 1, 1, _capacity()); }

bool Hud::_can_jump() const { return !_walking() && !_in_garage() && sim::fleet::can_jump(_data.kind); }

std::vector<int> Hud::_garage_tabs() const {
    if (_data.career) return {CAREER_TABS[0].first, CAREER_TABS[1].first, CAREER_TABS[2].first};
    return {0, 1, 2, 3};
}

void Hud::_layout() {
    const Vec2 size = _window;
    // The tab is corrected before the key is built, so that the key describes the tab really laid
    // out.
    if (_simple_hud() && _tab == 1) _tab = 0;
    if (_test_drive()) {
        _tab = 1;
        show_tuned = false;
    }
    // Packs the state the layout depends on into one number, each flag on its own bit and the tab,
    // 0 to 3, on bits 2 and 4. A new condition in the layout needs a term here, or the old hit
    // areas stay in place when it changes.
    int key = (_in_garage() ? 1 : 0) + 2 * _tab + (_mobile ? 8 : 0) + (_walking() ? 16 : 0) + (_landing() ? 32 : 0) +
              (_test_drive() ? 2048 : 0) + (_simple_hud() ? 16384 : 0) + (can_deploy ? 32768 : 0) +
              (_can_replay() ? 8192 : 0) + (_can_jump() ? 4096 : 0);
    // Tabs 0 and 3 place boxes by occupancy or capacity, so a hire must lay them out again.
    // Occupancy 2 of 3 adds 64 × 14 = 896; the largest term, 4 of 4, is 1280 and stays below the
    // flag at 2048.
    if (_in_garage() && (_tab == 0 || _tab == 3)) key += 64 * (_occupancy() + 4 * _capacity());
    if (key == _layout_key && size == _last_size) return;

    _fit_text(_mobile, int(size.x));
    _clear_input();
    // A mere resize keeps the armed mission and the tip; a change of screen or state drops them.
    if (key != _layout_key) {
        _mission_choice.drop();
        _tip_line.drop();
    }
    _layout_key = key;
    _last_size = size;
    _hit.clear();
    // The exit question survives a new layout only in the garage or on foot.
    if (!_in_garage() && !_walking()) exit_prompt = false;
    _map.reset();

    // Slightly wide windows count as portrait too: 1100 × 1000 does, since 1100 is less than 1150.
    _portrait = size.x < 1.15f * size.y;
    const Vec2 design = !_portrait ? Vec2{1280, 720} : _in_garage() ? Vec2{740, 1340} : Vec2{740, 1050};
    // The tighter side sets the scale and the other side gains design units instead of margins:
    // 1600 × 720 gives ratio 1 and bounds of 1600 × 720, while 1920 × 1080 gives 1.5 and 1280 ×
    // 720. The floor avoids a division by zero for an empty window.
    ratio = std::max(0.001f, std::min(size.x / design.x, size.y / design.y));
    bounds = size / ratio;
    _run_layout();
    _request_redraw();
}

void Hud::_run_layout() {
    const float W = bounds.x, H = bounds.y;
    const bool browser = page && page->available();
    if (_in_garage()) {
        _garage_layout();
        return;
    }
    const bool touch = _mobile;
    const float pw = touch ? 105 : 86, ph = touch ? 104 : 84;
    const float y0 = H - ph - 22;
    const float pd = touch ? 138 : 120;
    // Left edge of the two pedals, counted from the right: 19 of margin, two widths and a gap of
    // 10. With W = 1280 and pd = 120 it is 1011.
    const float x0 = W - 19 - 2 * pd - 10;
    // Top of the row above the pedals, used for the jump button or, on foot without touch, for the
    // mode button.
    const float z = y0 - 0.87f * ph - 10;
    const float wide = touch ? 232 : 210;
    const Rect online{W - 348, _portrait ? 90.0f : 88.0f, 330, _portrait ? 54.0f : 43.0f};
    if (_walking()) {
        if (can_deploy) _add("return_car", {18, 106, 184, 60});
        // In a browser the button moves 73 units left, which is the 64-wide page button plus the
        // gap of 9 that _position_screen_button puts to its right.
        _add("sound", {browser ? W - 155 : W - 82, 18, 64, 62});
        _add("quality", {W - 174, _portrait ? 153.0f : 140.0f, 156, 57});
        _add("voices", _portrait ? Rect{W - 123, 220, 105, 55} : Rect{W - 290, 140, 106, 57});
        if (!browser) _add("quit", {W - 246, 18, 154, 62});
        _add("online", online);
        const float s = touch ? 196 : 158;
        _add("stick", {21, H - 22 - s, s, s});
        if (touch) {
            _add("mode", {W - 19 - wide, H - 96, wide, 74});
            _add("aim", {W - 245, H - 293, 188, 188});
            _add("fire", {W - 123, H - 402, 100, 100});
            _add("zoom", {W - 361, H - 293, 108, 92});
            _add("camera", {W - 245, H - 390, 112, 76});
        } else {
            const float c = (wide - 10) / 2;
            _add("fire", {W - 19 - wide, y0, wide, ph});
            _add("camera", {W - 19 - wide, z - 88, c, 78});
            _add("zoom", {W - 19 - c, z - 88, c, 78});
            _add("mode", {W - 19 - wide, z, wide, 0.87f * ph});
        }
        return;
    }
    const float shift = browser && !_data.career ? 73.0f : 0.0f;
    _add(_test_drive() ? "back_to_fleet" : "toggle", {W - 182 - shift, 18, 164, 62});
    _add("voices", {328, 18, 86, 62});
    _add("missions", _portrait ? Rect{18, 105, 362, 67} : Rect{(W - 368) / 2, 18, 368, 70});
    _add("online", online);
    const Vec2 crew = touch ? Vec2{370, 188} : Vec2{353, 177};
    // The crew panel sits above the jump button when there is one and otherwise above the pedals.
    // Portrait also keeps its lower edge at least 159 above the bottom.
    float bottom = (_can_jump() ? z : y0) - 10;
    if (_portrait) bottom = std::min(bottom, H - 159);
    _add("crew", {W - 19 - crew.x, bottom - crew.y, crew.x, crew.y});
    for (int i = 0; i < 2; ++i) _add(i == 0 ? "left" : "right", {19 + (pw + 10) * float(i), y0, pw, ph});
    if (_can_replay()) _add("reset", {19, y0 - 68, 2 * pw + 10, 56});
    _add("brake", {x0, y0, pd, ph});
    _add("gas", {x0 + pd + 10, y0, pd, ph});
    if (_can_jump()) _add("jump", {x0, z, 2 * pd + 10, 0.87f * ph});
}

void Hud::_garage_layout() {
    const bool browser = page && page->available();
    // The frame has to be placed first, as the panel and preview measures below are read from it.
    _pane.place(bounds, _portrait);
    const float x = _pane.x, y = _pane.y, wid = _pane.width, pv = _pane.preview_width, b = _pane.bottom;
    const int occupancy = _occupancy(), capacity = _capacity();
    auto name = [](std::string_view base, int i) { return std::string(base) + std::to_string(i); };

    _add("close", {x + wid - 53, y + 12, 53, 53});
    if (_test_drive()) {
        _add("back_to_fleet", {x, y + 79, wid, 57});
    } else {
        const std::vector<int> tabs = _garage_tabs();
        // Adding one gap to the width lets n equal steps end flush with the panel: width 473 and
        // four tabs give a step of 120, tabs of 113 and a last edge at 360 + 113 = 473.
        const float step = (wid + 7) / float(tabs.size());
        for (size_t k = 0; k < tabs.size(); ++k) _add(name("tab", tabs[k]), {x + float(k) * step, y + 79, step - 7, 57});
    }
    if (!_test_drive() && _tab != 2) {
        // Four slots share the preview width less two margins of 18 and three gaps of 10, 66 in
        // all.
        const float sw = (pv - 66) / 4;
        for (int i = 0; i < 4; ++i) _add(name("equip", i), {18 + (sw + 10) * float(i), b - 78, sw, 78});
    }
    if (_tab == 2) {
        const float cc = (wid - 21) / 4;
        for (int i = 0; i < 20; ++i)
            _add(name("model", i), {x + (cc + 7) * float(i % 4), y + 149 + 64 * float(i / 4), cc, 57});
        _add("tuned", {x, y + 476, wid, 61});
    }
    if (_tab == 1) {
        for (int i = 0; i < 6; ++i) _add(name("mission", i), {x, y + 147 + 67 * float(i), wid, 61});
    }
    if (_tab == 0) {
        for (int i = 0; i < 4; ++i) _add(name("buy", i), {x, y + 149 + 78 * float(i), wid, 70});
        _add("people", {x, y + 461, wid - 168, 76});
        // Room for three boxes across the preview, capped at 260 each. The loop starts at seat 1,
        // so seat 0 gets no gear box, and the row ends 10 above the equip row.
        const float gw = std::min(260.0f, (pv - 56) / 3);
        for (int s = 1; s < occupancy; ++s) _add(name("gear", s), {18 + (gw + 10) * float(s - 1), b - 164, gw, 76});
    }
    if (_tab == 3) {
        const float step = (wid + 7) / float(capacity);
        for (int i = 0; i < capacity; ++i) _add(name("person", i), {x + step * float(i), y + 149, step - 7, 87});
        _add("train", {x + wid - 162, y + 247, 162, 110});
        _add("outfit", {x + wid - 162, y + 367, 162, 84});
    }
    if (_tab == 0 || _tab == 3) _add("hire", {x + wid - 162, y + 461, 162, 76});
    _add("go", {x, y + 598, wid, 70});
    _add("sound", {22, 20, 64, 57});
    const float shift = browser ? 73.0f : 0.0f;
    _add("quality", {96 + shift, 20, 174, 57});
    _add("voices", {280 + shift, 20, 103, 57});
    const float cb = _mobile ? 157 : 173;
    const Rect cabin_box{22, 91, cb, 49};
    _add("cabin", cabin_box);
    Rect range_box{};
    if (!_test_drive()) {
        // Portrait sets these buttons side by side on one row; landscape stacks them below the
        // cabin button, 60 apart.
        range_box = _portrait ? Rect{cabin_box.x + cabin_box.w + 10, 91, cb, 49} : Rect{22, 151, cb, 49};
        _add("range", range_box);
        if (can_deploy)
            _add("deploy", _portrait ? Rect{range_box.x + range_box.w + 10, 91, cb, 49} : Rect{22, 211, cb, 49});
    }
    if (!browser) {
        // The first free row: under the single button row in portrait, and in landscape one step
        // lower when the deploy button takes 211.
        const float q = _portrait ? 151.0f : can_deploy ? 271.0f : 211.0f;
        _add("quit", {22, q, 206, 56});
    }
}

// Splits the garage into a control panel and a preview. Landscape puts the panel at the right, 39%
// of the width within 492 to 580: W = 1280 gives 499.2, leaving a preview 764.8 wide. Portrait
// puts it at the bottom and gives the preview the full width, ending 14 above the panel.
void GarageFrame::place(Vec2 bounds, bool portrait) {
    const float W = bounds.x, H = bounds.y;
    if (!portrait) {
        const float pw = std::clamp(0.39f * W, 492.0f, 580.0f);
        panel = {W - pw - 16, (H - 688) / 2, pw, 688};
    } else {
        const float w = std::min(880.0f, W - 56);
        panel = {(W - w) / 2, H - 698, w, 688};
    }
    x = panel.x + 18;
    y = panel.y;
    width = panel.w - 36;
    preview_width = portrait ? W : panel.x;
    bottom = portrait ? panel.y - 14 : panel.y + panel.h - 12;
}

// -- Page buttons -------------------------------------------------------------------------------

void Hud::_position_screen_button() {
    const float W = bounds.x, H = bounds.y;
    // A window of no size gives no fractions: nothing to tell the page.
    if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) return;
    Rect anchor;
    // The page button goes to the right of a HUD button. While driving, the voices button serves
    // only if it lies in the right half; otherwise a fixed spot in the top right corner is used.
    if (_walking() || _in_garage()) {
        anchor = area("sound").value_or(Rect{13, 20, 0, 57});
    } else if (auto v = area("voices"); v && v->x > W / 2) {
        anchor = *v;
    } else {
        anchor = {W - 156, 18, 64, 62};
    }
    // The page gets fractions of the window, not design units: a sound button at x = 1125 in 1280
    // units gives (1125 + 64 + 9) / 1280, about 0.936.
    const std::array<double, 4> screen{(anchor.x + anchor.w + 9) / W, anchor.y / H, 64.0 / W, anchor.h / H};
    const Rect p = _profile_box();
    const bool has_area = p.w > 0 && p.h > 0;
    const std::array<double, 6> profile{p.y / H, p.h / H, has_area ? 1.0 : 0.0, p.x / W, p.w / W,
                                        _in_garage() ? 1.0 : 0.0};
    for (double v : screen) {
        if (!std::isfinite(v)) return;
    }
    for (double v : profile) {
        if (!std::isfinite(v)) return;
    }
    // Runs after each view update, so the page is called only when a fraction or flag has changed.
    // The empty _screen_slot lets the first placement through.
    if (_screen_slot && *_screen_slot == screen && profile == _profile_slot) return;
    _screen_slot = screen;
    _profile_slot = profile;
    page->place_screen(screen[0], screen[1], screen[2], screen[3]);
    page->place_account(profile[0], profile[1], has_area, profile[3], profile[4], _in_garage());
}

// -- Upgrade tip --------------------------------------------------------------------------------

void Hud::_note_install() {
    if (auto tip = _upgrade_tip.follow(_data.kind, _data.levels, _in_garage() && _tab == 0)) _tip(std::move(*tip));
}

// Makes a tip when a level rises while the same vehicle stays in view. Hiding the tab forgets the
// vehicle, so the first call after it returns just records the levels, and a change of vehicle
// does the same.
std::optional<std::string> UpgradeTip::follow(int kind, const std::array<int, 4>& levels, bool shown) {
    if (!shown) {
        _kind = -1;
        return std::nullopt;
    }
    if (kind == _kind && levels == _levels) return std::nullopt;
    std::optional<std::string> tip;
    if (kind == _kind && sim::fleet::has(kind)) {
        // Only the first three levels can produce a tip. If several rise at once, the lowest index
        // wins and the others are recorded silently.
        for (int i = 0; i < 3; ++i) {
            if (levels[size_t(i)] > _levels[size_t(i)]) {
                // The rows are requested with the levels before the rise, while the count printed
                // as n/3 is the new level.
                const auto rows = sim::fleet::upgrades(kind, _levels);
                char buf[256];
                std::snprintf(buf, sizeof buf, "%s  %d/3   ·   %s", rows[size_t(i)][0].c_str(), levels[size_t(i)],
                              rows[size_t(i)][1].c_str());
                tip = buf;
                break;
            }
        }
    }
    _kind = kind;
    _levels = levels;
    return tip;
}

// A new vehicle selects seat 0, and a crew that grows in the garage selects the newest seat: from
// 2 to 3 people gives seat 2. The occupancy must be at least 1, or the final clamp would make the
// seat negative.
void SeatPick::follow(int kind, int occupancy, bool garage) {
    if (kind != _kind) {
        _kind = kind;
        _seat = 0;
    } else if (garage && occupancy > _count) {
        _seat = occupancy - 1;
    }
    // Stored outside the garage as well, so that people gained elsewhere do not move the selection
    // on return.
    _count = occupancy;
    _seat = std::min(_seat, occupancy - 1);
}

// Asks for two presses: the first arms the task and returns false, the second confirms it within
// 3.7 s. Armed at 1000 ms, it can be confirmed up to 4700. Another task or a late press arms
// afresh.
bool MissionChoice::confirm(int task, double now_ms) {
    if (_task == task && now_ms <= _until) return true;
    _task = task;
    _until = now_ms + 3700;
    return false;
}

// -- Helpers ------------------------------------------------------------------------------------

void Hud::_tip(std::string text) { _tip_line.show(std::move(text), now()); }

void TipLine::show(std::string text, double now_ms) {
    _text = std::move(text);
    _until = now_ms + 1800;
}

std::string Hud::_silver(long long value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A space goes in wherever a multiple of three digits remains: 1234567 gets one with 6 and
        // with 3 digits left, giving 1 234 567.
        if (i > 0 && (n - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string Hud::_format_time(double t) {
    // Cuts to whole tenths, so 75.39 gives 753 and reads 1:15.3. The small addition keeps a
    // product just under a whole tenth from dropping one. Negative and non-finite times read
    // 0:00.0.
    const long long u = std::isfinite(t) ? (long long)std::floor(std::max(0.0, t) * 10.0 + 1e-9) : 0;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", u / 600, (u / 10) % 60, u % 10);
    return buf;
}

std::string Hud::_seconds(double value) {
    // Rounds up, so that a countdown does not show zero early: 2.31 reads 2,4. The small
    // subtraction keeps an exact tenth from going one higher through floating-point error.
    const double v = std::isfinite(value) ? std::ceil(value * 10.0 - 1e-9) / 10.0 : 0.0;
    // Whole tenths written by hand: locale-free, with the decimal comma.
    const long long tenths = std::llround(v * 10.0);
    const long long a = tenths < 0 ? -tenths : tenths;
    // The sign is written separately because whole seconds would lose it: -0.5 is -5 tenths, whose
    // integer part is 0.
    return (tenths < 0 ? "-" : "") + std::to_string(a / 10) + "," + std::to_string(a % 10) + " с";
}

int Hud::_gear_price(int seat) const {
    // Guards the index into the loadout; -1 stands for no such seat.
    if (seat < 0 || seat > 3) return -1;
    return net::Profile::gear_price(_data.kind, seat, _data.loadout[size_t(seat)]);
}

int Hud::_gear_cap(int seat) const { return sim::seats::limit(_data.kind, seat); }

std::string Hud::_players() const {
    const int n = _data.humans;
    // Russian plural forms follow the last digits: 1 and 21 take one form, 2 to 4 and 22 another,
    // and 11 to 14 go with the rest. The double remainder keeps the result from going negative.
    const int m10 = ((n % 10) + 10) % 10, m100 = ((n % 100) + 100) % 100;
    const char* form = "игроков";
    if (m10 == 1 && m100 != 11) form = "игрок";
    else if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) form = "игрока";
    return std::to_string(n) + " " + form;
}

int Hud::catalogue_id() const {
    const std::vector<int> models = _catalogue_models();
    // The selection may come from the longer or shorter of the two lists, so it is clamped here.
    // The list must not be empty, or the upper bound falls below the lower one.
    return models[size_t(std::clamp(_selected, 0, int(models.size()) - 1))];
}

std::vector<int> Hud::_catalogue_models() const {
    if (_data.career) return {sim::showroom::MODELS.begin(), sim::showroom::MODELS.end()};
    return {sim::fleet::IDS.begin(), sim::fleet::IDS.end()};
}

void Hud::confirm_exit(bool show) {
    _clear_input();
    exit_prompt = show;
    _request_redraw();
}

std::array<Rect, 2> Hud::_exit_choices() const {
    const Vec2 c = bounds * 0.5f;
    // Painting and hit testing both use these rectangles, which keeps the drawn buttons and their
    // touch areas together. They lie 8 units either side of the centre.
    return {Rect{c.x - 254, c.y + 20, 246, 76}, Rect{c.x - 254 + 262, c.y + 20, 246, 76}};
}

// -- Exit dialog --------------------------------------------------------------------------------

void ExitDialog::paint(Hud& h) {
    if (!h.exit_prompt) return;
    h._box({0, 0, h.bounds.x, h.bounds.y}, engine::rgba_hex(0x080a13ae), 0);
    const Vec2 c = h.bounds * 0.5f;
    h._box({c.x - 280, c.y - 122, 560, 244}, PANEL, 24, EDGE, 2);
    h._center("Выйти из игры?", {c.x, c.y - 73}, 34, PAPER);
    h._center("Соединение с заездом закроется.", {c.x, c.y - 27}, 22, LOW);
    const auto choices = h._exit_choices();
    auto held = [&](const char* key) {
        for (const auto& [f, role] : h._touches) {
            if (role == key) return true;
        }
        return false;
    };
    const float k0 = held("stay") ? 0.15f : 0.0f, k1 = held("exit_game") ? 0.15f : 0.0f;
    h._box(choices[0], SOFT.lightened(k0), 18, EDGE);
    h._center("Остаться", choices[0].centre(), 26, PAPER);
    h._box(choices[1], CORAL.lightened(k1), 18);
    h._center("Выйти", choices[1].centre(), 26, INK);
}

std::string ExitDialog::hit(const Hud& h, Vec2 point) {
    const auto choices = h._exit_choices();
    if (choices[0].contains(point)) return "stay";
    if (choices[1].contains(point)) return "exit_game";
    // A point beside both buttons still gets a name, so the press belongs to the dialog and not to
    // the HUD below it.
    return "shield";
}

std::optional<bool> ExitDialog::input(Hud& h, HudEvent& ev) {
    // An empty result lets the event go on to the rest of the HUD. While the dialog is open the
    // answer is true for keys and pointers alike, which makes it modal.
    if (!h.exit_prompt) return std::nullopt;
    if (!ev.pointer) {
        // The physical key is preferred; the logical one serves when no code came with the event.
        const engine::Key k = ev.e.code != engine::Key::None ? ev.e.code : ev.e.key;
        if (ev.e.pressed && !ev.e.repeat && k == engine::Key::Escape) {
            h.exit_prompt = false;
            h._request_redraw();
        }
        return true;
    }
    if (ev.motion()) return true;
    if (ev.press) {
        h._touches[ev.finger] = ev.key;
    } else {
        const std::string role = h._role(ev.finger);
        // A button acts on release, and only if the finger also went down on it; sliding off or a
        // cancelled touch leaves the dialog open.
        if (!ev.cancel && ev.key == role && (ev.key == "stay" || ev.key == "exit_game")) {
            h.exit_prompt = false;
            if (ev.key == "exit_game") h._action("quit", -1);
        }
        h._release(ev.finger, true);
    }
    h._request_redraw();
    return true;
}

bool Hud::_compact_settings() const {
    return _mobile && !_in_garage() && !_landing() && area("voices").has_value();
}

Rect Hud::_settings_box() const {
    const Rect v = area("voices").value_or(Rect{});
    // Hangs 8 below the voices button with right edges aligned, so it extends to the left.
    return {v.x + v.w - 236, v.y + v.h + 8, 236, 168};
}

// -- Drawing ------------------------------------------------------------------------------------

void Hud::paint(engine::Canvas& c) {
    // The canvas is borrowed for this call and cleared at the end; the drawing helpers rely on it
    // in between.
    _canvas = &c;
    if (font()) c.set_font(font());
    c.set_oversampling(_oversampling);
    _reset_draw();
    if (_has_data) {
        // The draw order: the garage or the overlay, the settings popover over it, and the exit
        // dialog over everything.
        using Step = void (*)(Hud&);
        static constexpr Step ORDER[] = {
            [](Hud& h) { h._in_garage() ? h._garage() : h._driving(); },
            [](Hud& h) { h._settings.paint(h); },
            [](Hud& h) { h._exit.paint(h); },
        };
        for (Step step : ORDER) step(*this);
    }
    _canvas = nullptr;
    // Reported even when there was no view data to draw.
    _pacer.drawn(now());
}


bool Hud::render(engine::CanvasGl& painter) {
    // Without a pending request the layer keeps its last picture. The failures below return before
    // paint, so the pacer is not told of a drawing that never happened.
    if (!_pacer.requested()) return false;
    const int w = std::max(1, int(_window.x)), h = std::max(1, int(_window.y));
    if (!_layer) _layer = std::make_unique<engine::CanvasTile>();
    if ((_layer->width() != w || _layer->height() != h) && !_layer->resize(w, h)) return false;
    if (!painter.begin(*_layer)) return false;
    paint(painter);
    painter.end();
    return true;
}

void Hud::draw(engine::Canvas& canvas, int width, int height) {
    set_window_size(width, height);
    end_frame();
    if (!visible) return;
    // A GL canvas gets the cached layer, composited on each call whether or not render repainted
    // it. Any other canvas is painted directly, without pacing.
    if (auto* gl = dynamic_cast<engine::CanvasGl*>(&canvas)) {
        render(_painter);
        composite(*gl);
        return;
    }
    paint(canvas);
}

void Hud::composite(engine::Canvas& screen) const {
    if (!_layer || _layer->width() == 0) return;
    screen.save();
    // The layer is already in window pixels, so the caller's transform is set aside for this one
    // image and then restored.
    screen.set_transform({});
    screen.image(_layer->image(), Rect{0, 0, float(_layer->width()), float(_layer->height())});
    screen.restore();
}

}  // namespace ui
