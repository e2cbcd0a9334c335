#pragma once
// The game server over in-process links: a service whose rooms tests can watch, clients over
// loopback links, and a server with its own storage root.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>

#include "net/files.h"
#include "net/log.h"
#include "net/profile.h"
#include "net/server/service.h"
#include "net/io/socket_loopback.h"
#include "net/wire.h"
#include "temp_dir.h"

namespace {

using net::LinkState;
using net::Message;
using net::Service;

// A room that keeps the input records of every step.
class RecordingRoom : public sim::Room {
public:
    std::vector<sim::Inputs> steps;
    void step(double dt, const sim::Inputs& in) override {
        steps.push_back(in);
        sim::Room::step(dt, in);
    }
};

// Stands in for the shared career room: 36 human seats.
class SharedRoom : public RecordingRoom {
public:
    int driver_slots() const override { return 36; }
};

class TestService : public Service {
public:
    using Service::Service;
    using Service::_read;  // one link's reading, as the frame does it
    mutable std::vector<RecordingRoom*> made;
    bool real_shared = false;
    int64_t clock_us = 0;  // the clock stands still unless a test moves it

protected:
    int64_t _clock_us() const override { return clock_us; }
    std::unique_ptr<sim::Room> _new_world(bool is_public) const override {
        // Career rooms are the real ones; the shared room is a stand-in unless asked for.
        if (career && (!is_public || real_shared)) return Service::_new_world(is_public);
        std::unique_ptr<RecordingRoom> room = is_public ? std::make_unique<SharedRoom>() : std::make_unique<RecordingRoom>();
        made.push_back(room.get());
        return room;
    }
};

std::string token(int n) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%032x", unsigned(n) * 2654435761u);
    return buf;
}

struct Client {
    std::unique_ptr<net::Link> ws;
    std::vector<Message> got;

    void drain() {
        Message m;
        while (ws->receive(m)) got.push_back(std::move(m));
    }
    void send(std::span<const uint8_t> b) { ws->send_binary(b); }
    void send(const std::string& text) { ws->send_text(text); }
    void input(const sim::Input& in) { send(net::wire::input_packet(in)); }
    std::vector<Message> texts() {
        drain();
        std::vector<Message> out;
        for (auto& m : got)
            if (m.text) out.push_back(m);
        return out;
    }
    int snapshots() {
        drain();
        int n = 0;
        for (auto& m : got) n += !m.text;
        return n;
    }
    std::optional<nlohmann::json> reply() {
        auto t = texts();
        if (t.empty()) return std::nullopt;
        return nlohmann::json::parse(std::string(t[0].data.begin(), t[0].data.end()), nullptr, false);
    }
};

struct Server {
    net::testing::TempDir dir;
    net::LoopbackListener* listener = new net::LoopbackListener;
    TestService service{std::unique_ptr<net::Listener>(listener)};
    bool ok = false;
    int quit_code = -1;
    std::vector<int> caps;  // frame caps asked for, in order

    explicit Server(std::vector<std::string> args = {}) {
        net::Profile::set_storage(dir.path());
        service.quit = [this](int code) { quit_code = code; };
        service.set_frame_cap = [this](int fps) { caps.push_back(fps); };
        args.insert(args.begin(), "--server");
        ok = service.listen(args);
    }
    ~Server() { service.shutdown(); }

    Client connect(const std::string& path = "/", const std::string& peer = "127.0.0.1") {
        Client c{listener->connect(path, peer), {}};
        service.poll();
        return c;
    }
    // A client placed with a hello; the join reply is read.
    Client join(const std::string& hello, const std::string& peer = "127.0.0.1") {
        Client c = connect("/", peer);
        c.send(hello);
        service.poll();
        return c;
    }
    // Ticks, each after a frame: what the clients sent before is read before the first tick.
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            service.poll();
            service.tick();
        }
    }
    Service::LinkRecord* record(size_t i) { return i < service.clients.size() ? service.clients[i].get() : nullptr; }
    std::string file(const std::string& key) const { return dir / ("pilot_" + key + ".json"); }
};

sim::Input parked() {
    sim::Input in;
    in.park = true;
    return in;
}

}  // namespace
