#include "engine/core/loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace engine {

double Loop::clock() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Loop::on_frame(FrameFn fn) {
    frames_.push_back({next_id_, std::move(fn), {}, 0, {}});
    return next_id_++;
}

int Loop::on_tick(TickFn fn) {
    ticks_list_.push_back({next_id_, {}, std::move(fn), 0, {}});
    return next_id_++;
}

int Loop::after(double seconds, std::function<void()> fn) {
    timers_.push_back({next_id_, {}, {}, last_ + std::max(0.0, seconds), std::move(fn)});
    return next_id_++;
}

void Loop::remove(int id) {
    // Marked, not erased, so a callback may remove itself or another while the list runs.
    for (auto* list : {&frames_, &ticks_list_, &timers_})
        for (auto& e : *list)
            if (e.id == id) e.id = 0;
}

template <class F>
void Loop::each(std::vector<Entry>& list, F&& fn) {
    // Callbacks added while the list runs wait for the next round.
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i)
        if (list[i].id != 0) fn(list[i]);
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.id == 0; }), list.end());
}

void Loop::advance(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        for (auto& t : timers_) t.due += now;  // timers set before the first frame count from it
    }
    double delta = now - last_;
    if (!(delta >= 0)) delta = 0;  // a clock that went back, or NaN
    last_ = now;

    accumulator_ += delta;
    int steps = 0;
    // A nanosecond of slack keeps frames that land exactly on a step boundary from losing it
    // to rounding.
    constexpr double SLACK = 1e-9;
    while (accumulator_ >= step_ - SLACK && steps < MAX_CATCH_UP) {
        accumulator_ -= step_;
        ++steps;
        ++ticks_;
        each(ticks_list_, [](Entry& e) { e.tick(); });
    }
    if (steps == MAX_CATCH_UP && accumulator_ >= step_ - SLACK) accumulator_ = 0;

    each(timers_, [&](Entry& e) {
        if (e.due <= last_) {
            auto fn = std::move(e.timer);
            e.id = 0;
            fn();
        }
    });
    each(frames_, [&](Entry& e) { e.frame(delta); });
}

int Loop::run() {
    while (!quitting_) {
        const double start = clock();
        advance(start);
        if (quitting_) break;
        if (frame_cap_ > 0) {
            const double wait = 1.0 / frame_cap_ - (clock() - start);
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    return exit_code_;
}

}  // namespace engine
