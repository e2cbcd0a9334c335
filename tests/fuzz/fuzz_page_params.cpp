// Page parameters and the page's address are whatever the address bar says: every start-up
// decision made from them must be one of the known answers, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/client_mode.h"

namespace {

// The input after its first byte, cut at NUL bytes; missing fields are absent.
std::vector<std::string> fields(std::string_view rest) {
    std::vector<std::string> out;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        out.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return out;
}

bool is_stunt(std::string_view s) { return s.empty() || s == "house" || s == "mill" || s == "pinch"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    client::Tags tags;
    tags.tavrik = flags & 1;
    tags.hunt_demo = flags & 2;
    tags.web = true;
    tags.android = flags & 4;

    const auto f = fields(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const auto field = [&](std::size_t i) -> std::optional<std::string> {
        if (i < f.size() && !(flags & 8 && f[i].empty())) return f[i];
        return std::nullopt;
    };
    client::Page page;
    auto& p = page.params;
    p.hunt = field(0), p.fresh = field(1), p.drop = field(2), p.drive = field(3);
    p.stunt = field(4), p.pair = field(5), p.repair = field(6);
    page.address = {field(7).value_or(""), field(8).value_or(""), field(9).value_or(""), field(10).value_or(""),
                    field(11).value_or("")};
    page.has_account = flags & 16;
    page.account_endpoint = field(12).value_or("");
    std::vector<std::string> args;
    for (std::size_t i = 13; i < f.size(); ++i) args.push_back(f[i]);

    const client::Start s = client::choose(tags, args, page);
    if (s.experiment < -1 || s.experiment > 4) __builtin_trap();
    if ((s.experiment >= 0) != (s.mode == client::RunMode::hunt_scene)) __builtin_trap();
    if (!is_stunt(s.stunt) || (!s.stunt.empty() && s.mode != client::RunMode::test_drive)) __builtin_trap();
    if (s.trial && s.mode != client::RunMode::career) __builtin_trap();
    if (s.endpoint.empty()) __builtin_trap();
    if (tags.tavrik && s.mode != client::RunMode::career) __builtin_trap();
    // A hunt_demo build runs a scene unless it runs the career.
    if (tags.hunt_demo && s.mode != client::RunMode::career && s.mode != client::RunMode::hunt_scene) __builtin_trap();
    const std::string hello = client::hello_text(s, std::string(32, 'a'), std::string(32, 'b'));
    if (hello.size() > 65) __builtin_trap();
    return 0;
}
