#pragma once
// Weapon stills and strips: for every weapon class a still of the weapon at rest and a sheet of
// 24 animation frames in which it fires (recoil, muzzle flash, glint, streak or rocket), drawn
// with the game's own models on the off-screen studio and written as WebP.

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tools::render_modules {

inline constexpr int STILL_WIDTH = 480, STILL_HEIGHT = 280;
inline constexpr int FRAME_WIDTH = 384, FRAME_HEIGHT = 224;
inline constexpr int GRID_COLUMNS = 6, GRID_ROWS = 4;
inline constexpr int FRAMES = GRID_COLUMNS * GRID_ROWS;
inline constexpr int FPS = 16;
inline constexpr float STILL_QUALITY = 89.0f;
inline constexpr float STRIP_QUALITY = 51.0f;

// A weapon class: its name in file names and the frames it fires on.
struct Pulse {
    std::string_view slug;
    std::vector<int> frames;
};
// In render order.
const std::vector<Pulse>& PULSES();

// The frame's place in the motion: 0 at rest, easing in over the first two frames and out after
// the slug's last shot.
double motion(const Pulse& pulse, int frame);
// Frames since the last firing frame at or before this one; 100 when there is none.
int since_shot(const Pulse& pulse, int frame);

// The program: the output folder, then optionally the slugs to render. Lines to out, errors to err.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tools::render_modules
