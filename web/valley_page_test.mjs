// Opens the valley page in headless chromium: every prop kind and variant must load from the
// generated glTF files the page fetched, and the valley drawn with WebGL2 must show its sky,
// asphalt, kerbs, field and pad where the native test finds them, with the full and compact road.
// Usage: node valley_page_test.mjs <folder with valley_page.html, valley_page.js/.wasm and the meshes>

import { resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "./page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 480, height: 300 } });
  const logs = await openPage(page, url.replace("index.html", "valley_page.html"),
    () => window.valleyState.error || window.valleyState.frames >= 2);
  const state = await page.evaluate(() => window.valleyState);
  if (state.error) throw new Error(`page: ${state.error}\n${logs.join("\n")}`);
  const r = state.result;
  tally.check(r.props_asked === 72 && r.props_loaded === r.props_asked,
    `prop meshes loaded: ${r.props_loaded} of ${r.props_asked}`);
  tally.check(r.renderer_error === "", `shaders: ${r.renderer_error}`);
  tally.check(r.failures.length === 0, `probes: ${r.failures.join("; ")}`);
  tally.check(!logs.some((l) => l.includes("could not be fetched")), "every mesh fetched");
} finally {
  await browser.close();
  server.close();
}
tally.finish();
