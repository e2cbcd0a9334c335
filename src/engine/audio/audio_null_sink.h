#pragma once
// A sink with no device: it renders the mixer into a buffer on request, for tests and tools.

#include <vector>

#include "engine/audio/audio_sink.h"

namespace engine {

class AudioNullSink : public AudioSink {
public:
    bool open(Mixer& mixer) override;
    void close() override { _mixer = nullptr; }
    bool is_open() const override { return _mixer != nullptr; }

    // Interleaved stereo frames; empty when not open.
    std::vector<float> render(int frames);
    std::vector<float> render_seconds(double seconds);

private:
    Mixer* _mixer = nullptr;
};

}  // namespace engine
