#pragma once
// The render-quality governor: picks the level 1 (economy) to 4 (ultra) from frame times measured
// over 1.6 s windows, with three degraded states for weak touch devices (reduced, emergency and
// minimal inside it) and a sharp relief inside emergency. A fixed mode only measures, except that
// fixed mode 1 on touch may still be rescued into emergency.

#include <array>
#include <cstdint>
#include <optional>

namespace art {

class Quality {
public:
    // Per-level tables, index = level - 1.
    static constexpr std::array<double, 4> SCALE{0.66, 0.82, 1.0, 1.0};
    static constexpr std::array<double, 4> AUTO_SCALE{0.75, 0.94, 1.0, 1.0};
    static constexpr std::array<double, 4> TOUCH_PIXELS{1000000, 1600000, 2500000, 0};
    static constexpr std::array<double, 4> AUTO_TOUCH_PIXELS{1450000, 2200000, 2800000, 0};
    static constexpr std::array<double, 4> FLOWERS{44, 68, 98, 142};
    static constexpr std::array<double, 4> CARS{34, 54, 76, 98};
    static constexpr std::array<int, 4> COUNT{5, 8, 13, 18};
    static constexpr std::array<double, 4> PILOTS{58, 82, 115, 155};
    static constexpr std::array<double, 4> AIR{128, 185, 260, 420};

    static constexpr double WINDOW = 1.6;
    static constexpr int64_t PROBE_USEC = 12000000;
    static constexpr int64_t RETRY_USEC = 120000000;
    static constexpr double EMERGENCY_PIXELS = 360000;
    static constexpr double MIN_PIXELS = 240000;

    int mode = 0;
    int level = 3;
    bool touch = false;
    int fps = 0;
    bool reduced = false;
    bool emergency = false;
    bool minimal = false;
    bool sharp = false;

    // The player's setting: every probe, bar, hold and degraded state cleared.
    void select(int value);
    void restart(double warmup = 2.5);
    // Once per frame with a microsecond clock; true when the stage must apply a change.
    bool sample(int64_t now);
    // The 3D render scale for a window of width x height pixels (an empty window counts as none).
    double scale_for(int width, int height) const;
    bool _rescue();

    // Read by tests and the stage's figures.
    double warmup() const { return _warmup; }
    double hold() const { return _hold; }
    int64_t retry_after(int lvl) const { return lvl >= 1 && lvl <= 4 ? _retry_after[lvl - 1] : 0; }
    bool probing() const { return _probe_level > 0 || _mobile_test > 0; }

private:
    void _clear_window();
    bool _changed(double warmup);
    // The steps of a full window; each answers what `sample` returns when it decides, or nothing
    // to go on to the next.
    std::optional<bool> _degraded_window(int64_t now);
    std::optional<bool> _desktop_probe(int64_t now, bool struggling);
    std::optional<bool> _mobile_probe(int64_t now, double mean, bool& struggling);
    bool _settle(int64_t now, double mean, bool struggling);

    double _warmup = 2.5;
    int64_t _last = 0;
    double _elapsed = 0.0;
    int _frames = 0;
    double _cost = 0.0;
    double _peak = 0.0;
    int _slow = 0;
    int _steady_30 = 0;
    int _stalls = 0;
    int _good = 0;
    int _bad = 0;
    double _hold = 0.0;
    int64_t _promoted_at = 0;
    std::array<int64_t, 4> _retry_after{};
    int _probe_level = 0;
    int _probe_fps = 0;
    int _probe_windows = 0;
    int _desktop_slow = 0;
    int64_t _desktop_retry = 0;
    int _mobile_test = 0;
    int _mobile_baseline = 0;
    int _mobile_windows = 0;
    int _mobile_slow = 0;
    int64_t _mobile_retry = 0;
    int _clear_windows = 0;
    int64_t _sharp_retry = 0;
    int64_t _rescue_probe_until = 0;
};

}  // namespace art
