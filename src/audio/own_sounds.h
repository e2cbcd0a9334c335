#pragma once
// The client's own sounds, heard the same wherever the camera is: six short effects by key and
// the engine loop, whose pitch follows the car's speed and whose volume eases toward a level for
// the situation. Clips come from the "sfx" folder; a missing one is reported once by the clip
// bank and that player stays silent.

#include <array>
#include <string_view>

#include "audio/clip_bank.h"
#include "engine/audio/mixer.h"

namespace audio {

class OwnSounds {
public:
    static constexpr std::array<std::string_view, 6> KEYS{"star", "smash", "boost", "change", "fix", "jump"};
    static constexpr float EFFECT_DB = -14.0f;
    static constexpr double ENGINE_DB = -21.0, IDLE_DB = -31.0, HUSHED_DB = -50.0;

    // The players are made on `mixer` now and live as long as it; clips come from `clips`.
    OwnSounds(engine::Mixer& mixer, ClipBank& clips);

    // Starts the player of that key from its beginning; unknown keys do nothing.
    void play(std::string_view key);
    // Once per frame: the loop starts outside the garage while sound is on; its pitch is
    // 0.68 + 0.026 per m/s of speed (0.58..1.75); its level moves toward −50 dB when hushed (garage
    // or on foot), −31 dB below 0.5 m/s, else −21 dB, by min(1, 8 dt) of the difference.
    void follow(double speed, bool garage, bool hushed, bool sound, double dt);
    // Every own sound stops.
    void stop();
    // Only the engine loop stops; `follow` starts it again outside the garage.
    void stop_engine() { _engine->stop(); }

    const engine::Voice* player(std::string_view key) const;
    const engine::Voice& engine_loop() const { return *_engine; }
    double engine_db() const { return _engine_db; }

private:
    std::array<engine::Voice*, KEYS.size()> _players{};
    engine::Voice* _engine = nullptr;
    double _engine_db = ENGINE_DB;
};

}  // namespace audio
