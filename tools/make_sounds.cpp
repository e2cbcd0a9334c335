// Writes the game's synthesised sound effects as 16-bit mono WAV files: the gunfire set, the
// effect channels and the client's own sounds. Deterministic: the same program writes the same
// bytes. Standard library only, so the browser build can compile it for the host.
// Usage: make_sounds <audio folder> <own sounds folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;

// A xorshift generator with nothing but integer state, so a seed gives the same noise on every
// run.
struct Noise {
    uint32_t s;
    // The multiplier drives neighbouring seeds far apart and the + 1 turns seed 0 into state 1. A
    // state of 0 must not occur: the shifts would leave it at 0 and next would return -1 for ever.
    explicit Noise(uint32_t seed) : s(seed * 2654435761u + 1u) {}
    double next() {  // -1 .. 1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return double(s) / 2147483648.0 - 1.0;
    }
};

// A one-pole low-pass whose cut-off may change per sample.
struct Lowpass {
    double y = 0.0;
    double step(double x, double cutoff) {
        // The share of the gap to x closed per sample; the exponential keeps it between 0 and 1
        // for a positive cutoff. At 900 Hz it is about 0.12.
        const double a = 1.0 - std::exp(-2.0 * PI * cutoff / RATE);
        y += a * (x - y);
        return y;
    }
};

using Samples = std::vector<double>;

// Calls f once per sample in rising time order, which the noise and filters captured by the
// callers rely on. A length of 0.5 s gives 22050 samples.
Samples make(double seconds, const std::function<double(double t, int i)>& f) {
    Samples s(size_t(seconds * RATE));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(double(i) / RATE, int(i));
    return s;
}

// Scales the peak to `peak` and fades the last few milliseconds so nothing clicks.
void finish(Samples& s, double peak, bool fade = true) {
    double m = 0.0;
    for (double v : s) m = std::max(m, std::fabs(v));
    // An all-silent sound has no peak to divide by and is left as it is.
    if (m > 0.0)
        for (double& v : s) v *= peak / m;
    // Loops pass false: a fade would put a dip at the seam on each pass.
    if (!fade) return;
    // 44100 / 200 = 220 samples, about 5 ms. The loop below runs backwards from the end: the last
    // sample is multiplied by 0, the one 219 before it by 219/220.
    const size_t n = std::min<size_t>(s.size(), RATE / 200);
    for (size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= double(i) / double(n);
}

bool write_wav(const std::string& path, const Samples& s) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Bytes go out lowest first, as WAV wants them, whatever the byte order of the host.
    const auto u32 = [&](uint32_t v) { out.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24)); };
    const auto u16 = [&](uint16_t v) { out.put(char(v)).put(char(v >> 8)); };
    const uint32_t bytes = uint32_t(s.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clamped first, since a value beyond 1 would wrap round in 16 bits and be heard as a click.
    // 1.0 becomes 32767 and -1.0 becomes -32767.
    for (double v : s) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0))));
    return bool(out);
}

// A gun shot: a noise crack with a body tone, `weight` 0 (light) .. 1 (heavy).
Samples shot(double weight, double brightness, double length, uint32_t seed) {
    Noise n(seed);
    Lowpass lp, body;
    const double tone = 150.0 - 70.0 * weight;
    return make(length, [&](double t, int) {
        const double crack = n.next() * std::exp(-t / (0.012 + 0.02 * weight));
        const double tail = lp.step(n.next(), 900.0 + 5000.0 * brightness * std::exp(-t * 25.0)) *
                            std::exp(-t / (0.05 + 0.12 * weight));
        // The 1 - 0.5 * t inside the phase lets the pitch sink: the frequency at time t is tone *
        // (1 - t), so an 80 Hz thump is at 64 Hz after 0.2 s.
        const double thump = std::sin(2.0 * PI * tone * t * (1.0 - 0.5 * t)) * std::exp(-t / (0.03 + 0.05 * weight));
        return body.step(crack, 7000.0 * brightness + 1500.0) * 0.9 + tail * 1.6 + thump * (0.4 + 0.5 * weight);
    });
}

// Noise through two equal low-passes in a row, for a steeper cut than one gives; the factor 3
// weighs it against crack, the share of unfiltered noise at the start.
Samples rumble(double length, double cutoff, double decay, uint32_t seed, double crack = 0.0) {
    Noise n(seed);
    Lowpass a, b;
    return make(length, [&](double t, int) {
        // The min term ramps the sound in over 5 ms, ahead of the decay.
        const double env = std::exp(-t / decay) * std::min(1.0, t * 200.0);
        const double low = b.step(a.step(n.next(), cutoff), cutoff);
        return low * env * 3.0 + n.next() * crack * std::exp(-t * 40.0);
    });
}

Samples chime(const std::vector<double>& notes, double gap, double ring) {
    // The last note gets one gap more than ring to die away: the star chime lasts 4 * 0.07 + 0.5 =
    // 0.78 s and its last note enters at 0.21 s.
    return make(gap * double(notes.size()) + ring, [&](double t, int) {
        double v = 0.0;
        for (size_t k = 0; k < notes.size(); ++k) {
            const double u = t - gap * double(k);
            if (u < 0.0) continue;
            v += (std::sin(2 * PI * notes[k] * u) + 0.3 * std::sin(4 * PI * notes[k] * u)) * std::exp(-u / ring * 3.0);
        }
        return v;
    });
}

// A seamless loop of `seconds` whose partials all complete whole cycles.
Samples loop(double seconds, double base, const std::vector<double>& partials, double wobble) {
    // The seam closes only if seconds * base and seconds * 6 (the wobble) are whole numbers, as
    // with 1 s at 105 or 45 Hz.
    return make(seconds, [&](double t, int) {
        double v = 0.0;
        for (size_t k = 0; k < partials.size(); ++k) v += partials[k] * std::sin(2 * PI * base * double(k + 1) * t);
        return v * (1.0 - wobble + wobble * std::sin(2 * PI * 6.0 * t));
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sounds <audio folder> <own sounds folder>\n");
        return 1;
    }
    const std::string audio = argv[1], own = argv[2];
    bool ok = true;
    // s is taken by value, so finish works on its own copy. A file that cannot be written only
    // sets ok to false; the rest are still made.
    const auto put = [&](const std::string& path, Samples s, double peak, bool fade = true) {
        finish(s, peak, fade);
        if (!write_wav(path, s)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            ok = false;
        }
    };
    // Gunfire: four tiers of pistols and rifles, two variants each; the layered modules.
    for (int tier = 0; tier < 4; ++tier)
        for (int v = 0; v < 2; ++v)
            put(audio + "/cue" + std::to_string(tier) + std::to_string(v) + ".wav",
                shot(tier / 3.0, 0.9 - 0.15 * tier + 0.05 * v, 0.22 + 0.08 * tier, uint32_t(10 * tier + v + 1)), 0.9);
    for (int v = 0; v < 4; ++v) {
        put(audio + "/stream" + std::to_string(v) + ".wav", shot(0.55, 0.7 + 0.04 * v, 0.16, 100u + v), 0.85);
        put(audio + "/burst" + std::to_string(v) + ".wav", shot(0.7, 0.6 + 0.04 * v, 0.2, 200u + v), 0.85);
        put(audio + "/compact" + std::to_string(v) + ".wav", shot(0.25, 1.0 - 0.03 * v, 0.12, 300u + v), 0.8);
    }
    {
        Noise n(7);
        Lowpass lp;
        put(audio + "/launch.wav", make(0.8, [&](double t, int) {
                return lp.step(n.next(), 600.0 + 4000.0 * t) * std::min(1.0, t * 30.0) * std::exp(-t * 2.5) * 3.0 +
                       std::sin(2 * PI * 60.0 * t) * std::exp(-t * 12.0);
            }), 0.9);
    }
    // The laser hum: one second, 105 Hz and its harmonics, so it loops without a seam.
    put(audio + "/beam.wav", loop(1.0, 105.0, {1.0, 0.5, 0.35, 0.2, 0.12, 0.08}, 0.25), 0.8, false);
    // The effect channels.
    put(audio + "/bump.wav", rumble(0.35, 220.0, 0.07, 11, 0.3), 0.9);
    put(audio + "/dent.wav", make(0.45, [](double t, int) {
            return (std::sin(2 * PI * 640.0 * t) + 0.6 * std::sin(2 * PI * 1710.0 * t)) * std::exp(-t * 14.0) +
                   std::sin(2 * PI * 90.0 * t) * std::exp(-t * 30.0);
        }), 0.85);
    put(audio + "/pop.wav", rumble(1.3, 380.0, 0.35, 13, 0.8), 0.95);
    put(audio + "/collapse.wav", rumble(2.4, 160.0, 0.8, 17, 0.15), 0.95);
    {
        Noise n(19);
        Lowpass lp;
        put(audio + "/swoop.wav", make(0.7, [&](double t, int) {
                // The sine arch lifts both cut-off and level: 500 Hz and silence at the ends, 4000
                // Hz in the middle.
                const double u = t / 0.7;
                return lp.step(n.next(), 500.0 + 3500.0 * std::sin(PI * u)) * std::sin(PI * u) * 3.0;
            }), 0.8);
    }
    // The client's own sounds.
    put(own + "/star.wav", chime({784.0, 988.0, 1175.0, 1568.0}, 0.07, 0.5), 0.7);
    put(own + "/smash.wav", rumble(0.6, 1400.0, 0.14, 23, 1.0), 0.85);
    {
        Noise n(29);
        Lowpass lp;
        put(own + "/boost.wav", make(0.9, [&](double t, int) {
                return lp.step(n.next(), 300.0 + 3000.0 * t) * std::min(1.0, t * 8.0) * std::exp(-t * 1.5) * 3.0 +
                       0.4 * std::sin(2 * PI * (120.0 + 160.0 * t) * t);
            }), 0.8);
    }
    put(own + "/change.wav", chime({523.0, 659.0}, 0.09, 0.25), 0.6);
    put(own + "/fix.wav", make(0.5, [](double t, int) {
            // u restarts every 0.1 s, so the sound holds five ticks over one decaying 880 Hz tone.
            const double u = std::fmod(t, 0.1);
            return std::sin(2 * PI * 2200.0 * u) * std::exp(-u * 120.0) + 0.4 * std::sin(2 * PI * 880.0 * t) * std::exp(-t * 6.0);
        }), 0.6);
    put(own + "/jump.wav", make(0.45, [](double t, int) {
            // With t in the frequency as well, the pitch climbs at twice the slope written: from
            // 180 Hz to 180 + 1000 * 0.45 = 630 Hz.
            return std::sin(2 * PI * (180.0 + 500.0 * t) * t) * std::exp(-t * 5.0);
        }), 0.7);
    // The engine: one second at 45 Hz with its harmonics, looped by the client.
    put(own + "/engine.wav", loop(1.0, 45.0, {1.0, 0.7, 0.5, 0.4, 0.25, 0.2, 0.1}, 0.1), 0.7, false);
    return ok ? 0 : 1;
}
