// Playing as a person does: the desktop client in a window (under Xvfb) against the real server,
// its keys pressed as real X events by xdotool, so they go the whole way through the window's
// events and the HUD's key handling. A second player in the same room reads the first car's road
// progress from its own snapshots.

#include "e2e_fixture.h"
#include "watcher.h"
#include "engine/gfx/image_write.h"
#include "net/profile.h"
#include "sim/map.h"

// Last: the X headers define short macro names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The window of the given title, searched from the root.
Window find_window(Display* display, Window under, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_window(display, children[i], title);
    if (children) XFree(children);
    return found;
}

// What the window shows now, as the X server holds it (there is no compositor under Xvfb).
engine::Image grab_window(const std::string& title) {
    engine::Image out;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return out;
    if (Window w = find_window(display, DefaultRootWindow(display), title)) {
        XWindowAttributes a{};
        XGetWindowAttributes(display, w, &a);
        if (XImage* image = XGetImage(display, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            out = engine::Image(a.width, a.height);
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long p = XGetPixel(image, x, y);
                    uint8_t* o = &out.rgba[(size_t(y) * size_t(a.width) + size_t(x)) * 4];
                    o[0] = uint8_t((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
                    o[1] = uint8_t((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
                    o[2] = uint8_t((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
                    o[3] = 255;
                }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return out;
}

int xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// The road distance between two points of the road; the distance wraps at the end of a lap.
double forward(double from, double to) {
    double step = to - from;
    if (step < -sim::Room::LENGTH / 2) step += sim::Room::LENGTH;
    if (step > sim::Room::LENGTH / 2) step -= sim::Room::LENGTH;
    return step;
}

// A driver at the keyboard: holds the steering key that turns the car towards a point on the road
// ahead, and keeps a moderate speed with the gas key, as a careful person would; reading the road a
// moment ahead of the last snapshot covers the delay of a busy machine.
struct Driver {
    std::string steering;  // "a", "d" or none
    bool gas = false;
    void drive(const sim::Car& car) {
        const sim::Vec2 soon = car.pos + car.vel * 0.25;
        const sim::Vec2 track = sim::Map::project(soon);
        const double ahead = std::clamp(6.0 + 0.42 * car.v, 7.0, 19.0);
        const sim::Vec2 aim = sim::Map::at(track.x + ahead) - soon;
        const sim::Vec2 f = sim::Room::forward(car.yaw);
        const double angle = std::atan2(aim.dot(sim::Room::right(f)), aim.dot(f));
        hold(steering, angle > 0.06 ? "d" : angle < -0.06 ? "a" : "");
        const bool want_gas = car.v < (gas ? 17.0 : 14.0);
        if (want_gas != gas) xdotool(want_gas ? "keydown w" : "keyup w");
        gas = want_gas;
    }
    void hold(std::string& held, const std::string& want) {
        if (want == held) return;
        if (!held.empty()) xdotool("keyup " + held);
        if (!want.empty()) xdotool("keydown " + want);
        held = want;
    }
    void release() {
        hold(steering, "");
        if (gas) xdotool("keyup w");
        gas = false;
    }
};

// A suite of its own: the fixture is this file's copy of the server fixture.
class PlayE2E : public ServerE2E {};

TEST_F(PlayE2E, DesktopClientDrivesALapWithRealKeyPresses) {
    const sim::Map road;  // bakes the road for the watcher's projections
    start({"--rooms=1"});
    TempDir client_data;
    Process client({"--data=" + client_data.path, "--url=ws://127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.output_has("JOINED 1 slot=0\n", 30)) << client.out() << client.err();

    Player watcher(port);
    ASSERT_TRUE(watcher.open());
    watcher.ws->send_text(token(7));
    ASSERT_TRUE(watcher.reply());
    ASSERT_TRUE(watcher.until([&] { return !watcher.frames().empty(); }, 5));
    ASSERT_EQ(xdotool("search --sync --name '^Korveth$' windowfocus --sync"), 0) << "the client's window";

    // The gas and steering keys pressed as the road bends, until the car has gone a whole lap.
    Driver driver;
    engine::Image picture;
    double covered = 0.0, fastest = 0.0, last_d = -1.0;
    bool steered = false, left_the_ground_road = false;
    // A car wrecked by the bots' crews is carried to a respawn spot beside the road (up to 31 m
    // out): that jump is no steering, so neither the lap nor the road check counts it, until the
    // driver has brought the car back to the road.
    sim::Vec2 last_pos{};
    bool carried = false;
    int relocations = 0;
    const auto until = Clock::now() + std::chrono::seconds(150);
    while (covered < sim::Room::LENGTH && Clock::now() < until) {
        watcher.got.clear();
        watcher.ws->send_binary(net::wire::input_packet(sim::Input{}));  // a silent link is dropped
        watcher.until([&] { return watcher.binaries() > 0; }, 1.0);
        const auto frames = watcher.frames();
        if (frames.empty()) continue;
        const sim::Car& car = frames.back().cars[0];
        ASSERT_FALSE(car.bot) << "the player drives, not a bot";
        const sim::Vec2 track = sim::Map::project(car.pos);
        const bool jumped = last_d >= 0 && (car.pos - last_pos).length() > 20.0;
        if (jumped && std::fabs(track.y) >= 12.0) {
            carried = true;
            ++relocations;
        }
        if (std::fabs(track.y) < 12.0) carried = false;
        if (last_d >= 0 && !jumped) covered += forward(last_d, track.x);
        last_d = track.x;
        last_pos = car.pos;
        fastest = std::max(fastest, car.v);
        left_the_ground_road |= !carried && std::fabs(track.y) > 30.0;
        driver.drive(car);
        steered |= !driver.steering.empty();
        if (picture.empty() && covered > 150.0) picture = grab_window("Korveth");
    }
    driver.release();
    EXPECT_GE(covered, sim::Room::LENGTH) << "a whole lap of road progress under the keys";
    EXPECT_GT(fastest, 10.0);
    EXPECT_TRUE(steered);
    EXPECT_FALSE(left_the_ground_road) << "the steering keys kept the car near the road (" << relocations
                                       << " respawns beside it)";

    // The brake key brings it down again.
    ASSERT_EQ(xdotool("keydown s"), 0);
    watcher.got.clear();
    watcher.drive(sim::Input{}, 2.5);
    ASSERT_EQ(xdotool("keyup s"), 0);
    const auto braking = watcher.frames();
    ASSERT_FALSE(braking.empty());
    EXPECT_LT(braking.back().cars[0].v, fastest * 0.6);

    // What the player saw while driving: the world under the HUD, kept for a look.
    ASSERT_FALSE(picture.empty());
    const std::string dir = std::string(KORVETH_TEST_OUTPUT_DIR) + "/play";
    fs::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/desktop_driving.png", picture));
    // Sky along most of the top row (a plane, a balloon or a panel may cover some of it).
    int sky = 0, probes = 0;
    for (int x = 8; x < picture.width; x += 16, ++probes) {
        const engine::Color c = picture.pixel(x, 4);
        sky += c.b > c.r + 0.1f ? 1 : 0;
    }
    EXPECT_GT(sky, probes / 2) << "sky at the top";
}


// The shooting range from the garage with real key presses: G opens the garage, P the range, whose
// show runs on its own; Esc leaves it and the world comes back.
TEST_F(PlayE2E, DesktopClientOpensTheRangeFromTheGarageAndRunsAShow) {
    start({"--rooms=1"});
    TempDir client_data;
    Process client({"--data=" + client_data.path, "--url=ws://127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.output_has("JOINED 1 slot=0\n", 30)) << client.out() << client.err();
    ASSERT_EQ(xdotool("search --sync --name '^Korveth$' windowfocus --sync"), 0) << "the client's window";
    const auto wait = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    wait(1.0);
    const engine::Image world = grab_window("Korveth");
    ASSERT_FALSE(world.empty());
    Watcher watcher(port, token(8));
    ASSERT_TRUE(watcher.joined);
    // Out on the road first (a car just placed may still stand parked), then parked in the garage.
    ASSERT_TRUE(watcher.until([](const net::wire::FrameState& f) { return !f.cars[0].park; }, 20)) << "on the road";
    ASSERT_EQ(xdotool("key g"), 0);
    ASSERT_TRUE(watcher.until([](const net::wire::FrameState& f) { return f.cars[0].park; }, 20)) << "in the garage";
    wait(0.5);  // the garage's screen is up a frame after its snapshot
    ASSERT_EQ(xdotool("key p"), 0);
    // The range's top band (INK) where the world showed before.
    const float k = std::min(float(world.width) / 1220, float(world.height) / 684);
    const auto ink = [](engine::Color c) {
        return std::fabs(c.r - 0x12 / 255.0f) < 0.05f && std::fabs(c.g - 0x14 / 255.0f) < 0.05f &&
               std::fabs(c.b - 0x1d / 255.0f) < 0.05f;
    };
    const int bx = int(600 * k), by = int(165 * k);
    engine::Image early;
    for (int i = 0; i < 80 && (early.empty() || !ink(early.pixel(bx, by))); ++i) {
        wait(0.25);
        early = grab_window("Korveth");
    }
    wait(4.0);
    const engine::Image later = grab_window("Korveth");
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(later.empty());
    const std::string dir = std::string(KORVETH_TEST_OUTPUT_DIR) + "/play";
    fs::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/desktop_range.png", later));

    // The range's top band stands where the world showed before; the factory lane's card changes
    // as the show goes on (hits, damage, speed).
    EXPECT_FALSE(ink(world.pixel(bx, by))) << "the world before";
    EXPECT_TRUE(ink(later.pixel(bx, by))) << "the range's top band";
    int changed = 0;
    const float r = std::clamp(0.3f * later.width / k, 372.0f, 510.0f), x0 = (later.width / k - r - 24) * k;
    for (int y = int(180 * k); y < int(380 * k); y += 2) {
        for (int x = int(x0); x < later.width - 4; x += 2) {
            const engine::Color a = early.pixel(x, y), b = later.pixel(x, y);
            changed += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.1f ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 50) << "the show moved on";

    // Esc leaves the range; the world stage is drawn again.
    ASSERT_EQ(xdotool("key Escape"), 0);
    wait(1.0);
    const engine::Image after = grab_window("Korveth");
    ASSERT_FALSE(after.empty());
    EXPECT_FALSE(ink(after.pixel(bx, by))) << "the world after";
    EXPECT_FALSE(client.wait(0).has_value()) << "still running: " << client.err();
}

// The career shop through the HUD with real input: a career client against a `--career` server
// whose profile file was seeded with coins. G opens the garage, Tab twice the shop (on the
// current car), Right picks the next model, and two clicks on the purchase button within the
// confirmation window buy it; the profile file then owns it and has paid for it.
TEST_F(PlayE2E, CareerClientBuysACarInTheShopThroughHudPresses) {
    const std::string me = token(77);
    net::ProfileRecord seeded;
    seeded.starter = seeded.selected = 4;
    seeded.coins = 5000;
    seeded.owned = std::vector<int>{4};
    {
        std::ofstream out(data / ("pilot_" + me + ".json"));
        out << net::Profile::encode(seeded);
    }
    start({"--career"});
    TempDir client_data;
    {
        std::ofstream key(client_data / "driver.key");
        key << me;
    }
    Process client({"--career", "--data=" + client_data.path, "--url=ws://127.0.0.1:" + std::to_string(port)});
    ASSERT_TRUE(client.output_has("JOINED ", 30)) << client.out() << client.err();
    ASSERT_EQ(xdotool("search --sync --name '^Korveth$' windowfocus --sync"), 0) << "the client's window";
    const auto wait = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
    wait(1.5);
    const std::string dir = std::string(KORVETH_TEST_OUTPUT_DIR) + "/play";
    fs::create_directories(dir);
    EXPECT_TRUE(engine::image_write::write_png(dir + "/career_dashboard.png", grab_window("Korveth")));
    for (const char* k : {"g", "Tab", "Tab", "Right"}) {
        ASSERT_EQ(xdotool(std::string("key ") + k), 0) << k;
        wait(0.6);
    }
    // The purchase button of a 1280 × 720 window (one pixel per design unit): the garage panel's
    // pane starts at (782.8, 16) and is 463.2 wide; the button stands at its left + 143, top + 476.
    const int bx = int(782.8 + 143 + (463.2 - 143) / 2), by = 16 + 476 + 30;
    for (int press = 0; press < 2; ++press) {
        // The window stands centred on the screen: the point is given in its own coordinates.
        ASSERT_EQ(xdotool("search --name '^Korveth$' mousemove --window %1 " + std::to_string(bx) + " " +
                          std::to_string(by) + " click 1"),
                  0);
        wait(0.8);
    }
    EXPECT_TRUE(engine::image_write::write_png(dir + "/career_shop.png", grab_window("Korveth")));

    std::optional<nlohmann::json> saved;
    const auto bought = [&] {
        saved = profile(me);
        if (!saved || !saved->contains("owned") || !(*saved)["owned"].is_array()) return false;
        const auto& owned = (*saved)["owned"];
        return std::find(owned.begin(), owned.end(), 5) != owned.end();
    };
    for (int i = 0; i < 50 && !bought(); ++i) wait(0.2);
    ASSERT_TRUE(bought()) << (saved ? saved->dump() : "no profile") << client.err();
    EXPECT_EQ((*saved)["coins"], 2000) << "the dealer's price of a fleet car";
    EXPECT_FALSE(client.wait(0).has_value()) << "still running: " << client.err();
}

}  // namespace
