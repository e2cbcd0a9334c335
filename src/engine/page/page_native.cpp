// Outside the browser there is no page: every call does nothing and answers the neutral value.
#include "engine/page/page.h"

namespace engine::page {

bool available() { return false; }
// The same answer as for an address without the parameter, so callers need no separate native
// path.
std::optional<std::string> param(Param) { return std::nullopt; }
Location location() { return {}; }
bool can_play_sound() { return false; }
void replace_with_root() {}
void replace_with_balance() {}
void reload() {}
void stage(Stage) {}
void set_playing(bool) {}
// Zero stands for "not measured", not for an instant start.
double finish() { return 0; }
double loaded() { return 0; }
bool has_account() { return false; }
bool account_diagnostics() { return false; }
std::string account_endpoint() { return {}; }
// The callback is not kept and so never runs; nothing may wait for a dialog report here.
void on_account_dialog(DialogFn) {}
void account_temporary(bool) {}
std::string identity_entry() { return {}; }
// Refuses without asking the validator, so false here says nothing about the token.
bool set_identity_entry(std::string_view, bool (*)(std::string_view)) { return false; }
bool touch_page() { return false; }
bool warm_start() { return false; }
void native_size(bool, bool, bool) {}
void low_memory(bool) {}
bool coarse_pointer() { return false; }
void place_screen(double, double, double, double) {}
void hide_screen() {}
void place_account(double, double, bool, double, double, bool) {}
bool android_ready() { return false; }
void layout_android(double, double, double, double) {}
void android_progress() {}

}  // namespace engine::page
