/*
 * Turns outlines and paths into triangles whose vertices carry a coverage value, falling to 0 at
 * the outer rim so that edges fade out over a fringe. `fill_polygon` and `stroke` first pass their
 * points through `clean`, then append to the mesh behind whatever it already holds. Fills use a
 * fan or the ear clipping of `triangulate`; strokes become a strip of cross-sections.
 * `rounded_rect`, `arc_points` and `dashes` produce point lists of the kind those two take. The
 * functions share no state.
 */
#include "engine/canvas/canvas_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::canvas_geometry {

namespace {

constexpr float PI = 3.14159265358979f;

// Positive when b lies on the side of a that `left_normal(a)` points to; the turn tests below rely
// on this pairing of signs.
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 left_normal(Vec2 d) { return {-d.y, d.x}; }
Vec2 normalized(Vec2 v) {
    float l = v.length();
    return l > 0.0f ? v / l : Vec2{};
}
Vec2 rotated(Vec2 v, float a) {
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Strictly inside or on the edges of triangle abc (either winding).
bool in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    float d1 = cross(b - a, p - a), d2 = cross(c - b, p - b), d3 = cross(a - c, p - c);
    // A point outside sees the edges with mixed signs. A zero counts as neither sign, which is
    // what lets points on an edge pass as inside.
    bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// One cross-section of a stroke: outer and inner rim on the left, inner and outer rim on the right.
struct Station {
    // The order runs from left to right across the path, and `stroke` joins equal indices of
    // neighbouring stations, so each station has to keep it or the strip twists.
    std::array<Vec2, 4> p;
    std::array<float, 4> cov;
};

}  // namespace

// Shoelace sum, taken in double because large coordinates nearly cancel. The sign gives the
// winding: (0,0), (1,0), (1,1), (0,1) yields +1 and the reverse order -1. An empty list gives 0.
float signed_area(std::span<const Vec2> pts) {
    double s = 0.0;
    for (size_t i = 0, n = pts.size(); i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        s += double(a.x) * b.y - double(b.x) * a.y;
    }
    return float(s * 0.5);
}

// Drops non-finite points and neighbours within `eps` on both axes. Each point is compared with
// the last one kept, so a run of tiny steps still yields a point once it has moved far enough. The
// end is trimmed against the start as for a closed ring, and an open path that returns to its
// start has to allow for that.
std::vector<Vec2> clean(std::span<const Vec2> pts, float eps) {
    std::vector<Vec2> out;
    out.reserve(pts.size());
    for (Vec2 p : pts) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (!out.empty() && std::fabs(out.back().x - p.x) <= eps && std::fabs(out.back().y - p.y) <= eps) continue;
        out.push_back(p);
    }
    while (out.size() > 1 && std::fabs(out.back().x - out.front().x) <= eps &&
           std::fabs(out.back().y - out.front().y) <= eps)
        out.pop_back();
    return out;
}

// Ear clipping: cuts off a convex corner whose triangle holds no other vertex, and repeats until
// three vertices remain. The result is triples of indices into `pts`, so skipped points leave the
// numbering alone. Fewer than three usable points, or an area of zero, give an empty list.
std::vector<uint32_t> triangulate(std::span<const Vec2> pts) {
    std::vector<uint32_t> out;
    // Work on indices into the caller's points, skipping repeats.
    std::vector<uint32_t> v;
    v.reserve(pts.size());
    for (uint32_t i = 0; i < pts.size(); ++i) {
        if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) continue;
        if (!v.empty() && pts[v.back()] == pts[i]) continue;
        v.push_back(i);
    }
    while (v.size() > 1 && pts[v.back()] == pts[v.front()]) v.pop_back();
    if (v.size() < 3) return out;

    std::vector<Vec2> ring;
    for (uint32_t i : v) ring.push_back(pts[i]);
    float area = signed_area(ring);
    if (area == 0.0f || !std::isfinite(area)) return out;
    const float orient = area > 0 ? 1.0f : -1.0f;

    // Tolerance for "collinear", relative to the polygon's size.
    float extent = 0.0f;
    for (Vec2 p : ring) extent = std::max({extent, std::fabs(p.x - ring[0].x), std::fabs(p.y - ring[0].y)});
    // Cross products grow with the square of the size, so the tolerance does too: an extent of 100
    // gives 0.001.
    const float eps = extent * extent * 1e-7f;

    size_t start = 0;
    while (v.size() > 3) {
        const size_t n = v.size();
        bool clipped = false;
        for (size_t k = 0; k < n && !clipped; ++k) {
            size_t i = (start + k) % n;
            uint32_t ia = v[(i + n - 1) % n], ib = v[i], ic = v[(i + 1) % n];
            Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            // Multiplying by `orient` makes a convex corner positive in either winding.
            float turn = orient * cross(b - a, c - b);
            if (std::fabs(turn) <= eps) {
                // A collinear vertex (or a spike folding straight back) adds no area: drop it.
                v.erase(v.begin() + long(i));
                // After the erase, `i` names the vertex that followed the removed one, so the
                // search goes on from there; the modulo above wraps it when the last vertex went.
                start = i;
                clipped = true;
                break;
            }
            if (turn < 0) continue;  // reflex
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                uint32_t ij = v[j];
                if (ij == ia || ij == ib || ij == ic) continue;
                Vec2 p = pts[ij];
                // Another index may sit at the same place as a corner, where an outline touches
                // itself. It would count as inside through the edge rule and block the ear.
                if (p == a || p == b || p == c) continue;
                if (in_triangle(p, a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            v.erase(v.begin() + long(i));
            start = i;
            clipped = true;
        }
        if (!clipped) {
            // No ear: the outline crosses itself. Cut one anyway so that the loop always ends.
            out.insert(out.end(), {v[0], v[1], v[2]});
            v.erase(v.begin() + 1);
        }
    }
    // Exactly three vertices are left here; they make the last triangle unless they lie on one
    // line.
    Vec2 a = pts[v[0]], b = pts[v[1]], c = pts[v[2]];
    if (std::fabs(cross(b - a, c - b)) > eps) out.insert(out.end(), {v[0], v[1], v[2]});
    return out;
}

// Draws the body out to half a fringe inside the outline at coverage 1, then a band of quads
// falling to 0 half a fringe outside it. The true edge therefore lies at half coverage, and the
// shape keeps its apparent size.
void fill_polygon(Mesh& out, std::span<const Vec2> points, float fringe) {
    std::vector<Vec2> p = clean(points);
    const size_t n = p.size();
    if (n < 3) return;
    const float area = signed_area(p);
    if (area == 0.0f || !std::isfinite(area)) return;
    const float orient = area > 0 ? 1.0f : -1.0f;
    // Boxes, disks and most icons are convex: a fan does, without ear clipping.
    bool convex = true;
    for (size_t i = 0; i < n && convex; ++i)
        convex = orient * cross(p[(i + 1) % n] - p[i], p[(i + 2) % n] - p[(i + 1) % n]) >= 0.0f;
    std::vector<uint32_t> tri;
    if (convex) {
        // A square gives (0, 1, 2) and (0, 2, 3).
        for (uint32_t i = 1; i + 1 < n; ++i) tri.insert(tri.end(), {0u, i, i + 1});
    } else {
        tri = triangulate(p);
    }
    if (tri.empty()) return;
    const float h = fringe * 0.5f;

    // Indices are relative to the points already in the mesh, so this has to be read before any
    // are added.
    const uint32_t base = uint32_t(out.points.size());
    // Inner ring (full coverage) at indices base + i, outer ring (none) at base + n + i.
    std::vector<Vec2> offset(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 e0 = normalized(p[i] - p[(i + n - 1) % n]);
        Vec2 e1 = normalized(p[(i + 1) % n] - p[i]);
        Vec2 n0 = Vec2{e0.y, -e0.x} * orient, n1 = Vec2{e1.y, -e1.x} * orient;
        // With unit normals, (n0 + n1) / k is the vector that moves both adjacent edges outward by
        // exactly 1. At a right angle k is 1 and the length about 1.41. When the path folds back
        // on itself k nears 0, so one normal is used instead, and the cap of 4 stops sharp tips
        // from shooting out.
        float k = 1.0f + n0.dot(n1);
        Vec2 m = k > 1e-3f ? (n0 + n1) / k : n0;
        float ml = m.length();
        if (ml > 4.0f) m = m * (4.0f / ml);
        offset[i] = m;
    }
    for (size_t i = 0; i < n; ++i) out.add(p[i] - offset[i] * h, 1.0f);
    for (size_t i = 0; i < n; ++i) out.add(p[i] + offset[i] * h, 0.0f);
    for (size_t t = 0; t < tri.size(); t += 3) out.triangle(base + tri[t], base + tri[t + 1], base + tri[t + 2]);
    // Without a fringe the two rings coincide and the band would have no area.
    if (fringe <= 0.0f) return;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = uint32_t((i + 1) % n);
        out.triangle(base + i, base + uint32_t(n) + i, base + uint32_t(n) + j);
        out.triangle(base + i, base + uint32_t(n) + j, base + j);
    }
}

// Lays a row of stations along the path, from caps and joins, then connects each to the next. The
// order in `st` has to follow the path from start to end, since neighbours in the list become
// neighbours in the mesh.
void stroke(Mesh& out, std::span<const Vec2> points, const Stroke& style, bool closed, float fringe) {
    std::vector<Vec2> p = clean(points);
    if (!closed && points.size() >= 2 && p.size() >= 2 && points.front() == points.back() && p.front() != p.back()) {
        // An open path that ends where it starts keeps its last segment.
        p.push_back(p.front());
    }
    const size_t n = p.size();
    if (n < 2 || !(style.width > 0.0f)) return;
    // Two points cannot enclose anything, so they are drawn as an open segment with caps.
    if (closed && n < 3) closed = false;

    const float hw = style.width * 0.5f;
    const float f = std::max(fringe, 1e-4f);
    float o_in, o_out, a;
    // Both cases keep the summed coverage across the line equal to its width. Width 4 with fringe
    // 1 has rims at 1.5 and 2.5: a core of 3 plus two ramps worth 0.5 each. Width 0.25 peaks at
    // 0.25 in the middle and fades to 0 at 1 on either side, so a thin line grows fainter rather
    // than thinner. The two cases agree where the width equals the fringe.
    if (style.width >= f) {
        o_in = hw - f * 0.5f;
        o_out = hw + f * 0.5f;
        a = 1.0f;
    } else {
        o_in = 0.0f;
        o_out = f;
        a = style.width / f;
    }
    auto station = [&](Vec2 left_o, Vec2 left_i, Vec2 right_i, Vec2 right_o, float cov) {
        return Station{{left_o, left_i, right_i, right_o}, {0.0f, cov, cov, 0.0f}};
    };
    // A negative `cov` stands for the line's own coverage `a`; caps pass 0 to fade out the end.
    auto straight = [&](Vec2 c, Vec2 nl, float cov = -1.0f) {
        return station(c + nl * o_out, c + nl * o_in, c - nl * o_in, c - nl * o_out, cov < 0 ? a : cov);
    };
    // Counted on the outer rim, the longest arc, so the inner one is at least as smooth.
    auto round_steps = [&](float sweep) { return std::max(1, arc_segments(o_out, sweep)); };

    const size_t segs = closed ? n : n - 1;
    std::vector<Vec2> dir(segs);
    std::vector<float> len(segs);
    for (size_t i = 0; i < segs; ++i) {
        Vec2 d = p[(i + 1) % n] - p[i];
        len[i] = d.length();
        // Relies on `clean` having removed neighbouring repeats, which would give a zero length to
        // divide by.
        dir[i] = d / len[i];
    }

    std::vector<Station> st;
    auto cap = [&](Vec2 c, Vec2 d, bool start) {
        // d points along the stroke; the cap grows backwards from a start, forwards from an end.
        Vec2 back = start ? d * -1.0f : d;
        Vec2 nl = left_normal(d);
        std::vector<Station> cs;
        if (style.cap == LineCap::Round) {
            int k = round_steps(PI * 0.5f);
            for (int s = 0; s <= k; ++s) {
                float th = (PI * 0.5f) * float(s) / float(k);  // 0 at the tip, pi/2 at the body
                float along = hw * std::cos(th), half = hw * std::sin(th);
                Vec2 q = c + back * along;
                float hi = std::max(half - f * 0.5f, 0.0f), ho = half + f * 0.5f;
                // The tip station moves half a fringe beyond the cap and gets coverage 0, so the
                // cap fades along the path as well as across it.
                if (s == 0) q = c + back * (hw + f * 0.5f);
                float cov = s == 0 ? 0.0f : a;
                // A thin line uses the same rims here as its body, so the cap meets it without a
                // step.
                if (style.width < f) { hi = 0.0f; ho = f; }
                cs.push_back(station(q + nl * ho, q + nl * hi, q - nl * hi, q - nl * ho, cov));
            }
        } else {
            float ext = style.cap == LineCap::Square ? hw : 0.0f;
            // The end fades over one fringe centred on the cut. With width 4 and fringe 1, a
            // square cap has stations 2.5 and 1.5 past the end point, a butt cap 0.5 past and 0.5
            // before it.
            cs.push_back(straight(c + back * (ext + f * 0.5f), nl, 0.0f));
            cs.push_back(straight(c + back * (ext - f * 0.5f), nl));
        }
        // Stations were built from the tip inward, which is path order at a start but backwards at
        // an end.
        if (!start) std::reverse(cs.begin(), cs.end());
        st.insert(st.end(), cs.begin(), cs.end());
    };
    auto join = [&](size_t i, Vec2 d0, Vec2 d1, float l0, float l1) {
        Vec2 c = p[i];
        Vec2 n0 = left_normal(d0), n1 = left_normal(d1);
        float turn = cross(d0, d1), k = 1.0f + n0.dot(n1);
        if (std::fabs(turn) < 1e-6f && d0.dot(d1) > 0) {
            st.push_back(straight(c, n0));
            return;
        }
        // m reaches both offset lines at unit distance: the miter direction.
        Vec2 m = k > 1e-6f ? (n0 + n1) / k : n0 * 1e6f;
        float ml = m.length();
        // `ml` is the miter's length in half-widths, about 1.41 at a right angle. Past the limit a
        // miter join falls through to the two bevel stations below.
        if (style.join == LineJoin::Miter && ml <= std::max(style.miter_limit, 1.0f)) {
            st.push_back(station(c + m * o_out, c + m * o_in, c - m * o_in, c - m * o_out, a));
            return;
        }
        // The inner side meets at the miter point, held back from running past short segments.
        float max_ml = std::max(1.0f, std::min(l0, l1) / std::max(o_out, 1e-3f));
        Vec2 mi = ml > max_ml ? m * (max_ml / ml) : m;
        const float s_out = turn > 0 ? -1.0f : 1.0f;  // turning toward the left normal: outer on the right
        Vec2 inner_o = c - mi * (o_out * s_out), inner_i = c - mi * (o_in * s_out);
        // Swaps sides as needed so that the station still reads left to right, whichever side is
        // the outer one.
        auto outer_station = [&](Vec2 nrm) {
            Vec2 outer_o = c + nrm * (o_out * s_out), outer_i = c + nrm * (o_in * s_out);
            return s_out > 0 ? station(outer_o, outer_i, inner_i, inner_o, a)
                             : station(inner_o, inner_i, outer_i, outer_o, a);
        };
        if (style.join == LineJoin::Round) {
            // Rounding can push the dot product of two unit vectors just past 1, where acos gives
            // NaN; hence the clamp.
            float sweep = std::acos(std::clamp(n0.dot(n1), -1.0f, 1.0f));
            float sign = turn > 0 ? 1.0f : -1.0f;  // rotation from n0 toward n1
            if (std::fabs(turn) < 1e-6f) sign = 1.0f;
            int steps = round_steps(sweep);
            for (int s = 0; s <= steps; ++s) st.push_back(outer_station(rotated(n0, sign * sweep * float(s) / float(steps))));
        } else {
            // Two stations share the inner point, and the strip between them is the flat bevel.
            st.push_back(outer_station(n0));
            st.push_back(outer_station(n1));
        }
    };

    if (closed) {
        for (size_t i = 0; i < n; ++i) {
            size_t prev = (i + n - 1) % n;
            join(i, dir[prev], dir[i], len[prev], len[i]);
        }
        // Repeating the first station at the end closes the strip with the same loop that connects
        // the others.
        Station first = st.front();
        st.push_back(first);
    } else {
        cap(p[0], dir[0], true);
        for (size_t i = 1; i + 1 < n; ++i) join(i, dir[i - 1], dir[i], len[i - 1], len[i]);
        cap(p[n - 1], dir[segs - 1], false);
    }

    const uint32_t base = uint32_t(out.points.size());
    for (const Station& s : st)
        for (int k = 0; k < 4; ++k) out.add(s.p[size_t(k)], s.cov[size_t(k)]);
    // Each pair of stations spans three bands, fringe, core and fringe, of two triangles each: 4
    // stations make 16 points and 18 triangles.
    for (uint32_t i = 0; i + 1 < st.size(); ++i) {
        uint32_t A = base + i * 4, B = base + (i + 1) * 4;
        for (uint32_t k = 0; k < 3; ++k) {
            out.triangle(A + k, A + k + 1, B + k + 1);
            out.triangle(A + k, B + k + 1, B + k);
        }
    }
}

// Picks the widest step whose chord strays at most 0.25 from the arc, from r * (1 - cos(step / 2))
// = 0.25. A full circle of radius 50 gets a step near 0.2 and so 32 segments. Radii up to 0.25, a
// zero sweep and NaN give 1.
int arc_segments(float radius_px, float sweep) {
    sweep = std::fabs(sweep);
    if (!(radius_px > 0.25f) || !(sweep > 0.0f)) return 1;
    float step = 2.0f * std::acos(1.0f - 0.25f / radius_px);
    int s = int(std::ceil(sweep / step));
    return std::clamp(s, 1, 512);
}

// Both ends are included, so 4 segments give 5 points. Each angle is computed from `i` rather than
// summed, which keeps rounding errors from building up.
std::vector<Vec2> arc_points(Vec2 centre, float radius, float a0, float a1, int segments) {
    segments = std::max(1, segments);
    std::vector<Vec2> out;
    out.reserve(size_t(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        float t = a0 + (a1 - a0) * float(i) / float(segments);
        out.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
    return out;
}

std::vector<Vec2> rounded_rect(const Rect& r, float corner, int segments) {
    // No corner may pass half the shorter side: a 100 by 20 box asked for 30 gets 10, and its
    // short ends become half circles.
    float c = std::clamp(corner, 0.0f, std::min(r.w, r.h) * 0.5f);
    if (!(c > 0.0f) || segments < 1)
        return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    std::vector<Vec2> out;
    const Vec2 centres[4] = {{r.x + c, r.y + c}, {r.x + r.w - c, r.y + c}, {r.x + r.w - c, r.y + r.h - c},
                             {r.x + c, r.y + r.h - c}};
    for (int k = 0; k < 4; ++k) {
        // Starts at the left edge of the top-left corner and takes a quarter turn per corner,
        // clockwise on screen, in the order of `centres`.
        float a0 = PI + PI * 0.5f * float(k);
        std::vector<Vec2> arc = arc_points(centres[k], c, a0, a0 + PI * 0.5f, segments);
        out.insert(out.end(), arc.begin(), arc.end());
    }
    // Where a side has no straight part left, the arcs of two corners meet in one point; `clean`
    // removes the repeat.
    return clean(out);
}

// Walks the path once, carrying the pattern position across corners. A dash of 3 and a gap of 2 on
// a length of 10 give pieces from 0 to 3 and from 5 to 8. A dash of 0 or less gives nothing, a gap
// of 0 or less the whole path as one piece.
std::vector<std::vector<Vec2>> dashes(std::span<const Vec2> points, float dash, float gap, float phase) {
    std::vector<std::vector<Vec2>> out;
    std::vector<Vec2> p = clean(points);
    if (p.size() < 2 || !(dash > 0.0f)) return out;
    if (!(gap > 0.0f)) {
        out.push_back(p);
        return out;
    }
    const float period = dash + gap;
    float pos = std::fmod(phase, period);
    // fmod keeps the sign of the phase, so -1 with a period of 5 becomes 4.
    if (pos < 0) pos += period;
    // pos: where in the pattern the walker stands; below `dash` it is drawing.
    std::vector<Vec2> cur;
    if (pos < dash) cur.push_back(p[0]);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        Vec2 a = p[i], b = p[i + 1];
        float l = (b - a).length(), t = 0.0f;
        while (t < l) {
            float boundary = pos < dash ? dash : period;
            // Stops at the next pattern change or the end of the segment, whichever comes first.
            float step = std::min(boundary - pos, l - t);
            t += step;
            pos += step;
            Vec2 q = a + (b - a) * (t / l);
            if (pos >= boundary - 1e-6f) {
                if (boundary == dash) {
                    cur.push_back(q);
                    if (cur.size() >= 2) out.push_back(cur);
                    cur.clear();
                } else {
                    pos = 0.0f;
                    cur.assign(1, q);
                }
            } else if (pos < dash && t >= l) {
                // A dash still being drawn at a corner takes the corner as a point, so it bends
                // with the path.
                cur.push_back(q);
            }
        }
    }
    // A dash cut off by the path's end is kept; a lone point, from one that had just begun, is
    // not.
    if (cur.size() >= 2) out.push_back(cur);
    return out;
}

}  // namespace engine::canvas_geometry
