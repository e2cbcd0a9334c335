#pragma once
// A rocket blast near the own car, drawn by the stage frame by frame, natively and in the browser
// build: the camera's vertical view offset and what the renderer's view matrix makes of it.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/renderer.h"
#include "net/wire.h"
#include "stage/view.h"

namespace kick_scene {

constexpr double DT = 1.0 / 60.0;
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// A frame state of 44 records in which all but the own slot 0 are parked, with no sites.
net::wire::FrameState alone();

struct Scene {
    net::wire::FrameState state;
    std::unique_ptr<View> stage;
    sim::Pulse blast;
};

// The stage on this renderer with the own car on the road (on foot when walking) and one rocket
// impact `distance` m ahead and to the right of it, listed in every frame from the first; assets_dir holds
// scenery/meshes/ (a folder without them draws the valley without props).
std::unique_ptr<Scene> build(engine::Renderer& renderer, const std::string& assets_dir, double distance,
                             bool walking = false);

struct Sample {
    double age = 0.0;         // the blast's age once the frame is drawn, s
    double offset = 0.0;      // the camera's vertical view offset, m
    double view_shift = 0.0;  // how far up the frame's view matrix moved the eye from the camera node, m
};
// One frame of DT drawn by the stage and then by the renderer (into target when given).
Sample frame(Scene& scene, engine::Renderer& renderer, engine::RenderTarget* target = nullptr);

// The offset the stage is to give a blast of this age at this ground distance from the car.
double expected(double age, double distance);

// The cases (full strength within 1 m, halved at 5 m, none past 9 m, none on foot), each drawn
// for 0.3 s: one line per frame whose offset or view matrix is wrong.
std::vector<std::string> check(engine::Renderer& renderer, const std::string& assets_dir);

}  // namespace kick_scene
