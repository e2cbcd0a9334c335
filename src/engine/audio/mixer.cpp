/*
 * Mixes the playing voices into bus buffers, sums the buses into the master and limits the result.
 * render() works in blocks of at most 512 frames; for each, _mix_voice() resamples, filters and
 * pans one voice and adds it to its bus. Position, filter memory and last gains live in the voice
 * and the limiter's gain in the mixer, so sound continues smoothly from one block or call to the
 * next.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float HALF_PI = 1.57079632679f;
constexpr float TWO_PI = 6.28318530718f;
constexpr int BLOCK = 512;
// The limiter holds the master bus just under full scale and lets go over a tenth of a second.
constexpr float CEILING = 0.989f;
constexpr float RELEASE_SECONDS = 0.1f;

// Four-point, third-order Hermite interpolation between x0 and x1.
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
    // The curve passes through its middle points: t = 0 gives x0 and t = 1 gives x1, so
    // neighbouring segments join.
    float c1 = 0.5f * (x1 - xm1);
    float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

}  // namespace

float db_to_gain(float db) {
    if (std::isnan(db)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float gain_to_db(float gain) {
    // Zero, negative and NaN gains all count as silence, and the logarithm never sees them.
    if (!(gain > 0.0f)) return -INFINITY;
    return 20.0f * std::log10(gain);
}

void Voice::set_clip(std::shared_ptr<const Clip> clip) {
    _clip = std::move(clip);
    // The old position counts frames of the old clip, so the voice stops and needs a new play().
    _playing = false;
    _pos = 0.0;
}

// A non-finite gain silences the voice, whereas a NaN rate or pan leaves the earlier setting in
// place.
void Voice::set_gain(float linear) { _gain = std::isfinite(linear) ? std::clamp(linear, 0.0f, 16.0f) : 0.0f; }

void Voice::set_rate(float rate) {
    if (std::isnan(rate)) return;
    _rate = std::clamp(rate, 1.0f / 64.0f, 64.0f);
}

void Voice::set_pan(float pan) {
    if (!std::isnan(pan)) _pan = std::clamp(pan, -1.0f, 1.0f);
}

void Voice::set_pan_strength(float strength) {
    if (!std::isnan(strength)) _pan_strength = std::clamp(strength, 0.0f, 1.0f);
}

void Voice::set_lowpass(float cutoff_hz) { _cutoff = std::isfinite(cutoff_hz) && cutoff_hz > 0.0f ? cutoff_hz : 0.0f; }

void Voice::play(double from) {
    // Stopped first, so a play() refused below, for lack of a clip or a start past its end, also
    // ends what was sounding.
    _playing = false;
    if (!_clip || _clip->frames() <= 0 || _clip->channels < 1 || _clip->rate < 1) return;
    double start = std::isfinite(from) && from > 0.0 ? from * _clip->rate : 0.0;
    if (start >= double(_clip->frames())) return;
    _pos = start;
    _playing = true;
    // Tells the next block to start at its target gain instead of ramping from the previous
    // play's.
    _fresh = true;
    _wrapped = false;
    _lp[0] = _lp[1] = 0.0f;
}

double Voice::position() const { return _clip && _clip->rate > 0 ? _pos / _clip->rate : 0.0; }

Mixer::Mixer(int rate) : _rate(std::clamp(rate, 8000, 192000)) {
    // The master bus exists from the start. Buses and buffers are added in pairs, so one index
    // serves both.
    _buses.push_back({"master", 0.0f, false});
    _bus_buffers.emplace_back(size_t(BLOCK) * 2, 0.0f);
}

void Mixer::set_rate(int rate) { _rate = std::clamp(rate, 8000, 192000); }

int Mixer::add_bus(std::string name) {
    _buses.push_back({std::move(name), 0.0f, false});
    _bus_buffers.emplace_back(size_t(BLOCK) * 2, 0.0f);
    return int(_buses.size()) - 1;
}

AudioBus& Mixer::bus(int i) { return _buses[size_t(i >= 0 && i < int(_buses.size()) ? i : MASTER)]; }

Voice& Mixer::add_voice(int bus) {
    _voices.push_back(std::make_unique<Voice>());
    // The index is stored unchecked; render() sends a voice with an unknown bus to the master.
    _voices.back()->_bus = bus;
    return *_voices.back();
}

int Mixer::playing_count() const {
    return int(std::count_if(_voices.begin(), _voices.end(), [](const auto& v) { return v->_playing; }));
}

void Mixer::_mix_voice(Voice& v, float* dst, int frames) {
    const Clip& c = *v._clip;
    const int64_t n = c.frames();
    const int ch = c.channels >= 2 ? 2 : 1;
    // The sample count is checked against the frame count because the reads below index the array
    // directly.
    if (n <= 0 || c.rate < 1 || c.samples.size() < size_t(n) * size_t(c.channels)) {
        v._playing = false;
        return;
    }
    const bool looping = c.loop && c.loop_begin >= 0 && c.loop_begin < c.loop_end && c.loop_end <= n;
    const int64_t lb = looping ? c.loop_begin : 0, le = looping ? c.loop_end : n, len = le - lb;
    // Clip frames per output frame: a 44100 Hz clip at rate 1 in a 48000 Hz mixer advances
    // 0.91875.
    const double step = double(v._rate) * double(c.rate) / double(_rate);
    // The coefficient of a one-pole low-pass: 1000 Hz at 48000 gives about 0.12. The value 1 means
    // no filtering, used when the cutoff is off or at least half the mixer's rate.
    const float a = v._cutoff > 0.0f && v._cutoff < 0.5f * float(_rate)
                        ? 1.0f - std::exp(-TWO_PI * v._cutoff / float(_rate))
                        : 1.0f;

    const float e = std::clamp(v._pan * v._pan_strength, -1.0f, 1.0f);
    // Panning only lowers the far side: at 0.5 the left falls to about 0.71 and the right stays at
    // 1; in the centre both are full.
    const float gl = v._gain * (e > 0.0f ? std::sin((1.0f - e) * HALF_PI) : 1.0f);
    const float gr = v._gain * (e < 0.0f ? std::sin((1.0f + e) * HALF_PI) : 1.0f);
    float l0 = v._fresh ? gl : v._last_l, r0 = v._fresh ? gr : v._last_r;
    v._fresh = false;

    const float* s = c.samples.data();
    const int stride = c.channels;
    bool wrapped = v._wrapped;
    // A sample by frame index: past the loop's end the loop's start follows, and once the voice
    // has gone round, before the loop's start its end precedes, so the seam interpolates cleanly.
    auto fetch = [&](int64_t i, int chan) -> float {
        if (looping) {
            if (i >= le) i = lb + (i - le) % len;
            else if (i < lb && wrapped) i += len;
        }
        if (i < 0 || i >= n) return 0.0f;
        return s[size_t(i) * size_t(stride) + size_t(chan)];
    };
    // Well inside the clip, neither end nor seam within reach of the four taps.
    const int64_t safe_lo = looping ? lb + 1 : 1, safe_hi = (looping ? le : n) - 3;

    double pos = v._pos;
    for (int f = 0; f < frames; ++f) {
        if (looping) {
            if (pos >= double(le)) {
                // The overshoot is kept, so the loop holds its pitch: with a loop of 200 to 1000,
                // position 1003 becomes 203. fmod also covers steps longer than the loop.
                pos = double(lb) + std::fmod(pos - double(lb), double(len));
                wrapped = true;
            }
        } else if (pos >= double(n)) {
            v._playing = false;
            break;
        }
        const int64_t i = int64_t(pos);
        const float t = float(pos - double(i));
        float sl, sr;
        if (i >= safe_lo && i <= safe_hi) {
            const float* q = s + size_t(i - 1) * size_t(stride);
            sl = t == 0.0f ? q[stride] : hermite(q[0], q[stride], q[2 * stride], q[3 * stride], t);
            sr = ch == 2 ? (t == 0.0f ? q[stride + 1]
                                      : hermite(q[1], q[stride + 1], q[2 * stride + 1], q[3 * stride + 1], t))
                         : sl;
        } else if (t == 0.0f) {
            sl = fetch(i, 0);
            sr = ch == 2 ? fetch(i, 1) : sl;
        } else {
            sl = hermite(fetch(i - 1, 0), fetch(i, 0), fetch(i + 1, 0), fetch(i + 2, 0), t);
            sr = ch == 2 ? hermite(fetch(i - 1, 1), fetch(i, 1), fetch(i + 1, 1), fetch(i + 2, 1), t) : sl;
        }
        if (a < 1.0f) {
            v._lp[0] += a * (sl - v._lp[0]);
            sl = v._lp[0];
            if (ch == 2) {
                v._lp[1] += a * (sr - v._lp[1]);
                sr = v._lp[1];
            } else {
                sr = sl;
            }
        }
        // Gain changes ramp over the block instead of clicking.
        const float k = float(f + 1) / float(frames);
        dst[2 * f] += sl * (l0 + (gl - l0) * k);
        dst[2 * f + 1] += sr * (r0 + (gr - r0) * k);
        pos += step;
    }
    v._pos = pos;
    v._wrapped = wrapped;
    v._last_l = gl;
    v._last_r = gr;
}

void Mixer::render(float* out, int frames) {
    if (!out || frames <= 0) return;
    // The limiter's share of recovery per frame: after 0.1 seconds about 37% of the gap remains.
    const float release = 1.0f - std::exp(-1.0f / (RELEASE_SECONDS * float(_rate)));
    while (frames > 0) {
        const int count = std::min(frames, BLOCK);
        // Voices add to these buffers, so each one is cleared for every block.
        for (auto& b : _bus_buffers) std::fill(b.begin(), b.begin() + 2 * count, 0.0f);
        for (auto& vp : _voices) {
            Voice& v = *vp;
            if (!v._playing || !v._clip) continue;
            int bus = v._bus >= 0 && v._bus < int(_buses.size()) ? v._bus : MASTER;
            _mix_voice(v, _bus_buffers[size_t(bus)].data(), count);
        }
        float* master = _bus_buffers[MASTER].data();
        // Starts after the master, whose buffer already holds its own voices and must not be added
        // to itself.
        for (size_t b = 1; b < _buses.size(); ++b) {
            const float g = _buses[b].gain();
            if (g == 0.0f) continue;
            const float* src = _bus_buffers[b].data();
            for (int i = 0; i < 2 * count; ++i) master[i] += src[i] * g;
        }
        const float mg = _buses[MASTER].gain();
        for (int f = 0; f < count; ++f) {
            float l = master[2 * f] * mg, r = master[2 * f + 1] * mg;
            // Replaced before the peak is taken, since _limiter carries its value into later
            // frames and one bad sample would linger there.
            if (!std::isfinite(l)) l = 0.0f;
            if (!std::isfinite(r)) r = 0.0f;
            const float peak = std::max(std::fabs(l), std::fabs(r));
            // A peak of 1.978 asks for a gain of 0.5. Both channels share it, so limiting does not
            // shift the stereo image.
            const float want = peak > CEILING ? CEILING / peak : 1.0f;
            // Instant attack, so no sample gets past the ceiling; slow release, so the gain
            // follows the loudness rather than the waveform.
            _limiter = want < _limiter ? want : _limiter + (want - _limiter) * release;
            out[2 * f] = std::clamp(l * _limiter, -1.0f, 1.0f);
            out[2 * f + 1] = std::clamp(r * _limiter, -1.0f, 1.0f);
        }
        out += 2 * count;
        frames -= count;
    }
}

}  // namespace engine
