// Opens the gear atlas page in headless chromium: the atlas the native build drew must arrive
// before main, decoded by the browser, at 11 columns of 84 x 46 cells, with a weapon in the cells
// the range screen shows; a missing atlas gives none.
// Usage: node gear_page_test.mjs <folder with gear_page.html, gear_page.js/.wasm and gear_icons.webp>

import { resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "./page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 64, height: 64 } });
  const logs = await openPage(page, url.replace("index.html", "gear_page.html"),
    () => window.gearState.error || window.gearState.result);
  const state = await page.evaluate(() => window.gearState);
  if (state.error) throw new Error(`page: ${state.error}\n${logs.join("\n")}`);
  const r = state.result;
  tally.check(r.size && r.size.join() === "924,966", `the atlas, decoded by the browser: ${r.size}\n${logs.join("\n")}`);
  tally.check(r.cells && r.cells.every((n) => n > 60), `weapons in cells 13, 0 and 224: ${r.cells}`);
  tally.check(r.missing_null, "a missing atlas is none");
  tally.check(logs.some((l) => l.includes("/nowhere")), "the missing atlas is reported");
} finally {
  await browser.close();
  server.close();
}
tally.finish();
