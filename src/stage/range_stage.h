#pragma once
// The range screen's 3D half: an orthographic camera, a sun, a dark apron and two lanes, each
// showing the shooter and the target of one range trial with their kits, wreck effects, thrown
// riders and shot tracers. The screen places each lane under one of its two windows; the stage
// works in the trial's own ground frame, shots flying toward +x.

#include <array>
#include <memory>
#include <vector>

#include "vehicles/wreck.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/environment.h"
#include "engine/gfx/mesh_node.h"
#include "engine/gfx/node.h"
#include "ui/range_tableau.h"

namespace art {
class Kit;
}
namespace figures {
class Tracers;
class Tumble;
}  // namespace figures

// What the stage keeps of one vehicle: the wreck effects' record plus the shots already played.
struct RangeActor : art::WreckActor {
    engine::Node* node = nullptr;  // the vehicle, `car` as a plain node
    int away = 0;                  // ejected-seat bits already thrown out
    int fired = 0;                 // shot counter already played
    int side_fired = 0;            // side-shot counter already played
};

class RangeStage : public engine::Node, public ui::RangeTableau {
public:
    static constexpr float ANGLE = 0.47f;        // the camera's downward tilt, rad
    static constexpr float DISTANCE = 38.0f;     // from the origin to the camera
    static constexpr float FAR = 150.0f;
    static constexpr float DROP = 0.88f;         // a lane's middle line below its window's centre, m
    static constexpr float SPAN = 15.48f;        // lane length window 0 holds at least, m
    static constexpr float DEPTH = 4.49f;        // projected depth it holds at least, m
    static constexpr uint32_t CORAL = 0xff9462;  // lane 0's accent, the factory card's edge
    static constexpr uint32_t TEAL = 0x4aedcd;   // lane 1's accent

    struct Lane {
        engine::Node* root = nullptr;
        std::array<RangeActor, 2> actors;  // shooter, then target
        figures::Tracers* tracers = nullptr;
        figures::Tumble* tumble = nullptr;
        art::Wreck* wreck = nullptr;
    };

    RangeStage();
    ~RangeStage() override;

    // The light the client draws the stage in while it is shown.
    engine::Environment env;
    engine::Camera* eye = nullptr;
    engine::MeshNode* apron = nullptr;
    std::array<Lane, 2> rows;
    // The viewport's visible height in pixels, for the tracers' streak width.
    float viewport_height = 720.0f;

    // Makes the camera, apron and lanes once (idempotent).
    void enter();

    void align(engine::Vec2 bounds, const std::array<engine::Rect, 2>& windows) override;
    void setup(std::array<sim::RangeTrial, 2>& trials) override;
    void advance(std::array<sim::RangeTrial, 2>& trials, double dt, bool snap = false) override;

    // Design units per metre of the last alignment.
    float scale() const { return _px; }
    // The lane marking of lane j (its accent at the edges).
    static std::shared_ptr<engine::Mesh> _marking(int j);

    void _build(Lane& lane, RangeActor& a, const sim::Car& c, bool shooter, const sim::RangeTrial& trial);
    void _animate(Lane& lane, RangeActor& a, const sim::Car& c, const sim::RangeTrial& trial, double dt, bool snap);

private:
    void _clear(Lane& lane);
    float _px = 1.0f;
};
