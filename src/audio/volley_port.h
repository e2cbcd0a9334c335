#pragma once
// What the client controller calls of the gunfire mixer: created once, followed every frame with
// the frame state, reset on every new room or connection. `BasicVolley` (client_sound.cpp) is the
// minimal one: it keeps the settings it is given and plays no gunfire.

#include <array>
#include <functional>
#include <string_view>

#include "net/wire.h"

namespace engine {
class Camera;
}
namespace sim {
class RangeTrial;
}

// The mixer's voice player, lent to the career navigator.
class VoicePlayer {
public:
    virtual ~VoicePlayer() = default;
    // Plays a clip; false (and nothing played) while voices are off, a voice plays, talk is
    // blocked or an answer is pending.
    virtual bool prompt(std::string_view clip) = 0;
};

class VolleyPort {
public:
    virtual ~VolleyPort() = default;

    // A new shot of the local player on foot appeared outside the garage.
    std::function<void()> local_foot_shot;

    // Crew and crowd voices; turning them off stops all talk at once.
    virtual void set_voices_enabled(bool on) { _voices = on; }
    bool voices_enabled() const { return _voices; }
    // In minimal render other cars' shots play only within 32 m and at most 2 per tick.
    bool minimal = false;

    virtual void reset() = 0;
    // A weapon sample of tier 0..3 (others ignored) and module code, pitched for the vehicle
    // kind's seat; only while previews are allowed.
    virtual void preview(int tier, int code = 0, int kind = -1, int seat = 0) = 0;
    virtual void range_end() = 0;
    virtual void range_mix(const std::array<sim::RangeTrial*, 2>& trials, double dt) = 0;
    // Once per frame with the real frame state (never the garage preview).
    virtual void sync(const net::wire::FrameState& state, double dt, bool garage, bool sound,
                      const engine::Camera* camera, bool live_menu = false) = 0;
    virtual VoicePlayer* _reactions() { return nullptr; }

protected:
    bool _voices = true;
};
