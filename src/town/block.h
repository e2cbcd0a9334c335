#pragma once
// The full-detail model of one storey of a building site (house, barn, mill or station): its floor
// or upper deck, its eight wall halves with door and window gaps, and on the top storey its top
// (gable roof, mill tower or station canopy). Every vertex carries a tag (section id, fragment) in
// the texture-coordinate channel, which the facade shader reads to break each wall half, the top
// and each piece of the top on its own. The mesh has no material: the town gives it the facade.

#include <memory>
#include <string>
#include <vector>

#include "mesh/shapes.h"
#include "sim/map.h"

namespace art {

class Block : public Shapes {
public:
    static constexpr Color WHITE = Color::hex(0xfff3d9);
    static constexpr Color SLATE = Color::hex(0x223548);
    static constexpr Color GOLD = Color::hex(0xffad30);
    static constexpr Color WOOD = Color::hex(0x855136);
    static constexpr Color CYAN = Color::hex(0x4fd9ec);
    // A disc lying flat: its depth runs upward and its tip rim is the upper one.
    static const Basis FLAT;

    // Section ids of the tags besides the wall halves 0..7.
    static constexpr int TOP = 8;
    static constexpr int FLOOR = 9;

    struct Colors {
        Color wall, trim, roof;
    };
    // The storey colours of a kind and look variant (any integer; taken mod 4).
    static Colors colors(const std::string& kind, int variant);

    sim::Vec2 half;
    Color wall, trim, roof;
    std::string kind;
    std::vector<engine::Vec2> _tags;  // parallel to _vertices
    Basis _side;                      // the wall frame being built
    float _edge = 0.0f;               // its centre line's distance from the middle
    bool _upper = false;

    // One storey of h: an upper storey when storey is true; the top is left off when h has the key
    // `upper` (a storey stands on it). Use a fresh builder for each mesh.
    std::shared_ptr<engine::Mesh> make(const sim::Site& h, bool storey = false);

    // Tags every vertex added since the previous call.
    void _mark(int id, int fragment = 0);

    // Steps the low-detail variant replaces.
    virtual void _floor();
    virtual void _deck();
    virtual bool _interior_detail() const { return true; }
    // A trim box; axis names the face the low-detail variant keeps.
    virtual void _clad(Vec3 p, Vec3 size, Color col, const Basis& axes, Vec3 axis);
    // A wall piece in the current wall frame: centred at (u, y, edge + d), width along the wall,
    // height upward, thickness outward, rolled about the outward axis.
    virtual void _beam(Color col, float u, float y, float d, float width, float height, float thickness,
                       float roll = 0.0f);

    void _panel(int i);
    void _loft();
    void _mill();
    void _station();
};

}  // namespace art
