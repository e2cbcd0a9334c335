// Playing as a person does: the desktop client in a window (under Xvfb) against the real server,
// its keys pressed as real X events by xdotool, so they go the whole way through the window's
// events and the HUD's key handling. A second player in the same room reads the first car's road
// progress from its own snapshots.

#include "e2e_fixture.h"
#include "engine/image_write.h"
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
    const auto until = Clock::now() + std::chrono::seconds(150);
    while (covered < sim::Room::LENGTH && Clock::now() < until) {
        watcher.got.clear();
        watcher.ws->send_binary(net::wire::input_packet(sim::Input{}));  // a silent link is dropped
        watcher.until([&] { return watcher.binaries() > 0; }, 1.0);
        const auto frames = watcher.frames();
        if (frames.empty()) continue;
        const sim::Car& car = frames.back().cars[0];
        ASSERT_FALSE(car.bot) << "the player drives, not a bot";
        const double d = sim::Map::project(car.pos).x;
        if (last_d >= 0) covered += forward(last_d, d);
        last_d = d;
        fastest = std::max(fastest, car.v);
        left_the_ground_road |= std::fabs(sim::Map::project(car.pos).y) > 30.0;
        driver.drive(car);
        steered |= !driver.steering.empty();
        if (picture.empty() && covered > 150.0) picture = grab_window("Korveth");
    }
    driver.release();
    EXPECT_GE(covered, sim::Room::LENGTH) << "a whole lap of road progress under the keys";
    EXPECT_GT(fastest, 10.0);
    EXPECT_TRUE(steered);
    EXPECT_FALSE(left_the_ground_road) << "the steering keys kept the car near the road";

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
    const engine::Color sky = picture.pixel(picture.width / 2, 4);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "sky at the top";
}

}  // namespace
