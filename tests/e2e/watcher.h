#pragma once
// A second player in the room that reads the other cars from its own snapshots, so a test can
// wait for what a client's key presses did instead of guessing how long they take.

#include <functional>
#include <string>

#include "e2e_fixture.h"

namespace {

struct Watcher {
    Player player;
    bool joined = false;

    Watcher(uint16_t port, const std::string& key) : player(port) {
        if (!player.open()) return;
        player.ws->send_text(key);
        joined = player.reply().has_value();
    }
    // Waits until a snapshot satisfies `done`, sending a neutral input meanwhile (a silent link
    // is dropped); false when none did in time.
    bool until(const std::function<bool(const net::wire::FrameState&)>& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        auto next = Clock::now();
        while (Clock::now() < end) {
            if (Clock::now() >= next) {
                player.ws->send_binary(net::wire::input_packet(sim::Input{}));
                next += std::chrono::milliseconds(100);
            }
            player.got.clear();
            player.until([&] { return player.binaries() > 0; }, 0.2);
            for (const auto& f : player.frames())
                if (done(f)) return true;
        }
        return false;
    }
};

}  // namespace
