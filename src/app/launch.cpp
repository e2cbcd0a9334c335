#include "launch.h"

#include <csignal>
#include <exception>

#include "client/client.h"
#include "engine/core/loop.h"
#include "net/files.h"
#include "net/log.h"
#include "net/profile.h"
#include "net/server/service.h"
#include "sim/clock.h"

namespace {

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop_signal(int) { stop_signal = 1; }

int run_server(const std::vector<std::string>& args) {
    // The profile file names are the players' identity tokens: nobody else may list them.
    const std::string root = net::Profile::storage();
    std::string why;
    if (!net::files::make_private_dir(root, &why)) {
        net::log::err("Storage folder " + root + " cannot be made private (mode 0700): " + why + "; not starting");
        return 2;
    }
    engine::Loop loop(sim::TICK_RATE);
    net::Service service;
    service.set_frame_cap = [&loop](int fps) { loop.set_frame_cap(fps); };
    service.quit = [&loop](int code) { loop.quit(code); };

    // Signals only raise a flag; the frame turns it into the one orderly shutdown.
    stop_signal = 0;
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGTERM, on_stop_signal);
#ifdef SIGHUP
    std::signal(SIGHUP, on_stop_signal);  // the terminal went away
#endif
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif

    if (!service.listen(args)) return 2;
    loop.on_tick([&service] { service.tick(); });
    loop.on_frame([&](double) {
        if (stop_signal) {
            service.shutdown();
            loop.quit(0);
            return;
        }
        service.poll();
    });
    const int code = loop.run();
    service.shutdown();
    return code;
}

}  // namespace

Launch::Choice Launch::choose(const std::vector<std::string>& args) {
    Choice c;
#ifndef __EMSCRIPTEN__
    for (const std::string& a : args) {
        if (a.rfind("--data=", 0) == 0) c.data = a.substr(7);
        if (a == "--server") c.role = Role::server;
    }
#else
    (void)args;
#endif
    return c;
}

int Launch::run(const std::vector<std::string>& args) {
    const Choice c = choose(args);
    if (c.data) net::Profile::set_storage(*c.data);
    if (c.role == Role::server) {
        // An error that escapes the loop still unwinds through the service's shutdown, so the
        // profiles are saved on this way out too.
        try {
            return run_server(args);
        } catch (const std::exception& e) {
            net::log::err(std::string("Server stopped by an error: ") + e.what());
            return 1;
        } catch (...) {
            // Without a handler the stack need not unwind at all, and no profile would be saved.
            net::log::err("Server stopped by an error");
            return 1;
        }
    }
    return run_client(args);
}
