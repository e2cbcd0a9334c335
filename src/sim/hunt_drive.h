#pragma once
// Five short scripted hunt scenes for offline play, each teaching one rule of the hunt: hold a
// road series until you are wanted, chase three leaders, ram a demolition leader against a wall,
// take revenge, and a free drive. The hunt rules run unchanged; the scripted rivals are cars of
// player type whose inputs this class makes up every step.
//
// The client makes a new room for every (re)start of a scene, calls `stage_scene` once and
// `advance` every step. Until the player first presses gas or brake the room stands still.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "sim/hunt.h"

namespace sim {

class HuntDrive : public Hunt {
public:
    static constexpr int SCENES = 5;
    static constexpr std::array<std::string_view, SCENES> SLUGS{"series", "chase", "mill", "revenge", "free"};
    static constexpr std::array<std::string_view, SCENES> NAMES{"Серия", "Погоня", "Таран", "Реванш", "Свобода"};
    static constexpr std::array<std::string_view, SCENES> CARS{
        "19,333,2,33,33", "12,333,3,223,333", "52,333,2,33,33", "19,333,2,33,33", "19,333,2,33,33"};

    HuntDrive() = default;

    // Stages scene idx (clamped to 0..4) and answers the join spec the player's car joined with:
    // that of the custom build code in scene 4 when it decodes, else of the scene's own build.
    // Nothing when neither decodes (this class alone decodes none, see `_build`); the player then
    // joins with the room's default car.
    std::optional<JoinSpec> stage_scene(int idx, const std::string& custom = {});
    // One offline step with the player's controls.
    void advance(double dt, const Input& cmd);
    // Places one scripted rival.
    void _rival(int slot, int kind, double d, double lane, double speed);

    // The join spec of a build code's profile; nothing when the code does not decode. A build
    // code decodes into a profile, which sim cannot reach: loaner::HuntScenes answers it.
    virtual std::optional<JoinSpec> _build(std::string_view code);
};

}  // namespace sim
