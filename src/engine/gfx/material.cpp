/*
 * Looks up named parameters and builds preset materials; each preset call makes a new object, so
 * changing one leaves the others alone.
 */
#include "engine/gfx/material.h"

namespace engine {

// The pointer leads into the map and stays valid while other names are added.
const ParamValue* Material::param(const std::string& name) const {
    auto it = _params.find(name);
    return it == _params.end() ? nullptr : &it->second;
}

std::shared_ptr<Material> Material::lit() { return std::make_shared<Material>(); }

std::shared_ptr<Material> Material::unlit() {
    auto m = std::make_shared<Material>();
    m->shading = Shading::Unlit;
    return m;
}

std::shared_ptr<Material> Material::additive() {
    auto m = std::make_shared<Material>();
    m->shading = Shading::Unlit;
    m->blend = Blend::Additive;
    m->cull = Cull::Disabled;
    return m;
}

}  // namespace engine
