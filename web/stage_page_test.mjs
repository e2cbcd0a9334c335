// Opens the 3D stage's page in headless chromium (WebGL2 in software) and reads back what the
// page's own probes found in the stage's picture: sky, road, markings, field and a pad.
// Usage: node stage_page_test.mjs <folder with stage_page.html, stage_page.js, stage_page.wasm>

import { join, resolve } from "node:path";
import { Tally, launchChromium, openPage, servePage } from "./page_harness.mjs";

const root = resolve(process.argv[2] ?? ".");
const { server, url } = await servePage(root);
const tally = new Tally();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 320, height: 240 } });
  const logs = await openPage(page, url.replace("index.html", "stage_page.html"),
                              () => window.sceneState.error || window.sceneState.frames >= 3);
  const state = await page.evaluate(() => window.sceneState);
  if (state.error) throw new Error(`page: ${state.error}\n${logs.join("\n")}`);
  const result = await page.evaluate(() => ({
    failures: JSON.parse(UTF8ToString(_stage_page_failures())),
    draws: _stage_page_draw_calls(),
  }));
  await page.screenshot({ path: join(root, "stage_page.png") });
  for (const line of result.failures) tally.check(false, `stage picture: ${line}`);
  tally.check(result.draws > 0, "the stage drew nothing");
} finally {
  await browser.close();
  server.close();
}
tally.finish();
