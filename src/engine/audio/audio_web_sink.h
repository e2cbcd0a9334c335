#pragma once
// The browser's audio: a Web Audio context whose script processor pulls frames from the mixer.
// Browsers keep a new context suspended until the page's first user gesture, so the sink resumes
// it on the first press, touch or key. Browser builds only. The browser runs the callback on the
// page's one thread, between frames of the main loop, so no lock is needed. The context runs at
// the mixer's rate when the browser allows it, else at the browser's own, and the mixer is set to
// that rate (its voices resample their clips to it).

#include <vector>

#include "engine/audio/audio_sink.h"

namespace engine {

class AudioWebSink : public AudioSink {
public:
    explicit AudioWebSink(int block = 2048) : _block(block) {}
    ~AudioWebSink() override;
    bool open(Mixer& mixer) override;
    void close() override;
    bool is_open() const override { return _open; }

private:
    Mixer* _mixer = nullptr;
    int _block;
    bool _open = false;
    std::vector<float> _buffer;
};

}  // namespace engine
