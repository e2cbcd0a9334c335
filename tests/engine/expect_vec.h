#pragma once
// Component-wise closeness of two vectors, with a note naming what is compared.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/vec.h"

inline void expect_near3(engine::Vec3 a, engine::Vec3 b, float eps = 1e-5f, const std::string& what = {}) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}
