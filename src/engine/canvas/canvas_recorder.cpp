/*
 * Each drawing call appends one command through `_add`, which stamps the kind and the current
 * transform, and then fills in the fields that kind uses. Nothing is filtered: a box of zero
 * width, which the GL canvas skips, is still recorded and counted. The queries walk the list in
 * call order.
 */
#include "engine/canvas/canvas_recorder.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {
// No points give an empty rectangle at the origin. Otherwise the limits start inverted, so the
// first point sets all four: (2, 5) and (-1, 3) give x -1, y 3, width 3, height 2.
Rect bounds_of(std::span<const Vec2> pts) {
    if (pts.empty()) return {};
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (Vec2 p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

// All four corners are mapped because under rotation any of them can be the extreme one: a 10 by
// 20 rectangle turned a quarter gives 20 by 10.
Rect CanvasCommand::device_rect() const {
    const Vec2 corners[4] = {transform.apply({rect.x, rect.y}), transform.apply({rect.x + rect.w, rect.y}),
                             transform.apply({rect.x, rect.y + rect.h}),
                             transform.apply({rect.x + rect.w, rect.y + rect.h})};
    return bounds_of(corners);
}

// The returned reference points into `commands` and holds only until the next command is added, so
// callers fill it at once. The transform is copied, so later changes do not affect it.
CanvasCommand& CanvasRecorder::_add(CanvasCommand::Kind kind) {
    CanvasCommand& c = commands.emplace_back();
    c.kind = kind;
    c.transform = _transform;
    return c;
}

std::vector<std::string> CanvasRecorder::texts() const {
    std::vector<std::string> out;
    for (const CanvasCommand& c : commands)
        if (c.kind == CanvasCommand::Kind::Text) out.push_back(c.text);
    return out;
}

// The pointer refers into `commands` and is invalid once the list grows or is cleared.
const CanvasCommand* CanvasRecorder::find_text(std::string_view s) const {
    for (const CanvasCommand& c : commands)
        if (c.kind == CanvasCommand::Kind::Text && c.text == s) return &c;
    return nullptr;
}

size_t CanvasRecorder::count(CanvasCommand::Kind kind) const {
    return size_t(std::count_if(commands.begin(), commands.end(), [&](const CanvasCommand& c) { return c.kind == kind; }));
}

void CanvasRecorder::box(const Rect& r, const BoxStyle& style) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Box);
    c.rect = r;
    c.box = style;
    c.colour = style.fill;
}

void CanvasRecorder::polyline(std::span<const Vec2> points, Color col, const Stroke& stroke, bool closed) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Polyline);
    // Copied, because the caller's span may not outlive the call. The bounds below cover the
    // points alone, not the stroke's width.
    c.points.assign(points.begin(), points.end());
    c.rect = bounds_of(points);
    c.colour = col;
    c.stroke = stroke;
    c.closed = closed;
}

void CanvasRecorder::dashed(std::span<const Vec2> points, Color col, float width, float dash, float gap, float phase) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Dashed);
    c.points.assign(points.begin(), points.end());
    c.rect = bounds_of(points);
    c.colour = col;
    c.stroke.width = width;
    c.dash = dash;
    c.gap = gap;
    c.phase = phase;
}

void CanvasRecorder::arc(Vec2 centre, float radius, float a0, float a1, Color col, float width, int segments) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Arc);
    c.centre = centre;
    c.radius = radius;
    c.a0 = a0;
    c.a1 = a1;
    c.segments = segments;
    c.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
    c.colour = col;
    c.stroke.width = width;
}

void CanvasRecorder::circle(Vec2 centre, float radius, Color col) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Circle);
    c.centre = centre;
    c.radius = radius;
    c.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
    c.colour = col;
}

void CanvasRecorder::polygon(std::span<const Vec2> points, Color col) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Polygon);
    c.points.assign(points.begin(), points.end());
    c.rect = bounds_of(points);
    c.colour = col;
}

void CanvasRecorder::image(const CanvasImage& image, const Rect& dst, std::optional<Rect> src, Color tint) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Image);
    // Only the address is kept, so the picture must outlive any use of the command that follows
    // the pointer.
    c.image = &image;
    c.rect = dst;
    c.src = src;
    c.colour = tint;
}

void CanvasRecorder::text(std::string_view utf8, Vec2 baseline_left, float size, Color col, float outline,
                          Color outline_col) {
    CanvasCommand& c = _add(CanvasCommand::Kind::Text);
    c.text.assign(utf8);
    c.size = size;
    c.colour = col;
    c.outline = outline;
    c.outline_colour = outline_col;
    // For text, `centre` holds the left end of the baseline.
    c.centre = baseline_left;
    float asc = ascent(size), desc = descent(size);
    // y runs downward, so the top is the baseline minus the ascent: baseline 100, ascent 15 and
    // descent 5 give y 85 and height 20. The outline is not included.
    c.rect = {baseline_left.x, baseline_left.y - asc, measure(utf8, size), asc + desc};
}

}  // namespace engine
