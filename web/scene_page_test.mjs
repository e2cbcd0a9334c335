// Opens the 3D check scene's page in headless chromium, reads the canvas pixels back through the
// page and compares them with the colours the scene expects.
// Usage: node scene_page_test.mjs <folder with index.html, scene_page.js, scene_page.wasm>

import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { delimiter, extname, join, resolve } from "node:path";
import { chromium } from "playwright-core";

const root = resolve(process.argv[2] ?? ".");
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm" };

function findChromium() {
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  return "/usr/bin/chromium";
}

// Serves only the page's own files by name; anything else is a 404.
const server = createServer(async (req, res) => {
  const name = new URL(req.url, "http://localhost").pathname.replace(/^\/+/, "") || "index.html";
  if (!/^[\w.-]+$/.test(name) || !TYPES[extname(name)]) {
    res.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(join(root, name));
    res.writeHead(200, { "Content-Type": TYPES[extname(name)] }).end(body);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

let failed = 0;
let passed = 0;
const browser = await chromium.launch({
  executablePath: findChromium(),
  headless: true,
  args: ["--headless=new", "--enable-unsafe-swiftshader", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--no-first-run"],
});
try {
  const page = await browser.newPage({ viewport: { width: 640, height: 240 } });
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push(String(e)));
  await page.goto(url);
  try {
    await page.waitForFunction(() => window.sceneState.error || window.sceneState.frames >= 3, null, { timeout: 90000 });
  } catch (e) {
    console.error(logs.join("\n"));
    throw e;
  }
  const state = await page.evaluate(() => window.sceneState);
  if (state.error) throw new Error(`page: ${state.error}\n${logs.join("\n")}`);

  const result = await page.evaluate(() => {
    const probes = JSON.parse(UTF8ToString(_scene_probes()));
    for (const p of probes) {
      const v = _scene_pixel(p.view, p.x, p.y) >>> 0;
      p.got = [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255];
    }
    return { probes, native: JSON.parse(UTF8ToString(_scene_failures())), renderer: UTF8ToString(_scene_renderer()) };
  });
  await page.screenshot({ path: join(root, "scene_page.png") });
  console.log(`renderer: ${result.renderer}`);
  for (const p of result.probes) {
    const want = [p.r, p.g, p.b];
    const err = Math.max(...want.map((w, i) => Math.abs(w - p.got[i])));
    if (err <= p.tolerance) {
      passed++;
    } else {
      failed++;
      console.log(`FAIL ${p.name} at (${p.x}, ${p.y}) view ${p.view}: got (${p.got}) want (${want})`);
    }
  }
  for (const line of result.native) {
    failed++;
    console.log(`FAIL off-screen read-back: ${line}`);
  }
  if (result.probes.length < 10) {
    failed++;
    console.log("FAIL too few probes");
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
