#pragma once
// A glyph atlas: one square single-channel bitmap holding every glyph rasterised so far, keyed by
// font, glyph, pixel size and outline width, packed in shelves. When it is full it is cleared and
// filled again; `generation` tells users that entries they hold are gone.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/canvas/font.h"

namespace engine {

class FontAtlas {
public:
    struct Entry {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas, pixels
        int left = 0, top = 0;           // bitmap offset from the pen on the baseline
        float px = 0.0f;                 // the pixel size it was rasterised at
    };

    explicit FontAtlas(int size = 1024);

    // Sizes are kept to a quarter pixel so that nearby sizes share glyphs.
    static float quantise(float px) { return float(int(px * 4.0f + 0.5f)) / 4.0f; }

    // The glyph's entry, rasterised on first use; nullptr when the atlas has no room left (the
    // caller draws what it has, calls `clear` and asks again) or the size is unusable. A glyph
    // with no pixels (a space) gives an entry of size 0.
    const Entry* get(const Font& font, int glyph, float px, float outline_px);

    void clear();
    int size() const { return _size; }
    uint32_t generation() const { return _generation; }
    const std::vector<uint8_t>& pixels() const { return _pixels; }

    // Rows changed since the last `take_dirty`: [y0, y1); empty when y0 >= y1.
    bool dirty() const { return _dirty_y0 < _dirty_y1; }
    std::pair<int, int> take_dirty();

private:
    struct Key {
        const Font* font;
        int glyph;
        int px4;
        int outline4;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            size_t h = std::hash<const void*>()(k.font);
            h = h * 1000003u ^ size_t(k.glyph);
            h = h * 1000003u ^ size_t(k.px4);
            return h * 1000003u ^ size_t(k.outline4);
        }
    };

    int _size;
    std::vector<uint8_t> _pixels;
    std::unordered_map<Key, Entry, KeyHash> _entries;
    int _shelf_x = 1, _shelf_y = 1, _shelf_h = 0;
    int _dirty_y0 = 0, _dirty_y1 = 0;
    uint32_t _generation = 0;
};

}  // namespace engine
