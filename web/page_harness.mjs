// What every browser test shares: a file server for one build folder, Debian's chromium
// started headless under playwright-core, and a pass/fail tally printed the way ctest reads it.

import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { existsSync } from "node:fs";
import { delimiter, extname, join } from "node:path";
import { chromium } from "playwright-core";

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".png": "image/png", ".webp": "image/webp", ".gltf": "model/gltf+json", ".bin": "application/octet-stream",
                ".json": "application/json" };

// The chromium on PATH (users' browsers may live elsewhere than Debian's).
export function findChromium() {
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = join(dir, name);
      if (dir && existsSync(p)) return p;
    }
  }
  return "/usr/bin/chromium";
}

// Serves only the page's own files by name from root; anything else is a 404.
export async function servePage(root) {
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
  return { server, url: `http://127.0.0.1:${server.address().port}/index.html` };
}

// The machines have no internet: background networking stays off. WebGL2 runs in software.
export function launchChromium(extraArgs = []) {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ["--headless=new", "--enable-unsafe-swiftshader", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", ...extraArgs],
  });
}

// Opens url and waits until ready() holds in the page; the page's console is kept for errors.
export async function openPage(page, url, ready) {
  const logs = [];
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push(String(e)));
  await page.goto(url);
  try {
    await page.waitForFunction(ready, null, { timeout: 90000 });
  } catch (e) {
    console.error(logs.join("\n"));
    throw e;
  }
  return logs;
}

export class Tally {
  passed = 0;
  failed = 0;
  check(ok, what) {
    if (ok) this.passed++;
    else {
      this.failed++;
      console.log(`FAIL ${what}`);
    }
  }
  // The closing line ctest's output is judged by, and the exit code.
  finish() {
    console.log(`${this.passed} passed, ${this.failed} failed`);
    process.exit(this.failed ? 1 : 0);
  }
}
