/*
 * Decodes a RIFF WAVE file held in memory into a Clip of mono or stereo float samples. `decode`
 * walks the chunks up to the first data chunk, checks the format fields it gathered, then converts
 * frame by frame through the `sample` lambda and finishes with a clamp to -1..1. The format chunk
 * has to come before the data, because the walk stops there. Input it cannot use gives nullopt,
 * and no state outlives the call.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cstring>

namespace engine::wav {

namespace {

// WAVE numbers are little-endian; building them from single bytes works on any host byte order and
// at any alignment.
uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t PCM = 1, FLOAT = 3, EXTENSIBLE = 0xFFFE;

}  // namespace

std::optional<Clip> decode(std::span<const uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool have_fmt = false;
    uint16_t format = 0, channels = 0, bits = 0, block = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t data_size = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + at;
        size_t size = u32(chunk + 4);
        size_t body = at + 8;
        size_t avail = b.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || avail < 16) return std::nullopt;
            const uint8_t* f = b.data() + body;
            format = u16(f);
            channels = u16(f + 2);
            rate = u32(f + 4);
            block = u16(f + 12);
            bits = u16(f + 14);
            if (format == EXTENSIBLE) {
                if (size < 40 || avail < 40) return std::nullopt;
                format = u16(f + 24);  // the sub-format GUID begins with the plain format code
            }
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = b.data() + body;
            data_size = std::min(size, avail);  // a file cut short keeps what it has
            break;
        }
        if (size > avail) break;
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!have_fmt || !data) return std::nullopt;
    const bool is_int = format == PCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool is_float = format == FLOAT && (bits == 32 || bits == 64);
    if ((!is_int && !is_float) || channels == 0 || channels > 16 || rate == 0 || rate > 768000) return std::nullopt;
    const size_t bytes_per = bits / 8;
    // A frame may be wider than its samples need, and the surplus is skipped; a narrower one would
    // make `sample` read into the next frame or past the data.
    if (block < channels * bytes_per) return std::nullopt;

    auto sample = [&](const uint8_t* p) -> float {
        if (is_float) {
            if (bits == 32) {
                float v;
                std::memcpy(&v, p, 4);
                return v;
            }
            double v;
            std::memcpy(&v, p, 8);
            return float(v);
        }
        switch (bits) {
            case 8: return (float(p[0]) - 128.0f) / 128.0f;
            case 16: return float(int16_t(u16(p))) / 32768.0f;
            case 24: {
                // The three bytes fill the top of the word so that the shift back down carries the
                // sign: FF FF FF becomes -1, not 16777215.
                int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                return float(v) / 8388608.0f;
            }
            default: return float(double(int32_t(u32(p))) / 2147483648.0);
        }
    };

    Clip clip;
    clip.rate = int(rate);
    clip.channels = channels >= 2 ? 2 : 1;
    // Whole frames count: 10 bytes in blocks of 4 give 2 frames and a `data_bytes` of 8.
    const size_t frames = data_size / block;
    clip.data_bytes = int64_t(frames * block);
    clip.samples.resize(frames * size_t(clip.channels));
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* fr = data + i * block;
        if (channels <= 2) {
            for (size_t c = 0; c < channels; ++c) clip.samples[i * channels + c] = sample(fr + c * bytes_per);
        } else {
            // Even channels to the left, odd to the right.
            float l = 0, r = 0;
            for (size_t c = 0; c < channels; ++c) (c % 2 ? r : l) += sample(fr + c * bytes_per);
            // Each side is divided by its own channel count: of 5 channels, 0, 2 and 4 go left
            // over 3, while 1 and 3 go right over 2.
            clip.samples[i * 2] = l / float((channels + 1) / 2);
            clip.samples[i * 2 + 1] = r / float(channels / 2);
        }
    }
    for (float& s : clip.samples)
        if (!(s >= -1.0f && s <= 1.0f)) s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : 0.0f);  // NaN to silence
    return clip;
}

}  // namespace engine::wav
