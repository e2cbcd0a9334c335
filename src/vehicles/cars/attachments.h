#pragma once
// The working equipment of a scene-built vehicle: named tool pieces directly under the body node
// (a ladder, a plough, a crane, a bucket arm). The rig remembers each piece's rest transform when
// the vehicle is built, puts them back on request and re-poses one piece by a turn about a pivot
// plus a shift, always from its rest transform. Body coordinates: x right, y up, -z forward.

#include <map>
#include <string>
#include <vector>

#include "engine/gfx/mesh_node.h"
#include "engine/core/vec.h"

namespace cars {

class Attachments {
public:
    // Rig kind -> the names of its tool parts.
    static const std::map<int, std::vector<std::string>>& TOOLS();

    // Looks the kind's parts up under body and records their rest transforms. A missing or
    // non-mesh part is left out (the scene is at fault), so it is never posed.
    Attachments(engine::Node& body, int kind);

    void reset();
    // The part's rest transform followed by q -> basis (q - pivot) + pivot + shift; nothing for
    // a name the rig does not hold.
    void _around(const std::string& label, engine::Vec3 pivot, const engine::Basis& basis,
                 engine::Vec3 shift = {});

    engine::Node* body = nullptr;
    int kind = 0;
    std::map<std::string, engine::MeshNode*> parts;
    std::map<std::string, engine::Transform> home;
    engine::Vec3 tip;       // the tool's working point; zero until the arm is first drawn
    float radius = 0.42f;   // the working radius
};

}  // namespace cars
