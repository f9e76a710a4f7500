// The web page's figures in headless Chromium on a phone's screen: the bytes transferred, the
// time from navigation to the first frame and to the title's first interactive frame (the
// title shown and the input free), and the first hint's frame; on loopback or over a
// fast-3G-like link, with the CPU as it is or slowed.
//
//   node bench/page_bench.js --page build-web/page [--runs 3] [--cpu 4] [--link fast3g]
//                            [--plain 1] [--hint 1] [--play 1]
//
// --play 1 adds what a player feels once the title is up: the frames a second the page shows
// on the title and in room f4 (whose fire burns all the time), counted as the browser frames in
// which the game's turn ran and took under a stage frame's 33 ms, and the time from a finger
// lifted off the room's left arrow to the first browser frame after the turn that handled it.
// It plays from the title, so it goes in a run without --hint 1.
//
// --plain 1 serves every file as it is (no brotli or gzip), as a server without the page's
// compressed copies would. Needs puppeteer-core (scripts/install-web.sh puts it in
// build-web/deps/node: NODE_PATH=build-web/deps/node/node_modules) and Chromium.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const {serve} = require("../web/serve.js");
const puppeteer = require("puppeteer-core");

const args = {runs: "3", cpu: "1", link: "loopback", plain: "0", hint: "0", play: "0"};
const STAGE = {width: 800, height: 480};
if (args.hint === "1" && args.play === "1") {
  console.error("page_bench: --hint 1 and --play 1 each play from the title: one a run");
  process.exit(2);
}
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const VIEW = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
              isLandscape: true};
// 150 ms each way and 1.6 Mbit/s down, 750 kbit/s up.
const LINKS = {loopback: null,
               fast3g: {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                        uploadThroughput: 0.75e6 / 8}};

async function once(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(VIEW);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", {cacheDisabled: true});
  if (LINKS[args.link]) await cdp.send("Network.emulateNetworkConditions", LINKS[args.link]);
  if (Number(args.cpu) > 1) await cdp.send("Emulation.setCPUThrottlingRate", {rate: Number(args.cpu)});
  let transferred = 0;
  cdp.on("Network.loadingFinished", (e) => { transferred += e.encodedDataLength; });
  await page.goto(url, {waitUntil: "domcontentloaded"});
  // The first frame: the page loop's first turn, which draws it.
  const first = await page.waitForFunction(() => {
    if (window.Module && !Module.benchHooked) {
      Module.benchHooked = true;
      Module.postMainLoop = () => { if (!Module.benchFirst) Module.benchFirst = performance.now(); };
    }
    return window.Module && Module.benchFirst;
  }, {polling: "raf", timeout: 120000});
  const firstMs = await first.jsonValue();
  // The title's first interactive frame, asked of the game between its turns.
  const titleMs = await page.evaluate(() => new Promise((resolve) => {
    const ask = () => Module.sixroomsScript('expect root.label "playpage"\nexpect field Ads.inputLocked false')
                          .then((r) => (r.status === 0 ? resolve(performance.now()) : setTimeout(ask, 10)));
    ask();
  }));
  const row = {transferred, firstMs, titleMs};
  row.roads = await page.evaluate(() => [Module.sixroomsRoadSlices, Module.sixroomsRoadsMade]);
  if (args.hint === "1") {
    // The first hint: the game entered, then the pause screen's hint, its frame timed.
    const r = await page.evaluate(async () => {
      const run = (t) => Module.sixroomsScript(t);
      await run('click play_btn\nwaitfor root.label "instrcutionpage" 5000\nclick next_btns\n' +
                'waitfor root.label "main" 5000\nwaitfor field Ads.inputLocked false 5000\npress pause_btn\nwait 200');
      const turns = [];
      let t = 0;
      Module.preMainLoop = () => { t = performance.now(); };
      Module.postMainLoop = () => { turns.push(performance.now() - t); };
      await run("key H");
      await new Promise((resolve) => setTimeout(resolve, 1500));
      Module.preMainLoop = Module.postMainLoop = null;
      return Math.max(...turns);
    });
    row.hintMs = r;
  }
  if (args.play === "1") Object.assign(row, await play(page));
  await context.close();
  return row;
}

// Frames a second over `ms`: browser frames with a turn of the game in them, and of those the
// ones whose turn fit a stage frame.
function frameRate(page, ms) {
  return page.evaluate((ms) => new Promise((resolve) => {
    let turns = 0, slow = 0, t = 0;
    Module.preMainLoop = () => { t = performance.now(); };
    Module.postMainLoop = () => { ++turns; if (performance.now() - t > 33.3) ++slow; };
    const start = performance.now();
    setTimeout(() => {
      Module.preMainLoop = Module.postMainLoop = null;
      const s = (performance.now() - start) / 1000;
      resolve({shown: turns / s, slow: slow / s});
    }, ms);
  }), ms);
}

async function play(page) {
  const run = async (t) => {
    const r = await page.evaluate((t) => Module.sixroomsScript(t), t);
    if (r.status !== 0) throw new Error("in the page: " + r.errors);
    return r;
  };
  const title = await frameRate(page, 3000);
  await run('click play_btn\nwaitfor root.label "instrcutionpage" 5000\nclick next_btns\n' +
            'waitfor root.label "main" 5000\nwaitfor field Ads.inputLocked false 5000');
  for (const room of ["f1", "f2", "f3", "f4"])
    await run(`click Right_btn\nwaitfor root.label "${room}" 5000\nwaitfor field Ads.inputLocked false 5000`);
  await new Promise((r) => setTimeout(r, 500));
  const room = await frameRate(page, 3000);
  // A tap on the left arrow, timed from the finger's lift to the first browser frame after the
  // turn that saw it: the arrow's fade starts in that turn's drawing.
  const where = (await run("where Left_btn")).output.trim().split(/\s+/).map(Number);
  const view = page.viewport();
  const x = (where[1] * view.width) / STAGE.width, y = (where[2] * view.height) / STAGE.height;
  await page.evaluate(() => {
    window.benchTap = {lifted: 0, handled: 0, shown: 0};
    const canvas = document.getElementById("canvas");
    canvas.addEventListener("touchend", () => { window.benchTap.lifted = performance.now(); },
                            {capture: true, once: true});
    Module.postMainLoop = () => {
      const b = window.benchTap;
      if (b.lifted && !b.handled) {
        b.handled = performance.now();
        requestAnimationFrame((now) => { b.shown = now; Module.postMainLoop = null; });
      }
    };
  });
  await page.touchscreen.tap(x, y);
  await page.waitForFunction(() => window.benchTap.shown, {timeout: 5000});
  const tap = await page.evaluate(() => window.benchTap.shown - window.benchTap.lifted);
  await run('waitfor root.label "f3" 3000');
  return {titleFps: title.shown, titleSlow: title.slow, roomFps: room.shown, roomSlow: room.slow,
          tapMs: tap};
}

async function main() {
  const dir = path.resolve(args.page || "build-web/page");
  const server = await serve(dir, 0, "127.0.0.1", {compressed: args.plain !== "1"});
  const url = `http://127.0.0.1:${server.address().port}/sixrooms.html`;
  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "sixrooms-bench-"));
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args: flags,
                                          userDataDir: profile});
  const rows = [];
  try {
    for (let i = 0; i < Number(args.runs); ++i) {
      const r = await once(browser, url);
      rows.push(r);
      console.log(`run ${i + 1}: ${(r.transferred / 1e6).toFixed(3)} MB transferred, first frame ` +
                  `${r.firstMs.toFixed(0)} ms, title interactive ${r.titleMs.toFixed(0)} ms` +
                  (r.hintMs !== undefined ? `, first hint's longest turn ${r.hintMs.toFixed(1)} ms` : "") +
                  (r.tapMs !== undefined
                       ? `, title ${r.titleFps.toFixed(1)} frames/s (${r.titleSlow.toFixed(1)} over 33 ms), ` +
                         `room f4 ${r.roomFps.toFixed(1)} frames/s (${r.roomSlow.toFixed(1)} over 33 ms), ` +
                         `tap to first change ${r.tapMs.toFixed(0)} ms`
                       : "") +
                  ` (road map: ${JSON.stringify(r.roads)})`);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  const median = (k) => {
    const v = rows.map((r) => r[k]).sort((a, b) => a - b);
    return v[v.length >> 1];
  };
  console.log(`median of ${rows.length} (${args.link}, CPU slowed ${args.cpu}x, ` +
              `${args.plain === "1" ? "uncompressed" : "brotli/gzip"}): ` +
              `${(median("transferred") / 1e6).toFixed(3)} MB, first frame ${median("firstMs").toFixed(0)} ms, ` +
              `title interactive ${median("titleMs").toFixed(0)} ms` +
              (args.hint === "1" ? `, first hint ${median("hintMs").toFixed(1)} ms` : "") +
              (args.play === "1" ? `, title ${median("titleFps").toFixed(1)} frames/s, room f4 ` +
                                   `${median("roomFps").toFixed(1)} frames/s, tap ${median("tapMs").toFixed(0)} ms` : ""));
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
