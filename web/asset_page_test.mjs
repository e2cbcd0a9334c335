// Opens the asset page in headless chromium: the files must arrive before main (the WebP decoded
// by the browser, a damaged one and a missing scene reported and left empty), and the drawn
// textures, scene and sprite must show the colours the page expects.
// Usage: node asset_page_test.mjs <folder with asset_page.html, asset_page.js/.wasm and the files>

import { resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "./page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 128, height: 128 } });
  const logs = await openPage(page, url.replace("index.html", "asset_page.html"),
    () => window.assetState.error || window.assetState.frames >= 2);
  const state = await page.evaluate(() => window.assetState);
  if (state.error) throw new Error(`page: ${state.error}\n${logs.join("\n")}`);
  const r = state.result;
  tally.check(r.png.join() === "2,2", `PNG decoded in the module: ${r.png}`);
  tally.check(r.webp.join() === "2,2", `WebP decoded by the browser: ${r.webp}`);
  tally.check(r.broken_empty, "a damaged WebP gives an empty picture");
  tally.check(logs.some((l) => l.includes("broken.webp")), "the damaged WebP is reported");
  tally.check(r.scene_ok && r.scene_children === 2 && r.first_child === "Tri",
    `the scene: ok ${r.scene_ok}, ${r.scene_children} children, first ${r.first_child}`);
  tally.check(r.uv2 && Math.abs(r.uv2[0] - 0.5) < 1e-6 && Math.abs(r.uv2[1] - 0.25) < 1e-6, `second uv set: ${r.uv2}`);
  tally.check(!r.missing_ok && r.missing_children === 0, "a missing scene is an empty node");
  tally.check(logs.some((l) => l.includes("missing.gltf")), "the missing scene is reported");
  for (const p of r.probes) {
    const err = Math.max(...p.want.map((w, i) => Math.abs(w - p.got[i])));
    tally.check(err <= 6, `${p.name}: got (${p.got}) want (${p.want})`);
  }
} finally {
  await browser.close();
  server.close();
}
tally.finish();
