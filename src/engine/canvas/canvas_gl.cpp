/*
 * Each shape call maps its points to pixels, tessellates them into the shared `_mesh` and appends
 * the result to the vertex and index lists through `_emit`; pictures and glyphs append
 * four-cornered quads through `_quad`. Both add to the last entry of `_batches`, which `_use`
 * opens or extends, so `_use` has to run first. Nothing reaches the target until `_flush`, called
 * by `end` or by the text pass when the glyph atlas is full. Draw order is call order, since a
 * batch only merges with the one directly before it. A frame runs from `begin` through the drawing
 * calls to `end`, with the GL context current throughout.
 */
#include "engine/canvas/canvas_gl.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_tile.h"
#include "engine/canvas/font.h"
#include "engine/gfx/gl_program.h"

namespace engine {

namespace cg = canvas_geometry;

namespace {

constexpr float TAU = 6.28318530717959f;

// Maps pixels with y downward to clip space: in a 200 by 100 view, pixel (50, 25) lands at (-0.5,
// 0.5). Pixel row 0 becomes the top of the GL framebuffer, its last row in memory, which is why a
// tile's picture has its rows running bottom to top.
const char* VERTEX = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform vec2 u_view;
out vec2 v_uv;
out vec4 v_col;
void main() {
    v_uv = a_uv;
    v_col = a_col;
    gl_Position = vec4(a_pos.x / u_view.x * 2.0 - 1.0, 1.0 - a_pos.y / u_view.y * 2.0, 0.0, 1.0);
}
)";

// Colours arrive premultiplied; the alpha atlas holds coverage in its red channel.
const char* FRAGMENT = R"(#version 300 es
precision mediump float;
uniform sampler2D u_tex;
uniform int u_mode;
in vec2 v_uv;
in vec4 v_col;
out vec4 o_col;
void main() {
    if (u_mode == 1) o_col = v_col * texture(u_tex, v_uv);
    else if (u_mode == 2) o_col = v_col * texture(u_tex, v_uv).r;
    else o_col = v_col;
}
)";

// Alpha is clamped to 0..1 before it scales the colour, while the colour channels themselves are
// not clamped. {1, 0.5, 0, 0.5} becomes {0.5, 0.25, 0, 0.5}.
Color premultiply(Color c) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    return {c.r * a, c.g * a, c.b * a, a};
}

}  // namespace

CanvasGl::CanvasGl() = default;

// `_program` is set only on the path through `_init` that goes on to make the other objects, so
// zero means there is nothing to delete. Otherwise the context that made them must be current
// here.
CanvasGl::~CanvasGl() {
    if (_program == 0) return;
    glDeleteProgram(_program);
    glDeleteBuffers(1, &_vbo);
    glDeleteBuffers(1, &_ibo);
    glDeleteVertexArrays(1, &_vao);
    glDeleteTextures(1, &_atlas_texture);
}

// Runs on the first `begin`, because the constructor may run before a GL context exists. A refused
// program sets `_failed`, so later frames return false at once instead of compiling and printing
// the message again.
bool CanvasGl::_init() {
    if (_program != 0) return true;
    if (_failed) return false;
    GLuint p = build_gl_program(VERTEX, FRAGMENT, _error);
    if (p == 0) {
        std::fprintf(stderr, "canvas: the drawing program was refused: %s\n", _error.c_str());
        _failed = true;
        return false;
    }
    _program = p;
    _u_view = glGetUniformLocation(p, "u_view");
    _u_mode = glGetUniformLocation(p, "u_mode");
    _u_tex = glGetUniformLocation(p, "u_tex");

    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // The vertex array records the element buffer binding, so this must happen while `_vao` is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // A vertex is eight floats, 32 bytes: position at byte 0, texture coordinates at 8, colour at
    // 16. These offsets must follow the field order of `Vertex`.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glBindVertexArray(0);

    glGenTextures(1, &_atlas_texture);
    glBindTexture(GL_TEXTURE_2D, _atlas_texture);
    // Atlas rows are one byte per pixel with no padding; the default alignment of 4 would misread
    // rows whose length is not a multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _atlas.size(), _atlas.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 _atlas.pixels().data());
    // There are no mipmaps, and GL's default minifying filter expects them: without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The whole atlas has just been uploaded, so the pending dirty range is taken and dropped.
    _atlas.take_dirty();
    return true;
}

// The lists and the transform are reset before anything can fail, so a `begin` that returns false
// leaves no triangles from an earlier frame behind.
bool CanvasGl::begin(int width, int height, unsigned fbo) {
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _draw_calls = 0;
    _transform = Affine2{};
    _stack.clear();
    if (!_init() || width < 1 || height < 1) return false;
    _width = width;
    _height = height;
    _fbo = fbo;
    _bind_target();
    return true;
}

void CanvasGl::_bind_target() {
    // Set on every flush too, so that another canvas (a tile painted meanwhile) or the 3D
    // renderer may use GL between our calls.
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _width, _height);
    // State left by a 3D pass could drop or cut the triangles. Culling has to be off because a
    // mirroring transform reverses their winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    // The source factor is ONE because colours are already multiplied by alpha; using source alpha
    // here would apply it twice and darken soft edges.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

bool CanvasGl::begin(CanvasTile& tile, bool clear) {
    if (!begin(tile.width(), tile.height(), tile.framebuffer())) return false;
    // The clear relies on `begin` having bound the tile's framebuffer and switched off the scissor
    // test, which would otherwise limit the cleared area.
    if (clear) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

// Unbinding the vertex array keeps later GL code from changing the canvas's attribute and index
// buffer bindings by accident.
void CanvasGl::end() {
    _flush();
    glBindVertexArray(0);
}

// Sends only the changed rows, at full width, with y1 exclusive: for rows 32 to 48 it uploads 16
// rows, starting 32 * size bytes into the pixels.
void CanvasGl::_upload_atlas() {
    if (!_atlas.dirty()) return;
    auto [y0, y1] = _atlas.take_dirty();
    glBindTexture(GL_TEXTURE_2D, _atlas_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, _atlas.size(), y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
                    _atlas.pixels().data() + size_t(y0) * size_t(_atlas.size()));
}

// Draws all that is queued and empties the lists. It can run in the middle of a frame, so it sets
// up the target, program and buffers again each time and leaves the transform alone.
void CanvasGl::_flush() {
    if (_program == 0 || _batches.empty()) {
        _batches.clear();
        _vertices.clear();
        _indices.clear();
        return;
    }
    // Glyphs are rasterised into CPU memory while text is queued, so their pixels must reach the
    // texture before the batches that sample them are drawn.
    _upload_atlas();
    _bind_target();
    glUseProgram(_program);
    glUniform2f(_u_view, float(_width), float(_height));
    glUniform1i(_u_tex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(Vertex)), _vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indices.size() * sizeof(uint32_t)), _indices.data(),
                 GL_STREAM_DRAW);
    for (const Batch& b : _batches) {
        if (b.count == 0) continue;
        glUniform1i(_u_mode, b.mode);
        glBindTexture(GL_TEXTURE_2D, b.mode == SOLID ? 0 : b.texture);
        // The last argument is a byte offset into the index buffer: a batch whose first index is 6
        // starts at byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(b.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(b.first * sizeof(uint32_t)));
        ++_draw_calls;
    }
    _batches.clear();
    _vertices.clear();
    _indices.clear();
}

// Opens a batch at the current end of the index list unless the last one has the same texture and
// mode. Solid shapes are forced to texture 0 so that neighbouring ones merge.
void CanvasGl::_use(unsigned texture, int mode) {
    if (mode == SOLID) texture = 0;
    if (!_batches.empty() && _batches.back().texture == texture && _batches.back().mode == mode) return;
    _batches.push_back({texture, mode, _indices.size(), 0});
}

// Mesh indices count from 0 within the mesh, so they are shifted by the vertices already queued.
// Coverage scales all four channels, since a premultiplied colour fades as a whole. The negated
// alpha test also rejects NaN.
void CanvasGl::_emit(const cg::Mesh& mesh, Color col) {
    if (mesh.indices.empty() || !(col.a > 0.0f)) return;
    _use(0, SOLID);
    Color p = premultiply(col);
    const uint32_t base = uint32_t(_vertices.size());
    for (size_t i = 0; i < mesh.points.size(); ++i) {
        float c = mesh.coverage[i];
        _vertices.push_back({mesh.points[i].x, mesh.points[i].y, 0, 0, p.r * c, p.g * c, p.b * c, p.a * c});
    }
    for (uint32_t i : mesh.indices) _indices.push_back(base + i);
    _batches.back().count += mesh.indices.size();
}

// Adds two triangles, 0-1-2 and 0-2-3, to the batch chosen by the preceding `_use`. The colour
// must already be premultiplied.
void CanvasGl::_quad(const Vec2 corners[4], const float uv[4], Color p) {
    // corners: top-left, top-right, bottom-right, bottom-left; uv: u0, v0, u1, v1.
    const uint32_t base = uint32_t(_vertices.size());
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i].x, corners[i].y, us[i], vs[i], p.r, p.g, p.b, p.a});
    _indices.insert(_indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    _batches.back().count += 6;
}

// Points are transformed before tessellation, so the fringe stays one pixel wide at any scale.
// Widths do not pass through here, and callers multiply them by the scale factor themselves.
std::vector<Vec2> CanvasGl::_device(std::span<const Vec2> pts) const {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) out.push_back(_transform.apply(p));
    return out;
}

void CanvasGl::box(const Rect& r, const BoxStyle& s) {
    if (!(r.w > 0.0f) || !(r.h > 0.0f)) return;
    const float k = _transform.scale_factor();
    // Chords per quarter turn, judged by the radius on screen and kept within 2 to 16 unless the
    // style sets a number.
    auto segments = [&](float corner) {
        return s.corner_segments > 0 ? s.corner_segments : std::clamp(cg::arc_segments(corner * k, TAU / 4), 2, 16);
    };
    if (s.shadow.a > 0.0f) {
        // The outline moves out by half the shadow size and the fringe centred on it spans the
        // full size, so the fade starts at the offset box's edge. With size 8 and scale 2, grow is
        // 4 and the fringe 16 pixels, or 8 units.
        const float grow = std::max(s.shadow_size, 0.0f) * 0.5f;
        Rect sr{r.x + s.shadow_offset.x, r.y + s.shadow_offset.y, r.w, r.h};
        sr = sr.grown(grow);
        float corner = s.corner + grow;
        _mesh.clear();
        cg::fill_polygon(_mesh, _device(cg::rounded_rect(sr, corner, segments(corner))), std::max(1.0f, 2 * grow * k));
        _emit(_mesh, s.shadow);
    }
    std::vector<Vec2> outline = _device(cg::rounded_rect(r, s.corner, segments(s.corner)));
    if (s.fill.a > 0.0f) {
        _mesh.clear();
        cg::fill_polygon(_mesh, outline, 1.0f);
        _emit(_mesh, s.fill);
    }
    if (s.border.a > 0.0f && s.border_width > 0.0f) {
        // A stroke is centred on its path, so the path is inset by half the border width to keep
        // the border inside the box. A width of 4 with corner 10 strokes an outline inset by 2
        // with corner 8. The cap at half the shorter side stops the inset outline from turning
        // inside out.
        const float bw = std::min(s.border_width, std::min(r.w, r.h) * 0.5f);
        Rect inner = r.grown(-bw * 0.5f);
        float corner = std::max(s.corner - bw * 0.5f, 0.0f);
        Stroke st;
        st.width = bw * k;
        st.join = LineJoin::Miter;
        _mesh.clear();
        cg::stroke(_mesh, _device(cg::rounded_rect(inner, corner, segments(s.corner))), st, true, 1.0f);
        _emit(_mesh, s.border);
    }
}

void CanvasGl::polyline(std::span<const Vec2> points, Color col, const Stroke& stroke, bool closed) {
    Stroke st = stroke;
    st.width = stroke.width * _transform.scale_factor();
    _mesh.clear();
    cg::stroke(_mesh, _device(points), st, closed, 1.0f);
    _emit(_mesh, col);
}

void CanvasGl::dashed(std::span<const Vec2> points, Color col, float width, float dash, float gap, float phase) {
    Stroke st;
    st.width = width * _transform.scale_factor();
    st.join = LineJoin::Miter;
    _mesh.clear();
    // The pattern is cut in design units before the transform, so dashes scale with the drawing.
    // All of them collect in one mesh and go out in a single `_emit`.
    for (const std::vector<Vec2>& d : cg::dashes(points, dash, gap, phase)) cg::stroke(_mesh, _device(d), st, false, 1.0f);
    _emit(_mesh, col);
}

void CanvasGl::arc(Vec2 centre, float radius, float a0, float a1, Color col, float width, int segments) {
    if (!(radius > 0.0f)) return;
    const float k = _transform.scale_factor();
    // A sweep of a full turn or more is drawn as a closed ring of at least 8 chords. The last arc
    // point then coincides with the first and is removed, so the closing edge is made by the
    // stroke as an ordinary joined segment.
    const bool full = std::fabs(a1 - a0) >= TAU - 1e-4f;
    if (full) a1 = a0 + TAU;
    int n = segments > 0 ? segments : cg::arc_segments(radius * k, a1 - a0);
    if (full) n = std::max(n, 8);
    std::vector<Vec2> pts = cg::arc_points(centre, radius, a0, a1, n);
    if (full) pts.pop_back();
    Stroke st;
    st.width = width * k;
    st.join = LineJoin::Miter;
    _mesh.clear();
    cg::stroke(_mesh, _device(pts), st, full, 1.0f);
    _emit(_mesh, col);
}

void CanvasGl::circle(Vec2 centre, float radius, Color col) {
    if (!(radius > 0.0f)) return;
    int n = std::max(8, cg::arc_segments(radius * _transform.scale_factor(), TAU));
    std::vector<Vec2> pts = cg::arc_points(centre, radius, 0.0f, TAU, n);
    // The end of the full turn repeats its start; the polygon closes by itself.
    pts.pop_back();
    _mesh.clear();
    cg::fill_polygon(_mesh, _device(pts), 1.0f);
    _emit(_mesh, col);
}

void CanvasGl::polygon(std::span<const Vec2> points, Color col) {
    _mesh.clear();
    cg::fill_polygon(_mesh, _device(points), 1.0f);
    _emit(_mesh, col);
}

void CanvasGl::image(const CanvasImage& img, const Rect& dst, std::optional<Rect> src, Color tint) {
    if (img.width() <= 0 || img.height() <= 0 || !(tint.a > 0.0f)) return;
    // The batch keeps only the texture name, so the picture must stay alive until the flush.
    // Changing its pixels before then also changes quads already queued.
    unsigned tex = img.bind_texture();
    if (tex == 0) return;
    Rect s = src.value_or(Rect{0, 0, float(img.width()), float(img.height())});
    // `src` is in picture pixels: {10, 5, 20, 10} of a 100 by 50 picture gives u 0.1 to 0.3 and v
    // 0.1 to 0.3. For a flipped picture v becomes 0.9 to 0.7.
    float uv[4] = {s.x / float(img.width()), s.y / float(img.height()), (s.x + s.w) / float(img.width()),
                   (s.y + s.h) / float(img.height())};
    if (img.flipped()) {
        uv[1] = 1.0f - uv[1];
        uv[3] = 1.0f - uv[3];
    }
    const Vec2 corners[4] = {_transform.apply({dst.x, dst.y}), _transform.apply({dst.x + dst.w, dst.y}),
                             _transform.apply({dst.x + dst.w, dst.y + dst.h}), _transform.apply({dst.x, dst.y + dst.h})};
    _use(tex, TEXTURE);
    _quad(corners, uv, premultiply(tint));
}

void CanvasGl::text(std::string_view utf8, Vec2 baseline_left, float size, Color col, float outline, Color outline_col) {
    if (!_font || utf8.empty() || !(size > 0.0f)) return;
    // The outline goes first so that the fill covers the part of it that lies under the letters.
    if (outline > 0.0f && outline_col.a > 0.0f) _text_pass(utf8, baseline_left, size, outline_col, outline);
    if (col.a > 0.0f) _text_pass(utf8, baseline_left, size, col, 0.0f);
}

void CanvasGl::_text_pass(std::string_view utf8, Vec2 baseline_left, float size, Color col, float outline) {
    const float k = _transform.scale_factor();
    const float px = size * k;
    // The size the glyphs are rasterised at; the quads are scaled from it to the screen.
    const float q = FontAtlas::quantise(_oversampling > 0.0f ? size * _oversampling : px);
    if (!(q > 0.0f) || q > 1024.0f) return;
    const Font& font = *_font;
    const Color p = premultiply(col);
    // Only unrotated, unmirrored text is snapped to whole pixels; other text maps each corner
    // through the full transform.
    const bool aligned = _transform.axis_aligned() && _transform.a > 0.0f && _transform.d > 0.0f;
    const float inv_atlas = 1.0f / float(_atlas.size());
    for (const Font::Placed& g : font.layout(utf8, size)) {
        // The outline converted from design units to bitmap pixels: 2 units at size 20, rasterised
        // at 40, make a ring of 4.
        const float ring = outline * q / size;
        const FontAtlas::Entry* e = _atlas.get(font, g.glyph, q, ring);
        if (!e) {
            // Full: draw what refers to the old contents, then start the atlas afresh.
            _flush();
            _atlas.clear();
            e = _atlas.get(font, g.glyph, q, ring);
            // A glyph that cannot be had even from the emptied atlas is skipped, and the rest of
            // the text goes on.
            if (!e) continue;
        }
        if (e->w == 0 || e->h == 0) continue;
        // Bitmap pixels to design units.
        const float unit = (px / e->px) / k;
        Vec2 origin{baseline_left.x + g.x, baseline_left.y};
        Vec2 corners[4];
        const Vec2 off[4] = {{float(e->left), float(e->top)},
                             {float(e->left + e->w), float(e->top)},
                             {float(e->left + e->w), float(e->top + e->h)},
                             {float(e->left), float(e->top + e->h)}};
        if (aligned) {
            // Whole-pixel pen positions keep glyphs crisp; the error never accumulates.
            Vec2 o = _transform.apply(origin);
            o = {std::round(o.x), std::round(o.y)};
            for (int i = 0; i < 4; ++i)
                corners[i] = {o.x + off[i].x * unit * _transform.a, o.y + off[i].y * unit * _transform.d};
        } else {
            for (int i = 0; i < 4; ++i) corners[i] = _transform.apply(origin + off[i] * unit);
        }
        const float uv[4] = {float(e->x) * inv_atlas, float(e->y) * inv_atlas, float(e->x + e->w) * inv_atlas,
                             float(e->y + e->h) * inv_atlas};
        // Chosen after the atlas lookup, because a flush there empties `_batches` and `_quad`
        // needs a current one.
        _use(_atlas_texture, ALPHA);
        _quad(corners, uv, p);
    }
}

}  // namespace engine
