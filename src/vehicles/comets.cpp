/*
 * Keeps explosions and smoke puffs as plain state and rewrites the instance transforms of the
 * shared batches from it. begin resets the per-frame counters, starts explosions for new pulses,
 * then draws and ages explosions and puffs. draw_one takes body and flare slots from those
 * counters and lays new puffs in a ring buffer, so a puff first shows at the following begin.
 * finish publishes the counters as visible counts, and kick reads the same explosion list without
 * changing it.
 */
#include "vehicles/comets.h"

#include <algorithm>
#include <cmath>

#include "vehicles/auto_pod.h"
#include "mesh/blend.h"
#include "mesh/kit_axes.h"
#include "engine/gfx/material.h"
#include "engine/gfx/multi_mesh.h"
#include "sim/kinds.h"
#include "sim/modules.h"
#include "sim/room.h"

namespace art {

using engine::Basis;
using engine::Mesh;
using engine::MultiMesh;
using engine::MultiMeshNode;
using engine::Transform;
using MeshPtr = std::shared_ptr<Mesh>;

namespace {

using axes::PI;
constexpr float TAU = 2 * PI;

Transform placed(const Basis& b, float scale, Vec3 at) { return {b.scaled({scale, scale, scale}), at}; }

}  // namespace

// Built on the first call and shared from then on by all Comets, like the other mesh functions
// here, so changing the returned mesh would show in all of them.
MeshPtr Comets::_flare_mesh() {
    static MeshPtr mesh = [] {
        Shapes m;
        m.disc({0, 0, 0.31f}, 0.156f, 0.62f, Color::hex(0xff7c23), 7, {}, 0.012f);
        m.disc({0, 0, 0.12f}, 0.122f, 0.27f, Color::hex(0xfff0a5), 7, {}, 0.143f);
        return m.finish();
    }();
    return mesh;
}

MeshPtr Comets::_puff_mesh() {
    static MeshPtr mesh = [] {
        Shapes m;
        m.oval({}, {1, 0.82f, 0.9f}, Color::hex(0xa7b6c6), 6, 3);
        m.oval({0.31f, 0.22f, 0.21f}, {0.72f, 0.76f, 0.73f}, Color::hex(0xccd9df), 6, 3);
        m.oval({-0.44f, 0.19f, 0.15f}, {0.61f, 0.61f, 0.61f}, Color::hex(0xd9e4ea), 5, 3);
        return m.finish();
    }();
    return mesh;
}

MeshPtr Comets::_flash_mesh() {
    static MeshPtr mesh = [] {
        Shapes m;
        m.oval({}, {0.48f, 0.48f, 0.48f}, Color::hex(0xfff6ad), 8, 4);
        for (int i = 0; i < 11; ++i) {
            const float fi = float(i);
            // A turn of 2.39 rad per spike keeps neighbours apart around the vertical axis, while
            // the height before normalizing climbs from -0.77 to 0.78, so the spikes lean from
            // below the horizon to above it.
            const Vec3 d = Vec3{std::cos(2.39f * fi), 0.155f * fi - 0.77f, std::sin(2.39f * fi)}.normalized();
            m.disc(d * 0.68f, 0.18f, 0.77f + 0.17f * float(i % 3), Color::hex(i % 2 ? 0xff7c27 : 0xffce40), 5,
                   axes::looking(-d), 0.009f);
        }
        return m.finish();
    }();
    return mesh;
}

MeshPtr Comets::_ring_mesh() {
    static MeshPtr mesh = [] {
        Shapes m;
        for (int i = 0; i < 32; ++i) {
            const float a = TAU * float(i) / 32;
            // Each fourth segment fills 0.86 of its 11.25 degree step and the rest 0.99, which
            // breaks the rim with visible gaps.
            const float b = a + TAU * (i % 4 == 0 ? 0.86f : 0.99f) / 32;
            const Vec3 X{std::cos(a), 0, std::sin(a)}, Y{std::cos(b), 0, std::sin(b)};
            const Vec3 lip{0, 0.052f + 0.035f * float(i % 3), 0};
            // The outer edge lies at radius 1, so the x and z scale that begin sets is the ring's
            // drawn radius.
            m.face(X, Y, Y * 0.956f + lip, X * 0.956f + lip, Color::hex(0xffb347));
            m.face(X * 0.956f + lip, Y * 0.956f + lip, Y * 0.928f, X * 0.928f, Color::hex(0xffecaa));
            if (i % 2) {
                m.tri(X * 0.94f, Y * 0.94f, (X + Y) * 0.4f + lip * 1.44f, Color::hex(0xff913b));
                const float k = 1 + 0.25f * float(i % 3);
                m.oval(X * 0.91f + lip, Vec3{0.034f, 0.12f, 0.028f} * k, Color::hex(0xffc055), 5, 3);
            }
        }
        return m.finish();
    }();
    return mesh;
}

MeshPtr Comets::_lobe_mesh() {
    static MeshPtr mesh = [] {
        Shapes m;
        // The hue of a lobe comes from the instance colour set in begin; the mesh itself carries
        // only near-grey shades.
        m.oval({}, {1, 0.88f, 0.97f}, Color::hex(0xc4bcbc), 7, 4);
        m.oval({0.17f, 0.28f, -0.09f}, {0.78f, 0.78f, 0.74f}, Color::hex(0xffffff), 6, 3);
        m.oval({-0.44f, -0.13f, 0.28f}, {0.59f, 0.53f, 0.58f}, Color::hex(0x95969c), 5, 3);
        return m.finish();
    }();
    return mesh;
}

MeshPtr Comets::_ember_mesh() {
    static MeshPtr mesh = [] {
        Shapes m;
        m.disc({}, 0.046f, 0.73f, Color::hex(0xffb534), 4, {}, 0.004f);
        m.oval({0, 0, -0.34f}, {0.054f, 0.054f, 0.092f}, Color::hex(0xfff3a2), 4, 2);
        return m.finish();
    }();
    return mesh;
}

Comets::Comets() : engine::Node("Comets") {
    shells = _batch(AutoPod::flight_mesh(), LIMIT, true);
    flares = _batch(_flare_mesh(), LIMIT);
    puffs = _batch(_puff_mesh(), CLOUDS);
    flashes = _batch(_flash_mesh(), BURSTS);
    crests = _batch(_ring_mesh(), BURSTS);
    billows = _batch(_lobe_mesh(), BURSTS * LOBES, false, true);
    embers = _batch(_ember_mesh(), BURSTS * FRAGMENTS);
    // _ages starts as zeros, which begin would count as 120 live puffs; clear sets them to 1, past
    // DURATION, so the slots start idle.
    clear();
}

// Allocates limit instances once and shows none. Frames then change only transforms, colours and
// the visible count, so callers must keep their index below limit.
MultiMeshNode* Comets::_batch(MeshPtr mesh, int limit, bool lit, bool tint) {
    auto batch = std::make_shared<MultiMesh>();
    batch->mesh = std::move(mesh);
    batch->set_instance_count(limit);
    batch->set_visible_count(0);
    auto* node = add<MultiMeshNode>("Batch", batch);
    if (!lit) {
        // The paint material is copied before its shading changes, so other users of the original
        // are not switched to unlit.
        auto material = std::make_shared<engine::Material>(*Shapes::_paint());
        material->shading = engine::Shading::Unlit;
        node->material_override = material;
    }
    (void)tint;  // every batch keeps a colour per instance; only the lobes change theirs
    return node;
}

// _cursor and _time run on, since with the slots idle any starting slot serves. Forgetting _spent
// means that an impact still listed at the next begin explodes again.
void Comets::clear() {
    _blasts.clear();
    _spent.clear();
    _ages.fill(1.0f);
    _count = 0;
    for (auto* b : {shells, flares, puffs, flashes, crests, billows, embers})
        if (b) b->multimesh->set_visible_count(0);
    for (auto& [kind, b] : _extra) b->multimesh->set_visible_count(0);
}

// Once CLOUDS puffs have been laid, the next one takes the slot of the oldest, even if that one is
// still visible.
void Comets::_puff(Vec3 pos, float size) {
    _centres[size_t(_cursor)] = pos;
    _scales[size_t(_cursor)] = size;
    _ages[size_t(_cursor)] = 0.0f;
    _cursor = (_cursor + 1) % CLOUDS;
}

void Comets::begin(float dt, const std::vector<sim::Pulse>& contacts, int viewer, Vec3 eye, Vec3 forward) {
    _time += dt;
    _count = 0;
    _used.clear();
    auto listed = [&](int id) {
        return std::any_of(contacts.begin(), contacts.end(), [&](const sim::Pulse& s) { return s.id == id; });
    };
    auto known = [&](int id) {
        return std::any_of(_blasts.begin(), _blasts.end(), [&](const Blast& b) { return b.id == id; }) ||
               std::find(_spent.begin(), _spent.end(), id) != _spent.end();
    };
    // A finished explosion is forgotten once its impact is no longer listed.
    std::erase_if(_spent, [&](int id) { return !listed(id); });
    for (const sim::Pulse& s : contacts) {
        // With BURSTS explosions live, a new pulse is passed over without being marked, so it can
        // start on a later frame if it is still listed. An id listed twice starts once, because
        // known already sees the first.
        if (int(_blasts.size()) >= BURSTS || known(s.id)) continue;
        Blast b;
        b.id = s.id;
        b.pos = {float(s.pos.x), float(s.z), float(s.pos.y)};
        // The start angle depends on the id alone, so an explosion keeps its look from frame to
        // frame. Id 3 gives 7.2 - 6.283 = 0.917. The remainder keeps the sign of the id, hence the
        // added TAU below: id -1 gives -2.4, then 3.883.
        b.phase = float(std::fmod(double(s.id) * 2.39996, 2 * 3.14159265358979));
        if (b.phase < 0) b.phase += TAU;
        // The test for viewer >= 0 keeps the default of -1 from matching an owner that is also -1.
        b.personal = viewer >= 0 && s.foot && s.owner == viewer;
        const auto* rack = sim::modules::rack(s.rack_kind.value_or(0));
        // A foot rocket's radius wins over the rack's; a kind for which no rack is found gets
        // RADIUS.
        b.radius = s.foot ? FOOT_RADIUS : rack ? float(rack->radius) : RADIUS;
        _blasts.push_back(b);
    }

    int flash = 0, crest = 0, billow = 0, ember = 0;
    MultiMesh& fm = *flashes->multimesh;
    MultiMesh& cm = *crests->multimesh;
    MultiMesh& bm = *billows->multimesh;
    MultiMesh& em = *embers->multimesh;
    const int lobes = compact ? 3 : LOBES, fragments = compact ? 4 : FRAGMENTS;
    for (auto it = _blasts.begin(); it != _blasts.end();) {
        Blast& b = *it;
        // The age is read before it grows, so a new explosion is first drawn at age 0 whatever the
        // frame time.
        const float t = b.age;
        b.age += dt;
        if (t >= AFTERGLOW) {
            if (listed(b.id)) _spent.push_back(b.id);
            it = _blasts.erase(it);
            continue;
        }
        if (t < 0.24f) {
            // Swells from 0.86 to 2.09 in the first 0.08 s, holds until 0.11 s and shrinks to
            // nothing at 0.24 s, where the branch ends, so the flash does not pop out.
            const float size = (0.86f + 1.23f * smoothstep(0, 0.08f, t)) * (1 - smoothstep(0.11f, 0.24f, t));
            fm.set_transform(flash++, placed(axes::ry(5 * t + b.phase), size, b.pos));
        }
        if (t < 0.43f) {
            // The ring starts at 2% of the radius, spreads fast and slows as it reaches the full
            // radius at 0.43 s. Halfway, at 0.215 s, 0.5^2.4 is 0.189, so a radius of 4.6 is drawn
            // as about 3.75.
            const float span = b.radius * (1 - 0.98f * std::pow(1 - t / 0.43f, 2.4f));
            const float height = 1 - smoothstep(0.21f, 0.43f, t);
            // The height floor of 0.001 keeps the basis from collapsing to a plane. The ring lies
            // just above y = 0 whatever the height of the explosion.
            cm.set_transform(crest++, {Basis::from_scale({span, std::max(height, 0.001f), bench ? span * 0.57f : span}),
                                       {b.pos.x, 0.058f, b.pos.z}});
        }
        for (int k = 0; k < lobes; ++k) {
            // Lobes end at staggered times: 0.86, 0.815, 0.77 and 0.725 s for k % 4 = 0 to 3.
            const float life = t / (AFTERGLOW - 0.045f * float(k % 4));
            if (life >= 1) continue;
            const float angle = b.phase + 2.4f * float(k);
            const Vec3 outward{std::cos(angle), 0, std::sin(angle)};
            const float travel = (0.44f + 0.43f * float(k % 3)) * (1 - std::exp(-6 * life));
            const float rise = (0.65f + 0.51f * float(k % 3)) * life;
            const Vec3 centre = b.pos + outward * travel + Vec3{0, rise - 0.24f + 0.08f * float(k % 4), 0};
            float size = (0.31f + 0.56f * smoothstep(0, 0.18f, life)) * (1 - smoothstep(0.33f, 1, life));
            if (b.personal) {
                const Vec3 ray = centre - eye;
                // margin is the lobe's distance from the line of sight less a narrow cone that
                // widens by 0.023 per unit ahead; forward must have unit length. A lobe 0.5 off
                // the line and 10 ahead has margin 0.27 and is capped at 0.2. One only 0.1 off has
                // a negative margin and is dropped, so the viewer's own smoke does not cover the
                // centre of the view.
                const float margin = ray.cross(forward).length() - 0.023f * std::max(0.0f, ray.dot(forward));
                size = std::min(size, std::max(0.0f, 0.75f * margin));
                if (size < 0.025f) continue;
            }
            // The blends run in order of life, each painting over the last: orange is complete at
            // 0.29, the dark tone at 0.49 and grey at 0.88. Reordering them would let an early
            // colour cover a later one.
            Color c = mix(Color::hex(0xfffcc2), Color::hex(0xff8221),
                          smoothstep(0.08f + 0.024f * float(k % 3), 0.29f, life));
            c = mix(c, Color::hex(0x41373b), smoothstep(0.22f + 0.03f * float(k % 4), 0.49f, life));
            c = mix(c, Color::hex(0x8e8883), smoothstep(0.43f, 0.88f, life));
            bm.set_transform(billow, placed(axes::ry(angle + life), size, centre));
            // The index moves on only after both writes, so a colour stays with its transform and
            // skipped lobes leave no gap.
            bm.set_color(billow++, c);
        }
        for (int k = 0; k < fragments; ++k) {
            const float angle = b.phase + 2.39996f * float(k);
            const Vec3 velocity =
                Vec3{std::cos(angle), 0.19f + 0.23f * float(k % 4), std::sin(angle)} * (5.0f + float(k % 5));
            // The fall of 12 t² has the slope 24 t that is used to aim the ember below; change
            // both together or the embers stop pointing along their path.
            const Vec3 head = b.pos + velocity * t - Vec3{0, 12 * t * t, 0};
            if (head.y < 0.03f || t > 0.56f) continue;
            const float s = 1 - smoothstep(0.125f, 0.56f, t);
            em.set_transform(ember++, placed(axes::looking(velocity - Vec3{0, 24 * t, 0}), s, head));
        }
        ++it;
    }
    fm.set_visible_count(flash);
    cm.set_visible_count(crest);
    bm.set_visible_count(billow);
    em.set_visible_count(ember);

    MultiMesh& pm = *puffs->multimesh;
    int puff = 0;
    for (int j = 0; j < CLOUDS; ++j) {
        const float t = _ages[size_t(j)];
        if (t >= DURATION) continue;
        const float fj = float(j);
        // The shrink ends at 0.35, the value of DURATION, so a puff has reached size zero when its
        // slot goes idle.
        const float size =
            _scales[size_t(j)] * (0.62f + 0.58f * smoothstep(0, 0.095f, t)) * (1 - smoothstep(0.105f, 0.35f, t));
        // The slot number seeds the drift, so neighbouring puffs of one trail part instead of
        // moving as a block. The climb varies between 0.22 and 1.36 per second.
        const Vec3 at = _centres[size_t(j)] + Vec3{0.49f * t * std::sin(0.7f * fj), t * (0.79f + 0.57f * std::cos(2.7f * fj)),
                                                   0.44f * t * std::cos(1.1f * fj)};
        pm.set_transform(puff++, placed(Basis{}, size, at));
        _ages[size_t(j)] = t + dt;
    }
    pm.set_visible_count(puff);
}

void Comets::draw_one(RocketPath& path, float fade, bool personal, int kind) {
    // Written as a negated test so that a NaN fade is turned away along with zero and negative
    // ones. _count counts flares, so a full flare batch also stops further bodies.
    if (_count >= LIMIT || !(fade > 0)) return;
    const Vec3 axis = path.direction;
    const Basis F = axes::looking(axis);
    const Vec3 tail = path.tip - axis * 0.675f;
    const Transform pose = placed(F, fade, path.tip);
    if (kind == sim::kinds::MUSCLE || kind == sim::kinds::EXCAVATOR) {
        auto it = _extra.find(kind);
        // The batch for such a kind is made at its first rocket and kept, with its own room for
        // LIMIT bodies.
        if (it == _extra.end()) it = _extra.emplace(kind, _batch(AutoPod::flight_mesh(kind), LIMIT, true)).first;
        const int n = _used[kind];
        if (n >= LIMIT) return;
        it->second->multimesh->set_transform(n, pose);
        _used[kind] = n + 1;
        // Excavator shots get no flare or smoke and leave _count alone, so they use up no flare
        // slot.
        if (kind == sim::kinds::EXCAVATOR) return;
    } else {
        // Other kinds share the shells batch and the counter under key 12, whatever their own
        // number; finish reads that same key.
        const int n = _used[12];
        if (n >= LIMIT) return;
        shells->multimesh->set_transform(n, pose);
        _used[12] = n + 1;
    }
    // Stretches the flare along its axis between 1.07 and 1.57; the shift by _count keeps flares
    // of one frame out of step.
    const float flicker = 1.32f + 0.25f * std::sin(47 * _time + 2 * float(_count));
    const float s = fade * (personal ? 0.58f : 1.0f);
    flares->multimesh->set_transform(_count, {F.scaled(Vec3{1, 1, flicker} * s), tail});
    ++_count;
    if (personal) return;
    const Vec3 smoke = path.smoke;
    // An infinite anchor marks a first draw, and a gap above about 5.5 units a jump. Both just set
    // the anchor, so no line of smoke is drawn across the gap.
    if (!std::isfinite(smoke.x) || !std::isfinite(smoke.y) || !std::isfinite(smoke.z) ||
        (tail - smoke).length_sq() > 30) {
        path.smoke = tail;
    } else if ((tail - smoke).length_sq() > 0.142f) {
        const float d = (tail - smoke).length();
        // The branch opens at a gap of about 0.377, where the floor can give 0, hence the lower
        // bound of 1. A gap of 1 gives 2 puffs, at 0 and 0.5 of the way; the tail itself is left
        // for the next stretch, so no spot is puffed twice. Shorter moves leave the anchor in
        // place and add up.
        const int n = std::clamp(int(std::floor(d / 0.38f)), 1, compact ? 2 : 6);
        for (int j = 0; j < n; ++j)
            _puff(smoke + (tail - smoke) * (float(j) / float(n)), 0.128f + 0.056f * float(_cursor % 3));
        path.smoke = tail;
    }
}

// begin emptied _used, so a kind without rockets this frame reads as 0 and last frame's bodies are
// hidden.
void Comets::finish() {
    shells->multimesh->set_visible_count(_used[12]);
    for (auto& [kind, batch] : _extra) batch->multimesh->set_visible_count(_used[kind]);
    flares->multimesh->set_visible_count(_count);
}

// Returns the signed pulse of greatest size, not a sum, so a salvo shakes no harder than its
// strongest explosion. One 0.03 s old within 1 unit gives 0.92 * 0.66 = 0.6. The effect fades to
// nothing at 9 units along the ground, and at the 0.245 s cutoff it is down to about 0.004.
float Comets::kick(engine::Vec2 focus) const {
    float amount = 0;
    for (const Blast& b : _blasts) {
        const float t = b.age;
        if (t > 0.245f) continue;
        const float d = engine::Vec2{focus.x - b.pos.x, focus.y - b.pos.z}.length();
        const float pulse = std::sin(39 * t) * std::exp(-14 * t) * (1 - smoothstep(1, 9, d));
        if (std::fabs(pulse) > std::fabs(amount)) amount = pulse;
    }
    return amount;
}

}  // namespace art
