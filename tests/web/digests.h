#pragma once
// Digests that the native tests and the same programs compiled to WebAssembly must both reach.
#include <cstdint>

inline constexpr uint64_t MATH_DIGEST = 0x0ac676fa398aa9eaull;
