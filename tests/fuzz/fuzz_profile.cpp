// Any bytes as a whole profile file.

#include "fuzz_profile_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    profile_fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
