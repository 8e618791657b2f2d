// What the browser tests share: finding the browser, serving a built page from a folder on
// 127.0.0.1 (with a settings.json of the test's own), the page's size as a phone downloads
// it, the checks and their tally, and closing what a run leaves.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

// Debian's chromium, found on PATH (a user's browser may live elsewhere: put it on PATH).
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  return '';
}

export const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.json': 'application/json', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json' };

// The file a request names inside `dir`, or '' for anything outside it or not a plain file.
export function fileInFolder(dir, url) {
  const name = decodeURIComponent(new URL(url, 'http://x').pathname);
  const file = path.join(dir, path.normalize(name === '/' ? '/index.html' : name));
  if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return '';
  return file;
}

// Serves `dir` (and nothing else) on an ephemeral port of 127.0.0.1, uncached. With
// `settings` (the server -> an object), that object is the page's settings.json; `handle`
// (req, res) may answer a request before the folder does, and says true when it did.
export function serve(dir, { settings, handle } = {}) {
  const server = http.createServer((req, res) => {
    if (handle && handle(req, res)) return;
    if (settings && new URL(req.url, 'http://x').pathname === '/settings.json') {
      res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' })
        .end(JSON.stringify(settings(server)));
      return;
    }
    const file = fileInFolder(dir, req.url);
    if (!file) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// What a phone downloads, compressed as a server would send it.
export function downloadSize(dir) {
  let total = 0;
  for (const f of fs.readdirSync(dir)) {
    if (!/\.(html|js|wasm|data|json|png|webmanifest)$/.test(f)) continue;
    total += zlib.gzipSync(fs.readFileSync(path.join(dir, f)), { level: 9 }).length;
  }
  return total;
}

// What a browser run leaves, closed whatever happened: the browser's context, the page's server
// where the run had one, and the profile folder the browser wrote.
export async function closeRun({ context, server, profile }) {
  await context.close().catch(() => {});
  if (server) server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// A test's checks, named `name`: each check prints one ok or FAIL line (its text after
// `prefix`) and gives back whether it held; the tally is the test's last line and gives the
// process's exit status.
export function checker(name, prefix = '') {
  let passed = 0, failed = 0;
  return {
    check(ok, what) {
      if (ok) passed++; else failed++;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${prefix}${what}`);
      return ok;
    },
    tally() {
      console.log(`${name}: ${passed} passed, ${failed} failed`);
      return failed === 0 ? 0 : 1;
    },
  };
}
