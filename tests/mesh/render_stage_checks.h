#pragma once
// Small stages drawn straight into an output (an off-screen target natively, the page's canvas in
// the browser, where the default framebuffer and WebGL2's rules differ) and read back: warm-up
// before the first frame, mirrored, sorted and batched instances through the multisampled main
// view, multisampling switched at run time, a second stage in a viewport, and joined draws.

#include <string>
#include <vector>

#include "engine/gfx/gl_renderer.h"
#include "engine/gfx/image.h"
#include "engine/gfx/node.h"
#include "engine/gfx/render_target.h"

namespace stage_check {

// The output's pixels, rows top to bottom: the target's, or the current framebuffer 0's.
engine::Image read_output(engine::RenderTarget* target, int width, int height);

// A white unlit triangle with slanted edges, filling most of a 2 m orthographic view, under root.
void add_wedge(engine::Node& root);

// Needs an output of at least 128 x 64 pixels. One line per failed check.
std::vector<std::string> run(engine::GlRenderer& renderer, engine::RenderTarget* target, int width, int height);

}  // namespace stage_check
