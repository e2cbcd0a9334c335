// The server under arbitrary hellos and link messages: every input opens one link (sometimes
// placed first by a valid hello) and sends a sequence of messages with frames and ticks in
// between. Two servers live across all inputs, each with a well-behaved player that must stay:
// a plain one, and a shared one behind the account gateway (over a 36-seat stand-in room),
// where dropped links become held seats and owners may change roles.
//
// Input: [lead] then records [flags][length][bytes...]. Lead bit 7: begin with a valid hello
// of one of four identities (lead bits 0-1); bit 6: the shared server; bits 2-3: its socket
// path. Flags bit 0: text frame; bit 1: a tick after it; bit 2: a second link for the same
// input starts here; bit 3: the server stalls before it, for `length` tenths of a second;
// bit 4: with bit 2, the new link comes from another address and never finishes its upgrade.

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/profile.h"
#include "net/server/service.h"
#include "net/io/socket_loopback.h"
#include "net/wire.h"

namespace {

std::string token(int n) { return std::string(31, 'a') + char('0' + n); }

class SharedRoom : public sim::Room {
public:
    int driver_slots() const override { return 36; }
};

class Server : public net::Service {
public:
    using Service::Service;
    int64_t clock = 0;  // microseconds: 20 ms a run, and the stalls of the input

protected:
    int64_t _clock_us() const override { return clock; }
    std::unique_ptr<sim::Room> _new_world(bool is_public) const override {
        if (is_public) return std::make_unique<SharedRoom>();
        return Service::_new_world(is_public);
    }
};

std::string path_of(int choice, int who) {
    switch (choice & 3) {
        case 0: return "/vuda/" + token(who);
        case 1: return "/live/owner/vuda/" + token(who);
        case 2: return "/";
        default: return "/vuda/" + token(who).substr(3) + "/vuda/";
    }
}

struct World {
    std::string root;
    net::LoopbackListener* listener = new net::LoopbackListener;
    Server service{std::unique_ptr<net::Listener>(listener)};
    std::unique_ptr<net::Link> anchor;
    bool shared;

    explicit World(bool shared_server) : shared(shared_server) {
        std::string pattern = (std::filesystem::temp_directory_path() / "korveth-fuzz-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) root = made;
        net::Profile::set_storage(root);
        std::freopen("/dev/null", "w", stdout);  // the JOIN and LEAVE lines
        if (!service.listen({"--server", "--rooms=2"})) std::abort();
        // Career rooms are not built; the shared server runs on the stand-in room.
        service.career = service.shared = service.gateway = shared;
        anchor = listener->connect(shared ? path_of(0, 9) : "/");
        service.poll();
        anchor->send_text(token(9));
        service.poll();
        if (service.clients.size() != 1 || !service.clients[0]->room) std::abort();
    }
    ~World() {
        service.shutdown();
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    // The anchor sends one input per tick, as a client does.
    void frame() {
        service.poll();
        net::Message m;
        while (anchor->receive(m)) {}
    }
};

World& world(bool shared) {
    static World plain(false);
    static World with_seats(true);
    World& w = shared ? with_seats : plain;
    net::Profile::set_storage(w.root);
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    World& w = world(data[0] & 0x40);
    // The server's clock must run for its windows and time-outs: a tick every eighth run.
    static int runs = 0;
    w.service.clock += 20'000;
    if (++runs % 8 == 0) {
        w.anchor->send_binary(net::wire::input_packet({}));
        w.service.tick();
    }
    const int who = data[0] & 3;
    const std::string path = w.shared ? path_of(data[0] >> 2, who) : "/";
    std::vector<std::unique_ptr<net::Link>> links;
    links.push_back(w.listener->connect(path));
    w.frame();
    if (data[0] & 0x80) links.back()->send_text(token(who));

    // Ticks step every room: one per input at most keeps the runs quick.
    int ticks = 0;
    size_t at = 1;
    while (at + 2 <= size) {
        const uint8_t flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        at += 2;
        if (flags & 8) w.service.clock += int64_t(length) * 100'000;
        if (flags & 4) {
            if (flags & 16) links.push_back(w.listener->connect(path, "127.0.0.2", false));
            else links.push_back(w.listener->connect(path));
            w.frame();
        }
        links.back()->send(flags & 1, {data + at, length});
        at += length;
        w.frame();
        if ((flags & 2) && ticks < 1) {
            w.service.tick();
            ++ticks;
        }
        for (auto& l : links) {
            net::Message m;
            while (l->receive(m)) {}
        }
    }
    links.clear();
    w.frame();

    // Only the anchor may remain: every link of this input has gone, and nothing it sent can
    // have dropped the anchor or left a room without members.
    if (w.service.clients.size() != 1 || w.service.clients[0]->key != token(9)) std::abort();
    for (const auto& r : w.service.rooms)
        if (r->members.empty() && r->held.empty()) std::abort();
    return 0;
}
