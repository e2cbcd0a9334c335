#include "sim/map.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "sim/math.h"
#include "sim/rng.h"

namespace sim {

namespace {

constexpr uint64_t LAYOUT_SEED = 8430;

// The road's outline is sampled this finely before it is resampled by arc length.
constexpr int OUTLINE = 1200;

// Plot kinds along the road, by plot index (shifted by one on the left side).
constexpr std::array<std::string_view, 9> PLOT_CYCLE = {
    "house", "mill", "barn", "house", "station", "house", "barn", "mill", "house"};

int wrap_index(int i) {
    const int r = i % Map::N;
    return r < 0 ? r + Map::N : r;
}

// wrap_index for an index at most one lap off, without a division.
int ring(int i) { return i < 0 ? i + Map::N : i >= Map::N ? i - Map::N : i; }

// Splits a road distance into a sample index and the weight towards the next sample.
void locate(double d, int& i, double& w) {
    double t = math::wrap(d, Map::LENGTH) / Map::STEP;
    if (!(t >= 0.0)) t = 0.0;  // NaN or infinite distance: the road's start
    const double f = std::floor(t);
    i = wrap_index(int(f));
    w = t - f;
}

}  // namespace

int Map::kind_index(std::string_view kind) {
    for (size_t k = 0; k < KINDS.size(); ++k)
        if (KINDS[k] == kind) return int(k);
    return -1;
}

std::string_view Map::label(std::string_view kind) {
    const int k = kind_index(kind);
    return k < 0 ? std::string_view() : LABEL[size_t(k)];
}

Map::Map() {
    if (_path.empty()) _bake();
    if (_original.empty()) _layout();
    sites = _original;
}

void Map::_bake() {
    std::vector<Vec2> outline(OUTLINE + 1);
    for (int i = 0; i < OUTLINE; ++i) {
        const double t = i * math::TAU / OUTLINE;
        const double r = 115.0 + 15.0 * math::sin(3.0 * t) - 11.0 * math::cos(2.0 * t) +
                         5.0 * math::cos(5.0 * t + 0.6);
        outline[size_t(i)] = {r * math::cos(t), -r * math::sin(t)};
    }
    outline[OUTLINE] = outline[0];  // closed exactly

    std::vector<double> along(OUTLINE + 1, 0.0);
    for (int i = 1; i <= OUTLINE; ++i)
        along[size_t(i)] = along[size_t(i - 1)] + (outline[size_t(i)] - outline[size_t(i - 1)]).length();
    const double total = along[OUTLINE];

    std::vector<Vec2> path(N);
    int seg = 0;
    for (int k = 0; k < N; ++k) {
        const double s = k * total / N;
        while (seg < OUTLINE - 1 && along[size_t(seg + 1)] < s) ++seg;
        const double len = along[size_t(seg + 1)] - along[size_t(seg)];
        const double w = len > 0.0 ? (s - along[size_t(seg)]) / len : 0.0;
        path[size_t(k)] = lerp(outline[size_t(seg)], outline[size_t(seg + 1)], w);
    }

    std::vector<Vec2> side(N);
    for (int k = 0; k < N; ++k) {
        const Vec2 f = path[size_t(wrap_index(k + 1))] - path[size_t(wrap_index(k - 1))];
        const Vec2 u = f / f.length();
        side[size_t(k)] = {-u.y, u.x};
    }
    _path = std::move(path);
    _side = std::move(side);
}

Vec2 Map::at(double d, double lane) {
    if (_path.size() != size_t(N)) return {};
    int i;
    double w;
    locate(d, i, w);
    const size_t a = size_t(i), b = size_t(wrap_index(i + 1));
    return lerp(_path[a], _path[b], w) + lerp(_side[a], _side[b], w) * lane;
}

double Map::yaw(double d) {
    if (_side.size() != size_t(N)) return 0.0;
    int i;
    double w;
    locate(d, i, w);
    // The next sample wraps as in `at`: the last interval blends sample 599 into sample 0.
    const Vec2 n = lerp(_side[size_t(i)], _side[size_t(wrap_index(i + 1))], w);
    return -math::atan2(n.y, n.x);
}

namespace {

// The coarse pass of the projection compares every 15th road sample. Over the playable world a
// grid of 8-m cells keeps, per cell, the samples that can be nearest to some point of it; the
// others are farther than one of them everywhere in the cell, so leaving them out changes no
// answer, ties included (the first of equal samples still wins, as the list keeps road order).
struct CoarseGrid {
    static constexpr double CELL = 8.0;
    static constexpr double EDGE = Map::LIMIT + 24.0;
    static constexpr int SIDE = int(2 * EDGE / CELL) + 1;
    std::vector<uint32_t> first;  // per cell: its run in `samples`; one more entry at the end
    std::vector<uint16_t> samples;

    explicit CoarseGrid(const std::vector<Vec2>& path) {
        first.reserve(size_t(SIDE) * SIDE + 1);
        std::vector<double> near_sq, far_sq;
        for (int cy = 0; cy < SIDE; ++cy)
            for (int cx = 0; cx < SIDE; ++cx) {
                const double x0 = -EDGE + cx * CELL, y0 = -EDGE + cy * CELL;
                near_sq.clear();
                far_sq.clear();
                double bound = std::numeric_limits<double>::infinity();
                for (int k = 0; k < Map::N; k += 15) {
                    const Vec2 q = path[size_t(k)];
                    const double nx = std::max({x0 - q.x, 0.0, q.x - (x0 + CELL)});
                    const double ny = std::max({y0 - q.y, 0.0, q.y - (y0 + CELL)});
                    const double fx = std::max(std::fabs(q.x - x0), std::fabs(q.x - (x0 + CELL)));
                    const double fy = std::max(std::fabs(q.y - y0), std::fabs(q.y - (y0 + CELL)));
                    near_sq.push_back(nx * nx + ny * ny);
                    far_sq.push_back(fx * fx + fy * fy);
                    bound = std::min(bound, far_sq.back());
                }
                first.push_back(uint32_t(samples.size()));
                // A generous margin keeps every sample that rounding could make a tie.
                const double keep = bound * (1.0 + 1e-6) + 1e-6;
                for (size_t i = 0; i < near_sq.size(); ++i)
                    if (near_sq[i] <= keep) samples.push_back(uint16_t(i * 15));
            }
        first.push_back(uint32_t(samples.size()));
    }

    // The candidate samples of the cell holding p, or an empty span outside the grid.
    std::span<const uint16_t> at(Vec2 p) const {
        const double fx = (p.x + EDGE) / CELL, fy = (p.y + EDGE) / CELL;
        if (!(fx >= 0.0 && fx < SIDE && fy >= 0.0 && fy < SIDE)) return {};
        const size_t i = size_t(int(fy)) * SIDE + size_t(int(fx));
        return {samples.data() + first[i], samples.data() + first[i + 1]};
    }
};

}  // namespace

Vec2 Map::project(Vec2 pos) {
    if (_path.size() != size_t(N)) return {};
    const Vec2* path = _path.data();
    auto dist = [&](int k) { return (pos - path[k]).length_sq(); };

    static const CoarseGrid grid(_path);
    int best = 0;
    double best_sq = 0.0;
    const std::span<const uint16_t> candidates = grid.at(pos);
    if (!candidates.empty()) {
        best = candidates[0];
        best_sq = dist(best);
        for (size_t i = 1; i < candidates.size(); ++i) {
            const double q = dist(candidates[i]);
            if (q < best_sq) { best_sq = q; best = candidates[i]; }
        }
    } else {
        best_sq = dist(0);
        for (int k = 15; k < N; k += 15) {
            const double q = dist(k);
            if (q < best_sq) { best_sq = q; best = k; }
        }
    }
    for (int stride : {5, 1}) {
        const int centre = best;
        for (int k = -3; k <= 3; ++k) {
            if (k == 0) continue;  // the centre itself cannot be nearer than itself
            const int j = ring(centre + stride * k);
            const double q = dist(j);
            if (q < best_sq) { best_sq = q; best = j; }
        }
    }

    Vec2 answer{best * STEP, (pos - path[best]).dot(_side[size_t(best)])};
    for (int start : {ring(best - 1), best}) {
        const Vec2 from = path[start];
        const Vec2 axis = path[ring(start + 1)] - from;
        const double t = std::clamp((pos - from).dot(axis) / axis.length_sq(), 0.0, 1.0);
        const Vec2 diff = pos - from - axis * t;
        const double q = diff.length_sq();
        if (q <= best_sq) {
            best_sq = q;
            const double lane = std::sqrt(q);
            double d = (start + t) * STEP;  // below 2 LENGTH, so one exact subtraction wraps it
            if (d >= LENGTH) d -= LENGTH;
            answer = {d,
                      diff.dot(_side[size_t(start)]) < 0.0 ? -lane : lane};
        }
    }
    return answer;
}

bool Map::paved(Vec2 p, double extra) {
    if (_path.empty()) return false;
    const Vec2 q = p - _junction;
    if (q.x < 0.0 || q.x > TURN_X + TURN_R + extra) return false;
    const double flare = std::clamp(15.0 - q.x, 0.0, 7.0);
    if (q.x <= TURN_X && std::fabs(q.y) < STREET_HALF + 0.083 * flare * flare + extra) return true;
    const Vec2 c = q - Vec2{TURN_X, 0.0};
    const double r = TURN_R + extra;
    return c.length_sq() < r * r;
}

bool Map::_place(std::vector<Site>& into, std::string_view kind, Vec2 p, double rot, double s,
                 int variant, bool up) {
    const int k = kind_index(kind);
    if (k < 0) return false;
    const bool tree = kind == "tree";
    const int look = ((variant % 4) + 4) % 4;
    const double radius = (tree ? TREE_RADIUS[size_t(look)] : RADIUS[size_t(k)]) * s;

    if (p.length() > LIMIT - radius - 3.0) return false;
    if (std::fabs(project(p).y) < radius + 10.0) return false;
    if (tree && paved(p, radius + 2.6)) return false;
    const double gap = tree ? 4.8 : 6.0;
    for (const Site& other : into)
        if ((other.pos - p).length() < radius + other.radius + gap) return false;

    Site h;
    h.kind = std::string(kind);
    h.pos = p;
    h.yaw = rot;
    h.scale = s;
    h.variant = look;
    h.radius = radius;
    h.strength = STRENGTH[size_t(k)];
    h.built = up;
    h.sections = up ? 0 : WALLS_DOWN;
    h.roof_lost = !up;
    h.progress = up ? 1.0 : 0.0;
    h.grace = 0.0;
    into.push_back(std::move(h));
    return true;
}

void Map::_layout() {
    Rng rng(LAYOUT_SEED);
    std::vector<Site> list;
    std::vector<int> mills, storeys;
    _junction = at(EXIT_D);

    // Road-side plots: ids 2i on the right, 2i + 1 on the left.
    for (int i = 0; i < 18; ++i) {
        for (int s : {1, -1}) {
            const bool right = s > 0;
            const double d = i * LENGTH / 18.0 - (right ? 0.0 : 12.0);
            std::string_view kind = PLOT_CYCLE[size_t((right ? i : i + 1) % 9)];
            if (i == 0) kind = right ? "station" : "house";
            if (i == 1 && !right) kind = "barn";
            double dist = rng.uniform(18.0, 22.0);
            if (i == 1) dist = 17.5;
            double rot = yaw(d) - s * (math::PI / 2.0 + 0.34) + rng.uniform(-0.17, 0.17);
            const double scale = kind == "station" ? 0.88 : rng.uniform(0.95, 1.12);
            const bool ruin = right ? (i == 4 || i == 11 || i == 17) : (i == 1 || i == 7 || i == 15);
            Vec2 position = at(d, s * dist);
            if (i == 0 && right) {
                position = at(0.0) + Vec2{19.25, 0.65};
                rot = -math::PI / 2.0;
            }
            [[maybe_unused]] const bool placed =
                _place(list, kind, position, rot, scale, right ? i + 1 : i, !ruin);
            assert(placed);
        }
    }
    assert(list.size() == 36);

    for (size_t id = 0; id < list.size(); ++id) {
        Site& h = list[id];
        if (std::find(ROADSIDE.begin(), ROADSIDE.end(), int(id)) != ROADSIDE.end()) {
            assert(h.kind == "house");
            h.upper = h.built ? 0 : WALLS_DOWN;
            storeys.push_back(int(id));
        }
        if (h.kind == "mill") {
            h.blades = 0;
            h.spin = h.pos.x;
            mills.push_back(int(id));
        }
    }

    // Town houses: three pairs facing each other across the side street.
    for (int j = 0; j < TOWN; ++j) {
        const double bank = j % 2 == 1 ? 1.0 : -1.0;
        const Vec2 centre = _junction + Vec2{33.0 + 17.0 * (j / 2), 11.0 * bank};
        [[maybe_unused]] const bool placed =
            _place(list, "house", centre, bank < 0 ? 0.0 : math::PI, 1.14, j);
        assert(placed);
        list.back().upper = 0;
        storeys.push_back(int(list.size()) - 1);
    }
    const int buildings = int(list.size());

    // Trees: a refused one is simply missing, and its draws are made all the same.
    for (int i = 0; i < 100; ++i) {
        const double d = (i + 0.5) * LENGTH / 100.0;
        const double sign = i % 2 == 1 ? 1.0 : -1.0;
        double lane = sign * rng.uniform(24.0, 72.0);
        if (i % 5 == 0 && d > 60.0) lane = sign * rng.uniform(13.0, 18.0);
        const double rot = rng.uniform(0.0, 1.0) * math::TAU;
        const double scale = rng.uniform(0.94, 1.58);
        _place(list, "tree", at(d, lane), rot, scale, i);
    }

    _original = std::move(list);
    _buildings = buildings;
    _mills = std::move(mills);
    _storeys = std::move(storeys);
}

}  // namespace sim
