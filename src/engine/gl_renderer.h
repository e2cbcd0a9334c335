#pragma once
// The renderer over GL ES 3.0 / WebGL2 (GLSL ES 3.00). Needs a current context for its whole life.
// Frame order: clear, sky, opaque items (back faces culled, clockwise fronts; a mirroring transform
// flips the winding), then transparent items back to front with blending and no depth writes.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/renderer.h"

namespace engine {

class Shader;

class GlRenderer : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;

    // False when the built-in programs failed to compile (see error()).
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }

    RenderStats render(Node& root, const Camera& camera, int width, int height, RenderTarget* target = nullptr) override;

    // Seconds handed to custom shaders as u_time.
    double time = 0.0;

private:
    struct Program {
        unsigned id = 0;
        unsigned revision = 0;
        uint64_t frame = 0;  // the frame whose shared uniforms it holds
        std::unordered_map<std::string, int> locations;
        int location(const std::string& name);
    };
    struct ProgramKey {
        uint64_t shader;  // 0 for the standard program
        int flags;
        bool operator<(const ProgramKey& o) const { return shader != o.shader ? shader < o.shader : flags < o.flags; }
    };

    Program* _program(const Material& material, bool instanced);
    unsigned _compile(const std::string& vertex, const std::string& fragment, int flags);
    void _frame_uniforms(Program& p);
    void _material_uniforms(Program& p, const Material& m);
    void _draw(const DrawItem& item);
    void _draw_sky();
    void _draw_items(unsigned framebuffer, int width, int height);

    bool _ok = false;
    std::string _error;
    std::map<ProgramKey, Program> _programs;
    Program _sky;
    unsigned _sky_vao = 0;
    uint64_t _frame = 0;
    int _viewport[2] = {0, 0};  // pixels of the output, for u_viewport
    std::unique_ptr<RenderTarget> _scaled;
};

}  // namespace engine
