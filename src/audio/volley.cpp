/*
 * Turns the fire counters of successive frame states into weapon sounds on a fixed set of mixer
 * voices. `sync` first settles who listens and whether sound is allowed, then once per new tick
 * compares each car's counters with the stored ones and passes usable differences to `_shot`,
 * which picks voice, gain, clip, pitch and position. The stored counters follow the cars even in
 * silence, so old shots aren't replayed when sound returns. Previews and `range_mix` work only
 * after a `sync` with sound on in the garage.
 */
#include "audio/volley.h"

#include <algorithm>
#include <cmath>

#include "audio/place.h"
#include "sim/armory.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/range_trial.h"
#include "sim/seats.h"

namespace audio {

namespace M = sim::modules;

namespace {

constexpr std::array<std::array<std::string_view, 2>, 4> BANK{{
    {"cue00.wav", "cue01.wav"}, {"cue10.wav", "cue11.wav"}, {"cue20.wav", "cue21.wav"}, {"cue30.wav", "cue31.wav"}}};
constexpr std::array<std::string_view, 4> FLOW{"stream0.wav", "stream1.wav", "stream2.wav", "stream3.wav"};
constexpr std::array<std::string_view, 4> FOUR{"burst0.wav", "burst1.wav", "burst2.wav", "burst3.wav"};
constexpr std::array<std::string_view, 4> LIGHT{"compact0.wav", "compact1.wav", "compact2.wav", "compact3.wav"};
constexpr std::string_view ROCKET_CLIP = "launch.wav";
constexpr std::string_view HUM = "beam.wav";
constexpr std::array<double, 4> DETUNE{0.0, -0.019, 0.015, -0.005};

// For these codes, the local crew's shots and the previews rotate over three voices, so a new shot
// doesn't cut off the one still ringing.
bool layered(int code) { return code == M::RAPID || code == M::BURST || code == M::COMPACT; }

// A pitch that isn't finite and positive becomes 1.0, because the result is multiplied into the
// playback rate.
double item_pitch(int kind, int seat, int tier) {
    const double p = sim::armory::get_item(kind, seat, tier).pitch;
    return std::isfinite(p) && p > 0.0 ? p : 1.0;
}

int mod(int a, int n) { return ((a % n) + n) % n; }

}  // namespace

Volley::Volley(engine::Mixer& mixer, ClipBank& clips) : _reactions(mixer, clips), _mixer(mixer), _clips(clips) {
    const auto positional = [&] {
        engine::Voice* v = &mixer.add_voice();
        v->set_lowpass(20500.0f);
        v->set_pan_strength(1.0f);
        return v;
    };
    for (engine::Voice*& v : _voices) v = positional();
    for (engine::Voice*& v : _overlaps) v = positional();
    for (engine::Voice*& v : _previews) v = &mixer.add_voice();
    _previews[0]->set_gain_db(-16.0f);
    _hum = &mixer.add_voice();
}

// Masks and clamps accept out-of-range numbers: a plain code with tier 2 and variant 5 gives
// `cue21.wav`. Turret and rocket ignore tier and variant.
std::string_view Volley::clip_name(int tier, int code, int variant) {
    if (code == M::TURRET) return HUM;
    if (code == M::ROCKET) return ROCKET_CLIP;
    if (code == M::RAPID) return FLOW[size_t(variant & 3)];
    if (code == M::BURST) return FOUR[size_t(variant & 3)];
    if (code == M::COMPACT) return LIGHT[size_t(variant & 3)];
    return BANK[size_t(std::clamp(tier, 0, 3))][size_t(variant & 1)];
}

double Volley::pitch_factor(int code) {
    switch (code) {
        case M::BURST: return 0.97;
        case M::COMPACT: return 1.08;
        case M::RAPID: return 0.995;
        case M::ROCKET: return 1.06;
        default: return 1.0;
    }
}

void Volley::sync(const net::wire::FrameState& state, double dt, bool garage, bool sound, const engine::Camera* camera,
                  bool live_menu) {
    const std::vector<net::wire::CarView>& cars = state.cars;
    const int local = state.id;
    if (local < 0 || size_t(local) >= cars.size()) {
        if (_player >= 0) reset();
        return;
    }
    const int64_t tick = state.tick;
    // Any of these changes makes the stored counters incomparable. The -1 entries mean "no
    // baseline yet", so the first tick records counters and starts no shots.
    if (local != _player || cars.size() != _fired.size() || tick < _tick || dt > 0.65) {
        reset();
        _player = local;
        _fired.assign(cars.size(), -1);
        _aux.assign(cars.size(), -1);
        _fresh.assign(cars.size(), 0);
    }
    const bool audible = sound && (!garage || live_menu) && camera != nullptr;
    // Stops on the loss of a permission, not on each silent frame; otherwise the range screen's
    // hum would be cut while gunfire is silent.
    if ((_enabled && !audible) || (_can_preview && !(sound && garage))) _stop_step();
    _can_preview = sound && garage;
    _enabled = audible;
    _camera = camera;
    _reactions.camera = camera;
    if (audible && std::isfinite(dt) && dt > 0.0) _reactions._time += dt;
    if (audible) _follow_pans();
    if (tick >= 0 && tick == _tick) return;
    _tick = tick;
    _remote_budget = 2;
    tick_shots.clear();

    std::fill(_fresh.begin(), _fresh.end(), uint8_t(0));
    std::set<int> seen;
    for (const sim::Pulse& p : state.shots) {
        seen.insert(p.id);
        if (_seen.count(p.id) || p.owner < 0 || size_t(p.owner) >= cars.size()) continue;
        // One bit per seat with a new pulse: seats 0 and 2 give 5. It later tells which seats
        // shared a volley.
        _fresh[size_t(p.owner)] |= uint8_t(1u << std::clamp(p.seat, 0, 3));
        if (p.owner == local && p.foot && !garage && local_foot_shot) local_foot_shot();
    }
    _seen = std::move(seen);

    const net::wire::CarView& me = cars[size_t(local)];
    const sim::Vec2 listener = me.walk ? me.foot : me.pos;
    static const std::vector<sim::Site> no_houses;
    if (audible)
        _reactions.vuda(cars, state.shots, state.impacts, local, listener, state.houses ? *state.houses : no_houses);

    // The loudest beam sets the hum; beams don't add up. Another car's beam fades between 4 and 38
    // m, so at 21 m it gives about 0.058.
    double hum = 0.0;
    for (size_t i = 0; i < cars.size(); ++i) {
        const net::wire::CarView& c = cars[i];
        const int slot = int(i);
        const double to_car = (c.pos - listener).length();
        if (audible && !c.park && c.beam_end)
            hum = std::max(hum, slot == local ? 0.25 : 0.115 * (1.0 - sim::math::smoothstep(4.0, 38.0, to_car)));
        // Side fire: the rocket pods' auxiliary pistols.
        const int aux_before = _aux[i], aux_now = c.park ? -1 : (c.side_fired & 15);
        // Stored before the tests, so a change missed in silence isn't made up later. The size of
        // a change doesn't matter: each rocket seat in range gets one sound.
        _aux[i] = aux_now;
        if (audible && aux_before >= 0 && aux_now >= 0 && aux_before != aux_now && !c.walk) {
            const int seats = std::min(4, c.crew + 1);
            for (int j = 0; j < seats; ++j)
                if (M::type_for(c.kind, j, c.loadout[size_t(j)]) == M::ROCKET && to_car < RANGE)
                    _shot(c, slot, j, slot == local, c.pos, to_car, true);
        }
        // Crew fire.
        const int before = _fired[i], now = c.park ? -1 : (c.fired & 255);
        _fired[i] = now;
        if (!audible || before < 0 || now < 0) continue;
        // Masking handles the wrap of the eight-bit counter: from 254 to 1 gives 3. A rise above 8
        // is dropped as a jump.
        int count = (now - before) & 255;
        if (count == 0 || count > 8) continue;
        const sim::Vec2 point = c.walk ? c.foot : c.pos;
        const double d = (point - listener).length();
        if (d >= RANGE) continue;
        const int seat = c.walk ? 0 : std::clamp(c.seat, 0, 3);
        _shot(c, slot, seat, slot == local, point, d, false);
        if (c.walk || count == 1) continue;
        unsigned used = 1u << seat;
        // The first shot went to the car's current seat. The rest go to other seats, those with
        // new pulses first, then those in the firing mask, none twice. A count of 3 adds at most
        // two.
        for (const int mask : {int(_fresh[i]), c.firing_mask})
            for (int s = 0; s < 4 && count > 1; ++s)
                if ((mask >> s & 1) && !(used >> s & 1)) {
                    _shot(c, slot, s, slot == local, point, d, false);
                    used |= 1u << s;
                    --count;
                }
    }
    // In silence the hum is left alone, since `range_mix` may be driving it.
    if (audible) _set_hum(hum);
}

void Volley::_shot(const net::wire::CarView& c, int slot, int seat, bool own, sim::Vec2 point, double distance,
                   bool auxiliary) {
    // The budget is spent in car order, not by distance, and auxiliary shots draw on it too.
    if (minimal && !own) {
        if (distance > 32.0 || _remote_budget <= 0) return;
        --_remote_budget;
    }
    // For other cars the gain reaches zero at RANGE; at 44 m it is 0.067 * 0.5 / 2.672, about
    // 0.0125.
    double gain = own ? (seat == 0 ? 0.32 : 0.145) : 0.067 * (1.0 - distance / RANGE) / (1.0 + 0.038 * distance);
    int index = -1;  // 0..9 positional, 10.. overlap
    if (own) index = seat;
    else {
        // Voices 0..3 are kept for the local seats. Other cars take an idle voice from 4..9, else
        // the quietest one if it is quieter than the new shot; failing that, the shot is dropped.
        for (int v = OWN; v < LIMIT && index < 0; ++v)
            if (!_voices[size_t(v)]->playing()) index = v;
        if (index < 0) {
            double lowest = gain;
            for (int v = OWN; v < LIMIT; ++v)
                if (_voices[size_t(v)]->gain() < lowest) {
                    lowest = _voices[size_t(v)]->gain();
                    index = v;
                }
        }
        if (index < 0) return;
    }
    int tier = 0, code = M::BASIC;
    if (c.walk) {
        tier = std::clamp(c.mode * 3, 0, 3);
        if (c.mode == 1 && c.trooper) code = M::RAPID;
        if (c.launch_flash > 0.0 && (c.bot || c.mode == 0)) code = M::ROCKET;
    } else {
        tier = std::clamp(c.loadout[size_t(seat)], 0, 3);
        code = M::type_for(c.kind, seat, tier);
    }
    // Must come before TURRET is replaced below, or this test would no longer see it.
    if (own && code == M::TURRET) gain = 0.44;
    if (auxiliary) {
        code = M::BASIC;
        tier = 1;
    } else if (code == M::TURRET) {
        // The turret's own clip is the looped hum, so its single shots use a plain clip.
        code = M::BASIC;
        tier = 2;
    }
    if (own && auxiliary) index = LIMIT + 2 * seat;
    const int variation = (c.fired & 255) + slot * 11 + seat * 7;
    int variant = variation & 1;
    if (layered(code)) {
        if (own) {
            // The seat's counter cycles through its own voice and its two overlap voices: seat 1
            // uses 1, 12, 13, then 1 again.
            const int n = _local_pulse[size_t(seat)]++;
            const int lane = n % 3;
            if (lane > 0) index = LIMIT + 2 * seat + lane - 1;
            variant = (n + (code == M::RAPID ? 0 : seat)) & 3;
            const bool first = seat == 0;
            gain = code == M::RAPID ? (first ? 0.345 : 0.285) : code == M::BURST ? (first ? 0.355 : 0.305)
                                                                                 : (first ? 0.32 : 0.245);
        } else if (code == M::RAPID) {
            variant = _remote_pulse++ & 3;
        } else {
            variant = variation & 3;
        }
    }
    const std::string_view name = clip_name(tier, code, variant);
    // Spreads the rate over 0.969 to 1.029 without a random source: variation 5 gives 185 mod 61 =
    // 2, so 0.971 before the other factors.
    double rate = pitch_factor(code) * (0.969 + mod(variation * 37, 61) * 0.001);
    if (!c.walk) rate *= item_pitch(c.kind, seat, tier);
    // Where the shot sounds: the seat's side of the vehicle, or the person on foot.
    sim::Vec2 at = point;
    if (!c.walk) {
        const int seats = sim::seats::capacity(c.kind);
        const bool centred = seats == 1 || (seats == 3 && seat == 2);
        if (!centred) {
            const sim::Vec2 right{std::cos(c.yaw), -std::sin(c.yaw)};
            at = at + right * (seat % 2 == 0 ? -0.78 : 0.78);
        }
    }
    engine::Voice& v = index < LIMIT ? *_voices[size_t(index)] : *_overlaps[size_t(index - LIMIT)];
    // Height goes into `y` and the map's second coordinate into `z`; `_follow_pans` reads them
    // back the same way.
    _at[size_t(index)] = {at.x, c.z + 1.4, at.y};
    v.set_clip(_clips.get(name));
    v.set_gain(float(gain));
    v.set_rate(float(rate));
    v.set_pan(pan_of(_camera, at, c.z + 1.4));
    v.play();
    ++shots_played;
    tick_shots.push_back({slot, seat, index, variant});
    last_voice = index;
    last_clip = name;
}

void Volley::_follow_pans() {
    for (size_t i = 0; i < _at.size(); ++i) {
        engine::Voice& v = i < LIMIT ? *_voices[i] : *_overlaps[i - LIMIT];
        if (v.playing()) v.set_pan(pan_of(_camera, {_at[i].x, _at[i].z}, _at[i].y));
    }
}

// Codes that aren't layered first stop all previews, which also restarts the cycle. The gain is
// set on each call because voice 0 serves every code.
void Volley::preview(int tier, int code, int kind, int seat) {
    if (!_can_preview || tier < 0 || tier > 3) return;
    int lane = 0, variant = 0;
    if (layered(code)) {
        lane = _preview_pulse % 3;
        variant = _preview_pulse & 3;
        ++_preview_pulse;
    } else {
        _stop_previews();
    }
    const std::string_view name = clip_name(tier, code, variant);
    const double rate = pitch_factor(code) * item_pitch(kind, seat, tier) * (1.0 + DETUNE[size_t(variant)]);
    const float db = code == M::RAPID || code == M::BURST ? -11.2f : code == M::COMPACT ? -12.4f : -16.0f;
    engine::Voice& v = *_previews[size_t(lane)];
    v.set_clip(_clips.get(name));
    v.set_rate(float(rate));
    v.set_gain_db(db);
    v.play();
    last_clip = name;
}

void Volley::range_mix(const std::array<sim::RangeTrial*, 2>& trials, double dt) {
    if (!_can_preview) return;
    _reactions.bench(trials, dt);
    _set_hum(trials[0] && trials[1] && trials[0]->source.beam_end ? 0.23 : 0.0);
}

void Volley::_set_hum(double gain) {
    // Written as a negation so that NaN stops the hum too.
    if (!(gain >= 0.003)) {
        _hum->stop();
        return;
    }
    if (!_hum_ready) {
        _hum_ready = true;
        // The loop spans the whole clip whatever its sample format.
        if (auto clip = _clips.get(HUM)) _hum->set_clip(std::make_shared<const engine::Clip>(clip->looped(0, clip->frames())));
    }
    _hum->set_gain(float(gain));
    // Starting only when idle lets the loop run on across ticks while its gain changes.
    if (!_hum->playing()) _hum->play();
}

void Volley::_stop_previews() {
    for (engine::Voice* v : _previews) v->stop();
    _preview_pulse = 0;
}

// Keeps the fire counters, so `sync` can go on comparing them during silence.
void Volley::_stop_step() {
    _set_hum(0.0);
    _stop_previews();
    for (engine::Voice* v : _overlaps) v->stop();
    _local_pulse = {};
    _remote_pulse = 0;
    _reactions.clear();
    for (engine::Voice* v : _voices) v->stop();
}

void Volley::range_end() {
    _set_hum(0.0);
    _stop_previews();
    _reactions.clear();
}

// With `_player` at -1, the next `sync` with a valid local index takes new baselines before
// comparing anything.
void Volley::reset() {
    _stop_step();
    _can_preview = false;
    _enabled = false;
    _fired.clear();
    _aux.clear();
    _fresh.clear();
    _seen.clear();
    _player = -1;
    _tick = -1;
}

}  // namespace audio
