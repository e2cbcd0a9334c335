// A parked player that watches a room: joins the server at HOST:PORT, keeps its car in the
// garage, and prints for every snapshot it takes the other players' cars (bots left out) as
//   CAR tick=T slot=S park=0|1 d=D x=X speed=V kind=K engine=E crew=C
// with D the car's distance along the road, E its engine upgrade level and C its hired riders. The
// browser tests read it to see a page's car move and its garage purchases arrive. It ends after
// SECONDS, or at once when the link closes (exit 1).
//
// road_watch HOST PORT SECONDS
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/io/socket.h"
#include "net/wire.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: road_watch HOST PORT SECONDS\n");
        return 2;
    }
    const std::string host = argv[1];
    const long port = std::strtol(argv[2], nullptr, 10);
    const double seconds = std::strtod(argv[3], nullptr);
    if (port <= 0 || port > 65535 || !(seconds > 0)) {
        std::fprintf(stderr, "road_watch: bad port or time\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto ws = net::make_beast_client(host, uint16_t(port), "/");
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    bool joined = false;
    auto next_input = Clock::now();
    sim::Input park;
    park.park = true;
    while (Clock::now() < end) {
        ws->poll();
        if (ws->state() == net::LinkState::closed) {
            std::printf("CLOSED %d\n", ws->close_code());
            return 1;
        }
        if (ws->state() != net::LinkState::open) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (!joined) {
            // A watcher's own identity: fixed, it keeps no profile worth guarding.
            ws->send_text("5a7c0ffee5a7c0ffee5a7c0ffee5a7c0");
            joined = true;
        }
        if (Clock::now() >= next_input) {
            ws->send_binary(net::wire::input_packet(park));
            next_input += std::chrono::microseconds(33333);
        }
        net::Message m;
        while (ws->receive(m)) {
            if (m.text) {
                std::printf("JOINED %s\n", std::string(m.data.begin(), m.data.end()).c_str());
                continue;
            }
            const auto f = net::wire::decode(m.data);
            if (!f) continue;
            for (size_t s = 0; s < f->cars.size(); ++s) {
                const auto& c = f->cars[s];
                if (int(s) == f->id || c.bot) continue;
                std::printf("CAR tick=%lld slot=%zu park=%d d=%.2f x=%.2f speed=%.2f kind=%d engine=%d crew=%d\n",
                            static_cast<long long>(f->tick), s, c.park ? 1 : 0, c.d, c.x,
                            std::hypot(c.vel.x, c.vel.y), c.kind, c.levels[0], c.crew);
            }
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
}
