// The collector's report page in Debian's chromium, headless, driven by playwright-core.
//
//   node web/test/report.test.mjs SPOTFAKE_BINARY [--site SITE_DIR] [--shot SHOT.png]
//
// Starts `spotfake collect` on a fresh SQLite folder, posts a few days of play from several
// installs (desktop and web, three campaigns) the way the game's client does, then opens the
// report: every table holds the figures posted, every chart is drawn by Chart.js (its canvas
// is not blank), and a page of another origin can post a batch. With --site (the web build,
// build-web/site), the game's own page, served on another origin with a settings.json naming
// the collector, is opened from a campaign's address and plays a stage: its install record
// and its events reach the collector once, with their properties, and show in the report.
// Writes the screenshot to SHOT.png when given (docs/collector-report.png). Fails, never
// skips, where no browser can be had.
import { chromium } from 'playwright-core';
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { findChromium, serve } from './harness.mjs';

const binary = process.argv[2];
const option = (name) => { const i = process.argv.indexOf(name); return i > 2 ? process.argv[i + 1] : undefined; };
const shot = option('--shot');
const siteDir = option('--site') && path.resolve(option('--site'));
const token = crypto.randomBytes(12).toString('hex');
const timeout = 60_000;

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  return ok;
}

// ---------------------------------------------------------------- the collector
function startCollector(dataDir) {
  const child = spawn(binary, ['collect', '--data', dataDir, '--port', '0'], {
    env: { ...process.env, SPOTFAKE_COLLECT_TOKEN: token }, stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('the collector did not start')), 20_000);
    child.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/127\.0\.0\.1:(\d+)/);
      if (m) { clearTimeout(timer); resolve({ child, port: Number(m[1]) }); }
    });
    child.on('exit', (code) => reject(new Error(`the collector exited with ${code}`)));
  });
}

// ---------------------------------------------------------------- a few days of play
const hex = (n) => crypto.randomBytes(n / 2).toString('hex');
function install(platform, campaign) {
  const id = hex(32);
  let seq = 0;
  let session = hex(32);
  const record = (type, time, scene, extra) => ({ type, ...(extra.name ? { name: extra.name } : {}), time, seq: seq++,
    install_id: id, session_id: session, platform, version: 'report-test', scene, scene_time: 1.5,
    ...Object.fromEntries(Object.entries(extra).filter(([k]) => k !== 'name')) });
  return {
    newSession() { session = hex(32); },
    attribution(time, firstOpen) {
      return record('attribution', time, 'Start', { key_tag: '0a1b2c3d', store: 'GooglePlay', first_open: firstOpen,
        utm_source: campaign ? 'ads' : '', utm_medium: campaign ? 'cpc' : '', utm_campaign: campaign });
    },
    event(name, time, scene) { return record('event', time, scene, { name }); },
  };
}

function playDays() {
  const records = [];
  const campaigns = ['winter_sale', 'winter_sale', 'winter_sale', 'tiktok_xmas', 'tiktok_xmas', '', '', ''];
  const days = ['2026-12-21', '2026-12-22', '2026-12-23', '2026-12-24', '2026-12-25'];
  const installs = campaigns.map((c, i) => install(i % 3 === 0 ? 'desktop' : 'web', c));
  installs.forEach((inst, i) => {
    const batch = [];
    days.forEach((day, d) => {
      if ((i + d) % 4 === 3) return;  // not every install plays every day
      inst.newSession();
      batch.push(inst.attribution(`${day}T0${i % 10}:00:00.000Z`, d === 0));
      const starts = 1 + ((i + d) % 3);
      for (let s = 0; s < starts; s++) {
        const scene = (i + s) % 4 === 0 ? 'Sea_Stage(Test)' : 'F_Stage1(Test)';
        const t = (m) => `${day}T1${s}:${String(10 + m).padStart(2, '0')}:00.000Z`;
        batch.push(inst.event('プレイシーン開始', t(0), scene));
        if (scene.startsWith('F_') && (i + s + d) % 3 !== 0) {
          for (let f = 0; f < 1 + ((i + d) % 5); f++) batch.push(inst.event('FT_forest発見', t(1 + f), scene));
        }
        if ((i + s) % 2 === 0) batch.push(inst.event('リセットボタン', t(9), scene));
      }
    });
    records.push(batch);
  });
  return records;
}

async function post(port, records) {
  const res = await fetch(`http://127.0.0.1:${port}/v1/batch`, {
    method: 'POST', headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ batch_id: hex(32), game: 'spotfake', records }) });
  return { status: res.status, body: await res.json() };
}

// ---------------------------------------------------------------- the game's page
function exported() {
  const dataDir = startedDataDir;
  return execFileSync(binary, ['collect', '--data', dataDir, '--export']).toString().split('\n').filter(Boolean).map(JSON.parse);
}

async function until(condition, ms = timeout) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await condition()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

// A first visit from a campaign's address, hidden (the install record goes), then a stage
// played to its first find and the page closed (its events go with fetch keepalive).
async function playThePage(browser, collectorPort) {
  if (!check(fs.existsSync(path.join(siteDir, 'spotfake.wasm')), `a web build in ${siteDir}`)) return;
  // The web build on an origin of its own, its settings.json naming the collector on another.
  const site = await serve(siteDir, { settings: () => ({ attribution_key: 'sk-report-test-77c1',
    analytics_url: `http://127.0.0.1:${collectorPort}/v1/batch`, analytics_token: token }) });
  const base = `http://127.0.0.1:${site.address().port}`;
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const logged = (line) => page.waitForFunction((l) => window.spotfake && window.spotfake.log.some((x) => x.endsWith(l)),
      line, { timeout, polling: 50 });
    const webRecords = () => exported().filter((r) => r.platform === 'web' && r.version !== 'report-test');
    await page.goto(`${base}/index.html?utm_source=flyer&utm_medium=print&utm_campaign=page_e2e`, { timeout });
    await logged('\tlog\tattribution connected');
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    check(await until(() => webRecords().some((r) => r.type === 'attribution')), 'the page\'s install record reaches the collector');
    await page.goto(`${base}/index.html#stage=forest:1`, { timeout });
    await logged('\tevent\tプレイシーン開始');
    await page.goto('about:blank');
    check(await until(() => webRecords().some((r) => r.name === 'プレイシーン開始')), 'the stage\'s start reaches it as the page closes');
    const records = webRecords();
    const install = records.find((r) => r.type === 'attribution') || {};
    check(install.utm_campaign === 'page_e2e' && install.first_open === true && /^[0-9a-f]{8}$/.test(install.key_tag),
      `the install record carries the address's campaign and the key's tag (${JSON.stringify(install)})`);
    const seqs = records.map((r) => r.seq);
    check(records.every((r) => r.install_id === install.install_id) && new Set(seqs).size === seqs.length,
      `every record of the page once, from one install (${records.length} records)`);
    const report = await (await fetch(`http://127.0.0.1:${collectorPort}/report.json`)).json();
    check(report.per_campaign.some((c) => c.campaign === 'page_e2e' && c.installs === 1), 'the report counts the page\'s campaign');
    check(errors.length === 0, `no page error (${errors.join('; ')})`);
  } finally {
    await context.close().catch(() => {});
    site.close();
  }
}

// ---------------------------------------------------------------- the report
let startedDataDir = '';
async function main() {
  const executablePath = findChromium();
  if (!check(executablePath !== '', 'a Chromium to run the report in (Debian\'s chromium)')) return;
  if (!check(binary && fs.existsSync(binary), `the game binary (${binary})`)) return;
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-report-'));
  startedDataDir = dataDir;
  const { child, port } = await startCollector(dataDir);
  let browser;
  try {
    const batches = playDays();
    let stored = 0, sent = 0;
    for (const records of batches) {
      const answer = await post(port, records);
      sent += records.length;
      if (answer.status === 200) stored += answer.body.stored;
    }
    check(stored === sent && sent > 100, `every posted record stored (${stored} of ${sent})`);
    const starts = batches.flat().filter((r) => r.name === 'プレイシーン開始').length;
    const resets = batches.flat().filter((r) => r.name === 'リセットボタン').length;

    browser = await chromium.launch({ executablePath, headless: true,
      args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
        ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])] });
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`http://127.0.0.1:${port}/`, { timeout });
    await page.waitForSelector('body[data-charts="drawn"]', { timeout });
    check(errors.length === 0, `no script errors on the page ${errors.join('; ')}`);

    // The tables: the day rows, the totals of starts and resets, the platforms, the campaigns.
    const figures = await page.evaluate(() => {
      const rows = (id) => [...document.querySelectorAll(`#${id} table tr`)].slice(1)
        .map((tr) => [...tr.children].map((td) => td.textContent));
      return { perDay: rows('per-day'), perPlatform: rows('per-platform'), perCampaign: rows('per-campaign'),
        findShare: rows('find-share') };
    });
    check(figures.perDay.length === 5, `five days of play (${figures.perDay.length})`);
    const sum = (rows, col) => rows.reduce((a, r) => a + Number(r[col]), 0);
    check(sum(figures.perDay, 1) === starts, `play-scene starts per day add up (${sum(figures.perDay, 1)} of ${starts})`);
    check(sum(figures.perDay, 3) === resets, `resets per day add up (${sum(figures.perDay, 3)} of ${resets})`);
    check(figures.perPlatform.map((r) => r[0]).join() === 'desktop,web', 'sessions and installs of both platforms');
    check(sum(figures.perPlatform, 2) === 8, `eight installs (${sum(figures.perPlatform, 2)})`);
    const campaign = Object.fromEntries(figures.perCampaign.map((r) => [r[0], Number(r[1])]));
    check(campaign.winter_sale === 3 && campaign.tiktok_xmas === 2 && campaign['(none)'] === 3,
      `installs per campaign ${JSON.stringify(campaign)}`);
    const sea = figures.findShare.find((r) => r[0] === 'Sea_Stage(Test)');
    const forest = figures.findShare.find((r) => r[0] === 'F_Stage1(Test)');
    check(sea && sea[2] === '0' && forest && Number(forest[2]) > 0 && Number(forest[2]) < Number(forest[1]),
      `the find share by scene (forest ${forest && forest[3]}, sea ${sea && sea[3]})`);

    // The charts: each canvas has ink on it.
    const inked = await page.evaluate(() => [...document.querySelectorAll('canvas')].map((c) => {
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) n++;
      return n / (c.width * c.height);
    }));
    check(inked.length === 4 && inked.every((x) => x > 0.02), `four charts drawn (${inked.map((x) => x.toFixed(2)).join(', ')})`);
    if (shot) {
      await page.screenshot({ path: shot, fullPage: true });
      console.log(`     screenshot: ${shot}`);
    }

    // The web game posts from its own origin: the preflight and the post both pass.
    const other = http.createServer((req, res) => res.writeHead(200, { 'Content-Type': 'text/html' }).end('<p>game</p>'));
    await new Promise((r) => other.listen(0, '127.0.0.1', r));
    const game = await browser.newPage();
    await game.goto(`http://127.0.0.1:${other.address().port}/`);
    const inst = install('web', 'from_page');
    const fromPage = await game.evaluate(async ({ port, token, records, id }) => {
      const res = await fetch(`http://127.0.0.1:${port}/v1/batch`, { method: 'POST', keepalive: true,
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: JSON.stringify({ batch_id: id, game: 'spotfake', records }) });
      return { status: res.status, body: await res.json() };
    }, { port, token, records: [inst.attribution('2026-12-25T12:00:00.000Z', true)], id: hex(32) });
    check(fromPage.status === 200 && fromPage.body.stored === 1, `a page of another origin posts a batch (${JSON.stringify(fromPage)})`);
    other.close();
    if (siteDir) await playThePage(browser, port);
  } finally {
    if (browser) await browser.close();
    child.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (e) {
  check(false, `the report test ran: ${e.stack || e}`);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
