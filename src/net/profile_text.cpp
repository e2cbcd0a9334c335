// Compact JSON text without a document.

#include "net/profile_text.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace net::text {

namespace {

using json = nlohmann::json;

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

bool plain(char ch) { return ch >= 0x20 && ch <= 0x7e && ch != '"' && ch != '\\'; }

// A recursive reader that accepts only what the dump itself would write. Deeper nesting
// than this is left to the library.
constexpr int MAX_DEPTH = 64;

struct Reader {
    std::string_view s;
    std::size_t at = 0;

    bool peek(char ch) const { return at < s.size() && s[at] == ch; }

    // A string, escapes only as the dump writes them; `raw` tells whether it had none.
    bool string(std::string_view* body, bool* raw) {
        if (!peek('"')) return false;
        const std::size_t start = ++at;
        bool none = true;
        while (at < s.size()) {
            const char ch = s[at];
            if (ch == '"') {
                if (body) *body = s.substr(start, at - start);
                if (raw) *raw = none;
                ++at;
                return true;
            }
            if (ch == '\\') {
                if (at + 1 >= s.size()) return false;
                const char e = s[at + 1];
                if (e != '"' && e != '\\' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') return false;
                none = false;
                at += 2;
            } else if (plain(ch)) {
                ++at;
            } else {
                return false;
            }
        }
        return false;
    }

    bool number() {
        const std::size_t start = at;
        bool real = false;
        while (at < s.size()) {
            const char ch = s[at];
            if (ch == '.' || ch == 'e' || ch == 'E' || ch == '+') real = true;
            else if (!(ch == '-' || (ch >= '0' && ch <= '9'))) break;
            ++at;
        }
        const std::string_view token = s.substr(start, at - start);
        if (!real) {
            // An integer: no leading zero, no "-0" (read back as 0), short enough never to be
            // read as a real.
            std::string_view digits = token.substr(token.starts_with('-') ? 1 : 0);
            if (digits.empty() || digits.size() > 18) return false;
            for (char ch : digits)
                if (ch < '0' || ch > '9') return false;
            if (digits[0] == '0' && (digits.size() > 1 || token.size() > 1)) return false;
            return true;
        }
        double v = 0;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), v);
        if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(v)) return false;
        char buf[64];
        char* stop = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
        return std::string_view(buf, std::size_t(stop - buf)) == token;
    }

    bool word(std::string_view w) {
        if (s.substr(at, w.size()) != w) return false;
        at += w.size();
        return true;
    }

    bool value(int depth) {
        if (at >= s.size()) return false;
        const char ch = s[at];
        if (ch == '{') {
            if (depth >= MAX_DEPTH) return false;
            ++at;
            if (peek('}')) return ++at, true;
            std::string_view last;
            for (bool first = true;; first = false) {
                std::string_view key;
                bool raw = false;
                // Keys strictly rising: in the dump's order and none twice.
                if (!string(&key, &raw) || !raw || (!first && !(last < key))) return false;
                last = key;
                if (!peek(':')) return false;
                ++at;
                if (!value(depth + 1)) return false;
                if (peek('}')) return ++at, true;
                if (!peek(',')) return false;
                ++at;
            }
        }
        if (ch == '[') {
            if (depth >= MAX_DEPTH) return false;
            ++at;
            if (peek(']')) return ++at, true;
            for (;;) {
                if (!value(depth + 1)) return false;
                if (peek(']')) return ++at, true;
                if (!peek(',')) return false;
                ++at;
            }
        }
        if (ch == '"') return string(nullptr, nullptr);
        if (ch == 't') return word("true");
        if (ch == 'f') return word("false");
        if (ch == 'n') return word("null");
        if (ch == '-' || (ch >= '0' && ch <= '9')) return number();
        return false;
    }
};

}  // namespace

void put_int(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void put_bool(std::string& out, bool v) { out += v ? "true" : "false"; }

void put_real(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

void put_text(std::string& out, std::string_view s) {
    for (char ch : s)
        if (!plain(ch)) {
            out += dump(json(std::string(s)));
            return;
        }
    out += '"';
    out += s;
    out += '"';
}

bool dump_form(std::string_view text) {
    Reader r{text};
    return r.value(0) && r.at == text.size();
}

bool put_value(std::string& out, std::string_view text) {
    if (dump_form(text)) {
        out += text;
        return true;
    }
    json v = json::parse(text, nullptr, false);
    if (v.is_discarded()) return false;
    out += dump(v);
    return true;
}

}  // namespace net::text
