#pragma once
// The crew's spoken lines, the other crews' barks on two positional speakers, and four effect
// channels (hits, blasts, crashes, passing rockets). Fed once per new tick by the gunfire mixer
// (`vuda`), by the range screen's lanes (`bench`), and lent to the career navigator (`prompt`).
// Every gate is a time of its own clock `_time`, which the mixer advances only while gunfire is
// audible, so all of them stand still while the game is silent.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/clip_bank.h"
#include "engine/audio/mixer.h"
#include "net/wire.h"
#include "sim/map.h"
#include "sim/room.h"
#include "volley_port.h"

namespace engine {
class Camera;
}
namespace sim {
class RangeTrial;
}

namespace audio {

using Clips = std::vector<std::string_view>;

class Reactions : public VoicePlayer {
public:
    static constexpr int HIT = 0, BOOM = 1, CRASH = 2, PASS = 3;
    static constexpr std::array<double, 4> QUIET{0.17, 0.094, 0.36, 0.225};
    static constexpr double FAR = 44.0;
    static inline const std::array<std::string_view, 2> HITS{"bump.wav", "dent.wav"};
    static inline const std::array<std::string_view, 4> FX_CLIPS{"bump.wav", "pop.wav", "collapse.wav", "swoop.wav"};

    // The older clips.
    static inline const Clips HURT{"quip_ouch.wav", "quip_ding.wav", "quip_paint.wav"};
    static inline const Clips LOST{"quip_lost.wav", "quip_drop.wav"};
    static inline const Clips AIR{"quip_fly.wav", "quip_woo.wav"};
    static inline const Clips BACK{"quip_miss.wav", "quip_seat.wav", "quip_back.wav", "quip_take.wav"};
    static inline const Clips WRECK{"quip_banana.wav", "quip_nuts.wav", "quip_paint.wav"};
    static inline const Clips WIN{"quip_bye.wav", "quip_pop.wav", "quip_laugh.wav"};
    static inline const Clips WHEEL{"quip_nuts.wav", "quip_legs.wav"};
    static constexpr std::string_view DOOR = "quip_door.wav";
    static constexpr std::string_view FINISH = "quip_wreck.wav";

    Reactions(engine::Mixer& mixer, ClipBank& clips, uint64_t seed = 0x6b6f7276);

    // One tick of voices and effects.
    void vuda(std::span<const net::wire::CarView> cars, std::span<const sim::Pulse> shots,
              std::span<const sim::Pulse> impacts, int local, sim::Vec2 ear, std::span<const sim::Site> houses = {});
    // One frame of the range screen's two lanes.
    void bench(const std::array<sim::RangeTrial*, 2>& trials, double dt);
    void clear();
    // Plays a clip on the crew voice; false (nothing played) while voices are off, the voice
    // talks, talk is gated or a rival answer is pending.
    bool prompt(std::string_view clip) override;

    bool voices_enabled() const { return _voices_enabled; }
    void set_voices_enabled(bool on);

    // The camera the crowd speakers are heard from (the mixer sets it every frame).
    const engine::Camera* camera = nullptr;

    // The change key of a car record: -1 parked or on foot; else the kind from bit 18, the
    // hit-flash level in bits 14-16, the thrown-out seats in 10-13, `core` in 8-9, the mask.
    static int64_t _state(const sim::Car& c);

    // -- State, readable by tests -------------------------------------------------------------
    double _time = 0.0;
    std::array<double, 4> _mute_until{};
    double _talk_at = 0.0, _crowd_at = 0.0, _swear_at = 0.0;
    double _answer_at = -1.0;
    double _quiet_from = -1.0, _quiet_wait = 19.0;
    double _pin_at = 0.0;
    bool _first_joke = true;
    std::deque<std::string> _heard;
    std::string _last;
    std::array<int, 2> _speakers{-1, -1};
    std::map<int, double> _talked;
    std::vector<uint8_t> _roof_state;
    int _awards = -1;
    std::vector<int64_t> _cars;
    std::deque<int> _rockets, _explosions;
    int64_t _last_step = -1, _last_trial = -1;
    std::array<int, 2> _lane_hits{};

    engine::Voice& _voice;
    std::array<engine::Voice*, 2> _crowd{};
    std::array<engine::Voice*, 4> _fx{};
    // The clip each effect channel and the crew voice last started (tests read it).
    std::array<std::string, 4> fx_clip;
    std::string voice_clip;
    std::array<std::string, 2> crowd_clip;

    // The line for an event: its strong line when gated open and not heard lately, else a
    // random other line of the event or of `older` not heard lately (never the last one said
    // when there are more than two). Remembered as heard.
    std::string _choose(std::string_view event, const Clips& older, std::string_view adult);

    // Seeds the random choices (tests).
    void seed(uint64_t s) { _rng.seed(s); }

private:
    struct Offer {
        int slot = -1;
        std::string_view event;
        double score = 0.0;
    };

    double _random() { return std::uniform_real_distribution<double>(0.0, 1.0)(_rng); }
    double _uniform(double a, double b) { return a + (b - a) * _random(); }

    void _say(std::string_view event, const Clips& older = {}, std::string_view adult = {}, double wait = 2.75);
    void _effect(int channel, std::string_view clip, double gain);
    void _rockets_and_impacts(std::span<const sim::Pulse> shots, std::span<const sim::Pulse> impacts, sim::Vec2 ear,
                              int local, bool silent);
    void _driving(const sim::Car& c, std::span<const sim::Pulse> shots, std::span<const sim::Pulse> impacts,
                  sim::Vec2 ear);
    void _buildings(std::span<const sim::Site> houses, sim::Vec2 ear);
    void _changes(int slot, const sim::Car& c, sim::Vec2 ear, bool own, bool range = false, bool confirmed = false);
    void _offer(int slot, std::string_view event, double priority, double distance);
    void _crowd_step(std::span<const net::wire::CarView> cars, sim::Vec2 ear);
    void _quiet_step();
    static bool _register(std::deque<int>& ids, int id);

    ClipBank& _clips;
    std::mt19937_64 _rng;
    bool _voices_enabled = true;
    Offer _barks;
};

}  // namespace audio
