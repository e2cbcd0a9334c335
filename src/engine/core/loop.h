#pragma once
// The main loop every role runs on: per-frame callbacks under a frame cap, the fixed step at the
// rate its owner gives (the game's tick rate) with a bounded catch-up, and timers. One thread;
// nothing here draws, so the headless server runs on it as it is. A window or the browser drives
// `advance` from its own frame source instead of `run`.

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Loop {
public:
    explicit Loop(int ticks_per_second) : step_(1.0 / ticks_per_second) {}

    // Fixed steps one frame may run to catch up; time beyond that is dropped, so a stall
    // slows the game down instead of running it in a burst.
    static constexpr int MAX_CATCH_UP = 4;

    using FrameFn = std::function<void(double delta)>;
    using TickFn = std::function<void()>;

    // Callbacks run in the order they were added. The returned id removes them.
    int on_frame(FrameFn fn);
    int on_tick(TickFn fn);
    // Runs fn once, `seconds` of loop time from now.
    int after(double seconds, std::function<void()> fn);
    void remove(int id);

    // Frames a second at most (0: uncapped). Only `run` sleeps for it.
    void set_frame_cap(int fps) { frame_cap_ = fps < 0 ? 0 : fps; }
    int frame_cap() const { return frame_cap_; }

    // One frame at monotonic time `now` (seconds): the due fixed steps, the due timers,
    // then the frame callbacks with the frame's delta.
    void advance(double now);

    // Runs frames until `quit`, sleeping to honour the frame cap; returns the exit code.
    int run();
    void quit(int code = 0) {
        quitting_ = true;
        exit_code_ = code;
    }
    bool quitting() const { return quitting_; }

    // The fixed step's length (seconds), fixed steps run so far, and the loop's time of the
    // current frame.
    double step() const { return step_; }
    int64_t ticks() const { return ticks_; }
    double time() const { return last_; }

    // Monotonic seconds.
    static double clock();

private:
    struct Entry {
        int id;
        FrameFn frame;
        TickFn tick;
        double due = 0;
        std::function<void()> timer;
    };
    template <class F>
    void each(std::vector<Entry>& list, F&& fn);

    double step_;
    std::vector<Entry> frames_, ticks_list_, timers_;
    int next_id_ = 1;
    int frame_cap_ = 60;
    bool started_ = false, quitting_ = false;
    int exit_code_ = 0;
    double last_ = 0, accumulator_ = 0;
    int64_t ticks_ = 0;
};

}  // namespace engine
