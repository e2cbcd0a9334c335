#pragma once
// The HUD a run calls for, the same on every platform: the career edition's shop HUD, a hunt
// scene's hunt layer (both over the plain HUD), else the plain HUD.

#include <functional>
#include <memory>

#include "client_mode.h"
#include "sim/vec.h"
#include "ui/hud.h"

class View;

// Hunt tags are placed with the stage's camera over a window of `window_size()` pixels (none
// while it has no size).
std::unique_ptr<ui::Hud> make_run_hud(const client::Start& chosen, View& stage, std::function<sim::Vec2()> window_size);
