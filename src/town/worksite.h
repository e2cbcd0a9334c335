#pragma once
// The pieces of a site under work: a tree's mesh cut into the chunks that fly apart when it is
// felled, the rubble heap of each site kind, and the two parts of the work-target marker (the
// dashed ground ring and the badge). Stateless builders; callers keep what they ask for.

#include <memory>
#include <string_view>
#include <vector>

#include "mesh/shapes.h"

namespace art {

// One chunk: its mesh and its pivot, a point in the frame of the mesh that was cut.
struct Chunk {
    std::shared_ptr<engine::Mesh> mesh;
    Vec3 pivot;
};

class Worksite {
public:
    static constexpr Color NAVY = Color::hex(0x152742);
    static constexpr Color SAND = Color::hex(0xd1b48d);
    static constexpr Color BRICK = Color::hex(0xb85635);
    static constexpr Color STONE = Color::hex(0x92969c);
    static constexpr Color BEAM = Color::hex(0x75412c);
    static constexpr Color MINT = Color::hex(0x21f2be);   // repair
    static constexpr Color AMBER = Color::hex(0xff9d25);  // demolish

    // Up to six chunks of the mesh's first surface: three sectors of 120 deg about the vertical
    // axis, each split at 59 % of the mesh's height, in bin order; empty bins give no entry. A mesh
    // without indexed triangles gives none; triangles with an index out of range are left out.
    static std::vector<Chunk> split(const engine::Mesh& mesh, bool tree = true);
    // The rubble heap of a site kind ("tree", "house", "barn", "mill", "station"); null for any
    // other word. The same kind always gives the same heap.
    static std::shared_ptr<engine::Mesh> ruins(std::string_view kind);
    // The dashed ground ring of radius 1.
    static std::shared_ptr<engine::Mesh> ring(bool repair);
    // The badge, facing +z.
    static std::shared_ptr<engine::Mesh> marker(bool repair);
};

}  // namespace art
