// A digest of a room's state: the replay tests, the browser probe and the tools compare rooms
// by it. Every key of every car record goes in, reals by their exact bits.

#include <cstring>

#include "sim/rng.h"
#include "sim/room.h"

namespace sim {

namespace {

struct Digest {
    uint64_t h;

    void add(uint64_t v) { h = hash_combine(h, v); }
    void add(int v) { add(uint64_t(int64_t(v))); }
    void add(uint32_t v) { add(uint64_t(v)); }
    void add(bool v) { add(uint64_t(v ? 1 : 0)); }
    void add(double v) {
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
    template <class K, class V>
    void add(const std::map<K, V>& m) {
        add(uint64_t(m.size()));
        for (const auto& [k, v] : m) {
            add(k);
            add(v);
        }
    }
    void add(const DamageLock& r) { add(r.expiry); add(r.victim); add(r.wreck); add(r.paid); }
    void add(const PushLink& p) { add(p.slot); add(p.serial); add(p.kind); add(p.dir); add(p.speed); add(p.until); }
    void add(const Boom& b) { add(b.mode); add(b.phase); add(b.angle); add(b.reach); add(b.spent); }
    void add(const Sortie& s) { add(s.from); add(s.a); add(s.b); add(s.end); add(s.time); }
    void add(const Bay& b) {
        add(b.mask); add(b.repair); add(b.repair_part); add(b.repair_wait); add(b.delay_left);
        add(b.wear_time); add(b.wear); add(b.wounds); add(b.ejected); add(b.ready); add(b.series);
        add(b.reload); add(b.volley); add(b.rack); add(b.rack_time); add(b.single); add(b.impact_cd);
        add(b.hit_part); add(b.core); add(b.strain); add(b.rebuilding); add(b.pressure);
        add(b.pod_damage); add(b.pod_first); add(b.pod_active); add(b.pod_repair); add(b.pod_wait);
        add(b.pod_wear); add(b.pod_quiet); add(b.pod_code); add(b.side_cd);
    }
};

}  // namespace

uint64_t car_digest(uint64_t h, const Car& c) {
    Digest g{h};
    // 1. Identity and configuration
    g.add(c.slot); g.add(c.bot); g.add(c.air); g.add(c.kind); g.add(c.serial); g.add(c.reward_id);
    g.add(c.role); g.add(c.levels); g.add(c.crew); g.add(c.loadout); g.add(c.skills); g.add(c.mission);
    // 2. Vehicle constants
    g.add(c.builder); g.add(c.seats); g.add(c.armor_layers); g.add(c.armor_strength); g.add(c.mass);
    g.add(c.drive); g.add(c.axle); g.add(c.frame); g.add(c.dirt); g.add(c.grip); g.add(c.turn);
    g.add(c.accel); g.add(c.nose); g.add(c.tail); g.add(c.recovery); g.add(c.half_width);
    g.add(c.half_length); g.add(c.height); g.add(c.cabin); g.add(c.mounts); g.add(c.riders);
    // 3. Motion
    g.add(c.pos); g.add(c.vel); g.add(c.yaw); g.add(c.spin); g.add(c.z); g.add(c.w); g.add(c.v);
    g.add(c.u); g.add(c.d); g.add(c.x); g.add(c.previous); g.add(c.steer); g.add(c.gas);
    g.add(c.brake); g.add(c.wheel); g.add(c.back); g.add(c.boost); g.add(c.pad); g.add(c.takeoff);
    g.add(c.jump_cd); g.add(c.lean); g.add(c.lean_rate);
    // 4. Start, protection and timers
    g.add(c.park); g.add(c.started); g.add(c.departed); g.add(c.launch); g.add(c.shield);
    g.add(c.impact_cd); g.add(c.sway);
    // 5. Damage and repair
    g.add(c.mask); g.add(c.core); g.add(c.strain); g.add(c.pressure); g.add(c.rebuilding);
    g.add(c.repair); g.add(c.repair_wait); g.add(c.delay_left); g.add(c.repair_part);
    g.add(c.service); g.add(c.bays); g.add(c.hit_flash); g.add(c.hit_part); g.add(c.wear);
    g.add(c.wear_time); g.add(c.wounds); g.add(c.ejected);
    // 6. Crew fire
    g.add(c.seat); g.add(c.fired); g.add(c.reload); g.add(c.ready); g.add(c.volley); g.add(c.series);
    g.add(c.new_mask); g.add(c.firing_mask); g.add(c.flow_carry); g.add(c.assist_active);
    g.add(c.attempts); g.add(c.focus); g.add(c.focus_until); g.add(c.bias); g.add(c.noise);
    g.add(c.rack); g.add(c.rack_time); g.add(c.single);
    // 7. Hit confirmations
    g.add(c.confirm); g.add(c.confirm_part); g.add(c.confirm_pod);
    // 8. Economy, tasks and road series
    g.add(c.earned); g.add(c.completed); g.add(c.progress); g.add(c.stars); g.add(c.paid_lap);
    g.add(c.air_ids); g.add(c.jobs_by_site); g.add(c.paid_site); g.add(c.damage_silver);
    g.add(c.paid_damage); g.add(c.damage_stamp); g.add(c.road_ticks); g.add(c.off_ticks);
    g.add(c.road_best); g.add(c.road_cycle); g.add(c.road_awards); g.add(c.road_pay);
    g.add(c.records); g.add(c.road_advance); g.add(c.record_paid); g.add(c.bump_ticks);
    // 9. Bot and site-work state
    g.add(c.ai_reload); g.add(c.reverse_for); g.add(c.lost); g.add(c.escape_side); g.add(c.detour);
    g.add(c.detour_until); g.add(c.task); g.add(c.wait); g.add(c.work_time); g.add(c.route);
    g.add(c.dest); g.add(c.build); g.add(c.demolished); g.add(c.push); g.add(c.push_time);
    g.add(c.push_anchor); g.add(c.edge_id); g.add(c.edge_until); g.add(c.boom); g.add(c.bucket_at);
    // 10. Person on foot
    g.add(c.walk); g.add(c.foot); g.add(c.look); g.add(c.pitch); g.add(c.mode); g.add(c.out);
    g.add(c.launched); g.add(c.airtime); g.add(c.floor_y); g.add(c.fall_speed);
    // Roof pod and laser turret
    g.add(c.pod_damage); g.add(c.pod_first); g.add(c.pod_active); g.add(c.pod_repair);
    g.add(c.pod_wait); g.add(c.pod_wear); g.add(c.pod_quiet); g.add(c.pod_code); g.add(c.side_cd);
    g.add(c.side_fired); g.add(c.beam_yaw); g.add(c.beam_end); g.add(c.beam_touch);
    g.add(c.beam_target); g.add(c.beam_age); g.add(c.beam_initial); g.add(c.beam_power);
    // Push link and pinch marks
    g.add(c.carried); g.add(c.pinch_by); g.add(c.pinch_target);
    // 11. Keys other code adds
    g.add(c.pinch_until); g.add(c.trooper); g.add(c.vest); g.add(c.tubes); g.add(c.rocket_wait);
    g.add(c.launch_flash); g.add(c.face_time); g.add(c.sortie); g.add(c.rest); g.add(c.last_scoop);
    g.add(c.house_wait); g.add(c.ram_site); g.add(c.ram_until); g.add(c.hand_event); g.add(c.wanted);
    g.add(c.earns); g.add(c.street);
    return g.h;
}

uint64_t room_digest(const Room& room) {
    Digest g{0x6b6f727665746821ull};
    g.add(room._clock);
    g.add(room._serial);
    g.add(uint64_t(room.cars.size()));
    for (const Car& c : room.cars) g.h = car_digest(g.h, c);
    return g.h;
}

}  // namespace sim
