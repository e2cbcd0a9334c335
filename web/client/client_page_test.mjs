// The browser client end to end: a real game server serves the client's folder on its game
// port; headless chromium opens the page there, the page connects back to the same port by the
// address rule, draws the first world frame (probed on a screenshot of the canvas), and the
// server's log shows the player joined.
//
// node client_page_test.mjs <server program> <client folder> <screenshot> [--watch=PROGRAM] [--garage]
//                           [--hunt] [--range] [server options...]
//
// The plain run also reads the first-frame readout: the page's file loading time ("Файлы") where
// the room number stands afterwards.
//
// With --hunt, the page asks for the chase scene: it plays offline under the hunt layer (the
// wanted board drawn at its place), and R replays it.
//
// With --range, the page asks for a shooting-range demo: the range opens over the world, tells
// the page's screen button to hide, and its two lanes are drawn under the range screen.
//
// With --garage, the page's player is given coins between two runs of the server (the identity
// stays in the page's own storage), and G, 1, H buy the engine upgrade and hire a rider: the
// profile file shows both.
//
// With --watch= (the native road_watch), a parked watcher shares the page's room, and the page is
// driven by the keyboard: the page's car must move along the road in the watcher's snapshots.
//
// The address rule fixes the port (9687), so the server listens on a loopback address of its own
// (127.0.0.N): runs side by side, and a server someone has on 127.0.0.1, do not collide.

import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";
import { launchChromium, Tally } from "../page_harness.mjs";

const [server, folder, shot, ...rest] = process.argv.slice(2);
const watcher = rest.find((a) => a.startsWith("--watch="))?.slice(8);
const garage = rest.includes("--garage");
const hunt = rest.includes("--hunt");
const range = rest.includes("--range");
const OWN = ["--garage", "--hunt", "--range"];
const serverArgs = rest.filter((a) => !a.startsWith("--watch=") && !OWN.includes(a));
if (watcher || garage) serverArgs.push("--rooms=1");
const SKIP = 77;
for (const program of [server, watcher]) {
  if (program !== watcher ? !program || !existsSync(program) : program !== undefined && !existsSync(program)) {
    console.log(`SKIP no native program at ${program} (build the default preset first)`);
    process.exit(SKIP);
  }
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

// The pixels of a box (fractions of the image) that pass test(r, g, b), as a mask (for comparing
// two pictures of one place).
function mask(img, box, test) {
  const out = [];
  for (let y = Math.floor(box.y0 * img.height); y < Math.floor(box.y1 * img.height); y++)
    for (let x = Math.floor(box.x0 * img.width); x < Math.floor(box.x1 * img.width); x++) {
      const i = (y * img.width + x) * 4;
      out.push(test(img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]) ? 1 : 0);
    }
  return out;
}
// The share of a box's pixels that pass test.
function share(img, box, test) {
  const m = mask(img, box, test);
  return m.length ? m.reduce((a, v) => a + v, 0) / m.length : 0;
}
// Near a colour given as 0xRRGGBB, by the sum of the channels' differences.
const near = (hex, within) => (r, g, b) =>
  Math.abs(r - (hex >> 16)) + Math.abs(g - ((hex >> 8) & 255)) + Math.abs(b - (hex & 255)) <= within;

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

// The orderly shutdown through the stop file; false when it did not end in time.
async function stopServer(s) {
  writeFileSync(join(data, "server.stop"), "");
  const ended = await until(() => s.exited !== null, 10000);
  rmSync(join(data, "server.stop"), { force: true });
  return ended;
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
let srv = null, host = "", earlier = "";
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

// The watcher's lines: the cars of the other players by snapshot.
function startWatcher() {
  const child = spawn(watcher, [host, "9687", "60"], { stdio: ["ignore", "pipe", "pipe"] });
  const w = { child, out: "", exited: null };
  child.stdout.on("data", (d) => { w.out += d; });
  child.on("exit", (code) => { w.exited = code ?? -1; });
  return w;
}
function carLines(w) {
  const cars = [];
  const line = /^CAR tick=(\d+) slot=(\d+) park=(\d) d=(-?[\d.]+) x=(-?[\d.]+) speed=([\d.]+) kind=(\d+) engine=(\d) crew=(\d)$/gm;
  for (const m of w.out.matchAll(line))
    cars.push({ tick: +m[1], slot: +m[2], park: m[3] === "1", d: +m[4], x: +m[5], speed: +m[6],
                kind: +m[7], engine: +m[8], crew: +m[9] });
  return cars;
}

// The road's half width, the snapshots' tick rate, the test driver's speed (m/s), and the keys that steer toward either side of it.
const ROAD_HALF = 8.2, TICK_HZ = 30, CRUISE = 16;
const STEER_TO_LOWER_X = "ArrowLeft", STEER_TO_HIGHER_X = "ArrowRight";

// The garage run starts its watcher once the player has its coins.
let watch = null;
if (watcher && !garage) {
  watch = startWatcher();
  await until(() => watch.out.includes("JOINED") || watch.exited !== null, 10000);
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

  // True once the page shows its first world frame.
  const reachWorld = () => page
    .waitForFunction(() => window.VivaVezi && window.VivaVezi.stages.includes("world"), null, { timeout: 120000 })
    .then(() => true, () => false);
  // The plain page run is a touch page (it has RuvoVaruda): the stage reports its render size to it.
  const touchPage = !watcher && !garage && !hunt && !range && !serverArgs.includes("--career");
  if (touchPage)
    await page.addInitScript(() => {
      window.RuvoVaruda = { warmStart: false, sizes: [], nativeSize(...a) { this.sizes.push(a); } };
    });
  if (range)
    await page.addInitScript(() => {
      window.screenCalls = [];
      window.vudaScreen = { place: (...a) => window.screenCalls.push(["place", ...a]),
                            hide: () => window.screenCalls.push(["hide"]) };
    });
  await page.goto(`${base}/${hunt ? "?hunt=chase" : range ? "?demo=4,0,4,0" : ""}`);
  const world = await reachWorld();
  const shownAt = Date.now();
  const stages = await page.evaluate(() => (window.VivaVezi ? window.VivaVezi.stages : []));
  t.check(world, `the first world frame is shown (boot stages ${stages.join(",")})`);
  t.check(stages.indexOf("connect") >= 0 && stages.indexOf("connect") < stages.indexOf("world"), "connect comes before world");
  t.check(await page.evaluate(() => document.getElementById("boot").classList.contains("gone")), "the boot screen is gone");

  if (touchPage) {
    const sizes = await page.evaluate(() => window.RuvoVaruda.sizes);
    t.check(sizes.length >= 1 && sizes.every((a) => a.length === 3 && a.every((v) => typeof v === "boolean")),
      `the stage tells the touch page its render size as three truth values (${JSON.stringify(sizes)})`);
    t.check(sizes.length >= 1 && sizes[0][0] === false, "a touch page starts below the native size (automatic level 2)");
  }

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

  if (touchPage) {
    // The first-frame readout: the file loading time for 6.5 s, then the room number in its
    // place. The page keeps the time as a number the client reads.
    const loaded = await page.evaluate(() => window.VivaVezi.times.loaded);
    t.check(typeof loaded === "number" && loaded > 0, `the page keeps its file loading time (${loaded})`);
    // The status box's left text at 640 × 400 (design 1280 × 800: x 970..1080, y 90..129).
    const readout = { x0: 970 / 1280, x1: 1080 / 1280, y0: 90 / 800, y1: 129 / 800 };
    const bright = (r, g, b) => r > 200 && g > 200 && b > 190;
    const early = mask(img, readout, bright);
    await page.waitForTimeout(Math.max(0, shownAt + 8000 - Date.now()));
    const laterPng = await page.locator("#canvas").screenshot();
    writeFileSync(shot.replace(/\.png$/, "_later.png"), laterPng);
    const later = mask(decodePng(laterPng), readout, bright);
    const inked = early.reduce((a, v) => a + v, 0), changed = early.filter((v, i) => v !== later[i]).length;
    console.log(`readout: ${inked} bright pixels on the first frame, ${changed} changed after`);
    t.check(inked > 20 && changed > inked / 4,
      `the first frame's readout (the files' time) differs from the room number after it (${changed} of ${inked} pixels)`);
  }

  if (hunt) {
    // The hunt layer: the wanted board (design 18..277 × 109.., dark blue under a lime heading)
    // on the left, with the chase scene's three leaders.
    const board = { x0: 26 / 1280, x1: 270 / 1280, y0: 150 / 800, y1: 250 / 800 };
    const heading = { x0: 24 / 1280, x1: 140 / 1280, y0: 116 / 800, y1: 142 / 800 };
    const dark = share(img, board, near(0x081831, 60)), lime = share(img, heading, near(0xffce39, 90));
    console.log(`hunt layer: ${dark.toFixed(2)} of the board dark blue, ${lime.toFixed(3)} of its heading lime`);
    t.check(dark > 0.4 && lime > 0.03, `the wanted board is drawn (${dark.toFixed(2)} board, ${lime.toFixed(3)} heading)`);
    const scenes = () => logs.filter((l) => l === "HUNT chase").length;
    t.check(scenes() === 1, `the chase scene starts (${logs.filter((l) => l.startsWith("HUNT")).join(", ")})`);
    await page.locator("#canvas").click();
    await page.keyboard.down("r");
    await page.waitForTimeout(300);
    await page.keyboard.up("r");
    t.check(await until(() => scenes() === 2, 5000), `R replays the scene (${scenes()} starts)`);
  }

  if (range) {
    // The range opens after the first drawn frame: the page's screen button hides, and the
    // lanes (blue-grey floors on a dark apron) stand in the left windows.
    const hidden = await page.waitForFunction(() => window.screenCalls.some((c) => c[0] === "hide"), null, { timeout: 10000 })
        .then(() => true, () => false);
    t.check(hidden, `vudaScreen.hide is called when the range opens (${JSON.stringify(await page.evaluate(() => window.screenCalls))})`);
    await page.waitForTimeout(2000);
    const rangePng = await page.locator("#canvas").screenshot();
    writeFileSync(shot.replace(/\.png$/, "_range.png"), rangePng);
    // Lane 0's window: its floor (293f54 in the stage's light) over most of it, the apron
    // (101f32) at its edges.
    const lanes = decodePng(rangePng), window0 = { x0: 0.02, x1: 0.6, y0: 0.3, y1: 0.55 };
    const floor = share(lanes, window0, near(0x334e6a, 30)), apron = share(lanes, window0, near(0x162840, 30));
    console.log(`range: ${floor.toFixed(2)} of lane 0's window floor, ${apron.toFixed(3)} apron`);
    t.check(floor > 0.3 && apron > 0.02, `the range's lanes are drawn (${floor.toFixed(2)} floor, ${apron.toFixed(3)} apron)`);
  }

  if (!hunt) {
    await until(() => srv.out.includes("JOIN "), 5000);
    t.check(/JOIN room=\d+/.test(srv.out), "the server's log shows the player joined");
  }
  const identity = await page.evaluate(() => window.localStorage.getItem("ksd.tavrik"));
  if (serverArgs.includes("--career")) t.check(/^[0-9a-f]{32}$/.test(identity ?? ""), "the career keeps its identity in ksd.tavrik");

  if (serverArgs.includes("--career")) {
    // A page that offers the Android app is told where to lay its offer: left of the wallet, as
    // fractions of the canvas, once per change. At 640 × 400 the design bounds are 1280 × 800 and
    // the mouse layout's bar is 54 high: the box is (708, 18, 254, 54).
    await page.addInitScript(() => {
      window.androidBoxes = [];
      window.VudaAccount = { androidReady: true, layoutAndroid: (...box) => window.androidBoxes.push(box) };
    });
    await page.reload();
    t.check(await reachWorld(), "the page offering the Android app shows the world");
    await page.waitForTimeout(1000);
    const boxes = await page.evaluate(() => window.androidBoxes);
    const want = [708 / 1280, 18 / 800, 254 / 1280, 54 / 800];
    const same = (a, b) => a.length === 4 && a.every((v, i) => Math.abs(v - b[i]) < 1e-6);
    const last = boxes[boxes.length - 1] ?? [];
    t.check(same(last, want), `layoutAndroid has the offer box (${JSON.stringify(boxes)})`);
    t.check(boxes.every((b, i) => i === 0 || !same(b, boxes[i - 1])), "an unchanged box is not sent again");
  }

  if (garage) {
    // The page's player gets coins and a four-seat sedan (kind 4, so a rider can be hired) while
    // the server is down; the page comes back with its stored identity and buys through the HUD.
    t.check(await stopServer(srv), "the server stops through its stop file");
    const pilots = () => readdirSync(data).filter((n) => /^pilot_[0-9a-f]{32}\.json$/.test(n));
    const files = pilots();
    t.check(files.length === 1, `one player's profile file after the first visit (${files.length})`);
    const file = join(data, files[0] ?? "missing");
    const seeded = JSON.parse(readFileSync(file, "utf8"));
    Object.assign(seeded, { starter: 4, selected: 4, slot: 0, coins: 50000, crew: [0, 0, 0, 0],
                            parts: [[0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0]] });
    writeFileSync(file, JSON.stringify(seeded));
    earlier += srv.out + srv.err;
    srv = startServer(host, data);
    await until(() => srv.out.includes("KORVETH READY") || srv.exited !== null, 10000);
    t.check(srv.out.includes("KORVETH READY"), "the server starts again on the same address");

    if (watcher) {
      watch = startWatcher();
      await until(() => watch.out.includes("JOINED") || watch.exited !== null, 10000);
      t.check(watch.exited === null && watch.out.includes("JOINED"), "the watcher shares the room");
    }
    await page.reload();
    const back = await reachWorld();
    t.check(back && (await until(() => srv.out.includes("JOIN "), 10000)), "the page joins the server again");
    await page.waitForTimeout(1500);
    await page.locator("#canvas").click();
    await page.keyboard.press("g");
    await page.waitForTimeout(1000);
    await page.keyboard.press("1");
    await page.waitForTimeout(400);
    await page.keyboard.press("h");
    await page.waitForTimeout(1500);
    writeFileSync(shot.replace(/\.png$/, "_garage.png"), await page.locator("#canvas").screenshot());

    // Later snapshots show the page's car upgraded and manned.
    if (watch) {
      const bought = (c) => c.kind === 4 && c.engine === 1 && c.crew === 1;
      await until(() => carLines(watch).some(bought), 5000);
      const cars = carLines(watch), last = cars[cars.length - 1];
      t.check(last !== undefined && bought(last), `the watcher sees the upgrade and the rider (${JSON.stringify(last)})`);
    }

    // The purchases are saved as they are made; the file read once the server has stopped.
    t.check(await stopServer(srv), "the server stops after the purchase");
    t.check(pilots().length === (watch ? 2 : 1), "the page came back as the same player");
    const saved = JSON.parse(readFileSync(file, "utf8"));
    t.check(saved.starter === 4 && saved.slot === 0, "the seeded car is still the one in use");
    t.check(saved.parts?.[0]?.[0] === 1, `the engine upgrade is bought (parts ${JSON.stringify(saved.parts?.[0])})`);
    t.check(saved.crew?.[0] === 1, `a rider is hired (crew ${JSON.stringify(saved.crew)})`);
    t.check(saved.coins < 50000 && saved.coins > 0, `both are paid for (${saved.coins} coins left)`);
  }

  if (watch && !garage) {
    // The keyboard on the page: the gas held for a few seconds, the car seen from the watcher.
    t.check(watch.exited === null && watch.out.includes("JOINED"), "the watcher shares the room");
    await page.locator("#canvas").click();
    await until(() => carLines(watch).length > 0, 5000);
    const before = carLines(watch);
    const start = before.length ? before[before.length - 1] : null;
    t.check(start !== null, "the watcher sees the page's car");
    // The gas held up to a cruising speed; the arrow keys steer back toward the road's middle by
    // the offset the watcher last saw, as a player keeps to the road.
    let held = null, gas = false, offRoad = 0;
    const driveEnd = Date.now() + 4000;
    while (Date.now() < driveEnd) {
      const cars = carLines(watch).filter((c) => c.slot === start?.slot);
      const last = cars[cars.length - 1], prev = cars[cars.length - 2];
      const x = last ? last.x : 0;
      if (Math.abs(x) > 1.5 * ROAD_HALF) offRoad++;
      // Where the car will be in a moment: the offset plus its drift, so the steering does not
      // swing past the middle.
      const drift = last && prev && last.tick > prev.tick ? ((last.x - prev.x) * TICK_HZ) / (last.tick - prev.tick) : 0;
      const ahead = x + 1.6 * drift;
      const want = ahead > 0.8 ? STEER_TO_LOWER_X : ahead < -0.8 ? STEER_TO_HIGHER_X : null;
      const push = !last || last.speed < CRUISE;
      if (push !== gas) {
        await (push ? page.keyboard.down("ArrowUp") : page.keyboard.up("ArrowUp"));
        gas = push;
      }
      if (want !== held) {
        if (held) await page.keyboard.up(held);
        if (want) await page.keyboard.down(want);
        held = want;
      }
      await page.waitForTimeout(60);
    }
    const shotDrive = shot.replace(/\.png$/, "_drive.png");
    writeFileSync(shotDrive, await page.locator("#canvas").screenshot());
    if (held) await page.keyboard.up(held);
    if (gas) await page.keyboard.up("ArrowUp");
    const after = carLines(watch).filter((c) => start && c.slot === start.slot && c.tick > start.tick);
    const end = after.length ? after[after.length - 1] : null;
    const gained = start && end ? end.d - start.d : 0;
    const fastest = Math.max(0, ...after.map((c) => c.speed));
    t.check(gained > 20, `the gas moves the page's car along the road (${gained.toFixed(1)} m)`);
    t.check(fastest > 10, `the car picks up speed (${fastest.toFixed(1)} m/s at most)`);
    // Both steering keys reach the car: it is brought across the road's middle and back again,
    // and kept near the road (the verge beside it included), the snapshots' lag allowing.
    let crossings = 0;
    for (let i = 1; i < after.length; i++) if (Math.sign(after[i].x) !== Math.sign(after[i - 1].x)) crossings++;
    t.check(crossings >= 2, `the car is steered across the middle both ways (${crossings} crossings)`);
    t.check(offRoad === 0, `the steered car keeps near the road (${offRoad} looks farther)`);
    console.log(`drive: ${after.length} snapshots, ${gained.toFixed(1)} m along the road, ${fastest.toFixed(1)} m/s at most`);
  }
} catch (e) {
  t.check(false, String(e));
} finally {
  await browser.close();
  if (watch && watch.exited === null) watch.child.kill();
  writeFileSync(join(data, "server.stop"), "");
  await until(() => srv.exited !== null, 5000);
  if (srv.exited === null) srv.child.kill();
  t.check(!/[0-9a-f]{32}/.test(earlier + srv.out + srv.err), "no identity in the server's lines");
  if (t.failed) console.log(`server:\n${earlier}${srv.out}${srv.err}\npage:\n${logs.join("\n")}`);
  if (process.env.KORVETH_WATCH_DUMP && watch) writeFileSync(process.env.KORVETH_WATCH_DUMP, watch.out);
  if (t.failed && watch) console.log(`watcher (last lines):\n${watch.out.split("\n").slice(-20).join("\n")}`);
  rmSync(data, { recursive: true, force: true });
}
t.finish();
