#pragma once
// Pixel work on RGBA8 pictures for tools that turn off-screen drawings into files: undoing the
// renderer's premultiplied alpha, bleeding colour under transparent pixels so scaling leaves no
// dark fringe, bilinear scaling, and the box around the visible pixels.

#include "engine/gfx/image.h"

namespace engine::image_ops {

// Straight alpha from premultiplied (what the renderer leaves in an off-screen target).
void unpremultiply(Image& image);

// Every fully transparent pixel within `radius` pixels of a visible one (alpha above 0) takes the
// colour of the nearest such pixel, keeping its alpha of 0.
void bleed(Image& image, int radius);

// Scaled to width x height with bilinear filtering of all four channels (pixel centres aligned);
// an empty image when either side is not positive or the source is empty.
Image scale_bilinear(const Image& image, int width, int height);

// The box around the pixels whose alpha is above 0; empty (width 0) when there are none.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
Box visible_box(const Image& image);

// The part of the picture inside the rectangle (clipped to it; transparent outside).
Image crop(const Image& image, int x, int y, int width, int height);
// Copies src onto dst with its top-left corner at (x, y), replacing the pixels (clipped).
void paste(Image& dst, const Image& src, int x, int y);

}  // namespace engine::image_ops
