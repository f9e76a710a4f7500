// The web page on a phone: headless Chromium with a 390 x 844 screen held in landscape and touch
// on. Checks the server's compressed copies; the title's snow and slide show; plays a new game
// with real touch events (the sound from the first tap, the dragged copy above the finger),
// checks the stage fills the screen and the page neither scrolls nor zooms, saves into
// IndexedDB, reloads and continues; the turn card over a held game, a stall without a burst,
// the sound switch, the keep-the-shape switch with taps through the bars; a reload with the
// network off from the service worker's files; the whole game through the page's script entry
// point with no console error; the loading bar over a slow link and the messages of a start
// that fails. Screenshots go to --out; the figures (download size, time to the title, frame
// times) are printed.
//
//   node phone_test.js --page DIR --out DIR --scripts DIR
//
// Exits 0 when every check holds, 1 on the first that does not, and 77 (skipped) when Chromium
// or puppeteer-core is not installed (scripts/install-web.sh installs both).
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const {serve} = require("../serve.js");

const SKIP = 77;
const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].slice(2)] = process.argv[i + 1];
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  console.log("skipped: puppeteer-core is not installed (scripts/install-web.sh)");
  process.exit(SKIP);
}
if (!fs.existsSync(chromium)) {
  console.log(`skipped: no Chromium at ${chromium} (scripts/install-web.sh, or set CHROMIUM)`);
  process.exit(SKIP);
}

// A phone held in landscape: 844 x 390 page pixels, three device pixels to each.
// The canvas draws two pixels to a page pixel at most (web/page.js).
const CANVAS_RATIO = 2;
const VIEW = {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
              isLandscape: true};
const STAGE = {width: 800, height: 480};
const PHONE_AGENT = "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 " +
                    "(KHTML, like Gecko) Chrome/130.0.0.0 Mobile Safari/537.36";
const PHONE_HINTS = {brands: [{brand: "Chromium", version: "130"}], fullVersion: "130.0.0.0",
                     platform: "Android", platformVersion: "14", architecture: "arm",
                     bitness: "64", model: "Pixel 8", mobile: true};

let shotCount = 0;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
function check(ok, what) {
  if (!ok) throw new Error("check failed: " + what);
  console.log("ok: " + what);
}

class Phone {
  constructor(page, out) {
    this.page = page;
    this.out = out;
  }
  // Runs automation lines in the page; resolves with the result, status 0 or 1.
  run(text) {
    return this.page.evaluate((t) => Module.sixroomsScript(t), text);
  }
  async expect(text) {
    const r = await this.run(text);
    if (r.status !== 0) throw new Error(`in the page: ${text}\n${r.errors}`);
    return r.output;
  }
  // Waits, on the real clock, until the lines hold.
  async waitFor(text, ms) {
    const end = Date.now() + ms;
    let last;
    for (;;) {
      last = await this.run(text);
      if (last.status === 0) return;
      if (Date.now() > end) throw new Error(`not within ${ms} ms: ${text}\n${last.errors}`);
      await sleep(50);
    }
  }
  // Where an object of the stage shows on the page, in page pixels.
  // The stage's place on the page: all of it, stretched, or whole at its shape between bars
  // (the keep-the-shape switch), as the game places it.
  place() {
    if (!this.keepShape) return {x: 0, y: 0, w: VIEW.width, h: VIEW.height};
    const k = Math.min(VIEW.width / STAGE.width, VIEW.height / STAGE.height);
    const w = STAGE.width * k, h = STAGE.height * k;
    return {x: (VIEW.width - w) / 2, y: (VIEW.height - h) / 2, w, h};
  }
  async at(target) {
    const out = await this.expect("where " + target);
    const [, x, y] = out.trim().split(/\s+/).map(Number);
    const p = this.place();
    return {x: p.x + (x * p.w) / STAGE.width, y: p.y + (y * p.h) / STAGE.height};
  }
  async tap(target) {
    const p = await this.at(target);
    await this.page.touchscreen.tap(p.x, p.y);
  }
  // The page as shown, in device pixels, read back in the page itself: counts of the pixels of
  // a box of the stage (stage units) for which `test(r, g, b)` (the source of a function) holds,
  // in each of two pictures taken `apartMs` apart, and of those where it holds in one only.
  async pixels(box, test, apartMs = 0) {
    const p = this.place();
    return this.pixelsOnPage({x: p.x + box.x * p.w / STAGE.width, y: p.y + box.y * p.h / STAGE.height,
                              w: box.w * p.w / STAGE.width, h: box.h * p.h / STAGE.height},
                             test, apartMs);
  }
  // The same for a box of the page, in page pixels; `total` is the number of pixels in it.
  async pixelsOnPage(box, test, apartMs = 0) {
    const shots = [await this.page.screenshot({encoding: "base64"})];
    if (apartMs) {
      await sleep(apartMs);
      shots.push(await this.page.screenshot({encoding: "base64"}));
    }
    const k = this.page.viewport().deviceScaleFactor;
    const area = {x: Math.round(box.x * k), y: Math.round(box.y * k), w: Math.round(box.w * k),
                  h: Math.round(box.h * k)};
    return this.page.evaluate(async (shots, area, test) => {
      const holds = new Function("r", "g", "b", "return (" + test + ")(r, g, b);");
      const read = async (png) => {
        const image = new Image();
        image.src = "data:image/png;base64," + png;
        await image.decode();
        const c = document.createElement("canvas");
        c.width = area.w, c.height = area.h;
        const g = c.getContext("2d");
        g.drawImage(image, -area.x, -area.y);
        const d = g.getImageData(0, 0, area.w, area.h).data;
        const out = new Uint8Array(area.w * area.h);
        for (let i = 0; i < out.length; ++i) out[i] = holds(d[4 * i], d[4 * i + 1], d[4 * i + 2]) ? 1 : 0;
        return out;
      };
      const maps = [];
      for (const png of shots) maps.push(await read(png));
      const count = (m) => m.reduce((a, b) => a + b, 0);
      let changed = 0;
      if (maps.length > 1) for (let i = 0; i < maps[0].length; ++i) changed += maps[0][i] !== maps[1][i];
      return {first: count(maps[0]), second: maps[1] ? count(maps[1]) : 0, changed,
              total: area.w * area.h};
    }, shots, area, test.toString());
  }
  async shot(name) {
    const file = path.join(this.out, `${String(++shotCount).padStart(2, "0")}-${name}.png`);
    await this.page.screenshot({path: file});
    console.log("screenshot: " + file);
  }
}

// Every error the page's console shows, from every page opened: the test fails on any.
const consoleErrors = [];

// `languages`: the browser's preferred languages, when the test sets them.
async function openPhone(context, url, out, languages) {
  const page = await context.newPage();
  if (languages)
    await page.evaluateOnNewDocument((list) => {
      Object.defineProperty(navigator, "languages", {get: () => list});
    }, languages);
  page.on("pageerror", (e) => {
    consoleErrors.push("page error: " + e.message);
    console.log("page error: " + e.message);
  });
  page.on("console", (m) => {
    if (m.type() === "error" && !/WebGL|GPU stall/.test(m.text())) {
      consoleErrors.push(m.text());
      console.log("page: " + m.text());
    }
  });
  await page.setUserAgent(PHONE_AGENT, PHONE_HINTS);
  await page.setViewport(VIEW);
  const phone = new Phone(page, out);
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});
  phone.startMs = Date.now() - started;
  phone.started = started;
  return phone;
}

function sizes(dir) {
  let raw = 0, gz = 0, br = 0;
  const rows = [];
  for (const name of ["sixrooms.html", "sixrooms.js", "sixrooms.wasm", "sixrooms.data"]) {
    const bytes = fs.readFileSync(path.join(dir, name));
    const g = zlib.gzipSync(bytes, {level: 9}).length;
    const b = zlib.brotliCompressSync(bytes).length;
    raw += bytes.length, gz += g, br += b;
    rows.push(`  ${name.padEnd(14)} ${bytes.length} bytes, gzip ${g}, brotli ${b}`);
  }
  rows.push(`  ${"all".padEnd(14)} ${raw} bytes, gzip ${gz}, brotli ${br}`);
  return rows.join("\n");
}

// Turn times of the page's loop (the game's work and its drawing calls), and the intervals
// between the browser's frames (that work plus the browser's own compositing), while `action`
// runs and for `ms` after it.
async function frameTimes(phone, action, ms) {
  await phone.page.evaluate(() => {
    window.turns = [];
    window.frames = [];
    let t = 0;
    Module.preMainLoop = () => { t = performance.now(); };
    Module.postMainLoop = () => { window.turns.push(performance.now() - t); };
    const tick = (now) => {
      if (!window.frames) return;
      window.frames.push(now);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await action();
  await sleep(ms);
  const [turns, frames] = await phone.page.evaluate(() => {
    Module.preMainLoop = Module.postMainLoop = null;
    const f = window.frames;
    window.frames = null;
    return [window.turns, f.slice(1).map((x, i) => x - f[i])];
  });
  const summary = (list) => {
    const sorted = [...list].sort((a, b) => a - b);
    const mean = list.reduce((a, b) => a + b, 0) / Math.max(1, list.length);
    return `mean ${mean.toFixed(1)} ms, median ${sorted[sorted.length >> 1].toFixed(1)} ms, ` +
           `slowest ${sorted[sorted.length - 1].toFixed(1)} ms`;
  };
  return `${turns.length} turns: ${summary(turns)}; browser frames: ${summary(frames)}`;
}

async function pictureCosts(phone) {
  const s = await phone.page.evaluate(() => Module.sixroomsPictures.stats);
  return `${s.decoded} SVG pictures decoded, ${(s.decodeMs / Math.max(1, s.decoded)).toFixed(1)} ms ` +
         `from start to ready on average (slowest ${s.decodeMaxMs.toFixed(1)} ms); ${s.rasterised} rasterised, ` +
         `${(s.rasterMs / Math.max(1, s.rasterised)).toFixed(1)} ms each on average (slowest ` +
         `${s.rasterMaxMs.toFixed(1)} ms), ${(s.rasterPixels / 1e6).toFixed(1)} megapixels in all`;
}

async function main() {
  const dir = path.resolve(args.page || ".");
  const out = path.resolve(args.out || "web-test");
  if (!fs.existsSync(path.join(dir, "sixrooms.html"))) throw new Error(`no built page in ${dir}`);
  fs.rmSync(out, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  const server = await serve(dir, 0, "127.0.0.1");
  const url = `http://127.0.0.1:${server.address().port}/sixrooms.html`;
  // The server sends the compressed copy a browser takes, named in Content-Encoding.
  const get = (name, accept) => new Promise((resolve, reject) => {
    http.get(`http://127.0.0.1:${server.address().port}/${name}`,
             {headers: accept ? {"Accept-Encoding": accept} : {}}, (res) => {
      let length = 0;
      res.on("data", (d) => { length += d.length; });
      res.on("end", () => resolve({encoding: res.headers["content-encoding"], type: res.headers["content-type"],
                                   vary: res.headers["vary"], length}));
    }).on("error", reject);
  });
  const size = (f) => fs.statSync(path.join(dir, f)).size;
  for (const [accept, encoding, suffix] of [["gzip, deflate, br", "br", ".br"], ["gzip", "gzip", ".gz"],
                                            ["br;q=0, gzip", "gzip", ".gz"], ["", undefined, ""]]) {
    const r = await get("sixrooms.wasm", accept);
    check(r.encoding === encoding && r.length === size("sixrooms.wasm" + suffix) &&
          r.type === "application/wasm" && r.vary === "Accept-Encoding",
          `asked with "${accept}", the program comes ${encoding || "as it is"}: ${r.length} bytes`);
  }
  // Chromium's sandbox refuses to start as root; anyone else keeps it. A profile of its own,
  // and nothing that reaches out to the network by itself.
  const flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--enable-unsafe-swiftshader"];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "sixrooms-phone-"));
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args: flags,
                                          userDataDir: profile});
  const figures = ["download size:\n" + sizes(dir)];
  try {
    const context = await browser.createBrowserContext();
    let phone = await openPhone(context, url, out);
    const page = phone.page;
    await phone.waitFor("expect root.frame 1", 10000);
    figures.push(`time to the running game: ${Date.now() - phone.started} ms`);

    // The stage fills the screen, stretched and anchored top left, at the screen's pixels.
    const box = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      const r = c.getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height, pw: c.width, ph: c.height};
    });
    check(box.x === 0 && box.y === 0 && box.w === VIEW.width && box.h === VIEW.height,
          `the canvas covers the page: ${JSON.stringify(box)}`);
    check(box.pw === VIEW.width * CANVAS_RATIO && box.ph === VIEW.height * CANVAS_RATIO,
          "the canvas draws two pixels to a page pixel on a screen of three");

    await phone.waitFor('expect root.label "playpage"', 30000);
    figures.push(`time to the title: ${Date.now() - phone.started} ms ` +
                 "(most of it the game's own 5000 ms wait and intro)");
    await phone.expect("expect loadbtn.visible false");

    // The title's snow falls over its slide show. The sky above the house, left of the moon, is
    // dark blue in the title's art and in the first slide but for a few still stars: white
    // there that moves is snow.
    await phone.waitFor("expect title.snow.background.current.slide.alpha 1", 10000);
    check(true, "the first slide of the title's show is shown, faded in whole");
    const sky = await phone.pixels({x: 0, y: 0, w: 280, h: 140},
                                   (r, g, b) => r > 170 && g > 170 && b > 170, 300);
    check(sky.first > 300 && sky.changed > 300,
          `snow falls in the title's sky: ${JSON.stringify(sky)} white device pixels ` +
          "(first picture, second, changed between them)");
    await phone.shot("title");

    // Turned upright and back, the stage follows the screen.
    const canvasSize = () => page.evaluate(() => [canvas.width, canvas.height].join("x"));
    await page.setViewport({...VIEW, width: VIEW.height, height: VIEW.width, isLandscape: false});
    await page.waitForFunction((w) => canvas.width === w, {timeout: 5000}, VIEW.height * CANVAS_RATIO);
    await sleep(200);
    await phone.shot("title-upright");
    await page.setViewport(VIEW);
    await page.waitForFunction((w) => canvas.width === w, {timeout: 5000}, VIEW.width * CANVAS_RATIO);
    check(await canvasSize() === `${VIEW.width * CANVAS_RATIO}x${VIEW.height * CANVAS_RATIO}`,
          "the stage follows the phone turned upright and back");

    // The road of one use, with touch. The page's audio waits for the first tap, as browsers
    // require, and runs from it.
    const audioState = () => page.evaluate(() => Module.sixroomsAudio.context &&
                                                  Module.sixroomsAudio.context.state);
    check(await audioState() !== "running", "before any tap the page makes no sound");
    await phone.tap("play_btn");
    await phone.waitFor('expect root.label "instrcutionpage"', 5000);
    check(true, "a tap on play opens the instructions");
    await page.waitForFunction(() => Module.sixroomsAudio.context &&
                                     Module.sixroomsAudio.context.state === "running", {timeout: 5000});
    check(true, "the audio runs from the first tap");
    await phone.shot("instructions");
    await phone.tap("next_btns");
    await phone.waitFor('expect root.label "main"', 5000);
    await phone.tap("dor1.dor.m3");
    await phone.waitFor("expect dor1.dor.m3.frame 2", 5000);
    check(true, "a tap on a spot opens its close-up");
    await phone.shot("close-up");
    await phone.tap("dor1.Down_btn");
    await phone.waitFor("expect dor1.dor.m3.frame 1\nexpect field Ads.inputLocked false", 5000);

    figures.push("entering room f1: " + await frameTimes(phone, async () => {
      await phone.tap("Right_btn");
      await phone.waitFor('expect root.label "f1"', 5000);
    }, 1000));
    figures.push("pictures so far: " + await pictureCosts(phone));
    const soundsPlayed = () => page.evaluate(() => Module.sixroomsAudio.played);
    const before = await soundsPlayed();
    await phone.tap("dor2.dor.nor");
    await phone.waitFor("expect field Store.array [41]\nexpect field Ads.inputLocked false", 5000);
    check(true, "a tap on an item takes it into the bar, and it is saved");
    check(await soundsPlayed() >= before + 2, `the pick-up is heard: ${await soundsPlayed() - before} sounds`);

    // The blade (handed over by the script, as the use test does) dragged by a finger from the
    // bar onto the chest of the study's close-up opens it.
    await phone.expect("give 20");
    await phone.waitFor("expect field Ads.array [20,41]\nexpect field Ads.inputLocked false", 5000);
    await phone.tap("dor2.dor.m3");
    await phone.waitFor("expect dor2.dor.m3.frame 2\nexpect field Ads.inputLocked false", 5000);
    await phone.shot("chest-with-blade-in-bar");
    // The dragged copy rides a fingertip (44 page pixels) above the finger, where both it and
    // the chest stay in sight; it is dropped where it shows, so the finger stops below the
    // chest.
    const FINGERTIP = 44;
    const from = await phone.at("pannals.content.md20");
    const chest = await phone.at("dor2.dor.m3.box.hit");
    const to = {x: chest.x, y: chest.y + FINGERTIP};
    const touch = page.touchscreen;
    await touch.touchStart(from.x, from.y);
    for (let i = 1; i <= 10; ++i)
      await touch.touchMove(from.x + ((to.x - from.x) * i) / 10, from.y + ((to.y - from.y) * i) / 10);
    const copy = await phone.at("called");
    check(Math.abs(copy.x - to.x) < 4 && Math.abs(to.y - copy.y - FINGERTIP) < 4,
          `the dragged copy shows a fingertip above the finger: copy at ${copy.x.toFixed(0)}, ` +
          `${copy.y.toFixed(0)}, finger at ${to.x.toFixed(0)}, ${to.y.toFixed(0)}`);
    await phone.shot("blade-dragged");
    await touch.touchEnd();
    await phone.expect("expect field MyVar.blade_hit true\nexpect field Ads.array [41]");
    check(true, "a blade dragged by touch onto the chest is used there, where its copy showed");
    await phone.waitFor('expect dor2.dor.m3.box.label "a3"\nexpect field Ads.inputLocked false', 10000);
    await phone.shot("chest-open");
    await phone.tap("dor2.dor.m3.box.tool2");
    await phone.waitFor("expect field Store.array [8,41]\nexpect field Ads.inputLocked false", 5000);
    check(true, "the tool the chest held is taken and saved");
    await phone.shot("tool-taken");

    // Neither a pinch nor a swipe moves or zooms the page.
    const cdp = await page.createCDPSession();
    await cdp.send("Input.synthesizePinchGesture",
                   {x: 400, y: 200, scaleFactor: 2.5, gestureSourceType: "touch"});
    await cdp.send("Input.synthesizeScrollGesture",
                   {x: 400, y: 200, xDistance: -300, yDistance: -200, gestureSourceType: "touch"});
    const view = await page.evaluate(() => ({scale: visualViewport.scale, x: scrollX, y: scrollY,
                                             ox: visualViewport.offsetLeft, oy: visualViewport.offsetTop}));
    check(view.scale === 1 && view.x === 0 && view.y === 0 && view.ox === 0 && view.oy === 0,
          `pinch and swipe leave the page as it was: ${JSON.stringify(view)}`);

    // Every save is copied into IndexedDB at once.
    const stored = () => page.evaluate(() => Module.sixroomsSaved().then(() => new Promise((resolve, reject) => {
      const open = indexedDB.open("/save");
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA")
                        .get("/save/quorblind.json");
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : "");
        get.onerror = () => reject(get.error);
      };
    })));
    check(/"array"\s*:\s*\[\s*8\s*,\s*41\s*\]/.test(await stored()),
          "the save record is in IndexedDB");

    // Offline, the game freezes and its popup covers it two seconds later; online again, the
    // popup goes.
    await page.setOfflineMode(true);
    await phone.waitFor("expect popUp.visible true", 5000);
    check(true, "offline, the no-connection popup shows");
    await phone.shot("offline-popup");
    await page.setOfflineMode(false);
    await phone.waitFor("expect popUp.visible false\nexpect field MyVar.monVal false", 5000);
    check(true, "online again, the popup goes");

    // Hidden, the page is an app in the background, and the whole game is saved; shown again,
    // it is in front.
    const visibility = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", {configurable: true, get: () => h});
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    const used = /"blade_hit"\s*:\s*true/;
    const clock = (text) => (text.match(/"timeCnt"\s*:\s*([0-9.]+)/) || [])[1];
    const afterPickUp = await stored();
    check(used.test(afterPickUp), "a pick-up writes the whole game: the blade's use before it is kept");
    await visibility(true);
    await phone.expect("expect field Page.foreground false\nexpect field Ads.timedeactive true");
    const whenHidden = await stored();
    check(used.test(whenHidden) && clock(whenHidden) !== clock(afterPickUp),
          `hidden, the page saves the whole game into IndexedDB (clock ${clock(afterPickUp)} then ${clock(whenHidden)})`);
    await visibility(false);
    await phone.expect("expect field Page.foreground true\nexpect field Ads.timedeactive false");
    check(true, "shown again, the game is in front");

    // Reload: the title offers to continue, and continue returns to the close-up with the bar
    // as it was.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});
    await phone.waitFor('expect root.label "playpage"', 30000);
    await phone.expect("expect loadbtn.visible true\nexpect field Store.array [8,41]");
    check(true, "after a reload the title offers to continue");
    await phone.shot("title-continue");
    await phone.tap("loadbtn");
    await phone.waitFor('expect root.label "f1"\nexpect dor2.dor.m3.frame 2', 5000);
    await phone.expect("expect field Ads.array [8,41]\nexpect field MyVar.tool2_taken true");
    check(true, "continue returns to the saved close-up with the bar as it was");
    await sleep(300);
    await phone.shot("continued");

    // The pause screen's sound switch silences the page.
    const mute = async (frame) => {
      await phone.tap("pause_btn");
      await phone.waitFor("expect pauseBg.mute_btn.shown true", 5000);
      await phone.tap("pauseBg.mute_btn");
      await phone.waitFor(`expect pauseBg.mute_btn.frame ${frame}`, 5000);
      await phone.tap("pauseBg.pause_btn");
      await phone.waitFor("expect field Ads.gametimePause false\nexpect field Ads.inputLocked false", 5000);
    };
    const heard = async () => {
      const from = await soundsPlayed();
      await phone.expect("click pannals.content.md8");
      await phone.waitFor("expect field Ads.inputLocked false", 5000);
      await sleep(300);
      return (await soundsPlayed()) - from;
    };
    await page.waitForFunction(() => Object.values(Module.sixroomsAudio.buffers).filter(Boolean).length ===
                                     Object.keys(Module.sixroomsAudio.files).length, {timeout: 5000});
    check(await heard() > 0, "a press on a bar item is heard");
    await mute(2);
    check(await heard() === 0, "muted, the same press is not");
    await mute(1);
    check(await heard() > 0, "unmuted, it is heard again");

    // Upright, a card asks for the phone turned and the game is held: its clock stands still,
    // as in the background. Turned back, the card goes and the clock goes on.
    const turnCard = () => page.evaluate(() => getComputedStyle(document.getElementById("turn")).display);
    // The game's clock in seconds, as a failed expectation reports it.
    const seconds = async () =>
      Number((await phone.run("expect field Ads.timerunss -1")).errors.match(/found (-?[0-9.]+)/)[1]);
    await phone.waitFor("expect field Ads.gametimeStart true\nexpect field Ads.gametimePause false", 5000);
    await page.setViewport({...VIEW, width: VIEW.height, height: VIEW.width, isLandscape: false});
    await page.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "flex",
                               {timeout: 5000});
    await phone.expect("expect field Page.foreground false\nexpect field Ads.timedeactive true");
    const heldFrom = await seconds();
    await sleep(2500);
    check(await seconds() === heldFrom, `upright, the turn card shows and the clock is held at ${heldFrom} s`);
    await phone.shot("turn-card");
    await page.setViewport(VIEW);
    await page.waitForFunction(() => getComputedStyle(document.getElementById("turn")).display === "none",
                               {timeout: 5000});
    await phone.expect("expect field Page.foreground true\nexpect field Ads.timedeactive false");
    await sleep(2500);
    check(await seconds() > heldFrom && await turnCard() === "none",
          "turned back, the card goes and the clock goes on");

    // A page that got no turn for a long time (hidden, frozen or stalled: here the page's
    // thread held for 4 s) goes on from where it stopped: no burst of the frame ticks it
    // missed, so the game's clock has not jumped.
    const beforeStall = await seconds();
    await page.evaluate(() => { const t = performance.now(); while (performance.now() - t < 4000); });
    await sleep(300);
    const afterStall = await seconds();
    check(afterStall - beforeStall <= 2,
          `after 4 s without a turn the game goes on without a burst: its clock went ${beforeStall} -> ${afterStall} s`);

    // The keep-the-shape switch on the pause screen: the stage whole between bars, and a tap on
    // the room's arrow, where the arrow shows now, still lands on it. The pause button takes a
    // fingertip's tap off its drawn circle too: 24 px below its centre (its circle is 18).
    const pauseAt = await phone.at("pause_btn");
    await page.touchscreen.tap(pauseAt.x, pauseAt.y + 24);
    await phone.waitFor("expect pauseBg.shape_btn.shown true", 5000);
    check(true, "a tap 24 px below the pause button's centre pauses the game");
    await phone.tap("pauseBg.shape_btn");
    await phone.waitFor("expect pauseBg.shape_btn.frame 2", 5000);
    phone.keepShape = true;
    await phone.tap("pauseBg.pause_btn");
    await phone.waitFor("expect field Ads.gametimePause false", 5000);
    const bar = phone.place().x;
    check(bar > 90, `kept at its shape, the stage leaves bars of ${bar.toFixed(0)} px each side`);
    await sleep(300);
    const dark = await phone.pixelsOnPage({x: 0, y: 0, w: bar - 1, h: VIEW.height},
                                          (r, g, b) => r + g + b < 12);
    const lit = await phone.pixelsOnPage({x: bar + 1, y: 0, w: 40, h: VIEW.height},
                                         (r, g, b) => r + g + b < 12);
    check(dark.first === dark.total && lit.first < lit.total / 2,
          `the left bar is black (${dark.first} of ${dark.total} device pixels), the stage beside ` +
          `it is not (${lit.first} of ${lit.total} black)`);
    await phone.shot("room-letterboxed");
    await phone.tap("dor2.Down_btn");
    await phone.waitFor("expect dor2.dor.m3.frame 1\nexpect field Ads.inputLocked false", 5000);
    await phone.tap("Right_btn");
    await phone.waitFor('expect root.label "f2"\nexpect field Ads.inputLocked false', 5000);
    check(true, "taps between the bars land where the close-up's back button and the arrow show");
    const kept = await page.evaluate(() => Module.sixroomsSaved().then(() => new Promise((resolve) => {
      const open = indexedDB.open("/save");
      open.onsuccess = () => {
        const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA")
                        .get("/save/settings.json");
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : "");
      };
    })));
    check(/"keepShape"\s*:\s*true/.test(kept), "the switch is saved in the player's settings in IndexedDB");

    // The page's files are kept by its service worker: with the network off, a reload reaches
    // the title from them, and the saved game (and the kept shape) goes on.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller, {timeout: 10000});
    await phone.tap("pause_btn");
    await phone.waitFor("expect field Ads.gametimePause true", 5000);
    await visibility(true);
    // The copy into IndexedDB that hiding starts lands before the reload.
    await page.evaluate(() => Module.sixroomsSaved());
    await visibility(false);
    await page.setOfflineMode(true);
    const fromWorker = {};
    const seen = (r) => { fromWorker[new URL(r.url()).pathname.slice(1) || "/"] = r.fromServiceWorker(); };
    page.on("response", seen);
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});
    await phone.waitFor('expect root.label "playpage"', 30000);
    page.off("response", seen);
    for (const f of ["sixrooms.html", "sixrooms.js", "sixrooms.wasm", "sixrooms.data"])
      check(fromWorker[f] === true, `offline, ${f} comes from the service worker`);
    await phone.expect("expect loadbtn.visible true");
    await phone.tap("loadbtn");
    await phone.waitFor('expect root.label "f2"', 5000);
    check(true, "offline, the reloaded page continues the saved game, still kept at its shape");
    await phone.shot("offline-continued");

    // The popup's quit ends the game; a page cannot close itself, so it says how to go on.
    await page.setOfflineMode(true);
    await phone.waitFor("expect popUp.visible true", 5000);
    await phone.tap("popUp.okBtn");
    await page.waitForFunction(() => /has ended/.test(document.getElementById("status").textContent),
                               {timeout: 5000});
    check(true, "quitting stops the game and the page says so");
    await phone.shot("quit");
    await context.close();

    // The whole game, played in a fresh page through the page's script entry point.
    const fresh = await browser.createBrowserContext();
    phone = await openPhone(fresh, url, out);
    const script = fs.readFileSync(path.join(args.scripts, "game_whole.run"), "utf8");
    const played = Date.now();
    const r = await phone.run(script);
    check(r.status === 0, `the whole game plays in the page${r.errors ? ":\n" + r.errors : ""}`);
    figures.push(`whole-game script in the page: ${Date.now() - played} ms`);
    await phone.expect('expect root.label "finalpages"');
    check(true, "the page shows the end screen");
    await sleep(500);
    await phone.shot("end-screen");
    await fresh.close();


    // From the first paint a bar fills with the bytes downloaded: over a slow link (150 ms,
    // 1.6 Mbit/s) it is seen moving well before the game runs.
    const slow = await browser.createBrowserContext();
    const loading = await slow.newPage();
    await loading.setViewport(VIEW);
    const link = await loading.createCDPSession();
    await link.send("Network.enable");
    await link.send("Network.emulateNetworkConditions", {offline: false, latency: 150,
        downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8});
    await loading.goto(url, {waitUntil: "domcontentloaded"});
    await loading.waitForFunction(() => /Loading… [0-9.]+ of [0-9.]+ MB/.test(
        document.querySelector("#loading .bytes").textContent), {timeout: 5000});
    await loading.waitForFunction(() => parseFloat(document.querySelector("#loading .fill").style.width) > 5,
                                  {timeout: 30000});
    const bytes = await loading.evaluate(() => [document.querySelector("#loading .bytes").textContent,
                                                 document.querySelector("#loading .fill").style.width,
                                                 !!(window.Module && Module.calledRun)]);
    check(!bytes[2] && /Loading… [0-9.]+ of [0-9.]+ MB/.test(bytes[0]),
          `over a slow link the loading bar shows the bytes so far: "${bytes[0]}", ${bytes[1]}`);
    const file = path.join(out, `${String(++shotCount).padStart(2, "0")}-loading-bar.png`);
    await loading.screenshot({path: file});
    console.log("screenshot: " + file);
    await slow.close();

    // What stops the game from starting is told on the page with a retry, never a black page:
    // a failed download (then retried with the network back), no WebAssembly, no memory.
    const failures = [
      {what: "the program's download fails", blocked: /sixrooms\.wasm$/, told: /could not be downloaded/},
      {what: "the art's download fails", blocked: /sixrooms\.data$/, told: /could not be downloaded/},
      {what: "a browser without WebAssembly", before: () => { delete window.WebAssembly; },
       told: /no WebAssembly/},
      {what: "no memory to start in", before: () => {
         WebAssembly.instantiate = () => Promise.reject(new RangeError(
             "WebAssembly.instantiate(): Out of memory: Cannot allocate Wasm memory for new instance"));
       }, told: /not enough memory/},
    ];
    for (const f of failures) {
      const context = await browser.createBrowserContext();
      const p = await context.newPage();
      await p.setViewport(VIEW);
      let blocking = true;
      if (f.blocked) {
        await p.setRequestInterception(true);
        p.on("request", (r) => (blocking && f.blocked.test(r.url()) ? r.abort() : r.continue()));
      }
      if (f.before) await p.evaluateOnNewDocument(f.before);
      await p.goto(url);
      await p.waitForFunction(() => document.body.classList.contains("failed"), {timeout: 15000});
      const told = await p.evaluate(() => [document.querySelector("#failed .why").textContent,
                                           getComputedStyle(document.getElementById("retry")).display]);
      check(f.told.test(told[0]) && told[1] !== "none", `${f.what}: the page says "${told[0]}", with a retry`);
      if (f.blocked) {
        blocking = false;
        const retry = await p.$("#retry");
        const box = await retry.boundingBox();
        await p.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
        await p.waitForFunction(() => window.Module && Module.calledRun, {timeout: 30000});
        check(true, `${f.what}: the retry starts the game once the network is back`);
      }
      if (f.what === "no memory to start in") await p.screenshot({path: path.join(out, "failed-memory.png")});
      await context.close();
    }

    // A browser that prefers German (then French, which has no catalogue) gets the game in
    // German from its first screen.
    const german = await browser.createBrowserContext();
    phone = await openPhone(german, url, out, ["fr-FR", "de-DE", "en"]);
    await phone.expect('expect field Game.language "de"');
    await phone.waitFor('expect root.label "playpage"', 30000);
    check(true, "a browser preferring German plays in German");
    await sleep(500);
    await phone.shot("title-german");
    await german.close();

    check(consoleErrors.length === 0,
          `the page's console shows no error from the start to the end screen` +
          (consoleErrors.length ? ":\n" + consoleErrors.join("\n") : ""));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
    console.log(figures.join("\n"));
  }
}

main().then(() => process.exit(0), (e) => {
  console.error(e.stack || String(e));
  process.exit(1);
});
