// What the page bridge's browser and native forms share: the fixed names.
#include "engine/page/page.h"

#include <array>

namespace engine::page {

namespace {

constexpr std::array<std::string_view, 10> PARAM_NAMES = {"hunt", "fresh", "drop", "drive", "stunt",
                                                          "pair", "repair", "demo", "left", "right"};
constexpr std::array<std::string_view, 3> STAGE_NAMES = {"connect", "full", "world"};

}  // namespace

std::string_view param_name(Param p) {
    const auto i = size_t(p);
    return i < PARAM_NAMES.size() ? PARAM_NAMES[i] : std::string_view();
}

std::string_view stage_name(Stage s) {
    const auto i = size_t(s);
    return i < STAGE_NAMES.size() ? STAGE_NAMES[i] : std::string_view();
}

}  // namespace engine::page
