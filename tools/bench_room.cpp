/*
 * Runs a career room under a fixed seed, times its steps and hashes its serialised world after
 * each tick. run parses the arguments and hands each scenario to run_mode, which prepares the
 * profile and room, steers car 0 along the road and gathers the figures. line turns the returned
 * Result into one row of text and relies on the times being sorted already. Seeding has to stay
 * ahead of the profile and the room, so that random draws made while they are set up repeat too.
 */
#include "bench_room.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "net/chance.h"
#include "net/digest.h"
#include "net/profile.h"
#include "net/wire.h"
#include "sim/career.h"
#include "sim/map.h"
#include "sim/seats.h"

namespace tools::bench_room {

namespace {

// The roster of the loaded scenario: every bot fully armed, crewed, upgraded and trained.
sim::CareerCheckpoint loaded_roster(const sim::Career& room) {
    sim::CareerCheckpoint saved;
    for (int slot = sim::Room::DRIVERS; slot < sim::Room::FIRST_PLANE; ++slot) {
        const int kind = room.cars[size_t(slot)].kind;
        const int cap = sim::seats::capacity(kind);
        sim::CheckpointBot bot;
        bot.kit.assign(4, 0.0);
        // A capacity of 2 fills kit[0] and kit[1], leaves the other two at 0 and makes crew 1; max
        // turns a negative limit into 0.
        for (int seat = 0; seat < 4 && seat < cap; ++seat) bot.kit[size_t(seat)] = std::max(0, sim::seats::limit(kind, seat));
        bot.crew = std::max(0, cap - 1);
        bot.parts = {3, 3, 3, bot.kit[0]};
        bot.skills = {3, 3, 3, 3};
        saved.roster[slot] = bot;
    }
    return saved;
}

// Steer toward the road 12 m ahead of the car: the signed angle from its heading, times 2.6.
double steer_for(const sim::Car& c) {
    const sim::Vec2 ahead = sim::Map::at(c.d + 12.0);
    const sim::Vec2 to{ahead.x - c.pos.x, ahead.y - c.pos.y};
    const sim::Vec2 f = sim::Room::forward(c.yaw);
    // atan2 of the cross and dot products gives a signed angle without normalising either vector.
    // An angle of 0.1 rad steers 0.26, and beyond about 0.385 rad the clamp holds the result at 1
    // or -1.
    const double angle = std::atan2(f.x * to.y - f.y * to.x, f.x * to.x + f.y * to.y);
    return std::clamp(angle * 2.6, -1.0, 1.0);
}

// Needs a non-empty list, since size() - 1 would wrap at zero. Ten times at 0.95 give floor(9.5) =
// 9, the last one.
std::int64_t at_fraction(const std::vector<std::int64_t>& sorted, double fraction) {
    const size_t i = size_t(std::floor(fraction * double(sorted.size())));
    return sorted[std::min(i, sorted.size() - 1)];
}

}  // namespace

Result run_mode(std::string_view mode, int steps) {
    Result r;
    r.mode = std::string(mode);
    net::chance::seed(SEED);
    net::Profile profile;
    profile.new_trial();
    if (mode == "loaded") profile.laser_trial();

    // The career room is large; keep it off the stack.
    auto room = std::make_unique<sim::Career>();
    const sim::CareerCheckpoint saved = mode == "loaded" ? loaded_roster(*room) : sim::CareerCheckpoint{};
    room->begin(profile.spec(), saved);

    net::digest::Sha256Stream digest;
    double total = 0.0, shots = 0.0;
    r.times.reserve(size_t(std::max(steps, 0)));
    for (int i = 0; i < WARMUP + steps; ++i) {
        sim::Input cmd;
        cmd.steer = steer_for(room->cars[0]);
        // Idle presses the gas on the first tick only.
        cmd.gas = mode != "idle" || i == 0;
        sim::Inputs inputs{};
        inputs[0] = cmd;
        const auto start = std::chrono::steady_clock::now();
        room->step(DT, inputs);
        const auto spent = std::chrono::steady_clock::now() - start;
        // Warm-up ticks stay out of the statistics but are still hashed below, so digests compare
        // only between runs with the same step count.
        if (i >= WARMUP) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
            r.times.push_back(us);
            total += double(us);
            shots += double(room->shots.size());
        }
        const net::wire::Bytes snapshot = net::wire::world(*room, uint32_t(i));
        digest.add(std::string_view(reinterpret_cast<const char*>(snapshot.data()), snapshot.size()));
    }
    std::sort(r.times.begin(), r.times.end());
    const double n = double(std::max<size_t>(r.times.size(), 1));
    r.mean = total / n;
    r.shots = shots / n;
    const net::digest::Sha256 d = digest.finish();
    r.digest = net::digest::hex(d.data(), 8);
    return r;
}

std::string line(const Result& r) {
    const auto& t = r.times;
    // An even count takes the upper middle: four times give t[2].
    const long long median = t.empty() ? 0 : t[t.size() / 2];
    const long long p95 = t.empty() ? 0 : at_fraction(t, 0.95);
    const long long p99 = t.empty() ? 0 : at_fraction(t, 0.99);
    char buf[256];
    std::snprintf(buf, sizeof buf, "%s n=%d mean=%.1fus median=%lld p95=%lld p99=%lld shots=%.2f digest=%s",
                  r.mode.c_str(), int(t.size()), r.mean, median, p95, p99, r.shots, r.digest.c_str());
    return buf;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A leading whole number, as the command line gives it; text that holds none reads as 0.
    long long steps = DEFAULT_STEPS;
    if (!args.empty()) {
        const std::string& a = args[0];
        size_t i = 0;
        while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
        // a[i++] is reached only on a sign, so either sign is skipped but just a minus sets the
        // flag.
        const bool minus = i < a.size() && (a[i] == '-' || a[i] == '+') && a[i++] == '-';
        long long v = 0;
        // Capping after each digit keeps v at 2^40 or less, so the next multiplication by 10
        // cannot overflow.
        for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i) v = std::min(v * 10 + (a[i] - '0'), 1LL << 40);
        steps = minus ? -v : v;
    }
    if (steps <= 0) {
        err << "Provide a positive number of measured ticks\n";
        return 1;
    }
    // A measured run longer than this holds more step times than memory should (~8 GB).
    steps = std::min<long long>(steps, 1LL << 30);
    // With only a step count both iterators are the end, which leaves the list empty and selects
    // all of MODES.
    std::vector<std::string> modes(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    if (modes.empty()) modes.assign(MODES.begin(), MODES.end());
    for (const std::string& m : modes) {
        if (std::find(MODES.begin(), MODES.end(), m) == MODES.end()) {
            err << "Unknown scenario: " << m << "\n";
            return 1;
        }
        out << line(run_mode(m, int(steps))) << "\n" << std::flush;
    }
    return 0;
}

}  // namespace tools::bench_room
