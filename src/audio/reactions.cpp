/*
 * Turns differences between successive snapshots of cars, shots and buildings into spoken lines,
 * effects and crowd barks. Each car is packed into one integer by _state, and _changes compares it
 * with the integer stored for that slot, so an event sounds once, on the tick it appears. The
 * player's lines go through _say at once; other cars put in offers, and _crowd_step gives the best
 * one to a free speaker at the end of the tick. All pauses are measured against _time, which bench
 * advances itself and vuda just reads, and clear forgets the snapshots so that the next ones
 * become a new baseline.
 */
#include "audio/reactions.h"

#include <algorithm>
#include <cmath>

#include "audio/place.h"
#include "audio/voice_bank.h"
#include "sim/damage_mask.h"
#include "sim/kinds.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/range_trial.h"

namespace audio {

namespace {

constexpr std::array<double, 5> CROWD_RATES{0.976, 1.02, 1.045, 0.989, 1.066};
// How many recent lines _choose avoids repeating, and how many shot or impact ids _register
// remembers per list.
constexpr size_t HEARD = 7;
constexpr size_t IDS = 48;

double distance(sim::Vec2 a, sim::Vec2 b) { return (a - b).length(); }

}  // namespace

Reactions::Reactions(engine::Mixer& mixer, ClipBank& clips, uint64_t seed)
    : _voice(mixer.add_voice()), _clips(clips), _rng(seed) {
    for (engine::Voice*& v : _crowd) {
        v = &mixer.add_voice();
        v->set_lowpass(17500.0f);
        v->set_pan_strength(0.87f);
    }
    for (engine::Voice*& v : _fx) v = &mixer.add_voice();
}

// Bit layout: part mask at the bottom, core in bits 8-9, ejected in 10-13, hit flash in 14-16,
// kind from 18 up. _changes, and vuda's wreck test, take these apart by the same shifts, so they
// must change together. -1 stands for a parked or walking player and is never compared.
int64_t Reactions::_state(const sim::Car& c) {
    if (c.park || c.walk) return -1;
    const int64_t kind = int64_t(c.kind) << 18;
    const int64_t core = int64_t(c.core & 3) << 8;
    // Aircraft carry kind and core alone, so the other fields cannot raise events for them.
    if (sim::kinds::aircraft(c.kind)) return kind | core;
    const double flash = std::isfinite(c.hit_flash) ? std::clamp(c.hit_flash, 0.0, 1.0) : 0.0;
    // Seven steps are enough to notice a new hit: a flash of 0.5 becomes 4.
    return kind | int64_t(std::lround(flash * 7.0)) << 14 | int64_t(c.ejected & 15) << 10 | core | (c.mask & sim::mask::ALL);
}

void Reactions::set_voices_enabled(bool on) {
    _voices_enabled = on;
    if (!on) _quiet_step();
}

// -- Lines -------------------------------------------------------------------------------------

std::string Reactions::_choose(std::string_view event, const Clips& older, std::string_view adult) {
    static const std::vector<std::string_view> none;
    const voice_bank::Event* e = voice_bank::find(event);
    const std::vector<std::string_view>& choices = e ? e->lines : none;
    const int s = e ? e->strong : -1;
    const auto heard = [&](std::string_view clip) { return std::find(_heard.begin(), _heard.end(), clip) != _heard.end(); };
    std::string line;
    // The strong or adult line is drawn apart from the rest: not before _swear_at, then with a
    // chance of 0.44 for "rival" and 0.21 otherwise, except that the first "quiet" joke is sure to
    // try it. If the pick was heard lately, the ordinary search below takes over and _swear_at
    // stays as it was.
    if ((s >= 0 || !adult.empty()) && _time >= _swear_at &&
        ((event == "quiet" && _first_joke) || _random() < (event == "rival" ? 0.44 : 0.21))) {
        const std::string_view pick = !adult.empty() && (s < 0 || _random() < 0.32) ? adult : choices[size_t(s)];
        if (!heard(pick)) {
            line = pick;
            _swear_at = _time + _uniform(11.0, 19.0);
        }
    }
    const size_t n = choices.size() + older.size();
    if (line.empty() && n > 0) {
        // Starts at a random place and walks round both lists as if they were one; the min covers
        // a random value that reaches n.
        const size_t start = std::min(n - 1, size_t(_random() * double(n)));
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (start + k) % n;
            if (s >= 0 && i == size_t(s)) continue;
            const std::string_view cand = i < choices.size() ? choices[i] : older[i - choices.size()];
            if (n > 2 && cand == _last) continue;
            // Kept even if heard lately, so when every candidate is in _heard the last one tried
            // is still spoken instead of silence.
            line = cand;
            if (!heard(cand)) break;
        }
    }
    // Covers an event whose single line is the strong one, which the search skips.
    if (line.empty() && !choices.empty()) line = choices[0];
    _last = line;
    _heard.push_back(line);
    while (_heard.size() > HEARD) _heard.pop_front();
    return line;
}

void Reactions::_say(std::string_view event, const Clips& older, std::string_view adult, double wait) {
    // A line that comes too early or over another is dropped, not queued.
    if (!_voices_enabled || _time < _talk_at || _voice.playing()) return;
    voice_clip = _choose(event, older, adult);
    _voice.set_clip(_clips.get(voice_clip));
    _voice.set_gain(0.39f);
    _voice.set_rate(float(_uniform(0.99, 1.025)));
    _voice.play();
    _talk_at = _time + wait + _uniform(0.0, 0.45);
}

bool Reactions::prompt(std::string_view clip) {
    // A pending answer to a wreck also refuses the hint, so the two do not collide.
    if (!_voices_enabled || _voice.playing() || _time < _talk_at || _answer_at >= 0.0) return false;
    auto c = _clips.get(clip);
    if (!c) return false;  // a missing clip is not spoken, so its hint is not marked as heard
    voice_clip = std::string(clip);
    _voice.set_clip(c);
    _voice.set_rate(1.0f);
    _voice.set_gain(0.46f);
    _voice.play();
    // Holds back both the player's lines and new crowd barks until a second after the clip: a 3.2
    // s clip blocks them for 4.2 s.
    _talk_at = _crowd_at = _time + c->length() + 1.0;
    _quiet_from = -1.0;
    return true;
}

void Reactions::_effect(int channel, std::string_view clip, double gain) {
    // Tested before the mute is set, so an inaudible effect does not silence a louder one that
    // follows on its channel.
    if (gain < 0.008 || _time < _mute_until[size_t(channel)]) return;
    _mute_until[size_t(channel)] = _time + QUIET[size_t(channel)];
    engine::Voice& v = *_fx[size_t(channel)];
    fx_clip[size_t(channel)] = std::string(clip);
    v.set_clip(_clips.get(clip));
    v.set_gain(float(gain));
    v.set_rate(float(_uniform(0.932, 1.086)));
    v.play();
}

// True just the first time an id is seen, since a shot or impact may stay in the lists for several
// ticks. The oldest id makes room once 48 are held.
bool Reactions::_register(std::deque<int>& ids, int id) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return false;
    if (ids.size() >= IDS) ids.pop_front();
    ids.push_back(id);
    return true;
}

// -- One tick ----------------------------------------------------------------------------------

void Reactions::vuda(std::span<const net::wire::CarView> cars, std::span<const sim::Pulse> shots,
                     std::span<const sim::Pulse> impacts, int local, sim::Vec2 ear, std::span<const sim::Site> houses) {
    // A changed car count makes this tick a baseline: states go back to -1, which _changes does
    // not compare, and shots already in the air are registered without sound.
    const bool first = _cars.size() != cars.size();
    if (first) _cars.assign(cars.size(), -1);
    _rockets_and_impacts(shots, impacts, ear, local, first);
    // Offers last one tick; a bark that finds no free speaker is lost, not spoken late.
    _barks = Offer{};
    const bool own = local >= 0 && size_t(local) < cars.size();
    if (own) _driving(cars[size_t(local)], shots, impacts, ear);
    _buildings(houses, ear);
    if (own) {
        const sim::Car& c = cars[size_t(local)];
        _changes(local, c, ear, true);
        // _awards is -1 until the first look, so awards earned before that are not cheered.
        if (_awards >= 0 && c.road_awards > _awards && _random() < 0.33) _say("win", WIN);
        _awards = c.road_awards;
        // The delayed remark on another car's wreck; if the player is wrecked by then it is
        // dropped, but the wait is cleared either way.
        if (_answer_at >= 0.0 && _time >= _answer_at) {
            if (c.core != 3) _say("rival");
            _answer_at = -1.0;
        }
    }
    for (size_t i = 0; i < cars.size(); ++i) {
        if (int(i) == local) continue;
        const sim::Car& c = cars[i];
        // Must be read before _changes below overwrites the stored state.
        const int64_t stored = _cars[i];
        const bool was_wrecked = stored == -1 || ((stored >> 8) & 3) == 3;
        bool scored = !c.park && c.core == 3 && !was_wrecked;
        if (scored) {
            scored = false;
            // The wreck counts as the player's if one of their impacts this tick lies within 4 m
            // of the car.
            for (const sim::Pulse& p : impacts)
                if (p.owner == local && (p.pos - c.pos).length_sq() < 16.0) scored = true;
        }
        _changes(int(i), c, ear, false, false, scored);
    }
    if (_voices_enabled) _crowd_step(cars, ear);
}

void Reactions::_rockets_and_impacts(std::span<const sim::Pulse> shots, std::span<const sim::Pulse> impacts,
                                     sim::Vec2 ear, int local, bool silent) {
    for (const sim::Pulse& s : shots) {
        if (s.module != sim::modules::ROCKET) continue;
        const double d = distance(ear, s.pos);
        if (s.owner != local && d > 18.0) continue;
        // Registered even when silent, so the rocket does not sound on a later tick. Another
        // player's rocket fades with distance: 0.087 at 9 m, 0.016 at the 18 m limit.
        if (_register(_rockets, s.id) && !silent)
            _effect(PASS, FX_CLIPS[PASS], s.owner == local ? 0.155 : 0.159 * (1.0 - d / 20.0));
    }
    for (const sim::Pulse& p : impacts) {
        if (!_register(_explosions, p.id) || silent) continue;
        double gain = std::max(0.0, 1.0 - distance(ear, p.pos) / FAR) * 0.36;
        // The player's own hits stay audible however far away they land.
        if (p.owner == local) gain = std::max(gain, 0.158);
        _effect(BOOM, FX_CLIPS[BOOM], gain);
    }
}

void Reactions::_driving(const sim::Car& c, std::span<const sim::Pulse> shots, std::span<const sim::Pulse> impacts,
                         sim::Vec2 ear) {
    if (!_voices_enabled || c.park || c.walk || sim::kinds::aircraft(c.kind)) {
        _quiet_from = -1.0;
        return;
    }
    const bool pin = c.pinch_by >= 0, crush = c.pinch_target >= 0;
    if (_time >= _pin_at && (pin || crush)) {
        _pin_at = _time + 4.0;
        _say(pin ? "pin" : "crush");
        _quiet_from = -1.0;
        return;
    }
    // Anything going on restarts the wait for a quiet remark: driving under 20 km/h, damage, being
    // airborne, speech, or a shot or impact within 18 m.
    bool busy = std::fabs(c.v) < 20.0 / 3.6 || c.core == 3 || c.rebuilding || c.hit_flash > 0.0 || c.z > 0.25 ||
                c.beam_end.has_value() || _voice.playing() || _answer_at >= 0.0;
    for (const sim::Pulse& p : shots) busy = busy || distance(ear, p.pos) <= 18.0;
    for (const sim::Pulse& p : impacts) busy = busy || distance(ear, p.pos) <= 18.0;
    if (busy) {
        _quiet_from = -1.0;
        return;
    }
    if (_quiet_from < 0.0) _quiet_from = _time;
    // Waiting for _talk_at as well means that _say will not refuse the line and waste the wait;
    // _swear_at lets the strong line be considered.
    if (_time - _quiet_from >= _quiet_wait && _time >= _talk_at && _time >= _swear_at) {
        _say("quiet");
        _first_joke = false;
        _quiet_wait = _uniform(38.0, 64.0);
        _quiet_from = -1.0;
    }
}

void Reactions::_buildings(std::span<const sim::Site> houses, sim::Vec2 ear) {
    const size_t count = std::min(houses.size(), size_t(std::max(0, sim::Map::buildings)));
    const auto missing = [&](size_t i) { return !houses[i].built || houses[i].roof_lost; };
    // The first look, or a changed count, just records which roofs are gone, so old ruins cause no
    // remark.
    if (_roof_state.size() != count) {
        _roof_state.resize(count);
        for (size_t i = 0; i < count; ++i) _roof_state[i] = missing(i) ? 1 : 0;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        const bool now = missing(i);
        // Spoken on the change alone and within 12 m of the listener.
        if (!_roof_state[i] && now && (houses[i].pos - ear).length_sq() < 144.0)
            _say(houses[i].kind == "mill" ? "mill" : "roof");
        _roof_state[i] = now ? 1 : 0;
    }
}

void Reactions::_changes(int slot, const sim::Car& c, sim::Vec2 ear, bool own, bool range, bool confirmed) {
    if (slot < 0 || size_t(slot) >= _cars.size()) return;
    const int64_t before = _cars[size_t(slot)], now = _state(c);
    // Stored before the early returns, so a change that is too far away to hear is not replayed
    // when the car comes near.
    _cars[size_t(slot)] = now;
    // A change of kind is a different vehicle, so its bits cannot be compared with the old ones.
    if (before == now || before == -1 || now == -1 || (before >> 18) != (now >> 18)) return;
    const double d = distance(ear, c.pos);
    if (!own && d > FAR) return;
    // Squared falloff for other cars: half of FAR leaves 0.49 * 0.25, about 0.12.
    const double gain = own || range ? 1.0 : 0.49 * (1.0 - d / FAR) * (1.0 - d / FAR);
    const int core = int((now >> 8) & 3), old_core = int((before >> 8) & 3);
    // Bits newly set are parts come loose or crew thrown out; bits newly cleared are their return.
    const int64_t gained = now & ~before, lost_bits = before & ~now;
    const int loose = int(gained & sim::mask::ALL), thrown = int((gained >> 10) & 15), returned = int((lost_bits >> 10) & 15);
    if (sim::kinds::aircraft(c.kind)) {
        if (core == 3 && old_core != 3) _effect(CRASH, FX_CLIPS[CRASH], 0.93 * gain);
        return;
    }
    if (core == 3 && old_core != 3) {
        _effect(CRASH, FX_CLIPS[CRASH], 0.46 * gain);
        if (own) _say("wreck", WRECK, FINISH);
        else if (range) _say("rival", WIN);
        else {
            _offer(slot, "wreck", 4.0, d);
            // The player comments a moment after the crash, for a confirmed hit or a wreck within
            // 22 m. A wait already running is not restarted by a second wreck.
            if (_voices_enabled && (confirmed || d < 22.0) && _answer_at < 0.0) _answer_at = _time + _uniform(0.75, 1.15);
        }
        // A wreck outranks whatever else changed in the same tick, so parts and crew are not
        // announced on top of it.
        return;
    }
    if (core == 3) return;
    // Just a rising flash is a new hit; its fading also changes the state but must stay silent.
    const bool touched = ((now >> 14) & 7) > ((before >> 14) & 7);
    if (loose || core > old_core || touched) _effect(HIT, HITS[_random() < 0.5 ? 0 : 1], (loose ? 0.27 : 0.16) * gain);
    const std::string_view door = (loose & 0xf0) ? DOOR : std::string_view{};
    if (own) {
        if (thrown) _say("eject", (thrown & 1) ? AIR : LOST, {}, 2.0);
        else if (returned || old_core == 3) _say("back", BACK);
        else if ((loose || core > old_core) && _random() < 0.37) _say("part", (loose & 15) ? WHEEL : HURT, door);
    } else if (range) {
        if (thrown) _say("eject", (thrown & 1) ? AIR : LOST, {}, 3.0);
        else if (returned) _say("back", BACK);
        else if (loose && _random() < 0.19) _say("part", HURT, door);
    } else {
        if (thrown) _offer(slot, "eject", 3.0, d);
        else if (returned || old_core == 3) _offer(slot, "back", 1.0, d);
        else if (loose) _offer(slot, "part", 1.65, d);
    }
}

void Reactions::_offer(int slot, std::string_view event, double priority, double d) {
    if (!_voices_enabled || _time < _crowd_at || d > 34.0) return;
    if (auto it = _talked.find(slot); it != _talked.end() && _time < it->second) return;
    // Nearness can beat importance: a wreck at 21 m scores 4 * 0.5 = 2, an ejection at 7 m scores
    // 3 * 0.83 = 2.5 and wins.
    const double score = priority * (1.0 - d / 42.0);
    if (score > (_barks.slot >= 0 ? _barks.score : 0.0)) _barks = Offer{slot, event, score};
}

void Reactions::_crowd_step(std::span<const net::wire::CarView> cars, sim::Vec2 ear) {
    for (size_t k = 0; k < _crowd.size(); ++k) {
        engine::Voice& speaker = *_crowd[k];
        if (!speaker.playing()) {
            if (_barks.slot < 0) continue;
            const int slot = _barks.slot;
            _speakers[k] = slot;
            _talked[slot] = _time + 3.1;
            _crowd_at = _time + _uniform(0.65, 1.08);
            crowd_clip[k] = _choose(_barks.event, {}, {});
            speaker.set_clip(_clips.get(crowd_clip[k]));
            speaker.set_rate(float(CROWD_RATES[size_t(slot) % 5] + _uniform(-0.01, 0.01)));
            // Emptied at once, or the second speaker would say the same bark.
            _barks = Offer{};
            speaker.play();
        }
        // Reached by speakers just started and by those still talking, so the voice follows its
        // car and stops when the car leaves the list, parks or gets out of range.
        const int slot = _speakers[k];
        if (slot < 0 || size_t(slot) >= cars.size()) {
            speaker.stop();
            continue;
        }
        const sim::Car& c = cars[size_t(slot)];
        const double d = distance(ear, c.pos);
        if (c.park || c.walk || d >= FAR) {
            speaker.stop();
            continue;
        }
        speaker.set_pan(pan_of(camera, c.pos, c.z + 1.6));
        // The crowd drops to 0.63 of its level while the main voice speaks.
        speaker.set_gain(float(0.325 * (1.0 - sim::math::smoothstep(3.0, 44.0, d)) * (_voice.playing() ? 0.63 : 1.0)));
    }
}

// -- The range screen --------------------------------------------------------------------------

void Reactions::bench(const std::array<sim::RangeTrial*, 2>& trials, double dt) {
    if (!trials[0] || !trials[1]) return;
    _time += dt;
    const sim::RangeTrial& t = *trials[0];
    // A first call, a tick count that runs backwards or a new serial means another trial. clear
    // empties _cars, so the two lane states must be filled in again before _changes can compare
    // them.
    if (_last_step == -1 || t.ticks < _last_step || t.source.serial != _last_trial) {
        clear();
        _last_trial = t.source.serial;
        _cars = {_state(trials[0]->target), _state(trials[1]->target)};
        _lane_hits = {trials[0]->landed, trials[1]->landed};
    }
    _last_step = t.ticks;
    const sim::Vec2 origin{};
    for (size_t i = 0; i < 2; ++i) {
        const sim::RangeTrial& lane = *trials[i];
        _rockets_and_impacts(lane.shots, lane.impacts, origin, 0, false);
        _changes(int(i), lane.target, origin, false, true);
        // A landed shot without an impact pulse gets a soft hit of its own; where there are
        // impacts, the call above has dealt with them. The count's parity alternates the two
        // clips.
        if (lane.landed > _lane_hits[i] && lane.target.core != 3 && lane.impacts.empty())
            _effect(HIT, HITS[size_t(lane.landed & 1)], 0.11);
        _lane_hits[i] = lane.landed;
    }
}

// Silences speech and lifts its pauses but keeps car states and effects, so switching voices off
// does not disturb the crash and hit sounds.
void Reactions::_quiet_step() {
    _voice.stop();
    for (engine::Voice* v : _crowd) v->stop();
    _speakers = {-1, -1};
    _answer_at = -1.0;
    _talk_at = 0.0;
    _crowd_at = 0.0;
    _talked.clear();
}

// _time, _heard and _swear_at are left alone, so lines spoken lately stay avoided across a
// restart.
void Reactions::clear() {
    _quiet_step();
    _roof_state.clear();
    _awards = -1;
    _quiet_from = -1.0;
    _quiet_wait = 19.0;
    _pin_at = 0.0;
    for (engine::Voice* v : _fx) v->stop();
    _rockets.clear();
    _explosions.clear();
    _cars.clear();
    _last_step = -1;
    _last_trial = -1;
    _mute_until = {};
}

}  // namespace audio
