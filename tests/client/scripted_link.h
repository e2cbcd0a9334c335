#pragma once
// A socket that a test or benchmark drives by hand: its state, what the server sent, what the
// client sent. No network, so it builds for the browser too.

#include <deque>
#include <memory>
#include <vector>

#include "net/io/socket.h"

// A socket the test drives by hand: its state, what the server sent, what the client sent.
struct ScriptedLink : net::Link {
    net::LinkState st = net::LinkState::open;
    std::deque<net::Message> inbox;
    std::vector<net::Message> sent;
    int code = 0;
    // Text messages sent, kept by whoever needs it after the client dropped the link.
    std::shared_ptr<int> texts_sent = std::make_shared<int>(0);

    void poll() override {}
    net::LinkState state() const override { return st; }
    bool receive(net::Message& out) override {
        if (inbox.empty()) return false;
        out = std::move(inbox.front());
        inbox.pop_front();
        return true;
    }
    bool send(bool text, std::span<const uint8_t> data) override {
        if (st != net::LinkState::open) return false;
        sent.push_back({text, {data.begin(), data.end()}});
        *texts_sent += text;
        return true;
    }
    void close(int, std::string_view) override { st = net::LinkState::closed; }
    size_t queued_bytes() const override { return 0; }
    std::string requested_path() const override { return "/"; }
    std::string peer_address() const override { return "127.0.0.1"; }
    int close_code() const override { return code; }
    std::string close_reason() const override { return {}; }

    void push_binary(std::vector<uint8_t> b) { inbox.push_back({false, std::move(b)}); }
    void push_text(const std::string& s) { inbox.push_back({true, {s.begin(), s.end()}}); }
    // Binary messages the client sent of this size (input packets are 3, 5 or 7 bytes).
    int binary_of(size_t size) const {
        int n = 0;
        for (const auto& m : sent) n += !m.text && m.data.size() == size;
        return n;
    }
};

