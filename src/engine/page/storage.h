#pragma once
// Lasting storage for the storage root. Natively the root is a folder on disk and lasts as it is.
// In the browser the root lives in the browser's persistent storage (IndexedDB through
// Emscripten's IDBFS): `open` loads it before start-up, and the owner of the files under the root
// calls `changed` after every atomic write, move and removal, so that it is written back; a reload
// finds the same identity, profile and preferences.

#include <functional>
#include <string>

namespace engine::storage {

// Makes the root lasting and loads what it held; `ready(ok)` runs once that is done (natively at
// once, with true). Until then nothing under the root may be read or written. In the browser,
// false means the root works for this page only (no persistent storage: private mode, quota).
void open(const std::string& root, std::function<void(bool ok)> ready);

// A file under the root changed: write the root back soon. Writes that come while one is under
// way are gathered into one more. Natively nothing is to be done.
void changed();

// Write-backs asked for and not finished yet, and those that failed (browser; 0 natively).
int pending();
int failures();

}  // namespace engine::storage
