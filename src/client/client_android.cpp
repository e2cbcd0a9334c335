// The Android career client's own glue: the account client that opens the way to the game socket,
// the account form and what its submissions do, the update checker, and the back request. The
// session cookie and the password pass through here and are never printed.
#include <chrono>

#include "client.h"
#include "engine/input/input.h"
#include "sim/rng.h"

namespace {

constexpr std::string_view BUSY = "Связь восстанавливается. Повтори через пару секунд.";
constexpr std::string_view SAVED = "Гараж сохранён";
constexpr std::string_view OPENING = "Открываем гараж…";

// Microseconds are counted first and then divided, so the result keeps its fraction: 1234567 µs
// gives 1234.567 ms.
double steady_ms() {
    using namespace std::chrono;
    return double(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

void Client::_android_start() {
    const AndroidHost& a = _host.android;
    back_quits = false;
    const std::string origin = a.origin.empty() ? std::string(net::AndroidGuest::ORIGIN) : a.origin;
    account = std::make_unique<net::AndroidGuest>(origin, a.cookie_file,
                                                  net::AndroidGuest::user_agent_for(a.version, a.model));
    account_form = std::make_unique<ui::AndroidAccount>(a.form);
    account_form->submitted = [this](const std::string& op, const std::string& mail, const std::string& password) {
        _account_request(op, mail, password);
    };
    account_form->dismissed = [this] { _account_closed(); };

    net::AndroidUpdate::Platform p;
    p.now_ms = a.now_ms ? a.now_ms : steady_ms;
    p.open_url = a.open_url;
    // The generator is shared because std::function copies its target: every copy of `unit` then
    // draws from one sequence, and the generator outlives this call. The xor gives it a different
    // seed from `_seed` itself.
    auto rng = std::make_shared<sim::Rng>(_seed ^ 0x5bd1e995u);
    p.unit = [rng] { return rng->next_unit(); };
    updater = std::make_unique<net::AndroidUpdate>(a.build, std::move(p), origin);
    updater->available = [this](int64_t code) { hud.offer_update(int(code)); };
    updater->start();
}

void Client::_open_account() {
    if (!account) return;
    endpoint = _host.android.live.empty() ? account->endpoint() : _host.android.live;
    // Cleared before the request, so a failed open leaves no header lines from an earlier account
    // behind.
    _handshake.clear();
    const sim::Vec2 size = _host.window_size();
    // The link hears of both outcomes through `account_opened`. On success the header lines are
    // stored first, so they are in place before the link's effects are applied.
    account->request("open", int(size.x), int(size.y), "", "", [this](const std::string& failure) {
        if (failure.empty()) {
            _account_label();
            _handshake = account->headers();
        }
        _apply(link.account_opened(failure));
    });
}

void Client::_account_show(bool occupied) {
    if (!account_form) return;
    // Only the first show saves `back_quits`. A second show while the form is up would save the
    // false written here, and `_account_closed` would then restore the wrong value.
    if (!_profile_active) {
        _auto_back = back_quits;
        back_quits = false;
        _profile_vis(true);
    }
    account_form->present(account ? account->email : std::string(), occupied);
}

void Client::_account_closed() {
    back_quits = _auto_back;
    _profile_vis(false);
}

void Client::_account_label() {
    if (!account) return;
    hud.diagnostics = account->diagnostics;
    hud.account_signed_in = !account->email.empty();
    hud.account_label = hud.account_signed_in ? "Аккаунт" : "Сохранить гараж";
    hud.redraw();
}

// "register" and "login" need an online link, while other ops may run without one. A request
// already in progress turns all of them away with the busy text.
void Client::_account_request(std::string_view op, std::string_view mail, std::string_view password) {
    if (!account || !account_form) return;
    const bool needs_link = op == "register" || op == "login";
    if (account->busy || (needs_link && !link.online())) {
        account_form->finish(BUSY);
        return;
    }
    // Both flags stay set until `_account_answered` clears them, on success and failure alike.
    _switching = true;
    link.set_switching(true);
    // Copied because `op` is only a view and the callback may run after the caller's text is gone.
    const std::string name(op);
    // Nothing is asked of the account here: an empty failure counts as success, so a retry goes
    // straight to the reconnect path.
    if (name == "retry") {
        _account_answered(name, "");
        return;
    }
    const sim::Vec2 size = _host.window_size();
    account->request(name, int(size.x), int(size.y), mail, password,
                     [this, name](const std::string& failure) { _account_answered(name, failure); });
}

// A failure keeps the form open with its text. A successful "register" keeps the current garage
// and connection, and any other op drops them and connects afresh.
void Client::_account_answered(const std::string& op, const std::string& failure) {
    _switching = false;
    link.set_switching(false);
    if (!failure.empty()) {
        account_form->finish(failure);
        return;
    }
    _account_label();
    if (op == "register") {
        account_form->dismiss();
        _toast(std::string(SAVED), 3.0);
        return;
    }
    // Another garage (or the same one again): everything of the old one goes, then a new page.
    hud.can_deploy = false;
    hud.owned_cars.clear();
    // The assignment destroys the old feed, so the HUD's raw pointer must be moved to the new one
    // at once.
    feed = std::make_unique<net::CareerFeed>();
    hud.vuda = feed.get();
    hud.statement = false;
    hud.cabin = false;
    hud.set_visible(false);
    _garage_before_profile = false;
    account_form->dismiss();
    hud.set_input_enabled(false);
    banner = std::string(OPENING);
    banner_visible = true;
    page_id = client::random_hex();
    link.go_offline();
    _connect_server();
}

// Events the visible form does not take still reach the HUD.
bool Client::input(const engine::InputEvent& event) {
    if (account_form && account_form->visible && account_form->input(event)) return true;
    return hud.input(event);
}

void Client::text_input(std::string_view utf8) {
    if (account_form && account_form->visible) account_form->type_text(utf8);
}

// With an account form, one press undoes just the topmost layer: with the form open over the
// range, the first press closes the form and the second the range. Before any state has arrived it
// quits, and in the garage or a drop it asks first.
void Client::back() {
    if (!account_form) {
        if (back_quits) _quit();
        return;
    }
    if (account_form->visible) account_form->close();
    else if (range_open()) _close_range();
    else if (hud.exit_prompt) hud.confirm_exit(false);
    else if (!has_state) _quit();
    else if (garage || drop) hud.confirm_exit(true);
    else _action("toggle", -1);
}
