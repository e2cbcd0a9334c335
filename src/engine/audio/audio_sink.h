#pragma once
// Where the mixer's frames go. A sink is pumped from the main loop (no audio thread): each pump
// renders as many frames as the device needs to stay a little ahead.

#include "engine/audio/mixer.h"

namespace engine {

class AudioSink {
public:
    virtual ~AudioSink();
    // False when the device cannot be had; the game then simply runs silent.
    virtual bool open(Mixer& mixer) = 0;
    virtual void pump() {}
    virtual void close() = 0;
    virtual bool is_open() const = 0;
};

}  // namespace engine
