/*
 * Builds WAV files byte by byte in memory and checks what the decoder makes of them: the right
 * samples for a range of encodings, refusal of bad headers, and in-range output from mangled
 * input. The wav helper turns a WavFormat and raw sample bytes into a file through put16 and
 * put32, so a test states just the fields that differ from 16-bit mono at 44100 Hz. The Ogg test
 * asks the sox command for a tone instead, and skips itself where sox cannot deliver one.
 */
#include "engine/audio/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/audio/wav.h"

using engine::Clip;

namespace {

// Low byte first, as RIFF stores numbers: 44100 is 0xAC44 and becomes 44 AC 00 00. Shifting the
// value gives the same bytes on any host.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

struct WavFormat {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    bool extensible = false;
    std::vector<uint8_t> extra_chunk;  // an unknown chunk before the data, odd sizes padded
};

// A declared size of 0 means the real size of the data; another value goes into the data chunk
// header as it stands, so a test can claim more bytes than follow.
std::vector<uint8_t> wav(const WavFormat& s, const std::vector<uint8_t>& data, uint32_t declared = 0) {
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put32(b, 0);  // readers must not rely on the RIFF size
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    if (!s.extra_chunk.empty()) {
        b.insert(b.end(), {'L', 'I', 'S', 'T'});
        put32(b, uint32_t(s.extra_chunk.size()));
        b.insert(b.end(), s.extra_chunk.begin(), s.extra_chunk.end());
        // RIFF chunks start at even offsets, and the pad byte is not counted in the size: three
        // bytes are declared as 3 but take up 4.
        if (s.extra_chunk.size() % 2) b.push_back(0);
    }
    b.insert(b.end(), {'f', 'm', 't', ' '});
    // The extensible form adds 2 + 2 + 4 + 2 + 14 = 24 bytes to the plain 16. Its tag 0xFFFE sends
    // the reader to the sub-format further down for the real encoding.
    put32(b, s.extensible ? 40 : 16);
    put16(b, s.extensible ? 0xFFFE : s.format);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.rate * s.channels * s.bits / 8);
    put16(b, uint16_t(s.channels * s.bits / 8));
    put16(b, s.bits);
    if (s.extensible) {
        put16(b, 22);
        put16(b, s.bits);
        put32(b, 3);
        put16(b, s.format);
        const uint8_t guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guid_tail, guid_tail + 14);
    }
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, declared ? declared : uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

TEST(Wav, DecodesEverySampleFormat) {
    struct Case {
        std::string name;
        WavFormat format;
        std::vector<uint8_t> data;
        std::vector<float> expect;
        int channels;
    };
    std::vector<uint8_t> f32;
    for (float v : {0.25f, -1.0f}) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        put32(f32, u);
    }
    // Integers are divided by half their range: 0x4000 / 32768 is 0.5. 8-bit samples are unsigned
    // around 128, so 192 gives (192 - 128) / 128 = 0.5.
    const Case cases[] = {
        {"pcm16", {}, {0x00, 0x40, 0x00, 0x80, 0xFF, 0x7F}, {0.5f, -1.0f, 32767.0f / 32768}, 1},
        {"pcm8", {1, 1, 8000, 8}, {128, 0, 192}, {0.0f, -1.0f, 0.5f}, 1},
        {"pcm24 stereo", {1, 2, 48000, 24}, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, {0.5f, -0.5f}, 2},
        {"pcm32", {1, 1, 48000, 32}, {0x00, 0x00, 0x00, 0x40}, {0.5f}, 1},
        {"float32", {3, 1, 48000, 32}, f32, {0.25f, -1.0f}, 1},
        {"extensible", {1, 1, 44100, 16, true}, {0x00, 0x20}, {0.25f}, 1},
        {"odd chunk first", {1, 1, 44100, 16, false, {1, 2, 3}}, {0x00, 0xC0}, {-0.5f}, 1},
        // Four channels fold to two: even ones left, odd ones right.
        {"quad", {1, 4, 44100, 16}, {0x00, 0x40, 0x00, 0x20, 0x00, 0x40, 0x00, 0x20}, {0.5f, 0.25f}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Clip> clip = engine::wav::decode(wav(c.format, c.data));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->rate, int(c.format.rate));
        EXPECT_EQ(clip->channels, c.channels);
        ASSERT_EQ(clip->samples.size(), c.expect.size());
        for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_NEAR(clip->samples[i], c.expect[i], 1e-6f);
        // Counts the bytes as stored, before any folding: the quad case has 8 bytes but ends up
        // with two samples.
        EXPECT_EQ(clip->data_bytes, int64_t(c.data.size()));
        // The loader picks the format from the content.
        EXPECT_TRUE(engine::decode_clip(wav(c.format, c.data)));
    }
}

TEST(Wav, DamagedFilesAreRefusedOrKeepWhatTheyHave) {
    const std::vector<uint8_t> two_frames{0x00, 0x40, 0x00, 0x20};
    // A data chunk that claims more than the file holds keeps its whole frames.
    std::vector<uint8_t> cut = wav({}, two_frames, 1000);
    // Five bytes now follow a header that claims 1000. At two bytes a frame that makes two whole
    // frames, and the fifth byte is dropped.
    cut.push_back(0x11);  // half a frame
    std::optional<Clip> c = engine::wav::decode(cut);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->frames(), 2);
    EXPECT_EQ(c->data_bytes, 4);

    std::vector<uint8_t> good = wav({}, two_frames);
    std::vector<uint8_t> not_riff = good;
    not_riff[0] = 'X';
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        not_riff,
        std::vector<uint8_t>(good.begin(), good.begin() + 20),  // cut inside the fmt chunk
        wav({1, 1, 44100, 12}, two_frames),                      // 12-bit samples
        wav({1, 0, 44100, 16}, two_frames),                      // no channels
        wav({1, 1, 0, 16}, two_frames),                          // no rate
        wav({2, 1, 44100, 16}, two_frames),                      // ADPCM
        wav({3, 1, 44100, 16}, two_frames),                      // 16-bit float does not exist
    };
    for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(engine::wav::decode(bad[i])) << i;
    // The Ogg page signature alone picks a decoder but gives it nothing to decode; the next input
    // matches no known signature.
    EXPECT_FALSE(engine::decode_clip(std::vector<uint8_t>{'O', 'g', 'g', 'S', 0, 0}));
    EXPECT_FALSE(engine::decode_clip(std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(engine::load_clip("/nonexistent/clip.wav"), nullptr);
}

TEST(Wav, MangledFilesNeverReadOutOfBounds) {
    // Every byte flipped in turn, and every cut: the reader refuses or decodes, never strays
    // (the sanitizer build watches the memory).
    WavFormat stereo{1, 2, 44100, 24};
    stereo.extra_chunk = {9, 8, 7};
    const std::vector<uint8_t> good = wav(stereo, std::vector<uint8_t>(60, 0x5A));
    uint32_t seed = 12345;
    for (size_t i = 0; i < good.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            std::vector<uint8_t> bad = good;
            // The fixed seed makes each run try the same bytes, so a failure can be repeated.
            seed = seed * 1664525u + 1013904223u;
            bad[i] = uint8_t(seed >> 24);
            if (auto c = engine::wav::decode(bad)) {
                EXPECT_EQ(c->samples.size() % size_t(c->channels), 0u);
                // Written as a positive range test so that NaN, which fails both comparisons, is
                // caught too.
                for (float v : c->samples) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
            }
        }
        engine::wav::decode(std::span<const uint8_t>(good.data(), i));
    }
}

TEST(Ogg, DecodesAVorbisFileMadeBySox) {
    namespace fs = std::filesystem;
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("korveth_ogg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "tone.ogg";
    std::string cmd = "sox -n -r 44100 -c 2 '" + file.string() + "' synth 0.5 sine 441 gain -6 2>/dev/null";
    if (std::system(cmd.c_str()) != 0 || !fs::exists(file)) {
        fs::remove_all(dir);
        GTEST_SKIP() << "this sox cannot write OGG Vorbis";
    }
    std::shared_ptr<const Clip> clip = engine::load_clip(file.string());
    // Cleaned up before the first ASSERT, which would leave the function and the directory behind.
    fs::remove_all(dir);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->rate, 44100);
    EXPECT_EQ(clip->channels, 2);
    EXPECT_NEAR(clip->length(), 0.5, 0.01);
    // Lossy, but the tone is there: rising zero crossings at 441 Hz and about half full scale.
    int crossings = 0;
    float peak = 0;
    for (int64_t i = 1; i < clip->frames(); ++i) {
        // Samples are interleaved, so frame i has its left sample at 2 * i; the right channel is
        // not looked at.
        float a = clip->samples[size_t(i - 1) * 2], b = clip->samples[size_t(i) * 2];
        if (a < 0 && b >= 0) ++crossings;
        peak = std::max(peak, std::fabs(b));
    }
    // Half a second at 441 Hz is 220.5 cycles with one rising crossing each, and a gain of -6 dB
    // is 10^(-6/20), about 0.501.
    EXPECT_NEAR(crossings, 220, 3);
    EXPECT_NEAR(peak, 0.5f, 0.05f);
}
