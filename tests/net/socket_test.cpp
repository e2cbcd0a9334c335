/*
 * Drives WebSocket links end to end on one machine: handshake, messages, close codes, size and
 * queue limits, flooding or silent peers, and the memory that serves a link's handlers. The usual
 * path is that a listener takes a free port, a client or bare peer connects, the waiting
 * connection is accepted, and the ends are polled until a condition holds. Messages on the Beast
 * links move when poll() runs, so the tests call it by hand and bound their waits with deadlines.
 * Where a bare peer must act while the listener is polled, it gets a thread of its own. The
 * loopback pair at the end shows the same link behaviour with no polling.
 */
#include "net/io/socket.h"
#include "net/io/beast_link.h"
#include "net/io/socket_loopback.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "raw_client.h"

namespace {

using net::LinkState;

// Polls until cond() holds or two seconds pass.
template <class F>
bool pump(net::Listener& l, net::Link* a, net::Link* b, F cond) {
    // A steady clock keeps the two seconds right even if the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        l.poll();
        // Either link may be null, for a test that has only one end or none yet; the listener is
        // required.
        if (a) a->poll();
        if (b) b->poll();
        // Checked after the polls, so it sees what this round delivered. A condition may have side
        // effects such as receive(): it runs once per round and not again after it has held.
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string text_of(const net::Message& m) { return std::string(m.data.begin(), m.data.end()); }

TEST(BeastSocket, HandshakePathMessagesAndCloseCode) {
    // The upgrade needs both sides: the connection first shows up as waiting, and only after
    // accept() can the two ends reach open. That is why the first pump passes no server link and
    // the second passes both.
    auto l = net::make_beast_listener();
    std::string err;
    // Port 0 lets the system pick a free port, so tests do not collide; port() must then report
    // the real one.
    ASSERT_TRUE(l->listen("127.0.0.1", 0, err)) << err;
    ASSERT_NE(l->port(), 0);

    auto client = net::make_beast_client("127.0.0.1", l->port(), "/live/vuda/abc");
    std::unique_ptr<net::Link> server;
    ASSERT_TRUE(pump(*l, client.get(), nullptr, [&] { return l->waiting() > 0; }));
    server = l->accept({});
    ASSERT_TRUE(server);
    ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] {
        return client->state() == LinkState::open && server->state() == LinkState::open;
    }));
    EXPECT_EQ(server->requested_path(), "/live/vuda/abc");
    EXPECT_EQ(server->peer_address(), "127.0.0.1");

    ASSERT_TRUE(client->send_text("hello"));
    // The bytes 0 and 255 show that binary data goes by its length and passes through unchanged.
    const uint8_t bin[] = {0, 1, 2, 255};
    ASSERT_TRUE(client->send_binary(bin));
    net::Message m;
    ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] { return server->receive(m); }));
    EXPECT_TRUE(m.text);
    EXPECT_EQ(text_of(m), "hello");
    ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] { return server->receive(m); }));
    EXPECT_FALSE(m.text);
    EXPECT_EQ(m.data, std::vector<uint8_t>(bin, bin + 4));

    server->close(1008, "Room limit");
    // Closing refuses new messages at once, before the client has seen the close frame.
    EXPECT_FALSE(server->send_text("late"));
    ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] { return client->state() == LinkState::closed; }));
    EXPECT_EQ(client->close_code(), 1008);
    EXPECT_EQ(client->close_reason(), "Room limit");
}

TEST(BeastSocket, OversizedInboundMessageClosesOnlyThatLink) {
    auto l = net::make_beast_listener();
    std::string err;
    ASSERT_TRUE(l->listen("127.0.0.1", 0, err)) << err;
    auto bad = net::make_beast_client("127.0.0.1", l->port(), "/");
    auto good = net::make_beast_client("127.0.0.1", l->port(), "/");
    std::unique_ptr<net::Link> s1, s2;
    ASSERT_TRUE(pump(*l, bad.get(), good.get(), [&] { return l->waiting() >= 2; }));
    s1 = l->accept({});
    s2 = l->accept({});
    ASSERT_TRUE(pump(*l, bad.get(), good.get(), [&] {
        return s1->state() == LinkState::open && s2->state() == LinkState::open;
    }));
    // Which accepted link belongs to which client is not fixed: send from both.
    ASSERT_TRUE(bad->send_binary(std::vector<uint8_t>(5000, 7)));
    // With the default limits 5000 bytes are too many for one inbound message, while the 4096-byte
    // ones in the burst test below get through.
    ASSERT_TRUE(good->send_text("ok"));
    net::Message m;
    // Gathered over all rounds, since "ok" may arrive well before or after the other link closes.
    bool got_ok = false;
    ASSERT_TRUE(pump(*l, bad.get(), good.get(), [&] {
        // Neither accepted link is polled itself: polling the listener is enough to move them.
        for (auto* s : {s1.get(), s2.get()})
            while (s->receive(m)) got_ok |= text_of(m) == "ok";
        // Each comparison counts as 0 or 1, so the sum must be exactly 1. If both links closed,
        // the condition could not hold any more and the wait would run out.
        const int closed = (s1->state() == LinkState::closed) + (s2->state() == LinkState::closed);
        return got_ok && closed == 1;
    }));
}

TEST(BeastSocket, ListenFailureIsReported) {
    auto a = net::make_beast_listener();
    std::string err;
    ASSERT_TRUE(a->listen("127.0.0.1", 0, err));
    auto b = net::make_beast_listener();
    // The first listener is still alive and holds this port, so a second bind to it has to fail.
    EXPECT_FALSE(b->listen("127.0.0.1", a->port(), err));
    EXPECT_FALSE(err.empty());
    // err still holds the earlier message here, so only the return value is checked.
    EXPECT_FALSE(b->listen("not-an-address", 1, err));
}

TEST(BeastSocket, OutboundLimitsRefuseInsteadOfQueueing) {
    auto l = net::make_beast_listener();
    std::string err;
    ASSERT_TRUE(l->listen("127.0.0.1", 0, err));
    auto client = net::make_beast_client("127.0.0.1", l->port(), "/");
    ASSERT_TRUE(pump(*l, client.get(), nullptr, [&] { return l->waiting() > 0; }));
    net::LinkLimits lim;
    lim.outbound_messages = 4;
    auto server = l->accept(lim);
    // This is the last poll in the test; from here on the queue can only grow.
    ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] { return server->state() == LinkState::open; }));
    // Without polling nothing is written, so the fifth message finds the queue full.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(server->send_text("x")) << i;
    EXPECT_FALSE(server->send_text("x"));
    // The refused message does not disturb the four before it: their bytes are still queued.
    EXPECT_GT(server->queued_bytes(), 0u);
}

// A native listener on a free port of 127.0.0.1; nullptr when it cannot listen.
std::unique_ptr<net::Listener> listening() {
    // Failure comes back as nullptr and the reason is dropped, so callers must check the pointer
    // before using it.
    auto l = net::make_beast_listener();
    std::string err;
    if (!l->listen("127.0.0.1", 0, err)) return nullptr;
    return l;
}

// Takes the next waiting connection once one is there; `client` is polled meanwhile.
std::unique_ptr<net::Link> take(net::Listener& l, net::Link* client = nullptr) {
    // Gives up with nullptr after pump's two seconds. The accepted link gets the default limits.
    if (!pump(l, client, nullptr, [&] { return l.waiting() > 0; })) return nullptr;
    return l.accept({});
}

// The server end of a bare peer's connection once its upgrade is through; nullptr when not.
std::unique_ptr<net::Link> take_upgraded(net::Listener& l, net::testing::RawClient& peer) {
    auto server = take(l);
    if (!server) return nullptr;
    // Set by the upgrade thread and read in the pump condition, hence atomic.
    std::atomic<bool> upgraded{false};
    // The peer's upgrade needs the listener polled while it runs, so it goes to a second thread
    // and this one keeps pumping.
    std::thread upgrade([&] { upgraded = peer.upgrade(); });
    const bool open = pump(l, nullptr, nullptr, [&] { return upgraded && server->state() == LinkState::open; });
    // Joined on success and on failure alike: the thread holds references to locals of this
    // function, and destroying a thread that is still joinable ends the program.
    upgrade.join();
    return open ? std::move(server) : nullptr;
}

TEST(BeastSocket, AControlFrameFloodIsCutOffAndNeverHoldsThePoll) {
    for (const uint8_t opcode : {uint8_t(0xA), uint8_t(0x9)}) {  // pongs, pings
        SCOPED_TRACE(int(opcode));
        auto l = listening();
        ASSERT_TRUE(l);
        auto good = net::make_beast_client("127.0.0.1", l->port(), "/");
        auto good_end = take(*l, good.get());
        // Its own source address tells the two accepted ends apart; the check of peer_address()
        // below proves that the second one taken is the flooding peer's.
        net::testing::RawClient attacker(l->port(), "127.0.0.2");
        ASSERT_TRUE(attacker.connected());
        auto bad_end = take(*l);
        ASSERT_TRUE(good_end && bad_end);
        ASSERT_EQ(bad_end->peer_address(), "127.0.0.2");
        std::atomic<bool> upgraded{false}, done{false};
        std::thread flood([&] {
            upgraded = attacker.upgrade();
            // Three seconds outlast the two of the main loop, so the flood does not end by itself
            // while the links are being watched. It stops earlier when a write fails or done is
            // set.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (upgraded && !done && std::chrono::steady_clock::now() < until)
                if (!attacker.frames(opcode, 256)) break;
        });
        ASSERT_TRUE(pump(*l, good.get(), nullptr, [&] { return upgraded && good->state() == LinkState::open; }));

        // The good link keeps talking; no single poll of the listener runs long.
        double longest = 0;
        // Counts the good client's messages that reach its server end; nothing is sent back.
        int echoed = 0;
        net::Message m;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Runs until the flooding link is closed and twenty messages have come through on the good
        // one, or two seconds have passed. Needing both shows that the good link is served as
        // well.
        while (std::chrono::steady_clock::now() < until && (bad_end->state() != LinkState::closed || echoed < 20)) {
            const auto t0 = std::chrono::steady_clock::now();
            l->poll();
            // Only the listener's poll is timed, since that is the call a flood could hold up; the
            // limit below is 50 ms for the slowest one.
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            good->poll();
            good->send_text("x");
            while (good_end->receive(m)) ++echoed;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Ends the flood thread's loop, so the join does not have to wait for its three seconds.
        done = true;
        flood.join();
        EXPECT_EQ(bad_end->state(), LinkState::closed);
        // abuse() names why a link was cut off, and stays empty for one that behaved.
        EXPECT_EQ(bad_end->abuse(), "control frames");
        EXPECT_GE(echoed, 20);
        EXPECT_LT(longest, 0.05);
        EXPECT_EQ(good_end->state(), LinkState::open);
        EXPECT_TRUE(good_end->abuse().empty());
    }
}

TEST(BeastSocket, APeerThatNeverReadsBacksUpWithinAFewHundredKilobytes) {
    auto l = listening();
    ASSERT_TRUE(l);
    net::testing::RawClient reader(l->port());
    auto server = take_upgraded(*l, reader);
    ASSERT_TRUE(server);
    // Snapshot-sized messages until the server's own queue holds what the kernel refuses.
    const std::vector<uint8_t> snapshot(1500, 1);
    // Counts only the bytes the link accepted; a refused message adds nothing.
    size_t handed = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // One 1500-byte snapshot is below 2048, so reaching it takes more than a single waiting
    // message. The 64 MiB and five-second bounds only end the loop if the queue never backs up.
    while (server->queued_bytes() < 2048 && handed < (64u << 20) && std::chrono::steady_clock::now() < until) {
        if (server->send_binary(snapshot)) handed += snapshot.size();
        l->poll();
    }
    EXPECT_GE(server->queued_bytes(), 2048u);
    // 512 KiB is 524288 bytes, so at most 349 snapshots (523500 bytes) may have been taken before
    // the queue backed up.
    EXPECT_LT(handed, 512u << 10);
}

TEST(BeastSocket, SharedBytesAndATailMakeOneMessage) {
    auto l = listening();
    ASSERT_TRUE(l);
    auto a = net::make_beast_client("127.0.0.1", l->port(), "/");
    auto b = net::make_beast_client("127.0.0.1", l->port(), "/");
    auto sa = take(*l, a.get()), sb = take(*l, b.get());
    ASSERT_TRUE(sa && sb);
    ASSERT_TRUE(pump(*l, a.get(), b.get(), [&] {
        return sa->state() == LinkState::open && sb->state() == LinkState::open;
    }));
    // Six bytes of which only the first four are sent: the two zeros must not show up in either
    // message.
    auto common = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 0, 0});
    const uint8_t tail_a[] = {7, 8}, tail_b[] = {9};
    // Both links send from the same buffer without changing it, each adding its own tail: 1 2 3 4
    // then 7 8 for one, 1 2 3 4 then 9 for the other.
    ASSERT_TRUE(sa->send_shared(common, 4, tail_a));
    ASSERT_TRUE(sb->send_shared(common, 4, tail_b));
    EXPECT_FALSE(sa->send_shared(common, 7, tail_a));  // past the buffer
    // A tail may be at most TAIL bytes; one more is refused, even with nothing taken from the
    // shared buffer.
    EXPECT_FALSE(sa->send_shared(common, 0, std::vector<uint8_t>(net::Link::TAIL + 1)));
    net::Message ma, mb;
    ASSERT_TRUE(pump(*l, a.get(), b.get(), [&] { return a->receive(ma); }));
    ASSERT_TRUE(pump(*l, a.get(), b.get(), [&] { return b->receive(mb); }));
    EXPECT_EQ(ma.data, (std::vector<uint8_t>{1, 2, 3, 4, 7, 8}));
    EXPECT_EQ(mb.data, (std::vector<uint8_t>{1, 2, 3, 4, 9}));
    // Shared messages go out as binary.
    EXPECT_FALSE(ma.text);
    // Written: no queue holds the buffer any more, so its owner may reuse it.
    ASSERT_TRUE(pump(*l, a.get(), b.get(), [&] { return common.use_count() == 1; }));
}

TEST(BeastSocket, AClosingLinkWhosePeerNeverReadsIsCutWithinItsCloseTime) {
    auto l = listening();
    ASSERT_TRUE(l);
    net::testing::RawClient reader(l->port(), "127.0.0.1", 4096);
    auto server = take_upgraded(*l, reader);
    ASSERT_TRUE(server);
    // A write that can never finish is in flight when the link is dropped.
    const std::vector<uint8_t> snapshot(1500, 1);
    // The peer does not read, so the server's queue fills as in the test above; the deadline keeps
    // a failure from hanging.
    const auto fill_until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server->queued_bytes() < 2048 && std::chrono::steady_clock::now() < fill_until) {
        server->send_binary(snapshot);
        l->poll();
    }
    ASSERT_GE(server->queued_bytes(), 2048u);
    EXPECT_EQ(l->open_links(), 1u);
    server->close(1008, "");
    // The listener keeps the closing socket after the link object is gone, as the open_links()
    // check after the next poll shows. From then on polling the listener must finish the job.
    server.reset();  // its owner lets go of it, as the server does with a dropped link
    l->poll();
    EXPECT_EQ(l->open_links(), 1u) << "a socket still closing holds its descriptor";
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump(*l, nullptr, nullptr, [&] { return l->open_links() == 0; }));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // More than a second shows that the peer was given time to take the close; less than two shows
    // that the wait has an end even though it never reads.
    EXPECT_GT(took, 1.0);
    EXPECT_LT(took, 2.0);
    EXPECT_TRUE(reader.closed_by_peer(2));

    // A cut link waits for nothing: its socket goes at once, its close frame with it.
    net::testing::RawClient mute(l->port(), "127.0.0.1", 4096);
    server = take_upgraded(*l, mute);
    ASSERT_TRUE(server);
    ASSERT_EQ(l->open_links(), 1u);
    // Unlike close(), this needs no poll: the state and the listener's count are checked straight
    // after it.
    server->cut(1013);
    EXPECT_EQ(server->state(), LinkState::closed);
    EXPECT_EQ(l->open_links(), 0u) << "a cut link holds no descriptor";
    server.reset();
    std::string got;
    for (int i = 0; i < 10 && mute.read_some(got, 100);) ++i;  // until the server's end is gone
    EXPECT_FALSE(mute.read_some(got, 0)) << "the connection is closed";
    ASSERT_GE(got.size(), 4u);
    // 0x88 is a final frame with the close opcode, and 2 is its payload length: a code and no
    // reason. 1013 is 0x03F5, so the code bytes are 0x03 and 0xF5, high byte first.
    EXPECT_EQ(got.substr(0, 4), (std::string{char(0x88), 2, char(1013 >> 8), char(1013 & 0xff)}));
}

TEST(BeastSocket, AFullWaitingQueueMakesRoomByAddress) {
    auto l = listening();
    ASSERT_TRUE(l);
    l->set_waiting_limit(4);
    // One address reconnecting fast fills the queue before another's connection comes.
    std::vector<std::unique_ptr<net::testing::RawClient>> flood;
    // Eight connections for four places, all from one address; half of them must be turned away.
    for (int i = 0; i < 8; ++i) flood.push_back(std::make_unique<net::testing::RawClient>(l->port(), "127.0.0.2"));
    // Polls for a fixed 200 ms instead of waiting for a condition, since waiting() reads 4 both
    // before and after a newcomer has been dealt with.
    const auto settle = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
            l->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    settle();
    ASSERT_EQ(l->waiting(), 4u);
    net::testing::RawClient other(l->port(), "127.0.0.3");
    net::testing::RawClient second(l->port(), "127.0.0.3");
    settle();
    EXPECT_EQ(l->waiting(), 4u);
    std::vector<std::string> peers;
    while (l->waiting() > 0) peers.push_back(l->accept({})->peer_address());
    // Each newcomer took the place of the flood's newest, until both hold as many.
    EXPECT_EQ(peers, (std::vector<std::string>{"127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3"}));
}

// A server that takes the upgrade, says `code` and `reason` in a close frame and then holds
// the connection open without reading, as a proxy in front of a full server may.
class HoldingServer {
public:
    // port_ is read from acceptor_, which is built on ioc_, so the three members must stay
    // declared in that order.
    HoldingServer(uint16_t code, std::string reason)
        : acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}), port_(acceptor_.local_endpoint().port()) {
        // Started in the body, when every member the thread uses has been constructed.
        thread_ = std::thread([this, code, reason] {
            namespace websocket = boost::beast::websocket;
            // Errors go to ec instead of being thrown: an exception leaving the thread would end
            // the program.
            boost::system::error_code ec;
            websocket::stream<boost::asio::ip::tcp::socket> ws(ioc_);
            acceptor_.accept(ws.next_layer(), ec);
            // Set even when the accept failed, because the thread is past the blocking call either
            // way and the destructor need not wake it.
            accepted_ = true;
            if (ec) return;
            ws.accept(ec);
            if (ec) return;
            // The frame is built by hand and written below the WebSocket stream, so Beast does not
            // start a closing handshake of its own. The length fits one byte only while code and
            // reason come to 125 bytes or less: "Room limit" gives 2 + 10 = 12.
            std::string frame{char(0x88), char(2 + reason.size()), char(code >> 8), char(code & 0xff)};
            boost::asio::write(ws.next_layer(), boost::asio::buffer(frame + reason), ec);
            std::unique_lock lock(mutex_);
            // Waiting on done_ also covers a destructor that notified before the wait began. The
            // socket is local to this thread, so it stays open until then.
            done_cv_.wait(lock, [this] { return done_; });
        });
    }
    ~HoldingServer() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        if (!accepted_) net::testing::RawClient wake(port_);  // the accept waits for someone
        // The thread uses the members, so it must have ended before they are destroyed.
        thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    uint16_t port_;
    std::atomic<bool> accepted_{false};
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

TEST(BeastSocket, ACloseFrameIsActedOnWhileThePeerHoldsTheConnection) {
    HoldingServer server(1008, "Room limit");
    auto client = net::make_beast_client("127.0.0.1", server.port(), "/");
    const auto t0 = std::chrono::steady_clock::now();
    const auto until = t0 + std::chrono::seconds(3);
    // There is no listener here to hand to pump(), so the client is polled directly.
    while (client->state() != LinkState::closed && std::chrono::steady_clock::now() < until) {
        client->poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(client->state(), LinkState::closed);
    // The server never closes the connection itself, so a quick close shows that the client acted
    // on the frame alone.
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(client->close_code(), 1008);
    EXPECT_EQ(client->close_reason(), "Room limit");
    EXPECT_FALSE(client->send_text("late"));
}

// More messages than the inbound queue holds, text and binary, long ones followed by short
// ones, read into one reused message the way the server reads: every one arrives whole, in
// order, with its own bytes only; and the same the other way, queued before any is written.
TEST(BeastSocket, ABurstOfMixedMessagesArrivesWholeAndInOrderBothWays) {
    auto l = listening();
    ASSERT_TRUE(l);
    auto client = net::make_beast_client("127.0.0.1", l->port(), "/");
    auto server = take(*l, client.get());
    ASSERT_TRUE(server);
    ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] {
        return client->state() == LinkState::open && server->state() == LinkState::open;
    }));
    // Eight sizes against a text message every third time: 8 and 3 share no factor, so within 24
    // messages each size occurs both as text and as binary. The 0 covers an empty message, and
    // short ones after long ones would show leftover bytes.
    const size_t sizes[] = {3, 4096, 0, 1, 1500, 2, 37, 2000};
    auto message = [&](int i) {
        net::Message m;
        m.text = i % 3 == 0;
        m.data.resize(sizes[size_t(i) % std::size(sizes)]);
        // The content depends on both i and k, so a swapped, shifted or stale message does not
        // match. Message 0 is the text "abc"; message 1 is binary and starts 7, 8, 9.
        for (size_t k = 0; k < m.data.size(); ++k) m.data[k] = uint8_t(m.text ? 'a' + (i + k) % 26 : i * 7 + k);
        return m;
    };
    constexpr int COUNT = 100;  // three times the inbound queue, so reading pauses and goes on
    for (const bool to_server : {true, false}) {
        SCOPED_TRACE(to_server ? "to the server" : "to the client");
        net::Link& from = to_server ? *client : *server;
        net::Link& to = to_server ? *server : *client;
        int sent = 0, got = 0;
        net::Message m;
        ASSERT_TRUE(pump(*l, client.get(), server.get(), [&] {
            for (; sent < COUNT; ++sent) {
                const net::Message out = message(sent);
                // sent is not advanced on a refusal, so the next round builds the same message
                // again and none is skipped.
                if (!from.send(out.text, out.data)) break;  // the queue is full: more next round
            }
            while (to.receive(m)) {
                const net::Message want = message(got);
                EXPECT_EQ(m.text, want.text) << got;
                EXPECT_EQ(m.data, want.data) << got;
                ++got;
            }
            return got == COUNT;
        }));
        EXPECT_EQ(server->state(), LinkState::open);
    }
}

// The handler memory of a link: each block serves one operation at a time, and what does
// not fit (too large, too strictly aligned, or one more than there are blocks) comes from
// the heap and goes back there.
TEST(BeastSocket, HandlerMemoryNeverHandsOutABlockTwice) {
    using net::beast_link::HandlerMemory;
    HandlerMemory memory;
    std::vector<void*> taken;
    // One more than there are blocks, so the last of them has to come from the heap.
    for (size_t i = 0; i <= HandlerMemory::BLOCKS; ++i) taken.push_back(memory.allocate(64, alignof(std::max_align_t)));
    void* again = taken[2];  // a block: they were all free
    std::vector<void*> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal pointers would be neighbours; finding none means that no memory was
    // handed out twice.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (void* p : taken) std::memset(p, 0xAB, 64);  // all of them usable at once
    memory.deallocate(again, alignof(std::max_align_t));
    // The block just returned is the only free one, and a request of exactly BLOCK bytes still
    // fits it.
    void* reused = memory.allocate(HandlerMemory::BLOCK, alignof(std::max_align_t));
    EXPECT_EQ(reused, again);
    void* large = memory.allocate(HandlerMemory::BLOCK + 1, alignof(std::max_align_t));
    void* aligned = memory.allocate(32, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    std::memset(large, 1, HandlerMemory::BLOCK + 1);
    // Each goes back with the alignment it was asked for. This returns the reused block as well,
    // so the loop below skips it.
    for (void* p : {large, aligned, reused}) memory.deallocate(p, p == aligned ? 256 : alignof(std::max_align_t));
    for (void* p : taken)
        if (p != again) memory.deallocate(p, alignof(std::max_align_t));
}

TEST(LoopbackSocket, BehavesLikeALink) {
    net::LoopbackListener l;
    std::string err;
    ASSERT_TRUE(l.listen("127.0.0.1", 9687, err));
    auto c = l.connect("/p", "10.0.0.9");
    // Nothing is polled between connecting and this check: on the loopback every step takes effect
    // at once.
    ASSERT_EQ(l.waiting(), 1u);
    auto s = l.accept({});
    EXPECT_EQ(s->state(), LinkState::open);
    EXPECT_EQ(s->requested_path(), "/p");
    EXPECT_EQ(s->peer_address(), "10.0.0.9");
    ASSERT_TRUE(c->send_text("hi"));
    net::Message m;
    ASSERT_TRUE(s->receive(m));
    EXPECT_EQ(text_of(m), "hi");
    ASSERT_TRUE(s->send_binary(std::vector<uint8_t>(10, 1)));
    // The client has not received them yet, so all ten bytes count as queued.
    EXPECT_EQ(s->queued_bytes(), 10u);
    s->close(1008, "Room limit");
    EXPECT_EQ(c->close_code(), 1008);
    EXPECT_EQ(c->state(), LinkState::closed);
    auto c2 = l.connect();
    // Turns away the connection still waiting, and its client sees the close immediately.
    l.refuse();
    EXPECT_EQ(c2->state(), LinkState::closed);
}

}  // namespace
