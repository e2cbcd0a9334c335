#pragma once
// The crew's spoken lines by event: the clips of each event and which of them is its strong
// line (the rarer, coarser one; -1: none).

#include <array>
#include <string_view>
#include <vector>

namespace audio::voice_bank {

struct Event {
    std::string_view name;
    std::vector<std::string_view> lines;
    int strong = -1;
};

inline const std::array<Event, 11>& LINES() {
    static const std::array<Event, 11> events{{
        {"eject", {"quip_eject5.ogg", "quip_eject_bus.ogg"}, -1},
        {"part", {"quip_part1.ogg", "quip_part2.ogg"}, -1},
        {"back", {"quip_back6.ogg", "quip_back_ready.ogg"}, -1},
        {"wreck", {"quip_wreck2.ogg", "quip_wreck3.ogg"}, -1},
        {"win", {"quip_win2.ogg", "quip_win_whee.ogg"}, -1},
        {"rival", {"quip_rival0.ogg", "quip_rival4.ogg"}, 1},
        {"roof", {"quip_roof0.ogg", "quip_roof2.ogg"}, -1},
        {"mill", {"quip_mill2.ogg", "quip_mill3.ogg"}, -1},
        {"quiet",
         {"quip_quiet0.ogg", "quip_quiet1.ogg", "quip_quiet2.ogg", "quip_quiet3.ogg", "quip_quiet5.ogg",
          "quip_quiet4.ogg"},
         5},
        {"pin", {"quip_pin0.ogg", "quip_pin1.ogg", "quip_pin2.ogg", "quip_pin3.ogg", "quip_pin4.ogg"}, 4},
        {"crush", {"quip_crush0.ogg", "quip_crush1.ogg", "quip_crush2.ogg", "quip_crush3.ogg", "quip_crush4.ogg"}, 4},
    }};
    return events;
}

// The event of that name, or nullptr.
inline const Event* find(std::string_view name) {
    for (const Event& e : LINES())
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace audio::voice_bank
