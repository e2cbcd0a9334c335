#include "engine/audio/audio_web_sink.h"

#include <emscripten.h>

#include <cstdint>

extern "C" EMSCRIPTEN_KEEPALIVE void korveth_audio_pull(engine::Mixer* mixer, float* out, int frames) {
    if (mixer && out && frames > 0) mixer->render(out, frames);
}

// clang-format off
// The context runs at the rate asked for when the browser allows it, else at its own; the answer
// is the rate it runs at (0: no audio).
EM_JS(int, korveth_audio_open, (int mixer, int buffer, int rate, int block), {
    var AC = (typeof window !== 'undefined') && (window.AudioContext || window.webkitAudioContext);
    if (!AC) return 0;
    var ctx;
    try { ctx = new AC({sampleRate: rate}); } catch (e) { ctx = null; }
    if (!ctx) { try { ctx = new AC(); } catch (e) { return 0; } }
    var got = Math.round(ctx.sampleRate);
    if (!(got >= 8000 && got <= 192000)) { ctx.close(); return 0; }
    var node = ctx.createScriptProcessor(block, 0, 2);
    node.onaudioprocess = function(ev) {
        var out = ev.outputBuffer, n = out.length;
        _korveth_audio_pull(mixer, buffer, n);
        var l = out.getChannelData(0), r = out.getChannelData(1), base = buffer >> 2;
        for (var i = 0; i < n; i++) { l[i] = HEAPF32[base + 2 * i]; r[i] = HEAPF32[base + 2 * i + 1]; }
    };
    node.connect(ctx.destination);
    var events = ['pointerdown', 'mousedown', 'touchend', 'keydown'];
    var wake = function() {
        if (ctx.state !== 'suspended') return;
        ctx.resume().then(function() {
            events.forEach(function(t) { window.removeEventListener(t, wake, true); });
        });
    };
    if (ctx.state === 'suspended') events.forEach(function(t) { window.addEventListener(t, wake, true); });
    // born: the state the browser gave the context, before any gesture could wake it.
    Module.korvethAudio = {ctx: ctx, node: node, events: events, wake: wake, born: ctx.state};
    return got;
});

EM_JS(void, korveth_audio_close, (), {
    var a = Module.korvethAudio;
    if (!a) return;
    a.events.forEach(function(t) { window.removeEventListener(t, a.wake, true); });
    a.node.onaudioprocess = null;
    a.node.disconnect();
    a.ctx.close();
    Module.korvethAudio = null;
});
// clang-format on

namespace engine {

AudioWebSink::~AudioWebSink() { close(); }

bool AudioWebSink::open(Mixer& mixer) {
    close();
    _mixer = &mixer;
    _buffer.assign(size_t(_block) * 2, 0.0f);
    const int rate = korveth_audio_open(int(reinterpret_cast<intptr_t>(_mixer)),
                                        int(reinterpret_cast<intptr_t>(_buffer.data())), mixer.rate(), _block);
    _open = rate > 0;
    // Whatever rate the browser runs at, the mixer resamples its clips to it.
    if (_open) mixer.set_rate(rate);
    else _mixer = nullptr;
    return _open;
}

void AudioWebSink::close() {
    if (_open) korveth_audio_close();
    _open = false;
    _mixer = nullptr;
}

}  // namespace engine
