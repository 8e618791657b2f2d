// The browser test of the web build: Debian's chromium, headless, driven by playwright-core.
//
//   node web/test/browser.test.mjs [SITE_DIR]      (default: build-web/site)
//
// Serves SITE_DIR on 127.0.0.1 and plays forest stage 1 as a phone would (touch, pixel ratio
// 2) twice: opened directly by #stage=forest:1, then from a fresh profile through the menu
// (Start, Forest, Stage 1). Each run taps the five differences with synthesised touch events
// (one with the mouse), reads the counter through the page's test hooks, plays on to stage 2
// and reloads to check the saved progress came back; the first also reopens the browser.
// Prints the download size, the time to the first frame and the page's frame cost. Set
// SPOTFAKE_WEB_SHOT=FILE to keep the screenshot (one difference found).
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodePng } from './png.mjs';
import { checker, closeRun, downloadSize, findChromium, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const buildDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web', 'site'));
const timeout = 90_000;  // generous: a loaded machine renders slowly in software
const differences = ['axe(Fake)', 'banana(Fake)', 'butterfly(True)', 'pigeon(Fake)', 'shovel(Fake)'];
const downloadLimit = 2_000_000;

const { check, tally } = checker('web');

// The folders of Assets the game reads at run time, which the page's data must carry whole
// (a missing image draws as a plain white box, with no error anywhere).
const runtimeAssets = ['Scenes', 'Sounds', 'Models', 'Images', 'Fonts'];
// Files in those folders that only the build's tools read (the scene generator's model boxes),
// which the page leaves out to stay small.
const toolOnlyAssets = new Set(['Models/models.json']);
function missingAssets(dir) {
  const packaged = new Set([...fs.readFileSync(path.join(dir, 'spotfake.js'), 'utf8')
    .matchAll(/"filename":\s*"\/assets\/([^"]+)"/g)].map((m) => m[1]));
  const assets = path.join(here, '..', '..', 'Assets');
  const missing = [];
  for (const folder of runtimeAssets) {
    const root = path.join(assets, folder);
    if (!fs.existsSync(root)) { missing.push(`${folder}/`); continue; }
    for (const f of fs.readdirSync(root, { recursive: true })) {
      const name = `${folder}/${f.split(path.sep).join('/')}`;
      if (fs.statSync(path.join(root, f)).isFile() && !packaged.has(name) && !toolOnlyAssets.has(name)) missing.push(name);
    }
  }
  return missing;
}

// ---------------------------------------------------------------- page helpers
const hook = (page, fn, arg) => page.evaluate(fn, arg);
const waitFor = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout, polling: 50 }).catch((e) => {
  throw new Error(`timed out waiting for ${fn.toString().slice(0, 120)} (${JSON.stringify(arg)}): ${e.message.split('\n')[0]}`);
});
const frames = (page) => hook(page, () => window.spotfake.frames || 0);
const logHas = (page, text, count = 1) =>
  waitFor(page, ([t, n]) => window.spotfake.log.filter((l) => l.endsWith(t)).length >= n, [text, count]);

// Polls `condition` (async) until it holds or the timeout passes; returns whether it held.
async function until(condition) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await condition()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// The store as the browser's IndexedDB holds it (where the data folder is kept), or null.
const storedPrefs = (page) => page.evaluate(() => new Promise((resolve) => {
  const open = indexedDB.open('/data');
  open.onerror = () => resolve(null);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
    const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/data/prefs.json');
    get.onerror = () => { db.close(); resolve(null); };
    get.onsuccess = () => {
      db.close();
      try { resolve(JSON.parse(new TextDecoder().decode(get.result.contents))); } catch { resolve(null); }
    };
  };
}));

async function waitFrames(page, n) {
  const from = await frames(page);
  await waitFor(page, (target) => (window.spotfake.frames || 0) >= target, from + n);
}

// A finger (or, with `mouse`, the left button) down where `name` shows, held for two
// frames, lifted.
async function tapObject(page, cdp, name, mouse = false) {
  const at = await hook(page, (n) => window.spotfake.objectPoint(n), name);
  if (!check(at !== null, `${name} shows on screen`)) return;
  if (mouse) {
    await page.mouse.move(at.x, at.y);
    await page.mouse.down();
  } else {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
  }
  await waitFrames(page, 2);
  if (mouse) await page.mouse.up();
  else await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFrames(page, 2);
}

// The forest's progress as the page's store holds it: [f_clear[1], stage[2]].
const progress = (page) => hook(page, () => [window.spotfake.pref('f_clear[1]'), window.spotfake.pref('stage[2]')]);

// A finger down on the on-screen control `name` once it shows, held for two frames, lifted.
async function tapControl(page, cdp, name) {
  await waitFor(page, (n) => window.spotfake.controlPoint(n) !== null, name);
  const at = await hook(page, (n) => window.spotfake.controlPoint(n), name);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y, id: 1 }] });
  await waitFrames(page, 2);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFrames(page, 2);
}

// A press on a control holds off taps on the views for 0.6 s of game time. A frame adds at
// most a third of a second to it, however long it took, so both the clock and the frames
// must have gone on past it.
async function afterControl(page) {
  const from = await frames(page);
  await new Promise((r) => setTimeout(r, 700));
  await waitFor(page, (n) => (window.spotfake.frames || 0) >= n, from + 3);
}

// Taps the five differences of forest stage 1 (the second with the mouse, as a desktop
// browser plays) and reads the counter after each; `onFirst` runs once the first is found.
async function findTheFive(page, cdp, run, onFirst) {
  const counter = () => hook(page, () => window.spotfake.text('Canvas/Count Text'));
  for (let i = 0; i < differences.length; i++) {
    const mouse = i === 1;
    await tapObject(page, cdp, differences[i], mouse);
    const want = `${i + 1}/5`;
    await waitFor(page, (w) => window.spotfake.text('Canvas/Count Text') === w, want).catch(() => {});
    check(await counter() === want, `${run}after ${mouse ? 'clicking' : 'tapping'} ${differences[i]} the counter reads ${want} (${await counter()})`);
    if (i === 0 && onFirst) await onFirst();
  }
}

// The clear sequence, then stage 2 loads and the store reaches the browser's storage; no
// error line and no page error on the way.
async function clearLeadsToStage2(page, errors, run) {
  await logHas(page, '\tlog\tF1クリア');
  await logHas(page, '\tevent\tプレイシーン開始', 2);
  const saved = await until(async () => {
    const p = await storedPrefs(page);
    return p && p['f_clear[1]'] === 11 && p['stage[2]'] === 2;
  });
  check(saved, `${run}the cleared stage reaches the browser's storage`);
  check(JSON.stringify(await progress(page)) === '[11,2]', `${run}stage 1 cleared and stage 2 chosen (${await progress(page)})`);
  const errorLines = await hook(page, () => window.spotfake.log.filter((l) => l.split('\t')[1] === 'error'));
  check(errorLines.length === 0 && errors.length === 0, `${run}no error line and no page error (${[...errorLines, ...errors].join('; ')})`);
}

// A screenshot of the page that is not one flat colour; kept in `file` when one is named.
async function checkScreenshot(page, file) {
  const shot = await page.screenshot();
  if (file) fs.writeFileSync(file, shot);
  const png = decodePng(shot);
  const colours = new Set();
  for (let p = 0; p < png.pixels.length; p += png.channels * 97)
    colours.add((png.pixels[p] << 16) | (png.pixels[p + 1] << 8) | png.pixels[p + 2]);
  check(colours.size > 20, `the screenshot is not blank (${colours.size} colours sampled)`);
}

async function open(context, url) {
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (/^spotfake: .*fail/.test(m.text())) errors.push(m.text()); });
  await page.goto(url, { timeout });
  await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1);
  return { page, errors };
}

async function launch(executablePath, profile) {
  return chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    viewport: { width: 960, height: 540 },
    deviceScaleFactor: 2,
    hasTouch: true,
    isMobile: true,
  });
}

// A new player's way in: a fresh profile opens the page with no stage in the address, the
// start scene brings up the menu, and Start, Forest and Stage 1 are tapped as a finger would.
// Stage 1 is played through to stage 2, and a reload comes back to the menu with the progress.
async function playFromTheMenu(executablePath, base) {
  const run = 'from the menu: ';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-web-menu-'));
  const context = await launch(executablePath, profile);
  try {
    const { page, errors } = await open(context, `${base}/index.html`);
    const cdp = await context.newCDPSession(page);
    await waitFor(page, () => window.spotfake.controlPoint('Start Button') !== null);
    check(await hook(page, () => !window.spotfake.log.some((l) => l.endsWith('\tevent\tプレイシーン開始'))),
      `${run}the page opens on the start menu, not a stage`);
    check(JSON.stringify(await progress(page)) === '[null,null]', `${run}a fresh profile has no progress (${JSON.stringify(await progress(page))})`);

    await tapControl(page, cdp, 'Start Button');
    await tapControl(page, cdp, 'Forest Button');
    await tapControl(page, cdp, 'Canvas/Forest Stage List/Forest Stage 1 Button');
    await logHas(page, '\tevent\tプレイシーン開始');
    check(await hook(page, () => window.spotfake.pref('stage[1]')) === 1, `${run}the stage button chose forest stage 1`);
    const soundState = () => Module.spotfakeAudio && Module.spotfakeAudio.context && Module.spotfakeAudio.context.state;
    await waitFor(page, () => Module.spotfakeAudio && Module.spotfakeAudio.context && Module.spotfakeAudio.context.state === 'running').catch(() => {});
    const sound = await hook(page, soundState);
    check(sound === 'running', `${run}sound started on the first tap in the menu (${sound})`);
    await logHas(page, '\tlog\tスタート');
    check(await hook(page, () => window.spotfake.text('Canvas/Count Text')) === '0/5', `${run}the stage starts at 0/5`);
    await afterControl(page);

    await findTheFive(page, cdp, run);
    await clearLeadsToStage2(page, errors, run);

    await page.reload({ timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1);
    await waitFor(page, () => window.spotfake.controlPoint('Start Button') !== null);
    check(JSON.stringify(await progress(page)) === '[11,2]', `${run}the progress survives a reload, on the menu (${await progress(page)})`);
  } finally {
    await closeRun({ context, profile });
  }
}

// Milliseconds per whole finished frame of forest stage 1 at 1280x720 in a browser whose
// WebGL runs on `angle` ('gl-egl': Mesa's llvmpipe, as the desktop bench
// desktop_stage_frame_bench.cpp draws; 'swiftshader': Chromium's own).
async function measureStageFrame(executablePath, base, angle) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-web-bench-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1,
    args: ['--use-gl=angle', `--use-angle=${angle}`, '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    const { page } = await open(context, `${base}/index.html#stage=forest:1`);
    await logHas(page, '\tlog\tスタート');
    const renderer = await hook(page, () => {
      const g = document.createElement('canvas').getContext('webgl2');
      const info = g && g.getExtension('WEBGL_debug_renderer_info');
      return info ? g.getParameter(info.UNMASKED_RENDERER_WEBGL) : '?';
    });
    const ms = await hook(page, () => window.spotfake.benchFrames(120));
    console.log(`measure: a play frame in the page ${ms.toFixed(2)} ms on ${renderer}`);
  } finally {
    await closeRun({ context, profile });
  }
}

// ---------------------------------------------------------------- the test
async function main() {
  const executablePath = findChromium();
  if (!executablePath) {
    console.log('FAIL no browser: Debian\'s chromium is not installed (scripts/dev.sh setup installs it)');
    return 1;
  }
  if (!fs.existsSync(path.join(buildDir, 'spotfake.wasm'))) {
    console.log(`FAIL no web build in ${buildDir} (scripts/dev.sh web builds it)`);
    return 1;
  }
  const size = downloadSize(buildDir);
  console.log(`measure: download ${(size / 1e6).toFixed(2)} MB gzip (limit ${downloadLimit / 1e6} MB)`);
  check(size < downloadLimit, 'the download stays under 2 MB (gzip)');
  const missing = missingAssets(buildDir);
  check(missing.length === 0, `the page's data carries every scene, sound, model, image and font (missing: ${missing.slice(0, 5).join(', ')})`);

  const server = await serve(buildDir);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-web-'));
  let context = await launch(executablePath, profile);
  try {
    let { page, errors } = await open(context, `${base}/index.html#stage=forest:1`);
    const first = await hook(page, () => window.spotfake.firstFrameMs - performance.timing.loadEventEnd + performance.timing.navigationStart);
    const sinceStart = await hook(page, () => window.spotfake.firstFrameMs);
    console.log(`measure: first frame ${Math.round(sinceStart)} ms after navigation, ${Math.round(first)} ms after the load event`);
    check(await hook(page, () => location.hash === ''), 'the address forgets #stage once read');
    check(await hook(page, () => document.getElementById('loading').style.display === 'none'), 'the loading bar is gone at the first frame');
    const canvas = await hook(page, () => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    check(canvas[0] === 1920 && canvas[1] === 1080, `the canvas is the screen at the pixel ratio (${canvas.join('x')})`);

    // The intro: the cameras are free after 4 s.
    await logHas(page, '\tlog\tスタート');
    const f0 = await frames(page), w0 = await hook(page, () => window.spotfake.frameWorkMs), t0 = await hook(page, () => performance.now());
    await waitFrames(page, 120);
    const f1 = await frames(page), w1 = await hook(page, () => window.spotfake.frameWorkMs), t1 = await hook(page, () => performance.now());
    console.log(`measure: play frame ${((t1 - t0) / (f1 - f0)).toFixed(1)} ms apart (${((f1 - f0) * 1000 / (t1 - t0)).toFixed(0)} fps), ` +
      `${((w1 - w0) / (f1 - f0)).toFixed(2)} ms of wasm work each`);

    // Turned to portrait and back: the canvas follows.
    const canvasSize = () => hook(page, () => `${document.getElementById('canvas').width}x${document.getElementById('canvas').height}`);
    await page.setViewportSize({ width: 540, height: 960 });
    await waitFor(page, () => document.getElementById('canvas').width === 1080).catch(() => {});
    check(await canvasSize() === '1080x1920', `turned to portrait, the canvas follows (${await canvasSize()})`);
    await page.setViewportSize({ width: 960, height: 540 });
    await waitFor(page, () => document.getElementById('canvas').width === 1920).catch(() => {});
    check(await canvasSize() === '1920x1080', `turned back, the canvas follows (${await canvasSize()})`);

    // Two fingers, moving together: both reach the engine, in pixels from the bottom-left,
    // and keep their ids. They land on the fake view's sky, clear of every control, and keep
    // their distance, so they zoom nothing; their lifting holds off taps for a moment.
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    await touch('touchStart', [{ x: 100, y: 115, id: 1 }, { x: 120, y: 115, id: 2 }]);
    await waitFrames(page, 2);
    await touch('touchMove', [{ x: 170, y: 115, id: 1 }, { x: 190, y: 115, id: 2 }]);
    await waitFrames(page, 2);
    const fingers = JSON.stringify(await hook(page, () => window.spotfake.touches()));
    check(fingers === JSON.stringify([{ id: 0, x: 340, y: 850 }, { id: 1, x: 380, y: 850 }]), `two touches in screen pixels (${fingers})`);
    await touch('touchEnd', []);
    await waitFrames(page, 2);
    check((await hook(page, () => window.spotfake.touches())).length === 0, 'the fingers are gone once lifted');
    await page.waitForTimeout(800);

    await findTheFive(page, cdp, '', async () => {
      const soundState = () => Module.spotfakeAudio && Module.spotfakeAudio.context && Module.spotfakeAudio.context.state;
      await waitFor(page, () => Module.spotfakeAudio && Module.spotfakeAudio.context && Module.spotfakeAudio.context.state === 'running').catch(() => {});
      const sound = await hook(page, soundState);
      check(sound === 'running', `sound starts on the first touch (${sound})`);
      await checkScreenshot(page, process.env.SPOTFAKE_WEB_SHOT);
    });
    await clearLeadsToStage2(page, errors, '');

    // Hidden (tab switch, phone lock): paused and saved at once; shown: frames go on.
    // Read in the same task as the event: the copy to IndexedDB has started, not yet ended.
    const hidden = await hook(page, () => {
      const before = Module.spotfakeStorage.syncs;
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      return [window.spotfake.paused, Module.spotfakeStorage.busy, before];
    });
    await waitFor(page, (n) => Module.spotfakeStorage.syncs > n, hidden[2]);
    check(hidden[0] === true && hidden[1] === true, `a hidden page pauses and saves at once (${hidden.slice(0, 2)})`);
    await hook(page, () => {
      delete document.hidden;
      delete document.visibilityState;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await waitFrames(page, 2);
    check(await hook(page, () => window.spotfake.paused) === false, 'a page shown again runs on');

    // A reload, then the browser closed and opened again: the progress is still there.
    await page.reload({ timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.frames >= 1);
    check(JSON.stringify(await progress(page)) === '[11,2]', `the progress survives a reload (${await progress(page)})`);
    await context.close();
    context = await launch(executablePath, profile);
    ({ page, errors } = await open(context, `${base}/index.html`));
    check(JSON.stringify(await progress(page)) === '[11,2]', `the progress survives closing the browser (${await progress(page)})`);
    await context.close();

    await playFromTheMenu(executablePath, base);

    // A browser with no WebGL 2: a clear message, and the game is not downloaded.
    const bare = await chromium.launch({ executablePath, headless: true, args: ['--disable-3d-apis',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])] });
    const plain = await bare.newPage();
    const asked = [];
    plain.on('request', (r) => asked.push(new URL(r.url()).pathname));
    await plain.goto(`${base}/index.html`, { timeout });
    const shown = await hook(plain, () => getComputedStyle(document.getElementById('message')).display !== 'none' &&
      document.getElementById('message').textContent);
    check(typeof shown === 'string' && shown.includes('WebGL 2') && !asked.includes('/spotfake.wasm'),
      `without WebGL 2 the page says so (${shown})`);
    await bare.close();

    for (const angle of ['gl-egl', 'swiftshader'])
      await measureStageFrame(executablePath, base, angle).catch((e) => console.log(`measure: ${angle} unavailable: ${e.message.split('\n')[0]}`));
  } catch (e) {
    check(false, `the run went through: ${e.message.split('\n')[0]}`);
  } finally {
    await closeRun({ context, server, profile });
  }
  return tally();
}

process.exit(await main());
