/*
 * Looks for a newer build at the start, at each expiry of a randomly drawn period and at each
 * return to the foreground. All three go through check(), which alone decides whether a fetch may
 * begin. poll() drives both the timer and the fetch under way, hands a good body to newer() and
 * raises available with the build found. Until start() has run, neither the timer nor a return to
 * the foreground triggers anything.
 */
#include "net/android/android_update.h"

#include <nlohmann/json.hpp>

namespace net {

AndroidUpdate::AndroidUpdate(int64_t installed, Platform platform, std::string origin)
    : installed_(installed), platform_(std::move(platform)), origin_(std::move(origin)) {}

std::string AndroidUpdate::download_url(int64_t code) const {
    return origin_ + std::string(DOWNLOAD_PATH) + std::to_string(code);
}

// The first match wins, not the highest: with current 5 and entries for builds 4, 7 and 9, the 4
// is passed over and 7 returned. An unusable entry is skipped without spoiling the rest.
int64_t AndroidUpdate::newer(std::string_view body, int64_t current, std::string_view origin) {
    if (current <= 0 || body.size() > BODY_LIMIT) return 0;
    const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    const auto apps = doc.find("related_applications");
    if (apps == doc.end() || !apps->is_array()) return 0;
    const std::string prefix = std::string(origin) + std::string(DOWNLOAD_PATH);
    for (const nlohmann::json& app : *apps) {
        if (!app.is_object()) continue;
        const auto id = app.find("id"), platform = app.find("platform"), url = app.find("url");
        if (id == app.end() || platform == app.end() || url == app.end()) continue;
        if (!id->is_string() || *id != PACKAGE || !platform->is_string() || *platform != "android") continue;
        if (!url->is_string()) continue;
        const std::string& u = url->get_ref<const std::string&>();
        // The size test demands at least one character after the prefix, so digits is not empty
        // below.
        if (u.size() <= prefix.size() || u.compare(0, prefix.size(), prefix) != 0) continue;
        // The build number alone: 1..10 decimal digits, no sign, no leading zero.
        const std::string_view digits = std::string_view(u).substr(prefix.size());
        if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) continue;
        // Ten digits reach at most 9999999999, far inside int64_t, so the sum cannot overflow
        // before HIGHEST is tested.
        int64_t code = 0;
        bool number = true;
        for (char c : digits) {
            if (c < '0' || c > '9') number = false;
            else code = code * 10 + (c - '0');
        }
        if (!number) continue;
        if (code > current && code <= HIGHEST) return code;
    }
    return 0;
}

void AndroidUpdate::start() {
    if (installed_ <= 0 || started_) return;
    started_ = true;
    const double u = platform_.unit ? platform_.unit() : 0.5;
    // A draw of 0.25 gives 110 + 20 * 0.25 = 115 s.
    period_ = PERIOD_LOW + (PERIOD_HIGH - PERIOD_LOW) * u;
    next_ = platform_.now_ms() + period_ * 1000.0;
    check();
}

void AndroidUpdate::set_foreground(bool foreground) {
    const bool resumed = foreground && !foreground_;
    foreground_ = foreground;
    if (resumed && started_) check();
}

void AndroidUpdate::check() {
    if (installed_ <= 0 || !foreground_ || request_) return;
    const double now = platform_.now_ms();
    if (now - last_ < MIN_GAP) return;
    // Noted before the fetch, so one that fails still holds the next back by MIN_GAP.
    last_ = now;
    HttpCall call;
    call.url = manifest_url();
    call.headers = {{"Cache-Control", "no-cache"}};
    call.body_limit = BODY_LIMIT;
    call.timeout_seconds = TIMEOUT;
    request_ = platform_.fetch(call);
}

void AndroidUpdate::poll() {
    if (started_ && platform_.now_ms() >= next_) {
        // Counting from the due time avoids drift: with a 120 s period, an expiry due at 120000
        // but seen at 120016 is followed by 240000. The timer moves on even when check() refuses.
        next_ += period_ * 1000.0;
        if (next_ <= platform_.now_ms()) next_ = platform_.now_ms() + period_ * 1000.0;  // after a long pause
        check();
    }
    if (!request_) return;
    request_->poll();
    if (!request_->done()) return;
    // Redirects are not followed: only a 200 with its body counts; anything else waits for the next try.
    const bool good = request_->answered() && request_->response().status == 200;
    const std::string body = good ? request_->response().body : std::string();
    // Released before available is raised, so a handler may call check() without finding a fetch
    // under way.
    request_.reset();
    if (!good) return;
    const int64_t code = newer(body, installed_, origin_);
    if (code > 0 && available) available(code);
}

AndroidUpdate::Opened AndroidUpdate::download(int64_t code) {
    if (installed_ <= 0 || code <= installed_) return Opened::INVALID_PARAMETER;
    if (!platform_.open_url) return Opened::FAILED;
    return platform_.open_url(download_url(code)) ? Opened::OK : Opened::FAILED;
}

}  // namespace net
