/*
 * Loads clips by reading a whole file and choosing the decoder from its first four bytes; a
 * failure at any step comes back as an empty result. Loop points are set afterwards, on a copy.
 */
#include "engine/audio/clip.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/wav.h"

namespace engine {

Clip Clip::looped(int64_t begin, int64_t end) const {
    Clip c = *this;
    const int64_t n = frames();
    begin = std::clamp<int64_t>(begin, 0, n);
    end = std::clamp<int64_t>(end, 0, n);
    // Clamping comes first: in a 1000-frame clip, 200 to 5000 loops 200 to 1000, while 1500 to
    // 2000 collapses to an empty range and no loop.
    c.loop = begin < end;
    c.loop_begin = c.loop ? begin : 0;
    c.loop_end = c.loop ? end : 0;
    return c;
}

std::optional<Clip> decode_clip(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return wav::decode(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decode_ogg(bytes);
    return std::nullopt;
}

std::shared_ptr<const Clip> load_clip(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<Clip> c = decode_clip(bytes);
    if (!c) return nullptr;
    return std::make_shared<const Clip>(std::move(*c));
}

}  // namespace engine
