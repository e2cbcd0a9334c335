#pragma once
// The minimal HUD and gunfire mixer the client runs with until the real ones are bound: a HUD
// that draws nothing and reads only the driving keys, and a mixer that plays no gunfire.

#include <set>

#include "engine/input/input.h"
#include "ui/hud_port.h"
#include "audio/volley_port.h"

class BasicHud : public HudPort {
public:
    bool input(const engine::InputEvent& event) override;
    void draw(engine::Canvas& /*canvas*/, int /*width*/, int /*height*/) override {}
    HudControls controls() override;
    void update_view(const HudView& view) override { _view = view; }
    void confirm_exit(bool show) override {
        _clear_input();
        exit_prompt = show;
    }
    void _clear_input() override { _held.clear(); }
    bool catalogue_open() const override { return false; }
    int catalogue_id() const override { return _view.kind; }
    void _press(std::string_view /*key*/) override {}

    // Updates seen so far (tests).
    const HudView& last_view() const { return _view; }

private:
    bool _down(engine::Key k) const { return _held.count(k) != 0; }
    std::set<engine::Key> _held;
    HudView _view;
};

class BasicVolley : public VolleyPort {
public:
    void reset() override { ++resets; }
    void preview(int /*tier*/, int /*code*/ = 0, int /*kind*/ = -1, int /*seat*/ = 0) override {}
    void range_end() override {}
    void range_mix(const std::array<sim::RangeTrial*, 2>& /*trials*/, double /*dt*/) override {}
    void sync(const net::wire::FrameState& /*state*/, double /*dt*/, bool /*garage*/, bool /*sound*/,
              const engine::Camera* /*camera*/, bool /*live_menu*/ = false) override {
        ++syncs;
    }

    int resets = 0;
    int syncs = 0;
};
