#pragma once
// The canvas over OpenGL ES 3.0 / WebGL2. Shapes are tessellated on the CPU in pixels with a
// one-pixel coverage fringe (antialiasing without multisampling), colours premultiplied, and the
// triangles batched until the texture changes or the frame ends. It draws into the window's
// framebuffer or into a CanvasTile; either way the result is premultiplied alpha.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/canvas/canvas_geometry.h"
#include "engine/canvas/font_atlas.h"

namespace engine {

class CanvasTile;

class CanvasGl : public Canvas {
public:
    CanvasGl();
    ~CanvasGl() override;

    // Starts a frame into framebuffer `fbo` (0: the window) of this pixel size. The transform is
    // reset to the identity (one design unit per pixel) and the GL state the canvas needs is set.
    // False when the GL objects could not be made (no context, shader refused).
    bool begin(int width, int height, unsigned fbo = 0);
    // Starts a frame into the tile, cleared to transparent unless `clear` is false.
    bool begin(CanvasTile& tile, bool clear = true);
    // Draws everything still batched. One CanvasGl paints one target at a time; a tile painted
    // in the middle of a frame takes a CanvasGl of its own.
    void end();

    // What the driver said about the canvas's program when it was refused (empty otherwise).
    const std::string& error() const { return _error; }
    // Draw calls issued since `begin`.
    size_t draw_calls() const { return _draw_calls; }
    FontAtlas& atlas() { return _atlas; }

    ENGINE_CANVAS_PRIMITIVES

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    enum Mode : int { SOLID = 0, TEXTURE = 1, ALPHA = 2 };
    struct Batch {
        unsigned texture;
        int mode;
        size_t first;
        size_t count;
    };

    bool _init();
    void _flush();
    void _use(unsigned texture, int mode);
    void _emit(const canvas_geometry::Mesh& mesh, Color col);
    void _quad(const Vec2 corners[4], const float uv[4], Color premultiplied);
    std::vector<Vec2> _device(std::span<const Vec2> pts) const;
    void _text_pass(std::string_view utf8, Vec2 baseline_left, float size, Color col, float outline);
    void _upload_atlas();
    void _bind_target();

    int _width = 0, _height = 0;
    unsigned _fbo = 0;
    unsigned _program = 0, _vao = 0, _vbo = 0, _ibo = 0, _atlas_texture = 0;
    int _u_view = -1, _u_mode = -1, _u_tex = -1;
    bool _failed = false;
    std::string _error;
    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<Batch> _batches;
    size_t _draw_calls = 0;
    FontAtlas _atlas;
    canvas_geometry::Mesh _mesh;
};

}  // namespace engine
