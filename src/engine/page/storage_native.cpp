// Natively the storage root is a folder on disk: the atomic write already makes each file last.
#include "engine/page/storage.h"

namespace engine::storage {

void open(const std::string&, std::function<void(bool)> ready) {
    if (ready) ready(true);
}
void changed() {}
int pending() { return 0; }
int failures() { return 0; }

}  // namespace engine::storage
