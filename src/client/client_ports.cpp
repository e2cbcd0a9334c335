/*
 * Tracks which keys are held from press and release events, and works out the driving controls
 * from that set and the last view whenever they are asked for.
 */
#include "client_ports.h"

#include "sim/fleet.h"

bool BasicHud::input(const engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    if (e.type == T::FocusLost) {
        // A key let go while the window lacks focus may send no release here, and would stay held.
        _clear_input();
        return false;
    }
    if (e.type != T::Key || e.repeat || !input_enabled) return false;
    if (e.pressed) _held.insert(e.code);
    else _held.erase(e.code);
    return true;
}

HudControls BasicHud::controls() {
    HudControls c;
    using K = engine::Key;
    if (!input_enabled || _view.garage || exit_prompt) return c;
    const bool left = _down(K::A) || _down(K::Left), right = _down(K::D) || _down(K::Right);
    // Opposite keys cancel: right alone gives 1, both give 1 - 1 = 0.
    c.steer = (right ? 1 : 0) - (left ? 1 : 0);
    c.gas = _down(K::W) || _down(K::Up);
    c.brake = _down(K::S) || _down(K::Down);
    const bool shift = _down(K::LeftShift) || _down(K::RightShift);
    c.jump = shift && !_view.walk && sim::fleet::can_jump(_view.kind);
    c.fire = _view.walk && _view.can_fire && _down(K::Space);
    c.reset = !_view.walk && (_view.stunt || _view.test_drive) && _down(K::R);
    return c;
}
