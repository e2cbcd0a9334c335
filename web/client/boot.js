// The hosting page's boot object, VivaVezi, as the client calls it: the boot stages ("files"
// while the client and its assets load, "start" once it runs, then the client's own "connect",
// "full" and "world"), the running state, the start-up time `finish()` and the file loading
// time `times.loaded` (a number of ms, 0 until every file is in).
"use strict";

// Makes the page's VivaVezi; onStage(name) hears every stage. The module reports its run
// dependencies (the wasm, every fetched asset) through filesLeft.
function korvethBoot(onStage) {
  const started = performance.now();
  const boot = {
    stages: [],
    playing: false,
    times: { loaded: 0 },
    stage(name) {
      this.stages.push(String(name));
      if (onStage) onStage(String(name));
    },
    setPlaying(running) { this.playing = !!running; },
    // Milliseconds from the page's start to the first drawn frame.
    finish() { return performance.now() - started; },
    // Nothing left to wait for: the files are in. The count drops to 0 once per batch (the wasm,
    // then the assets), so the last time counts.
    filesLeft(left) { if (left === 0) this.times.loaded = performance.now() - started; },
  };
  window.VivaVezi = boot;
  return boot;
}
