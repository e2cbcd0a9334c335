#pragma once
// How a surface is drawn: one lit vertex-colour material family with named parameters, unlit and
// additive variants, and custom shaders that read their own named uniforms.

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/vec.h"

namespace engine {

class Shader;
class Texture;

enum class Shading { Lit, Unlit };
enum class Blend { Opaque, Alpha, Additive };
enum class Cull { Back, Disabled };

// A texture parameter is bound to the sampler2D uniform of its name.
using ParamValue = std::variant<float, int, Vec2, Vec3, Vec4, Color, std::shared_ptr<Texture>>;

class Material {
public:
    Shading shading = Shading::Lit;
    Blend blend = Blend::Opaque;
    Cull cull = Cull::Back;
    // Multiplies the vertex colour; sRGB like it.
    Color albedo{1, 1, 1, 1};
    bool use_vertex_color = true;
    // Multiplies the colour too (sRGB like it), sampled at the first uv set; none when null.
    std::shared_ptr<Texture> albedo_texture;
    // Vertex and albedo colours are sRGB-encoded and turned linear before lighting; false takes them as linear.
    bool vertex_color_srgb = true;
    float roughness = 1.0f;
    float metallic = 0.0f;
    Color emission{0, 0, 0, 1};  // sRGB
    float emission_energy = 1.0f;
    bool receive_fog = true;
    // Opaque surfaces are sorted by it first, then by shader and material.
    int render_priority = 0;
    // A transparent instanced mesh draws its instances back to front (sorted every frame).
    bool sort_instances = false;
    // Small opaque meshes of this material that the frame draws singly may be joined, in world
    // space, into one draw (for many small meshes that share the material; the joined surface is
    // kept while the same parts are drawn).
    bool join = false;
    // The largest surface joined, in vertices; 0 takes the renderer's own (DrawList::JOIN_VERTICES).
    // More joins more, at the cost of a larger joined surface to rebuild when its parts change.
    int join_vertices = 0;
    // A custom program; its named uniforms come from the parameters below.
    std::shared_ptr<Shader> shader;

    void set_param(const std::string& name, ParamValue value) { _params[name] = value; }
    const ParamValue* param(const std::string& name) const;
    const std::map<std::string, ParamValue>& params() const { return _params; }

    bool transparent() const { return blend != Blend::Opaque; }

    static std::shared_ptr<Material> lit();
    static std::shared_ptr<Material> unlit();
    // Unlit, added onto what is behind it, double-sided: glows, flashes, beams.
    static std::shared_ptr<Material> additive();

private:
    std::map<std::string, ParamValue> _params;
};

}  // namespace engine
