// The phone test of the web build: Debian's chromium, headless, emulating a phone held
// sideways (844x390 CSS px, pixel ratio 3, touch), driven by playwright-core.
//
//   node web/test/phone.test.mjs [SITE_DIR] [--shots DIR]     (default: build-web/site)
//
// A two-finger pinch zooms both views by the same size and picks nothing; the phone turned
// upright shows only the turn card and pauses, and turned back plays on; a double tap on the
// home dialog's Yes stays on the menu; every button's drawn face (and the volume knob) is at
// least 44 CSS px; a notch's safe-area insets keep every button inside; a stage keeps the
// screen awake and a find vibrates; with the network gone a reload opens and plays; damaged
// saved progress is set aside with a notice to the player. Prints the download size and the
// first-frame times (first visit and offline reload). --shots DIR keeps the phone screens (a
// stage, the upright card, the menu) there.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';
import { checker, closeRun, downloadSize, findChromium, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const shotsAt = args.indexOf('--shots');
const shotsDir = shotsAt >= 0 ? path.resolve(args.splice(shotsAt, 2)[1]) : '';
const buildDir = path.resolve(args[0] || path.join(here, '..', '..', 'build-web', 'site'));
const assetsDir = path.join(here, '..', '..', 'Assets');
const timeout = 90_000;
const phone = { width: 844, height: 390 };
const minFace = 44;         // CSS px
const pageLimit = 1_000_000;  // bytes, gzip

const { check, tally } = checker('phone', 'phone: ');

// ---------------------------------------------------------------- page helpers
const hook = (page, fn, arg) => page.evaluate(fn, arg);
const waitFor = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout, polling: 50 }).catch((e) => {
  throw new Error(`timed out waiting for ${fn.toString().slice(0, 120)} (${JSON.stringify(arg)}): ${e.message.split('\n')[0]}`);
});
const frames = (page) => hook(page, () => window.spotfake.frames || 0);
async function waitFrames(page, n) {
  const from = await frames(page);
  await waitFor(page, (target) => (window.spotfake.frames || 0) >= target, from + n);
}
const logHas = (page, text) => waitFor(page, (t) => window.spotfake.log.some((l) => l.endsWith(t)), text);

// The share of an image's width and height its opaque pixels span: an icon drawn with a
// margin shows a smaller face than its rect.
const opaque = new Map();
function opaqueFraction(sprite) {
  if (!opaque.has(sprite)) {
    const png = decodePng(fs.readFileSync(path.join(assetsDir, sprite)));
    let x0 = png.width, x1 = -1, y0 = png.height, y1 = -1;
    for (let y = 0; y < png.height; y++)
      for (let x = 0; x < png.width; x++)
        if (png.pixels[(y * png.width + x) * png.channels + 3] > 128) {
          x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y);
        }
    opaque.set(sprite, x1 < 0 ? [0, 0] : [(x1 - x0 + 1) / png.width, (y1 - y0 + 1) / png.height]);
  }
  return opaque.get(sprite);
}

// Every button showing (and the volume slider's knob) with its drawn face in CSS px.
async function faces(page) {
  const scene = await hook(page, () => window.spotfake.dump());
  const found = [];
  const walk = (o) => {
    const types = Object.fromEntries(o.components.map((c) => [c.type, c]));
    if (o.activeInHierarchy && (types.Button || types.Slider)) {
      let sprite = types.Image && types.Image.fields.color[3] > 0 ? types.Image.fields.sprite : '';
      if (types.Image && types.Image.fields.color[3] === 0)
        for (const child of o.children || []) {
          const image = child.components.find((c) => c.type === 'Image');
          if (image && image.fields.sprite) { sprite = image.fields.sprite; break; }
        }
      found.push({ path: o.path, sprite, slider: !!types.Slider });
    }
    for (const child of o.children || []) walk(child);
  };
  scene.objects.forEach(walk);
  const out = [];
  for (const f of found) {
    const r = await hook(page, (p) => window.spotfake.controlRect(p), f.path);
    if (!r || r.x + r.width < 0 || r.y + r.height < 0 || r.x > phone.width || r.y > phone.height) continue;  // off screen
    const [fx, fy] = f.sprite ? opaqueFraction(f.sprite) : [1, 1];
    const w = f.slider ? r.height : r.width * fx;  // the knob: a square as tall as the slider
    out.push({ path: f.path, size: Math.min(w, r.height * fy) });
  }
  return out;
}

async function checkFaces(page, screen) {
  const measured = await faces(page);
  const small = measured.filter((m) => m.size < minFace - 0.01);
  const least = measured.reduce((a, m) => Math.min(a, m.size), Infinity);
  check(measured.length > 0 && small.length === 0,
    `${screen}: ${measured.length} button faces, the smallest ${least.toFixed(1)} CSS px` +
    (small.length ? ` (under ${minFace}: ${small.map((m) => `${m.path} ${m.size.toFixed(1)}`).join(', ')})` : ''));
}

function touchOf(cdp) {
  return (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
}

async function tapAt(page, cdp, at) {
  const touch = touchOf(cdp);
  await touch('touchStart', [{ x: at.x, y: at.y, id: 1 }]);
  await waitFrames(page, 2);
  await touch('touchEnd', []);
  await waitFrames(page, 2);
}

async function tapControl(page, cdp, name) {
  const at = await hook(page, (n) => window.spotfake.controlPoint(n), name);
  if (!check(at !== null, `${name} shows`)) throw new Error(`no ${name}`);
  await tapAt(page, cdp, at);
}

// The two play cameras' orthographic sizes, from the page's dump.
async function viewSizes(page) {
  const scene = await hook(page, () => window.spotfake.dump());
  const sizes = {};
  const walk = (o) => {
    const camera = o.components.find((c) => c.type === 'Camera');
    if (camera && /Main Camera/.test(o.path)) sizes[o.path] = camera.fields.orthographicSize;
    for (const child of o.children || []) walk(child);
  };
  scene.objects.forEach(walk);
  return [sizes['Camerabox(Fake)left/Main Camera'], sizes['Camerabox(True)right/Main Camera(True)']];
}

async function shoot(page, name) {
  if (!shotsDir) return;
  fs.mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: path.join(shotsDir, name) });
}

async function launch(executablePath, profile, viewport = phone) {
  return chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    viewport,
    deviceScaleFactor: 3,
    hasTouch: true,
    isMobile: true,
  });
}

// ---------------------------------------------------------------- the parts
// Two fingers spread over the fake view: both views zoom in by one size; nothing is picked,
// no ripple shows, the counter stays.
async function pinch(page, cdp) {
  const before = await viewSizes(page);
  const lines = await hook(page, () => window.spotfake.log.length);
  const at = await hook(page, () => window.spotfake.objectPoint('axe(Fake)'));
  const touch = touchOf(cdp);
  const fingers = (k) => [{ x: at.x - 20 - k, y: at.y, id: 1 }, { x: at.x + 20 + k, y: at.y, id: 2 }];
  await touch('touchStart', fingers(0));
  await waitFrames(page, 2);
  for (let k = 5; k <= 30; k += 5) {  // 40 CSS px apart to 100: two and a half times the size
    await touch('touchMove', fingers(k));
    await waitFrames(page, 1);
  }
  await touch('touchEnd', [fingers(30)[1]]);  // one finger up, then the other
  await waitFrames(page, 3);
  await touch('touchEnd', []);
  await waitFrames(page, 30);
  const after = await viewSizes(page);
  const said = await hook(page, (n) => window.spotfake.log.slice(n), lines);
  check(after[0] < before[0] * 0.6 && after[0] > 5 && Math.abs(after[0] - after[1]) < 1e-4,
    `a pinch zooms both views by the same size (${before.map((s) => s.toFixed(2))} -> ${after.map((s) => s.toFixed(2))})`);
  const picks = said.filter((l) => /は(Fake|True)$|エフェクト$/.test(l));
  check(picks.length === 0 && await hook(page, () => window.spotfake.text('Count Text')) === '0/5',
    `a pinch over a difference picks nothing and ripples nothing (${picks.join(' | ')})`);

  // Then a tap finds it, with one short vibration.
  await page.waitForTimeout(800);  // the lifted fingers' hold-off, as after a button
  const axe = await hook(page, () => window.spotfake.objectPoint('axe(Fake)'));
  if (check(axe !== null, 'the axe shows in the zoomed view')) await tapAt(page, cdp, axe);
  await waitFrames(page, 5);
  const found = await hook(page, () => [window.spotfake.text('Count Text'), window.spotfake.vibrations || 0]);
  check(found[0] === '1/5' && found[1] === 1, `a tap after the pinch finds the axe, with one vibration (${found})`);
}

// The screen sampled: the card's ground (its top-left pixel, green), its light text and the
// text's edges blending into it, and anything else.
async function cardPixels(page) {
  const png = decodePng(await page.screenshot());
  const back = [png.pixels[0], png.pixels[1], png.pixels[2]];
  let other = 0, total = 0, ink = 0;
  for (let p = 0; p < png.pixels.length; p += png.channels * 7) {
    total++;
    const [r, g, b] = [png.pixels[p], png.pixels[p + 1], png.pixels[p + 2]];
    const ground = Math.abs(r - back[0]) + Math.abs(g - back[1]) + Math.abs(b - back[2]) < 12;
    const text = r > back[0] && g > back[1] && b > back[2] && Math.abs((r - back[0]) - (b - back[2]) * 0.9) < 60;
    if (!ground && !text) other++;
    if (r > 200 && g > 200) ink++;
  }
  if (!(back[1] > back[0])) other = total;  // not the card's green at all
  return { other, total, ink };
}

// Opened upright: the card, its text in the game's font; turned sideways, the stage starts
// and its texts show.
async function openedUpright(executablePath, base) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-phone-upright-'));
  const context = await launch(executablePath, profile, { width: phone.height, height: phone.width });
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(`${base}/index.html#stage=forest:1`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1 && window.spotfake.upright === true);
    await page.waitForTimeout(300);
    const card = await cardPixels(page);
    check(card.other / card.total < 0.002 && card.ink > 100, `opened upright, the turn card shows with its text (${card.ink} samples of text)`);
    await page.setViewportSize(phone);
    await logHas(page, '\tlog\tスタート');
    const r = await hook(page, () => window.spotfake.controlRect('Count Text'));
    const png = decodePng(await page.screenshot({ clip: { x: r.x, y: r.y, width: r.width, height: r.height } }));
    let white = 0;
    for (let p = 0; p < png.pixels.length; p += png.channels) if (png.pixels[p] > 230 && png.pixels[p + 2] > 230) white++;
    check(white > 50, `turned sideways, the stage's counter is drawn (${white} white pixels)`);
  } finally {
    await closeRun({ context, profile });
  }
}

// Held upright: the card alone, and the game paused; turned back, it plays on.
async function upright(page) {
  await page.setViewportSize({ width: phone.height, height: phone.width });
  await waitFor(page, () => window.spotfake.paused === true && window.spotfake.upright === true);
  const t0 = (await hook(page, () => window.spotfake.dump())).time;
  await page.waitForTimeout(500);
  const t1 = (await hook(page, () => window.spotfake.dump())).time;
  check(t1 === t0, `upright, the game is paused (time ${t0} -> ${t1})`);
  const card = await cardPixels(page);
  check(card.other / card.total < 0.002 && card.ink > 100,
    `upright, the turn card fills the screen alone (${card.other} of ${card.total} samples are neither card nor text; ${card.ink} of text)`);
  await shoot(page, 'phone-upright.png');
  await page.setViewportSize(phone);
  await waitFor(page, () => window.spotfake.paused === false);
  const t2 = (await hook(page, () => window.spotfake.dump())).time;
  await waitFrames(page, 10);
  const t3 = (await hook(page, () => window.spotfake.dump())).time;
  check(t3 > t2 && t2 - t1 < 0.1, `turned back, the game plays on from where it was (${t1} -> ${t2} -> ${t3})`);
}

// Home, then Yes twice 150 ms apart: the menu's stage list opens and stays.
async function doubleTapYes(page, cdp) {
  await tapControl(page, cdp, 'Home Open Button');
  await page.waitForTimeout(1300);  // the dialog slides in
  const yes = await hook(page, () => window.spotfake.controlPoint('Home Confirm Button'));
  const touch = touchOf(cdp);
  await touch('touchStart', [{ x: yes.x, y: yes.y, id: 1 }]);
  await touch('touchEnd', []);
  await page.waitForTimeout(150);
  await touch('touchStart', [{ x: yes.x, y: yes.y, id: 1 }]);
  await touch('touchEnd', []);
  await waitFor(page, () => window.spotfake.scene === 'Select(Test)');
  await page.waitForTimeout(1500);
  const scene = await hook(page, () => window.spotfake.scene);
  check(scene === 'Select(Test)', `a double tap on Yes stays on the menu (${scene})`);
}

// A notch and rounded corners (a 19.5:9 phone held sideways): the game keeps to the safe
// area, so every button lies inside it.
async function safeArea(page, cdp) {
  const insets = { left: 47, right: 47, top: 0, bottom: 21 };
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  const inside = { width: phone.width - insets.left - insets.right, height: phone.height - insets.top - insets.bottom };
  await waitFor(page, (w) => document.getElementById('canvas').getBoundingClientRect().width === w, inside.width);
  await waitFrames(page, 3);
  const box = await hook(page, () => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const outside = [];
  for (const f of await faces(page)) {
    const r = await hook(page, (p) => window.spotfake.controlRect(p), f.path);
    if (r.x < -0.5 || r.y < -0.5 || r.x + r.width > box.width + 0.5 || r.y + r.height > box.height + 0.5) outside.push(f.path);
  }
  check(box.x === insets.left && box.y === insets.top && box.height === inside.height && outside.length === 0,
    `with a notch's insets the game keeps to the safe area (${JSON.stringify(box)}; outside: ${outside.join(', ')})`);
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { left: 0, right: 0, top: 0, bottom: 0 } });
  await waitFor(page, (w) => document.getElementById('canvas').getBoundingClientRect().width === w, phone.width);
}

// ---------------------------------------------------------------- the test
async function main() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.log('FAIL phone: no browser: Debian\'s chromium is not installed (scripts/dev.sh setup installs it)');
    return 1;
  }
  if (!fs.existsSync(path.join(buildDir, 'sw.js'))) {
    console.log(`FAIL phone: no web build with its service worker in ${buildDir} (scripts/dev.sh web builds it)`);
    return 1;
  }
  const size = downloadSize(buildDir);
  console.log(`measure: phone page ${(size / 1e6).toFixed(2)} MB gzip`);
  check(size < pageLimit, 'the page stays under 1 MB gzipped');

  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-phone-'));
  const context = await launch(executablePath, profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const cdp = await context.newCDPSession(page);

    await page.goto(`${base}/index.html#stage=forest:1`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1);
    console.log(`measure: phone first frame ${Math.round(await hook(page, () => window.spotfake.firstFrameMs))} ms after navigation`);
    await logHas(page, '\tlog\tスタート');
    await waitFrames(page, 20);
    await shoot(page, 'phone-stage.png');
    // A stage keeps the screen awake where the browser has a wake lock.
    if (await hook(page, () => !!navigator.wakeLock))
      await waitFor(page, () => window.spotfake.awake === true).then(() => check(true, 'a stage keeps the screen awake'),
        (e) => check(false, `a stage keeps the screen awake (${e.message.split('\n')[0]})`));
    await checkFaces(page, 'the stage');
    await safeArea(page, cdp);
    await tapControl(page, cdp, 'Sound Button');
    await page.waitForTimeout(600);
    await checkFaces(page, 'the volume panel');
    await tapControl(page, cdp, 'Volume Close Button');
    await page.waitForTimeout(800);  // the close's own hold-off on taps

    await pinch(page, cdp);
    await upright(page);
    await doubleTapYes(page, cdp);
    await checkFaces(page, 'the stage list');
    if (await hook(page, () => !!navigator.wakeLock))
      check(await hook(page, () => window.spotfake.awake) === false, 'the menu lets the screen sleep');
    await tapControl(page, cdp, 'Forest Back Button');
    await waitFrames(page, 5);
    await checkFaces(page, 'the world choice');
    await tapControl(page, cdp, 'Select Back Button');
    await waitFrames(page, 5);
    await checkFaces(page, 'the start menu');

    // Offline: the service worker serves the whole build; the menu opens and answers.
    await waitFor(page, () => navigator.serviceWorker && navigator.serviceWorker.controller !== null);
    await context.setOffline(true);
    await page.reload({ timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1);
    console.log(`measure: phone first frame ${Math.round(await hook(page, () => window.spotfake.firstFrameMs))} ms after an offline reload`);
    await waitFor(page, () => window.spotfake.controlPoint('Start Button') !== null);
    await waitFrames(page, 10);
    await shoot(page, 'phone-menu.png');
    await tapControl(page, cdp, 'Start Button');
    await logHas(page, '\tlog\tStageセレクト');
    check(true, 'with the network gone, a reload opens the game and it plays');
    await context.setOffline(false);

    // Saved progress found damaged: set aside, and the player is told once, on the page.
    await page.goto(`${base}/icon-192.png`, { timeout });  // the game leaves (and saves) first
    await hook(page, () => new Promise((resolve, reject) => {
      const open = indexedDB.open('/data');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction('FILE_DATA', 'readwrite');
        const store = tx.objectStore('FILE_DATA');
        const get = store.get('/data/prefs.json');
        get.onsuccess = () => {
          const record = get.result || { mode: 0o100666 };
          record.contents = new TextEncoder().encode('{"stage[1]": 1');
          record.timestamp = new Date();
          store.put(record, '/data/prefs.json');
        };
        tx.oncomplete = () => { db.close(); resolve(); };
        tx.onerror = () => reject(tx.error);
      };
    }));
    await page.goto(`${base}/index.html`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1);
    await waitFor(page, () => getComputedStyle(document.getElementById('notice')).display !== 'none');
    const told = await hook(page, () => [document.getElementById('notice').textContent, window.spotfake.notices.length]);
    check(/set aside/.test(told[0]) && told[1] === 1, `damaged progress is set aside and the player told once (${told[0]})`);
    check(errors.length === 0, `no page errors (${errors.slice(0, 3).join(' | ')})`);
    await openedUpright(executablePath, base);
  } catch (e) {
    check(false, `the run went through: ${e.message.split('\n')[0]}`);
  } finally {
    await closeRun({ context, server, profile });
  }
  return tally();
}

process.exit(await main());
