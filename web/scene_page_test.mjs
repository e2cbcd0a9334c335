// Opens the 3D check scene's page in headless chromium, reads the canvas pixels back through the
// page and compares them with the colours the scene expects; small stages drawn straight into the
// canvas before the first frame report their own checks.
// Usage: node scene_page_test.mjs <folder with index.html, scene_page.js, scene_page.wasm>

import { join, resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "./page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 640, height: 240 } });
  const logs = await openPage(page, url, () => window.sceneState.error || window.sceneState.frames >= 3);
  const state = await page.evaluate(() => window.sceneState);
  if (state.error) throw new Error(`page: ${state.error}\n${logs.join("\n")}`);

  const result = await page.evaluate(() => {
    const probes = JSON.parse(UTF8ToString(_scene_probes()));
    for (const p of probes) {
      const v = _scene_pixel(p.view, p.x, p.y) >>> 0;
      p.got = [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255];
    }
    return { probes, native: JSON.parse(UTF8ToString(_scene_failures())), renderer: UTF8ToString(_scene_renderer()),
             stages: JSON.parse(UTF8ToString(_stage_failures())) };
  });
  await page.screenshot({ path: join(root, "scene_page.png") });
  console.log(`renderer: ${result.renderer}`);
  for (const p of result.probes) {
    const want = [p.r, p.g, p.b];
    const err = Math.max(...want.map((w, i) => Math.abs(w - p.got[i])));
    tally.check(err <= p.tolerance, `${p.name} at (${p.x}, ${p.y}) view ${p.view}: got (${p.got}) want (${want})`);
  }
  for (const line of result.native) tally.check(false, `off-screen read-back: ${line}`);
  for (const line of result.stages) tally.check(false, `stages drawn into the canvas: ${line}`);
  tally.check(result.probes.length >= 10, "too few probes");
} finally {
  await browser.close();
  server.close();
}
tally.finish();
