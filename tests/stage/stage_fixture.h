#pragma once
// A valley built the way the stage builds it, over the generated prop meshes; one per test binary
// for the tests that only read it.

#include <memory>

#include "town/props.h"
#include "stage/valley.h"

namespace stage_fixture {

inline std::unique_ptr<Valley> make_valley(bool career = false) {
    auto v = std::make_unique<Valley>();
    v->career = career;
    v->build(0, std::make_shared<scenery::Props>(KORVETH_ASSET_DIR));
    return v;
}

inline Valley& shared_valley() {
    static std::unique_ptr<Valley> v = make_valley();
    return *v;
}

}  // namespace stage_fixture
