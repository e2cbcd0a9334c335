// The page bridge in the browser: one fixed piece of script per call. Arguments are numbers,
// truth values and texts from our own tables; nothing is evaluated from a text. A page object
// or function that is missing, or throws, makes the call do nothing.
#include <emscripten.h>

#include <cmath>
#include <vector>

#include "engine/page/page.h"

namespace {

// The one listener for dialog reports, null when there is none. A new one replaces the old.
engine::page::DialogFn dialog_fn = nullptr;

// Texts longer than this from the page are not ours to take.
constexpr int TEXT_LIMIT = 4096;

}  // namespace

// C linkage gives the script a fixed name to call, and EMSCRIPTEN_KEEPALIVE keeps the function in
// the build although no C++ code calls it. The null check covers a report that comes after the
// listener was removed.
extern "C" EMSCRIPTEN_KEEPALIVE void korveth_page_dialog(int open) {
    if (dialog_fn) dialog_fn(open != 0);
}

// Every text answer, chosen by `what`: 0 the address parameter `name`, 1 to 5 the address's
// hostname, host, port, protocol and path, 6 the account's endpoint, 7 the identity entry of
// local storage. -1 when the page has none, else its length in bytes; it is written to out only
// when it fits.
// clang-format off
EM_JS(int, korveth_page_text, (int what, const char* name, char* out, int cap), {
    var s = null;
    try {
        var l = window.location, a = window.VudaAccount;
        // A parameter that is absent gives null and so -1, while "?drive=" gives an empty text of
        // length 0; param() keeps the two apart.
        if (what === 0) s = new URLSearchParams(l.search).get(UTF8ToString(name));
        else if (what <= 5) s = [l.hostname, l.host, l.port, l.protocol, l.pathname][what - 1];
        else if (what === 6) s = a ? a.endpoint : null;
        else if (what === 7) s = window.localStorage.getItem('ksd.tavrik');
    } catch (e) { s = null; }
    if (typeof s !== 'string') return -1;
    var n = lengthBytesUTF8(s);
    if (n < cap) stringToUTF8(s, out, cap);
    return n;
});

// setItem throws when storage is full or blocked; the catch turns that into 0.
EM_JS(int, korveth_page_identity_set, (const char* token), {
    try { window.localStorage.setItem('ksd.tavrik', UTF8ToString(token)); return 1; } catch (e) { return 0; }
});

// Only looks for the constructor, under its standard or prefixed name; no audio context is
// created.
EM_JS(int, korveth_page_can_play_sound, (), {
    try { return (window.AudioContext || window.webkitAudioContext) ? 1 : 0; } catch (e) { return 0; }
});

// how: 0 the site's root, 1 the balance page, 2 a reload.
EM_JS(void, korveth_page_leave, (int how), {
    try {
        // replace() leaves no history entry for the current page, so the Back button doesn't
        // return to the run that ended.
        var l = window.location;
        if (how === 0) { l.replace('/'); return; }
        if (how === 2) { l.reload(); return; }
        // drive has to be read before it is deleted below. "?drive=a&x=1" becomes "?x=1&left=a",
        // while "?drive=a&right=b" just loses drive.
        var u = new URL(l.href), p = u.searchParams, drive = p.get('drive');
        p.delete('drive');
        if (drive !== null && !p.has('left') && !p.has('right')) p.set('left', drive);
        u.pathname = '/balance.html';
        u.hash = 'duel';
        l.replace(u.toString());
    } catch (e) {}
});

EM_JS(void, korveth_page_stage, (const char* name), {
    try { var v = window.VivaVezi; if (v && typeof v.stage === 'function') v.stage(UTF8ToString(name)); } catch (e) {}
});

EM_JS(void, korveth_page_set_playing, (int running), {
    try { var v = window.VivaVezi; if (v && typeof v.setPlaying === 'function') v.setPlaying(running !== 0); } catch (e) {}
});

EM_JS(double, korveth_page_finish, (), {
    try {
        // Number() makes NaN of undefined or of text that is no number; the next line turns NaN,
        // infinity and negative values into 0.
        var v = window.VivaVezi, r = (v && typeof v.finish === 'function') ? Number(v.finish()) : 0;
        return isFinite(r) && r > 0 ? r : 0;
    } catch (e) { return 0; }
});

EM_JS(double, korveth_page_loaded, (), {
    try {
        var v = window.VivaVezi, r = (v && v.times) ? Number(v.times.loaded) : 0;
        return isFinite(r) && r > 0 ? r : 0;
    } catch (e) { return 0; }
});

EM_JS(int, korveth_page_has_account, (), {
    try { var a = window.VudaAccount; return (a && typeof a === 'object') ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(int, korveth_page_account_diagnostics, (), {
    try { var a = window.VudaAccount; return (a && a.diagnostics) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, korveth_page_account_dialog, (int listen), {
    try {
        // The hook goes on the account object that exists at this moment. If the page creates the
        // object later, the listener has to be registered again.
        var a = window.VudaAccount;
        if (a) a.onDialog = listen ? function(open) { _korveth_page_dialog(open ? 1 : 0); } : null;
    } catch (e) {}
});

EM_JS(void, korveth_page_account_temporary, (int guest), {
    try { var a = window.VudaAccount; if (a && typeof a.temporary === 'function') a.temporary(guest !== 0); } catch (e) {}
});

// The object's mere presence is enough; the pointer is only queried without it.
EM_JS(int, korveth_page_touch_page, (), {
    try { return (window.RuvoVaruda || matchMedia('(pointer: coarse)').matches) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(int, korveth_page_warm_start, (), {
    try { var r = window.RuvoVaruda; return (r && r.warmStart) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, korveth_page_native_size, (int native, int emergency, int minimal), {
    try {
        var r = window.RuvoVaruda;
        // Truth values cross into the script as 0 or 1, and the comparisons make real booleans of
        // them again for the page.
        if (r && typeof r.nativeSize === 'function') r.nativeSize(native !== 0, emergency !== 0, minimal !== 0);
    } catch (e) {}
});

EM_JS(void, korveth_page_low_memory, (int emergency), {
    try { var v = window.VivaVezi; if (v && typeof v.lowMemory === 'function') v.lowMemory(emergency !== 0); } catch (e) {}
});

EM_JS(int, korveth_page_coarse_pointer, (), {
    try {
        // The second half finds touch screens whose primary pointer isn't reported as coarse. A
        // laptop with both a touch screen and a mouse has a fine pointer, so it gives 0.
        return (matchMedia('(pointer: coarse)').matches ||
                (navigator.maxTouchPoints > 0 && !matchMedia('(any-pointer: fine)').matches)) ? 1 : 0;
    } catch (e) { return 0; }
});

EM_JS(void, korveth_page_place_screen, (double left, double top, double width, double height), {
    try { var s = window.vudaScreen; if (s && typeof s.place === 'function') s.place(left, top, width, height); } catch (e) {}
});

EM_JS(void, korveth_page_hide_screen, (), {
    try { var s = window.vudaScreen; if (s && typeof s.hide === 'function') s.hide(); } catch (e) {}
});

EM_JS(void, korveth_page_place_account, (double top, double height, int area, double left, double width, int garage), {
    try {
        var a = window.VudaAccount;
        if (a && typeof a.place === 'function') a.place(top, height, area !== 0, left, width, garage !== 0);
    } catch (e) {}
});

EM_JS(int, korveth_page_android_ready, (), {
    try { var a = window.VudaAccount; return (a && a.androidReady) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, korveth_page_layout_android, (double x, double y, double width, double height), {
    try {
        var a = window.VudaAccount;
        if (a && typeof a.layoutAndroid === 'function') a.layoutAndroid(x, y, width, height);
    } catch (e) {}
});

EM_JS(void, korveth_page_android_progress, (), {
    try { var a = window.VudaAccount; if (a && typeof a.androidProgress === 'function') a.androidProgress(); } catch (e) {}
});
// clang-format on

namespace engine::page {

namespace {

// These numbers must match the `what` values tested in korveth_page_text. 2 to 5 have no name here
// because location() reaches them by counting up from HOSTNAME.
enum Text { PARAM = 0, HOSTNAME = 1, ENDPOINT = 6, IDENTITY = 7 };

// One text answer; nothing when the page has none or it is longer than the limit.
std::optional<std::string> text(int what, const char* name = "") {
    // Most answers should fit this first buffer, which saves the second call.
    std::vector<char> buf(256);
    int n = korveth_page_text(what, name, buf.data(), int(buf.size()));
    // The script writes only when the text and its closing zero byte fit. For 300 bytes the first
    // call returns 300 and writes nothing; the buffer grows to 301 and the second call fills it. A
    // text of 4096 bytes or more is not fetched again.
    if (n >= int(buf.size()) && n < TEXT_LIMIT) {
        buf.resize(size_t(n) + 1);
        n = korveth_page_text(what, name, buf.data(), int(buf.size()));
    }
    // Catches a missing text, one over the limit, and one that grew between the two calls.
    if (n < 0 || n >= int(buf.size())) return std::nullopt;
    return std::string(buf.data(), size_t(n));
}

// True only if no value is NaN or infinite. The placing calls below use it to skip the page call
// altogether, which leaves the page's last layout standing.
bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

bool available() { return true; }

std::optional<std::string> param(Param p) {
    // Copied into a string because the script reads up to a zero byte, which a string_view doesn't
    // promise. A value outside the enum has an empty name and gives nothing.
    const std::string name(param_name(p));
    if (name.empty()) return std::nullopt;
    return text(PARAM, name.c_str());
}

Location location() {
    auto part = [](int i) { return text(HOSTNAME + i).value_or(""); };
    // Parts 0 to 4 are requests 1 to 5, and their order must stay that of Location's fields:
    // hostname, host, port, protocol, path.
    return {part(0), part(1), part(2), part(3), part(4)};
}

bool can_play_sound() { return korveth_page_can_play_sound() != 0; }
void replace_with_root() { korveth_page_leave(0); }
void replace_with_balance() { korveth_page_leave(1); }
void reload() { korveth_page_leave(2); }

void stage(Stage s) {
    const std::string name(stage_name(s));
    // A stage outside the name table is not reported at all.
    if (!name.empty()) korveth_page_stage(name.c_str());
}
void set_playing(bool running) { korveth_page_set_playing(running ? 1 : 0); }
double finish() { return korveth_page_finish(); }
double loaded() { return korveth_page_loaded(); }

bool has_account() { return korveth_page_has_account() != 0; }
bool account_diagnostics() { return korveth_page_account_diagnostics() != 0; }
std::string account_endpoint() { return text(ENDPOINT).value_or(""); }
void on_account_dialog(DialogFn fn) {
    // Stored before the page hook is set, so a report finds the listener in place as soon as the
    // hook exists. With nullptr, the pointer is cleared first and the hook after it.
    dialog_fn = fn;
    korveth_page_account_dialog(fn ? 1 : 0);
}
void account_temporary(bool guest) { korveth_page_account_temporary(guest ? 1 : 0); }

std::string identity_entry() { return text(IDENTITY).value_or(""); }
bool set_identity_entry(std::string_view token, bool (*valid)(std::string_view)) {
    // Without a validator nothing is written. False thus means either a refused token or a failed
    // write, and the caller can't tell which.
    if (!valid || !valid(token)) return false;
    const std::string t(token);
    return korveth_page_identity_set(t.c_str()) != 0;
}

bool touch_page() { return korveth_page_touch_page() != 0; }
bool warm_start() { return korveth_page_warm_start() != 0; }
void native_size(bool native, bool emergency, bool minimal) {
    korveth_page_native_size(native ? 1 : 0, emergency ? 1 : 0, minimal ? 1 : 0);
}
void low_memory(bool emergency) { korveth_page_low_memory(emergency ? 1 : 0); }
bool coarse_pointer() { return korveth_page_coarse_pointer() != 0; }
void place_screen(double left, double top, double width, double height) {
    if (finite({left, top, width, height})) korveth_page_place_screen(left, top, width, height);
}
void hide_screen() { korveth_page_hide_screen(); }
void place_account(double top, double height, bool has_area, double left, double width, bool garage) {
    // left and width must be finite even when has_area is false, or the whole call is skipped.
    if (finite({top, height, left, width}))
        korveth_page_place_account(top, height, has_area ? 1 : 0, left, width, garage ? 1 : 0);
}
bool android_ready() { return korveth_page_android_ready() != 0; }
void layout_android(double x, double y, double width, double height) {
    if (finite({x, y, width, height})) korveth_page_layout_android(x, y, width, height);
}
void android_progress() { korveth_page_android_progress(); }

}  // namespace engine::page
