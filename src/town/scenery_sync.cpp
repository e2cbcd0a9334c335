// The town view's per-site update: breakage and rebuild of building storeys, rubble, cutaway,
// and the fall of felled trees in chunks.

#include <algorithm>
#include <cmath>

#include "mesh/blend.h"
#include "town/scenery.h"
#include "sim/section.h"

namespace art {

namespace {

// Height of a standing upper storey's floor; _sync_upper scales it by the lift.
constexpr float WALL_HEIGHT = float(sim::section::WALL_HEIGHT);

Basis euler(Vec3 a) {
    return Basis::rotation({0, 1, 0}, a.y) * Basis::rotation({1, 0, 0}, a.x) * Basis::rotation({0, 0, 1}, a.z);
}

}  // namespace

// Sends the break state to the storey's own reveal material. An age of -1 means the part stands, 0
// up to DONE that it is breaking or gone. Call it after a change to mask, roof_lost, ages or
// progress, or the material keeps the old state.
void Scenery::_apply(Plot& site) {
    if (!site.reveal) return;
    const auto& a = site.ages;
    site.reveal->set_param("intact", (site.mask == 0 && !site.roof_lost) ? 1 : 0);
    site.reveal->set_param("face_a", engine::Vec4{a[0], a[1], a[2], a[3]});
    site.reveal->set_param("face_b", engine::Vec4{a[4], a[5], a[6], a[7]});
    site.reveal->set_param("top_time", a[8]);
    site.reveal->set_param("rebuilding", float(site.progress));
    _dress(site);
}

// The choice reaches past looks: a quarter joins a storey into its mesh only while the override is
// pristine(), so a break, rebuild, running effect or cut makes the storey draw itself.
void Scenery::_dress(Plot& site) {
    if (!site.model || !site.reveal) return;
    const bool whole = site.mask == 0 && !site.roof_lost && site.progress == 0.0 && site.elapsed < 0.0 &&
                       site.cut.x == 0.0 && site.cut.y == 0.0;
    site.model->material_override = whole ? pristine() : site.reveal;
}

// The heap is mounted once and later just shown again, so kind matters at the first call alone.
void Scenery::_set_rubble(Plot& site, const std::string& kind) {
    if (!site.rubble) {
        site.rubble = Shapes::mount(*this, _ruins[kind], "Debris", RANGE);
        engine::Transform t = site.base;
        t.origin.y += 0.166f;
        site.rubble->transform = t;
    }
    site.rubble->visible = true;
}

void Scenery::_sync_block(Plot& site, const sim::Site& h, double dt, float d2, sim::Vec2 delta, bool behind,
                          bool walking) {
    const int bits = h.built ? int(h.sections) & 255 : 255;
    // While the site has an upper storey, a lost roof is that storey's loss, not this one's.
    const bool missing = !h.built || (!h.upper.has_value() && h.roof_lost);
    const bool changed = bits != site.mask || missing != site.roof_lost;
    bool moving = site.elapsed >= 0.0;
    const float fx2 = _fx_range * _fx_range;
    bool dirty = false;
    if (changed) {
        // An effect needs to be in range and under _limit; a storey already breaking holds its
        // place and may restart without taking a second. Where it is refused, the ages jump
        // straight to DONE.
        const bool allow = d2 < fx2 && (moving || active_fx < _limit);
        const int lost = bits & ~site.mask;
        const bool top_gone = missing && !site.roof_lost;
        if (allow && (lost != 0 || top_gone)) {
            if (!moving) ++active_fx;
            site.elapsed = 0.0;
            moving = true;
        }
        // With mask 3 and new bits 6, lost is 4: section 0 returns to -1, section 2 starts at 0
        // and section 1 keeps its age.
        for (int i = 0; i < 8; ++i) {
            const int bit = 1 << i;
            if (!(bits & bit))
                site.ages[size_t(i)] = -1.0f;
            else if (lost & bit)
                site.ages[size_t(i)] = allow ? 0.0f : DONE;
        }
        if (top_gone)
            site.ages[8] = allow ? 0.0f : DONE;
        else if (!missing)
            site.ages[8] = -1.0f;
        if (!h.built && site.built && !site.storey) _set_rubble(site, h.kind);
        site.roof_lost = missing;
        site.built = h.built;
        site.mask = bits;
        dirty = true;
    }
    if (moving) {
        site.elapsed += dt;
        for (float& a : site.ages)
            if (a >= 0.0f && a < DONE) a = std::min(DONE, a + float(dt));
        const bool whole = bits == 0 && !missing;
        // Ends at BREAK_TIME, or early when the storey is whole, out of range or being rebuilt.
        // Standing parts stay at -1, and the place in active_fx is given back as elapsed turns
        // negative.
        if (site.elapsed >= BREAK_TIME || whole || d2 > fx2 || h.progress > 0.01) {
            for (float& a : site.ages)
                if (a >= 0.0f) a = DONE;
            active_fx = std::max(0, active_fx - 1);
            site.elapsed = -1.0;
        }
        dirty = true;
    }
    const double step = (site.mask != 0 || site.roof_lost) ? std::clamp(h.progress, 0.0, 1.0) : 0.0;
    if (step != site.progress) {
        site.progress = step;
        dirty = true;
    }
    if (dirty) _apply(site);
    if (site.rubble) site.rubble->visible = !site.built && site.progress < 0.19;

    sim::Vec2 eye;
    const sim::Vec2 focus = site.pos - delta;
    const sim::Vec2 local = sim::section::local_point(h, focus);
    if (walking && overhead && d2 < 800.0f) {
        const double rx = std::fabs(local.x) - site.half.x, rz = std::fabs(local.y) - site.half.y;
        if (behind || std::max(rx, rz) <= 1.48) eye = {-std::sin(site.yaw), std::cos(site.yaw)};
    } else if (!walking && d2 < 100.0f) {
        if (std::fabs(local.x) < site.half.x && std::fabs(local.y) < site.half.y) eye = {0.0, 0.15};
    }
    if (eye.x != site.cut.x || eye.y != site.cut.y) {
        site.cut = eye;
        if (site.reveal) site.reveal->set_param("cut", engine::Vec2{float(eye.x), float(eye.y)});
        _dress(site);
    }
    // The model outlasts built while its break plays, and returns as soon as rebuilding has begun.
    if (site.model) site.model->visible = site.built || site.elapsed >= 0.0 || site.progress > 0.001;
    if (site.mill && site.model && site.model->visible) {
        MillTop top;
        top.top_gone = site.roof_lost;
        top.top_age = site.ages[8];
        top.progress = float(site.progress);
        top.cut = (site.cut.x != 0.0 || site.cut.y != 0.0) ? 1 : 0;
        Sails::update(site.wheel, h, dt, _time, d2, _fx_range, top, site.base, _debris);
    }
}

void Scenery::_sync_upper(Plot& site, const sim::Site& h, double dt, float d2, sim::Vec2 delta, bool behind,
                          bool walking) {
    Plot& up = *site.upper;
    sim::Site& layer = site.layer;
    layer.built = sim::section::upstairs(h);
    layer.sections = h.upper.value_or(0);
    layer.roof_lost = h.roof_lost;
    // The upper storey rises in the second half of the rebuild: 0.5 gives 0, 0.75 gives 0.5 and 1
    // gives 1.
    layer.progress = std::clamp((h.progress - 0.5) * 2.0, 0.0, 1.0);
    _sync_block(up, layer, dt, d2, delta, behind, walking);
    float lift = float(layer.progress);
    if (layer.built)
        lift = 1.0f;
    else if (up.elapsed >= 0.0)
        lift = 1.0f - smoothstep(0.0f, 0.79f, float(up.elapsed));
    if (up.model) up.model->transform.origin.y = WALL_HEIGHT * lift;
}

void Scenery::_sync_tree(Plot& site, const sim::Site& h, double dt, float d2, bool behind) {
    const bool near = d2 < _fx_range * _fx_range;
    if (h.built != site.built) {
        site.built = h.built;
        if (!h.built) {
            if (near && active_fx < _limit) {
                site.elapsed = 0.0;
                ++active_fx;
            } else {
                site.elapsed = -1.0;
            }
            site.progress = 0.0;
            _set_rubble(site, "tree");
        } else {
            if (site.elapsed >= 0.0) active_fx = std::max(0, active_fx - 1);
            site.elapsed = -1.0;
            site.progress = 1.0;
            if (site.rubble) site.rubble->visible = false;
        }
    }
    if (site.elapsed >= 0.0) {
        site.elapsed += dt;
        // However the fall ends, its place in active_fx is released here, unless the tree stood up
        // again first; that branch above has then released it.
        if (site.elapsed >= FALL_TIME || !near || h.progress > 0.04) {
            active_fx = std::max(0, active_fx - 1);
            site.elapsed = -1.0;
        }
    }
    if (!site.built) {
        const double want = std::clamp(h.progress, 0.0, 1.0);
        // Shown progress moves by at most 2 per unit of time, so a dt of 0.05 allows a step of
        // 0.1.
        const double reach = 2.0 * dt;
        site.progress += std::clamp(want - site.progress, -reach, reach);
        if (site.rubble) site.rubble->visible = site.progress < 0.19 || behind;
        if (site.elapsed >= 0.0 && near) {
            _spawn_parts(site);
            _collapse(site);
        } else {
            _cleanup(site);
        }
    } else if (!site.parts.empty()) {
        _cleanup(site);
    }
    if (site.model) site.model->visible = (site.built || site.progress > 0.001) && !behind;
}

// Trees with the same key share the cut meshes in _pieces; the nodes belong to one site. Parts and
// pivots grow together because _collapse pairs them by index.
void Scenery::_spawn_parts(Plot& site) {
    if (!site.parts.empty() || !site.full) return;
    auto& list = _pieces[site.key];
    if (list.empty()) list = Worksite::split(*site.full, true);
    for (const Chunk& c : list) {
        site.parts.push_back(Shapes::mount(*this, c.mesh, "Fragment", RANGE));
        site.pivots.push_back(c.pivot);
    }
}

// Each pose is worked out from elapsed alone, with nothing carried between frames, so the frame
// rate does not change the path.
void Scenery::_collapse(Plot& site) {
    const float t = float(site.elapsed), g = 0.29f, G = 20.4f;
    for (size_t j = 0; j < site.parts.size(); ++j) {
        const Vec3 p = site.pivots[j];
        const float phi = 2.4f * float(j);
        Vec3 spread{p.x, 0, p.z};
        spread = spread.length() > 1e-6f ? spread / spread.length() : Vec3{};
        const Vec3 kick = spread * 2.9f + Vec3{std::sin(phi), 0, std::cos(phi)} * 1.5f;
        const float up = 2.4f + 0.43f * float((5 * j) % 7);
        const float drop = std::max(0.0f, p.y - g);
        // Time to fall from the pivot to height g when thrown up at speed up. A drop of 2 with up
        // 2.4 gives (2.4 + sqrt(5.76 + 81.6)) / 20.4, about 0.58.
        const float hit = (up + std::sqrt(up * up + 2 * G * drop)) / G;
        const float tau = std::min(hit + 0.32f, t);
        Vec3 at = p + kick * tau;
        if (t < hit) {
            at.y = p.y + (up - G * t / 2) * t;
        } else {
            const float dl = t - hit;
            // One bounce at 0.27 of the landing speed; the clamp then holds the chunk at height g.
            at.y = g + std::max(0.0f, (0.27f * (G * hit - up) - G * dl / 2) * dl);
        }
        const float shrink = (1 - 0.62f * smoothstep(0.03f, 0.84f, t)) *
                             (1 - smoothstep(hit + 0.06f, std::min(hit + 0.56f, FALL_TIME), t));
        engine::MeshNode* node = site.parts[j];
        node->visible = shrink > 0.006f;
        if (!node->visible) continue;
        const Basis turn = euler(Vec3{2.75f * std::cos(phi), 1.75f * std::sin(phi), 2.8f * std::sin(phi + 0.58f)} * tau);
        const engine::Transform local{turn.scaled({shrink, shrink, shrink}), at};
        // Read from the right: the pivot moves to the origin, the chunk turns and shrinks there,
        // then goes to its place in the air. At t = 0 this leaves the chunk where it stood in the
        // tree.
        node->transform = site.base * local * engine::Transform::at(-p);
    }
}

// Emptying parts is also what lets _spawn_parts mount a new set at the next fall.
void Scenery::_cleanup(Plot& site) {
    for (engine::MeshNode* node : site.parts) {
        node->visible = false;
        node->queue_free();
    }
    site.parts.clear();
    site.pivots.clear();
}

}  // namespace art
