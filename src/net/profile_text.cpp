// Compact JSON text without a document.

#include "net/profile_text.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

namespace net::text {

namespace {

using json = nlohmann::json;

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// The length of the well-formed UTF-8 sequence of two or more bytes at s[at], 0 when there
// is none: the sequences the library's dump copies as they are.
std::size_t sequence(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return at + i < s.size() ? (unsigned char)s[at + i] : 0u; };
    const unsigned b0 = byte(0), b1 = byte(1);
    auto tail = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if ((byte(i) & 0xc0u) != 0x80u) return false;
        return true;
    };
    if (b0 >= 0xc2 && b0 <= 0xdf) return tail(1, 2) ? 2 : 0;
    if (b0 >= 0xe0 && b0 <= 0xef) {
        const unsigned lo = b0 == 0xe0 ? 0xa0 : 0x80, hi = b0 == 0xed ? 0x9f : 0xbf;
        return b1 >= lo && b1 <= hi && tail(2, 3) ? 3 : 0;
    }
    if (b0 >= 0xf0 && b0 <= 0xf4) {
        const unsigned lo = b0 == 0xf0 ? 0x90 : 0x80, hi = b0 == 0xf4 ? 0x8f : 0xbf;
        return b1 >= lo && b1 <= hi && tail(2, 4) ? 4 : 0;
    }
    return 0;
}

// The short escape the dump writes for a byte, or 0 when it writes \u00xx (below 0x20) or
// the byte itself.
char short_escape(unsigned char ch) {
    switch (ch) {
        case '"': return '"';
        case '\\': return '\\';
        case '\b': return 'b';
        case '\f': return 'f';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        default: return 0;
    }
}

constexpr char HEX[] = "0123456789abcdef";

// Writes s quoted and escaped as the dump does; false (out as it was) at a byte that is not
// well-formed UTF-8, which the dump replaces or refuses.
bool escaped(std::string& out, std::string_view s) {
    const std::size_t mark = out.size();
    out += '"';
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < s.size();) {
        const auto ch = (unsigned char)s[i];
        if (ch >= 0x80) {
            const std::size_t n = sequence(s, i);
            if (n == 0) {
                out.resize(mark);
                return false;
            }
            i += n;
            continue;
        }
        if (ch >= 0x20 && ch != '"' && ch != '\\') {
            ++i;
            continue;
        }
        out.append(s.data() + plain_from, i - plain_from);
        if (const char e = short_escape(ch)) {
            out += '\\';
            out += e;
        } else {
            out += "\\u00";
            out += HEX[ch >> 4];
            out += HEX[ch & 15];
        }
        plain_from = ++i;
    }
    out.append(s.data() + plain_from, s.size() - plain_from);
    out += '"';
    return true;
}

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
            const auto ch = (unsigned char)s[at];
            if (ch == '"') {
                if (body) *body = s.substr(start, at - start);
                if (raw) *raw = none;
                ++at;
                return true;
            }
            if (ch == '\\') {
                if (at + 1 >= s.size()) return false;
                const char e = s[at + 1];
                none = false;
                if (e == 'u') {
                    // Only \u00xx of a control byte the dump has no short escape for.
                    if (at + 6 > s.size() || s.substr(at + 2, 2) != "00") return false;
                    const char h = s[at + 4], l = s[at + 5];
                    if ((h != '0' && h != '1') || !std::strchr(HEX, l) || l == '\0') return false;
                    const int code = (h - '0') * 16 + int(std::strchr(HEX, l) - HEX);
                    if (short_escape((unsigned char)code)) return false;
                    at += 6;
                    continue;
                }
                if (e != '"' && e != '\\' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') return false;
                at += 2;
            } else if (ch >= 0x80) {
                const std::size_t n = sequence(s, at);
                if (n == 0) return false;
                at += n;
            } else if (ch >= 0x20) {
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
        // The dump's reals are short; a longer token is not one of them. (strtod, as not every
        // standard library reads reals with from_chars; a decimal comma fails safe.)
        char buf[64];
        if (token.size() >= sizeof buf) return false;
        std::copy(token.begin(), token.end(), buf);
        buf[token.size()] = '\0';
        char* end = nullptr;
        const double v = std::strtod(buf, &end);
        if (end != buf + token.size() || !std::isfinite(v)) return false;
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

void put_text(std::string& out, std::string_view s, bool strict) {
    if (escaped(out, s)) return;
    out += strict ? json(std::string(s)).dump() : dump(json(std::string(s)));
}

void put_damage(std::string& out, const std::vector<sim::DamageLock>& rows, bool zero_unknown) {
    out += '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const sim::DamageLock& row = rows[i];
        if (i) out += ',';
        out += '[';
        put_real(out, zero_unknown && !std::isfinite(row.expiry) ? 0.0 : row.expiry);
        out += ',';
        put_text(out, row.victim);
        out += ',';
        put_bool(out, row.wreck);
        out += ',';
        put_int(out, row.paid);
        out += ']';
    }
    out += ']';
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
