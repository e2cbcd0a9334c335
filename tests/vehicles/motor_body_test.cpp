#include "vehicles/motor_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "vehicles/seat_layout.h"
#include "sim/fleet.h"

using art::MotorBody;
using art::MotorForm;
using engine::Color;
using engine::Mesh;
using engine::Vec3;

namespace {

// Opens the body's piece builders so each can be drawn into a builder of its own.
struct Probe : MotorBody {
    explicit Probe(int kind) : MotorBody(sim::fleet::get_car(kind)) {}
    using MotorBody::_bumper;
    using MotorBody::_cabin;
    using MotorBody::_cage;
    using MotorBody::_corner;
    using MotorBody::_dashboard;
    using MotorBody::_fittings;
    using MotorBody::_front;
    using MotorBody::_livery;
    using MotorBody::_package;
    using MotorBody::_performance;
    using MotorBody::_signature;
    using MotorBody::_tail;
};

int kind_of(const std::string& style) {
    for (const auto& s : sim::fleet::SHAPES)
        if (s.style == style) return s.kind;
    return -1;
}

// Vertices per kit piece: a box has 24, an n-sided disc or pipe 2 + 6n, walls with caps between
// two 8-point rims 68, the 7-by-3 oval 70.
constexpr int BOX = 24;
constexpr int disc(int sides) { return 2 + 6 * sides; }
constexpr int RIMS = 68;
constexpr int SPARE = disc(14) + disc(12) + disc(9) + disc(7);

int count(const MotorForm& m, Color col) {
    int n = 0;
    for (const Color& c : m._colors) n += c == col;
    return n;
}

// Bounds of the vertices of one colour.
struct Span {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
};
Span span(const MotorForm& m, Color col) {
    Span s;
    for (size_t i = 0; i < m._vertices.size(); ++i) {
        if (!(m._colors[i] == col)) continue;
        const Vec3 v = m._vertices[i];
        s.lo = {std::min(s.lo.x, v.x), std::min(s.lo.y, v.y), std::min(s.lo.z, v.z)};
        s.hi = {std::max(s.hi.x, v.x), std::max(s.hi.y, v.y), std::max(s.hi.z, v.z)};
    }
    return s;
}

}  // namespace

TEST(MotorBody, CoupeMeasures) {
    const Probe b(3);
    constexpr float E = 2e-4f;
    EXPECT_NEAR(b.w, 0.934f, E);
    EXPECT_NEAR(b.l, 1.844f, E);
    EXPECT_NEAR(b.sill, 0.3321f, E);
    EXPECT_NEAR(b.peak, -0.476f, E);
    EXPECT_NEAR(b.front, -1.036f, E);
    EXPECT_NEAR(b.tail, 0.65f, E);
    EXPECT_NEAR(b.back, 1.43f, E);
    EXPECT_NEAR(b.tw, 0.68182f, E);
    EXPECT_NEAR(b.inside, 0.808f, E);
    EXPECT_NEAR(b.firewall, -0.50504f, E);
    EXPECT_NEAR(b.bulkhead, 0.431f, E);
    EXPECT_NEAR(b.floor_y, 0.61688f, E);
    EXPECT_NEAR(b._wheel_inside(-1), 0.2971f, E);
    EXPECT_NEAR(b._wheel_inside(1), 0.451f, E);
    EXPECT_EQ(b.family, 0);
}

// Per kind: the cabin's rear wall, the roof colour and the open cabin's windscreen top.
TEST(MotorBody, MeasuresPerKind) {
    struct Row {
        const char* style;
        float bulkhead;  // NAN: not checked
        bool trim_roof;
        float peak_ahead;  // how far the windscreen top lies ahead of the front seats
    };
    const Row rows[] = {
        {"kei", -0.459f, true, 0.496f},  {"panel", -0.489f, false, 0.496f}, {"roadster", NAN, false, 0.72f},
        {"micro", NAN, true, 0.496f},    {"taxi", NAN, true, 0.496f},       {"limo", NAN, true, 0.496f},
        {"mud", NAN, true, 0.496f},      {"sedan", NAN, false, 0.496f},     {"safari", NAN, false, 0.72f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        const Probe b(kind_of(row.style));
        if (!std::isnan(row.bulkhead)) {
            EXPECT_NEAR(b.bulkhead, row.bulkhead, 2e-4f);
        }
        EXPECT_EQ(b.roof == b.trim, row.trim_roof);
        EXPECT_NEAR(float(b.spec.front) - b.peak, row.peak_ahead, 1e-5f);
    }
    // No fleet car's windscreen reaches the clamp at the nose.
    for (int kind : sim::fleet::IDS) {
        const Probe b(kind);
        EXPECT_GT(b.front, -b.l + 0.08f) << b.style;
    }
}

TEST(MotorBody, AnyOtherSpecGivesAFiniteBodyWithNoStyle) {
    const MotorBody b(sim::fleet::get_car(1));  // the empty record
    const auto meshes = b.skin(0, 0);
    ASSERT_EQ(meshes.size(), 5u);
    for (const auto& m : meshes) EXPECT_TRUE(m->surface(0).valid());
    EXPECT_TRUE(std::isfinite(b.front) && std::isfinite(b.bulkhead));
}

// What the signature of each style puts into the core, counted in vertices of kit pieces.
TEST(MotorBody, SignaturePiecesPerStyle) {
    struct Row {
        const char* style;
        int vertices;
        Color telling;  // a colour the signature must show (white: none needed)
    };
    const Color none = Color::hex(0xffffff);
    const Row rows[] = {
        {"coupe", 2 * BOX, none},
        {"muscle", 2 * BOX, none},
        {"liftback", 7 * BOX, MotorBody::INK},
        {"micro", RIMS + BOX + disc(5) + 70, MotorBody::SKY},
        {"wagon", 14 * BOX, Color::hex(0xc44324)},
        {"mud", SPARE + 5 * BOX + disc(7), MotorBody::STEEL},
        {"roadster", 6 * disc(7), MotorBody::ALLOY},
        {"minivan", 6 * BOX + 2 * RIMS, MotorBody::INK},
        {"buggy", 10 * disc(7) + 6 * disc(9), MotorBody::WHITE},
        {"safari", 8 * disc(7) + SPARE + disc(9), MotorBody::STEEL},
        {"taxi", 6 * BOX + RIMS, MotorBody::GOLD},
        {"rally", 3 * BOX, MotorBody::INK},
        {"kei", 2 * disc(7) + 4 * BOX, MotorBody::STEEL},
        {"tiny", 5 * BOX, MotorBody::ALLOY},
        {"panel", 14 * BOX, MotorBody::INK},
        {"limo", BOX, MotorBody::GLASS},
        {"beach", 4 * disc(7) + 21 * BOX, MotorBody::ALLOY},
        {"tow", 5 * BOX + 3 * disc(7) + disc(10) + disc(8), MotorBody::GOLD},
        {"sedan", 0, none},
        {"pickup", 0, none},
    };
    std::set<std::string> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        seen.insert(row.style);
        const Probe b(kind_of(row.style));
        MotorForm m;
        b._signature(m);
        EXPECT_EQ(m.vertex_count(), row.vertices);
        if (!(row.telling == none)) {
            EXPECT_GT(count(m, row.telling), 0);
        }
    }
    EXPECT_EQ(seen.size(), 20u);
}

TEST(MotorBody, CornerSectionsByStyle) {
    // Tiny and buggy quarters stop at the deck: no seam, handles or mirrors; safari has no mirrors.
    for (const char* style : {"tiny", "buggy", "safari", "sedan"}) {
        SCOPED_TRACE(style);
        const Probe b(kind_of(style));
        MotorForm m;
        b._corner(m, -1, -1);
        const int chrome = count(m, MotorBody::CHROME);
        const bool exposed = std::string(style) == "tiny" || std::string(style) == "buggy";
        EXPECT_EQ(chrome, exposed ? 0 : std::string(style) == "safari" ? BOX : 2 * BOX);
        if (exposed) {
            EXPECT_NEAR(span(m, b.paint).lo.x, -0.73f * b.w, 1e-4f);
        }
    }
    // Door handles on the rear sections only with more than two seats.
    for (auto [style, handles] : {std::pair{"coupe", 0}, std::pair{"pickup", 1}, std::pair{"sedan", 1}}) {
        const Probe b(kind_of(style));
        MotorForm m;
        b._corner(m, 1, 1);
        EXPECT_EQ(count(m, MotorBody::CHROME), handles * BOX) << style;
    }
}

TEST(MotorBody, BumpersGrillesLampsAndExhausts) {
    // Liftback: chrome bumper with the trim lip; pickup: chrome at the heavy height.
    {
        const Probe b(kind_of("liftback"));
        MotorForm m;
        b._bumper(m, 1, -1, 0);
        EXPECT_EQ(count(m, MotorBody::CHROME), BOX);
        EXPECT_EQ(count(m, b.trim), BOX);
    }
    {
        const Probe b(kind_of("pickup"));
        MotorForm m;
        b._bumper(m, 1, -1, 0);
        const Span s = span(m, MotorBody::CHROME);
        EXPECT_NEAR(s.hi.y - s.lo.y, 0.18f, 1e-5f);
    }
    // Limo's grille: the trim frame, the insert and three vertical bars.
    {
        const Probe b(kind_of("limo"));
        MotorForm m;
        b._front(m, -1);
        EXPECT_EQ(count(m, MotorBody::GRILLE), BOX);
        EXPECT_EQ(count(m, b.trim), BOX);
        EXPECT_EQ(count(m, MotorBody::ALLOY), 3 * BOX);
    }
    // Tiny: no grille at all but round headlamps.
    {
        const Probe b(kind_of("tiny"));
        MotorForm m;
        b._front(m, 1);
        EXPECT_EQ(count(m, MotorBody::CHROME), disc(9));
        EXPECT_EQ(count(m, MotorBody::WHITE), disc(10));
        EXPECT_EQ(m.vertex_count(), 2 * disc(10) + disc(9));
    }
    // Stock exhausts at engine tier 0, counted as ALLOY tips per rear section: left, right.
    struct Ex {
        const char* style;
        int left, right;
    };
    for (const Ex& e : {Ex{"sedan", 1, 0}, Ex{"taxi", 1, 0}, Ex{"limo", 1, 0}, Ex{"coupe", 1, 1}, Ex{"rally", 1, 1},
                        Ex{"tiny", 0, 0}, Ex{"wagon", 0, 0}}) {
        SCOPED_TRACE(e.style);
        const Probe b(kind_of(e.style));
        for (float x : {-1.0f, 1.0f}) {
            MotorForm m;
            b._tail(m, x, 0);
            EXPECT_EQ(count(m, MotorBody::ALLOY) / disc(9), x < 0 ? e.left : e.right);
            MotorForm tuned;
            b._tail(tuned, x, 1);
            EXPECT_EQ(count(tuned, MotorBody::ALLOY), 0);
        }
    }
}

TEST(MotorBody, LiveryAndFittings) {
    // The limo mascot lives in the front left section only, on the centre line.
    {
        const Probe b(kind_of("limo"));
        MotorForm left, right;
        b._fittings(left, -1, -1);
        b._fittings(right, 1, -1);
        EXPECT_EQ(left.vertex_count(), disc(8) + BOX);
        EXPECT_EQ(right.vertex_count(), 0);
        const Span s = span(left, b.trim);
        EXPECT_NEAR(s.lo.x + s.hi.x, 0.0f, 1e-4f);
    }
    // The sedan's antenna stands in the right rear section only.
    {
        const Probe b(kind_of("sedan"));
        MotorForm left, right;
        b._fittings(left, -1, 1);
        b._fittings(right, 1, 1);
        EXPECT_EQ(count(left, MotorBody::INK), 0);
        EXPECT_EQ(count(right, MotorBody::INK), disc(5));
    }
    // The taxi has the chequered band and a thin belt stripe above it.
    {
        const Probe b(kind_of("taxi"));
        MotorForm m;
        b._livery(m, 1, -1);
        EXPECT_EQ(count(m, MotorBody::INK), 5 * BOX);
        EXPECT_EQ(count(m, MotorBody::WHITE), 5 * BOX);
        EXPECT_EQ(count(m, b.trim), BOX);
        EXPECT_NEAR(span(m, b.trim).hi.y - span(m, b.trim).lo.y, 0.059f, 1e-5f);
    }
    // Every deck stripe is drawn; the liftback's rear one is the shortest, about 0.106 m.
    {
        const Probe b(kind_of("liftback"));
        MotorForm m;
        b._livery(m, 1, 1);
        const Span s = span(m, b.trim);
        ASSERT_LT(s.lo.y, s.hi.y);
        float shortest = 1e9f;
        for (size_t i = 0; i < m._vertices.size(); i += BOX) {
            if (!(m._colors[i] == b.trim)) continue;
            float lo = 1e9f, hi = -1e9f;
            for (size_t k = i; k < i + BOX; ++k) lo = std::min(lo, m._vertices[k].z), hi = std::max(hi, m._vertices[k].z);
            shortest = std::min(shortest, hi - lo);
        }
        EXPECT_NEAR(shortest, 0.106f, 1e-3f);
    }
}

// Engine tiers: the blower's trumpets by section, the exhaust tip's radius, the panel's stacks.
TEST(MotorBody, EnginePiecesByTier) {
    const Probe coupe(3);
    const int trumpet = disc(10) * 2 + disc(8);
    struct Row {
        int tier, left, right;
    };
    for (const Row& row : {Row{1, 0, 1}, Row{2, 1, 1}, Row{3, 1, 2}}) {
        SCOPED_TRACE(row.tier);
        MotorForm left, right;
        coupe._performance(left, -1, -1, row.tier);
        coupe._performance(right, 1, -1, row.tier);
        EXPECT_EQ(left.vertex_count(), BOX + row.left * trumpet);
        EXPECT_EQ(right.vertex_count(), BOX + row.right * trumpet);
    }
    const Probe sedan(4);
    for (auto [tier, radius] : {std::pair{1, 0.102f}, std::pair{2, 0.121f}, std::pair{3, 0.14f}}) {
        MotorForm m;
        sedan._performance(m, 1, 1, tier);
        // The tip's first rim point lies straight outboard of its axis.
        EXPECT_NEAR(span(m, MotorBody::ALLOY).hi.x - (sedan.w - 0.295f), radius, 1e-4f) << tier;
        // Bonnet vents, one per tier, on the front sections of the other styles.
        MotorForm vents;
        sedan._performance(vents, 1, -1, tier);
        EXPECT_EQ(vents.vertex_count(), 2 * BOX * tier);
    }
    // The panel van's stacks stand 0.068 m outside its flanks; the trucks' 0.184 m inside.
    for (auto [style, offset] : {std::pair{"panel", 0.068f}, std::pair{"tow", -0.184f}}) {
        const Probe b(kind_of(style));
        MotorForm m;
        b._performance(m, 1, -1, 1);
        const Span s = span(m, MotorBody::ALLOY);
        EXPECT_NEAR((s.lo.x + s.hi.x) / 2, b.w + offset, 1e-4f) << style;
    }
    // The tall wing comes at tier 3 on the sprint styles only.
    for (int tier : {2, 3}) {
        MotorForm m;
        coupe._performance(m, 1, 1, tier);
        EXPECT_EQ(count(m, MotorBody::BLUE) > 0, tier == 3);
    }
}

// Protection tiers: the family package, skirts and core bars by level.
TEST(MotorBody, ProtectionPiecesByTier) {
    // Family 3 (wagon) draws as many rear guard blades as the tier, and nothing at the front.
    const Probe wagon(6);
    for (int a = 1; a <= 3; ++a) {
        MotorForm rear, front;
        wagon._package(rear, 1, 1, a);
        wagon._package(front, 1, -1, a);
        EXPECT_EQ(count(rear, wagon.trim), a * BOX) << a;
        EXPECT_EQ(front.vertex_count(), 0);
    }
    // Family 4 (mud) has its bull bar only at the front.
    const Probe mud(7);
    MotorForm mud_rear, mud_front;
    mud._package(mud_rear, -1, 1, 3);
    mud._package(mud_front, -1, -1, 3);
    EXPECT_EQ(mud_rear.vertex_count(), 0);
    EXPECT_EQ(mud_front.vertex_count(), 3 * BOX);
    // Side skirts at tiers 2 and 3, but not for tiny, buggy or the family-5 cars.
    struct Skirt {
        const char* style;
        bool skirt;
    };
    for (const Skirt& s : {Skirt{"sedan", true}, Skirt{"tiny", false}, Skirt{"buggy", false}, Skirt{"rally", false}}) {
        const Probe b(kind_of(s.style));
        MotorForm one, two;
        b._bumper(one, 1, -1, 1);
        b._bumper(two, 1, -1, 2);
        const int extra = count(two, MotorBody::STEEL) - count(one, MotorBody::STEEL);
        EXPECT_EQ(extra, s.skirt ? BOX : 0) << s.style;
    }
    // Tier 0 adds nothing to the bumper; the core bars start at tier 2 (nerf bars) and 3 (crash bar).
    const Probe sedan(4);
    MotorForm plain;
    sedan._bumper(plain, 1, 1, 0);
    EXPECT_EQ(plain.vertex_count(), BOX);
    for (auto [style, tier, vertices] : {std::tuple{"sedan", 1, 0}, std::tuple{"sedan", 2, 0}, std::tuple{"sedan", 3, 6 * BOX},
                                         std::tuple{"buggy", 2, 4 * disc(7)}, std::tuple{"buggy", 3, 4 * disc(7)},
                                         std::tuple{"pickup", 3, 0}}) {
        const Probe b(kind_of(style));
        MotorForm m;
        b._cage(m, tier);
        EXPECT_EQ(m.vertex_count(), vertices) << style << " " << tier;
    }
}

TEST(MotorBody, CabinsByKind) {
    // Open cabins end below the windscreen top: no roof, rear window or side glass; buggy has no
    // windscreen, tiny a glass pod.
    struct Open {
        const char* style;
        float top_below_roof;
    };
    for (const Open& o : {Open{"roadster", 0.098f}, Open{"safari", 0.36f}, Open{"beach", 0.135f}, Open{"tiny", 0.213f}}) {
        SCOPED_TRACE(o.style);
        const Probe b(kind_of(o.style));
        MotorForm m, seated;
        b._cabin(m);
        // The seats are the seat layout's; what follows them is the cabin's own.
        for (int i = 0; i < b.spec.seats; ++i) art::seat_layout::chair(seated, b.spec.id, i);
        b._dashboard(seated);
        Span all;
        for (size_t i = size_t(seated.vertex_count()); i < m._vertices.size(); ++i)
            all.hi.y = std::max(all.hi.y, m._vertices[i].y);
        EXPECT_LT(all.hi.y, b.h - o.top_below_roof + 0.07f);
        EXPECT_GT(all.hi.y, b.h - o.top_below_roof - 0.01f);
        if (std::string(o.style) == "tiny") {
            EXPECT_EQ(count(m, MotorBody::SKY), RIMS);
        }
    }
    {
        const Probe buggy(14);
        MotorForm m;
        buggy._cabin(m);
        EXPECT_EQ(count(m, MotorBody::GLASS) + count(m, MotorBody::SKY), 0);
    }
    // Closed cabins: the roof reaches the roof height in the roof colour, and the windscreen glass
    // faces forwards and up, reaching 0.215 (tight) or 0.22 (window) of the way to its top.
    for (auto [kind, fraction] : {std::pair{5, 0.22f}, std::pair{3, 0.215f}, std::pair{29, 0.215f}}) {
        const Probe b(kind);
        MotorForm m;
        b._cabin(m);
        EXPECT_NEAR(span(m, b.roof).hi.y, b.h, 1e-5f) << kind;
        size_t first = 0;
        while (first < m._colors.size() && !(m._colors[first] == MotorBody::GLASS)) ++first;
        ASSERT_LT(first + 3, m._colors.size());
        EXPECT_GT(m._normals[first].y, 0.0f);
        EXPECT_LT(m._normals[first].z, 0.0f);
        const float low = b.y + 0.008f, top = b.h - 0.098f;
        float glass_top = -1e9f;
        for (size_t k = first; k < first + 4; ++k) glass_top = std::max(glass_top, m._vertices[k].y);
        EXPECT_NEAR(glass_top, low + fraction * (top - low), 1e-4f) << kind;
    }
    // The panel van's painted quarter panels start at its door posts, 0.554 m behind the front seats.
    const Probe panel(26);
    MotorForm p;
    panel._cabin(p);
    bool panel_face = false;
    for (size_t i = 0; i + 3 < p._vertices.size(); ++i)
        if (p._colors[i] == panel.paint && std::fabs(p._vertices[i].z - (float(panel.spec.front) + 0.554f)) < 1e-5f &&
            std::fabs(p._vertices[i].y - (panel.y + 0.008f)) < 1e-5f)
            panel_face = true;
    EXPECT_TRUE(panel_face);
}

// The whole body: five valid meshes for every kind and tier pair, and nothing left in a wheel well.
TEST(MotorBody, SkinOfEveryKindKeepsTheWellsClear) {
    for (int kind : sim::fleet::IDS) {
        const MotorBody b(sim::fleet::get_car(kind));
        SCOPED_TRACE(b.style);
        for (auto [engine, protection] : {std::pair{0, 0}, std::pair{3, 3}, std::pair{9, -4}}) {
            const auto meshes = b.skin(engine, protection);
            ASSERT_EQ(meshes.size(), 5u);
            for (size_t i = 0; i < meshes.size(); ++i) {
                const auto& s = meshes[i]->surface(0);
                ASSERT_TRUE(s.valid());
                ASSERT_GT(s.triangle_count(), 50);
                for (const Vec3& v : s.positions) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
                // No triangle centre lies deep inside a well (5 mm inside every plane).
                const float center = b.r + 0.12f, radius = 1.12f * b.r + 0.145f;
                for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
                    const Vec3 c = (s.positions[size_t(s.indices[t])] + s.positions[size_t(s.indices[t + 1])] +
                                    s.positions[size_t(s.indices[t + 2])]) /
                                   3.0f;
                    for (float end : {-1.0f, 1.0f}) {
                        const float inner = b._wheel_inside(end);
                        if (std::fabs(c.x) < inner + 0.005f) continue;
                        const float dz = c.z - end * b.axle, dy = c.y - center;
                        bool inside = std::fabs(dz) < radius - 0.005f && dy < 0;
                        if (dy >= 0) inside = std::sqrt(dz * dz + dy * dy) < radius * 0.98f - 0.005f;
                        ASSERT_FALSE(inside) << "mesh " << i << " at (" << c.x << ", " << c.y << ", " << c.z << ")";
                    }
                }
            }
        }
    }
}

TEST(MotorBody, CornerSectionsStayInTheirQuadrants) {
    const MotorBody b(sim::fleet::get_car(4));
    const auto meshes = b.skin(0, 0);
    for (int i = 0; i < 4; ++i) {
        const auto box = meshes[size_t(i) + 1]->aabb();
        const float x = i % 2 == 0 ? -1.0f : 1.0f, z = i < 2 ? -1.0f : 1.0f;
        // Mostly on its own side of both centre lines (small overlaps at the seams).
        EXPECT_GT(x * box.center().x, 0.2f) << i;
        EXPECT_GT(z * box.center().z, 0.5f) << i;
    }
}

TEST(MotorBody, Proxy) {
    for (int kind : sim::fleet::IDS) {
        const MotorBody b(sim::fleet::get_car(kind));
        SCOPED_TRACE(b.style);
        const auto p = b.proxy();
        const auto& s = p->surface(0);
        ASSERT_TRUE(s.valid());
        // One proxy per kind: the same arrays every time.
        EXPECT_EQ(s.positions, b.proxy()->surface(0).positions);
        // The tub: buggy and tiny at 0.73 of the half width; the hubs stand outside the flanks.
        const bool exposed = b.style == "buggy" || b.style == "tiny";
        float tub = 0;
        for (size_t i = 0; i < s.positions.size(); ++i)
            if (s.colors[i] == b.paint && std::fabs(s.positions[i].y - b.y) < 1e-5f) {
                tub = std::max(tub, s.positions[i].x);
            }
        EXPECT_NEAR(tub, exposed ? 0.73f * b.w : b.w, 1e-4f);
        float hub = 0;
        for (size_t i = 0; i < s.positions.size(); ++i)
            if (s.colors[i] == MotorBody::ALLOY) hub = std::max(hub, s.positions[i].x);
        EXPECT_NEAR(hub, b.w + 0.081f + 0.0245f, 1e-4f);
        // Open cabins: no roof slab or glasshouse, only the slanted windscreen slab in glass.
        int glass = 0;
        for (const Color& c : s.colors) glass += c == MotorBody::GLASS;
        if (!exposed) {
            EXPECT_EQ(glass, b.spec.cabin == "open" ? BOX : RIMS);
        } else {
            EXPECT_GT(glass, 0);  // the slab, cut by the wheel wells
        }
    }
}
