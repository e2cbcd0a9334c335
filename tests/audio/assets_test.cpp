// The generated clips: every clip the game names exists in the build's assets and decodes, and
// the laser hum's loop has no seam.

#include <cmath>

#include "audio_fixture.h"

namespace {

// Gathers the names from the same tables that fill() in audio_fixture.h walks, so a clip named in
// a new table or as a new literal must be added in both places. A name listed twice is simply
// checked twice.
std::vector<std::string> named_clips() {
    std::vector<std::string> names;
    // The bounds are literals: 4 tiers, 4 variants and 6 codes give 96 names, and a fifth tier
    // would go unchecked until the bound is raised.
    for (int tier = 0; tier < 4; ++tier)
        for (int v = 0; v < 4; ++v)
            for (int code = 0; code < 6; ++code) names.emplace_back(audio::Volley::clip_name(tier, code, v));
    for (const auto& e : audio::voice_bank::LINES())
        for (auto l : e.lines) names.emplace_back(l);
    for (const auto* list : {&audio::Reactions::HURT, &audio::Reactions::LOST, &audio::Reactions::AIR,
                             &audio::Reactions::BACK, &audio::Reactions::WRECK, &audio::Reactions::WIN,
                             &audio::Reactions::WHEEL})
        for (auto l : *list) names.emplace_back(l);
    names.emplace_back(audio::Reactions::DOOR);
    names.emplace_back(audio::Reactions::FINISH);
    for (auto l : audio::Reactions::FX_CLIPS) names.emplace_back(l);
    names.emplace_back("dent.wav");
    for (const auto& h : audio::Navigator::HINTS()) names.emplace_back(h.clip);
    return names;
}

TEST(SoundAssets, EveryNamedClipIsThereAndDecodes) {
    audio::ClipBank bank(KORVETH_ASSET_DIR "/audio");
    for (const std::string& name : named_clips()) {
        auto c = bank.get(name);
        // Ends the test at the first clip that fails to load, because the lines below dereference
        // it; the later expectations let the loop go on.
        ASSERT_TRUE(c) << name;
        EXPECT_GT(c->length(), 0.05) << name;
        float peak = 0.0f;
        // The absolute value lets negative swings count toward the peak.
        for (float s : c->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << name << " is silent";
    }
    // These clips are only checked for loading, not for length or loudness.
    audio::ClipBank own(KORVETH_ASSET_DIR "/sfx");
    for (const char* name : {"star.wav", "smash.wav", "boost.wav", "change.wav", "fix.wav", "jump.wav", "engine.wav"})
        EXPECT_TRUE(own.get(name)) << name;
}

TEST(SoundAssets, TheLoopsHaveNoSeam) {
    for (const std::string path : {KORVETH_ASSET_DIR "/audio/beam.wav", KORVETH_ASSET_DIR "/sfx/engine.wav"}) {
        auto c = engine::load_clip(path);
        ASSERT_TRUE(c) << path;
        const auto& s = c->samples;
        // The step across the loop's end is no bigger than the clip's largest step.
        float largest = 0.0f;
        for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
        // Playback jumps from the last sample to the first; with a largest inner step of 0.02, a
        // jump up to 0.0202 passes.
        EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.01f) << path;
    }
}

}  // namespace
