// The mixer and the input normalisers compiled to WebAssembly: the same results as natively, and
// the browser's audio sink refuses quietly where there is no page (Node.js).
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/audio/audio_null_sink.h"
#include "engine/audio/audio_web_sink.h"
#include "engine/input/input_web.h"
#include "engine/audio/mixer.h"

namespace {

int passed = 0, failed = 0;

// The conditional yields the counter itself, not a copy, so the increment lands in passed or
// failed.
void check(bool ok, const char* what) {
    (ok ? passed : failed) += 1;
    if (!ok) std::printf("FAILED: %s\n", what);
}

// One second at 48000 samples a second, at half of full level. A whole number of hertz ends on a
// full period.
std::shared_ptr<const engine::Clip> sine(double hz) {
    engine::Clip c;
    c.samples.resize(48000);
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = 0.5f * float(std::sin(6.283185307 * hz * double(i) / 48000));
    return std::make_shared<const engine::Clip>(std::move(c));
}

}  // namespace

int main() {
    engine::Mixer mixer;
    engine::AudioNullSink sink;
    sink.open(mixer);
    engine::Voice& v = mixer.add_voice();
    v.set_clip(sine(440));
    v.set_rate(2.0f);
    v.set_pan(-1.0f);
    v.play();
    std::vector<float> out = sink.render(24000);
    // Counts upward zero crossings on the left channel. Samples alternate left and right, so frame
    // i sits at 2 * i and 2 * i + 1, and the loop starts at 1 to have a frame before it.
    int crossings = 0;
    float right = 0, left = 0;
    for (size_t i = 1; i < out.size() / 2; ++i) {
        if (out[2 * (i - 1)] < 0 && out[2 * i] >= 0) ++crossings;
        left = std::max(left, std::fabs(out[2 * i]));
        right = std::max(right, std::fabs(out[2 * i + 1]));
    }
    // At double rate the tone is 880 Hz, and 24000 frames are half a second, hence 440 periods.
    // One is allowed for the ends, as the zero at the very start has no negative frame before it.
    check(std::abs(crossings - 440) <= 1, "rate 2 doubles 440 Hz");
    check(right == 0.0f, "full left is silent on the right");
    check(std::fabs(left - 0.5f) < 0.01f, "full left keeps the level on the left");

    engine::AudioWebSink web;
    check(!web.open(mixer), "no page, no Web Audio: the sink refuses");
    check(!web.is_open(), "and stays closed");

    engine::InputState st;
    engine::input_web::KeyFields k;
    k.key = "ф";
    k.code = "KeyA";
    engine::InputEvent e = engine::input_web::key(k);
    // The physical key gives A, while the letter ф has no named key of its own and arrives only as
    // a character.
    check(e.code == engine::Key::A && e.key == engine::Key::None && e.character == U'ф', "keys by position and meaning");

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
