// The storage root in the browser's IndexedDB through Emscripten's IDBFS: loaded once before
// start-up, written back after every change. One write-back runs at a time; changes that come
// meanwhile ask for one more, so the last change always reaches the browser's storage.
#include <emscripten.h>

#include <utility>

#include "engine/page/storage.h"

namespace {

std::function<void(bool)> ready_fn;

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void korveth_storage_ready(int ok) {
    auto fn = std::exchange(ready_fn, nullptr);
    if (fn) fn(ok != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void korveth_storage_flush_now();

// clang-format off
EM_JS(void, korveth_storage_open, (const char* root), {
    var path = UTF8ToString(root);
    var s = Module.korvethStore = {busy: false, again: false, asked: 0, done: 0, failed: 0};
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.error('Storage: ' + path + ' cannot be kept in the browser: ' + e);
        _korveth_storage_ready(0);
        return;
    }
    s.busy = true;
    FS.syncfs(true, function(err) {
        s.busy = false;
        if (err) console.error('Storage: loading ' + path + ' failed: ' + err);
        _korveth_storage_ready(err ? 0 : 1);
        if (s.again) { s.again = false; _korveth_storage_flush_now(); }
    });
});

EM_JS(void, korveth_storage_flush, (), {
    var s = Module.korvethStore;
    if (!s) return;
    s.asked++;
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    var run = function() {
        s.again = false;
        var upto = s.asked;
        FS.syncfs(false, function(err) {
            if (err) { s.failed++; console.error('Storage: writing back failed: ' + err); }
            s.done = upto;
            if (s.again) run(); else s.busy = false;
        });
    };
    run();
});

EM_JS(int, korveth_storage_pending, (), {
    var s = Module.korvethStore;
    return s ? s.asked - s.done : 0;
});

EM_JS(int, korveth_storage_failures, (), {
    var s = Module.korvethStore;
    return s ? s.failed : 0;
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void korveth_storage_flush_now() { korveth_storage_flush(); }

namespace engine::storage {

void open(const std::string& root, std::function<void(bool)> ready) {
    ready_fn = std::move(ready);
    korveth_storage_open(root.c_str());
}

void changed() { korveth_storage_flush(); }
int pending() { return korveth_storage_pending(); }
int failures() { return korveth_storage_failures(); }

}  // namespace engine::storage
