// A frame of forest stage 1 in the page against the desktop's, measured alike: the same stage
// past its intro, a canvas of the same size in pixels, the same rasterizer (Mesa's llvmpipe:
// the desktop's offscreen context, Chromium's ANGLE on Mesa for the page), the same rasterizer
// threads (LP_NUM_THREADS, passed on to the browser, whose GPU process runs Mesa), each frame
// finished before the next (a one-pixel read-back). The machine may be loaded: the two are
// measured in turns, a page run then a desktop run, and each pair gives a ratio.
//
//   node bench/page_frame.mjs [SITE_DIR] [--desktop BENCH] [--runs N] [--frames N] [--size WxH]
//
// BENCH is build/bench/spotfake_desktop_bench (its BM_ForestStage1Frame, 1280x720); without it
// only the page is measured. Prints, a line each, for bench/render_figures.sh:
//   page_ms V          a page frame (window.spotfake.benchFrames)
//   page_submit_ms V   of it, the wasm and WebGL calls; page_wait_ms V the wait for the GPU process
//   desktop_ms V       the desktop frame measured right after it; page_ratio V the two's ratio
//   present_ms V       what the browser's GPU process spends presenting a canvas of that size
//                      that only clears (its compositing; Linux: from /proc), per frame
// then min and median of each. Needs the page built (scripts/dev.sh web) and the browser
// test's playwright-core (web/test/node_modules).
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { findChromium, serve } from '../web/test/harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(path.join(here, '..', 'web', 'test', 'package.json'))('playwright-core');

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 ? args.splice(at, 2)[1] : fallback;
}
const runs = Number(option('--runs', '5'));
const frames = Number(option('--frames', '120'));
const size = option('--size', '1280x720');
const [width, height] = size.split('x').map(Number);
const desktopBench = option('--desktop', '');
const site = path.resolve(args[0] || path.join(here, '..', 'build-web', 'site'));
const timeout = 120_000;
const threads = process.env.LP_NUM_THREADS || 'default';

function minMedian(values) {
  const v = [...values].sort((a, b) => a - b);
  return [v[0], v[Math.floor((v.length - 1) / 2)]];
}

// The desktop's frame, one repetition of its benchmark (milliseconds).
function desktopFrame() {
  const out = execFileSync(desktopBench, ['--benchmark_filter=^BM_ForestStage1Frame$', '--benchmark_format=json'],
    { env: process.env, stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 24 }).toString();
  const run = JSON.parse(out).benchmarks.find((b) => b.name === 'BM_ForestStage1Frame');
  if (!run || run.error_occurred) throw new Error(`the desktop benchmark did not run: ${run ? run.error_message : 'no result'}`);
  return run.real_time;
}

// ---------------------------------------------------------------- the browser's own cost
// CPU milliseconds (user and system) of every thread of the browser's GPU process, from /proc.
function gpuProcessCpuMs() {
  const parentOf = (pid) => {
    try { return Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]); } catch { return 0; }
  };
  const pids = fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map(Number);
  const ours = new Set([process.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of pids) if (!ours.has(p) && ours.has(parentOf(p))) { ours.add(p); grew = true; }
  }
  const tick = 1000 / Number(execFileSync('getconf', ['CLK_TCK']).toString());
  let total = 0;
  for (const pid of ours) {
    let cmd = '';
    try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (!cmd.includes('--type=gpu-process')) continue;
    for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        total += (Number(fields[11]) + Number(fields[12])) * tick;
      } catch { /* the thread ended */ }
    }
  }
  return total;
}

// A canvas of the page's size and attributes that only clears, a frame at a time for `seconds`:
// what presenting any frame of that size costs the browser, whatever the game draws.
async function presentCost(context, seconds) {
  if (!fs.existsSync('/proc/self/task')) return null;
  const page = await context.newPage();
  await page.setContent(`<style>html,body{margin:0;width:100%;height:100%;overflow:hidden;background:#000}
    canvas{position:fixed;left:0;top:0;width:100vw;height:100vh}</style><canvas></canvas>`);
  await page.evaluate(([w, h]) => {
    const c = document.querySelector('canvas');
    c.width = w;
    c.height = h;
    const g = c.getContext('webgl2', { alpha: false, depth: true, stencil: false, antialias: false });
    window.presented = 0;
    const frame = (t) => {
      g.clearColor((t % 1000) / 1000, 0.5, 0.3, 1);
      g.clear(g.COLOR_BUFFER_BIT | g.DEPTH_BUFFER_BIT);
      window.presented++;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, [width, height]);
  await page.waitForTimeout(1000);
  const cpu0 = gpuProcessCpuMs(), n0 = await page.evaluate(() => window.presented);
  await page.waitForTimeout(seconds * 1000);
  const cpu1 = gpuProcessCpuMs(), n1 = await page.evaluate(() => window.presented);
  await page.close();
  return n1 > n0 ? (cpu1 - cpu0) / (n1 - n0) : null;
}

// ---------------------------------------------------------------- the measure
async function main() {
  const executablePath = findChromium();
  if (!executablePath) throw new Error('no browser: Debian\'s chromium is not installed');
  if (!fs.existsSync(path.join(site, 'spotfake.wasm'))) throw new Error(`no web build in ${site}`);
  if (desktopBench && !fs.existsSync(desktopBench)) throw new Error(`no desktop benchmark ${desktopBench}`);
  if (!(runs >= 1 && frames >= 1 && width > 0 && height > 0)) throw new Error('bad --runs, --frames or --size');
  const server = await serve(site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-page-frame-'));
  const values = {};
  const add = (name, v) => {
    (values[name] = values[name] || []).push(v);
    console.log(`${name} ${v.toFixed(3)}`);
  };
  try {
    const context = await chromium.launchPersistentContext(profile, {
      executablePath, headless: true, viewport: { width, height }, deviceScaleFactor: 1,
      env: process.env,
      args: ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist',
        ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
    });
    const page = context.pages()[0] || await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html#stage=forest:1`, { timeout });
    // The cameras are free once the intro has said スタート: the frames measured are play frames.
    await page.waitForFunction(() => window.spotfake && (window.spotfake.log || []).some((l) => l.endsWith('\tlog\tスタート')),
      null, { timeout, polling: 100 });
    const info = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const g = document.createElement('canvas').getContext('webgl2');
      const debug = g && g.getExtension('WEBGL_debug_renderer_info');
      const renderer = debug ? g.getParameter(debug.UNMASKED_RENDERER_WEBGL) : '?';
      g.getExtension('WEBGL_lose_context')?.loseContext();  // the probe's context, gone before the frames
      return { size: `${c.width}x${c.height}`, renderer, software: window.spotfake.softwareRenderer };
    });
    if (info.size !== size) throw new Error(`the canvas is ${info.size}, not ${size}`);
    if (!/llvmpipe/.test(info.renderer)) throw new Error(`the page's WebGL is not on Mesa's llvmpipe: ${info.renderer}`);
    console.log(`page frame: forest stage 1, canvas ${info.size}, ${info.renderer}, LP_NUM_THREADS=${threads}, ` +
      `${runs} runs of ${frames} frames${desktopBench ? ', each beside a desktop run' : ''}` +
      `${info.software ? ', the meshes handed to llvmpipe in parts' : ''}`);
    await page.evaluate((n) => window.spotfake.benchFrames(n), Math.min(frames, 30));  // warm-up
    for (let r = 0; r < runs; r++) {
      const ms = await page.evaluate((n) => window.spotfake.benchFrames(n), frames);
      const split = await page.evaluate(() => window.spotfake.benchSplit());
      add('page_ms', ms);
      add('page_submit_ms', split.submitMs);
      add('page_wait_ms', split.waitMs);
      if (!desktopBench) continue;
      await page.evaluate(() => window.spotfake.benchHold(true));  // the page draws nothing meanwhile
      const desktop = desktopFrame();
      await page.evaluate(() => window.spotfake.benchHold(false));
      add('desktop_ms', desktop);
      add('page_ratio', ms / desktop);
    }
    await page.evaluate(() => window.spotfake.benchHold(true));
    const present = await presentCost(context, 4);
    if (present !== null) add('present_ms', present);
    await context.close();
  } finally {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const labels = {
    page_ms: 'a page frame', page_submit_ms: '  its wasm and WebGL calls', page_wait_ms: '  waiting for the GPU process',
    desktop_ms: 'the desktop frame beside it', page_ratio: 'the page against the desktop (x)',
    present_ms: 'presenting a canvas (GPU process CPU)',
  };
  for (const [name, label] of Object.entries(labels)) {
    if (!values[name]) continue;
    const [lo, mid] = minMedian(values[name]);
    const unit = name === 'page_ratio' ? 'x' : 'ms';
    console.log(`  ${label.padEnd(40)} min ${lo.toFixed(2)} ${unit}, median ${mid.toFixed(2)} ${unit}`);
  }
}

main().catch((e) => {
  console.error(`page frame: ${e.message.split('\n')[0]}`);
  process.exit(1);
});
