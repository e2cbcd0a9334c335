#pragma once
// A sound clip: float samples in [-1, 1], interleaved, one or two channels, at the rate it was
// recorded; the mixer resamples it. Loaded from WAV by our own reader or from OGG Vorbis through
// stb_vorbis, from bytes or a file (the format is told by the content, not the name).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Clip {
    int rate = 48000;
    int channels = 1;
    std::vector<float> samples;
    // A forward loop: a voice reaching `loop_end` (a sample frame, exclusive) goes on at
    // `loop_begin`. Only when `loop` is set and begin < end <= frames().
    bool loop = false;
    int64_t loop_begin = 0;
    int64_t loop_end = 0;
    // Bytes of sample data in the file the clip came from (as stored: 16-bit mono is two bytes a
    // frame), for callers that place loop points by the stored size.
    int64_t data_bytes = 0;

    int64_t frames() const { return channels > 0 ? int64_t(samples.size()) / channels : 0; }
    // Seconds.
    double length() const { return rate > 0 ? double(frames()) / rate : 0.0; }
    // A copy that loops forward between these sample frames, clamped to the clip; an empty range
    // gives a copy without a loop.
    Clip looped(int64_t begin, int64_t end) const;
};

// WAV or OGG Vorbis by their signatures; nothing for anything else or a damaged file.
std::optional<Clip> decode_clip(std::span<const uint8_t> bytes);
std::shared_ptr<const Clip> load_clip(const std::string& path);

// OGG Vorbis through stb_vorbis.
std::optional<Clip> decode_ogg(std::span<const uint8_t> bytes);

}  // namespace engine
