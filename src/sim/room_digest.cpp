// A digest of a room's state: the replay tests, the browser probe and the tools compare rooms
// by it. Every key of every car record goes in, reals by their exact bits.

#include <cmath>
#include <cstring>

#include "sim/rng.h"
#include "sim/room.h"

namespace sim {

namespace {

// Hashes every key of a record in declaration order. The structured binding must name every
// non-static member of the record, so a key added to the record without adding it here is a
// compile error.
#define DIGEST_KEYS(record, ...)                  \
    do {                                          \
        const auto& [__VA_ARGS__] = (record);     \
        all(__VA_ARGS__);                         \
    } while (false)

struct Digest {
    uint64_t h;
    bool finite = true;  // every real seen so far is a number, not infinite

    void add(uint64_t v) { h = hash_combine(h, v); }
    void add(int v) { add(uint64_t(int64_t(v))); }
    void add(uint32_t v) { add(uint64_t(v)); }
    void add(bool v) { add(uint64_t(v ? 1 : 0)); }
    void add(double v) {
        finite = finite && std::isfinite(v);
        if (v == 0.0) v = 0.0;  // -0 and +0 step alike
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);  // the browser's library has no bit_cast
        add(bits);
    }
    void add(Vec2 v) { add(v.x); add(v.y); }
    void add(Vec3 v) { add(v.x); add(v.y); add(v.z); }
    void add(const std::string& s) {
        add(uint64_t(s.size()));
        for (unsigned char ch : s) add(uint64_t(ch));
    }
    template <class T, size_t N>
    void add(const std::array<T, N>& a) {
        for (const T& v : a) add(v);
    }
    template <class T>
    void add(const std::vector<T>& a) {
        add(uint64_t(a.size()));
        for (const T& v : a) add(v);
    }
    template <class T>
    void add(const std::optional<T>& o) {
        add(o.has_value());
        if (o) add(*o);
    }
    template <class M>
        requires requires { typename M::mapped_type; }  // std::map or FlatMap: keys in order
    void add(const M& m) {
        add(uint64_t(m.size()));
        for (const auto& [k, v] : m) {
            add(k);
            add(v);
        }
    }
    void add(const DamageLock& r) { DIGEST_KEYS(r, expiry, victim, wreck, paid); }
    void add(const PushLink& p) { DIGEST_KEYS(p, slot, serial, kind, dir, speed, until); }
    void add(const Boom& b) { DIGEST_KEYS(b, mode, phase, angle, reach, spent); }
    void add(const Sortie& s) { DIGEST_KEYS(s, from, a, b, end, time); }
    void add(const Bay& b) {
        DIGEST_KEYS(b, mask, repair, repair_part, repair_wait, delay_left, wear_time, wear, wounds,
                    ejected, ready, series, reload, volley, rack, rack_time, single, impact_cd,
                    hit_part, core, strain, rebuilding, pressure, pod_damage, pod_first,
                    pod_active, pod_repair, pod_wait, pod_wear, pod_quiet, pod_code, side_cd);
    }
    void add(const fleet::Tune& t) {
        DIGEST_KEYS(t, mass, drive, axle, frame, dirt, grip, turn, accel, nose, tail, recovery);
    }
    void add(const CarState& s) {
        DIGEST_KEYS(s, slot, bot, air, kind, serial, reward_id, role, levels, crew, loadout, skills,
                    mission, builder, seats, armor_layers, armor_strength, half_width, half_length,
                    height, cabin, mounts, riders, pos, vel, yaw, spin, z, w, v, u, d, x, previous,
                    steer, gas, brake, wheel, back, boost, pad, takeoff, jump_cd, lean, lean_rate,
                    park, started, departed, launch, shield, sway, service, bays, hit_flash, seat,
                    fired, new_mask, firing_mask, flow_carry, assist_active, attempts, focus,
                    focus_until, bias, noise, confirm, confirm_part, confirm_pod, earned, completed,
                    progress, stars, paid_lap, air_ids, jobs_by_site, paid_site, damage_silver,
                    paid_damage, damage_stamp, road_ticks, off_ticks, road_best, road_cycle,
                    road_awards, road_pay, records, road_advance, record_paid, bump_ticks,
                    ai_reload, reverse_for, lost, escape_side, detour, detour_until, task, wait,
                    work_time, route, dest, build, demolished, push, push_time, push_anchor,
                    edge_id, edge_until, boom, bucket_at, walk, foot, look, pitch, mode, out,
                    launched, airtime, floor_y, fall_speed, side_fired, beam_yaw, beam_end,
                    beam_touch, beam_target, beam_age, beam_initial, beam_power, carried, pinch_by,
                    pinch_target, pinch_until, trooper, vest, tubes, rocket_wait, launch_flash,
                    face_time, sortie, rest, last_scoop, house_wait, ram_site, ram_until,
                    hand_event, wanted, earns, street);
    }
    template <class... T>
    void all(const T&... v) {
        (add(v), ...);
    }
};

// Car declares no key of its own: every key sits in one of its three parts, each of which the
// digest names in full. An own key would take a fourth initializer here.
template <class T>
constexpr bool declares_own_keys = requires { T{Bay{}, fleet::Tune{}, CarState{}, {}}; };
template <class T>
constexpr bool made_of_parts = requires { T{Bay{}, fleet::Tune{}, CarState{}}; };
static_assert(made_of_parts<Car> && !declares_own_keys<Car>,
              "a key of the car record belongs in one of its parts");

}  // namespace

namespace {

Digest walk(uint64_t h, const Car& c) {
    Digest g{h};
    g.add(static_cast<const Bay&>(c));
    g.add(static_cast<const fleet::Tune&>(c));
    g.add(static_cast<const CarState&>(c));
    return g;
}

}  // namespace

uint64_t car_digest(uint64_t h, const Car& c) { return walk(h, c).h; }

bool car_finite(const Car& c) { return walk(0, c).finite; }

uint64_t room_digest(const Room& room) {
    Digest g{0x6b6f727665746821ull};
    g.add(room._clock);
    g.add(room._serial);
    g.add(uint64_t(room.cars.size()));
    for (const Car& c : room.cars) g.h = car_digest(g.h, c);
    return g.h;
}

}  // namespace sim
