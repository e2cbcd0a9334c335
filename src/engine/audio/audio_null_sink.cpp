/*
 * Renders the opened mixer into a fresh stereo buffer, so time advances only as callers ask for
 * frames.
 */
#include "engine/audio/audio_null_sink.h"

#include <cmath>

namespace engine {

AudioSink::~AudioSink() = default;

bool AudioNullSink::open(Mixer& mixer) {
    _mixer = &mixer;
    return true;
}

std::vector<float> AudioNullSink::render(int frames) {
    std::vector<float> out;
    if (!_mixer || frames <= 0) return out;
    out.resize(size_t(frames) * 2);
    _mixer->render(out.data(), frames);
    return out;
}

std::vector<float> AudioNullSink::render_seconds(double seconds) {
    // The negated comparison also rejects NaN; the one-hour cap keeps the frame count within int,
    // even at 192000 Hz.
    if (!_mixer || !(seconds > 0.0) || seconds > 3600.0) return {};
    return render(int(std::lround(seconds * _mixer->rate())));
}

}  // namespace engine
