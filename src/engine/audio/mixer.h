#pragma once
// Our software mixer: voices playing clips, resampled to the output rate, with gain, pan, a
// one-pole low-pass and forward loops, summed on buses with volume and mute, into stereo float
// frames. A sink (SDL's device, the browser's audio, or the null sink of tests) pulls the frames
// with `render`; the mixer itself opens nothing, so it runs anywhere, the server included.
//
// Everything happens on the caller's thread: set voices up between calls to `render`.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/clip.h"

namespace engine {

class Mixer;

// dB to a linear gain and back; -inf dB is silence.
float db_to_gain(float db);
float gain_to_db(float gain);

struct AudioBus {
    std::string name;
    float volume_db = 0.0f;
    bool mute = false;
    float gain() const { return mute ? 0.0f : db_to_gain(volume_db); }
};

class Voice {
public:
    void set_clip(std::shared_ptr<const Clip> clip);
    const std::shared_ptr<const Clip>& clip() const { return _clip; }

    // Level in dB (0: as recorded) or as a linear gain; both name the same setting.
    void set_gain_db(float db) { set_gain(db_to_gain(db)); }
    float gain_db() const { return gain_to_db(_gain); }
    void set_gain(float linear);
    float gain() const { return _gain; }

    // Playback rate: 2 plays an octave higher in half the time. Clamped to 1/64 .. 64.
    void set_rate(float rate);
    float rate() const { return _rate; }

    // -1 full left, +1 full right; the strength (0 to 1) scales how far the pan reaches.
    void set_pan(float pan);
    float pan() const { return _pan; }
    void set_pan_strength(float strength);
    float pan_strength() const { return _pan_strength; }

    // One-pole low-pass cut-off in Hz; 0 (or at least half the output rate) turns it off.
    void set_lowpass(float cutoff_hz);
    float lowpass() const { return _cutoff; }

    // The bus the voice plays into; an unknown bus plays into the master bus 0.
    void set_bus(int bus) { _bus = bus; }
    int bus() const { return _bus; }

    // Starts (or restarts) the clip `from` seconds in; a voice without a clip stays silent.
    void play(double from = 0.0);
    void stop() { _playing = false; }
    bool playing() const { return _playing; }
    // Seconds into the clip.
    double position() const;

private:
    friend class Mixer;
    std::shared_ptr<const Clip> _clip;
    float _gain = 1.0f, _rate = 1.0f, _pan = 0.0f, _pan_strength = 1.0f, _cutoff = 0.0f;
    int _bus = 0;
    bool _playing = false;
    bool _fresh = false;    // just started: no gain ramp from the last block
    bool _wrapped = false;  // has gone round its loop at least once
    double _pos = 0.0;    // in the clip's sample frames
    float _lp[2] = {0, 0};
    float _last_l = 0.0f, _last_r = 0.0f;
};

class Mixer {
public:
    static constexpr int MASTER = 0;

    explicit Mixer(int rate = 48000);
    int rate() const { return _rate; }
    // The output rate, changed to the one the device gives (the browser chooses its own). Voices
    // keep their place and pitch: clips are resampled to whatever rate the mixer runs at.
    // Clamped like the constructor's.
    void set_rate(int rate);

    // Bus 0 is the master bus; every other bus feeds it. Returns the new bus's number.
    int add_bus(std::string name);
    // An unknown number gives the master bus.
    AudioBus& bus(int i);
    int bus_count() const { return int(_buses.size()); }

    // Voices live as long as the mixer; the reference stays valid.
    Voice& add_voice(int bus = MASTER);
    size_t voice_count() const { return _voices.size(); }
    int playing_count() const;

    // Mixes `frames` stereo frames into `out` (interleaved left, right). The master bus ends in a
    // limiter, so the output never passes full scale however many voices play.
    void render(float* out, int frames);

private:
    void _mix_voice(Voice& v, float* dst, int frames);

    int _rate;
    std::vector<AudioBus> _buses;
    std::vector<std::unique_ptr<Voice>> _voices;
    std::vector<std::vector<float>> _bus_buffers;
    float _limiter = 1.0f;
};

}  // namespace engine
