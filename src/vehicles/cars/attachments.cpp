/*
 * Holds the table of tool names per rig kind, and poses those tools from the rest transforms the
 * constructor records.
 */
#include "vehicles/cars/attachments.h"

namespace cars {

const std::map<int, std::vector<std::string>>& Attachments::TOOLS() {
    static const std::map<int, std::vector<std::string>> table = {
        {0, {"Ladder"}},
        {38, {"Plow"}},
        {40, {"Tail"}},
        {41, {"Tail"}},
        {42, {"Tail"}},
        {53, {"Chute"}},
        {54, {"Equipment", "Boom", "Piston", "Cable", "Hook"}},
        {55, {"Equipment", "Boom", "Elbow", "Piston", "Cylinder", "Bucket"}},
        {56, {"Blade"}},
        {57, {"DrumFront", "DrumBack"}},
        {58, {"Forks"}},
        {59, {"Equipment", "Boom", "Piston", "Basket"}},
        {61, {"Equipment", "Auger"}},
        {63, {"Screed"}},
        {64, {"Boom", "Cable", "Hook"}},
        {67, {"Hopper"}},
        {68, {"Pump"}},
        {69, {"Brushes"}},
        {76, {"Hitch"}},
        {77, {"Reel"}},
    };
    return table;
}

Attachments::Attachments(engine::Node& body_node, int rig_kind) : body(&body_node), kind(rig_kind) {
    auto row = TOOLS().find(rig_kind);
    if (row == TOOLS().end()) return;
    for (const std::string& name : row->second) {
        auto* part = dynamic_cast<engine::MeshNode*>(body_node.child(name));
        if (!part) continue;
        // The pointer is borrowed from the body's tree, so the rig must not be used after that
        // body is freed.
        parts[name] = part;
        home[name] = part->transform;
    }
}

void Attachments::reset() {
    for (auto& [name, part] : parts) part->transform = home[name];
}

void Attachments::_around(const std::string& label, engine::Vec3 pivot, const engine::Basis& basis,
                          engine::Vec3 shift) {
    auto it = parts.find(label);
    if (it == parts.end()) return;
    // The origin term makes the turn leave the pivot in place. With pivot (0, 1, 0), no shift and
    // a quarter turn about x, basis * pivot is (0, 0, 1), so the origin is (0, 1, -1) and the
    // pivot maps back to (0, 1, 0).
    const engine::Transform turn{basis, pivot + shift - basis * pivot};
    // Starting from home and not from the current pose keeps repeated calls from adding up.
    it->second->transform = turn * home[label];
}

}  // namespace cars
