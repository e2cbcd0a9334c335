#pragma once
// Spoken route hints of a career run's first 240 s of play: a ramp to the left, right or dead
// ahead, a house to knock down or a ruin to repair, and a few hints about the road series, the
// shop and the stunt lead. The memory lives in the career feed (`nav`), so a new feed starts
// with nothing heard; the hint is spoken through the crew voice, which may refuse it.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "net/career_feed.h"
#include "sim/map.h"
#include "sim/room.h"
#include "volley_port.h"

namespace engine {
class Camera;
}

namespace audio {

class Navigator {
public:
    static constexpr double WINDOW = 240.0;

    struct Hint {
        std::string_view key, clip, line;
    };
    static const std::array<Hint, 10>& HINTS();
    static const Hint* hint(std::string_view key);

    // One scan at most every 0.18 s of play; the chosen hint is spoken and shown for 2.7 s.
    // viewport: the visible size in pixels the camera draws into.
    static void update(const sim::Car& c, std::span<const sim::Site> houses, const engine::Camera* camera,
                       net::CareerFeed& feed, VoicePlayer* player, bool trial, int64_t wallet,
                       sim::Vec2 viewport = {1280, 720});
    // The key to speak, or "".
    static std::string pick(net::CareerNavigator& nav, const sim::Car& c, std::span<const sim::Site> houses,
                            const engine::Camera* camera, double played, const sim::RouteTips& tips,
                            sim::Vec2 viewport = {1280, 720});
    // -1 left, 0 ahead, 1 right, 9 not shown.
    static int side(const sim::Car& c, sim::Vec2 point, const engine::Camera* camera, double minimum,
                    sim::Vec2 viewport = {1280, 720});
    // No standing building centre within sqrt(22) m of the segment (the building `ignore` aside).
    static bool clear_path(sim::Vec2 start, sim::Vec2 point, std::span<const sim::Site> houses, int ignore = -1);
    // The ramp entries of the career set and the jump pads.
    static void build_ramps(net::CareerNavigator& nav, std::span<const sim::Site> houses);
};

}  // namespace audio
