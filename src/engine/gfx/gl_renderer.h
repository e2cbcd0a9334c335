#pragma once
// The renderer over GL ES 3.0 / WebGL2 (GLSL ES 3.00). Needs a current context for its whole life.
// Frame order: clear, sky, opaque items (back faces culled, clockwise fronts; a mirroring transform
// flips the winding), then transparent items back to front with blending and no depth writes.
// GL state and uniform values are remembered, so draws of one material issue only what changes
// between them; compiled programs are shared by every renderer on the same context (told apart by
// the EGL or WebGL context current when the renderer is made).

#include <cstdint>
#include <memory>
#include <string>

#include "engine/gfx/renderer.h"

namespace engine {

class Material;
class Shader;

class GlRenderer : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;

    // False when the built-in programs failed to compile (see error()).
    bool ok() const { return _ok; }
    // What the driver said when a program was last refused.
    const std::string& error() const { return _error; }

    RenderStats render_viewport(Node& root, const Camera& camera, const Viewport& viewport, int width, int height,
                                RenderTarget* target = nullptr) override;

    // Draws every material variant under root once, off-screen, in the blend, cull and winding
    // states and through the plain or instanced program it will be drawn with (hidden nodes
    // included), so the first real frame compiles and links nothing: the browser builds its
    // pipelines at the first draw, not at compile time. Returns the number of variants drawn.
    int warm_up(Node& root);

    // The samples the view is drawn with now: the msaa setting within what the context offers.
    int msaa_samples() const;
    // Programs compiled on this context so far (shared with the other renderers on it).
    int program_count() const;

    // Seconds handed to custom shaders as u_time.
    double time = 0.0;

    struct Program;
    struct Programs;

private:
    Program* _program(const Material& material, bool instanced, bool joined = false);
    void _frame_uniforms(Program& p);
    bool _bind_textures(Program& p, const Material& m);
    void _material_uniforms(Program& p, const Material& m, bool albedo_texture);
    bool _draw(const DrawItem& item);
    void _draw_sky();
    void _begin_pass(unsigned framebuffer, const Viewport& area, bool scissor, Color background);
    void _end_pass();
    void _draw_items(unsigned framebuffer, const Viewport& area, bool scissor);
    void _upload_batches();
    void _reset_state();
    void _use(const Program& p);
    void _bind_vao(unsigned vao);
    void _set_cull(bool back);
    void _set_front(bool flipped);
    void _set_blend(int blend);

    bool _ok = false;
    std::string _error;
    std::shared_ptr<Programs> _programs;
    unsigned _sky_vao = 0;
    unsigned _batch_vbo = 0;
    uint64_t _frame = 0;
    int _viewport[2] = {0, 0};  // pixels of the view, for u_viewport
    int _max_samples = 1;
    std::unique_ptr<RenderTarget> _offscreen;
    std::unique_ptr<RenderTarget> _warm_target;
    // What the GL state holds now; -1 unknown (another user may have changed it between frames).
    struct State {
        long program = -1;
        long vao = -1;
        int cull = -1;
        int front = -1;
        int blend = -1;
        const Material* textures = nullptr;  // the material whose textures the units hold
        bool albedo_bound = false;
    } _state;
};

}  // namespace engine
