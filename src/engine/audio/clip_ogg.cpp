/*
 * Decodes a whole OGG Vorbis stream to 16-bit samples, then converts them to floats in one or two
 * channels. The decoder allocates the 16-bit buffer, so every way out after the call must free it.
 */
#include <climits>
#include <cstdlib>

#include "engine/audio/clip.h"

// The engine's one copy of stb_vorbis; other code includes it with STB_VORBIS_HEADER_ONLY.
#include <stb_vorbis.h>

namespace engine {

std::optional<Clip> decode_ogg(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4 || bytes.size() > size_t(INT_MAX)) return std::nullopt;
    int channels = 0, rate = 0;
    short* pcm = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &pcm);
    if (frames < 0 || !pcm) {
        std::free(pcm);
        return std::nullopt;
    }
    if (channels < 1 || rate < 1) {
        std::free(pcm);
        return std::nullopt;
    }
    Clip clip;
    clip.rate = rate;
    clip.channels = channels >= 2 ? 2 : 1;
    clip.samples.resize(size_t(frames) * size_t(clip.channels));
    // Counts the source's channels, not the folded ones: 100 frames of three channels give 600
    // bytes.
    clip.data_bytes = int64_t(frames) * channels * 2;  // decoded as 16-bit
    for (size_t i = 0; i < size_t(frames); ++i) {
        const short* fr = pcm + i * size_t(channels);
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c) clip.samples[i * size_t(channels) + size_t(c)] = float(fr[c]) / 32768.0f;
        } else {
            float l = 0, r = 0;
            // Even channels go left and odd ones right, each side averaged: with five channels,
            // left is a sum divided by 3 and right by 2.
            for (int c = 0; c < channels; ++c) (c % 2 ? r : l) += float(fr[c]) / 32768.0f;
            clip.samples[i * 2] = l / float((channels + 1) / 2);
            clip.samples[i * 2 + 1] = r / float(channels / 2);
        }
    }
    std::free(pcm);
    return clip;
}

}  // namespace engine
