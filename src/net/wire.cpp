// World snapshot: writer (`world`, `personal`, `compact`) and reader (`decode`) side by side.

#include "net/wire.h"
#include "net/wire_bytes.h"
#include "net/wire_entry.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "sim/bucket.h"
#include "sim/math.h"
#include "sim/modules.h"
#include "sim/scratch.h"
#include "sim/workshop.h"

namespace net::wire {

using namespace bytes;

namespace F = entry;

namespace {

using sim::Car;
using sim::Pulse;
using sim::Site;
using sim::Vec2;
using sim::Vec3;

constexpr double PI = sim::math::PI;
constexpr double TAU = sim::math::TAU;

constexpr double MIN_REACH = sim::bucket::MIN_REACH;
constexpr double MAX_REACH = sim::bucket::MAX_REACH;
constexpr int ROCKET = sim::modules::ROCKET;
constexpr int LAST_MODULE = sim::modules::COMPACT;
constexpr int EXCAVATOR = sim::kinds::EXCAVATOR;
// A vehicle of this kind whose fourth level is 3 counts as a laser, and only such an entry brings
// an 8-byte beam entry.
constexpr int LASER_KIND = sim::kinds::TINY;
// Kinds from here up are aircraft: the reader sets `air` for them and looks up no road lane.
constexpr int AIR_KIND = sim::kinds::FIRST_AIRCRAFT;
// The tube count has three bits on the wire, so up to 7 can arrive; the reader cuts it to this.
constexpr int MAX_TUBES = 4;
// Limits the mission number read from the wire, which is also used as a shift count for
// `paid_lap`.
constexpr int LAST_MISSION = 5;
constexpr int LAST_BAY = 3;

// Scales of single fields.
constexpr double PER_TICK = sim::TICK_RATE;  // repair and launcher times in ticks
// Times are rounded up, so 0.31 s goes out as 7 and comes back as 0.35 s, and a wound still
// running does not read as healed.
constexpr double PER_WOUND = 20;  // wound times in twentieths of a second
// A 16-bit field at 64 steps per unit reaches just under 1024, which the road length must not
// exceed.
constexpr double PER_ROAD = 64;   // road distance
// Stored in the y field of the beam end. Real y values are written with a lower limit of -32767,
// so none can be taken for this mark.
constexpr int16_t NO_BEAM_END = -32768;  // beam height of a beam that hit nothing

// Offsets in the personal tail, for its writer and its reader.
constexpr int T_WOUNDS = 0, T_RECORDS = 4, T_OFF_TICKS = 5, T_ROAD_PAY = 6, T_PUSH = 7, T_PUSH_TIME = 8,
              T_STEER = 9, T_ROAD = 10, T_SLOT = 12, T_STARTER = 13, T_BAY = 14, T_MISSION = 15,
              T_PROGRESS = 16, T_BUILD = 17, T_AWARDS = 18, T_COINS = 20, T_STARS = 24, T_ROAD_BEST = 28,
              T_ROAD_TICKS = 32, T_REPAIR = 36, T_REPAIR_WAIT = 37, T_SERVICE = 38, T_CONFIRM = 39,
              T_SILVER = 40, T_REPAIR_TOTAL = 44;

// Most values are already in range; only the others pay for the modulo.
double wrap_angle(double a) {
    if (a >= -PI && a < PI) return a;
    // NaN and the infinities fail the range test above and become 0 here, before any conversion to
    // an integer.
    return std::isfinite(a) ? sim::math::wrap_angle(a) : 0.0;
}
// The result lies below `m`, yet once scaled it can round up to the full count: 255.7 of 256 steps
// gives 256. Callers that fill a cyclic field therefore mask the result, which turns 256 into 0.
double fposmod(double v, double m) {
    if (v >= 0.0 && v < m) return v;
    return std::isfinite(v) ? sim::math::wrap(v, m) : 0.0;
}

// The first value takes the lowest two bits: {1, 2, 3, 0} gives 1 + 8 + 48 = 57.
uint8_t pack4(const std::array<int, 4>& a) {
    return uint8_t(bits2(a[0]) | bits2(a[1]) << 2 | bits2(a[2]) << 4 | bits2(a[3]) << 6);
}

// Keeps a wire value above INT_MAX from turning negative in the cast.
int clamp_int(uint32_t v) { return int(std::min<uint32_t>(v, INT_MAX)); }

// -- Layout-derived sizes ---------------------------------------------------------------------

struct Shape {
    // Buildings come first in the site list and trees follow, so tree `i` has the id `buildings +
    // i`.
    int buildings = 0;
    int sites = 0;
    int trees = 0;
    // One bit per tree in whole bytes: 9 trees take 2.
    int tree_bytes = 0;
    int storeys = 0;
    int mills = 0;
    // A byte per storey site, one phase byte shared by the mills and a nibble per mill: 3 storeys
    // and 5 mills need 3 + 1 + 3 = 7 bytes.
    int extra = 0;       // storeys + 1 + ceil(mills / 2)
    // Each building has two bytes, its state and its sections.
    int site_bytes = 0;  // 2 * buildings + extra + tree_bytes
};

// Takes the site count as an argument because the writer must follow the list its room holds,
// while the reader uses the layout's. A count below the number of buildings gives zero trees, not
// a negative number.
Shape shape_of(int site_count) {
    Shape s;
    s.buildings = sim::Map::buildings;
    s.sites = site_count;
    s.trees = std::max(0, site_count - s.buildings);
    s.tree_bytes = (s.trees + 7) / 8;
    s.storeys = int(sim::Map::storeys.size());
    s.mills = int(sim::Map::mills.size());
    s.extra = s.storeys + 1 + (s.mills + 1) / 2;
    s.site_bytes = 2 * s.buildings + s.extra + s.tree_bytes;
    return s;
}

// The reader measures each snapshot against this shape and refuses one whose site count differs.
const Shape& layout_shape() {
    // The layout is made (and Map's class-level tables filled) before shape_of reads them.
    static const Shape s = shape_of(int(layout().sites.size()));
    return s;
}

// A site without a storey or blade value counts as undamaged there, hence the zero defaults.
bool intact(const Site& h) {
    return h.sections == 0 && !h.roof_lost && h.upper.value_or(0) == 0 && h.blades.value_or(0) == 0;
}

// Three ranges share the byte. An unbuilt site sends its progress as 0 to 253; the reader tells it
// apart by the section byte 255. A damaged one sends progress as 0 to 126, plus 127 if the roof is
// lost, and 254 and 255 are intact with and without grace.
uint8_t state_byte(const Site& h) {
    if (!h.built) return uint8_t(clamp(nearest(h.progress * 253), 0, 253));
    if (intact(h)) return h.grace > 0.0 ? 254 : 255;
    // Progress 0.5 gives 63 with the roof on and 190 with it lost; the reader gets 63 back from
    // 190 % 127.
    return uint8_t(clamp(nearest(h.progress * 126), 0, 126) + (h.roof_lost ? 127 : 0));
}

// One turn is 256 steps, and the mask folds a value rounded up to 256 back to 0. The reader adds
// an offset per mill, so one byte serves them all.
uint8_t mill_phase(double clock) {
    return uint8_t(nearest(fposmod(clock * sim::Map::OMEGA, TAU) * 256 / TAU) & 255);
}

// -- Car entries ----------------------------------------------------------------------------

struct Form {
    // Sent as the first byte. The reader derives the entry width and the optional slots from it
    // alone, so `form_of` and `sections_of` must agree on all three.
    int form = VERSION;
    int width = WIDTH;
    int optional = PEOPLE;  // slots 0..optional-1 have an entry only for a human
};

// The order matters: the shared room is recognised by its slot count first, whatever
// `earning_bots` says there.
Form form_of(const sim::Room& room) {
    // Only the shared career room has 36 player seats.
    if (room.driver_slots() == SHARED_PEOPLE) return {CASCADE, WIDTH + 2, 0};
    if (room.earning_bots) return {ATTITUDE, WIDTH + 2, PEOPLE};
    return {VERSION, WIDTH, PEOPLE};
}

// Decides which slots are counted, marked present and written, so both passes of `world_into` must
// ask it. A bot in an optional slot is left out and the reader fills in a parked bot.
bool has_entry(const Form& f, const Car& c, int slot) { return slot >= f.optional || !c.bot; }
// In the shared form each slot has an entry, so a parked bot cannot be left out; it costs a row of
// zeros with two flags instead.
bool empty_entry(const Form& f, const Car& c) { return f.form == CASCADE && c.bot && c.park; }

// Writes one car entry of `width` bytes. The wound and beam counts are read back from the
// written bytes, so writer and reader can never disagree about them.
void write_entry(uint8_t* e, const Car& c, int width) {
    // People and vehicles share one entry layout. Flag bit 2 tells the reader which meaning the
    // sway, crew, loadout, rack and pod bytes have.
    const bool foot = c.walk;
    const Vec2 at = foot ? c.foot : c.pos;
    // Comes first because the kind byte is read back further down to choose the boom or laser
    // packing.
    F::put_plain(e, c);
    F::put(e, F::X, at.x);
    F::put(e, F::Y, at.y);
    // A vehicle sends its sideways speed in quarters, so 2.5 goes out as 10; a person sends the
    // pitch in the same byte.
    e[F::SWAY.at] = foot ? s8(c.pitch * PER_CENTI) : s8(c.u * 4);
    e[F::LEVELS.at] = pack4(c.levels);
    uint8_t b13 = uint8_t((c.bot ? 1 : 0) | (c.park ? 2 : 0) | (foot ? 4 : 0) | (c.boost > 0 ? 8 : 0));
    if (!foot) {
        // The upper four flag bits hold up to 1.2 s in steps of 0.08 s: 0.4 s is sent as 5.
        b13 |= uint8_t(clamp(nearest(c.push_time * 15 / 1.2), 0, 15) << 4);
    } else if (c.launched) {
        // Bit 4 marks the launch and three bits hold the airtime from 0.5 to 1.2 s in tenths: 0.8
        // s gives 8 - 5 = 3, which the reader turns into 0.5 + 0.3.
        b13 |= uint8_t(0x10 | clamp(nearest(c.airtime * 10) - 5, 0, 7) << 5);
    }
    e[F::FLAGS.at] = b13;
    F::put(e, F::YAW, wrap_angle(foot ? c.look : c.yaw));
    if (!foot) {
        // Crew and seat take the low nibble. The high nibble gets one bit per running wound, and
        // each set bit announces one wound byte later in the snapshot.
        uint8_t b16 = uint8_t((c.crew & 3) | (c.seat & 3) << 2);
        for (int j = 0; j < 4; ++j)
            if (c.wounds[j] > 0) b16 |= uint8_t(1 << (4 + j));
        e[F::CREW.at] = b16;
        // The lowest two bits carry `levels[3]`, and the reader puts them into `loadout[0]`. The
        // boom and laser packings below keep these bits and overwrite the other six.
        e[F::LOADOUT.at] = uint8_t(bits2(c.levels[3]) | bits2(c.loadout[1]) << 2 |
                                   bits2(c.loadout[2]) << 4 | bits2(c.loadout[3]) << 6);
    } else {
        // Rounded up, so that a short remainder does not read as 0; the seven bits end at 6.35.
        e[F::CREW.at] = uint8_t((c.mode > 0 ? 0x80 : 0) | clamp(ceiling(c.out * 20), 0, 127));
        e[F::LOADOUT.at] = uint8_t(clamp(nearest(c.floor_y * 60), 0, 255));
    }
    e[F::FIRING.at] = uint8_t((c.firing_mask & 15) | (c.ejected & 15) << 4);
    e[F::HIT.at] = uint8_t((c.hit_part & 7) | clamp(nearest(c.hit_flash * 7), 0, 7) << 3 | (c.core & 3) << 6);
    e[F::SKILLS.at] = pack4(c.skills);
    // For a human trooper the rack byte carries the rocket wait in ticks. It stops at 254, since
    // 255 in this byte reads as `single`.
    const bool human_trooper = foot && c.trooper && !c.bot;
    if (human_trooper)
        e[F::RACK.at] = uint8_t(clamp(ceiling(c.rocket_wait * PER_TICK), 0, 254));
    else
        e[F::RACK.at] = c.single ? 255 : uint8_t(clamp(nearest(c.rack * 254), 0, 254));
    if (foot && c.trooper) {
        // Read back as `carrier`. For a bot it is set when the next rocket is at most 0.38 s away
        // and no shield is up, or during the launch flash; for a human it depends on `mode` alone.
        const bool shown = c.bot ? ((c.rocket_wait <= 0.38 && c.shield <= 0) || c.launch_flash > 0)
                                 : c.mode == 0;
        e[F::POD.at] = uint8_t(0x80 | (c.vest & 3) | (shown ? 4 : 0) | (c.launch_flash > 0 ? 8 : 0) |
                               (c.tubes & 7) << 4);
    } else {
        // Damage, activity and repair share this byte; the repair share goes out in fifteenths.
        uint8_t b22 = uint8_t((c.pod_damage & 3) | (c.pod_active & 3) << 2 |
                              clamp(nearest(c.pod_repair * 15), 0, 15) << 4);
        // Bit 7 marks a trooper on foot: a walker that kept pod state must not read as one.
        if (foot) b22 &= 0x7F;
        e[F::POD.at] = b22;
    }
    e[F::DENTS.at] = uint8_t(sim::workshop::dents(c));
    // Only whether a pincher or a target exists is sent, not which one, so the reader gets 0 or
    // -1.
    e[F::SIDE_FIRED.at] = uint8_t((c.side_fired & 15) | (c.rebuilding ? 0x10 : 0) |
                                  (c.pinch_by >= 0 ? 0x20 : 0) | (c.pinch_target >= 0 ? 0x40 : 0) |
                                  (c.beam_touch ? 0x80 : 0));
    // The wider forms append the lean at the end, so the offsets of the other fields are the same
    // in each form.
    if (width > WIDTH) {
        F::put(e, F::LEAN_X, c.lean.x);
        F::put(e, F::LEAN_Y, c.lean.y);
    }
    // What follows repacks bytes that have another meaning for a person.
    if (foot) return;
    if (e[F::KIND.at] == EXCAVATOR && c.boom) {
        const sim::Boom& b = *c.boom;
        // The seven phase bits are split over two bytes. Phase 100 puts its low three bits, 4,
        // into the firing byte and the rest, 12, into the skills byte; the reader forms 12 * 8 + 4
        // = 100.
        const int phase7 = int(clamp(nearest(b.phase * 127), 0, 127));
        const int reach3 = int(clamp(nearest((b.reach - MIN_REACH) / (MAX_REACH - MIN_REACH) * 7), 0, 7));
        const int angle6 = int(clamp(nearest((b.angle + PI) * 63 / TAU), 0, 63));
        e[F::LOADOUT.at] = uint8_t((e[F::LOADOUT.at] & 3) | angle6 << 2);
        // The mask 0x11 keeps the first firing bit and the first ejected bit; phase and reach take
        // the other six.
        e[F::FIRING.at] = uint8_t((e[F::FIRING.at] & 0x11) | (phase7 & 7) << 1 | reach3 << 5);
        // The reader looks for a boom only when the two mode bits are not zero.
        e[F::SKILLS.at] = uint8_t(bits2(c.skills[0]) | (b.mode & 3) << 2 | (phase7 >> 3) << 4);
    } else if (e[F::KIND.at] == LASER_KIND && (e[F::LEVELS.at] >> 6) == 3 && c.hand_event) {
        const Vec2 h = *c.hand_event;
        const int yaw6 = int(nearest(fposmod(h.x, TAU) * 64 / TAU) & 63);
        // The 1 added here leaves 0 to mean that there is no hand event. Pitch 0 gives 1 + 31 =
        // 32, and the reader turns 32 back into 31 * 2.3 / 62 - 1.15 = 0.
        const int pitch6 = 1 + int(clamp(nearest((h.y + 1.15) * 62 / 2.3), 0, 62));
        e[F::LOADOUT.at] = uint8_t((e[F::LOADOUT.at] & 3) | yaw6 << 2);
        e[F::SKILLS.at] = uint8_t(bits2(c.skills[0]) | pitch6 << 2);
    }
}

bool entry_on_foot(const uint8_t* e) { return (e[F::FLAGS.at] & 4) != 0; }
// Used by writer and reader alike to count and place the beam entries. It reads only the flags,
// kind and levels bytes, which no later packing changes.
bool entry_laser(const uint8_t* e) {
    return !entry_on_foot(e) && e[F::KIND.at] == LASER_KIND && (e[F::LEVELS.at] >> 6) == 3;
}
int entry_wounds(const uint8_t* e) {
    // The set bits of the wound nibble: the build's baseline has no popcount instruction.
    constexpr std::array<uint8_t, 16> SET{0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    // A person's crew byte holds `mode` and `out` in the same bits, so it must not be counted as
    // wounds.
    return entry_on_foot(e) ? 0 : SET[e[F::CREW.at] >> 4];
}

// -- Pulses ---------------------------------------------------------------------------------

struct PulseList {
    // Points into the room's own lists, which must stay unchanged until the pulses are written.
    std::array<const Pulse*, MAX_PULSES> items{};
    int count = 0;
    int ended_from = 0;  // entries from here on are impacts or bullet contacts
    // Drops what no longer fits, so the order of the calls is the priority: shots, then impacts,
    // then bullet contacts.
    void add(const Pulse* p) {
        if (count < MAX_PULSES) items[count++] = p;
    }
};

PulseList choose_pulses(const sim::Room& room, bool include_bullet_contacts) {
    PulseList out;
    const auto& shots = room.shots;
    if (int(shots.size()) <= MAX_SHOWN_SHOTS) {
        for (const Pulse& s : shots) out.add(&s);
    } else {
        // Rockets always show, in list order; the other shots fill up from the newest
        // backwards and go out in that order, newest first.
        for (const Pulse& s : shots)
            if (s.module == ROCKET && out.count < MAX_SHOWN_SHOTS) out.add(&s);
        // Rockets were taken in the first pass, so they are skipped here to avoid sending one
        // twice.
        for (auto it = shots.rbegin(); it != shots.rend() && out.count < MAX_SHOWN_SHOTS; ++it)
            if (it->module != ROCKET) out.add(&*it);
    }
    // Only this index separates flying from ended pulses; `world_into` turns it into the ended
    // bit.
    out.ended_from = out.count;
    for (const Pulse& s : room.impacts) out.add(&s);
    if (include_bullet_contacts)
        for (const Pulse& s : room.bullet_contacts) out.add(&s);
    return out;
}

// The direction byte of a pulse. A shot keeps its direction over the many snapshots of its
// flight, so a small table keyed by the exact bits of the direction answers those repeats
// without the arc tangent.
uint8_t angle_code(Vec2 dir) {
    // A direction that is not finite is sent as angle 0.
    const double angle = (std::isfinite(dir.x) && std::isfinite(dir.y)) ? sim::math::atan2(dir.y, dir.x) : 0.0;
    return uint8_t(nearest(fposmod(angle, TAU) * 256 / TAU) & 255);
}

uint8_t direction_byte(Vec2 dir) {
    struct Entry {
        uint64_t x, y;
        uint8_t code;
    };
    // The table has no mark for an unused place. A fresh one has zero bits as its key, so it must
    // already hold the right code for the direction (0, 0).
    SIM_SCRATCH std::array<Entry, 64> memo = [] {
        std::array<Entry, 64> m;
        m.fill({0, 0, angle_code({0.0, 0.0})});
        return m;
    }();
    uint64_t bx, by;
    std::memcpy(&bx, &dir.x, sizeof bx);
    std::memcpy(&by, &dir.y, sizeof by);
    // The top six bits of the mixed key give an index from 0 to 63. Two directions that meet in
    // one place replace each other, which costs time but cannot give a wrong code, as the full
    // bits are compared.
    Entry& e = memo[size_t(((bx * 0x9E3779B97F4A7C15ull) ^ (by * 0xC2B2AE3D27D4EB4Full)) >> 58)];
    if (e.x != bx || e.y != by) e = {bx, by, angle_code(dir)};
    return e.code;
}

void write_pulse(uint8_t* e, const Pulse& s, bool ended) {
    put_s16(e + 0, s16(s.pos.x * PER_CENTI, -32767));
    put_s16(e + 2, s16(s.pos.y * PER_CENTI, -32767));
    put_s16(e + 4, s16(s.z * PER_METRE));
    // Six bits hold the owner, so -1 goes out as 63; the reader turns numbers from `COUNT` up into
    // -1.
    e[6] = uint8_t((s.owner & 63) | (s.mode != 0 ? 0x40 : 0) | (s.foot ? 0x80 : 0));
    // Only the low 16 bits of the id are sent, so 65537 arrives as 1.
    put16(e + 7, uint16_t(s.id & 0xFFFF));
    e[9] = direction_byte(s.dir);
    e[10] = s8(s.pitch * PER_CENTI);
    e[11] = uint8_t((s.seat & 3) | (s.module & 7) << 2 | (ended ? 0x20 : 0) | (s.second ? 0x40 : 0) |
                    (s.auxiliary ? 0x80 : 0));
}

}  // namespace

// Built on the first call and kept for the whole run. Building it also fills the class-level
// tables of `Map` that `shape_of` uses.
const sim::Map& layout() {
    static const sim::Map map;
    return map;
}

int extra_bytes() { return layout_shape().extra; }

// -- Writing --------------------------------------------------------------------------------

Bytes world(const sim::Room& room, uint32_t tick, bool include_bullet_contacts) {
    Bytes out;
    world_into(out, room, tick, include_bullet_contacts);
    return out;
}

// An upper limit that needs no look at cars or pulses, for sizing a buffer beforehand.
size_t world_bytes_bound(const sim::Room& room) {
    // Every slot at the widest form, with all four wounds and a beam; every pulse.
    const size_t entry = size_t(WIDTH) + 2 + 4 + 8;
    return size_t(HEADER) + size_t(COUNT) * entry + size_t(shape_of(int(room.houses.size())).site_bytes) +
           size_t(STREAK) * MAX_PULSES + END;
}

// Sizes the whole snapshot first and then fills it front to back with `p`. Each section must
// advance `p` by exactly the share counted for it in `size`, or the following sections shift and
// the reader refuses or misreads them.
void world_into(Bytes& out, const sim::Room& room, uint32_t tick, bool include_bullet_contacts) {
    layout_shape();  // the fixed layout exists before the first snapshot
    const Form f = form_of(room);
    const auto& cars = room.cars;
    const int slots = std::min<int>(int(cars.size()), COUNT);
    const Shape sh = shape_of(int(room.houses.size()));

    uint16_t presence = 0;
    int n = 0;
    for (int i = 0; i < slots; ++i) {
        if (!has_entry(f, cars[i], i)) continue;
        // Only optional slots get a bit; the reader knows that the others have an entry and
        // refuses bits beyond them.
        if (i < f.optional) presence |= uint16_t(1u << i);
        ++n;
    }
    const PulseList pulses = choose_pulses(room, include_bullet_contacts);

    // Entries go first into a scratch row: the wound and beam sections depend on their bytes.
    std::array<uint8_t, COUNT * (WIDTH + 2)> rows{};
    std::array<int, COUNT> entry_slot{};
    int wounds = 0, beams = 0, k = 0;
    for (int i = 0; i < slots; ++i) {
        if (!has_entry(f, cars[i], i)) continue;
        // Rows are packed without gaps by entry index `k`, not by slot; `entry_slot` leads back to
        // the car.
        uint8_t* e = rows.data() + k * f.width;
        entry_slot[k++] = i;
        if (empty_entry(f, cars[i])) {
            // Byte 13 is the flags byte. With the rest zero, such an entry announces neither
            // wounds nor a beam.
            e[13] = 3;  // bot and park: nothing else of a parked bot crosses the wire
            continue;
        }
        write_entry(e, cars[i], f.width);
        wounds += entry_wounds(e);
        beams += entry_laser(e) ? 1 : 0;
    }

    const size_t size = size_t(HEADER) + size_t(n) * f.width + sh.site_bytes + size_t(wounds) +
                        8 * size_t(beams) + size_t(STREAK) * pulses.count + END;
    // Reuses the capacity of `out`. The zeros are needed, since the mill nibbles and tree bits are
    // only ORed in and the tail is not written here.
    out.assign(size, 0);
    uint8_t* p = out.data();
    p[0] = uint8_t(f.form);
    p[1] = uint8_t(COUNT);
    p[2] = u8(sh.sites);
    p[3] = uint8_t(pulses.count);
    put32(p + 4, tick);
    put16(p + 8, presence);
    p += HEADER;
    std::memcpy(p, rows.data(), size_t(n) * f.width);
    p += size_t(n) * f.width;

    // Site bytes.
    const auto& houses = room.houses;
    // Stands in for an id outside the room's list, so that the sections keep their sizes when the
    // list is short.
    static const Site NONE;
    auto site = [&](int id) -> const Site& { return id >= 0 && id < int(houses.size()) ? houses[id] : NONE; };
    for (int i = 0; i < sh.buildings; ++i) p[i] = state_byte(site(i));
    p += sh.buildings;
    for (int i = 0; i < sh.buildings; ++i) {
        const Site& h = site(i);
        // 255 is the mark for an unbuilt site, and the reader takes `built` from this byte alone.
        p[i] = h.built ? uint8_t(h.sections & 255) : 255;
    }
    p += sh.buildings;
    for (int id : sim::Map::storeys) *p++ = uint8_t(site(id).upper.value_or(0) & 255);
    *p++ = mill_phase(room._clock);
    for (int i = 0; i < sh.mills; ++i)
        p[i >> 1] |= uint8_t((site(sim::Map::mills[i]).blades.value_or(0) & 15) << ((i & 1) ? 4 : 0));
    // Two mills share a byte, the even one in the low nibble, so an odd count still takes its last
    // byte in full.
    p += (sh.mills + 1) / 2;
    // The shape counts the trees of this list, so every tree id lies within it.
    for (int i = 0; i < sh.trees; ++i)
        if (houses[size_t(sh.buildings + i)].built) p[i >> 3] |= uint8_t(1 << (i & 7));
    p += sh.tree_bytes;

    // Wound bytes, then beam entries, in slot order of the entries.
    for (int j = 0; j < n; ++j) {
        const uint8_t* e = rows.data() + j * f.width;
        if (entry_on_foot(e)) continue;
        const Car& c = cars[entry_slot[j]];
        // Follows the bits in the entry, not the wound times, so the bytes written match those
        // counted. The lower limit of 1 keeps an announced wound above zero.
        for (int s = 0; s < 4; ++s)
            if (e[16] & (1 << (4 + s))) *p++ = uint8_t(clamp(ceiling(c.wounds[s] * PER_WOUND), 1, 255));
    }
    // A second loop, as the wound bytes of all entries stand before the first beam entry.
    for (int j = 0; j < n; ++j) {
        const uint8_t* e = rows.data() + j * f.width;
        if (!entry_laser(e)) continue;
        const Car& c = cars[entry_slot[j]];
        put_s16(p, s16(wrap_angle(c.beam_yaw) * PER_RADIAN));
        if (c.beam_end) {
            put_s16(p + 2, s16(c.beam_end->x * PER_CENTI));
            put_s16(p + 4, s16(c.beam_end->y * PER_CENTI, -32767));
            put_s16(p + 6, s16(c.beam_end->z * PER_CENTI));
        } else {
            // The x and z fields keep their zeros; the reader tests y first and ignores them.
            put_s16(p + 4, NO_BEAM_END);
        }
        p += 8;
    }

    for (int j = 0; j < pulses.count; ++j, p += STREAK) write_pulse(p, *pulses.items[j], j >= pulses.ended_from);
}

// Writes the last `END` bytes only, so it takes a whole snapshot as well as a bare tail buffer,
// and the common part can be shared between recipients.
void personal_into(std::span<uint8_t> snapshot, const Car& c, const TailProfile& prof) {
    // A buffer too short for the tail is left untouched, with no sign to the caller.
    if (snapshot.size() < size_t(END)) return;
    uint8_t* t = snapshot.data() + snapshot.size() - END;
    for (int j = 0; j < 4; ++j) t[T_WOUNDS + j] = uint8_t(clamp(ceiling(c.wounds[j] * PER_WOUND), 0, 255));
    t[T_RECORDS] = uint8_t(c.records & 255);
    t[T_OFF_TICKS] = u8(c.off_ticks);
    t[T_ROAD_PAY] = u8(c.road_pay);
    // Shifted by one so that -1, for none, travels as 0.
    t[T_PUSH] = u8(int64_t(c.push) + 1);
    t[T_PUSH_TIME] = uint8_t(clamp(nearest(c.push_time * 255 / 1.2), 0, 255));
    t[T_STEER] = s8(c.steer * PER_STEER);
    // The distance is first brought into one lap, since an unsigned field holds no negative value.
    put16(t + T_ROAD, u16(nearest(fposmod(c.d, sim::Map::LENGTH) * PER_ROAD)));
    t[T_SLOT] = u8(c.slot);
    t[T_STARTER] = u8(prof.selected);
    t[T_BAY] = u8(prof.slot);
    t[T_MISSION] = u8(c.mission);
    t[T_PROGRESS] = u8(c.progress);
    t[T_BUILD] = u8(int64_t(c.build) + 1);
    put16(t + T_AWARDS, uint16_t(c.road_awards & 0xFFFF));
    put32(t + T_COINS, u32(prof.coins));
    put32(t + T_STARS, uint32_t(c.stars));
    put32(t + T_ROAD_BEST, u32(c.road_best));
    put32(t + T_ROAD_TICKS, u32(c.road_ticks));
    t[T_REPAIR] = uint8_t(clamp(ceiling(sim::workshop::seconds(c) * PER_TICK), 0, 255));
    t[T_REPAIR_WAIT] = uint8_t(clamp(ceiling(c.repair_wait * PER_TICK), 0, 255));
    // The range test comes first to keep the shift valid for an `int`. Only the bit of the current
    // mission is sent, not the whole mask.
    const bool lap = c.mission >= 0 && c.mission < 31 && ((c.paid_lap >> c.mission) & 1);
    t[T_SERVICE] = uint8_t((c.service ? 1 : 0) | (lap ? 2 : 0) | (c.repair_part & 7) << 2 | (c.confirm_pod & 3) << 5);
    t[T_CONFIRM] = uint8_t((c.confirm & 31) << 3 | (c.confirm_part & 7));
    put32(t + T_SILVER, u32(c.damage_silver));
    put16(t + T_REPAIR_TOTAL, u16(ceiling(sim::workshop::total_seconds(c) * PER_TICK)));
}

Bytes personal(std::span<const uint8_t> snapshot, const Car& c, const TailProfile& p) {
    Bytes out(snapshot.begin(), snapshot.end());
    personal_into(out, c, p);
    return out;
}

// Returns the plain bytes when gzip would not pay, when the snapshot exceeds what `plain_bytes`
// agrees to inflate, or when the result is shorter than `MIN_GZIP`, as the reader would take that
// for plain data.
Bytes compact(std::span<const uint8_t> snapshot) {
    Bytes same(snapshot.begin(), snapshot.end());
    if (snapshot.size() > size_t(MAX_SNAPSHOT)) return same;
    Bytes z = gzip(snapshot);
    if (z.size() < size_t(MIN_GZIP) || z.size() >= snapshot.size()) return same;
    return z;
}

std::span<const uint8_t> Compactor::compact(std::span<const uint8_t> head, std::span<const uint8_t> tail) {
    const size_t size = head.size() + tail.size();
    // Same rules as the free `compact`, for a snapshot in two pieces. When any test fails, `out_`
    // is filled anew with the plain bytes; the returned span points into it and lasts only until
    // the next call.
    if (size <= size_t(MAX_SNAPSHOT) && _deflate(head, tail) && out_.size() >= size_t(MIN_GZIP) && out_.size() < size)
        return out_;
    out_.assign(head.begin(), head.end());
    out_.insert(out_.end(), tail.begin(), tail.end());
    return out_;
}

// -- Reading --------------------------------------------------------------------------------

namespace {

// Undoes `write_entry` byte by byte. The meaning of a byte depends on the foot flag, so changes
// must be made in both functions together.
void decode_entry(CarView& c, const uint8_t* e, int width) {
    const bool foot = entry_on_foot(e);
    c.bot = e[F::FLAGS.at] & 1;
    c.park = (e[F::FLAGS.at] & 2) != 0;
    c.walk = foot;
    c.boost = (e[F::FLAGS.at] & 8) ? 1.0 : 0.0;
    F::get_plain(c, e);
    const Vec2 at{F::get_real(e, F::X), F::get_real(e, F::Y)};
    c.pos = at;
    // An entry holds one position, so `pos` and `foot` both get it; likewise `yaw` and `look`
    // below.
    c.foot = at;
    const int8_t b8 = int8_t(e[F::SWAY.at]);
    c.u = foot ? 0.0 : b8 / 4.0;
    c.pitch = foot ? b8 * (1 / PER_CENTI) : 0.0;
    c.air = c.kind >= AIR_KIND;
    for (int i = 0; i < 4; ++i) c.levels[i] = (e[F::LEVELS.at] >> (2 * i)) & 3;
    c.push_time = foot ? 0.0 : (e[F::FLAGS.at] >> 4) * 1.2 / 15;
    c.launched = foot && (e[F::FLAGS.at] & 0x10);
    // A person who was not launched reads 0.5 here, so the value counts only together with
    // `launched`.
    c.airtime = foot ? 0.5 + (e[F::FLAGS.at] >> 5) * 0.1 : 0.0;
    const double yaw = F::get_real(e, F::YAW);
    c.yaw = yaw;
    c.look = yaw;
    // Velocity is not sent as a vector; it is rebuilt from forward and sideways speed and the
    // heading.
    if (c.v != 0.0 || c.u != 0.0) {
        const Vec2 f = sim::Room::forward(yaw);
        c.vel = f * c.v + sim::Room::right(f) * c.u;
    }
    if (!foot) {
        c.crew = e[F::CREW.at] & 3;
        c.seat = (e[F::CREW.at] >> 2) & 3;
        c.out = 0.0;
        c.mode = 0;
        const int b17 = e[F::LOADOUT.at];
        c.loadout = {b17 & 3, (b17 >> 2) & 3, (b17 >> 4) & 3, (b17 >> 6) & 3};
        c.floor_y = 0.0;
    } else {
        c.crew = 0;
        c.seat = 0;
        c.out = (e[F::CREW.at] & 0x7F) / 20.0;
        c.mode = e[F::CREW.at] >> 7;
        c.loadout = {0, 0, 0, 0};
        c.floor_y = e[F::LOADOUT.at] / 60.0;
    }
    // Cleared here, because the wound bytes stand in a later section that
    // `decode_wounds_and_beams` reads.
    c.wounds = {0, 0, 0, 0};
    c.firing_mask = e[F::FIRING.at] & 15;
    c.ejected = e[F::FIRING.at] >> 4;
    c.hit_part = e[F::HIT.at] & 7;
    c.hit_flash = ((e[F::HIT.at] >> 3) & 7) / 7.0;
    c.core = e[F::HIT.at] >> 6;
    for (int i = 0; i < 4; ++i) c.skills[i] = (e[F::SKILLS.at] >> (2 * i)) & 3;
    // 255 means `single` and would give slightly more than 1, hence the limit.
    c.rack = std::min(1.0, e[F::RACK.at] / 254.0);
    c.single = e[F::RACK.at] == 255;
    c.pod_damage = e[F::POD.at] & 3;
    c.pod_active = (e[F::POD.at] >> 2) & 3;
    c.pod_repair = (e[F::POD.at] >> 4) / 15.0;
    c.dent_mask = e[F::DENTS.at];
    c.side_fired = e[F::SIDE_FIRED.at] & 15;
    c.rebuilding = (e[F::SIDE_FIRED.at] & 0x10) != 0;
    c.pinch_by = (e[F::SIDE_FIRED.at] & 0x20) ? 0 : -1;
    c.pinch_target = (e[F::SIDE_FIRED.at] & 0x40) ? 0 : -1;
    c.beam_touch = (e[F::SIDE_FIRED.at] & 0x80) != 0;
    if (width > WIDTH) c.lean = {F::get_real(e, F::LEAN_X), F::get_real(e, F::LEAN_Y)};

    if (foot) {
        // Bit 7 set means that the byte holds trooper data, so the pod values just read from the
        // same bits are cleared again.
        if (e[F::POD.at] & 0x80) {
            c.trooper = true;
            c.tubes = std::min((e[F::POD.at] >> 4) & 7, MAX_TUBES);
            c.vest = e[F::POD.at] & 3;
            c.carrier = (e[F::POD.at] & 4) != 0;
            c.launch_flash = (e[F::POD.at] & 8) ? 1.0 : 0.0;
            c.pod_damage = 0;
            c.pod_active = 0;
            c.pod_repair = 0.0;
            // Only a human trooper's rack byte is a waiting time; for a bot it stays the rack
            // share read above.
            if (!c.bot) {
                c.rocket_wait = e[F::RACK.at] / PER_TICK;
                c.rack = 1.0;
            }
        }
        return;
    }
    // With a boom the loadout, skills and firing bytes were partly overwritten. The boom is taken
    // out of the raw bytes, and the fields filled from them above are cut to the bits that kept
    // their meaning.
    if (c.kind == EXCAVATOR && ((e[F::SKILLS.at] >> 2) & 3) != 0) {
        sim::Boom b;
        b.mode = (e[F::SKILLS.at] >> 2) & 3;
        b.phase = ((e[F::SKILLS.at] >> 4) * 8 + ((e[F::FIRING.at] >> 1) & 7)) / 127.0;
        b.angle = (e[F::LOADOUT.at] >> 2) * TAU / 63 - PI;
        b.reach = MIN_REACH + (MAX_REACH - MIN_REACH) * (e[F::FIRING.at] >> 5) / 7.0;
        c.boom = b;
        c.loadout = {c.loadout[0], 0, 0, 0};
        c.skills = {c.skills[0], 0, 0, 0};
        c.firing_mask &= 1;
        c.ejected &= 1;
    } else if (entry_laser(e) && (e[F::SKILLS.at] >> 2) != 0) {
        // The loadout byte gives the yaw in 64 steps, so 16 is a quarter turn.
        c.hand_event =
            Vec2{(e[F::LOADOUT.at] >> 2) * TAU / 64, ((e[F::SKILLS.at] >> 2) - 1) * 2.3 / 62 - 1.15};
        c.loadout = {c.loadout[0], 0, 0, 0};
        c.skills = {c.skills[0], 0, 0, 0};
    }
}

// The 256 directions a pulse entry can name, computed once.
Vec2 pulse_direction(uint8_t code) {
    // The inverse of `direction_byte`: code 64 is a quarter turn, close to (0, 1).
    static const std::array<Vec2, 256> table = [] {
        std::array<Vec2, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double a = i * TAU / 256;
            t[size_t(i)] = {sim::math::cos(a), sim::math::sin(a)};
        }
        return t;
    }();
    return table[code];
}

bool pulse_ended(const uint8_t* e) { return (e[11] & 0x20) != 0; }
// Three bits can name a module that does not exist; such a value is cut to the last one.
int pulse_module(const uint8_t* e) { return std::min((e[11] >> 2) & 7, LAST_MODULE); }

void decode_pulse(Pulse& s, const uint8_t* e) {
    s.pos = {get_s16(e + 0) / PER_CENTI, get_s16(e + 2) / PER_CENTI};
    s.z = get_s16(e + 4) / PER_METRE;
    const int owner = e[6] & 63;
    s.owner = owner < COUNT ? owner : -1;
    s.mode = (e[6] >> 6) & 1;
    s.foot = (e[6] & 0x80) != 0;
    s.id = get16(e + 7);
    s.dir = pulse_direction(e[9]);
    s.pitch = int8_t(e[10]) * (1 / PER_CENTI);
    s.seat = e[11] & 3;
    s.module = pulse_module(e);
    s.second = (e[11] & 0x40) != 0;
    s.auxiliary = (e[11] & 0x80) != 0;
}

// Writes the site bytes into the list: the layout gives ids, storeys and mills.
void decode_sites(std::vector<Site>& list, const uint8_t* b, const Shape& sh) {
    // The walk over `b` must keep the order of `world_into`: states, sections, storeys, mill
    // phase, mill nibbles, tree bits.
    const uint8_t* state = b;
    const uint8_t* sections = b + sh.buildings;
    for (int i = 0; i < sh.buildings; ++i) {
        Site& h = list[i];
        const int st = state[i];
        h.sections = sections[i];
        // Read before the state byte, whose meaning depends on it: state 126 is full progress for
        // a built site but only about half for an unbuilt one.
        h.built = sections[i] != 255;
        h.roof_lost = !h.built || (st >= 127 && st <= 253);
        if (st >= 254)
            h.progress = 1.0;
        else
            h.progress = h.built ? (st % 127) / 126.0 : st / 253.0;
        h.grace = st == 254 ? 1.0 : 0.0;
    }
    const uint8_t* p = b + 2 * sh.buildings;
    for (int id : sim::Map::storeys) list[id].upper = *p++;
    const uint8_t phase = *p++;
    for (int i = 0; i < sh.mills; ++i) {
        Site& h = list[sim::Map::mills[i]];
        h.blades = (p[i >> 1] >> ((i & 1) ? 4 : 0)) & 15;
        // The offset by `pos.x` keeps the mills from turning in step, though they share one phase
        // byte.
        h.spin = phase * TAU / 256 + h.pos.x;
    }
    p += (sh.mills + 1) / 2;
    for (int i = 0; i < sh.trees; ++i) {
        Site& h = list[sh.buildings + i];
        h.built = (p[i >> 3] >> (i & 7)) & 1;
        h.progress = h.built ? 1.0 : 0.0;
        // Trees have one bit only, so their sections take the same values that mark a building as
        // whole or unbuilt.
        h.sections = h.built ? 0 : 255;
    }
}

void set_spins(std::vector<Site>& list, uint8_t phase) {
    for (int id : sim::Map::mills) {
        Site& h = list[id];
        h.spin = phase * TAU / 256 + h.pos.x;
    }
}

// The plain bytes of a snapshot in either form; the gzip form is bounded before anything is
// inflated. Nothing when the gzip form is bad.
std::optional<std::span<const uint8_t>> plain_bytes(std::span<const uint8_t> b, Bytes& inflated) {
    // The bytes 31 and 139 open a gzip stream. Anything else is passed on as plain and judged by
    // `sections_of`, which also refuses input that is too short.
    if (b.size() < size_t(MIN_GZIP) || b[0] != 31 || b[1] != 139) return b;
    // A gzip stream ends with the size of its plain data. The sender can write any number there,
    // so it is limited before inflating and compared with the real size afterwards.
    const uint32_t claimed = get32(b.data() + b.size() - 4);
    if (claimed < uint32_t(HEADER + END) || claimed > uint32_t(MAX_SNAPSHOT)) return std::nullopt;
    auto raw = gunzip(b, claimed);
    if (!raw || raw->size() != claimed) return std::nullopt;
    inflated = std::move(*raw);
    // The span points into the caller's buffer, which must outlive it; for plain input it points
    // into the input itself.
    return std::span<const uint8_t>(inflated);
}

// Where the sections of a snapshot lie, found by the checks before anything is decoded.
struct Sections {
    int form = VERSION;
    int width = WIDTH;
    int n = 0;       // car entries
    int pulses = 0;
    int id = 0;      // the recipient's slot
    // Entries are packed, so slot and entry index differ as soon as an optional slot before it is
    // empty.
    std::array<int, COUNT> entry_of{};  // entry index per slot, -1 for a slot without one
    // These pointers lead into the snapshot bytes and own nothing.
    const uint8_t* entries = nullptr;
    const uint8_t* sites = nullptr;
    const uint8_t* wounds = nullptr;  // wound bytes, then beam entries, then pulses
    const uint8_t* tail = nullptr;

    // Valid only for a slot whose `entry_of` is not -1.
    const uint8_t* entry(int slot) const { return entries + entry_of[slot] * width; }
};

// The sections of a whole, exactly sized snapshot whose recipient holds a human seat with an
// entry; nothing otherwise.
std::optional<Sections> sections_of(std::span<const uint8_t> b, const Shape& sh) {
    // Header.
    if (b.size() < size_t(HEADER)) return std::nullopt;
    Sections s;
    s.form = b[0];
    if (s.form != VERSION && s.form != ATTITUDE && s.form != CASCADE) return std::nullopt;
    if (b[1] != COUNT || b[2] != sh.sites) return std::nullopt;
    // Presence and pulse count.
    const int optional = s.form == CASCADE ? 0 : PEOPLE;
    const uint16_t presence = get16(b.data() + 8);
    // Optional slots lie below `optional`, so a bit at or above it is an error. In the shared form
    // no slot is optional and the field must be zero.
    if (presence >> optional) return std::nullopt;
    s.pulses = b[3];
    if (s.pulses > MAX_PULSES) return std::nullopt;
    // Fixed size.
    s.n = COUNT - optional + std::popcount(unsigned(presence));
    s.width = s.form == VERSION ? WIDTH : WIDTH + 2;
    const size_t fixed = size_t(HEADER) + size_t(s.n) * s.width + 2 * sh.buildings + sh.tree_bytes +
                         size_t(STREAK) * s.pulses + END;
    // Must come before the entries are read: it proves that all of them lie inside the buffer. The
    // storey and mill bytes are not yet included; the exact test below adds them.
    if (b.size() < fixed) return std::nullopt;
    // Exact size with the wound bytes and beam entries the entries announce.
    s.entries = b.data() + HEADER;
    size_t wounds = 0, beams = 0;
    for (int j = 0; j < s.n; ++j) {
        const uint8_t* e = s.entries + j * s.width;
        wounds += entry_wounds(e);
        beams += entry_laser(e) ? 1 : 0;
    }
    // Equality, not a minimum: the later stages advance through the data without bounds checks and
    // rely on this count.
    if (b.size() != fixed + sh.extra + wounds + 8 * beams) return std::nullopt;
    // The recipient must hold a human seat with an entry.
    s.tail = b.data() + b.size() - END;
    s.id = s.tail[T_SLOT];
    s.entry_of.fill(-1);
    for (int slot = 0, j = 0; slot < COUNT; ++slot)
        if (slot >= optional || (presence >> slot & 1)) s.entry_of[slot] = j++;
    if (s.form == CASCADE) {
        // Each slot has an entry in this form, so the bot flag must be looked up to tell a human
        // seat.
        if (s.id >= SHARED_PEOPLE || (s.entry(s.id)[F::FLAGS.at] & 1)) return std::nullopt;
    } else {
        // In the other forms an optional slot is present only for a human, so the presence bit is
        // enough.
        if (s.id >= PEOPLE || !(presence >> s.id & 1)) return std::nullopt;
    }
    s.sites = s.entries + size_t(s.n) * s.width;
    s.wounds = s.sites + sh.site_bytes;
    return s;
}

void decode_cars(std::vector<CarView>& cars, const Sections& s) {
    // Each slot gets a view, so a checked owner or recipient number can be used as an index
    // directly.
    cars.resize(COUNT);
    for (int slot = 0; slot < COUNT; ++slot) {
        CarView& c = cars[slot];
        c.slot = slot;
        // The writer left this slot out because a bot sits there, so it reads as a parked one.
        if (s.entry_of[slot] < 0) {
            c.bot = true;
            c.park = true;
            c.walk = false;
            c.kind = 0;
            c.out = 0.0;
            continue;
        }
        decode_entry(c, s.entry(slot), s.width);
    }
}

// The site list of the snapshot: `site_buffer` filled in place when it has the layout's size,
// else a fresh copy of the layout. With the cache in use, unchanged site bytes only turn the mills.
std::shared_ptr<std::vector<Site>> decode_site_list(const uint8_t* site_bytes, const Shape& sh,
                                                    std::shared_ptr<std::vector<Site>> site_buffer,
                                                    SiteCache* site_cache) {
    // The phase byte follows both building sections and the storeys.
    const int phase_at = 2 * sh.buildings + sh.storeys;
    const bool reuse = site_buffer && int(site_buffer->size()) == sh.sites;
    // Only the layout carries ids and positions, so a buffer of another size is replaced by a copy
    // of it, not resized.
    std::shared_ptr<std::vector<Site>> list =
        reuse ? std::move(site_buffer) : std::make_shared<std::vector<Site>>(layout().sites);
    if (site_cache && site_cache->changed) {
        if (!reuse) {
            site_cache->changed = true;
        } else {
            const bool same_list = site_cache->buffer.lock() == list;
            bool same = same_list && int(site_cache->bytes.size()) == sh.site_bytes;
            if (same) {
                for (int i = 0; i < sh.site_bytes && same; ++i)
                    same = i == phase_at || site_cache->bytes[i] == site_bytes[i];
            }
            site_cache->changed = !same;
            if (same) {
                set_spins(*list, site_bytes[phase_at]);
                return list;
            }
            site_cache->buffer = list;
            site_cache->bytes.assign(site_bytes, site_bytes + sh.site_bytes);
            site_cache->bytes[phase_at] = 0;
        }
    }
    decode_sites(*list, site_bytes, sh);
    return list;
}

// Wound bytes over the vehicle entries, then beam entries; returns where the pulses begin.
const uint8_t* decode_wounds_and_beams(std::vector<CarView>& cars, const Sections& s) {
    // Moves through the bytes exactly as the writer did, with all wounds in slot order and then
    // all beams. The result is right only because `sections_of` counted both.
    const uint8_t* p = s.wounds;
    for (int slot = 0; slot < COUNT; ++slot) {
        if (s.entry_of[slot] < 0) continue;
        const uint8_t* e = s.entry(slot);
        if (entry_on_foot(e)) continue;
        for (int j = 0; j < 4; ++j)
            if (e[F::CREW.at] & (1 << (4 + j))) cars[slot].wounds[j] = *p++ / PER_WOUND;
    }
    for (int slot = 0; slot < COUNT; ++slot) {
        if (s.entry_of[slot] < 0 || !entry_laser(s.entry(slot))) continue;
        CarView& c = cars[slot];
        c.beam_yaw = get_s16(p) / PER_RADIAN;
        // The mark must be tested before scaling, on the raw value.
        if (get_s16(p + 4) == NO_BEAM_END)
            c.beam_end.reset();
        else
            c.beam_end = Vec3{get_s16(p + 2) / PER_CENTI, get_s16(p + 4) / PER_CENTI, get_s16(p + 6) / PER_CENTI};
        p += 8;
    }
    return p;
}

// The list a pulse entry belongs to: 0 shots, 1 impacts (ended rockets), 2 bullet contacts.
int list_index(const uint8_t* e) { return !pulse_ended(e) ? 0 : pulse_module(e) == ROCKET ? 1 : 2; }

// Pulses, sorted into the three lists, each sized once and decoded in place.
void decode_pulses(FrameState& fs, const uint8_t* p, int count) {
    const std::array lists{&fs.shots, &fs.impacts, &fs.bullet_contacts};
    std::array<size_t, 3> sizes{};
    // This pass only counts, so that each list reserves its memory once.
    for (int j = 0; j < count; ++j) ++sizes[size_t(list_index(p + j * STREAK))];
    for (size_t i = 0; i < lists.size(); ++i) lists[i]->reserve(sizes[i]);
    for (int j = 0; j < count; ++j, p += STREAK) {
        Pulse& s = lists[size_t(list_index(p))]->emplace_back();
        decode_pulse(s, p);
        // The launcher's kind is not part of a pulse entry. It is taken from the owner's view, so
        // the cars must be decoded before the pulses.
        if (s.module == ROCKET && !s.foot && s.owner >= 0) s.rack_kind = fs.cars[s.owner].kind;
    }
}

// The road position of a vehicle. Between two snapshots a car that stands still keeps the exact
// bits of its position, so the last answer per slot serves it without the search.
Vec2 road_position(int slot, Vec2 pos) {
    struct Last {
        uint64_t x = 0, y = 0;
        // Needed because a position of exactly (0, 0) has the same bits as an unused place.
        bool known = false;
        Vec2 road;
    };
    SIM_SCRATCH std::array<Last, COUNT> last{};
    uint64_t bx, by;
    std::memcpy(&bx, &pos.x, sizeof bx);
    std::memcpy(&by, &pos.y, sizeof by);
    Last& l = last[size_t(slot)];
    // One place per slot: a new position replaces the old answer, and a standing car finds its own
    // again.
    if (!l.known || l.x != bx || l.y != by) l = {bx, by, true, sim::Map::project(pos)};
    return l.road;
}

// Road lanes: skipped for people, aircraft and, in the compact view of a shared room, for every
// other player's vehicle (the reader projects those when it needs them).
void project_lanes(std::vector<CarView>& cars, const Sections& s, bool compact_view) {
    for (int slot = 0; slot < COUNT; ++slot) {
        CarView& c = cars[slot];
        if (s.entry_of[slot] < 0 || c.walk || c.kind >= AIR_KIND) continue;
        // The recipient's own lane is always looked up; the others are only marked with
        // `pending_lane`.
        if (compact_view && s.form == CASCADE && slot != s.id) {
            c.pending_lane = true;
            continue;
        }
        const Vec2 t = road_position(slot, c.pos);
        c.d = t.x;
        c.x = t.y;
    }
}

// The recipient's personal tail.
void decode_tail(CarView& me, FrameProfile& profile, const uint8_t* tail, const Shape& sh) {
    // Runs last and replaces coarser values from the car entry: the push time comes in 255 steps
    // instead of 15, and `d` as the writer's own distance instead of the projected one.
    for (int j = 0; j < 4; ++j) me.wounds[j] = tail[T_WOUNDS + j] / PER_WOUND;
    me.records = tail[T_RECORDS];
    me.off_ticks = tail[T_OFF_TICKS];
    me.road_pay = tail[T_ROAD_PAY];
    me.push = tail[T_PUSH] - 1;
    // A site number beyond the list becomes -1, so later code cannot index past the sites with it.
    if (me.push >= sh.sites) me.push = -1;
    me.push_time = tail[T_PUSH_TIME] * 1.2 / 255;
    me.steer = int8_t(tail[T_STEER]) / PER_STEER;
    me.d = get16(tail + T_ROAD) / PER_ROAD;
    me.mission = std::min<int>(tail[T_MISSION], LAST_MISSION);
    me.progress = tail[T_PROGRESS];
    me.build = tail[T_BUILD] - 1;
    if (me.build >= sh.sites) me.build = -1;
    me.road_awards = get16(tail + T_AWARDS);
    me.stars = int(get32(tail + T_STARS) & 0x7FFFFFFF);
    me.road_best = clamp_int(get32(tail + T_ROAD_BEST));
    me.road_ticks = clamp_int(get32(tail + T_ROAD_TICKS));
    me.repair_seconds = tail[T_REPAIR] / PER_TICK;
    me.repair_wait = tail[T_REPAIR_WAIT] / PER_TICK;
    me.service = tail[T_SERVICE] & 1;
    // Uses the mission after its limit above, so the shift is at most 5. Bits of other missions
    // are not known here.
    me.paid_lap = (tail[T_SERVICE] & 2) ? 1 << me.mission : 0;
    me.repair_part = (tail[T_SERVICE] >> 2) & 7;
    me.confirm_pod = (tail[T_SERVICE] >> 5) & 3;
    me.confirm = tail[T_CONFIRM] >> 3;
    me.confirm_part = tail[T_CONFIRM] & 7;
    me.damage_silver = clamp_int(get32(tail + T_SILVER));
    me.repair_total = get16(tail + T_REPAIR_TOTAL) / PER_TICK;

    profile.starter = tail[T_STARTER];
    profile.slot = std::min<int>(tail[T_BAY], LAST_BAY);
    profile.coins = get32(tail + T_COINS);
    profile.road_best = me.road_best;
}

}  // namespace

std::optional<FrameState> decode(std::span<const uint8_t> input, std::shared_ptr<std::vector<Site>> site_buffer,
                                 bool compact_view, SiteCache* site_cache) {
    const Shape& sh = layout_shape();
    Bytes inflated;
    // For gzip input the sections point into `inflated`, so it must live until the end of this
    // function.
    const std::optional<std::span<const uint8_t>> b = plain_bytes(input, inflated);
    if (!b) return std::nullopt;
    // All refusals happen up to here, so a bad snapshot leaves the site buffer's contents and the
    // cache unchanged.
    const std::optional<Sections> s = sections_of(*b, sh);
    if (!s) return std::nullopt;

    // Everything checks out: decode.
    FrameState fs;
    fs.tick = get32(b->data() + 4);
    fs.id = s->id;
    decode_cars(fs.cars, *s);
    fs.houses = decode_site_list(s->sites, sh, std::move(site_buffer), site_cache);
    // The inner call runs first, as its result is the place where the pulses begin.
    decode_pulses(fs, decode_wounds_and_beams(fs.cars, *s), s->pulses);
    project_lanes(fs.cars, *s, compact_view);
    // Comes after the lane search, which would otherwise overwrite the exact road distance of the
    // tail.
    decode_tail(fs.cars[s->id], fs.profile, s->tail, sh);
    return fs;
}

}  // namespace net::wire
