#pragma once
// The client's gunfire sound. Every rendered frame `sync` compares, once per new tick of the
// frame state, each car's fire counters and the ids of the pulses in flight with the last
// tick's, and plays the new shots on a fixed pool of voices whose gain it computes itself (the
// camera only pans them). It loops the laser hum while turrets fire, plays single weapon
// previews in the garage and on the range screen, and owns the crew voices and effect sounds.

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "audio/clip_bank.h"
#include "audio/reactions.h"
#include "engine/audio/mixer.h"
#include "net/wire.h"

namespace engine {
class Camera;
}
namespace sim {
class RangeTrial;
}

namespace audio {

class Volley {
public:
    static constexpr int OWN = 4;
    static constexpr int LIMIT = 10;
    static constexpr double RANGE = 88.0;
    static constexpr int TAILS = 2;

    // The players are made on `mixer` now and live as long as it; clips come from `clips`.
    Volley(engine::Mixer& mixer, ClipBank& clips);

    // The clip of a weapon shot: tier 0..3, module code, variant.
    static std::string_view clip_name(int tier, int code, int variant);
    static double pitch_factor(int code);

    void sync(const net::wire::FrameState& state, double dt, bool garage, bool sound, const engine::Camera* camera,
              bool live_menu = false);
    void preview(int tier, int code = 0, int kind = -1, int seat = 0);
    void range_mix(const std::array<sim::RangeTrial*, 2>& trials, double dt);
    void range_end();
    void reset();

    bool voices_enabled() const { return _reactions.voices_enabled(); }
    void set_voices_enabled(bool on) { _reactions.set_voices_enabled(on); }

    // A new shot of the local player on foot is in the frame state, outside the garage.
    std::function<void()> local_foot_shot;
    bool minimal = false;

    Reactions _reactions;

    // -- Players and state, readable by tests ---------------------------------------------------
    const engine::Voice& voice(int i) const { return *_voices[size_t(i)]; }
    const engine::Voice& overlap(int i) const { return *_overlaps[size_t(i)]; }
    engine::Voice& overlap(int i) { return *_overlaps[size_t(i)]; }
    const engine::Voice& preview_player(int i) const { return *_previews[size_t(i)]; }
    engine::Voice& preview_player(int i) { return *_previews[size_t(i)]; }
    const engine::Voice& hum() const { return *_hum; }
    // How many shots `sync` has started so far, and the last one's voice (0..9 positional,
    // 10..17 overlap) and clip name.
    int shots_played = 0;
    // This tick's shots in play order: slot, seat, voice (0..9 positional, 10..17 overlap), variant.
    std::vector<std::array<int, 4>> tick_shots;
    int last_voice = -1;
    std::string_view last_clip;

    std::vector<int> _fired, _aux;
    std::vector<uint8_t> _fresh;
    std::set<int> _seen;
    int64_t _tick = -1;
    int _player = -1;
    bool _enabled = false, _can_preview = false;
    int _remote_budget = 0;
    std::array<int, 4> _local_pulse{};
    int _remote_pulse = 0, _preview_pulse = 0;

private:
    void _shot(const net::wire::CarView& c, int slot, int seat, bool own, sim::Vec2 point, double distance,
               bool auxiliary);
    void _set_hum(double gain);
    void _stop_step();
    void _stop_previews();
    void _follow_pans();

    engine::Mixer& _mixer;
    ClipBank& _clips;
    std::array<engine::Voice*, LIMIT> _voices{};
    std::array<engine::Voice*, OWN * TAILS> _overlaps{};
    std::array<engine::Voice*, 3> _previews{};
    engine::Voice* _hum = nullptr;
    bool _hum_ready = false;
    // Where each positional voice (10 pool, then 8 overlap) plays, to pan it as the camera moves.
    std::array<sim::Vec3, LIMIT + OWN * TAILS> _at{};
    const engine::Camera* _camera = nullptr;
};

}  // namespace audio
