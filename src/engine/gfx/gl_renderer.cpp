/*
 * Replays a DrawList in GL. render_viewport builds the list and picks the framebuffer; _draw_items
 * then clears it, paints the sky and draws opaque items before transparent ones. For each item
 * _draw finds or builds a program variant, uploads changed geometry, sets uniforms and state and
 * issues the GL draws. Three caches save GL calls: buffers and VAOs are kept on the surfaces and
 * multimeshes, uniform values with each program, and the bound state in _state during a pass.
 * warm_up sends a scene's variants down the same _draw path ahead of time.
 */
#include "engine/gfx/gl_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <variant>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#else
#include <EGL/egl.h>
#endif

#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/gl.h"
#include "engine/gfx/gl_program.h"
#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/multi_mesh.h"
#include "engine/gfx/multi_mesh_node.h"
#include "engine/gfx/render_target.h"
#include "engine/gfx/shader.h"
#include "engine/gfx/texture.h"

namespace engine {

namespace {

// Bits that pick a program variant: prefix turns each into a #define, and together with the
// shader's id they form the key the program is stored under.
enum Flags { UNLIT = 1, INSTANCED = 2, ADDITIVE = 4, JOINED = 8 };

// Locations the vertex stages must agree with. The instance rows take 4, 5 and 6 and the instance
// colour 7, one run of four that point_instances fills in a loop, so UV2 has to sit after them at
// 8.
enum Attribute : GLuint { POSITION = 0, NORMAL = 1, COLOR = 2, UV = 3, INSTANCE_ROW0 = 4, INSTANCE_COLOR = 7, UV2 = 8 };

// The per-vertex arrays in buffer order: position, normal, colour, uv, uv2.
constexpr int ARRAYS = 5;
// Shares its order with `sizes` in bind_surface_attributes and with the tables in upload; a new
// array must take the same place in all of them.
constexpr GLuint ARRAY_ATTRIBUTE[ARRAYS] = {POSITION, NORMAL, COLOR, UV, UV2};

constexpr int INSTANCE_FLOATS = 16;  // three affine rows and a colour
// 16 floats of 4 bytes each, so instance k starts at byte 64 * k.
constexpr GLsizei INSTANCE_STRIDE = INSTANCE_FLOATS * sizeof(float);
// GL ES 3.0 promises 16 fragment texture units.
constexpr int MAX_TEXTURE_UNITS = 16;

// The uniforms the renderer itself sets, looked up once per program.
enum Uniform : int {
    U_MODEL, U_NORMAL_MATRIX, U_VIEW, U_PROJECTION, U_CAMERA_POSITION, U_SUN_DIRECTION, U_SUN_COLOR, U_AMBIENT,
    U_FOG, U_TIME, U_LIGHT_COUNT, U_LIGHT_POSITION, U_LIGHT_COLOR, U_ALBEDO, U_USE_VERTEX_COLOR, U_VERTEX_SRGB,
    U_ROUGHNESS, U_METALLIC, U_EMISSION, U_RECEIVE_FOG, U_OPAQUE, U_FADE, U_VIEWPORT, U_ALBEDO_TEXTURE,
    U_USE_ALBEDO_TEXTURE, U_ALBEDO_TEXTURE_LAYOUT,
    U_INVERSE_VIEW_PROJECTION, U_SKY_TOP, U_SKY_HORIZON, U_GROUND_HORIZON, U_GROUND_BOTTOM, U_SUN_DISC, U_SKY_CURVE,
    U_COUNT
};
// Indexed by Uniform: resolve pairs names and locations by position, so a name added here needs
// its enumerator at the same place. Array uniforms are looked up by their first element.
constexpr const char* UNIFORM_NAMES[U_COUNT] = {
    "u_model", "u_normal_matrix", "u_view", "u_projection", "u_camera_position", "u_sun_direction", "u_sun_color",
    "u_ambient", "u_fog", "u_time", "u_light_count", "u_light_position[0]", "u_light_color[0]", "u_albedo",
    "u_use_vertex_color", "u_vertex_srgb", "u_roughness", "u_metallic", "u_emission", "u_receive_fog", "u_opaque",
    "u_fade", "u_viewport", "u_albedo_texture", "u_use_albedo_texture", "u_albedo_texture_layout",
    "u_inverse_view_projection", "u_sky_top", "u_sky_horizon", "u_ground_horizon", "u_ground_bottom",
    "u_sun_disc", "u_sky_curve"};

// Every upload gets a number never used before, so a VAO built over a surface's buffers can tell
// when they were remade (even at an address a freed surface had).
uint64_t next_layout() {
    static uint64_t serial = 0;
    // The first number handed out is 1, so the 0 in a fresh GlSurface or Binding does not match
    // any upload.
    return ++serial;
}

// The GPU side of one Surface, held by its gpu pointer and freed with it. The destructor calls GL,
// so the context that made these names has to be current then; GL ignores a name of 0, such as a
// batch VAO that was not needed.
struct GlSurface : GpuData {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // 0: nothing drawable (invalid arrays)
    bool indexed = false;
    uint64_t layout = 0;
    GLintptr offsets[ARRAYS] = {};
    bool present[ARRAYS] = {};
    // The VAO of automatic batches: these arrays plus instances from a renderer's batch buffer.
    GLuint batch_vao = 0;
    // The layout the batch VAO was recorded for; when it differs from `layout`, _draw records the
    // arrays again.
    uint64_t batch_layout = 0;
    // The instance buffer and the first instance the batch VAO points at now, so that _draw moves
    // the pointers on a change alone.
    GLuint batch_vbo = 0;
    long batch_first = -1;
    ~GlSurface() override {
        glDeleteVertexArrays(1, &vao);
        glDeleteVertexArrays(1, &batch_vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

// The GPU side of one MultiMesh: a single instance buffer, and one VAO for each surface drawn with
// it, since a VAO ties a surface's arrays to the instances.
struct GlInstances : GpuData {
    GLuint vbo = 0;
    std::vector<int> order;  // the order uploaded; empty: the instances' own
    struct Binding {
        GLuint vao = 0;
        uint64_t layout = 0;
        long first = 0;  // the instance the attributes start at
    };
    // Found by the surface's address, which a later surface may reuse; the layout number in the
    // Binding decides whether the VAO still fits.
    std::vector<std::pair<const Surface*, Binding>> bindings;
    ~GlInstances() override {
        glDeleteBuffers(1, &vbo);
        for (auto& b : bindings) glDeleteVertexArrays(1, &b.second.vao);
    }
};

// Energy is applied after decoding, so doubling it doubles the light rather than the sRGB value.
Vec3 linear(Color c, float energy = 1.0f) {
    return Vec3{srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)} * energy;
}

// Records a surface's arrays into the VAO that is bound. A stride of 0 means tightly packed, as
// each array is one block at its own offset. A disabled attribute reads the constant value set
// with glVertexAttrib4f.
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
    // The element buffer is part of a VAO's state, so later draws need to bind only the VAO.
    if (g.indexed) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
}

// Points the bound VAO's instance attributes at instance `first` of vbo.
void point_instances(GLuint vbo, long first) {
    // glVertexAttribPointer takes its source from the buffer bound at the time of the call. GL ES
    // 3.0 draws have no base instance, so starting at a later instance means moving these
    // pointers: for first = 10, row 1 begins at byte 10 * 64 + 16 = 656.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(INSTANCE_ROW0 + k, 4, GL_FLOAT, GL_FALSE, INSTANCE_STRIDE,
                              reinterpret_cast<const void*>(uintptr_t(first) * INSTANCE_STRIDE + k * 4 * sizeof(float)));
}

void enable_instances() {
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(INSTANCE_ROW0 + k);
        // A divisor of 1 steps the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(INSTANCE_ROW0 + k, 1);
    }
}

// Returns the surface's GPU copy, filling it when it is new or the revision has moved. The GL
// names survive a refill; the new layout number tells the batch and instance VAOs to record
// themselves again. An invalid or empty surface comes back with count 0, which _draw skips, and is
// not examined again until its revision changes.
GlSurface* upload(const Surface& s) {
    auto* g = static_cast<GlSurface*>(s.gpu.get());
    if (g && s.gpu_revision == s.revision) return g;
    if (!g) {
        auto fresh = std::make_unique<GlSurface>();
        glGenVertexArrays(1, &fresh->vao);
        glGenBuffers(1, &fresh->vbo);
        glGenBuffers(1, &fresh->ibo);
        g = fresh.get();
        s.gpu = std::move(fresh);
    }
    s.gpu_revision = s.revision;
    g->layout = next_layout();
    g->count = 0;
    // Arrays that do not match, or indices past the end, would read outside the buffers.
    if (!s.valid() || s.positions.empty()) return g;
    size_t n = s.positions.size();
    g->present[0] = true;
    g->present[1] = !s.normals.empty();
    g->present[2] = !s.colors.empty();
    g->present[3] = !s.uvs.empty();
    g->present[4] = !s.uvs2.empty();
    const size_t bytes[ARRAYS] = {n * sizeof(Vec3), g->present[1] ? n * sizeof(Vec3) : 0,
                                  g->present[2] ? n * sizeof(Color) : 0, g->present[3] ? n * sizeof(Vec2) : 0,
                                  g->present[4] ? n * sizeof(Vec2) : 0};
    const void* data[ARRAYS] = {s.positions.data(), s.normals.data(), s.colors.data(), s.uvs.data(), s.uvs2.data()};
    size_t total = 0;
    for (int a = 0; a < ARRAYS; ++a) {
        // The arrays lie one behind the other and an absent one takes no room: 100 vertices with
        // normals and both uv sets but no colours get the offsets 0, 1200, 2400, 2400 and 3200.
        g->offsets[a] = GLintptr(total);
        total += bytes[a];
    }
    // Bound before the index buffer, because binding an element buffer changes whichever VAO is
    // bound at that moment.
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
    g->count = GLsizei(g->indexed ? s.indices.size() : n);
    return g;
}

// Writes an affine transform by rows, each with one component of the three basis vectors and then
// of the origin, so a coordinate is the dot product of its row with (position, 1). A plain move by
// (5, 6, 7) gives (1, 0, 0, 5), (0, 1, 0, 6), (0, 0, 1, 7). `out` needs room for 16 floats.
void write_instance(float* out, const Transform& t, Color c) {
    const Basis& b = t.basis;
    const float rows[12] = {b.x.x, b.y.x, b.z.x, t.origin.x, b.x.y, b.y.y, b.z.y, t.origin.y,
                            b.x.z, b.y.z, b.z.z, t.origin.z};
    std::copy(rows, rows + 12, out);
    out[12] = c.r;
    out[13] = c.g;
    out[14] = c.b;
    out[15] = c.a;
}

// The instance buffer in the multimesh's own order, or in `order` (count indices) when given.
GlInstances* upload(const MultiMesh& mm, const int* order, int count) {
    auto* g = static_cast<GlInstances*>(mm.gpu.get());
    // The buffer can be kept only if it also holds the wanted order: the same indices when one is
    // given, or the multimesh's own, which an empty `order` stands for.
    bool same_order = order ? g && g->order.size() == size_t(count) && std::equal(order, order + count, g->order.begin())
                            : g && g->order.empty();
    if (g && mm.gpu_revision == mm.revision && same_order) return g;
    if (!g) {
        auto fresh = std::make_unique<GlInstances>();
        glGenBuffers(1, &fresh->vbo);
        g = fresh.get();
        mm.gpu = std::move(fresh);
    }
    mm.gpu_revision = mm.revision;
    // Without an order the buffer takes all the instances and `count` is not used; _draw passes
    // the number to draw separately.
    int n = order ? count : mm.instance_count();
    std::vector<float> data(size_t(n) * INSTANCE_FLOATS);
    for (int i = 0; i < n; ++i) {
        size_t at = size_t(order ? order[i] : i);
        write_instance(&data[size_t(i) * INSTANCE_FLOATS], mm.transforms()[at], mm.colors()[at]);
    }
    if (order) g->order.assign(order, order + count);
    else g->order.clear();
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    return g;
}

// Finds or records the VAO that combines a surface's arrays with this instance buffer. Recording
// leaves that VAO bound, so the caller's note of the bound VAO goes stale. The returned reference
// points into a vector and holds until another binding is added.
GlInstances::Binding& instanced_vao(GlInstances& inst, const Surface& surface, const GlSurface& g) {
    auto it = std::find_if(inst.bindings.begin(), inst.bindings.end(),
                           [&](const auto& b) { return b.first == &surface; });
    if (it != inst.bindings.end() && it->second.layout == g.layout) return it->second;
    if (it == inst.bindings.end()) {
        inst.bindings.push_back({&surface, {}});
        it = inst.bindings.end() - 1;
        glGenVertexArrays(1, &it->second.vao);
    }
    it->second.layout = g.layout;
    it->second.first = 0;
    glBindVertexArray(it->second.vao);
    bind_surface_attributes(g);
    enable_instances();
    point_instances(inst.vbo, 0);
    return it->second;
}

// The text put in front of both stages. GLSL ES wants #version at the very start, so shader
// sources must not bring their own. JOIN_ROWS comes to 3 * 60 = 180, three rows for each part.
std::string prefix(int flags) {
    std::string p = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    if (flags & UNLIT) p += "#define UNLIT 1\n";
    if (flags & INSTANCED) p += "#define INSTANCED 1\n";
    if (flags & ADDITIVE) p += "#define ADDITIVE 1\n";
    if (flags & JOINED) p += "#define JOINED 1\n#define JOIN_ROWS " + std::to_string(3 * DrawList::JOIN_PARTS) + "\n";
    return p;
}

// Additive blending gets a variant of its own, while other blend modes share one program and are
// told apart by u_opaque.
int program_flags(const Material& m, bool instanced, bool joined = false) {
    return (m.shading == Shading::Unlit ? UNLIT : 0) | (instanced ? INSTANCED : 0) |
           (m.blend == Blend::Additive ? ADDITIVE : 0) | (joined ? JOINED : 0);
}

// Renderers on one context share its programs; contexts are told apart by their handle.
uintptr_t current_context_key() {
#ifdef __EMSCRIPTEN__
    return uintptr_t(emscripten_webgl_get_current_context());
#else
    return uintptr_t(eglGetCurrentContext());
#endif
}

// Each render gets a number of its own across all renderers: a shared program knows whose frame
// its camera and lights belong to.
uint64_t next_frame() {
    static uint64_t frame = 0;
    return ++frame;
}

}  // namespace

// A linked program and what its uniforms hold. GL keeps uniform values with the program across
// glUseProgram, so this memory stays right from frame to frame and between renderers, provided
// that a uniform tracked here is set through the helpers below and not by a direct glUniform call.
struct GlRenderer::Program {
    unsigned id = 0;
    // 0 means not tried yet. _program stores the shader's revision plus one, or 1 for the standard
    // program, also when the build failed.
    unsigned revision = 0;
    uint64_t frame = 0;                 // the frame whose shared uniforms it holds
    const Material* material = nullptr;  // the material whose uniforms it holds in that frame
    uint64_t material_frame = 0;
    // Locations by Uniform; -1 where the program has no such uniform, which the setters skip.
    int standard[U_COUNT];
    std::unordered_map<std::string, int> locations;
    // What each uniform holds now, as the bits of up to 16 floats.
    struct Value {
        // Matches no real size, so the first value for a location is sent.
        int size = -1;
        std::array<float, 16> v;
    };
    std::unordered_map<int, Value> values;

    void resolve() {
        for (int u = 0; u < U_COUNT; ++u) standard[u] = glGetUniformLocation(id, UNIFORM_NAMES[u]);
    }
    // Misses are remembered too: a -1 is stored and returned without asking the driver again.
    int location(const std::string& name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        int loc = glGetUniformLocation(id, name.c_str());
        locations.emplace(name, loc);
        return loc;
    }
    // True when the uniform at loc does not hold these values yet (and notes that it will).
    bool changes(int loc, const float* v, int n) {
        if (loc < 0) return false;
        Value& slot = values[loc];
        // Compares bits, not numbers, because integers pass through the same store; 0.0 and -0.0
        // count as different, which costs at most one extra call.
        if (slot.size == n && std::memcmp(slot.v.data(), v, size_t(n) * sizeof(float)) == 0) return false;
        slot.size = n;
        std::memcpy(slot.v.data(), v, size_t(n) * sizeof(float));
        return true;
    }
};

// The programs of one context, held in common by its renderers and deleted with the last of them,
// which must happen while that context is current.
struct GlRenderer::Programs {
    struct Key {
        uint64_t shader;  // 0 for the standard program
        int flags;
        bool operator<(const Key& o) const { return shader != o.shader ? shader < o.shader : flags < o.flags; }
    };
    // A std::map does not move its elements, so the pointer _program returns stays good while
    // other programs are added.
    std::map<Key, Program> programs;
    Program sky;
    int compiled = 0;
    ~Programs() {
        for (auto& [key, p] : programs)
            if (p.id) glDeleteProgram(p.id);
        if (sky.id) glDeleteProgram(sky.id);
    }
};

namespace {

std::shared_ptr<GlRenderer::Programs> shared_programs() {
    // Weak pointers keep this static map from holding programs after their last renderer is gone;
    // an expired entry is replaced by a fresh set.
    static std::map<uintptr_t, std::weak_ptr<GlRenderer::Programs>> by_context;
    uintptr_t key = current_context_key();
    if (auto live = by_context[key].lock()) return live;
    auto fresh = std::make_shared<GlRenderer::Programs>();
    by_context[key] = fresh;
    return fresh;
}

// Uniform setters that skip values the program already holds; each returns the GL calls issued.
int set1f(GlRenderer::Program& p, int loc, float v) {
    if (!p.changes(loc, &v, 1)) return 0;
    glUniform1f(loc, v);
    return 1;
}
int set1i(GlRenderer::Program& p, int loc, int v) {
    // The bits are copied rather than the number converted: as a float, 16777217 would round to
    // 16777216 and a change between the two would be missed.
    float bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (!p.changes(loc, &bits, 1)) return 0;
    glUniform1i(loc, v);
    return 1;
}
int set2f(GlRenderer::Program& p, int loc, Vec2 v) {
    const float f[2] = {v.x, v.y};
    if (!p.changes(loc, f, 2)) return 0;
    glUniform2f(loc, v.x, v.y);
    return 1;
}
int set3f(GlRenderer::Program& p, int loc, Vec3 v) {
    const float f[3] = {v.x, v.y, v.z};
    if (!p.changes(loc, f, 3)) return 0;
    glUniform3f(loc, v.x, v.y, v.z);
    return 1;
}
int set4f(GlRenderer::Program& p, int loc, float x, float y, float z, float w) {
    const float f[4] = {x, y, z, w};
    if (!p.changes(loc, f, 4)) return 0;
    glUniform4f(loc, x, y, z, w);
    return 1;
}
int set_matrix4(GlRenderer::Program& p, int loc, const Mat4& m) {
    if (!p.changes(loc, m.m, 16)) return 0;
    glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
    return 1;
}
int set_matrix3(GlRenderer::Program& p, int loc, const Basis& b) {
    // Laid out column by column, as GL reads it when told not to transpose: the basis vector x is
    // the first column.
    const float m[9] = {b.x.x, b.x.y, b.x.z, b.y.x, b.y.y, b.y.z, b.z.x, b.z.y, b.z.z};
    if (!p.changes(loc, m, 9)) return 0;
    glUniformMatrix3fv(loc, 1, GL_FALSE, m);
    return 1;
}

}  // namespace

GlRenderer::GlRenderer() : _programs(shared_programs()) {
    Program& sky = _programs->sky;
    // Both at zero means no renderer on this context has tried the sky yet. The revision is set
    // before compiling, so a failed build is not repeated by the next renderer.
    if (sky.id == 0 && sky.revision == 0) {
        sky.revision = 1;
        sky.id = build_gl_program(prefix(0) + builtin_shader("sky.vert"), prefix(0) + builtin_shader("sky.frag"), _error);
        if (sky.id) {
            sky.resolve();
            ++_programs->compiled;
        }
    }
    // Building a default material's program here lets _ok tell, before the first frame, whether
    // basic drawing works.
    Material probe;
    _ok = sky.id != 0 && _program(probe, false) != nullptr;
    // A build that succeeded may still have left driver warnings in _error.
    if (_ok) _error.clear();
    glGenVertexArrays(1, &_sky_vao);
    glGenBuffers(1, &_batch_vbo);
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    _max_samples = std::max(1, int(most));
    // Surfaces without normals or colours read these constant attribute values.
    glVertexAttrib4f(NORMAL, 0, 1, 0, 0);
    // These values belong to the context and not to a VAO, so setting them once serves the VAOs in
    // which the array is disabled.
    glVertexAttrib4f(COLOR, 1, 1, 1, 1);
}

GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &_sky_vao);
    glDeleteBuffers(1, &_batch_vbo);
}

// Returns 0 for no multisampling, be it a request or a driver limit of 1 or less; a request for 8
// where the driver allows 4 gives 4.
int GlRenderer::msaa_samples() const { return _msaa > 1 && _max_samples > 1 ? std::min(_msaa, _max_samples) : 0; }

int GlRenderer::program_count() const { return _programs->compiled; }

// Finds or builds the program for a material and a kind of draw, or returns null with the driver's
// log in _error when it cannot be built. A shader's new revision replaces its program in the same
// map slot the next time it is asked for.
GlRenderer::Program* GlRenderer::_program(const Material& m, bool instanced, bool joined) {
    int flags = program_flags(m, instanced, joined);
    const Shader* custom = m.shader.get();
    Program& p = _programs->programs[{custom ? custom->id : 0, flags}];
    // The added 1 keeps a custom shader at revision 0 apart from a slot that was not tried yet.
    unsigned revision = custom ? custom->revision + 1 : 1;
    if (p.revision == revision) return p.id ? &p : nullptr;  // a failed program is not retried until edited
    if (p.id) glDeleteProgram(p.id);
    // An empty Program also drops the remembered locations and values, which belonged to the
    // deleted one.
    p = Program{};
    p.revision = revision;
    const char* std_vert = builtin_shader("standard.vert");
    const char* std_frag = builtin_shader("standard.frag");
    // A custom shader with no vertex text borrows the standard vertex stage, while its fragment
    // text is used as it is.
    std::string vert = custom && !custom->vertex.empty() ? custom->vertex : std::string(std_vert ? std_vert : "");
    std::string frag = custom ? custom->fragment : std::string(std_frag ? std_frag : "");
    std::string head = prefix(flags), log;
    p.id = build_gl_program(head + Shader::expand_includes(vert), head + Shader::expand_includes(frag), log);
    if (!p.id) {
        _error = log;
        return nullptr;
    }
    p.resolve();
    ++_programs->compiled;
    ++_stats.programs_compiled;
    // GL may give the new program the name of the deleted one, and _use compares names, so the
    // bound program is marked unknown.
    _state.program = -1;
    return &p;
}

void GlRenderer::_reset_state() { _state = State{}; }

void GlRenderer::_use(const Program& p) {
    // _state mirrors what GL has bound, so this and the setters below return early when nothing
    // would change. Code that alters the same state directly must record it in _state or mark the
    // entry unknown with -1.
    if (_state.program == long(p.id)) return;
    glUseProgram(p.id);
    _state.program = long(p.id);
    ++_stats.gl_calls;
}

void GlRenderer::_bind_vao(unsigned vao) {
    if (_state.vao == long(vao)) return;
    glBindVertexArray(vao);
    _state.vao = long(vao);
    ++_stats.gl_calls;
}

void GlRenderer::_set_cull(bool back) {
    if (_state.cull == int(back)) return;
    if (back) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    _state.cull = int(back);
    ++_stats.gl_calls;
}

void GlRenderer::_set_front(bool flipped) {
    if (_state.front == int(flipped)) return;
    // Our triangles wind clockwise toward their front; a mirror reverses that on screen.
    glFrontFace(flipped ? GL_CCW : GL_CW);
    _state.front = int(flipped);
    ++_stats.gl_calls;
}

void GlRenderer::_set_blend(int blend) {
    if (_state.blend == blend) return;
    if (blend == int(Blend::Opaque)) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    } else {
        // Depth is still tested but no longer written, so one transparent surface does not block
        // another that is drawn after it.
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        // Additive light leaves the target's alpha alone (0 * source + 1 * target). The other mode
        // builds up coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        if (blend == int(Blend::Additive))
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    _state.blend = blend;
    _stats.gl_calls += 3;
}

// Fills in camera, sun, fog, time and lights once per program and frame. Frame numbers are not
// shared between renderers, so a program another renderer has used in between is filled again.
void GlRenderer::_frame_uniforms(Program& p) {
    if (p.frame == _frame) return;
    p.frame = _frame;
    const Environment& env = environment;
    const int* u = p.standard;
    int calls = set_matrix4(p, u[U_VIEW], _list.view) + set_matrix4(p, u[U_PROJECTION], _list.projection) +
                set3f(p, u[U_CAMERA_POSITION], _list.camera_position);
    // A disabled sun is sent as black and, further down, disabled fog as density 0, so neither
    // needs a switch of its own.
    Vec3 sun_color = env.sun_enabled ? linear(env.sun_color, env.sun_energy) : Vec3{};
    calls += set3f(p, u[U_SUN_DIRECTION], env.sun_direction.normalized()) + set3f(p, u[U_SUN_COLOR], sun_color) +
             set3f(p, u[U_AMBIENT], linear(env.ambient_color, env.ambient_energy));
    Vec3 fog = linear(env.fog_color);
    calls += set4f(p, u[U_FOG], fog.x, fog.y, fog.z, env.fog_enabled ? std::max(env.fog_density, 0.0f) : 0.0f) +
             set1f(p, u[U_TIME], float(time)) +
             set2f(p, u[U_VIEWPORT], Vec2{float(_viewport[0]), float(_viewport[1])});
    int count = int(_list.lights.size());
    calls += set1i(p, u[U_LIGHT_COUNT], count);
    if (count > 0) {
        // Sized by MAX_LIGHTS, so the list must not hold more lights than that. The range travels
        // in the fourth component of the position.
        float pos[DrawList::MAX_LIGHTS * 4], col[DrawList::MAX_LIGHTS * 4];
        for (int i = 0; i < count; ++i) {
            const LightItem& l = _list.lights[size_t(i)];
            Vec3 c = linear(l.color, l.energy);
            const float pv[4] = {l.position.x, l.position.y, l.position.z, l.range};
            const float cv[4] = {c.x, c.y, c.z, 0.0f};
            std::copy(pv, pv + 4, pos + i * 4);
            std::copy(cv, cv + 4, col + i * 4);
        }
        // Sent directly, because eight lights take 32 floats and a Value holds 16.
        if (u[U_LIGHT_POSITION] >= 0) glUniform4fv(u[U_LIGHT_POSITION], count, pos);
        if (u[U_LIGHT_COLOR] >= 0) glUniform4fv(u[U_LIGHT_COLOR], count, col);
        calls += 2;
    }
    _stats.gl_calls += calls;
}

namespace {

// The units of a material's texture parameters that the program samples: after the albedo map's
// unit 0, in name order.
template <class F>
void each_texture_param(GlRenderer::Program& p, const Material& m, F&& f) {
    // _bind_textures and _material_uniforms both number the units through this walk, so a
    // texture's unit and the number in its sampler agree. Parameters the program does not sample
    // take no unit, and the walk stops after unit 15.
    int unit = 1;
    for (const auto& [name, value] : m.params()) {
        const auto* texture = std::get_if<std::shared_ptr<Texture>>(&value);
        if (!texture) continue;
        int loc = p.location(name);
        if (loc < 0) continue;
        if (unit >= MAX_TEXTURE_UNITS) return;
        f(loc, unit++, texture->get());
    }
}

}  // namespace

bool GlRenderer::_bind_textures(Program& p, const Material& m) {
    // Sorting puts items of one material next to each other, and for those the last answer is
    // still true.
    if (_state.textures == &m) return _state.albedo_bound;
    bool albedo = m.albedo_texture && m.albedo_texture->bind(0);
    each_texture_param(p, m, [&](int, int unit, const Texture* t) {
        // A sampler with nothing to sample reads an unbound unit: (0, 0, 0, 1).
        if (!t || !t->bind(unit)) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        _stats.gl_calls += 2;
    });
    if (m.albedo_texture) _stats.gl_calls += 2;
    _state.textures = &m;
    _state.albedo_bound = albedo;
    return albedo;
}

// Runs after _bind_textures, whose answer arrives as albedo_texture: a map that could not be bound
// is switched off by the uniform.
void GlRenderer::_material_uniforms(Program& p, const Material& m, bool albedo_texture) {
    // Materials do not change during a frame: a second draw with the same one sets nothing.
    if (p.material == &m && p.material_frame == _frame) return;
    p.material = &m;
    p.material_frame = _frame;
    const int* u = p.standard;
    // Emission goes out decoded to linear and scaled by its energy, while the albedo below is sent
    // as stored.
    Vec3 e = linear(m.emission, m.emission_energy);
    int calls = set4f(p, u[U_ALBEDO], m.albedo.r, m.albedo.g, m.albedo.b, m.albedo.a) +
                set1f(p, u[U_USE_VERTEX_COLOR], m.use_vertex_color ? 1.0f : 0.0f) +
                set1f(p, u[U_VERTEX_SRGB], m.vertex_color_srgb ? 1.0f : 0.0f) + set1f(p, u[U_ROUGHNESS], m.roughness) +
                set1f(p, u[U_METALLIC], m.metallic) + set3f(p, u[U_EMISSION], e) +
                set1f(p, u[U_RECEIVE_FOG], m.receive_fog ? 1.0f : 0.0f) +
                set1f(p, u[U_OPAQUE], m.blend == Blend::Opaque ? 1.0f : 0.0f) +
                set1i(p, u[U_ALBEDO_TEXTURE], 0) + set1f(p, u[U_USE_ALBEDO_TEXTURE], albedo_texture ? 1.0f : 0.0f);
    if (albedo_texture)
        calls += set2f(p, u[U_ALBEDO_TEXTURE_LAYOUT], Vec2{m.albedo_texture->flipped() ? 1.0f : 0.0f,
                                                          m.albedo_texture->premultiplied() ? 1.0f : 0.0f});
    each_texture_param(p, m, [&](int loc, int unit, const Texture*) { calls += set1i(p, loc, unit); });
    for (const auto& [name, value] : m.params()) {
        int loc = p.location(name);
        if (loc < 0) continue;
        // The branch is chosen by the type stored in the variant and returns the GL calls it made.
        // The last one takes what remains, colours, and sends them as stored, without decoding.
        calls += std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) return 0;  // set above
                else if constexpr (std::is_same_v<T, float>) return set1f(p, loc, v);
                else if constexpr (std::is_same_v<T, int>) return set1i(p, loc, v);
                else if constexpr (std::is_same_v<T, Vec2>) return set2f(p, loc, v);
                else if constexpr (std::is_same_v<T, Vec3>) return set3f(p, loc, v);
                else if constexpr (std::is_same_v<T, Vec4>) return set4f(p, loc, v.x, v.y, v.z, v.w);
                else return set4f(p, loc, v.r, v.g, v.b, v.a);
            },
            value);
    }
    _stats.gl_calls += calls;
}

// Puts the instances of all the frame's automatic batches into one buffer, where an item finds its
// own from batch_first on; it therefore has to run before the first batch is drawn. Batch
// transforms come with no colour, so white is written.
void GlRenderer::_upload_batches() {
    const auto& ts = _list.batch_transforms;
    if (ts.empty()) return;
    std::vector<float> data(ts.size() * INSTANCE_FLOATS);
    for (size_t i = 0; i < ts.size(); ++i) write_instance(&data[i * INSTANCE_FLOATS], ts[i], Color{1, 1, 1, 1});
    glBindBuffer(GL_ARRAY_BUFFER, _batch_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
    ++_stats.gl_calls;
}

// Issues one item and returns false when it had to be left out. The program and the geometry come
// first, since either can be missing. After the uniforms the item takes one of three ways: a
// multimesh with its own instance buffer, an automatic batch from the shared buffer, or a plain
// draw.
bool GlRenderer::_draw(const DrawItem& item) {
    const Material& m = *item.material;
    Program* p = _program(m, item.instanced(), item.joined());
    // A context that cannot build the joined stage draws the parts one by one from the next frame.
    const int parts = p && item.joined() ? p->location("u_parts") : 0;
    if (!p || parts < 0) {
        if (item.joined()) auto_join = false;
        return false;
    }
    GlSurface* g = upload(*item.surface);
    if (!g || g->count == 0) return false;
    // glUniform calls write to the program in use, so this has to precede the uniform setters.
    _use(*p);
    _frame_uniforms(*p);
    _material_uniforms(*p, m, _bind_textures(*p, m));
    const int* u = p->standard;
    // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1, 1)
    // turns into (0.5, 1, 1) for normals.
    _stats.gl_calls += set_matrix4(*p, u[U_MODEL], Mat4::from(item.world)) +
                       set_matrix3(*p, u[U_NORMAL_MATRIX], item.world.basis.inverse().transposed()) +
                       set1f(*p, u[U_FADE], item.fade);
    if (item.joined()) {
        // Each part's affine transform as three rows, as the instance buffers carry them.
        const int n = std::min(item.joined_count, DrawList::JOIN_PARTS);
        // Leaves the item out if its parts would run past the end of the list.
        if (item.joined_first + n > int(_list.joined_transforms.size())) return false;
        float rows[3 * 4 * DrawList::JOIN_PARTS];
        float scratch[INSTANCE_FLOATS];
        for (int k = 0; k < n; ++k) {
            write_instance(scratch, _list.joined_transforms[size_t(item.joined_first + k)], Color{1, 1, 1, 1});
            // Keeps the 12 floats of the transform and drops the colour that write_instance
            // appends.
            std::copy(scratch, scratch + 12, rows + 12 * k);
        }
        // Bypasses the remembered values, because two parts already take 24 floats, more than a
        // Value holds.
        glUniform4fv(parts, 3 * n, rows);
        ++_stats.gl_calls;
    }
    _set_cull(m.cull == Cull::Back);
    auto draw = [&](int instances) {
        if (g->indexed) glDrawElementsInstanced(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr, instances);
        else glDrawArraysInstanced(GL_TRIANGLES, 0, g->count, instances);
        ++_stats.gl_calls;
    };
    if (item.multimesh) {
        int n = item.multimesh->drawn_count();
        if (n <= 0) return false;
        const int* order = item.order_first >= 0 ? &_list.instance_order[size_t(item.order_first)] : nullptr;
        GlInstances* inst = upload(*item.multimesh, order, n);
        _state.vao = -1;  // building a VAO binds it
        GlInstances::Binding& binding = instanced_vao(*inst, *item.surface, *g);
        _bind_vao(binding.vao);
        if (item.runs_count == 0) {
            // An earlier draw in runs may have left the attributes at a later instance.
            if (binding.first != 0) {
                point_instances(inst->vbo, 0);
                binding.first = 0;
                // One buffer bind and four attribute pointers, as point_instances issues them.
                _stats.gl_calls += 5;
            }
            _set_front(item.flip_winding);
            draw(n);
            return true;
        }
        // One GL draw per run, because the front face cannot change within a draw. With runs of 5
        // and 3 instances, the second moves the pointers to byte 5 * 64 = 320 and draws 3.
        for (int r = 0; r < item.runs_count; ++r) {
            const InstanceRun& run = _list.runs[size_t(item.runs_first + r)];
            if (binding.first != run.first) {
                point_instances(inst->vbo, run.first);
                binding.first = run.first;
                _stats.gl_calls += 5;
            }
            _set_front(run.flip_winding);
            draw(run.count);
        }
    } else if (item.batch_count > 0) {
        if (g->batch_vao == 0) glGenVertexArrays(1, &g->batch_vao);
        if (g->batch_layout != g->layout) {
            glBindVertexArray(g->batch_vao);
            _state.vao = long(g->batch_vao);
            bind_surface_attributes(*g);
            enable_instances();
            g->batch_layout = g->layout;
            // Forces the pointers to be set below; enabling the instance attributes does not say
            // where they read from.
            g->batch_vbo = 0;
        }
        _bind_vao(g->batch_vao);
        // Renderers have a batch buffer each but may draw the same surface, so the buffer is
        // compared as well as the position.
        if (g->batch_vbo != _batch_vbo || g->batch_first != item.batch_first) {
            point_instances(_batch_vbo, item.batch_first);
            g->batch_vbo = _batch_vbo;
            g->batch_first = item.batch_first;
            _stats.gl_calls += 5;
        }
        _set_front(item.flip_winding);
        draw(item.batch_count);
    } else {
        // Joined items come this way too: their parts already lie in one surface, so no instancing
        // is involved.
        _bind_vao(g->vao);
        _set_front(item.flip_winding);
        if (g->indexed) glDrawElements(GL_TRIANGLES, g->count, GL_UNSIGNED_INT, nullptr);
        else glDrawArrays(GL_TRIANGLES, 0, g->count);
        ++_stats.gl_calls;
    }
    return true;
}

// Paints the sky with three vertices that read no arrays. It comes before the items and neither
// tests nor writes depth, so whatever is drawn later covers it.
void GlRenderer::_draw_sky() {
    const Environment& env = environment;
    Program& sky = _programs->sky;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    _state.cull = 0;
    // Marked unknown rather than opaque, so that the next _set_blend sets blending and the depth
    // mask together.
    _state.blend = -1;
    _use(sky);
    const int* u = sky.standard;
    Mat4 inv = (_list.projection * _list.view).inverse();
    int calls = set_matrix4(sky, u[U_INVERSE_VIEW_PROJECTION], inv) + set3f(sky, u[U_SKY_TOP], linear(env.sky_top)) +
                set3f(sky, u[U_SKY_HORIZON], linear(env.sky_horizon)) +
                set3f(sky, u[U_GROUND_HORIZON], linear(env.ground_horizon)) +
                set3f(sky, u[U_GROUND_BOTTOM], linear(env.ground_bottom)) +
                set3f(sky, u[U_SUN_DIRECTION], env.sun_direction.normalized()) +
                set3f(sky, u[U_SUN_COLOR], env.sun_enabled ? linear(env.sun_color, env.sun_energy) : Vec3{}) +
                set1f(sky, u[U_SUN_DISC], env.sun_enabled ? env.sun_disc : 1.0f) +
                set1f(sky, u[U_SKY_CURVE], env.drawn_sky_curve());
    _bind_vao(_sky_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    _stats.gl_calls += calls + 8;
}

void GlRenderer::_begin_pass(unsigned framebuffer, const Viewport& area, bool scissor, Color background) {
    // Other drawing may have changed GL since the last pass, so nothing remembered from it counts.
    _reset_state();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(area.x, area.y, area.width, area.height);
    // glClear ignores the viewport; the scissor is what keeps it inside this part of the output.
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x, area.y, area.width, area.height);
    }
    // Premultiplied, like everything drawn over it: a see-through background stays a valid
    // premultiplied picture for the canvas to show.
    float a = std::clamp(background.a, 0.0f, 1.0f);
    // White at alpha 0.25 clears to 0.25 in all four channels.
    glClearColor(background.r * a, background.g * a, background.b * a, a);
    // Clearing obeys the depth mask, so with writing off the old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
}

void GlRenderer::_end_pass() {
    // Leave the state as other drawing (the 2D canvas) expects GL's defaults.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glFrontFace(GL_CCW);
    _reset_state();
}

void GlRenderer::_draw_items(unsigned framebuffer, const Viewport& area, bool scissor) {
    _begin_pass(framebuffer, area, scissor, environment.background);
    if (environment.sky) _draw_sky();
    _upload_batches();

    for (const DrawItem& item : _list.opaque) {
        _set_blend(int(Blend::Opaque));
        _draw(item);
    }
    // The opaque depths are complete by now, so the depth test drops what lies behind them.
    for (const DrawItem& item : _list.transparent) {
        _set_blend(int(item.material->blend));
        _draw(item);
    }
    _end_pass();
}

// Gathers the scene and draws it into the target, or the default framebuffer when there is none.
// With a render scale or multisampling in effect it draws into _offscreen first and copies the
// result over. The list is built before the checks for a working renderer and a non-empty view, so
// it is gathered even when nothing is drawn.
RenderStats GlRenderer::render_viewport(Node& root, const Camera& camera, const Viewport& viewport, int width,
                                        int height, RenderTarget* target) {
    Viewport v = clip_viewport(viewport, width, height);
    _build(root, camera, v.width, v.height);
    _frame = next_frame();
    // Pixels of the view on the output, also when drawing into the smaller render-scale target.
    _viewport[0] = v.width;
    _viewport[1] = v.height;
    if (!_ok || v.width <= 0 || v.height <= 0) return _stats;
    GLuint out = target ? target->framebuffer() : 0;
    // GL counts rows from the bottom.
    Viewport area{v.x, height - v.y - v.height, v.width, v.height};
    // A view that fills the output needs no scissor, while a smaller one must not clear what
    // surrounds it.
    bool whole = v.width == width && v.height == height;
    // A multisampled target cannot receive a blit: it is drawn directly, at its own size.
    bool multisampled = target && target->samples() > 1;
    int samples = multisampled ? 0 : msaa_samples();
    bool scaled = _render_scale < 0.999f && !multisampled;
    if (scaled || samples > 1) {
        // An 801 pixel wide view at scale 0.5 gives 400.5, rounded to 401; the lower limit of 1
        // keeps a tiny view from rounding to an empty target.
        int sw = scaled ? std::max(1, int(std::lround(float(v.width) * _render_scale))) : v.width;
        int sh = scaled ? std::max(1, int(std::lround(float(v.height) * _render_scale))) : v.height;
        int want = std::max(samples, 1);
        // The target is kept from frame to frame and remade when its size or sample count no
        // longer fits.
        if (!_offscreen || _offscreen->width() != sw || _offscreen->height() != sh || _offscreen->samples() != want)
            _offscreen = std::make_unique<RenderTarget>(sw, sh, want);
        // If the target could not be made, control falls through to drawing straight into the
        // output at full size.
        if (_offscreen->ok()) {
            _draw_items(_offscreen->framebuffer(), {0, 0, sw, sh}, false);
            _offscreen->resolve();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, _offscreen->resolved_framebuffer());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, out);
            // A change of size is smoothed by linear filtering; at equal size, nearest copies
            // pixel for pixel.
            glBlitFramebuffer(0, 0, sw, sh, area.x, area.y, area.x + area.width, area.y + area.height,
                              GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
            // Brings the read and draw bindings, split for the copy, back to the output.
            glBindFramebuffer(GL_FRAMEBUFFER, out);
            return _stats;
        }
    }
    _draw_items(out, area, !whole);
    if (multisampled) target->resolve();
    return _stats;
}

// Draws one sample of each combination of program, blend, cull and winding found under root into a
// tiny target, so that compiling does not fall into a visible frame. Returns how many were drawn.
// The draw list, the statistics, the framebuffer binding and the viewport are put back afterwards.
int GlRenderer::warm_up(Node& root) {
    if (!_ok) return 0;
    struct Variant {
        const Surface* surface;
        const Material* material;
        bool instanced;
        bool flip;
        bool joined;
    };
    std::vector<Variant> variants;
    std::vector<std::array<uint64_t, 5>> seen;  // program, flags, blend, cull, winding
    // Keeps the first surface met for a key. Materials that differ in other values, such as
    // colour, share a variant, since those are mere uniforms.
    auto add = [&](const Surface& s, const Material* m, bool instanced, bool flip, bool joined = false) {
        if (s.positions.empty()) return;
        std::array<uint64_t, 5> key{m->shader ? m->shader->id : 0, uint64_t(program_flags(*m, instanced, joined)),
                                    uint64_t(m->blend), uint64_t(m->cull), uint64_t(flip)};
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
        seen.push_back(key);
        variants.push_back({&s, m, instanced, flip, joined});
    };
    auto walk = [&](auto& self, Node& node, const Transform& parent) -> void {
        Transform world = parent * node.transform;
        // A scale of (-1, 1, 1) gives a negative determinant and reverses the winding; mirroring
        // along two axes cancels out.
        bool flip = world.basis.determinant() < 0.0f;
        if (auto* mn = dynamic_cast<MeshNode*>(&node); mn && mn->mesh) {
            for (int i = 0; i < mn->mesh->surface_count(); ++i) {
                const Surface& s = mn->mesh->surface(i);
                const Material* m = DrawList::material_for(s, mn->material_override);
                add(s, m, false, flip);
                // The automatic batch draws opaque standard-vertex surfaces instanced.
                if (auto_batch && !m->transparent() && (!m->shader || m->shader->vertex.empty())) {
                    add(s, m, true, flip);
                    // Joined draws wind their mirrored parts back: always the unmirrored winding.
                    if (m->join) add(s, m, false, false, true);
                }
            }
        } else if (auto* mm = dynamic_cast<MultiMeshNode*>(&node); mm && mm->multimesh && mm->multimesh->mesh) {
            const MultiMesh& multi = *mm->multimesh;
            for (int i = 0; i < multi.mesh->surface_count(); ++i) {
                const Surface& s = multi.mesh->surface(i);
                const Material* m = DrawList::material_for(s, mm->material_override);
                // A mirrored instance under a mirrored node winds the usual way again, hence !flip
                // for those. A multimesh that draws both kinds adds two variants.
                if (multi.mirrored_count() < multi.drawn_count()) add(s, m, true, flip);
                if (multi.mirrored_count() > 0) add(s, m, true, !flip);
            }
        }
        for (const auto& c : node.children()) self(self, *c, world);
    };
    // When root is part of a larger tree, a mirror above it affects the winding too, so the walk
    // starts from the parent's global transform.
    walk(walk, root, root.parent() ? root.parent()->global_transform() : Transform{});
    if (variants.empty()) return 0;

    // A tiny picture with the main view's sampling: pipelines depend on it too.
    int samples = std::max(msaa_samples(), 1);
    if (!_warm_target || _warm_target->samples() != samples) _warm_target = std::make_unique<RenderTarget>(4, 4, samples);
    if (!_warm_target->ok()) return 0;
    GLint previous_fb = 0, previous_viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fb);
    glGetIntegerv(GL_VIEWPORT, previous_viewport);

    DrawList saved;
    // _draw reads its batches, parts and camera from _list, so a small list stands in for it;
    // swapping sets the real one aside without copying it.
    std::swap(saved, _list);
    RenderStats saved_stats = _stats;
    // A number of its own makes the programs take this list's camera now, and the next real
    // frame's number makes them take the right one again.
    _frame = next_frame();
    // One instance in front of the camera for the instanced variants.
    _list.batch_transforms.push_back(Transform::at({0, 0, -2}));
    // And one part for the joined variants (a surface without part names reads part 0).
    _list.joined_transforms.push_back(Transform::at({0, 0, -2}));
    _list.projection = Camera{}.projection_matrix(1.0f);
    _begin_pass(_warm_target->framebuffer(), {0, 0, 4, 4}, false, Color{0, 0, 0, 0});
    _upload_batches();
    int drawn = 0;
    for (const Variant& v : variants) {
        DrawItem item;
        item.surface = v.surface;
        item.material = v.material;
        item.world = Transform::at({0, 0, -2});
        item.flip_winding = v.flip;
        if (v.instanced) {
            // The batch transform places this variant, so the item's own stays the identity.
            item.world = Transform{};
            item.batch_first = 0;
            item.batch_count = 1;
        } else if (v.joined) {
            item.world = Transform{};
            item.joined_first = 0;
            item.joined_count = 1;
        }
        _set_blend(int(v.material->blend));
        if (_draw(item)) ++drawn;
    }
    _end_pass();
    _warm_target->resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous_fb));
    glViewport(previous_viewport[0], previous_viewport[1], previous_viewport[2], previous_viewport[3]);
    // Returns the real list and figures, so that warming up does not show in the frame statistics.
    std::swap(saved, _list);
    _stats = saved_stats;
    return drawn;
}

}  // namespace engine
