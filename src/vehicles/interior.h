#pragma once
// The garage's cabin view: while the player looks into the cabin, the own car's node shows a
// cut-away cabin of its kind (floor, dashboard, seats, steering wheel) in place of everything else
// it carries, and the garage camera aims at the cabin's focus from the cabin's own distance.
//
// The cabin hangs under the car's kit as "Interior" and stays there, hidden, after the view ends,
// to be found again by name. The car node may be freed while it is inspected (the own car's actor
// is replaced): the view never touches a node it can no longer find under the stage.

#include <map>
#include <memory>
#include <vector>

#include "mesh/shapes.h"
#include "engine/gfx/node.h"

namespace art {

class Interior {
public:
    static constexpr Color DARK = Color::hex(0x152436);
    static constexpr Color MAT = Color::hex(0x293f59);
    static constexpr Color GLOW = Color::hex(0x5af9df);
    static constexpr Color OTHER = Color::hex(0xffc042);  // the tint of kinds outside the fleet

    struct Model {
        std::shared_ptr<engine::Mesh> mesh;
        Vec3 focus;
        float distance = 0.0f;
    };
    // The cabin of a kind, built on first use and kept for the program's life.
    static const Model& model(int kind);
    // Draws the cabin of a kind into m and gives its focus and camera distance.
    static void build(Shapes& m, int kind, Vec3& focus, float& distance);

    // Every rendered frame while the cabin view is on, after the kit's own step: the own car's
    // node and kind. A car without a kit is not inspected.
    void inspect(engine::Node* car, int kind);
    // Ends the view: shows again what it hid.
    void rest();

    Vec3 focus;
    float distance = 0.0f;
    engine::Node* _kit = nullptr;    // the kit under inspection
    engine::Node* _panel = nullptr;  // its "Interior" node
    std::vector<engine::Node*> _hidden;

private:
    // The inspected kit's car, and the node that car hung under when taken, to tell whether
    // they still exist.
    engine::Node* _car = nullptr;
    engine::Node* _stage = nullptr;
    bool _alive() const;
    static std::map<int, Model>& _models();
};

}  // namespace art
