// A browser page for the page bridge, the storage root kept in the browser's storage, and the
// Web Audio sink at whatever rate the browser gives. The test (bridge_page_test.mjs) plays the
// hosting page's objects, reloads the page and reads the results through the exported functions.

#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_web_sink.h"
#include "engine/audio/mixer.h"
#include "engine/page/page.h"
#include "engine/page/storage.h"
#include "net/files.h"
#include "net/profile.h"

namespace {

namespace page = engine::page;

constexpr const char* ROOT = "/home/web_user/korveth";

struct Page {
    engine::Mixer mixer{48000};
    engine::AudioWebSink sink;
    engine::Voice* voice = nullptr;
    std::string out;
    std::string identity;
    int storage_ok = -1;  // -1 until the storage root is loaded
    int dialog = -1;      // the page's account dialog: -1 never reported, else open or not
};

Page* state = nullptr;

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') out += char('\\'), out += char(ch);
        else if (ch < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        } else out += char(ch);
    }
    return out + "\"";
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

const char* truth(bool b) { return b ? "true" : "false"; }

// The storage root is loaded: the player's identity is the stored one, or a new one stored now.
void started(bool ok) {
    state->storage_ok = ok ? 1 : 0;
    net::Profile::set_storage(ROOT);
    state->identity = net::Profile::identity();
    EM_ASM({ window.bridgeReady = true; });
}

}  // namespace

extern "C" {

// Every answer of the bridge as one JSON object.
EMSCRIPTEN_KEEPALIVE const char* bp_report() {
    std::string& o = state->out;
    o = "{\"available\":" + std::string(truth(page::available())) + ",\"params\":{";
    for (int i = 0; i <= int(page::Param::right); ++i) {
        const auto p = page::Param(i);
        const auto v = page::param(p);
        o += (i ? "," : "") + quoted(std::string(page::param_name(p))) + ":" + (v ? quoted(*v) : "null");
    }
    const page::Location at = page::location();
    o += "},\"hostname\":" + quoted(at.hostname) + ",\"host\":" + quoted(at.host) + ",\"port\":" + quoted(at.port) +
         ",\"protocol\":" + quoted(at.protocol) + ",\"path\":" + quoted(at.path);
    o += ",\"sound\":" + std::string(truth(page::can_play_sound())) + ",\"finish\":" + number(page::finish()) +
         ",\"loaded\":" + number(page::loaded()) + ",\"account\":" + truth(page::has_account()) +
         ",\"diagnostics\":" + truth(page::account_diagnostics()) + ",\"endpoint\":" + quoted(page::account_endpoint()) +
         ",\"identity_entry\":" + quoted(page::identity_entry()) + ",\"coarse\":" + truth(page::coarse_pointer()) +
         ",\"android_ready\":" + truth(page::android_ready()) + "}";
    return o.c_str();
}

// Every call without an answer, in a fixed order; the second identity is not a token and is
// refused. Returns what the two identity writes answered (bit 0 the token, bit 1 the other).
EMSCRIPTEN_KEEPALIVE int bp_act() {
    page::stage(page::Stage::connect);
    page::stage(page::Stage::world);
    page::set_playing(true);
    page::account_temporary(false);
    page::on_account_dialog([](bool open) { state->dialog = open ? 1 : 0; });
    page::place_screen(0.25, 0.5, 0.125, 0.0625);
    page::place_screen(NAN, 0.5, 0.125, 0.0625);  // never reaches the page
    page::hide_screen();
    page::place_account(0.1, 0.2, true, 0.75, 0.125, false);
    page::layout_android(0.5, 0.25, 0.375, 0.0625);
    page::android_progress();
    const bool a = page::set_identity_entry("00112233445566778899aabbccddeeff", net::Profile::valid);
    const bool b = page::set_identity_entry("'); window.pwned = 1; ('", net::Profile::valid);
    return (a ? 1 : 0) | (b ? 2 : 0);
}

EMSCRIPTEN_KEEPALIVE int bp_dialog() { return state->dialog; }

EMSCRIPTEN_KEEPALIVE void bp_leave(int how) {
    if (how == 0) page::replace_with_root();
    else if (how == 1) page::replace_with_balance();
    else page::reload();
}

EMSCRIPTEN_KEEPALIVE const char* bp_identity() { return state->identity.c_str(); }

// {"ok": loaded, "pending": write-backs under way, "failures": n}
EMSCRIPTEN_KEEPALIVE const char* bp_storage() {
    state->out = "{\"ok\":" + std::to_string(state->storage_ok) +
                 ",\"pending\":" + std::to_string(engine::storage::pending()) +
                 ",\"failures\":" + std::to_string(engine::storage::failures()) + "}";
    return state->out.c_str();
}

// {"open": the sink opened, "rate": the mixer's rate, "position": seconds into the clip}
EMSCRIPTEN_KEEPALIVE const char* bp_audio() {
    state->out = "{\"open\":" + std::string(truth(state->sink.is_open())) +
                 ",\"rate\":" + std::to_string(state->mixer.rate()) +
                 ",\"position\":" + number(state->voice ? state->voice->position() : -1.0) + "}";
    return state->out.c_str();
}
}

int main() {
    state = new Page();  // lives as long as the page
    engine::Clip c;
    c.rate = 48000;
    c.samples.resize(48000 * 20);
    for (size_t i = 0; i < c.samples.size(); ++i) c.samples[i] = 0.05f * float(std::sin(0.06 * double(i)));
    state->voice = &state->mixer.add_voice();
    state->voice->set_clip(std::make_shared<const engine::Clip>(std::move(c)));
    state->voice->play();
    state->sink.open(state->mixer);
    // Every atomic write, move and removal under the root is written back.
    net::files::set_written_hook([](const std::string&) { engine::storage::changed(); });
    engine::storage::open(ROOT, started);
    return 0;
}
