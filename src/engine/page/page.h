#pragma once
// The page bridge: the fixed calls the browser client makes into its hosting page. Every call is
// fixed script of ours that takes only numbers, truth values and texts from our own tables, so
// nothing the page or the network says is ever run as script; what comes back is checked here.
// Every page object is optional: a call to a missing object or function does nothing and its
// answer is the neutral one (nothing, false, 0, ""). Outside the browser every call is a no-op
// with the neutral answer.

#include <optional>
#include <string>
#include <string_view>

namespace engine::page {

// True in the browser build, where the calls reach a page.
bool available();

// -- The page's address --------------------------------------------------------------------------

enum class Param { hunt, fresh, drop, drive, stunt, pair, repair, demo, left, right };
// The parameter's name in the address ("hunt", "drive", ...).
std::string_view param_name(Param p);
// The address parameter's value, or nothing when the address lacks it (or it is unreasonably long).
std::optional<std::string> param(Param p);

struct Location {
    std::string hostname;  // "127.0.0.1"
    std::string host;      // with the port when the address has one: "127.0.0.1:9687"
    std::string port;      // "" for the protocol's own
    std::string protocol;  // "http:", "https:"
    std::string path;      // "/tavrik/"
};
Location location();

// True when the page can play sound (it has an audio context).
bool can_play_sound();

// Ends the run in the page: "/" in place of the page, the balance page after a test drive (the
// same address with the path "/balance.html", `drive` moved into a new `left` unless the address
// has `left` or `right` already, and the fragment "duel"), or a reload.
void replace_with_root();
void replace_with_balance();
void reload();

// -- Boot stages and timings (the page's VivaVezi object) ----------------------------------------

enum class Stage { connect, full, world };
std::string_view stage_name(Stage s);
void stage(Stage s);
void set_playing(bool running);
// The start-up duration in ms the page measured; 0 when it has none.
double finish();
// The page's file loading time in ms; 0 when absent.
double loaded();

// -- The page's account (VudaAccount) ------------------------------------------------------------

bool has_account();
bool account_diagnostics();
// The server address the page's account gives; "" when none.
std::string account_endpoint();
// The page's account dialog reports whether it is open through `fn` (nullptr: no more reports).
using DialogFn = void (*)(bool open);
void on_account_dialog(DialogFn fn);
void account_temporary(bool guest);

// -- Local storage: the entry "ksd.tavrik" with the player's identity ----------------------------

// The stored text; "" when absent, unreasonably long, or on any storage error.
std::string identity_entry();
// Writes an identity token when `valid` (the caller's rule for tokens) takes it; anything else is
// refused. False on any storage error.
bool set_identity_entry(std::string_view token, bool (*valid)(std::string_view));

// -- The stage's calls (the page's RuvoVaruda object, and VivaVezi) -------------------------------

// True when the page has a RuvoVaruda object or its primary pointer is coarse.
bool touch_page();
// RuvoVaruda.warmStart taken as a truth value; false without the object.
bool warm_start();
// RuvoVaruda.nativeSize(native, emergency, minimal) and VivaVezi.lowMemory(emergency).
void native_size(bool native, bool emergency, bool minimal);
void low_memory(bool emergency);

// -- The HUD's calls -----------------------------------------------------------------------------

// matchMedia('(pointer: coarse)').matches || (navigator.maxTouchPoints > 0 &&
// !matchMedia('(any-pointer: fine)').matches)
bool coarse_pointer();
// vudaScreen.place(left, top, width, height) / .hide(), all as fractions of the canvas.
void place_screen(double left, double top, double width, double height);
void hide_screen();
// VudaAccount.place(top, height, has_area, left, width, garage_shown).
void place_account(double top, double height, bool has_area, double left, double width, bool garage);
bool android_ready();
void layout_android(double x, double y, double width, double height);
void android_progress();

}  // namespace engine::page
