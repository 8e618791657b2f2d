// The page's analytics client in headless Chromium: a collector named in the served
// settings.json gets the install record of a first visit (with the campaign of its address),
// a batch when the page hides and one as it closes (even while an earlier batch waits for
// its answer), and a later visit keeps the install's
// first campaign; an offline visit queues its records for the next one to send.
//
//   node web/test/upload.test.mjs [SITE_DIR]      (default: build-web/site)
//
// One server on 127.0.0.1 serves the page (with a settings.json of the test's own) and
// stands in for the collector at /v1/batch, so the page posts to its own origin; it can hold
// its answers, so that a page closes while a batch of its is still unanswered.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { findChromium, serve } from './harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web', 'site'));
const timeout = 90_000;
const token = 'web-test-token';
const key = 'sk-web-test-4e1f09a2';

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++; else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  return ok;
}

// The page and the collector on one port. Every batch is kept with its Authorization header
// as it arrives; while `answers.held`, its answer waits (a slow collector) until release().
function serveWithCollector(dir, batches, answers) {
  const collector = (req, res) => {
    if (req.method !== 'POST' || new URL(req.url, 'http://x').pathname !== '/v1/batch') return false;
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      let j = null;
      try { j = JSON.parse(body); } catch { /* kept as null */ }
      batches.push({ auth: req.headers.authorization, type: req.headers['content-type'], body: j });
      const answer = () => res.writeHead(200, { 'Content-Type': 'application/json' })
        .end(JSON.stringify({ stored: j ? j.records.length : 0 }));
      if (answers.held) answers.waiting.push(answer);
      else answer();
    });
    return true;
  };
  return serve(dir, { handle: collector, settings: (server) => ({ attribution_key: key,
    analytics_url: `http://127.0.0.1:${server.address().port}/v1/batch`, analytics_token: token }) });
}

const waitFor = (page, fn, arg) => page.waitForFunction(fn, arg, { timeout, polling: 50 });
async function until(condition) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await condition()) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}
// A file of the data folder as the browser's IndexedDB holds it, or "".
const storedFile = (page, name) => page.evaluate((file) => new Promise((resolve) => {
  const open = indexedDB.open('/data');
  open.onerror = () => resolve('');
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(''); return; }
    const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get(file);
    get.onerror = () => { db.close(); resolve(''); };
    get.onsuccess = () => {
      db.close();
      try { resolve(new TextDecoder().decode(get.result.contents)); } catch { resolve(''); }
    };
  };
}), name);
const records = (batches) => batches.flatMap((b) => (b.body ? b.body.records : []));

// The page hidden, as a tab switch or a locked phone does, then shown again.
async function hideAndShow(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

async function main() {
  const executablePath = findChromium();
  if (!executablePath || !fs.existsSync(path.join(siteDir, 'spotfake.wasm'))) {
    console.log(`FAIL needs Debian's chromium and a web build in ${siteDir}`);
    return 1;
  }
  const batches = [];
  const answers = { held: false, waiting: [] };
  const release = () => {
    answers.held = false;
    for (const answer of answers.waiting.splice(0)) answer();
  };
  const server = await serveWithCollector(siteDir, batches, answers);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spotfake-web-upload-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath, headless: true, viewport: { width: 960, height: 540 },
    args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));

    // A first visit from a campaign: the start scene's connect queues the install record,
    // and it goes when the page hides. The collector is slow to answer for a while.
    answers.held = true;
    await page.goto(`${base}/index.html?utm_source=newsletter&utm_medium=email&utm_campaign=winter`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.log.some((l) => l.endsWith('\tlog\tattribution connected')));
    await hideAndShow(page);
    check(await until(() => records(batches).length >= 1), `hiding the page sends the install record (${batches.length} batches)`);
    const install = records(batches)[0] || {};
    check(install.type === 'attribution' && install.first_open === true && install.platform === 'web' && install.scene === 'Start',
      `an install record from the web (${JSON.stringify(install)})`);
    check(install.utm_source === 'newsletter' && install.utm_medium === 'email' && install.utm_campaign === 'winter',
      'it carries the campaign of the address');
    check(/^[0-9a-f]{8}$/.test(install.key_tag || ''), 'and the key\'s tag');
    check(batches.every((b) => b.auth === `Bearer ${token}` && /^application\/json/.test(b.type || '')),
      'with the token in its header, as JSON');

    // A stage: its start event goes as the page closes. The install record's answer never
    // reached the first page, so this one sends it again as it opens, and is still waiting
    // for that answer as it closes: the start goes all the same, in a batch of its own.
    await page.goto(`${base}/index.html#stage=forest:1`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.log.some((l) => l.endsWith('\tevent\tプレイシーン開始')));
    check(await until(() => records(batches).filter((r) => r.type === 'attribution').length >= 2),
      'a batch the first page had no answer for is sent again');
    check(answers.waiting.length >= 2 && !records(batches).some((r) => r.type === 'event'), 'and is not answered yet');
    await page.goto('about:blank');
    check(await until(() => records(batches).some((r) => r.type === 'event')),
      'closing the page sends what it queued, behind a batch not yet answered');
    check(batches.every((b) => !b.body || b.body.records.every((r) => r.type === 'attribution') ||
      b.body.records.every((r) => r.type === 'event')), 'in a batch of its own');
    release();
    const start = records(batches).find((r) => r.type === 'event');
    check(start && start.name === 'プレイシーン開始' && start.scene === 'F_Stage1(Test)' && start.install_id === install.install_id,
      `the stage's start, from the same install (${JSON.stringify(start)})`);

    // A later visit from another campaign: a re-open, still with the first campaign.
    await page.goto(`${base}/index.html?utm_source=other&utm_campaign=spring`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.log.some((l) => l.endsWith('\tlog\tattribution connected')));
    await hideAndShow(page);
    const reopens = () => records(batches).filter((r) => r.type === 'attribution' && r.seq !== install.seq);
    check(await until(() => reopens().length >= 1), 'the re-open record arrives');
    const reopen = reopens()[0] || {};
    check(reopen.first_open === false && reopen.utm_source === 'newsletter' && reopen.utm_campaign === 'winter' &&
      reopen.install_id === install.install_id, `a re-open keeps the first campaign (${JSON.stringify(reopen)})`);

    // An offline visit (the page from its service worker, no settings to be had): the stage's
    // start is queued all the same, and the next visit with a network sends it.
    await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.goto(`${base}/index.html#stage=forest:1`, { timeout });
    await waitFor(page, () => window.spotfake && window.spotfake.log.some((l) => l.endsWith('\tevent\tプレイシーン開始')));
    // The page copies the queue to IndexedDB as soon as a record is queued; a page closed
    // before the browser has stored it would lose it, so the test waits for the copy.
    const stored = await until(async () => (await storedFile(page, '/data/outbox.jsonl')).includes('プレイシーン開始'));
    check(stored, 'the offline record reaches the browser\'s storage');
    const offlineSession = await page.evaluate(() => window.spotfake.log.join(' | '));
    const sentBefore = records(batches).length;
    await page.goto('about:blank');
    await context.setOffline(false);
    check(records(batches).length === sentBefore, 'offline, nothing was sent');
    await page.goto(`${base}/index.html`, { timeout });
    const events = () => new Set(records(batches).filter((r) => r.type === 'event').map((r) => r.seq)).size;
    check(await until(() => events() >= 2),
      `the next visit sends what the offline one queued (offline: ${offlineSession})`);

    // A batch whose answer the page did not live to store may go again on the next visit:
    // then it is the same record, seq and all, which the collector stores once.
    const all = records(batches);
    const bySeq = new Map();
    for (const r of all) bySeq.set(r.seq, [...(bySeq.get(r.seq) || []), JSON.stringify(r)]);
    check([...bySeq.values()].every((copies) => copies.every((c) => c === copies[0])),
      'a record sent twice is the same record, with the same seq');
    const distinct = [...bySeq.values()].map((copies) => JSON.parse(copies[0]));
    const kinds = distinct.map((r) => r.type + (r.name ? ':' + r.name : '')).join(',');
    // (the last visit's own re-open record may follow, if it went before the page closed)
    check(/^attribution,event:プレイシーン開始,attribution,event:プレイシーン開始(,attribution)?$/.test(kinds),
      `every record arrives, each its own seq (${kinds})`);
    const seqs = distinct.map((r) => r.seq);
    check(seqs.every((s, i) => i === 0 || s > seqs[i - 1]), `seq counts up (${seqs})`);
    console.log(`measure: ${all.length} records received for ${distinct.length} made`);
    check(!JSON.stringify(batches).includes(key), 'the key itself is in no batch');
    check(errors.length === 0, `no page error (${errors.join('; ')})`);
  } catch (e) {
    check(false, `the run went through: ${e.message.split('\n')[0]}`);
  } finally {
    await context.close().catch(() => {});
    release();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`web uploads: ${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

process.exit(await main());
