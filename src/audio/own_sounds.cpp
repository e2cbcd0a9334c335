/*
 * Gives each key its own mixer voice with a fixed clip, and keeps one further voice for the
 * looping engine. play restarts an effect by key, while follow, called per frame, starts the loop
 * when allowed and steers its rate and level from _engine_db.
 */
#include "audio/own_sounds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace audio {

OwnSounds::OwnSounds(engine::Mixer& mixer, ClipBank& clips) {
    for (size_t i = 0; i < KEYS.size(); ++i) {
        engine::Voice& v = mixer.add_voice();
        v.set_clip(clips.get(std::string(KEYS[i]) + ".wav"));
        v.set_gain_db(EFFECT_DB);
        _players[i] = &v;
    }
    _engine = &mixer.add_voice();
    // The loop spans the clip's own frame count, whatever its format.
    if (auto clip = clips.get("engine.wav")) _engine->set_clip(std::make_shared<engine::Clip>(clip->looped(0, clip->frames())));
    _engine->set_gain_db(float(_engine_db));
}

void OwnSounds::play(std::string_view key) {
    for (size_t i = 0; i < KEYS.size(); ++i)
        if (KEYS[i] == key) _players[i]->play();
}

void OwnSounds::follow(double speed, bool garage, bool hushed, bool sound, double dt) {
    const double v = std::isfinite(speed) ? std::fabs(speed) : 0.0;
    if (!_engine->playing() && !garage && sound) _engine->play();
    // 20 m/s gives 1.2; the upper limit is reached at about 41 m/s.
    _engine->set_rate(float(std::clamp(0.68 + 0.026 * v, 0.58, 1.75)));
    // Hushing lowers the level and leaves the loop running, so it can fade back in without a
    // restart.
    const double goal = garage || hushed ? HUSHED_DB : v < 0.5 ? IDLE_DB : ENGINE_DB;
    // The cap prevents overshoot on long frames: from 0.125 s up the level lands on the goal,
    // while 0.025 s covers a fifth of the way.
    if (std::isfinite(dt) && dt > 0.0) _engine_db += (goal - _engine_db) * std::min(1.0, 8.0 * dt);
    _engine->set_gain_db(float(_engine_db));
}

void OwnSounds::stop() {
    for (engine::Voice* v : _players) v->stop();
    stop_engine();
}

const engine::Voice* OwnSounds::player(std::string_view key) const {
    for (size_t i = 0; i < KEYS.size(); ++i)
        if (KEYS[i] == key) return _players[i];
    return nullptr;
}

}  // namespace audio
