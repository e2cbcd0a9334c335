#pragma once
// SDL2's audio device in queue mode: the main loop's pump tops the queue up to a short lead, so
// the mixer is never called from SDL's audio thread. Desktop builds only.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_sink.h"

namespace engine {

class AudioSdlSink : public AudioSink {
public:
    // `lead` sample frames are kept queued ahead of the device (about 43 ms at 48 kHz).
    explicit AudioSdlSink(int lead = 2048) : _lead(lead) {}
    ~AudioSdlSink() override;
    bool open(Mixer& mixer) override;
    void pump() override;
    void close() override;
    bool is_open() const override { return _device != 0; }
    // Frames queued at the device.
    int queued() const;

private:
    Mixer* _mixer = nullptr;
    uint32_t _device = 0;
    int _lead;
    bool _started_subsystem = false;
    std::vector<float> _buffer;
};

}  // namespace engine
