// Drives the page bridge page in headless chromium: a hosting page with its objects, one under the
// client page's own boot object, and one without them (and with a storage that throws), the storage root surviving a reload, the audio
// at a rate the browser chose, and leaving for the balance page.
// Usage: node bridge_page_test.mjs <folder with index.html, bridge_page.js, bridge_page.wasm>

import { resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "../../../web/page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const check = (ok, what) => tally.check(ok, what);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// The hosting page's objects, recording every call; and an audio context that runs at 44.1 kHz
// whatever rate is asked of it, as some browsers and devices do.
const HOST = () => {
  window.calls = [];
  const rec = (name) => (...args) => { window.calls.push([name, ...args]); };
  window.VivaVezi = { stage: rec("stage"), setPlaying: rec("setPlaying"), finish: () => 1234.5, times: { loaded: 56 } };
  window.VudaAccount = {
    diagnostics: true, endpoint: "wss://example.test/vuda", androidReady: 1,
    temporary: rec("temporary"), place: rec("place"), layoutAndroid: rec("layoutAndroid"),
    androidProgress: rec("androidProgress"),
  };
  window.vudaScreen = { place: rec("screen.place"), hide: rec("screen.hide") };
  const Real = window.AudioContext;
  window.AudioContext = function () { return new Real({ sampleRate: 44100 }); };
};
// A bare page whose storage throws, as private modes may.
const BARE = () => {
  Object.defineProperty(window, "localStorage", { get() { throw new Error("denied"); } });
};

const browser = await launchChromium(["--autoplay-policy=no-user-gesture-required"]);
try {
  const demo = "'); window.pwned = 1; //\"";
  const query = "?hunt=mill&drive=22,000,1,0,0&fresh=&demo=" + encodeURIComponent(demo);
  const context = await browser.newContext();
  await context.addInitScript(HOST);
  const page = await context.newPage();
  const ready = () => window.bridgeReady === true;
  await openPage(page, url + query, ready);
  const json = async (fn) => JSON.parse(await page.evaluate((f) => UTF8ToString(window[f]()), fn));

  // Answers: the address, its parameters (absent ones null, empty ones ""), the page's objects.
  const r = await json("_bp_report");
  const port = String(new URL(url).port);
  check(r.available, "the bridge is there");
  check(same(r.params, { hunt: "mill", fresh: "", drop: null, drive: "22,000,1,0,0", stunt: null, pair: null,
                         repair: null, demo, left: null, right: null }), `parameters: ${JSON.stringify(r.params)}`);
  check(r.hostname === "127.0.0.1" && r.host === `127.0.0.1:${port}` && r.port === port && r.protocol === "http:" &&
        r.path === "/index.html", `location: ${JSON.stringify(r)}`);
  check(r.sound && r.finish === 1234.5 && r.loaded === 56, `sound and timings: ${JSON.stringify(r)}`);
  check(r.account && r.diagnostics && r.endpoint === "wss://example.test/vuda" && r.android_ready && !r.coarse,
        `account: ${JSON.stringify(r)}`);

  // Calls: in order, with their arguments as numbers and truth values; a NaN box is not sent;
  // only a token is stored; no text from the address ran as script.
  const wrote = await page.evaluate(() => _bp_act());
  const calls = await page.evaluate(() => window.calls);
  const want = [["stage", "connect"], ["stage", "world"], ["setPlaying", true], ["temporary", false],
                ["screen.place", 0.25, 0.5, 0.125, 0.0625], ["screen.hide"],
                ["place", 0.1, 0.2, true, 0.75, 0.125, false], ["layoutAndroid", 0.5, 0.25, 0.375, 0.0625],
                ["androidProgress"]];
  check(same(calls, want), `calls: ${JSON.stringify(calls)}`);
  check(wrote === 1, `only the token is written (${wrote})`);
  check((await page.evaluate(() => localStorage.getItem("ksd.tavrik"))) === "00112233445566778899aabbccddeeff",
        "the identity entry");
  check((await json("_bp_report")).identity_entry === "00112233445566778899aabbccddeeff", "the identity entry read back");
  check(!(await page.evaluate(() => window.pwned)), "nothing from the address or the bridge ran as script");
  check((await page.evaluate(() => _bp_dialog())) === -1, "no dialog report before the page sends one");
  await page.evaluate(() => window.VudaAccount.onDialog(true));
  check((await page.evaluate(() => _bp_dialog())) === 1, "the dialog opened");
  await page.evaluate(() => window.VudaAccount.onDialog(0));
  check((await page.evaluate(() => _bp_dialog())) === 0, "the dialog closed");

  // Audio at the browser's 44.1 kHz: open, the mixer at that rate, and the clip advancing.
  let audio = await json("_bp_audio");
  check(audio.open && audio.rate === 44100, `audio at the browser's rate: ${JSON.stringify(audio)}`);
  await page.mouse.click(10, 10);
  let moved = false;
  for (let i = 0; i < 50 && !moved; i++) {
    await sleep(100);
    moved = (await json("_bp_audio")).position > audio.position + 0.05;
  }
  check(moved, "mixing at 44.1 kHz");

  // Storage: the identity is written back, and a reload is the same player.
  let store = await json("_bp_storage");
  for (let i = 0; i < 100 && store.pending > 0; i++) {
    await sleep(50);
    store = await json("_bp_storage");
  }
  const first = await page.evaluate(() => UTF8ToString(_bp_identity()));
  check(store.ok === 1 && store.pending === 0 && store.failures === 0, `storage: ${JSON.stringify(store)}`);
  check(/^[0-9a-f]{32}$/.test(first), `an identity: ${first}`);
  await page.reload();
  await page.waitForFunction(ready, null, { timeout: 90000 });
  const again = await page.evaluate(() => UTF8ToString(_bp_identity()));
  check(again === first, `the same identity after a reload: ${again} / ${first}`);

  // Leaving a test drive: the balance page, `drive` moved to `left`, the fragment "duel".
  await page.evaluate(() => _bp_leave(1));
  await page.waitForURL(/balance\.html/, { timeout: 10000, waitUntil: "commit" });
  const left = new URL(page.url());
  check(left.pathname === "/balance.html" && left.hash === "#duel" && left.searchParams.get("left") === "22,000,1,0,0" &&
        !left.searchParams.has("drive") && left.searchParams.get("hunt") === "mill" &&
        left.searchParams.get("demo") === demo, `balance address: ${page.url()}`);
  await openPage(page, url + "?right=3&drive=5", ready);
  await page.evaluate(() => _bp_leave(1));
  await page.waitForURL(/balance\.html/, { timeout: 10000, waitUntil: "commit" });
  const right = new URL(page.url());
  check(!right.searchParams.has("left") && !right.searchParams.has("drive") && right.searchParams.get("right") === "3",
        `balance address with right: ${page.url()}`);
  await openPage(page, url, ready);
  await page.evaluate(() => _bp_leave(0));
  await page.waitForURL((u) => u.pathname === "/", { timeout: 10000, waitUntil: "commit" });
  check(new URL(page.url()).pathname === "/", `root: ${page.url()}`);

  // The client page's own boot object (web/client/boot.js): the bridge reads its start-up and
  // file loading times as the numbers they are, and its stages take the client's.
  const booted = await browser.newPage();
  await openPage(booted, url.replace(/index\.html$/, "boot.html"), ready);
  const t = JSON.parse(await booted.evaluate(() => UTF8ToString(_bp_report())));
  const times = await booted.evaluate(() => window.VivaVezi.times);
  check(typeof times.loaded === "number" && times.loaded > 0 && t.loaded === times.loaded,
        `the page's file loading time reaches the bridge (${JSON.stringify(times)}, read ${t.loaded})`);
  check(t.finish > 0 && t.finish >= t.loaded, `the page's start-up time reaches the bridge (${t.finish})`);
  await booted.evaluate(() => _bp_act());
  const bootStages = await booted.evaluate(() => window.VivaVezi.stages);
  check(same(bootStages, ["connect", "world"]), `the page's boot stages: ${JSON.stringify(bootStages)}`);
  await booted.close();

  // A bare page: every call does nothing, every answer is the neutral one, nothing throws. Its
  // storage root is its own: a new browser profile is a new player.
  const bare = await browser.newContext();
  await bare.addInitScript(BARE);
  const plain = await bare.newPage();
  const logs = await openPage(plain, url, ready);
  const b = JSON.parse(await plain.evaluate(() => UTF8ToString(_bp_report())));
  check(!b.account && !b.diagnostics && b.endpoint === "" && !b.android_ready && b.finish === 0 && b.loaded === 0 &&
        b.identity_entry === "" && b.params.hunt === null, `bare answers: ${JSON.stringify(b)}`);
  check((await plain.evaluate(() => _bp_act())) === 0, "no storage: nothing written");
  await plain.evaluate(() => window.VudaAccount === undefined);
  check(!logs.some((l) => /Error|error/.test(l) && !/denied/.test(l)), `no page errors: ${logs.join(" | ")}`);
  const other = await plain.evaluate(() => UTF8ToString(_bp_identity()));
  check(/^[0-9a-f]{32}$/.test(other) && other !== first, `a new profile is a new player: ${other}`);
} finally {
  await browser.close();
  server.close();
}
tally.finish();
