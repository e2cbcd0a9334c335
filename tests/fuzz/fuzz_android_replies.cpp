// The Android client's two reply readers: the update manifest and the account service's reply
// (status, Set-Cookie lines and body). Neither may crash, and what they accept must be sound.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/android/android_guest.h"
#include "net/android/android_update.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string_view all(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] & 1) {
        const int64_t current = int64_t(data[1]) * 1000;
        const int64_t code = net::AndroidUpdate::newer(all, current, "https://o.example");
        if (code != 0 && (code <= current || code > net::AndroidUpdate::HIGHEST)) std::abort();
        return 0;
    }
    // Header values up to the first blank line, then the body.
    net::HttpResponse reply;
    reply.status = (data[0] & 2) ? 200 : 400 + data[1] % 200;
    const size_t split = all.find("\n\n");
    std::string_view lines = split == std::string_view::npos ? std::string_view() : all.substr(0, split);
    reply.body = std::string(split == std::string_view::npos ? all : all.substr(split + 2));
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        reply.headers.emplace_back((data[1] & 1) ? "Set-Cookie" : "SET-COOKIE", std::string(lines.substr(0, end)));
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
    }
    const auto r = net::AndroidGuest::read_reply(reply, (data[0] & 4) ? "open" : "login", data[0] & 8);
    if (!r.cookie.empty() && !net::AndroidGuest::valid_cookie(r.cookie)) std::abort();
    if (r.text.empty() && reply.status != 200) std::abort();
    return 0;
}
