/*
 * Looks up glyph bitmaps by key and, on a miss, rasterises them and copies them into rows of the
 * shared pixel buffer. Each new glyph widens the dirty row range, which take_dirty hands over and
 * resets.
 */
#include "engine/canvas/font_atlas.h"

#include <algorithm>

namespace engine {

FontAtlas::FontAtlas(int size) : _size(std::clamp(size, 64, 4096)), _pixels(size_t(_size) * size_t(_size), 0) {}

void FontAtlas::clear() {
    std::fill(_pixels.begin(), _pixels.end(), 0);
    _entries.clear();
    _shelf_x = 1;
    _shelf_y = 1;
    _shelf_h = 0;
    _dirty_y0 = 0;
    // The wiped rows count as changed too, so the whole height is marked.
    _dirty_y1 = _size;
    ++_generation;
}

std::pair<int, int> FontAtlas::take_dirty() {
    std::pair<int, int> r{_dirty_y0, _dirty_y1};
    _dirty_y0 = _dirty_y1 = 0;
    return r;
}

const FontAtlas::Entry* FontAtlas::get(const Font& font, int glyph, float px, float outline_px) {
    if (!(px > 0.0f) || px > 1024.0f) return nullptr;
    // Rounds to quarter pixels, and the bitmap is made at the rounded size so sharers match: 12.1
    // becomes 48, or 12.0. A size below 0.125 rounds to 0 and is refused.
    Key key{&font, glyph, int(px * 4.0f + 0.5f), outline_px > 0.0f ? int(outline_px * 4.0f + 0.5f) : 0};
    if (key.px4 <= 0) return nullptr;
    auto it = _entries.find(key);
    if (it != _entries.end()) return &it->second;

    Font::Bitmap bm = font.rasterise(glyph, float(key.px4) / 4.0f, float(key.outline4) / 4.0f);
    Entry e;
    e.px = float(key.px4) / 4.0f;
    e.left = bm.left;
    e.top = bm.top;
    if (bm.width > 0 && bm.height > 0) {
        // One empty pixel between glyphs keeps linear filtering from bleeding.
        const int w = bm.width + 1, h = bm.height + 1;
        if (w + 1 > _size || h + 1 > _size) return nullptr;
        // A new shelf starts below the tallest glyph of the current one.
        if (_shelf_x + w > _size) {
            _shelf_y += _shelf_h;
            _shelf_x = 1;
            _shelf_h = 0;
        }
        if (_shelf_y + h > _size) return nullptr;
        e.x = _shelf_x;
        e.y = _shelf_y;
        e.w = bm.width;
        e.h = bm.height;
        for (int row = 0; row < bm.height; ++row)
            std::copy_n(bm.alpha.data() + size_t(row) * size_t(bm.width), size_t(bm.width),
                        _pixels.data() + size_t(e.y + row) * size_t(_size) + size_t(e.x));
        _shelf_x += w;
        _shelf_h = std::max(_shelf_h, h);
        if (_dirty_y0 >= _dirty_y1) {
            _dirty_y0 = e.y;
            _dirty_y1 = e.y + e.h;
        } else {
            _dirty_y0 = std::min(_dirty_y0, e.y);
            _dirty_y1 = std::max(_dirty_y1, e.y + e.h);
        }
    }
    // Later insertions leave this pointer valid, as unordered_map does not move its elements;
    // clear ends it.
    return &_entries.emplace(key, e).first->second;
}

}  // namespace engine
