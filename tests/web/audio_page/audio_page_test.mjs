// Drives the gunfire mixer's page in headless chromium with the autoplay rule in force: the
// audio context stays suspended and nothing is mixed before the first gesture; after a click the
// context runs and the Web Audio graph carries the mixer's shots and hum and the engine loop
// (non-silent output).
// Usage: node audio_page_test.mjs <folder with index.html, audio_page.js, audio_page.wasm>

import { resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "../../../web/page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const check = (ok, what) => tally.check(ok, what);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

const browser = await launchChromium(["--autoplay-policy=document-user-activation-required"]);
try {
  // The browser itself now and then lets a fresh page's context start running (its own autoplay
  // choice, before any gesture of ours could wake it); such a page cannot show the wait, so the
  // test opens another, up to three.
  let page, logs, born;
  for (let attempt = 0; attempt < 3; attempt++) {
    const context = await browser.newContext({ viewport: { width: 320, height: 120 } });
    page = await context.newPage();
    logs = await openPage(page, url, () => window.audioReady === true);
    born = await page.evaluate(() => Module.korvethAudio?.born);
    if (born !== "running") break;
    console.log(`the browser started attempt ${attempt + 1}'s context running by itself`);
    await context.close();
  }
  check(born === "suspended", `the browser made the context suspended (${born})`);
  check((await page.evaluate(() => _ap_open())) === 1, "the Web Audio sink opened");
  check((await page.evaluate(() => _ap_missing())) === 0, `every clip is in the page: ${logs.join(" | ")}`);

  // A probe on the mixer's output: the peak of what the graph carries.
  await page.evaluate(() => {
    const a = Module.korvethAudio;
    window.probe = a.ctx.createAnalyser();
    window.probe.fftSize = 2048;
    a.node.connect(window.probe);
    window.peak = () => {
      const buf = new Float32Array(window.probe.fftSize);
      window.probe.getFloatTimeDomainData(buf);
      return buf.reduce((m, v) => Math.max(m, Math.abs(v)), 0);
    };
  });

  // Before any gesture: the context waits, the hum does not advance, the graph is silent.
  await sleep(600);
  check((await page.evaluate(() => _ap_shots())) > 0, "the page fires while waiting");
  check((await page.evaluate(() => Module.korvethAudio.ctx.state)) === "suspended", "suspended before the gesture");
  const before = await page.evaluate(() => _ap_hum_position());
  const engineBefore = await page.evaluate(() => _ap_engine_position());
  await sleep(400);
  check((await page.evaluate(() => _ap_hum_position())) === before, "nothing mixed before the gesture");
  check((await page.evaluate(() => _ap_engine_position())) === engineBefore, "the engine loop waits for the gesture");
  check((await page.evaluate(() => window.peak())) === 0, "silent output before the gesture");

  // The first gesture wakes the context; the mixer then sounds.
  await page.mouse.click(100, 50);
  let running = false, loud = 0;
  for (let i = 0; i < 60 && !(running && loud > 0.01); i++) {
    await sleep(100);
    running = (await page.evaluate(() => Module.korvethAudio.ctx.state)) === "running";
    loud = Math.max(loud, await page.evaluate(() => window.peak()));
  }
  check(running, "the context runs after the gesture");
  check(loud > 0.01, `non-silent output after the gesture (peak ${loud})`);
  check((await page.evaluate(() => _ap_hum_position())) !== before, "the hum plays on");
  check((await page.evaluate(() => _ap_engine_position())) !== engineBefore, "the engine loop plays on");
} finally {
  await browser.close();
  server.close();
}
tally.finish();
