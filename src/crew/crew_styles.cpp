#include "crew/crew_styles.h"

#include "sim/fleet.h"

namespace figures::crew {

int style(int kind, int slot) {
    // A floor modulo: kinds and slots may be negative.
    const int i = sim::fleet::has(kind) ? kind * 3 + slot * 3 + 1 : slot;
    return (i % 8 + 8) % 8;
}

}  // namespace figures::crew
