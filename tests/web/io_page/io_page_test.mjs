// Drives the input, audio and canvas page in headless chromium: the canvas's pixels in WebGL2,
// Web Audio silent until the first gesture and running after it, and the page's mouse, wheel,
// key and touch events as our records.
// Usage: node io_page_test.mjs <folder with index.html, io_page.js, io_page.wasm>

import { join, resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "../../../web/page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const check = (ok, what) => tally.check(ok, what);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Chromium's own autoplay policy: audio waits for the page's first user activation.
const browser = await launchChromium(["--autoplay-policy=document-user-activation-required"]);
try {
  const context = await browser.newContext({ viewport: { width: 320, height: 120 }, hasTouch: true });
  const page = await context.newPage();
  await openPage(page, url, () => window.ioReady === true);
  const failure = await page.evaluate(() => UTF8ToString(_io_failure()));
  check(failure === "", `page set-up: ${failure}`);
  const events = async () =>
    (await page.evaluate(() => UTF8ToString(_io_events()))).split("\n").filter((l) => l).map((l) => JSON.parse(l));
  await events();  // whatever came while loading

  // The canvas in WebGL2: the lime disk, the panel, transparency outside the rounded corner, and
  // outlined text.
  const px = async (x, y) => (await page.evaluate(([x, y]) => _io_pixel(x, y) >>> 0, [x, y])) >>> 0;
  const rgb = (v) => [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
  const near = (got, want, tol) => want.every((w, i) => Math.abs(w - got[i]) <= tol);
  check(near(rgb(await px(40, 40)), [0xff, 0xce, 0x39], 6), "the lime disk");
  check(near(rgb(await px(250, 20)), [0x23, 0x49, 0x63], 6), "the panel");
  check(rgb(await px(1, 1))[3] === 0, "outside the rounded corner is transparent");
  let paper = 0, ink = 0;
  for (let y = 50; y < 100; y++)
    for (let x = 80; x < 310; x += 1) {
      const c = rgb(await px(x, y));
      if (near(c, [0xff, 0xfe, 0xfa], 12)) paper++;
      else if (near(c, [0x12, 0x14, 0x1d], 12)) ink++;
    }
  check(paper > 300 && ink > paper / 2, `outlined text (paper ${paper}, ink ${ink})`);
  await page.screenshot({ path: join(root, "io_page.png") });

  // Audio: the context waits for a gesture; nothing is mixed before it.
  check((await page.evaluate(() => _io_audio_open())) === 1, "the Web Audio sink opened");
  const before = await page.evaluate(() => _io_voice_position());
  await sleep(400);
  check((await page.evaluate(() => _io_voice_position())) === before, "silent before the first gesture");

  // A click: the gesture that wakes the audio, and a press and release of button 1.
  await page.mouse.click(100, 50);
  let moved = false;
  for (let i = 0; i < 50 && !moved; i++) {
    await sleep(100);
    moved = (await page.evaluate(() => _io_voice_position())) > before + 0.05;
  }
  check(moved, "mixing after the first gesture");
  let got = (await events()).filter((e) => e.type === "mouse_button");
  check(got.length === 2 && got[0].pressed && !got[1].pressed && got[0].button === 1 && got[0].x === 100 &&
        got[0].y === 50 && !got[0].emulated, `mouse press and release: ${JSON.stringify(got)}`);

  // The wheel, one notch toward the user, and a key by position and meaning.
  await page.mouse.move(150, 60);
  await page.mouse.wheel(0, 100);
  await sleep(100);
  got = (await events()).filter((e) => e.type === "mouse_wheel");
  check(got.length === 1 && got[0].wheel === -1, `one wheel notch: ${JSON.stringify(got)}`);
  await page.keyboard.press("q");
  got = (await events()).filter((e) => e.type === "key");
  check(got.length === 2 && got[0].pressed && got[0].code === "Q" && got[0].key === "Q" && got[0].char === 113,
        `key Q: ${JSON.stringify(got)}`);

  // A tap: a touch with finger 0, and the mouse events the browser makes from it marked.
  await sleep(1100);  // out of reach of the click's touch window
  await page.touchscreen.tap(60, 70);
  await sleep(200);
  got = await events();
  const touches = got.filter((e) => e.type.startsWith("touch"));
  check(touches.length === 2 && touches[0].type === "touch_press" && touches[0].finger === 0 &&
        touches[0].x === 60 && touches[0].y === 70 && touches[1].type === "touch_release",
        `tap: ${JSON.stringify(touches)}`);
  const mice = got.filter((e) => e.type.startsWith("mouse"));
  check(mice.every((e) => e.emulated), `mouse events after the tap are marked: ${JSON.stringify(mice)}`);
} finally {
  await browser.close();
  server.close();
}
tally.finish();
