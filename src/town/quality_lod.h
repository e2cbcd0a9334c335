#pragma once
// The low-detail variant of a storey for distant drawing: the same builder with single outward
// faces for trim and wall pieces, small trim dropped, one slab for a floor or deck and no
// furniture, with the same vertex tags. Also the low-detail tree.

#include <memory>

#include "town/block.h"

namespace art {

class QualityLod : public Block {
public:
    // Trunk and crown of a tree look (variant mod 4), with the kit's shared material.
    static std::shared_ptr<engine::Mesh> tree(int variant);

    void _floor() override;
    void _deck() override;
    bool _interior_detail() const override { return false; }
    void _clad(Vec3 p, Vec3 size, Color col, const Basis& axes, Vec3 axis) override;
    void _beam(Color col, float u, float y, float d, float width, float height, float thickness,
               float roll = 0.0f) override;

private:
    // The face of a box of size at p that lies along axis `along` (one of axes), facing that way.
    void _outer_face(Vec3 centre, Vec3 span_a, Vec3 span_b, Vec3 normal, Color col);
};

}  // namespace art
