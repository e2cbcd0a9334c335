/*
 * Draws live shots as instances of one tapered mesh, bullet contacts as a second batch, and passes
 * rockets and impacts to a Comets node. render_lists runs shots through _sample, which moves a
 * Stroke kept per shot id towards the newest reported position, and then turns the stroke into an
 * instance transform. Strokes are read from _alive and written to _next, and the maps swap at the
 * end, so a shot that leaves the list loses its stroke. Comets needs begin before the shot loop
 * and finish after it, while _tail keeps it running past the last rocket or impact.
 */
#include "figures/tracers.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/material.h"
#include "figures/pose.h"
#include "sim/modules.h"
#include "sim/paratrooper.h"

namespace figures {

using engine::Color;
using engine::Vec3;

namespace {

// Sim positions are flat in x and y with z as height, while the scene has y up, so dy lands in
// scene z and the pitch fills y. With dx 1, dy 0 and pitch 0.5 the result is about (0.88, 0.48,
// 0).
Vec3 heading_of(double dx, double dy, double pitch) {
    const double cp = std::cos(pitch);
    return Vec3{float(dx * cp), float(std::sin(pitch)), float(dy * cp)}.normalized();
}

// Returns the longest streak for the module and also scales radius in place, so a second call on
// the same variable would scale it twice.
float module_length(int module, float& radius) {
    switch (module) {
        case sim::modules::COMPACT: radius *= 0.91f; return 0.71f;
        case sim::modules::BURST: radius *= 1.05f; return 1.0f;
        case sim::modules::RAPID: radius *= 1.28f; return 1.36f;
        default: radius *= 0.79f; return 0.55f;
    }
}

// Distance of p from the line through o along unit d.
float off_line(Vec3 p, Vec3 o, Vec3 d) {
    // Taking away the part of g along d leaves the sideways part, which holds only while d has
    // length one.
    const Vec3 g = p - o;
    return (g - d * g.dot(d)).length();
}

double rocket_speed(const sim::Pulse& s) {
    if (s.foot) return sim::paratrooper::FLIGHT;
    // A shot without a rack kind counts as kind 12, and a kind with no rack entry flies at 40.
    const sim::modules::Rack* r = sim::modules::rack(s.rack_kind.value_or(12));
    return r ? r->speed : 40.0;
}

}  // namespace

Tracers::Tracers() : engine::Node("Tracers") {
    auto mm = std::make_shared<engine::MultiMesh>();
    mm->mesh = _streak();
    // The instances are allocated once; render_lists then changes only the transforms and the
    // visible count.
    mm->set_instance_count(LIMIT);
    mm->set_visible_count(0);
    _batch = add<engine::MultiMeshNode>("Streaks", mm);
}

std::shared_ptr<engine::Mesh> Tracers::_streak() {
    static std::shared_ptr<engine::Mesh> mesh = [] {
        // Each pair is z and radius. The streak runs from a thin tail at z = -1 to its point at z
        // = 0, so an instance's origin is the tip and its z column sets direction and length.
        const float rings[5][2] = {{-1.0f, 0.04f}, {-0.57f, 0.6f}, {-0.23f, 0.95f}, {-0.045f, 1.0f}, {0.0f, 0.0f}};
        const Color colors[5] = {Color::hex(0xa25927), Color::hex(0xcc843a), Color::hex(0xe8b764), Color::hex(0xffe0a1),
                                 Color::hex(0xffebc4)};
        engine::Surface s;
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 5; ++k) {
                const float a = float(k) * float(TAU / 5);
                s.positions.push_back({rings[r][1] * std::cos(a), rings[r][1] * std::sin(a), rings[r][0]});
                s.normals.push_back(Vec3{std::cos(a), std::sin(a), 0});
                s.colors.push_back(colors[r]);
            }
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 5; ++k) {
                // The modulo joins the last side to the first: r = 0 and k = 4 give a = 4, b = 0,
                // c = 9 and d = 5.
                const int a = r * 5 + k, b = r * 5 + (k + 1) % 5, c = a + 5, d = b + 5;
                s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
            }
        auto mat = engine::Material::unlit();
        mat->cull = engine::Cull::Disabled;
        s.material = mat;
        auto m = std::make_shared<engine::Mesh>();
        m->add_surface(std::move(s));
        return m;
    }();
    return mesh;
}

// Strokes and contacts are forgotten as well as hidden, so a shot or contact still listed
// afterwards starts afresh.
void Tracers::reset() {
    _batch->multimesh->set_visible_count(0);
    if (_sparks) _sparks->multimesh->set_visible_count(0);
    _alive.clear();
    _next.clear();
    _contacts.clear();
    _tail = 0.0;
    if (_comets) _comets->clear();
}

int Tracers::drawn() const { return _batch->multimesh->drawn_count(); }
int Tracers::sparks_drawn() const { return _sparks ? _sparks->multimesh->drawn_count() : 0; }

double Tracers::kick(sim::Vec2 focus) const { return (_tail > 0 && _comets) ? _comets->kick(focus) : 0.0; }

void Tracers::render(const net::wire::FrameState& state, double dt, bool garage, const Origins& origins) {
    render_lists(state.shots, state.impacts, state.bullet_contacts, bench ? -1 : state.id, dt, garage, origins);
}

void Tracers::render_lists(const std::vector<sim::Pulse>& shots, const std::vector<sim::Pulse>& impacts,
                           const std::vector<sim::Pulse>& contacts, int viewer, double dt, bool garage,
                           const Origins& origins) {
    if (!camera || garage) {
        reset();
        return;
    }
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (bench) viewer = -1;
    const engine::Transform cam = camera->global_transform();
    const Vec3 eye = cam.origin;
    const Vec3 forward = (-cam.basis.z).normalized();
    _contact_sparks(contacts, dt, eye, forward);
    const double afterglow = Comets::AFTERGLOW + 0.12;
    // Impacts and rockets refill the tail, and otherwise it drains by dt. The scan below runs when
    // it is empty, so that begin is already called in the frame where the first rocket appears.
    if (!impacts.empty()) _tail = afterglow;
    if (_tail <= 0)
        for (const sim::Pulse& s : shots)
            if (s.module == sim::modules::ROCKET) {
                _tail = afterglow;
                break;
            }
    if (_tail > 0) {
        if (!_comets) {
            _comets = add<Comets>();
            _comets->bench = bench;
        }
        _comets->compact = compact;
        _comets->begin(dt, impacts, viewer, eye, forward);
        _tail -= dt;
    }
    // World size of one pixel at depth 1; fov is in degrees, so PI / 360 gives half the angle in
    // radians. A fov of 60 and a height of 720 give 0.0016, and a shot at depth 30 then gets a
    // radius of about 0.054 before the module's factor.
    const float pixel = float(2.0 * std::tan(camera->fov * PI / 360.0) / std::max(320.0f, viewport_height));
    // Strokes advance by at most 0.12 s per frame, while sparks and Comets above take the full dt.
    const double step = clampd(dt, 0.0, 0.12);
    _next.clear();
    int used = 0;
    engine::MultiMesh& mm = *_batch->multimesh;
    for (const sim::Pulse& s : shots) {
        if (int(_next.size()) >= LIMIT) break;
        // A repeated id in one list is skipped, or its stroke would be advanced twice.
        if (_next.count(s.id)) continue;
        auto o = origins.find(s.id);
        const Vec3* origin = (o != origins.end() && finite(o->second)) ? &o->second : nullptr;
        Stroke stroke;
        if (auto it = _alive.find(s.id); it != _alive.end()) stroke = it->second;
        const bool known = _alive.count(s.id) != 0;
        if (!known) stroke.owner = -2;  // marks a new stroke for _sample
        if (!_sample(s, origin, step, stroke)) continue;
        // The stroke is stored before the culling tests, so a shot that is off screen or has faded
        // keeps its idle time instead of starting again as new.
        Stroke& kept = _next[s.id] = stroke;
        const float depth = bench ? 38.0f : (kept.tip - eye).dot(forward);
        if (depth < camera->near || depth > 160.0f || kept.idle >= EXPIRE) continue;
        const float fade = float(1.0 - smooth(PAUSE, EXPIRE, kept.idle));
        float radius = bench ? float(clampd(1.53 * camera->size / std::max(1.0f, viewport_height), 0.027, 0.077)) * fade
                             : float(clampd(1.12 * depth * pixel, 0.017, 0.089)) * fade;
        const bool personal = s.foot && s.owner == viewer && viewer >= 0;
        if (s.module == sim::modules::ROCKET) {
            _tail = afterglow;
            if (!_comets) {
                _comets = add<Comets>();
                _comets->bench = bench;
            }
            _comets->draw_one(kept, fade, personal, s.rack_kind.value_or(12));
            continue;
        }
        const float length_cap = module_length(s.module, radius);
        // An attached streak spans exactly from muzzle to tip, so neither the module's cap nor the
        // fade may shorten it.
        float length = kept.attached ? kept.traveled : std::min(kept.traveled, length_cap) * fade;
        if (personal) {
            // The viewer's own shots start close to the camera, so they are thinned out below
            // depth 5 to keep them from filling the view.
            radius *= float(smooth(1.5, 5.0, depth));
            if (kept.straight) {
                radius *= 0.62f;
                length = std::min(length, 0.72f);
            }
        }
        if (radius < 0.001f || used >= LIMIT) continue;
        Vec3 right = kept.direction.cross({0, 1, 0});
        // A nearly vertical streak makes the cross product with the y axis vanish, so the x axis
        // stands in before normalizing.
        if (right.length_sq() < 0.001f) right = kept.direction.cross({1, 0, 0});
        right = right.normalized();
        const Vec3 up = kept.direction.cross(right);
        mm.set_transform(used++, {{right * radius, up * radius, kept.direction * length}, kept.tip});
    }
    if (_comets) _comets->finish();
    mm.set_visible_count(used);
    std::swap(_alive, _next);
}

// Advances the stroke by dt, or sets it up anew when its owner is -2 or it no longer fits the
// shot. Returns false, leaving the shot without a stroke, when its position or heading is
// unusable.
bool Tracers::_sample(const sim::Pulse& s, const Vec3* origin, double dt, Stroke& st) {
    const Vec3 p{float(s.pos.x), float(s.z), float(s.pos.y)};
    const Vec3 heading = heading_of(s.dir.x, s.dir.y, std::isfinite(s.pitch) ? s.pitch : 0.0);
    if (!finite(p) || !finite(heading) || heading.is_zero()) return false;
    bool same = st.owner != -2;
    if (same) {
        // A different shooter, a jump over 12 units or a step back of more than 1 means the id now
        // names another shot.
        if (st.owner != s.owner || st.seat != s.seat || st.foot != s.foot || (p - st.goal).length() > 12.0f ||
            (p - st.goal).dot(st.direction) < -1.0f)
            same = false;
    }
    if (same) {
        if ((p - st.goal).length() > 0.001f) {
            st.idle = 0;
            st.goal = p;
            st.attached = false;
        } else {
            st.idle += float(dt);
        }
    } else {
        st = Stroke{};
        st.owner = s.owner;
        st.seat = s.seat;
        st.foot = s.foot;
        st.goal = st.tip = p;
        st.direction = heading;
        st.traveled = 1.0f;
        if (s.foot && s.mode != 0 && s.module != sim::modules::ROCKET) {
            st.straight = true;
            if (origin) {
                const Vec3 o = *origin;
                const float reach = (p - o).dot(heading);
                if (reach > 0.02f && reach < 7.5f && off_line(p, o, heading) <= 1.2f) {
                    // Aims from the muzzle at the point on the shot's line that lies 23 units
                    // ahead along the heading. A shot 0.5 to the side thus tilts the streak by
                    // only about 1.2 degrees.
                    st.direction = ((p - o) + heading * (23.0f - reach)).normalized();
                    st.traveled = std::min(0.36f, reach);
                    st.tip = o + st.direction * st.traveled;
                }
            }
            return true;
        }
        if (origin) {
            const Vec3 o = *origin;
            const Vec3 gap = p - o;
            const float g = gap.length();
            if (!s.foot && !sim::modules::remote(s.module) && g * g < 54.0f && gap.dot(heading) > -0.77f)
                st.attached = true;
            // The streak starts at the muzzle only if the shot is ahead of it and near its line;
            // otherwise the tip stays at the reported position. The forward test also keeps g
            // above zero for the division.
            if (g * g < 54.0f && gap.dot(heading) > 0.03f && off_line(p, o, heading) <= 2.5f) {
                const float d = std::min(0.69f, g);
                st.direction = gap / g;
                st.tip = o + st.direction * d;
                st.traveled = d;
            }
        }
    }
    if (!same && st.straight) return true;
    if (same) {
        if (st.straight) {
            // A straight stroke keeps its first direction and moves only forwards, so later
            // reports cannot bend it or pull it back.
            const float step = float(clampd((st.goal - st.tip).dot(st.direction), 0.0, SPEED * dt));
            st.tip += st.direction * step;
            st.traveled = std::min(1.5f, st.traveled + step);
            return true;
        }
        const Vec3 to_goal = st.goal - st.tip;
        const float D = to_goal.length();
        if (D > 0.0001f) {
            const double speed = s.module == sim::modules::ROCKET ? rocket_speed(s) : SPEED;
            // Beyond about 6.1 units the 12 * D term outruns SPEED and closes large gaps faster:
            // at D = 10 it gives 120 units per second. The min with D stops the tip at the goal.
            const float step = float(std::min(double(D), dt * std::max(speed, 12.0 * D)));
            st.direction = to_goal / D;
            st.tip += st.direction * step;
            st.traveled = std::min(1.5f, st.traveled + step);
        }
    }
    // This must come before the block below, which reads origin without a test of its own.
    if (st.attached && (st.idle >= 0.08f || !origin)) st.attached = false;
    if (st.attached) {
        const Vec3 o = *origin;
        st.direction = heading;
        st.traveled = float(clampd((p - o).dot(heading), 0.215, 0.74));
        st.tip = o + heading * st.traveled;
    } else if (bench) {
        // On the bench the streak sits on the reported position, and clearing idle keeps it from
        // fading.
        st.tip = p;
        st.direction = heading;
        st.idle = 0;
        st.traveled = 1;
    }
    return true;
}

void Tracers::_contact_sparks(const std::vector<sim::Pulse>& events, double dt, Vec3 eye, Vec3 forward) {
    if (events.empty() && _contacts.empty()) return;
    if (!_sparks) {
        auto mm = std::make_shared<engine::MultiMesh>();
        mm->mesh = _streak();
        mm->set_instance_count(SPARK_LIMIT);
        mm->set_visible_count(0);
        _sparks = add<engine::MultiMeshNode>("Sparks", mm);
    }
    auto listed = [&](int id) {
        return std::any_of(events.begin(), events.end(), [&](const sim::Pulse& e) { return e.id == id; });
    };
    for (const sim::Pulse& e : events) {
        if (std::any_of(_contacts.begin(), _contacts.end(), [&](const auto& c) { return c.first == e.id; })) continue;
        Contact c;
        c.point = {float(e.pos.x), float(e.z), float(e.pos.y)};
        const double cp = std::cos(e.pitch);
        c.away = -Vec3{float(e.dir.x * cp), float(std::sin(e.pitch)), float(e.dir.y * cp)};
        if (!finite(c.point) || !finite(c.away)) continue;
        _contacts.push_back({e.id, c});
    }
    const int n = compact ? 3 : 6;
    int placed = 0;
    engine::MultiMesh& mm = *_sparks->multimesh;
    for (size_t k = 0; k < _contacts.size();) {
        auto& [id, c] = _contacts[k];
        // A burnt-out contact stays until its event leaves the list; dropping it sooner would let
        // the same id burst again.
        if (c.age >= SPARK_LIFE) {
            if (!listed(id)) {
                _contacts.erase(_contacts.begin() + std::ptrdiff_t(k));
                continue;
            }
            ++k;
            continue;
        }
        const double a = c.age;
        // Age advances before the limit and depth tests, so sparks that are not drawn still run
        // out on time.
        c.age += dt;
        ++k;
        if (placed >= SPARK_LIMIT) continue;
        if (!bench) {
            const float depth = (c.point - eye).dot(forward);
            if (depth < -2.0f || depth > 162.0f) continue;
        }
        if (int(c.velocities.size()) < n) {
            const Basis f = look_frame(-c.away);
            for (int i = int(c.velocities.size()); i < n; ++i) {
                // The angle depends only on the id and the index, so a contact's fan is repeatable
                // and differs between ids. If compact is switched off during a burst, only the
                // missing sparks are added.
                const double angle = TAU * i / 6.0 + id * 2.39996;
                const Vec3 fan = f.x * float(std::cos(angle)) + f.y * float(std::sin(angle));
                c.velocities.push_back((c.away * 0.75f + fan * 0.85f) * float(2.8 + 0.65 * i) + Vec3{0, 1.1f, 0});
            }
        }
        const float fl = float(1.0 - a / SPARK_LIFE);
        for (const Vec3& v : c.velocities) {
            if (placed >= SPARK_LIMIT) break;
            // Position follows directly from age, as start plus v * a minus 4.9 * a * a, so the
            // path does not depend on the frame rate.
            const Vec3 at = c.point + v * float(a) - Vec3{0, float(4.9 * a * a), 0};
            const Vec3 dir = (v - Vec3{0, float(9.8 * a), 0}).normalized();
            Vec3 right = dir.cross({0, 1, 0});
            if (right.length_sq() < 0.001f) right = dir.cross({1, 0, 0});
            right = right.normalized();
            const Vec3 up = dir.cross(right);
            // Width and length shrink with age, while the length first grows up to 0.24. At a =
            // 0.12, fl is 0.5, giving a width of 0.0225 and a length of 0.12.
            const float w = 0.045f * fl, len = float(std::min(0.24, 0.04 + 2 * a)) * fl;
            mm.set_transform(placed++, {{right * w, up * w, dir * len}, at});
        }
    }
    mm.set_visible_count(placed);
}

}  // namespace figures
