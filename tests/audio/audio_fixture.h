#pragma once
// Shared pieces of the audio tests: a clip bank filled with test tones under every name the
// game plays, a mixer on the null sink, and frame states built car by car.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/clip_bank.h"
#include "audio/navigator.h"
#include "audio/reactions.h"
#include "audio/volley.h"
#include "audio/voice_bank.h"
#include "engine/audio/audio_null_sink.h"
#include "engine/gfx/camera.h"
#include "net/wire.h"

namespace audio_test {

// A tone of `seconds` at 48 kHz.
inline engine::Clip tone(double seconds, float level = 0.3f) {
    engine::Clip c;
    c.samples.resize(size_t(seconds * 48000));
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = level * float(std::sin(0.05 * double(i)));
    return c;
}

// Every clip the mixer, the crew and the navigator name, as tones of `seconds`.
inline void fill(audio::ClipBank& bank, double seconds) {
    for (int tier = 0; tier < 4; ++tier)
        for (int v = 0; v < 4; ++v)
            for (int code = 0; code < 6; ++code) bank.put(std::string(audio::Volley::clip_name(tier, code, v)), tone(seconds));
    for (const auto& e : audio::voice_bank::LINES())
        for (auto l : e.lines) bank.put(std::string(l), tone(seconds));
    for (const auto* list : {&audio::Reactions::HURT, &audio::Reactions::LOST, &audio::Reactions::AIR,
                             &audio::Reactions::BACK, &audio::Reactions::WRECK, &audio::Reactions::WIN,
                             &audio::Reactions::WHEEL})
        for (auto l : *list) bank.put(std::string(l), tone(seconds));
    bank.put(std::string(audio::Reactions::DOOR), tone(seconds));
    bank.put(std::string(audio::Reactions::FINISH), tone(seconds));
    for (auto l : audio::Reactions::FX_CLIPS) bank.put(std::string(l), tone(seconds));
    bank.put("dent.wav", tone(seconds));
    for (const auto& h : audio::Navigator::HINTS()) bank.put(std::string(h.clip), tone(seconds));
}

// A mixer, its null sink and the mixer's clips.
struct Rig {
    engine::Mixer mixer{48000};
    engine::AudioNullSink sink;
    audio::ClipBank bank{"/nonexistent-audio"};
    engine::Camera camera;
    explicit Rig(double clip_seconds = 2.0) {
        fill(bank, clip_seconds);
        sink.open(mixer);
    }
};

// A frame state of `n` cars in a row 10 m apart along x, slot `local` the recipient.
inline net::wire::FrameState frame(int n, int local = 0, int64_t tick = 1) {
    net::wire::FrameState s;
    s.tick = tick;
    s.id = local;
    s.cars.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        s.cars[size_t(i)].slot = i;
        s.cars[size_t(i)].kind = 3;
        s.cars[size_t(i)].pos = {10.0 * i, 0.0};
    }
    return s;
}

inline sim::Pulse pulse(int id, int owner, int seat = 0, bool foot = false) {
    sim::Pulse p;
    p.id = id;
    p.owner = owner;
    p.seat = seat;
    p.foot = foot;
    return p;
}

}  // namespace audio_test
