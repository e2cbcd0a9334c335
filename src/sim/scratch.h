#pragma once
// Scratch that a function keeps between its calls: one per thread natively, where tests step
// rooms on several; the browser build has one thread and no thread-local storage.
#ifdef __EMSCRIPTEN__
#define SIM_SCRATCH static
#else
#define SIM_SCRATCH static thread_local
#endif
