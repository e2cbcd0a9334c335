#include "figures/guns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "mesh/shapes.h"
#include "engine/gfx/material.h"
#include "figures/pose.h"
#include "sim/armory.h"
#include "sim/modules.h"

namespace figures {

using art::Shapes;
using engine::Color;

namespace {

Basis tilt(float t) { return rot_x(t); }
const Basis ACROSS = rot_y(float(PI / 2));  // a disc's axis along +x
const Basis UPRIGHT = rot_x(float(-PI / 2));  // a disc's axis along +y

// Palette of the generic models.
constexpr Color S_DARK = Color::hex(0x131921), S_MATTE = Color::hex(0x242a31), S_STEEL = Color::hex(0x4c555f),
                S_SUN = Color::hex(0xffb01a), S_RUBY = Color::hex(0xf12b38), S_MILK = Color::hex(0xfff3dc),
                S_COOL = Color::hex(0x8399af);
constexpr std::array<Color, 3> S_BASE = {Color::hex(0x38414b), Color::hex(0xbacfdd), Color::hex(0xe98d31)};
constexpr std::array<Color, 3> S_TRIM = {Color::hex(0xffc341), Color::hex(0x33e6ed), Color::hex(0xffdb70)};

// Palette of the item models.
constexpr Color W_DARK = Color::hex(0x192335), W_STEEL = Color::hex(0x4b5965), W_WOOD = Color::hex(0x935032),
                W_BRASS = Color::hex(0xd79d49);
constexpr std::array<Color, 7> FINISH = {Color::hex(0x899498), Color::hex(0x43535d), Color::hex(0x51534f),
                                         Color::hex(0x526273), Color::hex(0x716658), Color::hex(0x354053),
                                         Color::hex(0x505447)};

// A disc along z whose front face lies at z = front.
void barrel(Shapes& m, float x, float y, float front, float length, float r, Color c, int sides = 8, float tip = -1) {
    m.disc({x, y, front + length / 2}, r, length, c, sides, Basis{}, tip);
}

// A grip box (centre, size) raked by `rake` (its foot behind its top), lengthened from its foot up
// until the middle of its top face stands at height `top`, inside the receiver above it.
void grip_up_to(Shapes& m, engine::Vec3 centre, engine::Vec3 size, float rake, float top, Color c) {
    const Basis b = tilt(-rake);
    const engine::Vec3 foot = centre - b.y * (size.y / 2);
    const float length = (top - foot.y) / b.y.y;
    m.box(foot + b.y * (length / 2), {size.x, length, size.z}, c, b);
}

// A pistol's trigger group hanging from the body above it: a guard bar from `front` back into the
// grip at `heel`, whose front post rises to `post_top`, and a trigger from its tip up to `trigger_top`.
struct TriggerGroup {
    float bar_y, front, heel, post_top;
    float guard_w;
    float trigger_z, trigger_tip, trigger_top;
    engine::Vec3 trigger_size;  // its height is set by tip and top
};

void trigger_group(Shapes& m, const TriggerGroup& g, Color guard, Color trigger) {
    constexpr float bar = 0.012f;
    m.box({0, g.bar_y, (g.front + g.heel) / 2}, {g.guard_w, bar, g.heel - g.front}, guard);
    const float post_foot = g.bar_y - bar / 2;
    m.box({0, (post_foot + g.post_top) / 2, g.front + bar / 2}, {g.guard_w, g.post_top - post_foot, bar}, guard);
    m.box({0, (g.trigger_tip + g.trigger_top) / 2, g.trigger_z},
          {g.trigger_size.x, g.trigger_top - g.trigger_tip, g.trigger_size.z}, trigger);
}

std::shared_ptr<engine::Mesh> generic_pistol(int t) {
    const float L = std::array<float, 3>{0.354f, 0.445f, 0.529f}[size_t(t)];
    const float H = std::array<float, 3>{0.091f, 0.112f, 0.145f}[size_t(t)];
    const float W = std::array<float, 3>{0.14f, 0.147f, 0.176f}[size_t(t)];
    const Color base = S_BASE[size_t(t)], trim = S_TRIM[size_t(t)];
    Shapes m;
    m.box({0, -0.06f, 0.05f}, {W * 0.62f, 0.2f, 0.1f}, base, tilt(-0.21f));               // raked grip
    m.box({0, -0.165f, 0.07f}, {W * 0.7f, 0.03f, 0.12f}, S_DARK);                         // grip foot
    for (int s : {-1, 1}) m.box({s * W * 0.33f, -0.06f, 0.05f}, {0.012f, 0.15f, 0.07f}, S_MATTE, tilt(-0.21f));
    const float slide_y = 0.135f, back = 0.12f;
    m.box({0, 0.06f, (back - L * 0.7f) / 2}, {W * 0.8f, 0.06f, back + L * 0.7f}, S_DARK);  // frame
    m.box({0, slide_y, (back - L) / 2 + 0.004f}, {W, H, back + L - 0.008f}, base);         // slide
    m.box({0, slide_y + H / 2 + 0.006f, (back - L) / 2}, {W * 0.4f, 0.012f, (back + L) * 0.9f},
          t == 2 ? S_MATTE : S_STEEL);                                                    // top strip
    for (int s : {-1, 1}) {
        m.box({s * (W / 2 + 0.004f), slide_y, back - 0.05f}, {0.008f, H * 0.7f, 0.08f}, S_MATTE);
        for (int k = 0; k <= t; ++k)
            m.box({s * (W / 2 + 0.0025f), slide_y - H * 0.2f, -0.05f - 0.04f * float(k)}, {0.006f, H * 0.3f, 0.018f},
                  trim);
    }
    // Guard and trigger hang from the frame, whose underside lies at 0.03.
    trigger_group(m, {-0.045f, -0.12f, 0.0f, 0.033f, 0.03f, -0.05f, -0.04f, 0.033f, {0.02f, 0, 0.02f}}, S_DARK,
                  S_STEEL);
    m.box({0, slide_y + H / 2 + 0.02f, -L + 0.04f}, {0.02f, 0.03f, 0.02f}, trim);          // front sight
    m.box({0, slide_y + H / 2 + 0.02f, back - 0.03f}, {0.05f, 0.03f, 0.02f}, S_DARK);      // rear sight
    if (t == 1) {
        m.box({0, 0.02f, -L + 0.12f}, {0.05f, 0.03f, 0.08f}, S_DARK);
        m.box({0, -0.01f, -L + 0.12f}, {0.06f, 0.04f, 0.09f}, trim);  // lamp
    }
    if (t == 2) {
        m.box({0, 0.035f, -L + 0.15f}, {W * 0.7f, 0.05f, 0.2f}, S_MATTE);
        for (int k = 0; k < 3; ++k) m.box({0, slide_y + H / 2 + 0.01f, -L + 0.06f + 0.03f * float(k)},
                                          {W * 0.9f, 0.012f, 0.01f}, S_STEEL);
        m.box({0, -0.2f, 0.075f}, {W * 0.55f, 0.05f, 0.09f}, S_DARK);  // magazine extension
        barrel(m, 0, slide_y, -L - 0.001f, 0.05f, H * 0.42f, trim, 8);  // compensator
    }
    barrel(m, 0, slide_y, -L - 0.014f, 0.024f, 0.022f, S_DARK, 8);  // muzzle, just in front of -L, into the slide
    return m.finish();
}

std::shared_ptr<engine::Mesh> build_burst() {
    Shapes m;
    const float y = 0.17f, under = y - 0.08f;  // the receiver's underside
    grip_up_to(m, {0, -0.06f, 0.04f}, {0.07f, 0.19f, 0.1f}, 0.21f, under + 0.012f, S_DARK);
    m.box({0, y - 0.02f, 0.0f}, {0.1f, 0.12f, 0.4f}, S_DARK);              // receiver
    m.box({0, y - 0.03f, 0.27f}, {0.06f, 0.07f, 0.14f}, S_MATTE);           // stock neck
    m.box({0, y - 0.04f, 0.44f}, {0.08f, 0.16f, 0.2f}, S_SUN);              // stock
    m.box({0, y - 0.04f, 0.55f}, {0.085f, 0.18f, 0.03f}, S_DARK);           // butt plate
    m.box({0, y + 0.06f, -0.05f}, {0.08f, 0.04f, 0.36f}, S_STEEL);          // upper
    m.box({0, y, -0.38f}, {0.1f, 0.1f, 0.3f}, S_SUN);                       // handguard
    m.box({0, y + 0.1f, 0.05f}, {0.04f, 0.04f, 0.08f}, S_DARK);             // sight block
    barrel(m, 0, y, -0.93f, 0.4f, 0.035f, S_MATTE, 8);                      // barrel shroud
    m.box({0, y + 0.06f, -0.88f}, {0.015f, 0.06f, 0.015f}, S_DARK);         // front sight
    barrel(m, 0, y, -1.05f, 0.12f, 0.022f, S_DARK, 8);                      // muzzle
    barrel(m, 0, y, -1.0765f, 0.03f, 0.04f, S_SUN, 10);                     // muzzle ring
    for (int k = 0; k < 3; ++k)
        m.box({0, y - 0.12f - 0.07f * float(k), -0.12f - 0.025f * float(k)}, {0.05f, 0.075f, 0.07f},
              k == 1 ? S_STEEL : S_DARK, tilt(0.22f));
    for (int s : {-1, 1}) {
        m.box({s * 0.052f, y - 0.02f, -0.02f}, {0.006f, 0.07f, 0.2f}, Color::hex(0xe15520));
        for (int k = 0; k < 3; ++k)
            m.box({s * 0.052f, y, -0.33f - 0.06f * float(k)}, {0.006f, 0.04f, 0.02f}, S_DARK);
    }
    return m.finish();
}

std::shared_ptr<engine::Mesh> build_rapid() {
    Shapes m;
    const float y = 0.123f;
    m.box({0, -0.06f, 0.04f}, {0.08f, 0.19f, 0.1f}, S_DARK, tilt(-0.21f));
    m.box({0, y, -0.1f}, {0.2f, 0.2f, 0.5f}, S_MATTE);                      // receiver
    m.box({0, y + 0.12f, -0.12f}, {0.18f, 0.04f, 0.4f}, S_RUBY);            // top cover
    m.box({0, y, 0.2f}, {0.18f, 0.18f, 0.12f}, S_DARK);                     // rear block
    m.box({0, y - 0.02f, 0.33f}, {0.12f, 0.14f, 0.14f}, S_STEEL);           // butt
    m.box({-0.17f, y - 0.06f, -0.1f}, {0.14f, 0.16f, 0.2f}, S_STEEL);       // ammunition box
    m.box({-0.17f, y - 0.06f, -0.1f}, {0.145f, 0.03f, 0.205f}, S_RUBY);     // its band
    m.box({0, y + 0.19f, -0.1f}, {0.03f, 0.1f, 0.2f}, S_DARK);              // top handle, on the cover
    // Side wheels against the receiver's side, and feed belts of links hanging one from the next.
    for (int k = 0; k < 3; ++k) m.disc({0.115f, y - 0.05f + 0.05f * float(k), 0.05f}, 0.04f, 0.03f, S_STEEL, 8, ACROSS);
    for (int s : {-1, 1})
        for (int k = 0; k < 5; ++k) m.box({s * 0.11f, y - 0.1f - 0.024f * float(k), -0.3f + 0.02f * float(k)},
                                          {0.02f, 0.025f, 0.04f}, S_SUN);
    barrel(m, 0, y, -0.5505f, 0.2f, 0.2f, S_DARK, 12);  // front collar
    return m.finish();
}

std::shared_ptr<engine::Mesh> build_rotor() {
    Shapes m;
    for (int i = 0; i < sidearm::PORTS; ++i) {
        const engine::Vec3 p = sidearm::port(i);
        const bool odd = i % 2 == 1;
        barrel(m, p.x, p.y, -0.78f, 0.7f, 0.05f, odd ? S_STEEL : S_MATTE, 8);      // barrel
        barrel(m, p.x, p.y, -0.5f, 0.04f, 0.062f, S_MATTE, 8);                     // collar
        barrel(m, p.x, p.y, -0.82f, 0.03f, 0.06f, odd ? S_SUN : S_COOL, 8);        // ring
        barrel(m, p.x, p.y, -sidearm::PORT_FACE, 0.09f, 0.032f, S_DARK, 8);        // bore
    }
    barrel(m, 0, 0, -0.14f, 0.095f, 0.23f, S_MATTE, 12);  // rear hub, its back end in the gun's collar
    barrel(m, 0, 0, -0.72f, 0.06f, 0.21f, S_STEEL, 12);   // front hub
    m.box({0, 0.2f, -0.69f}, {0.05f, 0.04f, 0.03f}, S_SUN);
    m.box({0, -0.2f, -0.69f}, {0.05f, 0.04f, 0.03f}, S_MILK);
    return m.finish();
}

std::shared_ptr<engine::Mesh> build_flash() {
    Shapes m;
    // A long six-sided cone reaching 0.2 ahead, a short wide five-sided one, five spikes.
    m.disc({0, 0, -0.09f}, 0.06f, 0.22f, Color::hex(0xffc052), 6, rot_y(float(PI)), 0.0f);
    m.disc({0, 0, -0.03f}, 0.09f, 0.08f, Color::hex(0xfff9c4), 5, rot_y(float(PI)), 0.01f);
    for (int k = 0; k < 5; ++k) {
        const float a = float(k) * float(TAU / 5);
        // Lean ~67 degrees out from -z, starting at +y.
        const Basis axes = rot_z(a) * rot_x(float(-PI + 1.17));
        const engine::Vec3 dir = axes * engine::Vec3{0, 0, 1};
        m.disc(dir * 0.07f, 0.02f, 0.14f, Color::hex(0xffda80), 4, axes, 0.0f);
    }
    auto mesh = m.finish();
    auto mat = engine::Material::unlit();
    mesh->set_material(0, mat);
    return mesh;
}

// ---- item models -----------------------------------------------------------------------------

std::shared_ptr<engine::Mesh> item_pistol(std::string_view form, int t, int finish) {
    const bool revolver = form == "snub" || form == "magnum";
    float term = 0;
    if (form == "magnum") term = 0.085f;
    else if (form == "heavy") term = 0.077f;
    else if (form == "sport") term = 0.043f;
    else if (form == "slim") term = -0.037f;
    else if (form == "snub") term = -0.035f;
    const float L = std::array<float, 3>{0.312f, 0.398f, 0.485f}[size_t(t)] + term + 0.005f * float(finish);
    const float W = form == "heavy" ? 0.113f : form == "slim" ? 0.074f : 0.095f;
    const Color body = FINISH[size_t(finish)].lightened(0.1f * float(t));
    const Color grip = (revolver || form == "wood") ? W_WOOD : W_DARK;
    const float rake = revolver ? 0.32f : 0.19f;
    const float y = 0.135f;
    Shapes m;
    m.box({0, -0.05f, 0.05f}, {W * 0.8f, 0.2f, 0.1f}, grip, tilt(-rake));
    // Guard and trigger hang from the frame (underside 0.05 above the hand), a revolver's guard
    // from its cylinder (underside about 0.06) and its trigger from its frame (0.04).
    trigger_group(m, {-0.04f, revolver ? -0.1f : -0.11f, 0.0f, revolver ? 0.066f : 0.053f, 0.025f, -0.05f, -0.0375f,
                      revolver ? 0.043f : 0.053f, {0.015f, 0, 0.015f}},
                  W_DARK, W_STEEL);
    float deck = 0;  // the top of the slide or bare barrel under the front sight, above y
    m.disc({0, -0.03f, 0.05f}, 0.012f, W * 0.85f, revolver ? W_BRASS : W_STEEL, 6, ACROSS);  // grip pin
    if (revolver) {
        const Color metal = form == "magnum" ? Color::hex(0xc9d2d2) : body;
        m.box({0, y - 0.04f, 0.03f}, {W * 0.8f, 0.11f, 0.16f}, metal);                  // frame
        m.disc({0, y - 0.02f, -0.05f}, 0.055f, 0.1f, metal, 10);                         // cylinder
        for (int k = 0; k < 6; ++k) {
            const float a = float(k) * float(TAU / 6);
            m.disc({0.035f * std::cos(a), y - 0.02f + 0.035f * std::sin(a), -0.1f}, 0.011f, 0.004f, W_DARK, 6);
        }
        barrel(m, 0, y, -L + 0.006f, L - 0.1f, 0.024f, metal, 8);                        // barrel
        deck = 0.024f * 0.92f;  // an eight-sided barrel's flat top
        m.box({0, y - 0.035f, -L * 0.55f}, {0.03f, 0.03f, L * 0.6f}, metal);             // lug
        m.box({0, y + 0.03f, 0.1f}, {0.02f, 0.04f, 0.03f}, W_DARK, tilt(0.3f));          // hammer
    } else {
        m.box({0, y - 0.06f, (0.1f - L * 0.7f) / 2}, {W * 0.85f, 0.05f, 0.1f + L * 0.7f}, W_DARK);  // frame
        for (int k = 0; k < 4; ++k) m.box({0, y, 0.07f - 0.015f * float(k)}, {W + 0.004f, 0.05f, 0.006f}, W_DARK);
        if (form == "open") {
            // The barrel runs back into the rear block; the rails stand on the frame up to the block.
            barrel(m, 0, y, -L + 0.006f, L + 0.014f, 0.02f, W_STEEL, 8);
            deck = 0.02f * 0.92f;
            for (int s : {-1, 1})
                m.box({s * W * 0.35f, y - 0.006f, (0.02f - L * 0.85f) / 2}, {0.012f, 0.062f, L * 0.85f + 0.02f}, body);
            m.box({0, y, 0.06f}, {W, 0.07f, 0.1f}, body);
        } else {
            const float h = form == "heavy" ? 0.095f : 0.075f;
            m.box({0, y, (0.1f - L) / 2 + 0.003f}, {W, h, 0.1f + L - 0.006f}, body);
            m.box({0, y + h / 2 + 0.005f, (0.1f - L) / 2}, {W * 0.5f, 0.01f, L * 0.9f}, W_STEEL);
            deck = h / 2;
            if (form == "sport") m.box({0, y + h / 2 + 0.0165f, 0.07f}, {0.05f, 0.035f, 0.03f}, W_DARK);  // on the slide
            if (form == "heavy")
                for (int k = 0; k < 4; ++k) m.box({0, y + h / 2 + 0.015f, -0.05f - 0.07f * float(k)},
                                                  {0.03f, 0.015f, 0.04f}, W_STEEL);
        }
    }
    // The front sight stands on the slide, or down on a bare barrel.
    m.box({0, y + std::min(0.05f, deck + 0.013f), -L + 0.03f}, {0.012f, 0.03f, 0.015f}, t == 2 ? W_BRASS : W_DARK);
    barrel(m, 0, y, -L, 0.012f, 0.018f, W_DARK, 8);                                         // muzzle
    return m.finish();
}

std::shared_ptr<engine::Mesh> item_smg(std::string_view form, int finish) {
    const bool shorty = form == "uzi" || form == "mac";
    const float l = shorty ? 0.43f : 0.61f;
    const float y = 0.155f;
    const Color body = FINISH[size_t(finish)];
    Shapes m;
    grip_up_to(m, {0, -0.05f, 0.03f}, {0.06f, 0.19f, 0.08f}, 0.0f, y - 0.065f, W_DARK);  // upright grip
    m.box({0, y - 0.02f, -l * 0.35f}, {0.09f, 0.11f, l * 0.75f}, body);              // receiver
    m.box({0, y + 0.045f, -l * 0.35f}, {0.03f, 0.02f, l * 0.6f}, W_STEEL);           // top rail
    barrel(m, 0, y, -l + 0.006f, 0.25f, 0.02f, W_STEEL, 8);
    barrel(m, 0, y, -l, 0.02f, 0.026f, W_DARK, 8);                                   // muzzle
    for (int k = 0; k < 4; ++k) m.box({0, y - 0.02f, -l * 0.5f - 0.03f * float(k)}, {0.095f, 0.09f, 0.008f}, W_DARK);
    m.box({0, y + 0.04f, -l + 0.05f}, {0.012f, 0.04f, 0.012f}, W_DARK);              // front sight, on the barrel
    if (form == "helix") {
        for (int k = 0; k < 4; ++k) m.disc({0, y - 0.09f, -0.1f - 0.07f * float(k)}, 0.04f, 0.05f, W_DARK, 8);
    } else if (shorty) {
        m.box({0, -0.2f, 0.03f}, {0.04f, form == "mac" ? 0.2f : 0.12f, 0.05f}, W_DARK);
    } else {
        m.box({0, y - 0.15f, -0.12f}, {0.04f, 0.2f, 0.05f}, W_DARK, tilt(form == "mp5" ? 0.25f : 0.0f));
    }
    if (form == "mp5" || form == "mp7" || form == "m12") m.box({0, y - 0.11f, -l * 0.7f}, {0.04f, 0.1f, 0.04f}, W_DARK);
    if (form == "m12" || form == "mp5") barrel(m, 0, y, -l + 0.03f, 0.18f, 0.032f, W_STEEL, 8);
    if (form == "uzi" || form == "mp7") m.box({0, y + 0.05f, 0.0f}, {0.03f, 0.03f, 0.02f}, W_DARK);  // on the receiver
    return m.finish();
}

std::shared_ptr<engine::Mesh> item_long(std::string_view form, int code, int finish) {
    const bool bullpup = form == "bull" || form == "carry";
    const bool wood = form == "ak" || form == "ak74" || form == "drum" || form == "pkm" || form == "short";
    const bool mg = code == sim::modules::RAPID;
    const float l = form == "short" ? 0.78f : bullpup ? 0.86f : mg ? 1.26f : 1.048f;
    const float y = 0.17f;
    const Color body = FINISH[size_t(finish)], stock = wood ? W_WOOD : W_STEEL;
    Shapes m;
    const float over = y + 0.04f;  // the receiver's top; its underside lies 0.12 lower
    grip_up_to(m, {0, -0.06f, 0.04f}, {0.065f, 0.19f, 0.09f}, 0.21f, over - 0.108f, W_DARK);  // grip
    m.box({0, y - 0.02f, -0.05f}, {0.09f, 0.12f, 0.42f}, body);                              // receiver
    const float sh = bullpup ? 0.17f : 0.12f;
    m.box({0, y - 0.04f, 0.3f}, {0.07f, sh, 0.3f}, stock);                                   // stock
    m.box({0, y - 0.04f, 0.46f}, {0.075f, sh + 0.02f, 0.025f}, W_DARK);                      // butt plate
    // The barrel runs back into the handguard, which starts at the receiver.
    const float bore = mg ? 0.032f : 0.022f;
    barrel(m, 0, y, -l + 0.006f, std::max(l * 0.5f, l - 0.506f), bore, W_STEEL, 8);         // barrel
    barrel(m, 0, y, -l, 0.03f, mg ? 0.038f : 0.028f, W_DARK, 8);                             // muzzle
    const float hg = form == "short" ? 0.14f : 0.26f;
    m.box({0, y, -0.26f - hg / 2}, {0.085f, 0.085f, hg}, stock);                             // handguard, from the receiver
    m.box({0, y + bore + 0.025f, -l + 0.07f}, {0.012f, 0.05f, 0.012f}, W_DARK);              // front sight, on the barrel
    if (mg) {
        if (form == "drum") {
            m.disc({0, y - 0.12f, -0.05f}, 0.09f, 0.06f, W_DARK, 12, ACROSS);
        } else {
            m.box({-0.095f, y - 0.1f, -0.05f}, {0.1f, 0.12f, 0.16f}, form == "box" ? W_DARK : Color::hex(0x656d43));
            for (int k = 0; k < 5; ++k) m.box({-0.05f, y - 0.05f - 0.03f * float(k), -0.05f}, {0.02f, 0.02f, 0.04f}, W_BRASS);
            for (int k = 0; k < 7; ++k) m.disc({0, y, -0.5f - 0.04f * float(k)}, 0.042f, 0.008f, W_DARK, 8);
        }
        if (form == "vent") barrel(m, 0, y, -0.95f, 0.5f, 0.045f, W_DARK, 10);
        if (form == "m60" || form == "pkm" || form == "box") {
            m.box({0, y + 0.1f, -0.25f}, {0.025f, 0.06f, 0.12f}, W_DARK);  // carrying handle
            m.box({0, over + 0.015f, -0.23f}, {0.02f, 0.03f, 0.03f}, W_DARK);  // on its post
        }
    } else {
        const float mz = bullpup ? 0.12f : -0.14f;
        const Color mc = (form == "ak74" || form == "short") ? Color::hex(0xb45628) : W_DARK;
        m.box({0, y - 0.14f, mz}, {0.04f, 0.14f, 0.07f}, mc, tilt(wood ? 0.2f : 0.1f));
        m.box({0, y - 0.24f, mz + (wood ? 0.04f : 0.015f)}, {0.038f, 0.1f, 0.065f}, mc, tilt(wood ? 0.45f : 0.12f));
        for (int k = 0; k < 5; ++k)  // along the handguard, however long
            m.box({0, y + 0.045f, -0.26f - hg * (0.15f + 0.173f * float(k))}, {0.09f, 0.01f, 0.012f}, W_DARK);
    }
    if (form == "g36" || form == "carry" || form == "carbine") {
        // A carrying handle: a bar on two posts standing on the receiver.
        const float bar = form == "carry" ? 0.36f : 0.2f;
        m.box({0, y + 0.1f, -0.05f}, {0.025f, 0.04f, bar}, W_DARK);
        for (int e : {-1, 1}) m.box({0, over + 0.02f, -0.05f + float(e) * (bar / 2 - 0.015f)}, {0.02f, 0.04f, 0.03f}, W_DARK);
    }
    if (form == "bull" || form == "box" || form == "belt") {
        m.box({0, over + 0.03f, -0.05f}, {0.03f, 0.06f, 0.05f}, W_DARK);  // scope mount, from the receiver up
        m.disc({0, y + 0.13f, -0.05f}, 0.03f, 0.22f, W_DARK, 8);
    }
    return m.finish();
}

std::map<std::string, std::shared_ptr<engine::Mesh>>& item_cache() {
    static std::map<std::string, std::shared_ptr<engine::Mesh>> cache;
    return cache;
}

}  // namespace

namespace sidearm {

std::shared_ptr<engine::Mesh> model(int rank) {
    rank = std::clamp(rank, 0, 3);
    if (rank == 3) return burst();
    static std::array<std::shared_ptr<engine::Mesh>, 3> pistols;
    auto& p = pistols[size_t(rank)];
    if (!p) p = generic_pistol(rank);
    return p;
}

std::shared_ptr<engine::Mesh> burst() {
    static auto mesh = build_burst();
    return mesh;
}
std::shared_ptr<engine::Mesh> rapid() {
    static auto mesh = build_rapid();
    return mesh;
}
std::shared_ptr<engine::Mesh> rotor() {
    static auto mesh = build_rotor();
    return mesh;
}
std::shared_ptr<engine::Mesh> flash() {
    static auto mesh = build_flash();
    return mesh;
}

engine::Vec3 port(int i) {
    const double a = double(i) * PI / 3.0;
    return {float(-PORT_RADIUS * std::sin(a)), float(PORT_RADIUS * std::cos(a)), -PORT_FACE};
}

}  // namespace sidearm

namespace weapon {

namespace {
int held_tier(int kind, int seat, int tier) {
    tier = std::clamp(tier, 0, 3);
    const int code = sim::modules::type_for(kind, seat, tier);
    if (code == sim::modules::TURRET) return 2;
    if (code == sim::modules::ROCKET) return 1;
    return tier;
}
}  // namespace

bool rotary(int kind, int seat, int tier) {
    const sim::armory::Item& item = sim::armory::get_item(kind, seat, held_tier(kind, seat, tier));
    return !item.empty() && item.form == "rotary";
}

std::shared_ptr<engine::Mesh> equipped(int kind, int seat, int tier) {
    tier = held_tier(kind, seat, tier);
    const int code = sim::modules::type_for(kind, seat, tier);
    const sim::armory::Item& item = sim::armory::get_item(kind, seat, tier);
    if (item.empty()) return sidearm::model(tier);
    auto& cache = item_cache();
    const std::string name(item.name);
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (item.form == "rotary") return sidearm::rapid();
    const int finish = std::clamp(item.finish, 0, 6);
    std::shared_ptr<engine::Mesh> mesh;
    if (tier < 3) mesh = item_pistol(item.form, tier, finish);
    else if (code == sim::modules::COMPACT) mesh = item_smg(item.form, finish);
    else mesh = item_long(item.form, code, finish);
    cache[name] = mesh;
    return mesh;
}

std::shared_ptr<engine::Mesh> pistol(std::string_view form, int tier, int finish) {
    return item_pistol(form, std::clamp(tier, 0, 2), std::clamp(finish, 0, 6));
}

int cached() { return int(item_cache().size()); }
bool caches(const std::string& name) { return item_cache().count(name) != 0; }

}  // namespace weapon

}  // namespace figures
