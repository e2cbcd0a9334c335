#pragma once
// A fire fight staged for pictures and benchmarks: the stage over the valley with six vehicles
// whose riders aim and fire at each other, six soldiers on foot shooting, shots in flight from
// every gun, bullet contacts and a rocket impact. The stage draws the vehicles with their kits and
// seated riders; the fight moves their firing counters and takes the tracers from their muzzles.

#include <memory>
#include <string>
#include <vector>

#include "figures/rider_rig.h"
#include "net/wire.h"
#include "stage/view.h"

namespace firefight {

// The stage's kit of one fighting vehicle (none while the stage draws it without one).
struct Kit {
    int slot = 0;
    engine::Node* node = nullptr;
    std::vector<figures::Crew*> riders;
};

struct Scene {
    net::wire::FrameState state;
    std::unique_ptr<View> stage;
    std::vector<Kit> kits;
    // Frames drawn so far: each one advances the shots and the shot counters.
    int frame = 0;
};

// The stage on this renderer with the scene's frame state; own slot 0 on foot when walking.
std::unique_ptr<Scene> build(engine::Renderer& renderer, const std::string& assets_dir, int width, int height,
                             bool walking = false);
// One rendered frame: the shots move on, the riders fire, the stage draws the state.
void step(Scene& s, double dt);
// Places the stage's camera over the fight.
void overview(Scene& s);
// Ground point of the fight's centre.
sim::Vec2 centre();

}  // namespace firefight
