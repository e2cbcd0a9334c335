#pragma once
// The recording canvas: the Canvas interface writing a list of draw commands instead of pixels,
// with their texts, colours and rectangles, so that screens can be tested without a display.
// Measuring uses the real font, as the GL canvas does.

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas/canvas.h"

namespace engine {

struct CanvasCommand {
    enum class Kind : uint8_t { Box, Polyline, Dashed, Arc, Circle, Polygon, Image, Text };
    Kind kind = Kind::Box;
    // The canvas transform in force at the call.
    Affine2 transform;
    // Box: its rectangle. Image: the destination. Circle, arc: the circle's bounding square.
    // Polyline, dashed, polygon: the points' bounds. Text: from the ascent above the baseline to the
    // descent below it, the measured width wide. All in the caller's (untransformed) units.
    Rect rect;
    std::vector<Vec2> points;
    // Fill, stroke, text or tint colour.
    Color colour;
    BoxStyle box;
    Stroke stroke;
    bool closed = false;
    Vec2 centre;
    float radius = 0.0f, a0 = 0.0f, a1 = 0.0f;
    int segments = 0;
    float dash = 0.0f, gap = 0.0f, phase = 0.0f;
    std::string text;
    float size = 0.0f;
    float outline = 0.0f;
    Color outline_colour;
    const CanvasImage* image = nullptr;
    std::optional<Rect> src;

    // The rectangle in pixels (the corners mapped by the transform, then bounded).
    Rect device_rect() const;
};

class CanvasRecorder : public Canvas {
public:
    std::vector<CanvasCommand> commands;

    void clear() { commands.clear(); }
    std::vector<std::string> texts() const;
    // The first text command with exactly this text, or nullptr.
    const CanvasCommand* find_text(std::string_view s) const;
    size_t count(CanvasCommand::Kind kind) const;

    ENGINE_CANVAS_PRIMITIVES

private:
    CanvasCommand& _add(CanvasCommand::Kind kind);
};

}  // namespace engine
