#pragma once
// How long the chase camera's arm may be before a building or a tree stands in the way, on the
// ground plane: every site is a box in its own frame, and a ruin blocks in proportion to how far
// its rebuild has come. A full query also says how far the car stands under a tree crown and to
// which side the camera had better swing.

#include <vector>

#include "sim/map.h"
#include "sim/vec.h"

namespace art {

// One site as the arm sees it.
struct ArmSite {
    sim::Vec2 pos;
    double yaw = 0.0;
    bool tree = false;
    sim::Vec2 camera_half;  // half extents of the blocking box
};

class CameraArm {
public:
    virtual ~CameraArm() = default;

    double canopy = 0.0;       // 0..1, how far the car stands under a tree crown
    double canopy_side = 0.0;  // -1..1, how strongly and to which side to swing away from a tree

    std::vector<ArmSite> sites;  // in the order of the frame state's site list

    // The blocking box of a site; tree_extent is the larger absolute bound of the tree's prop mesh
    // (unscaled), read for trees only.
    static sim::Vec2 camera_half(const sim::Site& h, double tree_extent = 0.0);
    // Takes the sites of a layout; tree_extent as above, for every tree.
    void setup(const std::vector<sim::Site>& houses, double tree_extent);

    // The allowed length of the arm from origin (the car's ground point) along arm, between 0 and
    // the arm's length. A low query keeps canopy and canopy_side and sees trees as trunks only; a
    // walls-only query ignores trees. houses is read by index for sites this view knows only.
    virtual double arm_length(sim::Vec2 origin, sim::Vec2 arm, const std::vector<sim::Site>& houses,
                              bool low = false, bool walls_only = false);

    // Where an arm from o along the unit direction d (both in the box's frame) enters a box of
    // half extents e, eased back to L as the arm's line clears the box by up to 2 m.
    static double _arm_entry(sim::Vec2 o, sim::Vec2 d, sim::Vec2 e, double L);

    std::vector<int> _arm_near;  // sites near _arm_origin
    sim::Vec2 _arm_origin;
    double _arm_radius = -1.0;
};

}  // namespace art
