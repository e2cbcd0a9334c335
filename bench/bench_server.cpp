// The server under load: twenty full plain rooms (12 players and 32 bots each), 240 connected
// clients sending an input packet every tick. Measured: the server's tick (every room stepped,
// every snapshot built and sent), in manual time; counters: heap allocations of the server's
// whole work for one tick (its frames, the polling of its sockets, the tick), mean, median and
// worst of a tick that wrote no profile, its CPU time, the players one core carries at 30 ticks
// a second, bytes a client receives per second and clients dropped. Over in-process links, and
// over real WebSockets on 127.0.0.1. A career server with twenty private career rooms (one
// player and 30 earning bots each, bulletins and checkpoints) runs over in-process links.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "alloc_count.h"
#include "server_load.h"
#include "net/profile.h"
#include "net/server/service.h"
#include "net/io/socket_loopback.h"
#include "net/wire.h"

namespace {

constexpr int ROOMS = 20;
constexpr int CLIENTS = ROOMS * 12;
constexpr int WARM_TICKS = 60;

struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korveth-bench-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path = made;
        net::Profile::set_storage(path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

double cpu_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Each client steers its own way and keeps the throttle open, so the rooms stay busy.
net::wire::Bytes packet(int client, int64_t tick) {
    sim::Input in;
    in.gas = true;
    in.steer = 0.6 * std::sin(0.05 * double(tick) + client);
    return net::wire::input_packet(in);
}

// Standard output goes to /dev/null while it lives: the server's JOIN and LEAVE lines.
struct Quiet {
    int saved = -1;
    Quiet() {
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::close(null);
        }
    }
    ~Quiet() {
        std::fflush(stdout);
        if (saved >= 0) {
            ::dup2(saved, 1);
            ::close(saved);
        }
    }
};

struct Load {
    Scratch scratch;
    std::unique_ptr<net::Service> service;
    net::LoopbackListener* loopback = nullptr;
    std::vector<std::unique_ptr<net::Link>> clients;
    int64_t received = 0;
    int64_t tick_allocations = 0;  // frames and ticks together
    std::vector<int64_t> per_tick;  // allocations of each measured tick
    int64_t worst_quiet = 0;  // most allocations of a tick that wrote no profile
    int64_t saving_ticks = 0;
    double server_seconds = 0;  // CPU time of frames and ticks together

    ~Load() {
        Quiet quiet;
        service.reset();
    }

    int count = CLIENTS;  // clients, one per career room on a career server

    explicit Load(bool sockets, bool career = false) {
        Quiet quiet;
        if (career) count = ROOMS;
        uint16_t port = 0;
        if (sockets) {
            service = std::make_unique<net::Service>();
            port = bench::free_port();
            service->listen({"--server", "--port=" + std::to_string(port), "--rooms=" + std::to_string(ROOMS)});
        } else {
            loopback = new net::LoopbackListener;
            service = std::make_unique<net::Service>(std::unique_ptr<net::Listener>(loopback));
            std::vector<std::string> args{"--server", "--rooms=" + std::to_string(ROOMS)};
            if (career) args.push_back("--career");
            service->listen(args);
            for (int i = 0; i < count; ++i) clients.push_back(loopback->connect());
        }
        // Connect and say hello; every client must be placed.
        // Sockets connect a few a round: a burst is not what is measured here.
        std::vector<bool> said(size_t(count), false);
        const std::string page = bench::token(9999);
        for (int round = 0; round < 4000; ++round) {
            for (int n = 0; sockets && n < 8 && int(clients.size()) < count; ++n)
                clients.push_back(net::make_beast_client("127.0.0.1", port, "/"));
            service->poll();
            int placed = 0;
            for (int i = 0; i < int(clients.size()); ++i) {
                clients[size_t(i)]->poll();
                if (!said[size_t(i)] && clients[size_t(i)]->state() == net::LinkState::open)
                    said[size_t(i)] = clients[size_t(i)]->send_text(career ? "C" + bench::token(i) + page : bench::token(i));
                placed += said[size_t(i)];
            }
            drain();
            if (placed == count && members() == count) break;
            if (sockets) usleep(500);
        }
        for (int t = 0; t < WARM_TICKS; ++t) step(t);
        received = 0;
        tick_allocations = 0;
        per_tick.clear();
        per_tick.reserve(4096);
        worst_quiet = 0;
        saving_ticks = 0;
        server_seconds = 0;
    }

    int members() const {
        int n = 0;
        for (const auto& r : service->rooms) n += int(r->members.size());
        return n;
    }

    void drain() {
        net::Message m;
        for (auto& c : clients) {
            c->poll();
            while (c->receive(m)) received += int64_t(m.data.size());
        }
    }

    // One tick of game time: inputs in, a frame of reading, the tick; returns the tick's time.
    // The server's share (both frames and the tick) is taken in CPU time of this thread,
    // which the clients' work in between does not touch.
    double step(int64_t t) {
        for (int i = 0; i < count; ++i) clients[size_t(i)]->send_binary(packet(i, t));
        drain();
        using Clock = std::chrono::steady_clock;
        const double c0 = cpu_seconds();
        const int64_t a0 = bench::allocations();
        const int64_t r0 = bench::renames();
        service->poll();
        const auto t0 = Clock::now();
        service->tick();
        const auto t1 = Clock::now();
        service->poll();  // the writes go out
        const int64_t made = bench::allocations() - a0;
        server_seconds += cpu_seconds() - c0;
        tick_allocations += made;
        if (bench::renames() != r0) ++saving_ticks;
        else worst_quiet = std::max(worst_quiet, made);
        if (per_tick.size() < per_tick.capacity()) per_tick.push_back(made);
        drain();
        return std::chrono::duration<double>(t1 - t0).count();
    }
};

void run(benchmark::State& state, bool sockets, bool career = false) {
    if (const std::string missed = bench::uncounted_forms(); !missed.empty()) {
        state.SkipWithError(("allocations not counted: " + missed).c_str());
        return;
    }
    Load load(sockets, career);
    const int CLIENTS = load.count;
    if (load.members() != CLIENTS) {
        state.SkipWithError("not every client was placed");
        return;
    }
    int64_t t = WARM_TICKS;
    int64_t ticks = 0;
    for (auto _ : state) {
        state.SetIterationTime(load.step(t++));
        ++ticks;
    }
    const double game_seconds = double(ticks) / 30.0;
    const double per_tick = load.server_seconds / double(ticks);
    state.counters["allocs_per_tick"] = double(load.tick_allocations) / double(ticks);
    // Most ticks save no profile: the median tick is the steady one.
    std::sort(load.per_tick.begin(), load.per_tick.end());
    if (!load.per_tick.empty()) state.counters["allocs_median_tick"] = double(load.per_tick[load.per_tick.size() / 2]);
    state.counters["allocs_worst_nosave_tick"] = double(load.worst_quiet);
    state.counters["saving_ticks"] = double(load.saving_ticks);
    state.counters["server_cpu_us_per_tick"] = per_tick * 1e6;
    state.counters["players_per_core"] = double(CLIENTS) / (30.0 * per_tick);
    state.counters["bytes_per_client_s"] = double(load.received) / CLIENTS / game_seconds;
    state.counters["dropped"] = double(CLIENTS - int(load.service->clients.size()));
    state.counters["rooms"] = double(load.service->rooms.size());
}

void BM_ServerTickLoopback(benchmark::State& state) { run(state, false); }
void BM_ServerTickSockets(benchmark::State& state) { run(state, true); }
void BM_CareerServerTick(benchmark::State& state) { run(state, false, true); }

}  // namespace

// 900 ticks: 30 s of game time each.
BENCHMARK(BM_ServerTickLoopback)->UseManualTime()->Iterations(900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerTickSockets)->UseManualTime()->Iterations(900)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CareerServerTick)->UseManualTime()->Iterations(900)->Unit(benchmark::kMicrosecond);
