// The browser client end to end: a real game server serves the client's folder on its game
// port; headless chromium opens the page there, the page connects back to the same port by the
// address rule, draws the first world frame (probed on a screenshot of the canvas), and the
// server's log shows the player joined.
//
// node client_page_test.mjs <server program> <client folder> <screenshot> [server options...]
//
// The address rule fixes the port (9687), so the server listens on a loopback address of its own
// (127.0.0.N): runs side by side, and a server someone has on 127.0.0.1, do not collide.

import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { launchChromium, Tally } from "../page_harness.mjs";

const [server, folder, shot, ...serverArgs] = process.argv.slice(2);
const SKIP = 77;
if (!server || !existsSync(server)) {
  console.log(`SKIP no native server program at ${server} (build the default preset first)`);
  process.exit(SKIP);
}

// -- A PNG decoder for the screenshot (8-bit RGB or RGBA, not interlaced: what chromium writes).
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 4;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString("latin1", pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("unexpected PNG form");
      channels = data[9] === 6 ? 4 : data[9] === 2 ? 3 : 0;
      if (!channels) throw new Error("unexpected PNG colour type");
    } else if (type === "IDAT") idat.push(data);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels, out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

// -- The server on a loopback address of its own.
function startServer(host, data) {
  const args = ["--server", `--bind=${host}`, "--port=9687", `--data=${data}`, `--web=${folder}`,
                `--stop-file=${join(data, "server.stop")}`, ...serverArgs];
  const child = spawn(server, args, { stdio: ["ignore", "pipe", "pipe"] });
  const s = { child, out: "", err: "", exited: null };
  child.stdout.on("data", (d) => { s.out += d; });
  child.stderr.on("data", (d) => { s.err += d; });
  child.on("exit", (code) => { s.exited = code ?? -1; });
  return s;
}

async function until(cond, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (cond()) return true;
    await new Promise((ok) => setTimeout(ok, 50));
  }
  return cond();
}

const t = new Tally();
const data = mkdtempSync(join(tmpdir(), "korveth-page-"));
let srv = null, host = "";
for (let attempt = 0; attempt < 8 && !srv; attempt++) {
  host = `127.0.0.${2 + Math.floor(Math.random() * 250)}`;
  const s = startServer(host, data);
  await until(() => s.out.includes("KORVETH READY") || s.exited !== null, 10000);
  if (s.out.includes("KORVETH READY")) srv = s;
  else if (s.exited === null) s.child.kill();
}
if (!srv) {
  console.log("FAIL the server did not start");
  process.exit(1);
}

const browser = await launchChromium();
const logs = [];
try {
  const page = await browser.newPage({ viewport: { width: 640, height: 400 } });
  page.on("console", (m) => logs.push(m.text()));
  page.on("pageerror", (e) => logs.push(String(e)));
  const base = `http://${host}:9687`;

  // What the server answers beside the page itself.
  const wasm = await page.request.get(`${base}/korveth.wasm`);
  t.check(wasm.status() === 200 && wasm.headers()["content-type"] === "application/wasm", "korveth.wasm as application/wasm");
  t.check((await page.request.get(`${base}/..%2FCMakeCache.txt`)).status() === 400, "no way out of the folder");
  t.check((await page.request.post(`${base}/`)).status() === 405, "POST refused");

  await page.goto(`${base}/`);
  const world = await page
    .waitForFunction(() => window.VivaVezi && window.VivaVezi.stages.includes("world"), null, { timeout: 120000 })
    .then(() => true, () => false);
  const stages = await page.evaluate(() => (window.VivaVezi ? window.VivaVezi.stages : []));
  t.check(world, `the first world frame is shown (boot stages ${stages.join(",")})`);
  t.check(stages.indexOf("connect") >= 0 && stages.indexOf("connect") < stages.indexOf("world"), "connect comes before world");
  t.check(await page.evaluate(() => document.getElementById("boot").classList.contains("gone")), "the boot screen is gone");

  // A few more frames, then the canvas as shown.
  await page.waitForTimeout(1500);
  const png = await page.locator("#canvas").screenshot();
  writeFileSync(shot, png);
  const img = decodePng(png);
  const colours = new Set();
  let unlike = 0, probes = 0;
  for (let gy = 1; gy < 10; gy++) {
    for (let gx = 1; gx < 10; gx++) {
      const x = Math.floor((img.width * gx) / 10), y = Math.floor((img.height * gy) / 10);
      const i = (y * img.width + x) * 4, r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
      colours.add(`${r >> 3},${g >> 3},${b >> 3}`);
      // The page's background (#1b2430) shows where nothing was drawn.
      if (Math.abs(r - 0x1b) + Math.abs(g - 0x24) + Math.abs(b - 0x30) > 24) unlike++;
      probes++;
    }
  }
  t.check(unlike > probes * 0.8, `the canvas is drawn over (${unlike} of ${probes} probes unlike the page)`);
  t.check(colours.size >= 4, `the world has more than a flat colour (${colours.size} colours)`);

  await until(() => srv.out.includes("JOIN "), 5000);
  t.check(/JOIN room=\d+/.test(srv.out), "the server's log shows the player joined");
  const identity = await page.evaluate(() => window.localStorage.getItem("ksd.tavrik"));
  if (serverArgs.includes("--career")) t.check(/^[0-9a-f]{32}$/.test(identity ?? ""), "the career keeps its identity in ksd.tavrik");
} catch (e) {
  t.check(false, String(e));
} finally {
  await browser.close();
  writeFileSync(join(data, "server.stop"), "");
  await until(() => srv.exited !== null, 5000);
  if (srv.exited === null) srv.child.kill();
  t.check(!/[0-9a-f]{32}/.test(srv.out + srv.err), "no identity in the server's lines");
  if (t.failed) console.log(`server:\n${srv.out}${srv.err}\npage:\n${logs.join("\n")}`);
  rmSync(data, { recursive: true, force: true });
}
t.finish();
