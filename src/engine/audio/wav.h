#pragma once
// Our own RIFF WAVE reader: PCM of 8, 16, 24 or 32 bits and 32- or 64-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE, any number of channels (more than two are mixed down to stereo).
// Unknown chunks are skipped; a data chunk cut short keeps the whole frames it has.

#include <optional>
#include <span>

#include "engine/audio/clip.h"

namespace engine::wav {

std::optional<Clip> decode(std::span<const uint8_t> bytes);

}  // namespace engine::wav
