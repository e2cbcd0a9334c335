// Outside the browser the page bridge and the lasting storage are there to call and do nothing:
// every answer is the neutral one, never a made-up success.
#include <gtest/gtest.h>

#include "engine/page/page.h"
#include "engine/page/storage.h"

using namespace engine;

TEST(PageBridge, NativeCallsAnswerNeutrally) {
    EXPECT_FALSE(page::available());
    for (int i = 0; i <= int(page::Param::right); ++i) {
        const auto p = page::Param(i);
        EXPECT_FALSE(page::param_name(p).empty());
        EXPECT_EQ(page::param(p), std::nullopt) << page::param_name(p);
    }
    EXPECT_EQ(page::param_name(page::Param::drive), "drive");
    EXPECT_EQ(page::stage_name(page::Stage::world), "world");
    const page::Location at = page::location();
    EXPECT_TRUE(at.hostname.empty() && at.host.empty() && at.port.empty() && at.protocol.empty() && at.path.empty());
    EXPECT_FALSE(page::can_play_sound());
    EXPECT_FALSE(page::has_account());
    EXPECT_FALSE(page::account_diagnostics());
    EXPECT_EQ(page::account_endpoint(), "");
    EXPECT_FALSE(page::coarse_pointer());
    EXPECT_FALSE(page::android_ready());
    EXPECT_EQ(page::finish(), 0.0);
    EXPECT_EQ(page::loaded(), 0.0);
    EXPECT_EQ(page::identity_entry(), "");
    EXPECT_FALSE(page::set_identity_entry("0123456789abcdef0123456789abcdef", [](std::string_view) { return true; }));
    // The calls without answers only have to be harmless.
    page::stage(page::Stage::connect);
    page::place_screen(0.1, 0.2, 0.3, 0.4);
    page::on_account_dialog([](bool) { FAIL(); });
    page::on_account_dialog(nullptr);
}

TEST(Storage, NativeRootIsReadyAtOnce) {
    int calls = 0;
    bool ok = false;
    storage::open("/nowhere/in/particular", [&](bool r) {
        ++calls;
        ok = r;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    storage::changed();
    EXPECT_EQ(storage::pending(), 0);
    EXPECT_EQ(storage::failures(), 0);
}
