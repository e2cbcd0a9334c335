#pragma once
// The few pieces of Google Benchmark's interface our benchmark programs use, over a plain clock,
// so that one benchmark source runs a fixed number of iterations the same way natively and in
// the browser build under Node.js (which has no Google Benchmark). Only the time between the
// first and the last iteration counts: the setup before the loop stays out of it.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

class State {
public:
    // The first `warmup` iterations run untimed: the browser's engine compiles the hot code
    // again, optimised, once it has run a while.
    explicit State(int64_t iterations, int64_t warmup = 0) : iterations_(iterations), warmup_(warmup) {}

    // Not trivial, so `for (auto _ : state)` is no unused variable.
    struct Value {
        Value() {}
        ~Value() {}
    };
    class Iterator {
    public:
        Iterator(State* s, int64_t left) : s_(s), left_(left) {}
        bool operator!=(const Iterator&) {
            if (left_ == s_->iterations_) s_->start_ = std::chrono::steady_clock::now();
            if (left_ > 0) return true;
            s_->stop();
            return false;
        }
        void operator++() { --left_; }
        Value operator*() const { return {}; }

    private:
        State* s_;
        int64_t left_;
    };
    Iterator begin() { return {this, iterations_ + warmup_}; }
    Iterator end() { return {this, 0}; }

    void SkipWithError(const char* why) { error = why; }
    int64_t iterations() const { return iterations_; }
    double seconds() const { return std::chrono::duration<double>(stop_ - start_).count(); }

    std::map<std::string, double> counters;
    std::string error;

private:
    void stop() { stop_ = std::chrono::steady_clock::now(); }
    int64_t iterations_, warmup_;
    std::chrono::steady_clock::time_point start_{}, stop_{};
};

struct Registration {
    const char* name;
    void (*fn)(State&);
    Registration* Unit(TimeUnit) { return this; }
};
std::vector<Registration*>& registry();
Registration* register_benchmark(const char* name, void (*fn)(State&));

// Keeps a value the compiler would otherwise drop.
template <class T>
void DoNotOptimize(const T& value) {
    static volatile const void* sink;
    sink = &value;
}

}  // namespace benchmark

#define KORVETH_BENCH_CAT2(a, b) a##b
#define KORVETH_BENCH_CAT(a, b) KORVETH_BENCH_CAT2(a, b)
#define BENCHMARK(fn) \
    [[maybe_unused]] static ::benchmark::Registration* KORVETH_BENCH_CAT(bench_registration_, __LINE__) = \
        ::benchmark::register_benchmark(#fn, fn)
