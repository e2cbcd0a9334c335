#pragma once
// A camera-facing textured quad (a billboard): glows, halos, markers. Its size is in metres (world
// size, scaled with the node) or in pixels (fixed size: the same on screen at any distance). It is
// a mesh node with its own quad and material, so it draws, sorts and culls like any other; the
// turning toward the camera happens in its vertex stage. Unlit and alpha-blended unless changed
// through material().
//
// For culling its bounds are a box round the centre as wide as the size, read as metres even for
// a fixed-size sprite (generous at the distances where a pixel is smaller than a metre).

#include <memory>

#include "engine/gfx/material.h"
#include "engine/gfx/mesh_node.h"

namespace engine {

class Texture;

class Sprite : public MeshNode {
public:
    explicit Sprite(std::string name = {}, std::shared_ptr<Texture> texture = nullptr, Vec2 size = {1, 1},
                    bool fixed_size = false);

    Vec2 size() const { return _size; }
    void set_size(Vec2 size);
    bool fixed_size() const { return _fixed; }
    void set_fixed_size(bool fixed);
    const std::shared_ptr<Texture>& texture() const { return material().albedo_texture; }
    void set_texture(std::shared_ptr<Texture> texture) { material().albedo_texture = std::move(texture); }
    // Tint and opacity, times the texture (sRGB, straight alpha).
    Color modulate() const { return material().albedo; }
    void set_modulate(Color c) { material().albedo = c; }
    // This sprite's own material (blend, shading, fog, priority may be changed freely).
    Material& material() const { return *material_override; }

    // The shared program: the sprite vertex stage with the standard fragment stage.
    static std::shared_ptr<Shader> shader();

private:
    void _rebuild();
    Vec2 _size;
    bool _fixed = false;
};

}  // namespace engine
