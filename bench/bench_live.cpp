// The real server over real sockets: a child process runs the server on the main loop as the
// launcher does (frames at the server's own cap, 30 ticks a second) with twenty plain rooms;
// this process connects 240 WebSocket clients on 127.0.0.1 from a few threads, each sending an
// input packet every tick, and measures a minute of play (KORVETH_LIVE_SECONDS to change it)
// after the players have joined and played 3 s. With KORVETH_LIVE_CAREER=1 the server is a
// career server instead, and twenty clients each play a private world of their own.
// Counters: the server's CPU time per player (user and system, so the sending's system calls
// count) and the players one core carries at 30 Hz; snapshots and bytes a client receives per
// second; the server's heap allocations a tick (every form, over the whole tick period: the
// tick and the frames that poll the sockets until the next one), mean, median and worst of a
// tick that wrote no profile; and the longest tick and the longest frame; the median and the
// longest tick in the tick thread's own CPU time, which leaves out waiting for a core.
// KORVETH_LIVE_TRACE=FILE writes the call stack of every allocation of the measured ticks that
// wrote no profile to FILE, one line each, tagged with its tick (see bench::trace_write).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "alloc_count.h"
#include "server_load.h"
#include "engine/core/loop.h"
#include "net/profile.h"
#include "net/server/service.h"
#include "net/wire.h"
#include "sim/clock.h"

namespace {

constexpr int ROOMS = 20;

bool career_worlds() {
    const char* s = std::getenv("KORVETH_LIVE_CAREER");
    return s && *s && *s != '0';
}
// Twelve players a plain room; one a private career world.
const int CLIENTS = career_worlds() ? ROOMS : ROOMS * 12;
constexpr int THREADS = 4;
constexpr double WARM_SECONDS = 3;
constexpr int MAX_TICKS = 64 * 1024;  // per-tick records kept (30 minutes)

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// What the server process reports, in memory both processes share.
struct Shared {
    enum Phase : int { starting, listening, failed, measuring, stopping, done };
    std::atomic<int> phase{starting};
    double cpu_seconds = 0, wall_seconds = 0;
    int64_t ticks = 0, allocations = 0, saving_ticks = 0, quiet_allocating_ticks = 0;
    int64_t median_tick = 0, worst_quiet_tick = 0;
    double worst_tick_ms = 0, worst_frame_ms = 0, median_tick_ms = 0;
    double worst_tick_cpu_ms = 0, median_tick_cpu_ms = 0;  // the tick thread's own CPU time
    int64_t members = 0, links = 0;
};

// The calling thread's CPU time: a tick's wall time also holds the time the thread waited
// for a core on a loaded machine, which this does not.
double thread_cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double process_cpu() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The server process: the launcher's loop, with the measuring around its callbacks.
[[noreturn]] void serve(Shared& out, uint16_t port, const std::string& storage) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_IGN);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);  // the JOIN lines
    net::Profile::set_storage(storage);
    {
        engine::Loop loop(sim::TICK_RATE);
        net::Service service;
        service.set_frame_cap = [&loop](int fps) { loop.set_frame_cap(fps); };
        std::vector<std::string> args{"--server", "--port=" + std::to_string(port), "--rooms=" + std::to_string(ROOMS)};
        // One address holds at most half of a career server's worlds: the server listens on
        // both loopbacks, and half of the clients come over each.
        if (career_worlds()) {
            args.push_back("--career");
            args.push_back("--bind=::");
        }
        if (!service.listen(args)) {
            out.phase = Shared::failed;
            ::_exit(2);
        }
        out.phase = Shared::listening;

        bool measuring = false;
        double cpu0 = 0;
        Clock::time_point wall0;
        int64_t alloc0 = 0, last_alloc = 0, last_renames = 0;
        const char* trace_file = std::getenv("KORVETH_LIVE_TRACE");
        if (trace_file && !*trace_file) trace_file = nullptr;
        size_t quiet_traces = 0;  // the stacks of the ticks without a save end here
        std::vector<int64_t> per_tick;
        per_tick.reserve(MAX_TICKS);
        std::vector<double> tick_ms, tick_cpu_ms;
        tick_ms.reserve(MAX_TICKS);
        tick_cpu_ms.reserve(MAX_TICKS);
        auto close_period = [&] {
            const int64_t a = bench::allocations(), r = bench::renames();
            const int64_t made = a - last_alloc;
            if (r != last_renames) {
                ++out.saving_ticks;
                if (trace_file) bench::trace_truncate(quiet_traces);
            } else {
                out.worst_quiet_tick = std::max(out.worst_quiet_tick, made);
                out.quiet_allocating_ticks += made > 0;
            }
            if (trace_file) quiet_traces = bench::trace_size();
            if (per_tick.size() < per_tick.capacity()) per_tick.push_back(made);
            last_alloc = a;
            last_renames = r;
        };
        loop.on_tick([&] {
            // A tick's period runs from its start to the next one's, the frames between included.
            if (measuring) {
                if (out.ticks > 0) close_period();
                ++out.ticks;
                if (trace_file) bench::trace_tag(out.ticks);
            }
            const auto t0 = Clock::now();
            const double c0 = thread_cpu_ms();
            service.tick();
            if (measuring) {
                const double ms = seconds_since(t0) * 1e3, cpu = thread_cpu_ms() - c0;
                out.worst_tick_ms = std::max(out.worst_tick_ms, ms);
                out.worst_tick_cpu_ms = std::max(out.worst_tick_cpu_ms, cpu);
                if (tick_ms.size() < tick_ms.capacity()) tick_ms.push_back(ms);
                if (tick_cpu_ms.size() < tick_cpu_ms.capacity()) tick_cpu_ms.push_back(cpu);
            }
        });
        loop.on_frame([&](double) {
            const auto t0 = Clock::now();
            service.poll();
            if (measuring) out.worst_frame_ms = std::max(out.worst_frame_ms, seconds_since(t0) * 1e3);
            const int phase = out.phase.load();
            if (!measuring && phase == Shared::measuring) {
                measuring = true;
                if (trace_file) bench::trace_start();
                cpu0 = process_cpu();
                wall0 = Clock::now();
                alloc0 = last_alloc = bench::allocations();
                last_renames = bench::renames();
            } else if (measuring && phase == Shared::stopping) {
                out.cpu_seconds = process_cpu() - cpu0;
                out.wall_seconds = seconds_since(wall0);
                out.allocations = bench::allocations() - alloc0;
                if (trace_file) {
                    bench::trace_truncate(quiet_traces);  // the unfinished tick's
                    bench::trace_write(trace_file);
                }
                std::sort(per_tick.begin(), per_tick.end());
                if (!per_tick.empty()) out.median_tick = per_tick[per_tick.size() / 2];
                std::sort(tick_ms.begin(), tick_ms.end());
                if (!tick_ms.empty()) out.median_tick_ms = tick_ms[tick_ms.size() / 2];
                std::sort(tick_cpu_ms.begin(), tick_cpu_ms.end());
                if (!tick_cpu_ms.empty()) out.median_tick_cpu_ms = tick_cpu_ms[tick_cpu_ms.size() / 2];
                for (const auto& r : service.rooms) out.members += int64_t(r->members.size());
                out.links = int64_t(service.clients.size());
                loop.quit(0);
            }
        });
        loop.run();
        out.phase = Shared::done;
        service.shutdown();
    }
    ::_exit(0);
}

// One client thread's share of the players: connects them, says hello, then sends an input
// packet every tick and reads everything, counting snapshots and bytes while `counting`.
struct Players {
    int first = 0, count = 0;
    uint16_t port = 0;
    std::vector<std::unique_ptr<net::Link>> links;
    std::vector<bool> said, placed, compact;
    std::vector<int64_t> snapshots;
    int64_t bytes = 0;
    std::atomic<int> joined{0};
    std::atomic<int> open{0};

    void run(const std::atomic<int>& phase, const std::atomic<bool>& counting) {
        const auto start = Clock::now();
        int64_t tick = 0;
        net::Message m;
        auto connect = [&](size_t i) {
            const bool six = career_worlds() && (first + int(i)) % 2 == 1;
            return net::make_beast_client(six ? "::1" : "127.0.0.1", port, "/");
        };
        int now_joined = 0;
        while (phase.load() != Shared::done && phase.load() != Shared::failed) {
            // One player of a thread on its way in at a time: a burst of connections is not what
            // is measured.
            if (int(links.size()) < count && int(links.size()) == now_joined) {
                links.push_back(connect(links.size()));
                said.push_back(false);
                placed.push_back(false);
                compact.push_back(false);
                snapshots.push_back(0);
            }
            const bool due = seconds_since(start) * 30.0 >= double(tick);
            if (due) ++tick;
            const bool count_now = counting.load();
            int now_open = 0;
            now_joined = 0;
            for (size_t i = 0; i < links.size(); ++i) {
                if (!placed[i] && links[i]->state() == net::LinkState::closed) {
                    // Closed before its join reply: it connects again, as the client does.
                    links[i] = connect(i);
                    said[i] = false;
                }
                net::Link& l = *links[i];
                l.poll();
                while (l.receive(m)) {
                    if (m.text) placed[i] = true;  // the join reply
                    else if (count_now) ++snapshots[i];
                    if (count_now) bytes += int64_t(m.data.size());
                }
                if (l.state() != net::LinkState::open) continue;
                ++now_open;
                now_joined += placed[i];
                if (!said[i]) said[i] = l.send_text(bench::token(first + int(i)));
                // Career players take the compact (gzip) form, as the career clients do.
                if (placed[i] && !compact[i] && career_worlds()) compact[i] = l.send_binary(net::wire::request_gzip);
                if (placed[i] && due) {
                    // Each player steers its own way with the throttle open: the rooms stay busy.
                    sim::Input in;
                    in.gas = true;
                    in.steer = 0.6 * std::sin(0.05 * double(tick) + first + int(i));
                    l.send_binary(net::wire::input_packet(in));
                }
            }
            open = now_open;
            joined = now_joined;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

double env_seconds() {
    const char* s = std::getenv("KORVETH_LIVE_SECONDS");
    const double v = s ? std::atof(s) : 0.0;
    return v > 0 ? v : 60.0;
}

void BM_LiveServer(benchmark::State& state) {
    if (const std::string missed = bench::uncounted_forms(); !missed.empty()) {
        state.SkipWithError(("allocations not counted: " + missed).c_str());
        return;
    }
    const double seconds = env_seconds();
    // The profiles go to the temporary folder, or below KORVETH_LIVE_STORAGE (/dev/shm, say,
    // to see the server without the disk's flushes).
    const char* below = std::getenv("KORVETH_LIVE_STORAGE");
    const std::filesystem::path parent = below && *below ? below : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "korveth-live-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (!made) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string storage = made;
    auto* shared = static_cast<Shared*>(
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (shared) Shared;
    const uint16_t port = bench::free_port();
    const pid_t child = ::fork();
    if (child == 0) serve(*shared, port, storage);

    for (auto _ : state) {
        const auto begun = Clock::now();
        while (shared->phase.load() == Shared::starting && seconds_since(begun) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (shared->phase.load() != Shared::listening) {
            state.SkipWithError("the server did not start");
            break;
        }
        std::atomic<bool> counting{false};
        std::vector<std::unique_ptr<Players>> groups;
        std::vector<std::thread> threads;
        for (int g = 0; g < THREADS; ++g) {
            auto p = std::make_unique<Players>();
            p->first = g * CLIENTS / THREADS;
            p->count = (g + 1) * CLIENTS / THREADS - p->first;
            p->port = port;
            groups.push_back(std::move(p));
        }
        for (auto& g : groups) threads.emplace_back([&g, shared, &counting] { g->run(shared->phase, counting); });
        auto joined = [&] {
            int n = 0;
            for (auto& g : groups) n += g->joined.load();
            return n;
        };
        const auto connecting = Clock::now();
        while (joined() < CLIENTS && seconds_since(connecting) < 60)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int placed = joined();
        std::this_thread::sleep_for(std::chrono::duration<double>(WARM_SECONDS));
        shared->phase = Shared::measuring;
        counting = true;
        const auto measured = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        counting = false;
        const double window = seconds_since(measured);
        int open = 0;
        for (auto& g : groups) open += g->open.load();
        shared->phase = Shared::stopping;
        const auto stopping = Clock::now();
        while (shared->phase.load() != Shared::done && seconds_since(stopping) < 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        shared->phase = Shared::done;  // the client threads end either way
        for (auto& t : threads) t.join();

        int64_t snapshots = 0, fewest = INT64_MAX, bytes = 0;
        for (auto& g : groups) {
            for (int64_t s : g->snapshots) {
                snapshots += s;
                fewest = std::min(fewest, s);
            }
            bytes += g->bytes;
        }
        const Shared& r = *shared;
        const double core_share = r.wall_seconds > 0 ? r.cpu_seconds / r.wall_seconds : 0;
        state.SetIterationTime(window);
        state.counters["placed"] = placed;
        state.counters["open_at_end"] = open;
        state.counters["server_members"] = double(r.members);
        state.counters["server_core_share"] = core_share;
        state.counters["cpu_us_per_player_s"] = core_share * 1e6 / CLIENTS;
        state.counters["players_per_core"] = core_share > 0 ? CLIENTS / core_share : 0;
        state.counters["snapshots_per_client_s"] = double(snapshots) / CLIENTS / window;
        state.counters["snapshots_fewest_client_s"] = double(fewest) / window;
        state.counters["bytes_per_client_s"] = double(bytes) / CLIENTS / window;
        state.counters["ticks_per_s"] = r.wall_seconds > 0 ? double(r.ticks) / r.wall_seconds : 0;
        state.counters["allocs_per_tick"] = r.ticks > 0 ? double(r.allocations) / double(r.ticks) : 0;
        state.counters["allocs_median_tick"] = double(r.median_tick);
        state.counters["allocs_worst_nosave_tick"] = double(r.worst_quiet_tick);
        state.counters["nosave_ticks_allocating"] = double(r.quiet_allocating_ticks);
        state.counters["saving_ticks"] = double(r.saving_ticks);
        state.counters["worst_tick_ms"] = r.worst_tick_ms;
        state.counters["median_tick_ms"] = r.median_tick_ms;
        state.counters["worst_tick_cpu_ms"] = r.worst_tick_cpu_ms;
        state.counters["median_tick_cpu_ms"] = r.median_tick_cpu_ms;
        state.counters["worst_frame_ms"] = r.worst_frame_ms;
        if (placed < CLIENTS)
            state.SkipWithError(("only " + std::to_string(placed) + " of " + std::to_string(CLIENTS) +
                                 " clients were placed").c_str());
    }

    int status = 0;
    const auto ending = Clock::now();
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (seconds_since(ending) > 10) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::munmap(shared, sizeof(Shared));
    std::error_code ec;
    std::filesystem::remove_all(storage, ec);
}

}  // namespace

BENCHMARK(BM_LiveServer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
