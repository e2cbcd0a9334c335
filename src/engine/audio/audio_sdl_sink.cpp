/*
 * Feeds SDL's queue from the mixer on the caller's thread. open() prepares the device, fills the
 * queue and starts playback; each later pump() renders only what has drained, and close() undoes
 * whatever open() achieved, even partway.
 */
#include "engine/audio/audio_sdl_sink.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

AudioSdlSink::~AudioSdlSink() { close(); }

bool AudioSdlSink::open(Mixer& mixer) {
    close();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Remembered so that close() shuts the audio subsystem down only if this sink started it.
        _started_subsystem = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixer.rate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // queue mode
    // No changes allowed: SDL converts to whatever the hardware takes.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        close();
        return false;
    }
    _mixer = &mixer;
    // The device opens paused, so the queue is full before playback starts.
    pump();
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

int AudioSdlSink::queued() const {
    return _device ? int(SDL_GetQueuedAudioSize(_device) / (2 * sizeof(float))) : 0;
}

void AudioSdlSink::pump() {
    if (!_device || !_mixer) return;
    // With a lead of 2048 and 1500 frames still queued, 548 are rendered.
    const int need = _lead - queued();
    if (need <= 0) return;
    _buffer.resize(size_t(need) * 2);
    _mixer->render(_buffer.data(), need);
    SDL_QueueAudio(_device, _buffer.data(), uint32_t(_buffer.size() * sizeof(float)));
}

void AudioSdlSink::close() {
    if (_device) SDL_CloseAudioDevice(_device);
    _device = 0;
    _mixer = nullptr;
    if (_started_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _started_subsystem = false;
}

}  // namespace engine
