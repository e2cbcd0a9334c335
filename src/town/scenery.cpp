/*
 * Builds the town from the list of sites and keeps its meshes in step with those records frame by
 * frame. setup runs once and turns each record into a Plot at the same index; sync does nothing
 * before that and pairs record and Plot by index alone, so the list must keep its order. A pass of
 * sync picks the sites to look at, chooses their near or distant mesh, skips those whose Plot
 * already matches the record, and hands the others to the block or tree update. The target marker
 * is placed in that same pass and hidden when no site claims it.
 */
#include "town/scenery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "mesh/blend.h"
#include "town/block.h"
#include "town/quality_lod.h"
#include "town/road_paint.h"
#include "engine/gfx/builtin_shaders.h"
#include "engine/gfx/shader.h"
#include "town/props.h"
#include "sim/section.h"

namespace art {

namespace {

constexpr float PI = 3.14159265358979f;

Basis yaw_turn(float a) { return Basis::rotation({0, 1, 0}, a); }

float squared(sim::Vec2 v) { return float(v.x * v.x + v.y * v.y); }

// Exact, with no tolerance: a cut that has only shrunk close to zero still counts as open, so
// _settled keeps its storey among the visited ones.
bool zero(sim::Vec2 v) { return v.x == 0.0 && v.y == 0.0; }

}  // namespace

Scenery::Scenery(std::shared_ptr<scenery::Props> props, std::string assets_dir)
    : engine::Node("Scenery"), _debris(*this), _lib(std::move(props)) {
    if (!_lib) _lib = std::make_shared<scenery::Props>(std::move(assets_dir));
}

const std::shared_ptr<engine::Shader>& Scenery::facade() {
    // Built on the first call and shared from then on. A null text becomes an empty source, since
    // a string cannot be made from a null pointer.
    static const std::shared_ptr<engine::Shader> shader = [] {
        const char* text = engine::builtin_shader("facade.frag");
        return engine::Shader::from_source("", text ? text : "");
    }();
    return shader;
}

namespace {

// Gives a new material at each call. pristine keeps one for sharing, while each block storey takes
// its own, because _make_block writes that storey's extent and roofline into it.
std::shared_ptr<engine::Material> facade_material() {
    auto m = std::make_shared<engine::Material>();
    m->shader = Scenery::facade();
    m->roughness = 0.54f;
    m->set_param("cut", engine::Vec2{0, 0});
    m->set_param("intact", 1);
    return m;
}

}  // namespace

const std::shared_ptr<engine::Material>& Scenery::pristine() {
    static const std::shared_ptr<engine::Material> material = facade_material();
    return material;
}

// Levels outside 1 to 4 are clamped, and the tables are indexed from zero: level 2 reads entry 1,
// giving detail 164, effects 68 and limit 5. The loose blades get the limit as a copy, so it has
// to be handed on here.
void Scenery::set_quality(int level_) {
    const int i = std::clamp(level_, 1, 4) - 1;
    level = i + 1;
    _detail = DETAIL[size_t(i)];
    _fx_range = EFFECTS[size_t(i)];
    _limit = LIMIT[size_t(i)];
    _debris._limit = _limit;
    // Nothing of the town casts shadows; the town's nodes are plain mesh nodes, which cast none.
}

void Scenery::setup(const std::vector<sim::Site>& houses, bool lite, int level_) {
    if (set_up) return;
    set_up = true;
    set_quality(level_ != 0 ? level_ : (lite ? 1 : 3));
    // Both caches live only as long as this call. The plots hold shared pointers to the meshes, so
    // sites of equal shape go on sharing them afterwards.
    MeshCache blocks;
    std::map<std::string, std::shared_ptr<engine::Mesh>> distant_trees;
    bool street = false;
    for (const sim::Site& h : houses) {
        if (!street && h.upper.has_value()) {
            _make_street();
            street = true;
        }
        auto site = std::make_unique<Plot>();
        site->pos = h.pos;
        site->tree = h.kind == "tree";
        // The key has to be set before the make calls below, which look up their shared meshes by
        // it.
        site->key = scenery::Props::tag(h.kind, h.variant);
        site->scale = h.scale;
        if (site->tree) {
            _make_tree(*site, h, distant_trees);
        } else {
            _make_block(*site, h, false, blocks);
            // The ruin mesh is prepared once per kind even if every such building still stands, so
            // it is at hand for a later collapse.
            if (!_ruins.count(h.kind)) _ruins[h.kind] = Worksite::ruins(h.kind);
            if (!h.built) _set_rubble(*site, h.kind);
        }
        // Trees and blocks both add exactly one Plot, which keeps the indices equal to those of
        // houses. Each Plot is allocated on its own, so pointers to it survive growth of the list.
        _plots.push_back(std::move(site));
    }
    // The arm sees every site by its own blocking box.
    arm.sites.clear();
    // Has to follow the loop: camera_half is final only then, as a mill's depth is replaced once
    // its wheel is set up.
    for (const auto& p : _plots) arm.sites.push_back({p->pos, p->yaw, p->tree, p->camera_half});
    arm._arm_near.clear();
    arm._arm_radius = -1.0;

    for (int r = 0; r < 2; ++r) {
        _markers[size_t(r)] = Worksite::marker(r == 1);
        _rings[size_t(r)] = Worksite::ring(r == 1);
    }
    _marker = Shapes::mount(*this, _markers[0], "Target", RANGE);
    _ring = Shapes::mount(*this, _rings[0], "Perimeter", RANGE);
    _marker->visible = false;
    _ring->visible = false;
    _lay_quarters();
}

void Scenery::_make_tree(Plot& site, const sim::Site& h, std::map<std::string, std::shared_ptr<engine::Mesh>>& distant) {
    auto node = _lib->make("tree", h.variant);
    node->cast_shadow = false;
    site.occluder = float(2.16 * h.scale);
    site.yaw = h.yaw;
    site.full = node->mesh;
    // The widest reach of the crown from the trunk along x or z, before scaling. An extent of 1.2
    // at scale 1.5 gives a blocking half size of 1.95; an empty or missing mesh leaves just the
    // 0.15 margin.
    double extent = 0.0;
    if (site.full && !site.full->aabb().empty) {
        const engine::Aabb& b = site.full->aabb();
        extent = std::max({std::fabs(b.min.x), std::fabs(b.max.x), std::fabs(b.min.z), std::fabs(b.max.z)});
    }
    const double crown = extent * h.scale + 0.15;
    site.camera_half = {crown, crown};
    auto& low = distant[site.key];
    if (!low) low = QualityLod::tree(h.variant);
    site.distant = low;
    const float s = float(h.scale);
    // Site positions are flat, so their y becomes the world's z. The origin lies slightly below
    // ground level.
    site.base = engine::Transform{yaw_turn(float(h.yaw)).scaled({s, s, s}), {float(h.pos.x), -0.115f, float(h.pos.y)}};
    node->transform = site.base;
    site.model = static_cast<engine::MeshNode*>(add_child(std::move(node)));
    site.built = h.built;
    site.progress = h.built ? 1.0 : std::clamp(h.progress, 0.0, 1.0);
    site.model->visible = h.built;
    if (!_ruins.count("tree")) _ruins["tree"] = Worksite::ruins("tree");
    if (!h.built) _set_rubble(site, "tree");
}

// Makes one storey. For a two-storey house it calls itself once more with a record that has no
// upper part, so the recursion ends there.
void Scenery::_make_block(Plot& site, const sim::Site& h, bool storey, MeshCache& blocks) {
    site.storey = storey;
    site.half = sim::section::half(h);
    site.camera_half = h.kind == "station" ? site.half + sim::Vec2{0.8, 1.58} : site.half + sim::Vec2{0.8, 0.85};
    site.yaw = h.yaw;
    site.base = engine::Transform{yaw_turn(float(h.yaw)), {float(h.pos.x), 0.0f, float(h.pos.y)}};
    site.occluder = float(site.half.length());

    site.built = h.built;
    // A set bit is a lost section: mask 5 means sections 0 and 2 are gone. An unbuilt site counts
    // as having lost all eight.
    site.mask = h.built ? h.sections : 255;
    site.ages.fill(-1.0f);
    // Damage already there at set-up gets the age DONE, 2.0, which lies beyond BREAK_TIME and
    // FALL_TIME, so it does not play as a fresh breakage. Whole sections stay at -1, and slot 8 is
    // the roof.
    for (int i = 0; i < 8; ++i)
        if (site.mask & (1 << i)) site.ages[size_t(i)] = DONE;
    // With an upper storey the roof belongs to that storey, so a lost roof is not recorded on the
    // ground storey unless the whole site is unbuilt.
    site.roof_lost = !h.built || (!h.upper.has_value() && h.roof_lost);
    if (site.roof_lost) site.ages[8] = DONE;
    site.progress = (site.mask != 0 || site.roof_lost) ? std::clamp(h.progress, 0.0, 1.0) : 0.0;

    // Everything listed here separates one cached mesh pair from another. If the block builders
    // come to depend on a further property of the site, it must join the key, or differing sites
    // would share the first one's mesh.
    const auto key = std::make_tuple(site.key, site.half.x, site.half.y, h.upper.has_value(), storey);
    auto& entry = blocks[key];
    if (!entry.first) {
        Block full;
        QualityLod low;
        entry = {full.make(h, storey), low.make(h, storey)};
    }
    site.full = entry.first;
    site.distant = entry.second;

    site.model = Shapes::mount(*this, site.full, "Site", RANGE);
    site.model->transform = site.base;
    site.model->extra_cull_margin = 3.7f;
    site.reveal = facade_material();
    site.reveal->set_param("extent", engine::Vec2{float(site.half.x), float(site.half.y)});
    site.reveal->set_param("roofline", site.full->aabb().empty ? 0.0f : site.full->aabb().max.y);
    site.model->material_override = site.reveal;
    site.model->visible = h.built;

    if (h.upper.has_value()) {
        sim::Site& layer = site.layer;
        layer = sim::Site{};
        layer.kind = h.kind;
        layer.pos = h.pos;
        layer.scale = h.scale;
        layer.yaw = h.yaw;
        layer.variant = h.variant;
        layer.built = sim::section::upstairs(h);
        layer.sections = *h.upper;
        layer.roof_lost = h.roof_lost;
        layer.progress = h.progress;
        site.upper = std::make_unique<Plot>();
        site.upper->key = site.key;
        site.upper->pos = site.pos;
        site.upper->scale = site.scale;
        _make_block(*site.upper, layer, true, blocks);
        // The call above placed this storey at ground level. Its model hangs under the town, not
        // under the lower storey, so it must be lifted here and its transform assigned again.
        site.upper->base.origin.y = float(sim::section::WALL_HEIGHT);
        site.upper->model->transform = site.upper->base;
        site.upper->model->extra_cull_margin = 6.9f;
    }
    if (h.kind == "mill") {
        site.mill = true;
        // A child of the mill's model, so the wheel is posed in the mill's own frame. It starts
        // without a mesh, and Sails::setup then returns the depth that makes the blocking box
        // cover the wheel.
        site.wheel.rotormesh = Shapes::mount(*site.model, nullptr, "Rotor", 0);
        site.camera_half.y = Sails::setup(site.wheel, h);
    }
    _apply(site);
}

void Scenery::_make_street() {
    using namespace road_paint;
    Shapes s;
    const float w = float(sim::Map::STREET_HALF);
    const float turn_x = float(sim::Map::TURN_X), turn_r = float(sim::Map::TURN_R);
    // Half width of the road mouth at x = i. It stays at w + 4.067 up to i = 8, then narrows
    // quadratically to w + 0.083 at 14 and exactly w at 15, where the straight stretch begins.
    auto flare = [&](int i) { return w + 0.083f * float(std::min(7, 15 - i) * std::min(7, 15 - i)); };
    for (int i = 6; i <= 14; ++i) {
        const float a = flare(i), b = flare(i + 1), x0 = float(i), x1 = float(i + 1);
        s.face({x0, 0.015f, a}, {x1, 0.015f, b}, {x1, 0.015f, -b}, {x0, 0.015f, -a}, ASPHALT);
        if (i >= 8)
            for (int j : {-1, 1}) {
                // Each edge strip follows the slanted border of its 1 m step: its length is the
                // hypotenuse plus a small overlap, its yaw the slope's angle. At i = 8 the width
                // drops by 1.079, giving a length of about 1.49 and a turn of 0.82 rad.
                const float fj = float(j);
                s.box({float(i) + 0.5f, 0.029f, fj * ((a + b) / 2 - 0.14f)},
                      {std::sqrt(1 + (a - b) * (a - b)) + 0.02f, 0.012f, 0.16f}, IVORY,
                      yaw_turn(fj * std::atan(a - b)));
            }
    }
    // Centred at 0.006 with height 0.018, the slab has its top at 0.015, level with the flared
    // faces it meets.
    s.box({(15 + turn_x) / 2, 0.006f, 0}, {turn_x - 15, 0.018f, 2 * w}, ASPHALT);
    s.disc({turn_x, 0.0f, 0}, turn_r, 0.02f, ASPHALT, 36, Block::FLAT);
    for (int j = 0; j < 28; ++j) {
        const Basis t = yaw_turn(float(j) * 2 * PI / 28);
        const Vec3 dir = t * Vec3{1, 0, 0};
        // Leaves the ring open towards the street, which arrives from -x. The five pieces from j =
        // 12 to 16 are dropped; j = 11 and 17, at about -0.78, are kept.
        if (dir.x < -0.79f) continue;
        s.box(Vec3{turn_x, 0.026f, 0} + dir * 6.65f, {0.19f, 0.014f, 1.47f}, j % 2 ? IVORY : GOLD, t);
    }
    for (int bi : {-1, 1}) {
        const float b = float(bi);
        s.box({44.75f, 0.026f, b * (w - 0.18f)}, {59.5f, 0.012f, 0.13f}, IVORY);
        s.box({45, 0.021f, 5.45f * b}, {58, 0.045f, 2.65f}, Color::hex(0xa4adae));
        s.box({45, 0.052f, 4.2f * b}, {58, 0.068f, 0.2f}, Color::hex(0xd4d7cc));
        for (int i = 0; i < 29; ++i) s.box({17 + 2 * float(i), 0.046f, 5.45f * b}, {0.04f, 0.008f, 2.3f}, Color::hex(0x728288));
        for (int di : {-1, 1}) {
            const float dx = float(di);
            s.box({19 + b, 0.034f, 2 * b + 0.38f * dx}, {1.39f, 0.012f, 0.36f}, IVORY, yaw_turn(0.71f * dx * b));
            s.box({3.75f, 0.029f, 6.4f * b + 0.44f * dx}, {1.55f, 0.015f, 0.39f}, GOLD, yaw_turn(0.68f * dx));
        }
        s.box({18.9f - 0.85f * b, 0.034f, 2 * b}, {3.28f, 0.012f, 0.32f}, IVORY);
    }
    for (int i = 0; i < 15; ++i) {
        const float x = 17 + 4 * float(i);
        // The centre line has a dash every 4 m from x = 17 to 73. At 33, 49 and 65 a crossing of
        // seven bars takes the dash's place.
        if (i == 4 || i == 8 || i == 12)
            for (int j = 0; j < 7; ++j) s.box({x, 0.026f, float(j - 3) * 1.12f}, {2.42f, 0.012f, 0.53f}, IVORY);
        else
            s.box({x, 0.026f, 0}, {2.0f, 0.012f, 0.11f}, GOLD);
    }
    _street = Shapes::mount(*this, s.finish(), "Street", RANGE);
    const sim::Vec2 j = sim::Map::junction;
    _street->transform = engine::Transform::at({float(j.x), 0.0f, float(j.y)});
    _street->material_override = asphalt_material();
}

// Swaps meshes with a margin of 8 m so that a site near the limit does not flicker. With a detail
// of 258 a full mesh is given up beyond 266 and comes back at 258. The upper storey follows the
// ground storey's decision, so both always change together.
void Scenery::_level_of_detail(Plot& site, float d2) {
    float radius = compact ? (site.tree ? 14.0f : 26.0f) : _detail;
    if (!site.simplified) radius += 8.0f;
    const bool simple = d2 > radius * radius;
    if (simple == site.simplified) return;
    site.simplified = simple;
    if (site.model) site.model->mesh = simple ? site.distant : site.full;
    if (site.upper) {
        site.upper->simplified = simple;
        if (site.upper->model) site.upper->model->mesh = simple ? site.upper->distant : site.upper->full;
    }
}

void Scenery::sync(const std::vector<sim::Site>& houses, double dt, sim::Vec2 focus, int target, bool walking,
                   bool repair_target, bool unchanged) {
    if (!set_up) return;
    ++passes;
    // A negative or non-finite step would spoil the running clock for good, so it counts as no
    // time at all.
    if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    _time += dt;
    if (!_debris._debris.empty()) _debris._fall(float(dt));

    sim::Vec2 arm_vec;
    Vec3 eye;
    if (camera) {
        eye = camera->global_position();
        arm_vec = sim::Vec2{eye.x, eye.z} - focus;
    }
    const double L2 = std::max(0.0001, arm_vec.length_sq());
    // Squared distances: about 28 m when walking with the overhead view, otherwise 10 m. Blocks
    // inside this range are visited even when settled.
    const float cut_range2 = walking && overhead ? 800.0f : 100.0f;

    // Only the records both the layout and this frame state hold are read.
    const int count = int(std::min(houses.size(), _plots.size()));
    // The short list may serve again while the focus is within 2 m of where the last full pass
    // took place. The distance is measured from that pass, not from the previous frame, so slow
    // drift adds up and ends the reuse.
    const bool reuse = unchanged && !walking && target == _last_target && active_fx == 0 &&
                       (focus - _last_focus).length_sq() <= 4.0;
    std::vector<int>* visit = &_animated_sites;
    if (!reuse) {
        if (int(_all_sites.size()) != count) {
            _all_sites.resize(size_t(count));
            for (int i = 0; i < count; ++i) _all_sites[size_t(i)] = i;
        }
        // While walking, an unreachable focus is stored, so the first pass after walking is a full
        // one.
        _last_focus = walking ? sim::Vec2{1e30, 1e30} : focus;
        _last_target = target;
        _animated_sites.clear();
        for (int i = 0; i < count; ++i) {
            const Plot& p = *_plots[size_t(i)];
            // These need a visit even when nothing in the records changed: the target's marker
            // moves, mill wheels turn, and felled trees are not standing still.
            if (i == target || p.mill || (p.tree && !houses[size_t(i)].built)) _animated_sites.push_back(i);
        }
        visit = &_all_sites;
    }
    _visited.clear();
    bool marked = false;
    for (int i : *visit) {
        // The kept list may date from a longer site list, so its indices are checked against the
        // present count.
        if (i < 0 || i >= count) continue;
        Plot& site = *_plots[size_t(i)];
        const sim::Site& h = houses[size_t(i)];
        const sim::Vec2 delta = site.pos - focus;
        const float d2 = squared(delta);
        // Comes before the skips below, so that a settled site still changes its mesh with
        // distance.
        _level_of_detail(site, d2);
        const bool is_target = i == target;
        if (site.tree) {
            const bool standing = h.built && site.built && site.model && site.model->visible && site.parts.empty();
            if (standing && !is_target && (!walking || d2 >= 625.0f)) continue;
        } else if (!is_target && d2 >= cut_range2 && _settled(site, h)) {
            continue;
        }
        _visited.push_back(i);
        bool behind = false;
        if (walking && d2 < 625.0f && arm_vec.length_sq() > 0.0) {
            // Position of the site along the line from focus to camera, 0 at the focus and 1 at
            // the camera. With the camera 10 m away along x and a site at (5, 1) from the focus, k
            // is 0.5 and the site lies 1 m off the line, so it hides the player if its occluder
            // radius exceeds 1.
            const double k = (site.pos - focus).dot(arm_vec) / L2;
            if (k > 0.02) {
                const sim::Vec2 on = focus + arm_vec * std::min(1.0, k);
                behind = (site.pos - on).length() < site.occluder;
            }
        }
        const float distance = std::sqrt(d2);
        if (!site.tree) {
            // Remembered for _settled, which compares it with the next record's progress.
            site.last_progress = h.progress;
            _sync_block(site, h, dt, d2, delta, behind, walking);
            if (site.upper) _sync_upper(site, h, dt, d2, delta, behind, walking);
            if (is_target && camera && !walking) {
                _target(site, h, distance, repair_target);
                marked = true;
            }
        } else {
            _sync_tree(site, h, dt, d2, behind);
            if (is_target && camera) {
                _target(site, h, distance, !h.built);
                marked = true;
            }
        }
    }
    if (!marked && _marker) {
        _marker->visible = false;
        _ring->visible = false;
    }
    _sync_quarters();
}

// Tells whether a block can be skipped. Any mill fails because its wheel turns, as does a storey
// with a running breakage or an open cutaway. Since last_progress starts at -1, a block with a
// normal progress is visited at least once.
bool Scenery::_settled(const Plot& site, const sim::Site& h) const {
    if (site.mill || site.elapsed >= 0.0 || !zero(site.cut)) return false;
    if (site.last_progress != h.progress || site.built != h.built || site.mask != int(h.sections)) return false;
    // The roof is compared on the storey that carries it, the upper one if there is one.
    const Plot& top = site.upper ? *site.upper : site;
    if (top.roof_lost != h.roof_lost) return false;
    if (site.upper) {
        const Plot& up = *site.upper;
        if (up.elapsed >= 0.0 || up.mask != int(h.upper.value_or(0)) || !zero(up.cut)) return false;
    }
    return true;
}

// Needs a camera, which sync checks before calling. distance runs from the focus to the site and
// only sets the marker's size.
void Scenery::_target(Plot& site, const sim::Site& h, float distance, bool repair_target) {
    const bool repair = repair_target || !h.built;
    _ring->mesh = _rings[repair ? 1 : 0];
    _marker->mesh = _markers[repair ? 1 : 0];
    const float r = float(h.radius + 1.5);
    _ring->transform = engine::Transform{yaw_turn(0.46f * float(_time)).scaled({r, r, r}),
                                         {float(site.pos.x), 0.11f, float(site.pos.y)}};
    _ring->visible = true;

    const engine::Transform eye = camera->global_transform();
    const sim::Vec2 ground{eye.origin.x, eye.origin.z};
    const sim::Vec2 toward = ground - site.pos;
    const double away = toward.length();
    // Draws the marker from the site's centre towards the camera to clear the walls, but never
    // past 81% of the way. For an occluder of 5, a camera 20 m off gives 6.37 m and one 5 m off
    // gives 4.05 m.
    const double pull = std::min(0.81 * away, double(site.occluder) + 1.37);
    // With the camera straight above the site there is no direction to follow, and dividing by the
    // distance would fail, so the marker stays at the centre.
    const sim::Vec2 at = away > 1e-9 ? site.pos + toward * (pull / away) : site.pos;
    const float height = (repair ? 2.18f : 3.2f) + 0.15f * std::sin(3.8f * float(_time));
    // Growing with distance keeps the marker readable from afar: 40 m gives 1.72. The lower bound
    // holds up to 20 m, the upper one from about 88 m.
    const float s = std::clamp(0.043f * distance, 0.86f, 3.8f);
    // Taking over the camera's basis turns the marker to face the view.
    _marker->transform = engine::Transform{eye.basis.scaled({s, s, s}), {float(at.x), height, float(at.y)}};
    _marker->visible = true;
}

}  // namespace art
