#include "client_volley.h"

MixerVolley::MixerVolley(engine::Mixer& mixer, std::string clips) : _bank(std::move(clips)), _volley(mixer, _bank) {
    // The client sets its handler after construction; the mixer asks for it when a shot comes.
    _volley.local_foot_shot = [this] {
        if (local_foot_shot) local_foot_shot();
    };
    _volley.set_voices_enabled(voices_enabled());
}

void MixerVolley::set_voices_enabled(bool on) {
    VolleyPort::set_voices_enabled(on);
    _volley.set_voices_enabled(on);
}

void MixerVolley::sync(const net::wire::FrameState& state, double dt, bool garage, bool sound,
                       const engine::Camera* camera, bool live_menu) {
    _volley.minimal = minimal;
    _volley.sync(state, dt, garage, sound, camera, live_menu);
}
