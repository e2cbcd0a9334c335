/*
 * Adjusts the render level to the frame times the device really achieves. `sample` gathers each
 * frame into a window; a full window passes through the degraded states, then the touch or desktop
 * probe, then `_settle`, and the first step that decides ends the chain. Most changes go through
 * `restart`, which discards the measurements and waits out a warm-up, so a new setting is not
 * judged by frames of the old one. Retry times and the hold keep the level from swinging back and
 * forth. `scale_for` turns the resulting state into a resolution scale.
 */
#include "stage/quality.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {
constexpr double SECOND = 1000000.0;
constexpr double TOUCH_WARMUP = 1.25;
constexpr double SHARP_WINDOW_PIXELS = 560000;
}  // namespace

// `touch` must be set before this call: it picks the automatic starting level and caps the
// warm-up.
void Quality::select(int value) {
    sharp = minimal = emergency = reduced = false;
    _retry_after.fill(0);
    _desktop_retry = _mobile_retry = _sharp_retry = _rescue_probe_until = 0;
    _probe_level = _probe_fps = 0;
    _mobile_test = _mobile_baseline = 0;
    _clear_windows = 0;
    _hold = 0.0;
    mode = std::clamp(value, 0, 4);
    level = mode > 0 ? mode : (touch ? 2 : 3);
    restart();
}

void Quality::_clear_window() {
    _elapsed = 0.0;
    _frames = 0;
    _cost = 0.0;
    _peak = 0.0;
    _slow = 0;
    _steady_30 = 0;
}

// Leaves the hold, the retry times and a running probe's target level alone, so a probe survives
// the restart that its own level change causes. With `_last` at 0 the next `sample` only records
// the time.
void Quality::restart(double warmup) {
    _clear_window();
    _probe_windows = _desktop_slow = 0;
    _mobile_windows = _mobile_slow = 0;
    _stalls = _good = _bad = 0;
    _promoted_at = 0;
    _last = 0;
    if (!(warmup >= 0.0)) warmup = 0.0;
    _warmup = touch ? std::min(warmup, TOUCH_WARMUP) : warmup;
}

bool Quality::_changed(double warmup) {
    restart(warmup);
    return true;
}

bool Quality::_rescue() {
    _mobile_test = 0;
    _mobile_windows = 0;
    sharp = false;
    _clear_windows = 0;
    level = 1;
    reduced = true;
    emergency = true;
    // A relapse within PROBE_USEC of leaving the emergency holds for 120 s instead of 24. This has
    // to be read before `_changed`, which zeroes `_last`.
    _hold = _last < _rescue_probe_until ? 120.0 : 24.0;
    _rescue_probe_until = 0;
    return _changed(0.8);
}

bool Quality::sample(int64_t now) {
    const double dt = double(now - _last) / SECOND;
    // A clock that stands still or runs back, or a pause of a second or more, says nothing about
    // rendering speed, so measuring starts over.
    if (_last == 0 || !(dt > 0.0) || dt >= 1.0) {
        if (_last != 0) restart();
        _last = now;
        return false;
    }
    _last = now;

    // Runs ahead of the warm-up check, so four frames in a row of 83 ms or more trigger the rescue
    // even during warm-up.
    if (touch && mode <= 1 && !emergency) {
        _stalls = dt >= 0.083 ? _stalls + 1 : 0;
        if (_stalls >= 4) {
            fps = int(std::lround(1.0 / dt));
            return _rescue();
        }
    }
    if (_warmup > 0.0) {
        _warmup -= dt;
        return false;
    }

    _hold = std::max(0.0, _hold - dt);
    _frames += 1;
    _elapsed += dt;
    // The cap keeps one hitch from ruling the mean: a 500 ms frame adds 60 ms here, while `_peak`
    // and `_elapsed` take it in full.
    _cost += std::min(dt, 0.06);
    _peak = std::max(_peak, dt);
    if (dt > 0.036) _slow += 1;
    if (dt >= 0.029 && dt <= 0.038) _steady_30 += 1;
    if (_elapsed < WINDOW) return false;
    fps = int(std::lround(_frames / _elapsed));
    if (const auto decided = _degraded_window(now)) return *decided;
    // A fixed mode stops here with only `fps` updated. In an emergency it goes on, since `_settle`
    // holds the way out.
    if (mode != 0 && !emergency) {
        _clear_window();
        return false;
    }
    const double mean = _cost / _frames;
    bool struggling = mean > 0.034 || _slow > 0.24 * _frames;
    // The touch probe replaces `struggling` with its own verdict, which `_settle` then uses.
    const auto decided = touch ? _mobile_probe(now, mean, struggling) : _desktop_probe(now, struggling);
    if (decided) return *decided;
    return _settle(now, mean, struggling);
}

std::optional<bool> Quality::_degraded_window(int64_t now) {
    const double frames = _frames;
    // Sharp is a relief of the emergency state only: outside it the window goes on to the
    // ordinary rules.
    if (emergency) {
        if (sharp && fps < 18) {
            sharp = false;
            _sharp_retry = now + int64_t(30 * SECOND);
            _clear_windows = 0;
            _clear_window();
            return true;
        }
        // Sharp comes on after two windows at 21 fps or more but goes only below 18, so a rate in
        // between does not toggle it.
        _clear_windows = (fps >= 21 && _peak < 0.16) ? _clear_windows + 1 : 0;
        if (_clear_windows >= 2 && !sharp && now >= _sharp_retry) {
            sharp = true;
            _clear_window();
            return true;
        }
    }

    if (touch && emergency && !minimal && fps < 17 && _slow > 0.7 * frames) {
        minimal = true;
        _hold = std::max(_hold, 24.0);
        return _changed(0.8);
    }
    if (touch && mode <= 1 && level == 1 && (reduced || mode == 1) && !emergency && fps < 18 &&
        _slow > 0.65 * frames)
        return _rescue();
    return std::nullopt;
}

std::optional<bool> Quality::_desktop_probe(int64_t now, bool struggling) {
    if (_probe_level > 0) {
        _probe_windows += 1;
        // Example: 40 fps at level 3 starts a trial of level 2. Reaching 45 there keeps level 2;
        // two windows below that show the level was not the limit, and the old one returns.
        if (fps >= _probe_fps + 5 || struggling) {
            // The lower level pays: stay there and keep the probed level out of reach.
            _retry_after[2] = now + RETRY_USEC;
            _probe_level = 0;
        } else if (_probe_windows >= 2) {
            level = _probe_level;
            _probe_level = 0;
            _desktop_retry = now + RETRY_USEC;
            return _changed(0.8);
        }
    } else {
        const bool qualifies = level >= 3 && !struggling && fps >= 29 && fps < 45 && _peak < 0.08 &&
                               now >= _desktop_retry;
        _desktop_slow = qualifies ? _desktop_slow + 1 : 0;
        if (_desktop_slow >= 2) {
            _probe_level = level;
            _probe_fps = fps;
            level = 2;
            return _changed(0.8);
        }
    }
    return std::nullopt;
}

std::optional<bool> Quality::_mobile_probe(int64_t now, double mean, bool& struggling) {
    const double frames = _frames;
    // A steady 30 fps looks like a frame cap, not overload. Without this, its 33 ms mean would
    // exceed the 28 ms budget of level 3 and push the level down.
    const bool capped = fps >= 29 && fps <= 32 && _steady_30 >= 0.9 * frames;
    const double budget = level >= 3 ? 0.028 : 0.034;
    struggling = !capped && (mean > budget || (fps < 32 && _slow > 0.32 * frames));
    if (_mobile_test > 0) {
        _mobile_windows += 1;
        if (struggling || fps >= _mobile_baseline + 5) {
            _retry_after[_mobile_test - 1] = now + RETRY_USEC;
            _mobile_test = 0;
        } else if (_mobile_windows >= 2) {
            level = _mobile_test;
            _mobile_test = 0;
            _mobile_retry = now + RETRY_USEC;
            return _changed(0.8);
        }
    } else {
        const bool qualifies = level >= 3 && !struggling && fps >= 33 && fps < 47 && now >= _mobile_retry;
        _mobile_slow = qualifies ? _mobile_slow + 1 : 0;
        if (_mobile_slow >= 2) {
            // Remembers the level to return to; the trial runs one level lower and is judged like
            // the desktop one.
            _mobile_test = level;
            _mobile_baseline = fps;
            level -= 1;
            return _changed(0.8);
        }
    }
    return std::nullopt;
}

bool Quality::_settle(int64_t now, double mean, bool struggling) {
    const double frames = _frames;
    const bool spare = _peak < 0.08 && mean < ((level == 1 || reduced) ? 0.026 : 0.0195) && _slow <= 0.04 * frames;
    _bad = struggling ? _bad + 1 : 0;
    _good = (spare && _hold <= 0.0) ? _good + 1 : 0;
    // The window may be cleared only now, after `_peak` and `_slow` have been read; `mean` came in
    // by value.
    _clear_window();

    if (_bad >= 2 || mean > 0.05) {
        // A level that fails within 12 s of its promotion is barred for 120 s.
        if (_promoted_at > 0 && now - _promoted_at <= PROBE_USEC) _retry_after[level - 1] = now + RETRY_USEC;
        // Touch devices cut resolution before they lose a level. At level 2 with a 38 ms mean the
        // steps are reduced, level 1, level 1 reduced, and then nothing lower here.
        if (touch && !reduced && ((level == 2 && mean < 0.041) || level == 1)) {
            reduced = true;
        } else if (level > 1) {
            level -= 1;
            reduced = false;
        } else {
            return false;
        }
        _hold = (touch && reduced && level == 2) ? 12.0 : 24.0;
        return _changed(0.8);
    }

    // Recovery undoes one state at a time, first minimal, then emergency, then reduced, then the
    // level. Each restart zeroes `_good`, so each step has to earn its own run of good windows.
    if (_good >= (minimal ? 2 : 4)) {
        if (minimal) {
            minimal = false;
            _hold = 0.0;
            return _changed(0.8);
        }
        if (emergency) {
            emergency = false;
            sharp = false;
            if (mode == 1) reduced = false;
            _rescue_probe_until = now + PROBE_USEC;
            _hold = 2.0;
            return _changed(0.8);
        }
        // While reduced, the step up is the same level at full scale, so that level's own retry
        // time applies.
        const int next = reduced ? level : level + 1;
        if (next > 4 || now < _retry_after[next - 1]) return false;
        level = next;
        reduced = false;
        // The restart clears the promotion stamp, so it is taken after it: a quick relapse must
        // still find the level it was promoted to.
        restart(0.8);
        _promoted_at = now;
        return true;
    }
    return false;
}

double Quality::scale_for(int width, int height) const {
    const double pixels = (width > 0 && height > 0) ? double(width) * double(height) : 0.0;
    if (emergency) {
        if (sharp && pixels <= SHARP_WINDOW_PIXELS) return 1.0;
        const double budget = (minimal && !sharp) ? MIN_PIXELS : EMERGENCY_PIXELS;
        // The root is taken because the scale applies to both width and height: 1280 x 720 gives
        // sqrt(360000 / 921600) = 0.625. An empty window ends at 1.
        return std::clamp(std::sqrt(budget / std::max(1.0, pixels)), 0.25, 1.0);
    }
    const int i = std::clamp(level, 1, 4) - 1;
    double scale = mode > 0 ? SCALE[i] : AUTO_SCALE[i];
    if (!touch || (mode > 0 && level >= 3)) return scale;
    const double cap = mode > 0 ? TOUCH_PIXELS[i] : AUTO_TOUCH_PIXELS[i];
    // A cap of 0 means no limit. On automatic level 2, 2400 x 1080 gives sqrt(2200000 / 2592000) =
    // 0.92, just under the table's 0.94; reduced makes it about 0.77.
    if (cap > 0 && pixels > 0) scale = std::min(scale, std::sqrt(cap / pixels));
    return std::max(0.4, reduced ? scale * 0.84 : scale);
}

}  // namespace art
