// The browser's WebSocket as a client link (Emscripten's websocket.h): the browser runs the
// connection and calls back between frames; `poll` only watches the connecting time-out. Only
// ws:// and wss:// addresses are taken; the browser checks a wss:// peer's certificate itself.
#include <emscripten/emscripten.h>
#include <emscripten/websocket.h>

#include <cstring>
#include <deque>
#include <string>

#include "net/io/socket.h"

namespace net {
namespace {

// Addresses are ours (the page's address rule, a command line), but still no text with
// spaces, controls or quotes reaches the browser's parser.
bool usable_url(std::string_view url) {
    if (url.size() > 2048 || !(url.starts_with("ws://") || url.starts_with("wss://"))) return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '"' || c == '\\') return false;
    return true;
}

class WebLink final : public Link {
public:
    WebLink(std::string_view url, const LinkLimits& limits) : limits_(limits), started_(emscripten_get_now()) {
        const auto scheme_end = url.find("://");
        const auto path_at = url.find('/', scheme_end + 3);
        path_ = path_at == std::string_view::npos ? "/" : std::string(url.substr(path_at));
        const std::string text(url);
        EmscriptenWebSocketCreateAttributes attrs;
        emscripten_websocket_init_create_attributes(&attrs);
        attrs.url = text.c_str();
        attrs.protocols = nullptr;  // the server speaks no subprotocol; asking for one fails the upgrade
        attrs.createOnMainThread = EM_TRUE;
        const EMSCRIPTEN_WEBSOCKET_T ws = emscripten_websocket_new(&attrs);
        if (ws <= 0) {
            state_ = LinkState::closed;
            error_ = "cannot open a WebSocket to " + text;
            return;
        }
        ws_ = ws;
        emscripten_websocket_set_onopen_callback(ws_, this, &WebLink::on_open);
        emscripten_websocket_set_onmessage_callback(ws_, this, &WebLink::on_message);
        emscripten_websocket_set_onerror_callback(ws_, this, &WebLink::on_error);
        emscripten_websocket_set_onclose_callback(ws_, this, &WebLink::on_close);
    }
    ~WebLink() override {
        if (ws_ <= 0) return;
        // Deleting drops the callbacks, so none reaches this object afterwards.
        if (state_ == LinkState::open || state_ == LinkState::connecting) emscripten_websocket_close(ws_, 1000, "");
        emscripten_websocket_delete(ws_);
    }

    void poll() override {
        if (state_ == LinkState::connecting && (emscripten_get_now() - started_) / 1000.0 > limits_.connect_seconds) {
            error_ = "connecting timed out";
            cut(1006);
        }
    }
    LinkState state() const override { return state_; }

    bool receive(Message& out) override {
        if (in_.empty()) return false;
        out = std::move(in_.front());
        in_.pop_front();
        return true;
    }

    bool send(bool text, std::span<const uint8_t> data) override {
        if (state_ != LinkState::open || ws_ <= 0) return false;
        if (queued_bytes() + data.size() > limits_.outbound_bytes && queued_bytes() > 0) return false;
        EMSCRIPTEN_RESULT r;
        if (text) {
            // The browser takes text up to its NUL; a NUL inside would cut it short.
            std::string s(reinterpret_cast<const char*>(data.data()), data.size());
            if (s.find('\0') != std::string::npos) return false;
            r = emscripten_websocket_send_utf8_text(ws_, s.c_str());
        } else {
            r = emscripten_websocket_send_binary(ws_, const_cast<uint8_t*>(data.data()), uint32_t(data.size()));
        }
        return r == EMSCRIPTEN_RESULT_SUCCESS;
    }

    void close(int code, std::string_view reason) override {
        if (state_ == LinkState::closed || state_ == LinkState::closing) return;
        if (state_ == LinkState::connecting) return cut(1006);
        state_ = LinkState::closing;
        // Reasons are our own fixed texts; the browser takes at most 123 bytes.
        std::string r(reason.substr(0, 120));
        if (r.find('\0') != std::string::npos) r.clear();
        emscripten_websocket_close(ws_, (unsigned short)(code == 1000 || (code >= 3000 && code <= 4999) ? code : 1000),
                                   r.c_str());
    }

    size_t queued_bytes() const override {
        unsigned long long amount = 0;
        if (ws_ > 0) emscripten_websocket_get_buffered_amount(ws_, &amount);
        return size_t(amount);
    }
    std::string requested_path() const override { return path_; }
    std::string peer_address() const override { return {}; }
    int close_code() const override { return close_code_; }
    std::string close_reason() const override { return close_reason_; }
    std::string abuse() const override { return abuse_; }
    std::string error() const override { return error_; }

private:
    void cut(int code) {
        if (state_ == LinkState::closed) return;
        state_ = LinkState::closed;
        (void)code;  // the browser lets a page close only with 1000 or 3000..4999
        if (ws_ > 0) emscripten_websocket_close(ws_, 1000, "");
    }

    static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* self) {
        auto* me = static_cast<WebLink*>(self);
        if (me->state_ == LinkState::connecting) me->state_ = LinkState::open;
        return EM_TRUE;
    }
    static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* self) {
        auto* me = static_cast<WebLink*>(self);
        if (me->state_ != LinkState::open) return EM_TRUE;
        uint32_t n = e->numBytes;
        if (e->isText && n > 0 && e->data[n - 1] == 0) --n;  // the browser's text comes NUL-terminated
        if (n > me->limits_.inbound_bytes) {
            me->abuse_ = "message too big";
            me->close_code_ = 1009;
            me->cut(1009);
            return EM_TRUE;
        }
        Message m;
        m.text = e->isText;
        m.data.assign(e->data, e->data + n);
        me->in_.push_back(std::move(m));
        return EM_TRUE;
    }
    static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* self) {
        auto* me = static_cast<WebLink*>(self);
        if (me->state_ == LinkState::connecting && me->error_.empty()) me->error_ = "the WebSocket could not connect";
        return EM_TRUE;
    }
    static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* self) {
        auto* me = static_cast<WebLink*>(self);
        if (me->state_ == LinkState::connecting && me->error_.empty()) me->error_ = "the WebSocket could not connect";
        if (me->close_code_ == 0 && e->code != 1005 && e->code != 1006) {
            me->close_code_ = e->code;
            me->close_reason_ = std::string(e->reason, strnlen(e->reason, sizeof e->reason));
        }
        me->state_ = LinkState::closed;
        return EM_TRUE;
    }

    LinkLimits limits_;
    double started_;
    EMSCRIPTEN_WEBSOCKET_T ws_ = 0;
    LinkState state_ = LinkState::connecting;
    std::deque<Message> in_;
    std::string path_, error_, abuse_, close_reason_;
    int close_code_ = 0;
};

}  // namespace

std::unique_ptr<Link> make_client(std::string_view url, const LinkLimits& limits, const TlsTrust&,
                                  const HeaderLines& headers) {
    // A page's WebSocket cannot add lines to its handshake: rather no link than one without them.
    if (!usable_url(url) || !headers.empty()) return nullptr;
    return std::make_unique<WebLink>(url, limits);
}

}  // namespace net
