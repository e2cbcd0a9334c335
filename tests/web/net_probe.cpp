// The browser build's platform forms of the net library: SHA-256 (our own there), random bytes
// from the browser's crypto, gzip over stb, and the atomic file write over Emscripten's file
// system, and the browser WebSocket's refusals. Prints one line per failed check and exits non-zero when any failed.

#include <cstdio>
#include <string>

#include "net/digest.h"
#include "net/entropy.h"
#include "net/files.h"
#include "net/io/socket.h"
#include "net/wire.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (ok) return;
    std::printf("FAILED: %s\n", what);
    ++failures;
}

}  // namespace

int main() {
    // FIPS 180-4 examples, and a message that fills the padding block exactly.
    struct Vector {
        std::string message;
        const char* hex;
    };
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) check(net::digest::sha256_hex(v.message) == v.hex, "sha256 vector");

    // Random bytes, past getentropy's 256-byte limit per call; two draws differ.
    auto a = net::entropy::bytes(300), b = net::entropy::bytes(300);
    check(a && b && a->size() == 300 && *a != *b, "entropy draws");

    // gzip round trip, and a stream that inflates past its claimed size is refused.
    net::wire::Bytes data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * 7) % 13 + (i / 500));
    const net::wire::Bytes z = net::wire::gzip(data);
    check(!z.empty() && z.size() < data.size() && z[0] == 31 && z[1] == 139, "gzip stream");
    const auto back = net::wire::gunzip(z, data.size());
    check(back && *back == data, "gunzip round trip");
    check(!net::wire::gunzip(z, data.size() - 1), "gunzip refuses a longer stream");

    // The atomic write and its backup.
    const std::string dir = "/tmp/korveth_net_probe";
    check(net::files::make_private_dir(dir), "private dir");
    const std::string path = net::files::join(dir, "profile.json");
    check(net::files::write_atomic(path, "first") && net::files::write_atomic(path, "second"), "atomic writes");
    check(net::files::read(path) == std::optional<std::string>("second"), "read back");
    check(net::files::read(path + ".bak") == std::optional<std::string>("first"), "backup kept");

    // The page's WebSocket: only ws:// and wss://, and no handshake lines it could not send.
    check(!net::make_client("http://127.0.0.1:9687/"), "no link to an http address");
    check(!net::make_client("ws://127.0.0.1:9687/", {}, {}, {{"Cookie", "a=b"}}), "no link that would drop its header lines");

    std::printf("net probe: %d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
