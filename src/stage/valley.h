#pragma once
// The world ground the stage shows: the ring road of the world layout with its markings and
// kerbs, the verges and a large field, the pads and stars of the track, the stunt ramps beside
// some buildings, a fence ring, distant hills, clouds, balloons and flower patches, and a cheaper
// road for the lowest quality. It answers the rise of a car on a pad and the ground height under
// falling debris. Everything here is picture: the room keeps its own pads and ramps.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "net/wire.h"
#include "sim/map.h"
#include "track.h"

class Valley : public Track {
public:
    using MAP = sim::Map;  // the world layout; the stage reaches `paved` through it

    struct RampFootprint {
        engine::Vec2 lip;  // centre of the high end, on the ground
        engine::Vec2 out;  // from the building outward, along the ramp
        float span = 9.0f;
        float half = 2.46f;
        float height = 1.68f;
    };
    using Cell = std::pair<int, int>;

    Valley();

    // The career ramps: set from the build's tag or the "--career" user argument before build.
    bool career = false;
    // True when the user arguments ask for the career ramps.
    static bool career_wanted(const std::vector<std::string>& args);

    sim::Map layout;                        // its own copy of the site list
    std::vector<scenery::PropNode*> flowers;  // at most 150 patches
    std::vector<engine::MeshNode*> _full_track;  // 8 road and 8 verge chunks
    engine::Node* _compact_track = nullptr;
    engine::MeshNode* _field = nullptr;
    std::shared_ptr<engine::Material> _grass_shader;
    std::shared_ptr<engine::Material> _mobile_grass;
    std::map<Cell, std::vector<engine::Vec2>> _pad_cells;
    std::map<Cell, std::vector<std::shared_ptr<const RampFootprint>>> _ramp_cells;

    // Switches between the full road and the compact road (built on the first enabled call).
    void compact(bool enabled);
    // The pad rise under a car record; fills `d` and `x` of a record whose road position the
    // decoder left out, when detailed or when the car stands in a pad cell.
    double rise_for(net::wire::CarView& c, bool detailed);
    // Ground height under a 2D ground point (world x, z): pads near it and ramps in its cell.
    double debris_ground(engine::Vec2 p) const;

    static Cell cell_of(engine::Vec2 p);

protected:
    void _bake() override;
    void _road() override;
    void _pads() override;
    void _world() override;
    scenery::PropNode* _attach(engine::SurfaceBuilder& builder, bool shadows) override;

private:
    // Bend arrows of frame i on side k into the road builder.
    void _bend_chevrons(engine::SurfaceBuilder& builder, int i, float k);
    bool _street_mouth(int a, int b, float k) const;
    void _ramp(const sim::Ramp& r);
    void _build_compact();
};
