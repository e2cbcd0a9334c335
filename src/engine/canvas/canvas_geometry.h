#pragma once
// Tessellation for the 2D canvas, in pixels: filled polygons, antialiased strokes, arcs, rounded
// boxes and dashes. Every shape becomes triangles whose vertices carry a coverage value (1 inside,
// 0 on the outer rim of a one-pixel fringe), which the GL canvas multiplies into the colour. No GL
// here, so the shapes can be checked in tests.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/canvas/canvas.h"

namespace engine::canvas_geometry {

struct Mesh {
    std::vector<Vec2> points;
    std::vector<float> coverage;
    std::vector<uint32_t> indices;

    uint32_t add(Vec2 p, float cov) {
        points.push_back(p);
        coverage.push_back(cov);
        return uint32_t(points.size() - 1);
    }
    void triangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    void clear() { points.clear(); coverage.clear(); indices.clear(); }
};

// Positive for a polygon that winds clockwise on screen (y downward).
float signed_area(std::span<const Vec2> points);

// Ear clipping: index triples into `points` covering the polygon exactly (area preserved, no
// triangle outside it, for a simple polygon of either winding). Repeated and collinear points are
// tolerated; fewer than three usable points give nothing. A self-intersecting outline still gives
// triangles (no endless loop), though they follow no particular fill rule.
std::vector<uint32_t> triangulate(std::span<const Vec2> points);

// The polygon's interior plus a fringe `fringe` pixels wide centred on its outline.
void fill_polygon(Mesh& out, std::span<const Vec2> points, float fringe = 1.0f);

// A stroke `width` pixels wide along the points, with a fringe centred on both edges. Strokes
// thinner than the fringe keep the fringe and fade their coverage instead.
void stroke(Mesh& out, std::span<const Vec2> points, const Stroke& style, bool closed, float fringe = 1.0f);

// Points along an arc, `segments` chords (at least 1), both ends included.
std::vector<Vec2> arc_points(Vec2 centre, float radius, float a0, float a1, int segments);
// Chords for an arc of `radius` pixels sweeping `sweep` radians: at most about a quarter pixel
// between chord and circle.
int arc_segments(float radius_px, float sweep);

// The outline of a rounded box, clockwise, `segments` chords per corner (corner radius clamped to
// half the shorter side; 0 gives the plain rectangle).
std::vector<Vec2> rounded_rect(const Rect& r, float corner, int segments);

// The dashes of a polyline: each dash is its own open polyline.
std::vector<std::vector<Vec2>> dashes(std::span<const Vec2> points, float dash, float gap, float phase);

// Drops points that repeat the previous one (within `epsilon`), and the closing point of a ring
// that repeats the first.
std::vector<Vec2> clean(std::span<const Vec2> points, float epsilon = 1e-5f);

}  // namespace engine::canvas_geometry
