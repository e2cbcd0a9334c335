/*
 * Stages a repeatable fight by writing a frame state by hand and letting the stage draw it.
 * build() fills the slots, draws once and collects the kits and riders the stage made; step() then
 * derives shots, contacts and firing counters from the frame number, draws, and collects again.
 * The kit pointers belong to the stage and are refreshed after each draw. Nothing is random, so
 * equal steps give equal states.
 */
#include "firefight.h"

#include <cmath>

#include "vehicles/kit.h"
#include "figures/pose.h"
#include "sim/map.h"
#include "sim/seats.h"

namespace firefight {

namespace {

constexpr int KINDS[6] = {4, 30, 12, 20, 31, 14};
// Slots of the soldiers on foot; the render test loops over the same range, 36 to 41, so both must
// change together.
constexpr int WALKERS[6] = {36, 37, 38, 39, 40, 41};

// Point i of six, 60 degrees apart: i = 1 with radius 11 lies at about (5.5, 9.5) from the centre.
sim::Vec2 around(int i, double radius) {
    const double a = i * figures::TAU / 6.0;
    return centre() + sim::Vec2{radius * std::cos(a), radius * std::sin(a)};
}

// The simulation's ground plane is x and y; its y becomes the engine's z, and height goes into the
// engine's y.
engine::Vec3 at3(sim::Vec2 p, double h) { return {float(p.x), float(h), float(p.y)}; }

// The stage's kits of the fighting vehicles and their riders (an actor may be rebuilt).
void gather(Scene& s) {
    // An entry is added even when the stage has no kit for a slot, so kits always has six entries
    // and entry k stands for slot k + 1. step() indexes by that.
    s.kits.clear();
    for (int k = 0; k < 6; ++k) {
        Kit kit;
        kit.slot = k + 1;
        const Actor* a = size_t(kit.slot) < s.stage->cars.size() ? s.stage->cars[size_t(kit.slot)].get() : nullptr;
        if (a && a->kit) {
            kit.node = a->kit;
            // The cast is unchecked: it relies on the riders in these kits being figures::Crew.
            for (art::Rider* r : a->kit->_riders) kit.riders.push_back(static_cast<figures::Crew*>(r));
        }
        s.kits.push_back(kit);
    }
}

}  // namespace

sim::Vec2 centre() { return sim::Map::at(60.0, 0.0); }

std::unique_ptr<Scene> build(engine::Renderer& renderer, const std::string& assets_dir, int width, int height,
                             bool walking) {
    const sim::Map road;
    (void)road;
    auto s = std::make_unique<Scene>();
    s->state.id = 0;
    s->state.cars.resize(44);
    for (int i = 0; i < 44; ++i) {
        net::wire::CarView& c = s->state.cars[size_t(i)];
        c.slot = i;
        // Every slot starts parked; the own one, the six vehicles and the six soldiers are
        // released below.
        c.park = true;
    }
    net::wire::CarView& me = s->state.cars[0];
    me.park = false;
    me.kind = 4;
    me.pos = centre() + sim::Vec2{0, 14};
    if (walking) {
        me.walk = true;
        me.foot = centre() + sim::Vec2{0, 9};
        me.look = 0.0;
        me.mode = 1;
        me.tubes = 4;
        me.levels = {1, 1, 1, 2};
    }
    for (int k = 0; k < 6; ++k) {
        net::wire::CarView& c = s->state.cars[size_t(k + 1)];
        c.park = false;
        c.kind = KINDS[k];
        c.pos = around(k, 11.0);
        // The direction to the centre plus 1.2 rad, about 69 degrees. Vehicle 0 stands at (11, 0),
        // which gives 1.57 + 1.2 = 2.77.
        c.yaw = std::atan2(-(centre() - c.pos).x, -(centre() - c.pos).y) + 1.2;  // circling
        c.crew = std::max(0, sim::seats::capacity(c.kind) - 1);
        c.seats = sim::seats::capacity(c.kind);
    }
    for (int k = 0; k < 6; ++k) {
        net::wire::CarView& c = s->state.cars[size_t(WALKERS[k])];
        c.park = false;
        c.walk = true;
        c.foot = around(k, 5.0) + sim::Vec2{1.5, 0.5};
        c.look = k * 1.05;
        c.mode = k % 2;
        c.trooper = k >= 3;
        c.carrier = k == 5;
        c.tubes = 3;
        c.vest = k % 4;
    }
    s->stage = std::make_unique<View>(&renderer, assets_dir);
    s->stage->resize(width, height);
    s->stage->enter();
    s->stage->set_quality(4);
    // The stage draws the vehicles with their kits and riders; the fight reads them back.
    s->stage->draw_state(s->state, 1.0 / 60.0, false, 0.0, -1);
    gather(*s);
    return s;
}

void step(Scene& s, double dt) {
    ++s.frame;
    net::wire::FrameState& st = s.state;
    // The lists describe one frame, so they are emptied and rebuilt each time.
    st.shots.clear();
    st.bullet_contacts.clear();
    st.impacts.clear();
    // Numbering restarts every frame in the same order, so a shot keeps its id from frame to frame
    // as long as the rider counts stay the same.
    int id = 1;
    // Every rider fires at the next vehicle; every soldier at the vehicle before it.
    for (size_t k = 0; k < s.kits.size(); ++k) {
        const Kit& kit = s.kits[k];
        const net::wire::CarView& from = st.cars[size_t(kit.slot)];
        // The modulo closes the ring: the last vehicle aims at the first.
        const net::wire::CarView& to = st.cars[size_t(s.kits[(k + 1) % s.kits.size()].slot)];
        const sim::Vec2 d = to.pos - from.pos;
        // Neighbours on the ring are 11 apart, so the division never meets a zero length.
        const sim::Vec2 dir = d * (1.0 / d.length());
        net::wire::CarView& shooter = st.cars[size_t(kit.slot)];
        int firing = 0;
        for (size_t i = 0; i < kit.riders.size(); ++i) {
            const figures::Crew& r = *kit.riders[i];
            sim::Pulse p;
            p.id = id++;
            p.owner = kit.slot;
            p.seat = int(i);
            p.module = r._code;
            p.dir = dir;
            // Moves 0.9 a frame, with seats 2.5 apart, and wraps between 1.5 from the shooter and
            // 0.5 short of the target. At distance 11, frame 12, seat 1: 13.3 mod 9 = 4.3, plus
            // 1.5 gives 5.8.
            const double flown = std::fmod(s.frame * 0.9 + double(i) * 2.5, d.length() - 2.0) + 1.5;
            p.pos = from.pos + dir * flown;
            p.z = 1.3;
            // The shot before it, further out.
            sim::Pulse q = p;
            q.id = id++;
            q.pos = from.pos + dir * (std::fmod(flown + 4.0, d.length() - 2.0) + 1.5);
            // The kit fires the seats of the newest shots of a moved counter.
            st.shots.push_back(q);
            st.shots.push_back(p);
            // Seat i fires when the frame number modulo 6 equals i, so the seats take turns.
            if (s.frame % 6 == int(i)) firing |= 1 << i;
        }
        if (firing) {
            shooter.fired = (shooter.fired + 2) % 256;
            shooter.firing_mask = firing;
        }
        if (k % 2 == 0) {
            sim::Pulse hit;
            // A fixed id per vehicle keeps it the same contact in every frame, apart from the shot
            // ids that count up from 1.
            hit.id = 500 + int(k);
            hit.pos = to.pos - dir * 1.2;
            hit.dir = dir;
            hit.z = 1.0;
            st.bullet_contacts.push_back(hit);
        }
    }
    for (int k = 0; k < 6; ++k) {
        net::wire::CarView& c = st.cars[size_t(WALKERS[k])];
        if (s.frame % 4 == k % 4) ++c.fired;
        const net::wire::CarView& to = st.cars[size_t(s.kits[size_t(k)].slot)];
        const sim::Vec2 d = to.pos - c.foot;
        sim::Pulse p;
        p.id = id++;
        p.owner = c.slot;
        p.foot = true;
        p.mode = c.mode;
        p.dir = d * (1.0 / d.length());
        // Flies from 2 to just under 7 ahead of the soldier, then starts over: frame 5 gives 2 +
        // 0.5.
        p.pos = c.foot + p.dir * (2.0 + std::fmod(s.frame * 1.1, 5.0));
        p.z = 1.2;
        st.shots.push_back(p);
    }
    sim::Pulse boom;
    boom.id = 900;
    boom.pos = centre() + sim::Vec2{-3, -4};
    boom.z = 0.5;
    // The counter is raised on entry, so the impact is reported in frames 1 to 19.
    if (s.frame < 20) st.impacts.push_back(boom);
    s.stage->draw_state(st, dt, false, 0.0, -1);
    // Must follow the draw, or the next step could use riders of an actor that has been rebuilt.
    gather(s);
}

void overview(Scene& s) {
    const sim::Vec2 c = centre();
    s.stage->camera->fov = 60.0f;
    s.stage->camera->near = 0.05f;
    s.stage->camera->transform = engine::Transform::looking_at(at3(c + sim::Vec2{0, 21}, 11.0), at3(c, 0.6));
}

}  // namespace firefight
