// Client CPU per rendered frame: taking a snapshot off the socket and decoding it, the HUD feed,
// the stage's frame and the draw list of the null renderer (so no GPU differs between builds).
// Every frame gets a new snapshot, as when frames and snapshots arrive at the same rate. The
// counters frame_us (the client's frame: snapshot, HUD feed, stage) and draw_us (the draw list)
// split the time per iteration, sampled every 7th of the timed iterations (the last ones): the
// browser's clock is a call out of WebAssembly, dear enough to weigh on its figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "client/client.h"
#include "client/client_ports.h"
#include "engine/gfx/renderer.h"
#include "net/profile.h"
#include "client/scripted_link.h"
#include "stage/view.h"

namespace {

void BM_ClientFrame(benchmark::State& bench) {
    const std::string root = (std::filesystem::temp_directory_path() / "bench_client").string();
    std::filesystem::create_directories(root);
    net::Profile::set_storage(root);

    // A running room and its snapshots, cut in advance.
    sim::Room room;
    room.cars[0].bot = false;
    room.cars[0].park = false;
    std::vector<std::vector<uint8_t>> snapshots;
    for (uint32_t tick = 1; tick <= 64; ++tick) {
        room.step(1.0 / 30.0, {});
        snapshots.push_back(net::wire::compact(net::wire::personal(net::wire::world(room, tick), room.cars[0], {})));
    }

    engine::Renderer renderer;
    View stage(&renderer, KORVETH_ASSET_DIR);
    stage.resize(1280, 720);
    stage.enter();
    BasicHud hud;
    BasicVolley volley;
    ScriptedLink* link = nullptr;
    ClientHost host;
    host.connect = [&link](const std::string&) -> std::unique_ptr<net::Link> {
        auto l = std::make_unique<ScriptedLink>();
        link = l.get();
        return l;
    };
    host.seed = 7;
    Client client({}, {}, {}, std::move(host), hud, volley, stage);
    client.start();
    if (!link) {
        bench.SkipWithError("no connection");
        return;
    }
    size_t next = 0;
    int draws = 0;
    using Clock = std::chrono::steady_clock;
    constexpr size_t SAMPLE = 7;  // prime to the 64 snapshots, so every one of them is sampled
    std::vector<std::pair<Clock::duration, Clock::duration>> phases;  // client frame, draw list
    size_t count = 0;
    for (auto _ : bench) {
        link->push_binary(snapshots[next]);
        next = (next + 1) % snapshots.size();
        const bool timed = count++ % SAMPLE == 0;
        const Clock::time_point start = timed ? Clock::now() : Clock::time_point{};
        client.frame(1.0 / 60.0);
        const Clock::time_point framed = timed ? Clock::now() : Clock::time_point{};
        link->sent.clear();
        const engine::RenderStats stats = renderer.render(stage, *stage.camera, 1280, 720);
        if (timed) phases.emplace_back(framed - start, Clock::now() - framed);
        draws = stats.draw_calls;
        benchmark::DoNotOptimize(draws);
    }
    bench.counters["decoded"] = double(client._decoded);
    bench.counters["draw_calls"] = draws;
    const size_t sampled = std::min(phases.size(), std::max<size_t>(size_t(bench.iterations()) / SAMPLE, 1));
    Clock::duration frame{}, draw{};
    for (size_t i = phases.size() - sampled; i < phases.size(); ++i) {
        frame += phases[i].first;
        draw += phases[i].second;
    }
    const double per = 1e6 / double(std::max<size_t>(sampled, 1));
    bench.counters["frame_us"] = std::chrono::duration<double>(frame).count() * per;
    bench.counters["draw_us"] = std::chrono::duration<double>(draw).count() * per;
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ClientFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
