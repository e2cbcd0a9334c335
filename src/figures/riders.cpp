/*
 * Builds the rider's body parts as meshes out of simple solids and keeps each finished mesh for
 * reuse. A request is first brought into range, by wrapping the style or clamping the seat or
 * variant, then turned into an integer key or array index; the matching builder runs only when
 * that cache entry is still empty. Callers receive shared pointers to the same mesh, so a change
 * made through one would show on every rider using it. Parts face -Z with +Y up, and sizes are in
 * the rider's own units, before the seat's scale.
 */
#include "figures/riders.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "vehicles/seat_layout.h"
#include "mesh/shapes.h"
#include "figures/pose.h"
#include "sim/fleet.h"

namespace figures::crew {

using art::Shapes;
using engine::Vec3;

// A disc's axis is its local Z. This turn stands it upright, with the tip end on top, while ACROSS
// lays it along X for the parts at the ears.
engine::Basis FLAT() { return rot_x(float(-PI / 2)); }
engine::Basis ACROSS() { return rot_y(float(PI / 2)); }

namespace {

// Private to this source, and nothing here empties them, so a mesh lives on after its last rider
// is gone.
std::map<int, std::shared_ptr<engine::Mesh>> g_helmets, g_suits, g_legs, g_mittens, g_pods, g_windows;
std::array<std::shared_ptr<engine::Mesh>, 3> g_gloves;
std::shared_ptr<engine::Mesh> g_stars;

// Floored rather than truncated, so negative styles stay usable as indices: -1 gives 7 and 9 gives
// 1. The colour tables and cache keys rely on the 0 to 7 range.
int wrap8(int i) { return floor_mod(i, 8); }

// A tube from a to b (axis along the segment) of radius r.
void tube(Shapes& m, Vec3 a, Vec3 b, float r, Color c, int sides = 8, float tip = -1) {
    Vec3 d = b - a;
    float len = d.length();
    // A segment of almost no length has no direction; leaving here avoids dividing by zero and
    // draws nothing.
    if (len < 1e-5f) return;
    Basis axes = shortest_arc({0, 0, 1}, d / len);
    m.disc((a + b) * 0.5f, r, len, c, sides, axes, tip);
}

// The shut and open variants differ only in the eyes, so swapping one mesh for the other reads as
// a blink. i must already be wrapped to 0..7.
std::shared_ptr<engine::Mesh> build_head(int i, bool shut, bool low) {
    const Color H = HULL[size_t(i)], T = TRIM[size_t(i)];
    const Vec3 C{0, 0.386f, 0};
    Shapes m;
    m.oval(C, {0.478f, 0.45f, 0.465f}, H, 12, 8);
    // Eight small boxes along an arc just outside the shell, 0.452 against its 0.45 radius, so
    // they show without floating. Each is turned by its own angle to keep its thin side pointing
    // outwards.
    auto crest_row = [&](float x, Color col) {
        for (int k = 0; k < 8; ++k) {
            const float a = float(-PI / 2 + 0.3 + (PI - 0.6) * k / 7.0);  // brow over the crown to the back
            const Vec3 p = C + Vec3{x, 0.452f * std::cos(a), 0.467f * std::sin(a)};
            m.box(p, {0.09f, 0.035f, 0.1f}, col, rot_x(a));
        }
    };
    crest_row(0, WHITE);
    // Tall ornaments would not fit under a low roof. The two extra rows rise only about 0.02 above
    // the shell, while the antennas of style 5 reach roughly 0.28.
    if (low) {
        crest_row(-0.13f, T);
        crest_row(0.13f, T);
    } else {
        const Vec3 top = C + Vec3{0, 0.45f, 0};
        switch (i) {
            case 0: for (int k = 0; k < 4; ++k) m.box(top + Vec3{0, 0.06f, -0.15f + 0.1f * float(k)}, {0.03f, 0.14f, 0.08f}, GOLD); break;
            case 1: for (int s : {-1, 1}) { m.box(top + Vec3{0.2f * float(s), -0.05f, 0}, {0.12f, 0.06f, 0.06f}, H); m.oval(top + Vec3{0.28f * float(s), -0.05f, 0}, {0.06f, 0.06f, 0.06f}, T, 8, 4); } break;
            case 2: m.box(top + Vec3{0, 0.08f, 0}, {0.03f, 0.16f, 0.03f}, INK); m.box(top + Vec3{0, 0.16f, 0}, {0.22f, 0.03f, 0.03f}, T); m.oval(top + Vec3{0, 0.19f, 0}, {0.04f, 0.04f, 0.04f}, GOLD, 8, 4); break;
            case 3: m.oval(top + Vec3{0, 0.06f, 0}, {0.08f, 0.1f, 0.08f}, GOLD, 8, 4); m.oval(top + Vec3{0, 0.1f, 0.07f}, {0.04f, 0.08f, 0.04f}, H, 6, 4); break;
            case 4: m.box(C + Vec3{0, 0.32f, -0.4f}, {0.5f, 0.04f, 0.2f}, T, rot_x(-0.3f)); m.oval(top + Vec3{0, 0.02f, 0}, {0.06f, 0.04f, 0.06f}, T, 8, 4); break;
            // Rod and ball go through the same tilt, so the ball at 0.25 stays on the end of the
            // 0.24 rod, and both lean outwards.
            case 5: for (int s : {-1, 1}) { Basis b = rot_z(-0.35f * float(s)); m.box(top + b * Vec3{0, 0.12f, 0}, {0.02f, 0.24f, 0.02f}, INK, b); m.oval(top + b * Vec3{0, 0.25f, 0}, {0.05f, 0.05f, 0.05f}, T, 8, 4); } break;
            case 6: for (int k = 0; k < 3; ++k) { Basis b = rot_x(0.4f * float(k - 1)); m.disc(top + b * Vec3{0, 0.05f, 0}, 0.06f, 0.16f, T, 6, b * FLAT(), 0.0f); } break;
            default: for (int s : {-1, 1}) { m.disc(C + Vec3{0.3f * float(s), 0.38f, 0}, 0.13f, 0.05f, H, 10); m.disc(C + Vec3{0.3f * float(s), 0.38f, -0.02f}, 0.08f, 0.02f, T, 10); } break;
        }
    }
    for (int s : {-1, 1}) {
        m.disc(C + Vec3{0.47f * float(s), 0, 0}, 0.13f, 0.05f, INK, 10, ACROSS());
        m.disc(C + Vec3{0.49f * float(s), 0, 0}, 0.07f, 0.03f, T, 10, ACROSS());
    }
    m.disc(C + Vec3{0, 0.05f, 0.46f}, 0.12f, 0.03f, INK, 10);
    m.disc(C + Vec3{0, 0.05f, 0.475f}, 0.06f, 0.02f, T, 10);
    // Mouth by style mod 4: wide, tall, widest, middling.
    const Vec3 mouth_r = std::array<Vec3, 4>{Vec3{0.13f, 0.06f, 0.05f}, {0.08f, 0.09f, 0.05f}, {0.17f, 0.06f, 0.05f},
                                             {0.11f, 0.07f, 0.05f}}[size_t(i % 4)];
    const Vec3 mouth = C + Vec3{0, -0.24f, -0.39f};
    m.oval(mouth, mouth_r, INK, 10, 4);
    m.oval(mouth + Vec3{0, -mouth_r.y * 0.4f, -0.02f}, mouth_r * 0.55f, Color::hex(0xff6477), 8, 4);
    m.box(mouth + Vec3{0, mouth_r.y * 0.55f, -0.03f}, {mouth_r.x * 1.1f, 0.025f, 0.02f}, WHITE);
    // Eyes: the big one left on even styles, right on odd.
    for (int s : {-1, 1}) {
        // Comparing the two conditions flips the side with the style: for style 3 and s = 1 both
        // are false, hence equal, and that eye is the big one.
        const bool big = (i % 2 == 0) == (s < 0);
        const float r = big ? 0.253f / 2 : 0.207f / 2;
        const Vec3 e = C + Vec3{0.17f * float(s), big ? 0.08f : 0.04f, -0.4f};
        // The eye is stacked towards -Z so that every layer shows in front of the last: the ring's
        // front lies at -0.03, the white at -0.045, the pupil at -0.06 and the glint at -0.065.
        m.oval(e + Vec3{0, 0, 0.01f}, {r * 1.15f, r * 1.15f, 0.04f}, INK, 10, 5);
        if (shut) {
            // The lid has exactly the size and place of the white it replaces, only in the hull
            // colour.
            m.oval(e + Vec3{0, 0, -0.01f}, {r, r, 0.035f}, H, 10, 5);
            m.box(e + Vec3{0, -0.01f, -0.05f}, {r * 2.0f, 0.025f, 0.02f}, INK, rot_z(0.2f * float(s)));
        } else {
            m.oval(e + Vec3{0, 0, -0.01f}, {r, r, 0.035f}, Color::hex(0xffffff), 10, 5);
            // The gaze offset is a fraction of the radius, so it suits both eye sizes. At most 0.3
            // r of offset plus 0.45 r of pupil makes 0.75 r, which stays inside the white.
            const float px = std::array<float, 4>{0.3f, -0.3f, 0.0f, 0.2f}[size_t(i % 4)] * r;
            const float py = std::array<float, 4>{0.0f, 0.2f, -0.25f, -0.1f}[size_t(i % 4)] * r;
            m.oval(e + Vec3{px, py, -0.04f}, {r * 0.45f, r * 0.5f, 0.02f}, Color::hex(0x08132b), 8, 4);
            m.oval(e + Vec3{px + r * 0.2f, py + r * 0.25f, -0.055f}, {r * 0.14f, r * 0.14f, 0.01f}, Color::hex(0xffffff), 6, 3);
            m.box(e + Vec3{0, r + 0.04f, -0.03f}, {r * 1.8f, 0.03f, 0.03f}, INK, rot_z((big ? 0.25f : -0.25f) * float(s)));
        }
    }
    return m.finish();
}

// The origin is the bottom of the trunk, which runs from 0 to 0.66. Collar and neck overlap its
// top so that no gap opens between them.
std::shared_ptr<engine::Mesh> build_suit(int i) {
    const Color H = HULL[size_t(i)], T = TRIM[size_t(i)];
    Shapes m;
    m.disc({0, 0.33f, 0}, 0.26f, 0.66f, H, 8, FLAT(), 0.36f);      // trunk widening to the chest
    m.disc({0, 0.06f, 0}, 0.275f, 0.08f, WHITE, 8, FLAT());          // belt
    m.disc({0, 0.72f, 0}, 0.11f, 0.14f, INK, 8, FLAT());             // neck, up to 0.79
    m.disc({0, 0.67f, 0}, 0.2f, 0.05f, T, 8, FLAT());                // collar
    for (int s : {-1, 1}) m.box({0.13f * float(s), 0.38f, -0.3f}, {0.05f, 0.6f, 0.03f}, INK, rot_z(0.25f * float(s)));
    m.box({0, 0.06f, -0.28f}, {0.1f, 0.07f, 0.03f}, GOLD);
    return m.finish();
}

std::shared_ptr<engine::Mesh> build_legs(int kind, int seat) {
    const art::seat_layout::Seat& rec = art::seat_layout::seat(kind, seat);
    // The node is drawn at the seat's scale, so seat measurements are divided by it first: 0.3 at
    // scale 0.5 becomes 0.6 here and is drawn as 0.3 again. A scale near zero counts as 1 to keep
    // the division sound.
    const float s = rec.scale > 0.01f ? rec.scale : 1.0f;
    const int st = style(kind, seat);
    const Color H = HULL[size_t(st)], T = TRIM[size_t(st)];
    const float reach = (rec.hip.z - rec.front) / s;
    const float ground = (rec.floor - rec.hip.y) / s;
    // Half the hip width: together the two sides fill 94% of the seat, up to a fixed limit for
    // wide seats.
    const float half = std::min(0.47f * rec.width / s, 0.304f);
    Shapes m;
    m.box({0, 0, 0}, {2 * half, 0.16f, 0.3f}, INK);
    m.box({0, -0.07f, 0.02f}, {2 * half + 0.02f, 0.04f, 0.32f}, H);
    m.box({0, 0.02f, -0.16f}, {0.08f, 0.06f, 0.02f}, GOLD);
    for (int x : {-1, 1}) {
        // On seat 0 the foot on the +X side reaches 0.033 farther forward than the other one.
        const float toe = (x > 0 && seat == 0) ? reach - 0.021f : reach - 0.054f;
        // With toe at 0.5 the boot is 0.185 long, its heel sits at z = -0.315 and the knee at
        // -0.365. Where there is no room ahead, toe counts as 0 and the boot shrinks to nothing.
        const float boot = std::min(0.224f, 0.37f * std::max(0.0f, toe));
        const Vec3 hip{0.6f * half * float(x), 0, 0};
        // A shallow floor still leaves the foot at least 0.13 below the hip, so the shin keeps
        // some drop.
        const Vec3 foot{hip.x, std::min(ground, -0.2f) + 0.07f, -std::max(0.0f, toe) + boot};
        Vec3 knee{hip.x, 0.05f, -std::min(0.429f, std::max(0.0f, -foot.z) + 0.05f)};
        knee.z = std::max(knee.z, -0.429f);
        tube(m, hip, knee, 0.09f, INK);
        tube(m, knee, foot, 0.075f, INK);
        m.box((hip + knee) * 0.5f + Vec3{0, 0.07f, 0}, {0.17f, 0.04f, 0.2f}, H);
        m.oval(knee, {0.1f, 0.1f, 0.1f}, H, 8, 4);
        m.box(knee + Vec3{0, 0, -0.09f}, {0.08f, 0.05f, 0.02f}, T);
        m.box(foot + Vec3{0, -0.01f, -boot / 2}, {0.16f, 0.13f, boot + 0.05f}, WHITE);
        m.box(foot + Vec3{0, -0.08f, -boot / 2}, {0.17f, 0.03f, boot + 0.06f}, INK);
        m.box(foot + Vec3{0, 0.02f, -boot / 2}, {0.165f, 0.03f, 0.06f}, H);
    }
    return m.finish();
}

// Variants 0 and 1 are bent arms mirrored across X, 0 on the -X side; 2 is the straight sleeve.
// All have the shoulder at the origin, so the node's position is the joint.
std::shared_ptr<engine::Mesh> build_arm(int i, int n) {
    const Color H = HULL[size_t(i)];
    Shapes m;
    if (n == 2) {  // straight sleeve, hand one unit ahead
        m.oval({0, 0, 0}, {0.11f, 0.11f, 0.11f}, H, 8, 4);
        tube(m, {0, 0, 0}, {0, 0, -0.45f}, 0.085f, H);
        m.oval({0, 0, -0.48f}, {0.07f, 0.07f, 0.07f}, INK, 8, 4);
        tube(m, {0, 0, -0.5f}, {0, 0, -0.86f}, 0.075f, H);
        m.disc({0, 0, -0.88f}, 0.085f, 0.05f, INK, 8);
        m.oval({0, 0, -1.0f}, {0.09f, 0.08f, 0.1f}, WHITE, 8, 4);
    } else {
        const float h = n == 0 ? -1.0f : 1.0f;
        const Vec3 elbow{0.04f * h, -0.3f, 0.02f}, hand{0.06f * h, -0.38f, -0.26f};
        m.oval({0, 0, 0}, {0.12f, 0.12f, 0.12f}, H, 8, 4);
        tube(m, {0, 0, 0}, elbow, 0.085f, H);
        m.oval(elbow, {0.08f, 0.08f, 0.08f}, INK, 8, 4);
        tube(m, elbow, hand, 0.075f, H);
        m.disc(hand + Vec3{0, 0, 0.04f}, 0.085f, 0.05f, INK, 8);
        m.oval(hand + Vec3{0, 0, -0.06f}, {0.1f, 0.09f, 0.11f}, WHITE, 8, 4);
    }
    return m.finish();
}

// The forearm stops 0.08 short of r so that cuff and hand cover its end. r must be longer than
// that, or the forearm would point away from the hand.
std::shared_ptr<engine::Mesh> build_glove(Vec3 r) {
    Shapes m;
    m.oval({0, 0, 0}, {0.1f, 0.1f, 0.1f}, INK, 8, 4);
    const Vec3 d = r.normalized();
    tube(m, {0, 0, 0}, r - d * 0.08f, 0.07f, INK);
    m.disc(r - d * 0.06f, 0.08f, 0.05f, GOLD, 8, shortest_arc({0, 0, 1}, d));
    m.oval(r, {0.085f, 0.08f, 0.09f}, WHITE, 8, 4);
    return m.finish();
}

}  // namespace

bool low_roof(int kind, int /*slot*/) {
    // The existence check has to come first, as it guards the lookup. The answer holds for the
    // whole vehicle, whichever slot is asked about.
    return sim::fleet::has(kind) && sim::fleet::get_car(kind).cabin == "tight";
}

std::shared_ptr<engine::Mesh> head(int index, bool shut, bool low) {
    const int i = wrap8(index);
    // Packs style, eyes and roof into 32 distinct keys: style 5, shut, low gives 5 + 8 * (1 + 2) =
    // 29. The reference taken below creates an empty entry that is then filled in place.
    const int key = i + 8 * ((shut ? 1 : 0) + 2 * (low ? 1 : 0));
    auto& slot = g_helmets[key];
    if (!slot) slot = build_head(i, shut, low);
    return slot;
}

std::shared_ptr<engine::Mesh> suit(int index) {
    const int i = wrap8(index);
    auto& slot = g_suits[i];
    if (!slot) slot = build_suit(i);
    return slot;
}

std::shared_ptr<engine::Mesh> legs(int kind, int seat) {
    // Four keys per kind; the clamp stops a larger seat from running into the next kind's keys.
    // Kind 2 seat 3 is 11 and kind 3 seat 0 is 12.
    auto& slot = g_legs[kind * 4 + std::clamp(seat, 0, 3)];
    if (!slot) slot = build_legs(kind, std::clamp(seat, 0, 3));
    return slot;
}

std::shared_ptr<engine::Mesh> mitten(int index, int n) {
    const int i = wrap8(index);
    n = std::clamp(n, 0, 2);
    auto& slot = g_mittens[i + 8 * n];
    if (!slot) slot = build_arm(i, n);
    return slot;
}

std::shared_ptr<engine::Mesh> sleeve(int index) { return mitten(index, 2); }

std::shared_ptr<engine::Mesh> glove(int which) {
    which = std::clamp(which, 0, 2);
    auto& slot = g_gloves[size_t(which)];
    if (!slot) slot = build_glove(GLOVE_REACH[which]);
    return slot;
}

std::shared_ptr<engine::Mesh> pod_glove(int kind, Vec3 reach) {
    // The key is the kind alone, so the first reach given for a kind fixes its mesh. Callers must
    // pass the same reach for that kind every time.
    auto& slot = g_pods[kind];
    if (!slot) slot = build_glove(reach);
    return slot;
}

std::array<std::shared_ptr<engine::Mesh>, 3> window_links(int index, int hand) {
    const int i = wrap8(index);
    // Three links per style and hand: style 3 with a positive hand has key 7, so its links are
    // entries 21 to 23. A hand of 0 counts as negative.
    const int key = i * 2 + (hand > 0 ? 1 : 0);
    std::array<std::shared_ptr<engine::Mesh>, 3> out;
    for (int k = 0; k < 3; ++k) {
        auto& slot = g_windows[key * 3 + k];
        if (!slot) {
            Shapes m;
            const Color H = HULL[size_t(i)];
            if (k == 0) {
                // Each link starts at its own origin and runs towards -Z, so the next can be hung
                // on its end, 0.324 ahead for the first.
                tube(m, {0, 0, 0}, {0, 0, -0.324f}, 0.085f, H);
            } else if (k == 1) {
                m.oval({0, 0, 0}, {0.08f, 0.08f, 0.08f}, INK, 8, 4);
                tube(m, {0, 0, 0}, {0, 0, -0.324f}, 0.07f, H);
                m.disc({0, 0, -0.3f}, 0.08f, 0.04f, GOLD, 8);
            } else {
                m.box({0, 0, -0.03f}, {0.12f, 0.05f, 0.1f}, INK);
                for (int f = 0; f < 3; ++f) m.box({-0.04f + 0.04f * float(f), 0, -0.11f}, {0.03f, 0.04f, 0.08f}, WHITE);
                // The only piece that depends on the hand: it sits at x = 0.07 for a positive hand
                // and at -0.07 otherwise.
                m.box({-0.07f * float(hand > 0 ? -1 : 1), 0.0f, -0.05f}, {0.03f, 0.035f, 0.06f}, WHITE);
            }
            slot = m.finish();
        }
        out[size_t(k)] = slot;
    }
    return out;
}

std::shared_ptr<engine::Mesh> stars() {
    if (g_stars) return g_stars;
    Shapes m;
    for (int k = 0; k < 3; ++k) {
        const float a = float(k) * float(TAU / 3);
        const Vec3 c{0.396f * std::sin(a), 0, 0.396f * std::cos(a)};
        // Sets the star's plane upright along the ring's radius, so its flat sides look along the
        // circle.
        const Basis face = rot_y(a + float(PI / 2));
        for (int t = 0; t < 5; ++t) {
            // b0 is the point's angle, b1 and b2 the notches 36 degrees to either side.
            const float b0 = float(t) * float(TAU / 5), b1 = b0 + float(TAU / 10), b2 = b0 - float(TAU / 10);
            const Vec3 tip = c + face * Vec3{0.205f * std::sin(b0), 0.205f * std::cos(b0), 0};
            const Vec3 n1 = c + face * Vec3{0.092f * std::sin(b1), 0.092f * std::cos(b1), 0};
            const Vec3 n2 = c + face * Vec3{0.092f * std::sin(b2), 0.092f * std::cos(b2), 0};
            // Each half of a point is added twice with opposite winding, so it can be seen from
            // both sides; the two tones make it look folded.
            m.tri(c, n1, tip, Color::hex(0xfff69d));
            m.tri(c, tip, n2, Color::hex(0xff9224));
            m.tri(c, tip, n1, Color::hex(0xfff69d));
            m.tri(c, n2, tip, Color::hex(0xff9224));
        }
        for (int b = 1; b <= 2; ++b) {
            // Two shrinking beads trail each star at smaller angles, behind it when the ring turns
            // in the direction of growing angle.
            const float ab = a - 0.25f * float(b);
            m.oval({0.396f * std::sin(ab), 0, 0.396f * std::cos(ab)}, Vec3{1, 1, 1} * (0.04f / float(b)),
                   b == 1 ? Color::hex(0xfff69d) : GOLD, 6, 3);
        }
    }
    g_stars = m.finish();
    return g_stars;
}

// Counts distinct keys requested so far, so repeated requests leave it unchanged and it cannot
// pass 32; the suits stop at 8.
int helmets_cached() { return int(g_helmets.size()); }
int suits_cached() { return int(g_suits.size()); }

}  // namespace figures::crew
