#pragma once
// The code-built body of a fleet car, made from its fleet spec: the measures of the body (half
// width and length, belt line, wheel size, windscreen and roof cut points, plan chamfer, cabin
// walls and floor), the detailed body as five meshes (`skin`: the core and the four corner
// sections the car loses one by one) and one low-detail mesh for distant cars (`proxy`).
//
// Car space: metres, x to the right, y up from the ground under the wheels, z toward the rear,
// the nose at z = -l and the tail at z = +l. Construction builds no mesh and is cheap.

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/motor_form.h"
#include "sim/fleet.h"

namespace art {

class MotorBody {
public:
    // The windscreen's run along z, the roof's rear edge, the rear window's run and the corner
    // chamfer of one body style.
    struct Cut {
        std::string_view style;
        float run;
        float tail;
        float rear;
        float cut;
    };
    static const std::array<Cut, 20> CUTS;

    using Style = std::string_view;
    template <size_t N>
    using StyleSet = std::array<Style, N>;
    // Dark bumpers with a trim lip, a trim grille bar, twin stock exhausts, blower and tall wing.
    static constexpr StyleSet<6> SPRINT = {"roadster", "muscle", "liftback", "coupe", "tiny", "rally"};
    // Tall dark bumpers.
    static constexpr StyleSet<5> OUTBACK = {"buggy", "mud", "pickup", "safari", "tow"};
    // Cab-forward trucks with a load bed.
    static constexpr StyleSet<3> TRUCK = {"pickup", "kei", "tow"};
    // Round headlamps.
    static constexpr StyleSet<9> ROUND = {"micro", "roadster", "mud", "tiny", "taxi", "buggy", "safari", "beach", "pickup"};
    // Wide tyres: they set the tyre half width, the wheel wells and the node's tyre track.
    static constexpr StyleSet<6> WIDE = {"mud", "buggy", "safari", "pickup", "beach", "tow"};

    template <size_t N>
    static constexpr bool in(const StyleSet<N>& set, Style style) {
        for (Style s : set)
            if (s == style) return true;
        return false;
    }
    // The stock tyre's half width for a style and wheel radius.
    static float tyre_half(Style style, float wheel) { return wheel * (in(WIDE, style) ? 0.42f : 0.36f); }

    static constexpr Color INK = Color::hex(0x152137);
    static constexpr Color OUTLINE = Color::hex(0x28334a);
    static constexpr Color GRILLE = Color::hex(0x131723);
    static constexpr Color STEEL = Color::hex(0x58758c);
    static constexpr Color ALLOY = Color::hex(0xa6bfd2);
    static constexpr Color CHROME = Color::hex(0xe2f7ff);
    static constexpr Color GLASS = Color::hex(0x234568);
    static constexpr Color SKY = Color::hex(0x548fb5);
    static constexpr Color WHITE = Color::hex(0xfff5dc);
    static constexpr Color RED = Color::hex(0xfe3832);
    static constexpr Color GOLD = Color::hex(0xffb928);
    static constexpr Color BLUE = Color::hex(0x3cddd1);
    // A quarter turn about the vertical: a disc made with it has its axis along x, like a wheel.
    static const Basis ACROSS;

    explicit MotorBody(const sim::fleet::FleetSpec& c);

    sim::fleet::FleetSpec spec;
    std::string style;
    Color paint;
    Color trim;
    Color roof;
    float w = 0, l = 0, y = 0, h = 0, r = 0, axle = 0, sill = 0;
    float peak = 0, front = 0, tail = 0, back = 0, cut = 0, tw = 0;
    float floor_y = 0, firewall = 0, bulkhead = 0, inside = 0;
    int family = 0;  // the fleet catalogue's family, 0-5

    // The core, then the corner sections front left, front right, rear left, rear right; fresh
    // meshes on every call. Tiers outside 0-3 are clamped.
    std::vector<std::shared_ptr<engine::Mesh>> skin(int engine, int protection) const;
    // The low-detail mesh: silhouette, colours and a few telling features, no damage or tiers.
    std::shared_ptr<engine::Mesh> proxy() const;

    // How far from the centre line the inner wall of a wheel well lies (end -1 front, +1 rear).
    float _wheel_inside(float end) const;

protected:
    bool _is(Style s) const { return style == s; }
    bool _any(std::initializer_list<Style> list) const {
        for (Style s : list)
            if (style == s) return true;
        return false;
    }
    // The point a + t (b - a).
    static Vec3 _at(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    template <size_t N>
    bool _in(const StyleSet<N>& set) const { return in(set, style); }

    // Pieces of one corner section; x is the side sign, z the end sign.
    void _corner(MotorForm& m, float x, float z) const;
    void _bumper(MotorForm& m, float x, float z, int protection) const;
    void _front(MotorForm& m, float x) const;
    void _tail(MotorForm& m, float x, int engine) const;
    void _livery(MotorForm& m, float x, float z) const;
    void _fittings(MotorForm& m, float x, float z) const;
    void _performance(MotorForm& m, float x, float z, int tier) const;
    void _package(MotorForm& m, float x, float z, int tier) const;
    // Pieces of the core.
    void _cabin(MotorForm& m) const;
    void _dashboard(MotorForm& m) const;
    void _signature(MotorForm& m) const;
    void _cage(MotorForm& m, int tier) const;
    void _spare(MotorForm& m, Vec3 p) const;
    void _roof_rails(MotorForm& m, float v) const;
    void _wheel_opening(MotorForm& m, float side, float end) const;
    void _wheel_lip(MotorForm& m, float side, float end) const;
    // The bumper's half length and height, shared by the base bumper and the protection bars.
    float _bumper_half() const;
    float _bumper_level() const { return sill + 0.11f; }
};

}  // namespace art
