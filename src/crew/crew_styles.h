#pragma once
// The eight colour styles of the crew: the rule that gives each vehicle seat its style, and the
// suit and trim colours of each. The drawn riders wear them and the HUD's crew marks show them.

#include <array>

#include "engine/core/vec.h"

namespace figures::crew {

using engine::Color;

inline constexpr std::array<Color, 8> HULL = {Color::hex(0xff5832), Color::hex(0x009eeb), Color::hex(0x9c54ed),
                                              Color::hex(0x32cba9), Color::hex(0xffa824), Color::hex(0x167669),
                                              Color::hex(0x255ab6), Color::hex(0xf8468a)};
inline constexpr std::array<Color, 8> TRIM = {Color::hex(0xffbf29), Color::hex(0x91faff), Color::hex(0xff86ac),
                                              Color::hex(0xd7fa4a), Color::hex(0x922a29), Color::hex(0xfff093),
                                              Color::hex(0x86eeff), Color::hex(0xfff2b0)};

// The style of the rider in a kind's slot, 0..7.
int style(int kind, int slot);

}  // namespace figures::crew
