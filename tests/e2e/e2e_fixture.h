/*
 * Lets a test start the program as a child process, talk to it as a player and look at what it
 * left on disk. The fixture picks one port and one temporary directory per test, and start() waits
 * for the ready line before clients connect. Child output and network messages are collected when
 * a test calls a method that reads or pumps; the waiting methods do so in short sleeps up to a
 * deadline. Both pile up in buffers that are never cleared, so checks see everything received so
 * far.
 */
#pragma once
// The real server process on a loopback port with real WebSocket clients: the process, its
// storage root, a free port and a game client.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <regex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "net/socket.h"
#include "net/wire.h"
#include "../net/raw_client.h"

extern char** environ;

namespace {


using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The odd multiplier gives different n different tokens, modulo 2^32, zero-padded to 32 hex
// digits: token(1) is 24 zeros followed by 9e3779c2.
[[maybe_unused]] std::string token(int n) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%032x", unsigned(n) * 2654435761u + 17u);
    return buf;
}

// A port that was free a moment ago on 127.0.0.1.
uint16_t free_port() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname below reads the choice back.
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so it needs a mutable string of our own.
        std::string pattern = (fs::temp_directory_path() / "korveth-e2e-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path = made;
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// The korveth process, its standard output and error read through pipes.
class Process {
public:
    explicit Process(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        posix_spawn_file_actions_addclose(&fa, err[0]);
        std::vector<std::string> all{KORVETH_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        // argv only points into the strings of all, which must stay alive and unchanged until the
        // spawn call returns.
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, KORVETH_BINARY, &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        ::close(err[1]);
        // The read ends become non-blocking so that read() can drain what is there and return
        // while the process still runs.
        out_ = out[0];
        err_ = err[0];
        ::fcntl(out_, F_SETFL, O_NONBLOCK);
        ::fcntl(err_, F_SETFL, O_NONBLOCK);
    }
    ~Process() {
        // Once code_ is set the child has been reaped and its pid may belong to another process,
        // so it is signalled only before that.
        if (pid_ > 0 && !code_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }

    // Takes what the process has written so far.
    void read() {
        char buf[4096];
        for (int fd : {out_, err_}) {
            for (;;) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                // Ends on 0, when the write end is closed, and on -1, which includes an empty
                // pipe.
                if (n <= 0) break;
                (fd == out_ ? stdout_ : stderr_).append(buf, size_t(n));
            }
        }
    }
    // The exit code once the process has ended within the time, else nothing.
    std::optional<int> wait(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (!code_ && Clock::now() < until) {
            int status = 0;
            // Death by a signal is reported the way a shell does: SIGKILL, 9, gives 137. The code
            // is kept, so later calls return it at once.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // Draining while waiting matters: a child that fills a pipe blocks in its write and
            // would not reach its exit.
            read();
        }
        read();
        return code_;
    }
    // Searches all standard output since the start, so text printed before the call, or already
    // matched once, counts too.
    bool output_has(const std::string& text, double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            read();
            if (stdout_.find(text) != std::string::npos) return true;
            if (Clock::now() >= until || wait(0)) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void signal(int sig) { ::kill(pid_, sig); }
    const std::string& out() const { return stdout_; }
    const std::string& err() const { return stderr_; }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string stdout_, stderr_;
    std::optional<int> code_;
};

// A game client over a real WebSocket.
struct Player {
    uint16_t port;
    std::unique_ptr<net::Link> ws;
    std::vector<net::Message> got;

    Player(uint16_t port) : port(port), ws(net::make_beast_client("127.0.0.1", port, "/")) {}

    void pump() {
        ws->poll();
        net::Message m;
        while (ws->receive(m)) got.push_back(std::move(m));
    }
    bool open(double seconds = 5) {
        return until([&] { return ws->state() == net::LinkState::open; }, seconds);
    }
    bool until(const std::function<bool()>& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            pump();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last pump, so a message that came during the final sleep still counts.
        pump();
        return done();
    }
    // Answers with the first text message ever received, so repeated calls return the same one.
    // Text that is not JSON comes back as a discarded value, not as an exception.
    std::optional<nlohmann::json> reply(double seconds = 5) {
        until([&] { return first_text() != nullptr; }, seconds);
        const auto* m = first_text();
        if (!m) return std::nullopt;
        return nlohmann::json::parse(std::string(m->data.begin(), m->data.end()), nullptr, false);
    }
    // The pointer is into got and holds only until the next pump() adds a message.
    const net::Message* first_text() const {
        for (const auto& m : got)
            if (m.text) return &m;
        return nullptr;
    }
    // Binary messages that fail to decode are left out here, while binaries() counts them.
    std::vector<net::wire::FrameState> frames() const {
        std::vector<net::wire::FrameState> out;
        for (const auto& m : got)
            if (!m.text)
                if (auto f = net::wire::decode(m.data)) out.push_back(std::move(*f));
        return out;
    }
    int binaries() const {
        int n = 0;
        for (const auto& m : got) n += !m.text;
        return n;
    }
    // Sends the input record 30 times a second for the given time, reading meanwhile.
    void drive(const sim::Input& in, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        auto next = Clock::now();
        while (Clock::now() < end) {
            if (Clock::now() >= next) {
                ws->send_binary(net::wire::input_packet(in));
                // Steps from the planned time, not from now, so late passes don't lower the rate.
                // Driving for 0.05 s sends at about 0 and 33 ms, two packets.
                next += std::chrono::microseconds(33333);
            }
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

class ServerE2E : public ::testing::Test {
protected:
    // Declared before server and so destroyed after it: the process is gone before its directory
    // is removed.
    TempDir data;
    uint16_t port = free_port();
    std::unique_ptr<Process> server;

    void start(std::vector<std::string> extra = {}) {
        // The division binds tighter than the plus, so the stop file's path is built first and
        // then appended to the option.
        std::vector<std::string> args{"--server", "--port=" + std::to_string(port), "--data=" + data.path,
                                      "--stop-file=" + data / "stop"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The new process is spawned before the old object is destroyed. Both use the same port,
        // so a test that restarts ends the first process beforehand.
        server = std::make_unique<Process>(args);
        ASSERT_TRUE(server->output_has("KORVETH READY 127.0.0.1:" + std::to_string(port), 10))
            << server->out() << server->err();
    }
    // A missing file and one that does not parse both give nothing, so a test that gets a value
    // knows the file was complete JSON.
    std::optional<nlohmann::json> profile(const std::string& key) {
        std::ifstream in(data / ("pilot_" + key + ".json"));
        if (!in) return std::nullopt;
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded()) return std::nullopt;
        return j;
    }
};

}  // namespace
