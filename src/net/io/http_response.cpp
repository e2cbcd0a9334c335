// The parts of an HTTP answer that every build reads, the browser's included.
#include <algorithm>
#include <cctype>

#include "net/io/http_client.h"

namespace net {

std::string HttpResponse::header(std::string_view name) const {
    auto same = [&](const std::string& h) {
        return h.size() == name.size() && std::equal(h.begin(), h.end(), name.begin(), [](char a, char b) {
                   return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
               });
    };
    for (const auto& [k, v] : headers)
        if (same(k)) return v;
    return {};
}

}  // namespace net
