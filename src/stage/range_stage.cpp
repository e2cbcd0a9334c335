/*
 * Draws two range trials side by side from simulation state handed in on each call. enter makes
 * the scene once; align takes one scale from window 0 and moves each lane root under its window.
 * setup empties the lanes, builds a shooter and a target in each and poses them with a snapped
 * advance; later advance calls carry the trials' state into the vehicles, wrecks, thrown riders
 * and tracers. Inside a lane, positions are the trial's own, so only the lane root knows where the
 * lane lies on screen.
 */
#include "stage/range_stage.h"

#include <algorithm>
#include <cmath>

#include "vehicles/kit.h"
#include "vehicles/motor.h"
#include "mesh/motor_form.h"
#include "vehicles/cars/car.h"
#include "figures/rider_rig.h"
#include "figures/tracers.h"
#include "figures/tumble.h"
#include "sim/fleet.h"
#include "sim/modules.h"

using engine::Basis;
using engine::Color;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float HALF_GAP = float(sim::RangeTrial::GAP / 2);  // each car's distance from the middle

Vec3 ground(sim::Vec2 p) { return {float(p.x), 0.0f, float(p.y)}; }

}  // namespace

RangeStage::RangeStage() : engine::Node("RangeStage") {
    // Down, toward +x and away from the camera.
    env.sky = false;
    env.background = Color::hex(0x101f32);
    env.sun_enabled = true;
    env.sun_direction = Vec3{-0.34f, 0.86f, 0.38f};
    env.sun_energy = 1.36f;
    env.ambient_color = Color::hex(0xdfe8ff);
    env.ambient_energy = 0.45f;
    env.fog_enabled = false;
}

RangeStage::~RangeStage() = default;

// The camera pointer doubles as the done flag, and the camera is made before the lanes because
// each lane's tracers are handed it.
void RangeStage::enter() {
    if (eye) return;
    // The lanes' kits seat the drawn riders.
    figures::seat_riders();
    eye = add<engine::Camera>("Eye");
    eye->projection = engine::Projection::Orthographic;
    eye->far = FAR;
    // Tilting down by ANGLE and standing DISTANCE back along that same slope (17.2 m up, 33.9 m
    // behind) aims the view's centre at the origin, which align relies on when it measures windows
    // from the middle of the bounds.
    eye->transform = {Basis::rotation({1, 0, 0}, -ANGLE),
                      {0, DISTANCE * std::sin(ANGLE), DISTANCE * std::cos(ANGLE)}};
    art::Shapes floor;
    floor.box({0, -0.25f, 0}, {165, 0.32f, 210}, Color::hex(0x101f32));
    apron = art::Shapes::mount(*this, floor.finish(), "Apron", 0);
    for (int j = 0; j < 2; ++j) {
        Lane& lane = rows[size_t(j)];
        lane.root = add<engine::Node>(j == 0 ? "Lane0" : "Lane1");
        art::Shapes::mount(*lane.root, _marking(j), "Line", 0);
        lane.wreck = lane.root->add<art::Wreck>();
        lane.wreck->compact = true;
        lane.wreck->ground_at = [](Vec2) { return 0.0f; };
        lane.tracers = lane.root->add<figures::Tracers>();
        lane.tracers->bench = true;
        lane.tracers->camera = eye;
        lane.tumble = lane.root->add<figures::Tumble>();
    }
}

std::shared_ptr<engine::Mesh> RangeStage::_marking(int j) {
    const Color accent = Color::hex(j == 0 ? CORAL : TEAL);
    const Color floor = Color::hex(0x293f54), faint = Color::hex(0x34506a), dash = Color::hex(0x46627c);
    art::MotorForm m;
    const float length = 30.0f, edge = 4.05f, y = 0.006f;
    m.box({0, -0.004f, 0}, {length, 0.01f, 8.52f}, floor);
    // Faint long and cross lines every 3 m.
    for (float z : {-2.0f, 2.0f}) m.beam({-length / 2, y, z}, {length / 2, y, z}, 0.035f, 0.004f, faint);
    for (float x = -length / 2 + 1.5f; x < length / 2; x += 3.0f)
        m.beam({x, y, -edge}, {x, y, edge}, 0.035f, 0.004f, faint);
    m.beam({-length / 2, y, 0}, {length / 2, y, 0}, 0.05f, 0.004f, faint);
    // The edges in the lane's accent, a row of dashes inside each.
    for (float side : {-1.0f, 1.0f}) {
        m.beam({-length / 2, y + 0.002f, side * edge}, {length / 2, y + 0.002f, side * edge}, 0.12f, 0.006f, accent);
        // Dashes of 0.7 m start every 1.6 m: the first at x = -14.5, the nineteenth at 14.3,
        // ending level with the lane's end at 15.
        for (float x = -length / 2 + 0.5f; x < length / 2; x += 1.6f)
            m.beam({x, y, side * (edge - 0.45f)}, {x + 0.7f, y, side * (edge - 0.45f)}, 0.08f, 0.004f, dash);
    }
    // Corner marks round the target's place.
    const float cx = HALF_GAP, hx = 3.0f, hz = 1.75f, arm = 0.7f;
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            const Vec3 corner{cx + sx * hx, y + 0.003f, sz * hz};
            m.beam(corner, corner + Vec3{-sx * arm, 0, 0}, 0.1f, 0.006f, accent);
            m.beam(corner, corner + Vec3{0, 0, -sz * arm}, 0.1f, 0.006f, accent);
        }
    }
    // Three chevrons on the middle line between the cars, pointing at the target.
    for (int i = 0; i < 3; ++i) {
        const float x = -1.2f + 1.2f * float(i);
        m.beam({x - 0.35f, y + 0.003f, -0.4f}, {x + 0.15f, y + 0.003f, 0}, 0.11f, 0.006f, dash);
        m.beam({x - 0.35f, y + 0.003f, 0.4f}, {x + 0.15f, y + 0.003f, 0}, 0.11f, 0.006f, dash);
    }
    return m.finish();
}

// The tighter of the length and depth fits decides the scale for both lanes: a window 0 of 774 by
// 449 allows 50 and 100 units a metre, so 50 is used, and bounds 720 high then show 14.4 m.
void RangeStage::align(Vec2 bounds, const std::array<engine::Rect, 2>& windows) {
    enter();
    const engine::Rect& w0 = windows[0];
    const float px = std::min(w0.w / SPAN, w0.h / DEPTH);
    // The negated comparisons also catch NaN; an unusable size keeps the last camera size and lane
    // places.
    if (!(px > 0) || !std::isfinite(px) || !(bounds.x > 0) || !(bounds.y > 0)) return;
    _px = px;
    eye->size = bounds.y / px;
    for (int j = 0; j < 2; ++j) {
        const engine::Rect& w = windows[size_t(j)];
        const Vec2 c = w.centre();
        const float x = (c.x - bounds.x / 2) / px;
        // Ground depth appears shortened by sin(ANGLE), about 0.453, in this view, so the screen
        // offset is divided by it to give z. At 50 units a metre, a window centre 200 units above
        // the middle gives -4 + 0.88 = -3.12, and z = -6.89.
        const float z = ((c.y - bounds.y / 2) / px + DROP) / std::sin(ANGLE);
        rows[size_t(j)].root->transform.origin = {x, 0, z};
    }
}

// Empties a lane for the next trial. The wreck and tracers nodes are kept and reset, while the
// tumble node is replaced by a new one; enter must have run, since wreck and tracers are used
// without a check.
void RangeStage::_clear(Lane& lane) {
    for (RangeActor& a : lane.actors) {
        if (a.node) {
            a.node->visible = false;
            lane.root->remove_child(a.node);
        }
        // Drops the pointers to the removed vehicle and returns the played-shot and thrown-rider
        // records to zero; advance skips a lane whose nodes are null.
        a = RangeActor{};
    }
    if (lane.tumble) {
        lane.tumble->visible = false;
        lane.root->remove_child(lane.tumble);
    }
    lane.tumble = lane.root->add<figures::Tumble>();
    lane.wreck->advance(0, true, true);
    lane.tracers->reset();
}

void RangeStage::setup(std::array<sim::RangeTrial, 2>& trials) {
    enter();
    for (int j = 0; j < 2; ++j) {
        Lane& lane = rows[size_t(j)];
        _clear(lane);
        _build(lane, lane.actors[0], trials[size_t(j)].source, true, trials[size_t(j)]);
        _build(lane, lane.actors[1], trials[size_t(j)].target, false, trials[size_t(j)]);
    }
    // A snapped step of no time poses the new kits before they are aimed below, and records riders
    // already out without throwing them.
    advance(trials, 0, true);
    // The rider under test faces the target before its first shot; its shots keep the aim after.
    // Once it holds the gun out, it aims again from the muzzle, as its shots do: along the lane a
    // rider off the middle line would point past the target's side.
    for (int j = 0; j < 2; ++j) {
        const Lane& lane = rows[size_t(j)];
        const sim::RangeTrial& t = trials[size_t(j)];
        art::Kit* kit = lane.actors[0].kit;
        if (!kit || t.seat < 0 || size_t(t.seat) >= kit->_riders.size()) continue;
        art::Rider& rider = *kit->_riders[size_t(t.seat)];
        rider.pose(t.target.pos - t.source.pos);
        const Vec3 at = rider.flash_point();
        if (at.is_zero()) continue;
        // The muzzle is brought from world space into the lane's, where the trial's positions are.
        const Vec3 muzzle = lane.root->global_transform().inverse().xform(at);
        rider.pose(t.target.pos - sim::Vec2{muzzle.x, muzzle.z});
    }
}

void RangeStage::_build(Lane& lane, RangeActor& a, const sim::Car& c, bool shooter, const sim::RangeTrial& trial) {
    cars::Car* car = nullptr;
    if (sim::fleet::has(c.kind)) {
        auto* motor = lane.root->add<art::Motor>("Vehicle");
        motor->assemble(c.kind, c.levels);
        car = motor;
    } else {
        car = lane.root->add<cars::Car>("Vehicle");
        car->build(c.kind, false);
    }
    Basis turn = Basis::rotation({0, 1, 0}, float(c.yaw));
    // A hand-held weapon of the driver's seat is drawn on the driver's side facing the target.
    const bool hand = shooter && trial.seat == 0 &&
                      !sim::modules::remote(sim::modules::type_for(c.kind, 0, c.loadout[0]));
    // The mirror is multiplied on the right, so it swaps left and right in the car's own axes
    // before the yaw is applied; the kit and shadow, being children, flip with it.
    if (hand) turn = turn * Basis::from_scale({-1, 1, 1});
    car->transform = {turn, ground(c.pos)};
    auto* kit = car->add<art::Kit>();
    kit->slot = c.slot;
    kit->featured = shooter ? c.seat : -1;
    kit->setup(c.kind, c.levels, c.crew, std::vector<int>(c.loadout.begin(), c.loadout.end()));
    float width = 2.46f, length = 5.0f;
    if (sim::fleet::has(c.kind)) {
        const auto& spec = sim::fleet::get_car(c.kind);
        width = float(spec.width);
        length = float(spec.length);
    }
    art::Shapes shadow;
    shadow.oval({0, 0.023f, 0}, {0.63f * width, 0.014f, 0.534f * length}, Color::hex(0x142235), 18, 3);
    art::Shapes::mount(*car, shadow.finish(), "Shadow", 0);
    car->visibility_range_end = 0;
    a.car = car;
    a.node = car;
    a.kit = kit;
    a.mask = 0;
    a.away = 0;
    a.fired = 0;
}

// Bodies are animated before the tumble steps, so riders thrown in this call already move in it,
// and before the muzzles are read, so tracers start from the pose just set.
void RangeStage::advance(std::array<sim::RangeTrial, 2>& trials, double dt, bool snap) {
    if (!eye) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (int j = 0; j < 2; ++j) {
        Lane& lane = rows[size_t(j)];
        sim::RangeTrial& t = trials[size_t(j)];
        if (!lane.actors[0].node || !lane.actors[1].node) continue;
        lane.wreck->advance(float(dt), false, true);
        _animate(lane, lane.actors[0], t.source, t, dt, snap);
        _animate(lane, lane.actors[1], t.target, t, dt, snap);
        lane.tumble->advance(dt, {0, 0}, false, true);
        // Muzzles in lane coordinates, by shot id; remote modules fly from their pods.
        figures::Tracers::Origins origins;
        const Transform to_lane = lane.root->global_transform().inverse();
        for (const sim::Pulse& p : t.shots) {
            if (sim::modules::remote(p.module)) continue;
            const Vec3 at = lane.actors[0].kit->flash_point(p.seat, -1, p.id);
            if (at.is_zero()) continue;
            origins[p.id] = to_lane.xform(at);
        }
        lane.tracers->viewport_height = viewport_height;
        lane.tracers->render_lists(t.shots, t.impacts, t.bullet_contacts, -1, dt, false, origins);
    }
}

void RangeStage::_animate(Lane& lane, RangeActor& a, const sim::Car& c, const sim::RangeTrial& trial, double dt,
                          bool snap) {
    art::Kit& kit = *a.kit;
    if (auto* motor = dynamic_cast<art::Motor*>(a.car)) {
        motor->drive_pose(dt, 0, 0, false, 0, 0, false, c.mask, c.hit_part, c.hit_flash, snap);
        // The kit takes the body's transform, so the riders move with the body rather than with
        // the bare vehicle node.
        if (motor->_body) kit.transform = motor->_body->transform;
    } else {
        a.car->animate_car(dt, 0, 0, false);
    }
    lane.wreck->apply(a, c, 0, snap);
    kit.mount_state(c, lane.root->global_position());
    kit.secondary(c, a.side_fired, trial.shots, trial.cars);
    // ejected and away are bit masks by seat, and just the newly set bits throw a rider: ejected
    // 0b0101 with away 0b0001 launches seat 2 alone. A snap throws nobody.
    if (!snap && c.ejected != 0 && c.ejected != a.away) {
        const bool crash = c.core == 3;
        // Rider origins are in the kit's space; going from kit to vehicle to lane brings them into
        // the space of the tumble node, a child of the lane root.
        const Transform to_lane = a.node->transform * kit.transform;
        for (int i = 0; i < 4; ++i) {
            if (!((c.ejected >> i) & 1) || ((a.away >> i) & 1) || size_t(i) >= kit._riders.size()) continue;
            const float side = (i & 1) ? 1.0f : -1.0f;
            const Vec3 start = to_lane.xform(kit._riders[size_t(i)]->transform.origin + Vec3{0.4f * side, 0.39f, 0});
            // In a crash seats 0 and 1 go toward -x, seats 2 and 3 toward +x, and odd and even
            // seats part in z; otherwise the seats share one velocity.
            const Vec3 velocity = crash ? Vec3{i < 2 ? -3.48f : 1.65f, 3.54f + ((i & 1) ? 0.34f : 0.0f), -1.14f * side}
                                        : Vec3{1.7f, 3.55f, 1.58f};
            lane.tumble->launch(c.kind, i, start, velocity, c.yaw, true, true, crash);
        }
    }
    // Copied even on a snap, so riders out at that moment are not thrown on a later step, and a
    // seat whose bit was cleared can be thrown anew.
    a.away = c.ejected;
    kit.tick(float(dt), c.mask, c.wounds, {}, float(c.yaw), 0, 0, false, c.ejected, false, trial.cars);
    // Compared for difference, so a counter that moved by several since the last call still plays
    // one shot.
    if (c.fired != a.fired) {
        kit.shot(c.seat, trial.shots, trial.cars, false, std::nullopt, true);
        a.fired = c.fired;
    }
}
