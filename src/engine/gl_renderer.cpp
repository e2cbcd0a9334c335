/*
 * Draws a node tree through GL ES 3.0: render has _build fill _list, then _draw_items clears the
 * output, draws the sky, the opaque items and the blended ones. For each item, _draw picks a
 * program, uploads the geometry if it changed, sets uniforms and issues the draw call. GPU copies
 * hang on the Surface and MultiMesh themselves and are refreshed when their revision differs,
 * while programs are cached here by shader id and flags. With a render scale below one, drawing
 * goes to _scaled first and is then stretched onto the output. All of it, destructors included,
 * needs the GL context to be current.
 */
#include "engine/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "engine/builtin_shaders.h"
#include "engine/gl.h"
#include "engine/material.h"
#include "engine/multi_mesh.h"
#include "engine/render_target.h"
#include "engine/shader.h"
#include "engine/texture.h"

namespace engine {

namespace {

// Bits of a program variant. They form part of the key in _programs, and prefix turns each into a
// #define, so an unlit additive material has flags 5.
enum Flags { UNLIT = 1, INSTANCED = 2, ADDITIVE = 4 };

// Attribute locations shared with the shaders. _compile binds no locations before linking, so the
// shader text must declare the same numbers. The instance rows take 4, 5 and 6 and the colour 7;
// instanced_vao fills these four in one loop, so they must stay consecutive.
enum Attribute : GLuint { POSITION = 0, NORMAL = 1, COLOR = 2, UV = 3, INSTANCE_ROW0 = 4, INSTANCE_COLOR = 7, UV2 = 8 };

// The per-vertex arrays in buffer order: position, normal, colour, uv, uv2.
constexpr int ARRAYS = 5;
// Maps a position in the buffer order to its location. They differ for uv2: array 4 goes to
// location 8, because 4 to 7 belong to the instances.
constexpr GLuint ARRAY_ATTRIBUTE[ARRAYS] = {POSITION, NORMAL, COLOR, UV, UV2};

constexpr int INSTANCE_FLOATS = 16;  // three affine rows and a colour
// GL ES 3.0 promises 16 fragment texture units.
constexpr int MAX_TEXTURE_UNITS = 16;

// The GPU copy of one Surface, owned by the surface's gpu pointer and released with it.
struct GlSurface : GpuData {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // 0: nothing drawable (invalid arrays)
    bool indexed = false;
    uint32_t layout = 0;  // bumps whenever the attribute offsets may have moved
    GLintptr offsets[ARRAYS] = {};
    bool present[ARRAYS] = {};
    ~GlSurface() override {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

// The instance buffer of one MultiMesh, plus a vertex array for each surface it was drawn with. A
// vertex array records both the surface's attributes and the instance attributes, so neither the
// surface's own one nor one made for another surface will do.
struct GlInstances : GpuData {
    GLuint vbo = 0;
    struct Binding {
        GLuint vao = 0;
        const GlSurface* surface = nullptr;
        uint32_t layout = 0;
    };
    std::vector<std::pair<const Surface*, Binding>> bindings;
    ~GlInstances() override {
        glDeleteBuffers(1, &vbo);
        for (auto& b : bindings) glDeleteVertexArrays(1, &b.second.vao);
    }
};

// The energy multiplies the already linear colour, so doubling it doubles the light. Alpha is
// dropped.
Vec3 linear(Color c, float energy = 1.0f) {
    return Vec3{srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)} * energy;
}

// Records the surface's layout in the vertex array that is bound now, so the caller must bind the
// right one first. An absent array is disabled, and the shader then reads the constant value of
// that attribute. The index buffer binding is part of the vertex array too, which is why it is
// repeated for each one.
void bind_surface_attributes(const GlSurface& g) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLint sizes[ARRAYS] = {3, 3, 4, 2, 2};
    for (int k = 0; k < ARRAYS; ++k) {
        GLuint a = ARRAY_ATTRIBUTE[k];
        if (g.present[k]) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[k], GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(g.offsets[k]));
        } else {
            glDisableVertexAttribArray(a);
        }
    }
    if (g.indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
}

GlSurface* upload(const Surface& s) {
    auto* g = static_cast<GlSurface*>(s.gpu.get());
    // Unchanged geometry ends here, with no GL call. A changed surface keeps its buffer names and
    // only gets new contents.
    if (g && s.gpu_revision == s.revision) return g;
    if (!g) {
        auto fresh = std::make_unique<GlSurface>();
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(1, &fresh->vbo);
        glGenBuffers(1, &fresh->ibo);
        g = fresh.get();
        s.gpu = std::move(fresh);
    }
    // Recorded before the validity check, so a surface with bad arrays is not examined again at
    // each draw, only after its revision changes. Meanwhile its count of 0 makes _draw skip it.
    s.gpu_revision = s.revision;
    ++g->layout;
    g->count = 0;
    // Arrays that do not match, or indices past the end, would read outside the buffers.
    if (!s.valid() || s.positions.empty()) return g;
    size_t n = s.positions.size();
    g->present[0] = true;
    g->present[1] = !s.normals.empty();
    g->present[2] = !s.colors.empty();
    g->present[3] = !s.uvs.empty();
    g->present[4] = !s.uvs2.empty();
    // The arrays lie one after another in a single buffer, and an absent one takes no bytes. Four
    // vertices with only positions (12 bytes each) and uvs (8 bytes each) give offsets 0, 48, 48,
    // 48 and 80, and a total of 80.
    const size_t bytes[ARRAYS] = {n * sizeof(Vec3), g->present[1] ? n * sizeof(Vec3) : 0,
                                  g->present[2] ? n * sizeof(Color) : 0, g->present[3] ? n * sizeof(Vec2) : 0,
                                  g->present[4] ? n * sizeof(Vec2) : 0};
    const void* data[ARRAYS] = {s.positions.data(), s.normals.data(), s.colors.data(), s.uvs.data(), s.uvs2.data()};
    size_t total = 0;
    for (int a = 0; a < ARRAYS; ++a) {
        g->offsets[a] = GLintptr(total);
        total += bytes[a];
    }
    // Bound before the index buffer is touched: binding GL_ELEMENT_ARRAY_BUFFER changes whichever
    // vertex array is current, and could otherwise alter that of another surface.
    glBindVertexArray(g->vao);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, GL_STATIC_DRAW);
    for (int a = 0; a < ARRAYS; ++a)
        if (bytes[a]) glBufferSubData(GL_ARRAY_BUFFER, g->offsets[a], GLsizeiptr(bytes[a]), data[a]);
    g->indexed = !s.indices.empty();
    if (g->indexed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(s.indices.size() * sizeof(int32_t)), s.indices.data(),
                     GL_STATIC_DRAW);
    }
    bind_surface_attributes(*g);
    glBindVertexArray(0);
    // The number of indices or, without them, of vertices; _draw chooses the draw call to match.
    g->count = GLsizei(g->indexed ? s.indices.size() : n);
    return g;
}

// Packs the instances into 16 floats each and refills the buffer when the revision changed. The
// buffer name stays the same, so the vertex arrays in bindings that refer to it remain usable.
GlInstances* upload(const MultiMesh& mm) {
    auto* g = static_cast<GlInstances*>(mm.gpu.get());
    if (g && mm.gpu_revision == mm.revision) return g;
    if (!g) {
        auto fresh = std::make_unique<GlInstances>();
        glGenBuffers(1, &fresh->vbo);
        g = fresh.get();
        mm.gpu = std::move(fresh);
    }
    mm.gpu_revision = mm.revision;
    std::vector<float> data(size_t(mm.instance_count()) * INSTANCE_FLOATS);
    float* out = data.data();
    for (int i = 0; i < mm.instance_count(); ++i, out += INSTANCE_FLOATS) {
        const Transform& t = mm.transforms()[size_t(i)];
        const Basis& b = t.basis;
        // The basis vectors are the matrix columns, so each row collects one component of all
        // three and ends with that of the origin. An identity basis at (5, 6, 7) gives 1 0 0 5, 0
        // 1 0 6, 0 0 1 7. The last row of an affine matrix is constant and is not sent.
        const float rows[12] = {b.x.x, b.y.x, b.z.x, t.origin.x, b.x.y, b.y.y, b.z.y, t.origin.y,
                                b.x.z, b.y.z, b.z.z, t.origin.z};
        std::copy(rows, rows + 12, out);
        Color c = mm.colors()[size_t(i)];
        out[12] = c.r;
        out[13] = c.g;
        out[14] = c.b;
        out[15] = c.a;
    }
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    return g;
}

// Returns the vertex array that joins this surface with these instances, building it on first use.
GLuint instanced_vao(GlInstances& inst, const Surface& surface, const GlSurface& g) {
    auto it = std::find_if(inst.bindings.begin(), inst.bindings.end(),
                           [&](const auto& b) { return b.first == &surface; });
    // The surface address alone is not enough: the GPU copy may be another object, or its offsets
    // may have moved. If uvs are added, for example, upload raises layout, the stored number no
    // longer matches, and the same vertex array is recorded again.
    if (it != inst.bindings.end() && it->second.surface == &g && it->second.layout == g.layout)
        return it->second.vao;
    if (it == inst.bindings.end()) {
        inst.bindings.push_back({&surface, {}});
        it = inst.bindings.end() - 1;
        glGenVertexArrays(1, &it->second.vao);
    }
    it->second.surface = &g;
    it->second.layout = g.layout;
    glBindVertexArray(it->second.vao);
    bind_surface_attributes(g);
    // The surface attributes already remember their own buffer from glVertexAttribPointer, so this
    // binding affects only the pointers set below.
    glBindBuffer(GL_ARRAY_BUFFER, inst.vbo);
    // Three rows and the colour, at byte offsets 0, 16, 32 and 48 of a 64-byte instance. The
    // divisor of 1 advances them once per instance instead of once per vertex.
    for (GLuint k = 0; k < 4; ++k) {
        GLuint a = INSTANCE_ROW0 + k;
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, INSTANCE_FLOATS * sizeof(float),
                              reinterpret_cast<const void*>(uintptr_t(k * 4 * sizeof(float))));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return it->second.vao;
}

// Returns 0 on failure and appends the log to error, so that messages from both stages can be
// collected before _compile gives up.
GLuint compile_stage(GLenum type, const std::string& text, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// GLSL requires #version ahead of everything else, so this text must come first and a shader
// source must not carry a #version of its own. Flags 3 adds the defines UNLIT and INSTANCED.
std::string prefix(int flags) {
    std::string p = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (flags & UNLIT) p += "#define UNLIT 1\n";
    if (flags & INSTANCED) p += "#define INSTANCED 1\n";
    if (flags & ADDITIVE) p += "#define ADDITIVE 1\n";
    return p;
}

// GL expects the matrix column by column, and the basis vectors are the columns, so they are
// written out one after the other without transposing.
void set_matrix3(GLint loc, const Basis& b) {
    const float m[9] = {b.x.x, b.x.y, b.x.z, b.y.x, b.y.y, b.y.z, b.z.x, b.z.y, b.z.z};
    glUniformMatrix3fv(loc, 1, GL_FALSE, m);
}

}  // namespace

// Remembers misses as well: a name the program does not use is stored as -1, which the glUniform
// calls ignore. This lets the callers set uniforms that a custom shader leaves out.
int GlRenderer::Program::location(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    int loc = glGetUniformLocation(id, name.c_str());
    locations.emplace(name, loc);
    return loc;
}

// Compiles the sky and the default material's program up front; if either fails, _ok stays false
// and render draws nothing.
GlRenderer::GlRenderer() {
    _sky.id = _compile(builtin_shader("sky.vert"), builtin_shader("sky.frag"), 0);
    Material probe;
    _ok = _sky.id != 0 && _program(probe, false) != nullptr;
    // The sky is drawn without vertex data, but its draw call still gets a vertex array of its
    // own, one with no attributes enabled.
    glGenVertexArrays(1, &_sky_vao);
    // Surfaces without normals or colours read these constant attribute values.
    glVertexAttrib4f(NORMAL, 0, 1, 0, 0);
    glVertexAttrib4f(COLOR, 1, 1, 1, 1);
}

GlRenderer::~GlRenderer() {
    for (auto& [key, p] : _programs) glDeleteProgram(p.id);
    if (_sky.id) glDeleteProgram(_sky.id);
    glDeleteVertexArrays(1, &_sky_vao);
}

unsigned GlRenderer::_compile(const std::string& vertex, const std::string& fragment, int flags) {
    std::string head = prefix(flags);
    std::string error;
    GLuint vs = compile_stage(GL_VERTEX_SHADER, head + Shader::expand_includes(vertex), error);
    GLuint fs = compile_stage(GL_FRAGMENT_SHADER, head + Shader::expand_includes(fragment), error);
    GLuint program = 0;
    if (vs && fs) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {0};
            glGetProgramInfoLog(program, sizeof(log) - 1, nullptr, log);
            error += "link: " + std::string(log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A linked program keeps what it needs, and GL holds an attached shader until the program
    // goes, so the stages can be deleted on success and failure alike.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    // Only a compile with messages replaces the text, so a later success does not erase an earlier
    // error.
    if (!error.empty()) _error = error;
    return program;
}

// Finds or builds the program for a material. The key is the shader's id with the flags, so
// materials that agree on both share one program; a null result makes _draw skip the item.
GlRenderer::Program* GlRenderer::_program(const Material& m, bool instanced) {
    int flags = (m.shading == Shading::Unlit ? UNLIT : 0) | (instanced ? INSTANCED : 0) |
                (m.blend == Blend::Additive ? ADDITIVE : 0);
    const Shader* custom = m.shader.get();
    Program& p = _programs[{custom ? custom->id : 0, flags}];
    // The stored number is one above the custom shader's revision: revision 4 is kept as 5, and an
    // edit that raises it to 5 asks for 6 and causes a rebuild. The built-in program has the fixed
    // number 1.
    unsigned revision = custom ? custom->revision + 1 : 1;
    if (p.revision == revision) return p.id ? &p : nullptr;  // a failed program is not retried until edited
    if (p.id) glDeleteProgram(p.id);
    // Resetting the entry also drops the cached uniform locations, which are meaningless in the
    // newly linked program.
    p = Program{};
    p.revision = revision;
    const char* std_vert = builtin_shader("standard.vert");
    const char* std_frag = builtin_shader("standard.frag");
    // A custom shader may leave its vertex stage empty and then gets the standard one, but its
    // fragment stage is taken as it is. A null built-in becomes an empty string, since std::string
    // cannot be built from a null pointer.
    std::string vert = custom && !custom->vertex.empty() ? custom->vertex : std::string(std_vert ? std_vert : "");
    std::string frag = custom ? custom->fragment : std::string(std_frag ? std_frag : "");
    p.id = _compile(vert, frag, flags);
    return p.id ? &p : nullptr;
}

// Uniforms stay in the program object, so the values common to a frame are sent once per program
// and frame, at its first item. The program must already be in use, as the glUniform calls write
// to the current one.
void GlRenderer::_frame_uniforms(Program& p) {
    if (p.frame == _frame) return;
    p.frame = _frame;
    const Environment& env = environment;
    glUniformMatrix4fv(p.location("u_view"), 1, GL_FALSE, _list.view.m);
    glUniformMatrix4fv(p.location("u_projection"), 1, GL_FALSE, _list.projection.m);
    Vec3 cam = _list.camera_position;
    glUniform3f(p.location("u_camera_position"), cam.x, cam.y, cam.z);
    Vec3 sun = env.sun_direction.normalized();
    // A disabled sun is sent as black, so the shader needs no separate switch for it.
    Vec3 sun_color = env.sun_enabled ? linear(env.sun_color, env.sun_energy) : Vec3{};
    Vec3 ambient = linear(env.ambient_color, env.ambient_energy);
    glUniform3f(p.location("u_sun_direction"), sun.x, sun.y, sun.z);
    glUniform3f(p.location("u_sun_color"), sun_color.x, sun_color.y, sun_color.z);
    glUniform3f(p.location("u_ambient"), ambient.x, ambient.y, ambient.z);
    Vec3 fog = linear(env.fog_color);
    // Fog is switched off the same way, by a density of zero in the fourth component; a negative
    // density also becomes zero.
    glUniform4f(p.location("u_fog"), fog.x, fog.y, fog.z, env.fog_enabled ? std::max(env.fog_density, 0.0f) : 0.0f);
    glUniform1f(p.location("u_time"), float(time));
    glUniform2f(p.location("u_viewport"), float(_viewport[0]), float(_viewport[1]));
    int count = int(_list.lights.size());
    glUniform1i(p.location("u_light_count"), count);
    if (count > 0) {
        // Sized for MAX_LIGHTS, so _list.lights must not hold more. Each light takes four floats
        // in both arrays: position with range, and linear colour with an unused zero.
        float pos[DrawList::MAX_LIGHTS * 4], col[DrawList::MAX_LIGHTS * 4];
        for (int i = 0; i < count; ++i) {
            const LightItem& l = _list.lights[size_t(i)];
            Vec3 c = linear(l.color, l.energy);
            const float pv[4] = {l.position.x, l.position.y, l.position.z, l.range};
            const float cv[4] = {c.x, c.y, c.z, 0.0f};
            std::copy(pv, pv + 4, pos + i * 4);
            std::copy(cv, cv + 4, col + i * 4);
        }
        glUniform4fv(p.location("u_light_position[0]"), count, pos);
        glUniform4fv(p.location("u_light_color[0]"), count, col);
    }
}

// Sent for each item, because materials that share a program would otherwise see each other's
// values.
void GlRenderer::_material_uniforms(Program& p, const Material& m) {
    glUniform4f(p.location("u_albedo"), m.albedo.r, m.albedo.g, m.albedo.b, m.albedo.a);
    glUniform1f(p.location("u_use_vertex_color"), m.use_vertex_color ? 1.0f : 0.0f);
    glUniform1f(p.location("u_vertex_srgb"), m.vertex_color_srgb ? 1.0f : 0.0f);
    glUniform1f(p.location("u_roughness"), m.roughness);
    glUniform1f(p.location("u_metallic"), m.metallic);
    Vec3 e = linear(m.emission, m.emission_energy);
    glUniform3f(p.location("u_emission"), e.x, e.y, e.z);
    glUniform1f(p.location("u_receive_fog"), m.receive_fog ? 1.0f : 0.0f);
    glUniform1f(p.location("u_opaque"), m.blend == Blend::Opaque ? 1.0f : 0.0f);
    // Unit 0 is the albedo map's; texture parameters take the next units in name order.
    int unit = 0;
    const Texture* albedo = m.albedo_texture.get();
    // bind fails for an empty texture, and the flag then turns the map off in the shader. Unit 0
    // is used up either way, so texture parameters start at unit 1.
    bool use_albedo = albedo && albedo->bind(unit);
    glUniform1i(p.location("u_albedo_texture"), unit++);
    glUniform1f(p.location("u_use_albedo_texture"), use_albedo ? 1.0f : 0.0f);
    if (use_albedo)
        glUniform2f(p.location("u_albedo_texture_layout"), albedo->flipped() ? 1.0f : 0.0f,
                    albedo->premultiplied() ? 1.0f : 0.0f);
    // Parameters are written after the uniforms above, so one with the same name and type
    // overrides the material's own value. A name the program lacks is skipped and takes no texture
    // unit.
    for (const auto& [name, value] : m.params()) {
        GLint loc = p.location(name);
        if (loc < 0) continue;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
                    // A sampler with nothing to sample reads an unbound unit: (0, 0, 0, 1).
                    if (unit >= MAX_TEXTURE_UNITS) return;
                    // bind can return false before it selects a unit, so the unit is selected here
                    // first; otherwise the unbinding would hit whichever unit was active.
                    if (!v || !v->bind(unit)) {
                        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                        glBindTexture(GL_TEXTURE_2D, 0);
                    }
                    glUniform1i(loc, unit++);
                } else if constexpr (std::is_same_v<T, float>) glUniform1f(loc, v);
                else if constexpr (std::is_same_v<T, int>) glUniform1i(loc, v);
                else if constexpr (std::is_same_v<T, Vec2>) glUniform2f(loc, v.x, v.y);
                else if constexpr (std::is_same_v<T, Vec3>) glUniform3f(loc, v.x, v.y, v.z);
                else if constexpr (std::is_same_v<T, Vec4>) glUniform4f(loc, v.x, v.y, v.z, v.w);
                else glUniform4f(loc, v.r, v.g, v.b, v.a);
            },
            value);
    }
}

void GlRenderer::_draw(const DrawItem& item) {
    const Material& m = *item.material;
    Program* p = _program(m, item.multimesh != nullptr);
    if (!p) return;
    // Done before a vertex array is bound for drawing, since an upload ends with none bound.
    GlSurface* g = upload(*item.surface);
    if (!g || g->count == 0) return;
    glUseProgram(p->id);
    _frame_uniforms(*p);
    _material_uniforms(*p, m);
    Mat4 model = Mat4::from(item.world);
    glUniformMatrix4fv(p->location("u_model"), 1, GL_FALSE, model.m);
    // The inverse transpose keeps normals perpendicular under uneven scaling: with a scale of (2,
    // 1, 1) it scales their x by 0.5. Their length is not preserved.
    set_matrix3(p->location("u_normal_matrix"), item.world.basis.inverse().transposed());
    if (m.cull == Cull::Back) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // Our triangles wind clockwise toward their front; a mirror reverses that on screen.
        glFrontFace(item.flip_winding ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
        // Winding matters even without culling, because it decides gl_FrontFacing in the fragment
        // shader.
        glFrontFace(item.flip_winding ? GL_CCW : GL_CW);
    }
    if (item.multimesh) {
        int n = item.multimesh->drawn_count();
        if (n <= 0) return;
        GlInstances* inst = upload(*item.multimesh);
        glBindVertexArray(instanced_vao(*inst, *item.surface, *g));
        if (g->indexed)
            glDrawElementsInstanced(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr, n);
        else
            glDrawArraysInstanced(GL_TRIANGLES, 0, g->count, n);
    } else {
        glBindVertexArray(g->vao);
        if (g->indexed)
            glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(GL_TRIANGLES, 0, g->count);
    }
}

// Fills the background before the items, with depth test and depth writes off, so anything drawn
// later covers it. The depth test is left off, and _draw_items turns it on afterwards.
void GlRenderer::_draw_sky() {
    const Environment& env = environment;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(_sky.id);
    // Takes clip space back to world space, from which a view direction can be found for each
    // pixel.
    Mat4 inv = (_list.projection * _list.view).inverse();
    glUniformMatrix4fv(_sky.location("u_inverse_view_projection"), 1, GL_FALSE, inv.m);
    auto set = [&](const char* name, Vec3 v) { glUniform3f(_sky.location(name), v.x, v.y, v.z); };
    set("u_sky_top", linear(env.sky_top));
    set("u_sky_horizon", linear(env.sky_horizon));
    set("u_ground_horizon", linear(env.ground_horizon));
    set("u_ground_bottom", linear(env.ground_bottom));
    set("u_sun_direction", env.sun_direction.normalized());
    set("u_sun_color", env.sun_enabled ? linear(env.sun_color, env.sun_energy) : Vec3{});
    glUniform1f(_sky.location("u_sun_disc"), env.sun_enabled ? env.sun_disc : 1.0f);
    glBindVertexArray(_sky_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

void GlRenderer::_draw_items(unsigned framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    const Color& bg = environment.background;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    // glClear obeys the depth mask, so with depth writes off the old depth values would survive
    // the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (environment.sky) _draw_sky();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    for (const DrawItem& item : _list.opaque) _draw(item);

    if (!_list.transparent.empty()) {
        glEnable(GL_BLEND);
        // Blended items are still tested against the opaque depth, but write none themselves, so
        // one does not cut out another behind it. They are drawn in list order, on which the
        // result of alpha blending depends.
        glDepthMask(GL_FALSE);
        for (const DrawItem& item : _list.transparent) {
            // Additive blending leaves the output's alpha alone: a colour of 0.2 with alpha 0.5
            // over 0.3 gives 0.4. The other mode accumulates alpha, so alpha 0.5 over an opaque
            // pixel stays 0.5 + 0.5 = 1.
            if (item.material->blend == Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            _draw(item);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Leave the state as other drawing (the 2D canvas) expects GL's defaults.
    glBindVertexArray(0);
    glUseProgram(0);
    // Binding material textures may have left a higher unit active.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
}

RenderStats GlRenderer::render(Node& root, const Camera& camera, int width, int height, RenderTarget* target) {
    // Runs before the early return, so the statistics are those of this call even when nothing can
    // be drawn.
    _build(root, camera, width, height);
    ++_frame;
    // Pixels of the output, also when drawing into the smaller render-scale target.
    _viewport[0] = width;
    _viewport[1] = height;
    if (!_ok || width <= 0 || height <= 0) return _stats;
    GLuint out = target ? target->framebuffer() : 0;
    // A multisampled target cannot receive the upscaling blit: it is drawn at its own size.
    bool multisampled = target && target->samples() > 1;
    if (_render_scale < 0.999f && !multisampled) {
        // Rounded, and at least one pixel: 1920 x 1080 at 0.5 gives 960 x 540, while a width of 1
        // at 0.25 would round to 0. The target is recreated only when this size changes.
        int sw = std::max(1, int(std::lround(float(width) * _render_scale)));
        int sh = std::max(1, int(std::lround(float(height) * _render_scale)));
        if (!_scaled || _scaled->width() != sw || _scaled->height() != sh) _scaled = std::make_unique<RenderTarget>(sw, sh);
        // If the smaller target cannot be made, control falls through to drawing at full size.
        if (_scaled->ok()) {
            _draw_items(_scaled->framebuffer(), sw, sh);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, _scaled->framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
            // Only colour is stretched onto the output; the depth stays behind in the scaled
            // target. The last bind then puts the output back for both reading and drawing.
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, out);
            return _stats;
        }
    }
    _draw_items(out, width, height);
    // The samples must be combined after the last item, or the target's texture would not show
    // this frame.
    if (multisampled) target->resolve();
    return _stats;
}

}  // namespace engine
