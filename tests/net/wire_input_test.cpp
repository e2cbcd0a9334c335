// Input packet forms and the table that sorts a client's binary messages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "net/wire.h"
#include "net/wire_bytes.h"
#include "sim/math.h"

namespace {

using net::wire::Bytes;
using net::wire::Message;
namespace wire = net::wire;

constexpr double PI = sim::math::PI;

// A refused packet fails the expectation, but the caller still gets a default Input, so the
// calling test runs on without dereferencing an empty optional.
sim::Input read(const Bytes& b) {
    auto in = wire::input_state(b);
    EXPECT_TRUE(in.has_value());
    return in ? *in : sim::Input{};
}

// Steer travels as round(steer * 127) + 127 with halves away from zero: 0.5 gives 63.5, then 64,
// then byte 191, and -0.5 gives byte 63. Out-of-range steer is clamped first, and NaN lands on the
// centre byte 127.
TEST(WireInput, SteerByte) {
    struct Case {
        double steer;
        int byte;
    };
    for (const Case& k : {Case{-1.0, 0}, Case{0.0, 127}, Case{1.0, 254}, Case{0.5, 191}, Case{-0.5, 63},
                          Case{3.0, 254}, Case{-3.0, 0}, Case{std::nan(""), 127}}) {
        sim::Input in;
        in.steer = k.steer;
        EXPECT_EQ(wire::input_packet(in)[1], k.byte) << k.steer;
    }
    // Full steer is written as 254, so 255 would read as 128 / 127, just above 1, without the
    // reader's own clamp.
    EXPECT_EQ(read({0, 255, 0}).steer, 1.0);  // clamped
    EXPECT_EQ(read({0, 0, 0}).steer, -1.0);
    EXPECT_EQ(read({0, 127, 0}).steer, 0.0);
}

// The packet has 3 bytes without a usable aim, 5 with one, and 7 when the aim is manual. An aim of
// 99.0, NaN or clearly beyond pi counts as none, and manual is then dropped with it; the limit
// leaves a little room, so pi + 0.0009 still goes out.
TEST(WireInput, FormFollowsAimAndManual) {
    struct Case {
        const char* name;
        double aim;
        bool manual;
        size_t size;
    };
    for (const Case& k : {Case{"no aim", 99.0, false, 3}, Case{"no aim, manual", 99.0, true, 3},
                          Case{"aim pi", PI, false, 5}, Case{"aim just past pi", PI + 0.0009, false, 5},
                          Case{"aim too far", PI + 0.002, true, 3}, Case{"aim -pi manual", -PI, true, 7},
                          Case{"aim 0 manual", 0.0, true, 7}, Case{"aim nan", std::nan(""), true, 3}}) {
        sim::Input in;
        in.aim = k.aim;
        in.manual = k.manual;
        const Bytes b = wire::input_packet(in);
        EXPECT_EQ(b.size(), k.size) << k.name;
        // The leading 0 is what tells an input packet from a garage command, which can also be
        // three bytes long but starts with 1 to 8.
        EXPECT_EQ(b[0], 0) << k.name;
    }
}

// Sets fields that travel together with four that do not, so a stray bit from reset, walk, hold or
// garage would show up in the flag byte.
TEST(WireInput, FieldsRoundTrip) {
    sim::Input in;
    in.steer = -0.25;
    in.jump = true;
    in.brake = false;
    in.fire = true;
    in.park = true;
    in.gas = true;
    in.mode = 1;
    in.aim = -1.2345;
    in.manual = true;
    in.pitch = 2.0;  // sent as 1.15
    in.reset = true;
    in.walk = true;
    in.hold = true;
    in.garage = true;
    const Bytes b = wire::input_packet(in);
    ASSERT_EQ(b.size(), 7u);
    // The bits stand for jump, fire, park, gas and mode. Bit 2 is the brake, which is off here.
    EXPECT_EQ(b[2], 1 | 4 | 8 | 16 | 128);
    // Pitch is a little-endian signed count of ten-thousandths of a radian: 2.0 is clamped to 1.15
    // and sent as 11500.
    EXPECT_EQ(int16_t(b[5] | b[6] << 8), 11500);
    const sim::Input out = read(b);
    // The tolerance is half a steer step: -0.25 * 127 = -31.75 is sent as -32 and reads back as
    // about -0.252.
    EXPECT_NEAR(out.steer, -0.25, 0.5 / 127);
    EXPECT_TRUE(out.jump);
    EXPECT_FALSE(out.brake);
    EXPECT_TRUE(out.fire);
    EXPECT_TRUE(out.park);
    EXPECT_TRUE(out.gas);
    EXPECT_EQ(out.mode, 1);
    EXPECT_NEAR(out.aim, -1.2345, 1e-9);
    EXPECT_TRUE(out.manual);
    EXPECT_DOUBLE_EQ(out.pitch, 1.15);
    // Not carried.
    EXPECT_FALSE(out.reset);
    EXPECT_FALSE(out.walk);
    EXPECT_FALSE(out.hold);
    EXPECT_FALSE(out.garage);
}

TEST(WireInput, ShortFormsReadNoAimOrPitch) {
    // A three-byte packet has no room for aim or pitch, so the reader fills in 99.0 for "no aim"
    // and 0 for pitch. The flag byte 2 is the brake alone.
    const sim::Input three = read({0, 127, 2});
    EXPECT_EQ(three.aim, 99.0);
    EXPECT_FALSE(three.manual);
    EXPECT_EQ(three.pitch, 0.0);
    EXPECT_TRUE(three.brake);
    EXPECT_EQ(three.mode, 0);

    sim::Input aimed;
    aimed.aim = 2.5;
    const sim::Input five = read(wire::input_packet(aimed));
    EXPECT_NEAR(five.aim, 2.5, 1e-9);
    EXPECT_FALSE(five.manual);
    EXPECT_EQ(five.pitch, 0.0);
}

TEST(WireInput, SevenByteAimIsClampedToPi) {
    // 32000 / 10000 = 3.2 rad > pi.
    const sim::Input big = read({0, 127, 0, uint8_t(32000 & 255), uint8_t(32000 >> 8), 0, 0});
    EXPECT_DOUBLE_EQ(big.aim, PI);
    const int16_t low = -32000;
    // -32000 is 0x8300 in two's complement, so its bytes are 0x00 and 0x83. The last two bytes
    // form 0x7530, which is 30000, or 3.0 rad of pitch before the clamp.
    const sim::Input small = read({0, 127, 0, uint8_t(low & 255), uint8_t(uint16_t(low) >> 8), 0x30, 0x75});
    EXPECT_DOUBLE_EQ(small.aim, -PI);
    EXPECT_DOUBLE_EQ(small.pitch, 1.15);  // 30000 / 10000 clamped
}

TEST(WireInput, RejectsOtherLengthsAndFirstBytes) {
    // The first six and Bytes(8, 0) have a length that is no input form. The last two have a valid
    // length but a first byte other than 0.
    for (const Bytes& b : {Bytes{}, Bytes{0}, Bytes{0, 1}, Bytes{0, 1, 2, 3}, Bytes{0, 1, 2, 3, 4, 5},
                           Bytes(8, 0), Bytes{1, 127, 0}, Bytes{9, 127, 0, 0, 0}})
        EXPECT_FALSE(wire::input_state(b).has_value()) << b.size();
}

TEST(WireMessages, SortedByLengthAndFirstByte) {
    struct Case {
        Bytes bytes;
        Message want;
    };
    // Two-byte requests need both bytes to match, while lengths 16 and 28 are timing reports
    // whatever they hold. Length 3 is split by its first byte: 0 is input, 1 to 8 is garage.
    // Lengths 5 and 7 count as input when they start with 0.
    const std::vector<Case> cases = {
        {{71, 90}, Message::gzip},
        {{66, 67}, Message::bullet_contacts},
        {{68, 1}, Message::drop},
        {{68, 0}, Message::car},
        {{68, 2}, Message::ignored},
        {{71, 91}, Message::ignored},
        {{0, 0}, Message::ignored},
        {Bytes(16, 77), Message::timing_report},
        {Bytes(28, 0), Message::timing_report},
        {Bytes(16, 3), Message::timing_report},  // any first byte
        {{0, 127, 0}, Message::input},
        {{0, 127, 0, 1, 2}, Message::input},
        {{0, 127, 0, 1, 2, 3, 4}, Message::input},
        {{1, 0, 0}, Message::garage},
        {{8, 3, 0}, Message::garage},
        {{9, 0, 0}, Message::ignored},
        {{255, 0, 0}, Message::ignored},
        {{1, 0, 0, 0, 0}, Message::ignored},
        {{3, 0, 0, 0, 0, 0, 0}, Message::ignored},
        {{}, Message::ignored},
        {{0}, Message::ignored},
        {Bytes(4, 0), Message::ignored},
        {Bytes(17, 77), Message::ignored},
    };
    for (const Case& k : cases) EXPECT_EQ(wire::classify(k.bytes), k.want) << k.bytes.size();
    EXPECT_EQ(wire::classify(wire::request_gzip), Message::gzip);
    EXPECT_EQ(wire::classify(wire::request_bullet_contacts), Message::bullet_contacts);
    EXPECT_EQ(wire::classify(wire::request_drop), Message::drop);
    EXPECT_EQ(wire::classify(wire::request_car), Message::car);
    // Every packet the writer makes sorts as an input packet.
    sim::Input in;
    // Aim 99.0 gives the 3-byte form with either manual value, and aim 1.0 gives 5 and then 7
    // bytes, so the loops cover all three forms.
    for (double aim : {99.0, 1.0}) {
        for (bool manual : {false, true}) {
            in.aim = aim;
            in.manual = manual;
            EXPECT_EQ(wire::classify(wire::input_packet(in)), Message::input);
        }
    }
}

// The garage command's three bytes, and the lengths and indices that are no command.
TEST(WireInput, GarageCommand) {
    struct Case {
        Bytes bytes;
        std::optional<wire::GarageCommand> want;
    };
    // The bytes are index, argument and shown rank in that order. Indices 1 to 8 are commands, and
    // the other two bytes pass unchecked here, even at 255.
    const Case cases[] = {
        {{1, 3, 0}, wire::GarageCommand{1, 3, 0}},
        {{7, 2, 1}, wire::GarageCommand{7, 2, 1}},
        {{8, 255, 255}, wire::GarageCommand{8, 255, 255}},
        {{0, 127, 0}, std::nullopt},   // an input packet
        {{9, 1, 0}, std::nullopt},     // past the last command
        {{1, 3}, std::nullopt},
        {{1, 3, 0, 0}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& k : cases) {
        const auto got = wire::garage_command(k.bytes);
        ASSERT_EQ(got.has_value(), k.want.has_value()) << k.bytes.size();
        if (!got) continue;
        EXPECT_EQ(got->index, k.want->index);
        EXPECT_EQ(got->argument, k.want->argument);
        EXPECT_EQ(got->shown_rank, k.want->shown_rank);
        // Parser and sorter must agree: bytes that parse as a command have to be sorted as one, or
        // they would not reach the parser.
        EXPECT_EQ(wire::classify(k.bytes), Message::garage);
    }
}

// Every field rounds halves away from zero (or up, for the ceiling fields), saturates instead of
// wrapping and turns NaN into 0.
TEST(WireBytes, RoundingAndSaturation) {
    namespace b = wire::bytes;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double v;
        int64_t nearest, ceiling;
        int s16, s8;
    };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and flooring would round it
    // up to 1, so it guards against that shortcut. The 8-bit field stops at -127 while the 16-bit
    // one goes down to -32768, as -200.0 and -40000.0 show.
    const Case cases[] = {
        {0.5, 1, 1, 1, 1},
        {-0.5, -1, 0, -1, -1},
        {2.5, 3, 3, 3, 3},
        {-2.5, -3, -2, -3, -3},
        {0.49999999999999994, 0, 1, 0, 0},
        {0.01, 0, 1, 0, 0},
        {-0.01, 0, 0, 0, 0},
        {126.6, 127, 127, 127, 127},
        {-200.0, -200, -200, -200, -127},
        {40000.0, 40000, 40000, 32767, 127},
        {-40000.0, -40000, -40000, -32768, -127},
        {1e300, int64_t(b::BIG), int64_t(b::BIG), 32767, 127},
        {-inf, -int64_t(b::BIG), -int64_t(b::BIG), -32768, -127},
        {nan, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(b::nearest(k.v), k.nearest) << k.v;
        EXPECT_EQ(b::ceiling(k.v), k.ceiling) << k.v;
        EXPECT_EQ(b::s16(k.v), k.s16) << k.v;
        EXPECT_EQ(int8_t(b::s8(k.v)), k.s8) << k.v;
        // Converting an infinite, NaN or huge double to int64_t is undefined, so std::round serves
        // as the reference for moderate finite values alone.
        if (std::isfinite(k.v) && std::fabs(k.v) < 1e9) {
            EXPECT_EQ(b::nearest(k.v), int64_t(std::round(k.v))) << k.v;
        }
    }
    // Little-endian, signed fields read back as written.
    uint8_t buf[4] = {};
    // -2 is 0xFFFE, so the low byte 0xFE comes first.
    b::put_s16(buf, -2);
    EXPECT_EQ(buf[0], 0xFE);
    EXPECT_EQ(buf[1], 0xFF);
    EXPECT_EQ(b::get_s16(buf), -2);
    b::put32(buf, 0x01020304u);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(buf[3], 1);
    EXPECT_EQ(b::get32(buf), 0x01020304u);
    // Unsigned fields saturate at both ends: 70000 stops at 65535 instead of wrapping to 4464, and
    // -5 becomes 0.
    EXPECT_EQ(b::u16(70000), 65535);
    EXPECT_EQ(b::u16(-5), 0);
}

}  // namespace
