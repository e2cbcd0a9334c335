#pragma once
// The Android update check: about every two minutes, and whenever the app comes back to the
// foreground, fetch the game's web manifest, look there for a newer package of this app and
// announce its build number; on the player's request open the package address in the system
// browser. Portable code: the clock, the fetch and the browser are handed in, so the desktop
// build runs and tests it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/io/http_client.h"

namespace net {

class AndroidUpdate {
public:
    // The game's web origin (a setting of the build).
    static constexpr std::string_view ORIGIN = KORVETH_WEB_ORIGIN;
    static constexpr std::string_view MANIFEST_PATH = "/tavrik/manifest.webmanifest";
    static constexpr std::string_view PACKAGE = "com.vantorix.vuda.test";
    static constexpr std::string_view DOWNLOAD_PATH = "/android/test/dorvant.apk?build=";
    static constexpr int64_t HIGHEST = 2100000000;
    static constexpr std::size_t BODY_LIMIT = 16384;
    static constexpr double TIMEOUT = 8.0;        // s
    static constexpr double MIN_GAP = 30000.0;    // ms between the starts of two fetches
    static constexpr double PERIOD_LOW = 110.0;   // s, the timer's period is drawn in between
    static constexpr double PERIOD_HIGH = 130.0;

    // What `download` reports.
    enum class Opened { OK, FAILED, INVALID_PARAMETER };

    // What the platform does for the check; tests replace each.
    struct Platform {
        std::function<double()> now_ms;  // the program clock
        std::function<std::unique_ptr<HttpRequest>(const HttpCall&)> fetch = [](const HttpCall& c) {
            return make_http_request(c);
        };
        std::function<bool(const std::string& url)> open_url;  // the system browser; true when opened
        std::function<double()> unit;  // a uniform draw in [0, 1) for the timer's period
    };

    // installed: this app's build number (0 switches the check off); origin: the tests' own.
    AndroidUpdate(int64_t installed, Platform platform, std::string origin = std::string(ORIGIN));

    // The build number of the first counting entry of the manifest above current (and at most
    // HIGHEST), else 0; 0 too for current <= 0 and for a body that is not a JSON object with a
    // "related_applications" list.
    static int64_t newer(std::string_view body, int64_t current, std::string_view origin = ORIGIN);

    // The client's hooks: once when the object enters the client (the first check runs then), once
    // a frame, and when the app is paused or resumed.
    void start();
    void poll();
    void set_foreground(bool foreground);

    // Starts a fetch of the manifest when allowed: installed above 0, in the foreground, no fetch
    // under way and at least MIN_GAP since the last one began. Refused silently otherwise.
    void check();

    // Opens the package address of build code when it is newer than the installed one.
    Opened download(int64_t code);

    std::string manifest_url() const { return origin_ + std::string(MANIFEST_PATH); }
    std::string download_url(int64_t code) const;

    // Raised with the newer build number after every check that finds one.
    std::function<void(int64_t)> available;

    bool busy() const { return request_ != nullptr; }

private:
    int64_t installed_;
    Platform platform_;
    std::string origin_;
    double last_ = -60000.0;  // ms; the first check is never held back
    double next_ = 0.0;       // ms of the timer's next expiry; 0 while not started
    double period_ = 120.0;   // s
    bool started_ = false;
    bool foreground_ = true;
    std::unique_ptr<HttpRequest> request_;
};

}  // namespace net
