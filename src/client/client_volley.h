#pragma once
// The gunfire mixer the client runs with when it has the engine's mixer: `audio::Volley` and its
// clip bank behind the client's port, its crew voice lent to the career navigator.

#include <string>

#include "audio/clip_bank.h"
#include "audio/volley.h"
#include "audio/volley_port.h"

class MixerVolley : public VolleyPort {
public:
    // The players are made on `mixer` now; clips come from the folder `clips` ("…/audio").
    MixerVolley(engine::Mixer& mixer, std::string clips);

    void set_voices_enabled(bool on) override;
    void reset() override { _volley.reset(); }
    void preview(int tier, int code = 0, int kind = -1, int seat = 0) override { _volley.preview(tier, code, kind, seat); }
    void range_end() override { _volley.range_end(); }
    void range_mix(const std::array<sim::RangeTrial*, 2>& trials, double dt) override { _volley.range_mix(trials, dt); }
    void sync(const net::wire::FrameState& state, double dt, bool garage, bool sound, const engine::Camera* camera,
              bool live_menu = false) override;
    VoicePlayer* _reactions() override { return &_volley._reactions; }

    audio::Volley& volley() { return _volley; }
    audio::ClipBank& clips() { return _bank; }

private:
    audio::ClipBank _bank;
    audio::Volley _volley;
};
