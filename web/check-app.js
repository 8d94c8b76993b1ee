#!/usr/bin/env node
// Checks the browser build as an installed app would meet it, in headless Chromium over its
// DevTools pipe (no packages needed), with the build served by web/serve.py:
//  - the host sends gzip with the right types when asked, and plain files when not;
//  - Chromium's installability check finds nothing missing;
//  - the service worker keeps every file, and a second visit with the host stopped and the
//    network off still reaches the game's first frame, served by the worker;
//  - an outside link the way the game opens one (window.open(url, "_blank")) gets a new tab
//    with no handle back to the game.
// Prints the page weight and both first-frame times; writes them to OUT_DIR/app.json.
//
//   node web/check-app.js BUILD_DIR OUT_DIR [TIMEOUT_SECONDS]
//
// Exits 0 when every check passed.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { launchChromium } = require('./devtools');

const [buildDir, outDir, timeoutArg] = process.argv.slice(2);
if (!buildDir || !outDir) {
  console.error('usage: check-app.js BUILD_DIR OUT_DIR [TIMEOUT_SECONDS]');
  process.exit(2);
}
const timeoutMs = Number(timeoutArg || 600) * 1000;
fs.mkdirSync(outDir, { recursive: true });
const failures = [];
function check(ok, what) {
  console.log(`check-app: ${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

// ----- the host -----
function startServer() {
  const server = spawn('python3', [path.join(__dirname, 'serve.py'), buildDir, '--port', '0'],
    { stdio: ['ignore', 'pipe', fs.openSync(path.join(outDir, 'server.log'), 'w')] });
  return new Promise((resolve, reject) => {
    server.stdout.once('data', (d) => {
      const m = /http:\/\/([\d.]+):(\d+)\//.exec(String(d));
      if (m) resolve({ server, origin: `http://${m[1]}:${m[2]}` });
      else reject(new Error(`serve.py said: ${d}`));
    });
    server.once('exit', (code) => reject(new Error(`serve.py exited with ${code}`)));
  });
}

function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ headers: res.headers, status: res.statusCode, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

const TYPES = {
  'index.html': /^text\/html/, 'volley-run.js': /^text\/javascript/,
  'volley-run.wasm': /^application\/wasm$/, 'volley-run.data': /^application\/octet-stream$/,
  'manifest.webmanifest': /^application\/manifest\+json$/, 'sw.js': /^text\/javascript/,
  'icons/icon-512.png': /^image\/png$/,
};

async function checkServing(origin) {
  const weight = {};
  for (const [file, type] of Object.entries(TYPES)) {
    const raw = fs.readFileSync(path.join(buildDir, file));
    const zipped = await get(`${origin}/${file}`, { 'Accept-Encoding': 'gzip, deflate, br' });
    const plain = await get(`${origin}/${file}`, {});
    const isPng = file.endsWith('.png');
    const enc = zipped.headers['content-encoding'];
    const body = enc === 'gzip' ? zlib.gunzipSync(zipped.body) : zipped.body;
    check(zipped.status === 200 && type.test(zipped.headers['content-type'] || '') &&
          (isPng ? enc === undefined : enc === 'gzip') && body.equals(raw) &&
          Number(zipped.headers['content-length']) === zipped.body.length,
          `${file}: ${zipped.headers['content-type']}, ${enc || 'not compressed'} with Accept-Encoding: gzip`);
    check(plain.headers['content-encoding'] === undefined && plain.body.equals(raw),
          `${file}: plain without Accept-Encoding`);
    weight[file] = { bytes: raw.length, gzip: zipped.body.length };
  }
  return weight;
}

// ----- the browser -----
function launch(profile) {
  const { chrome, send, listeners } = launchChromium(profile);
  function until(test, what) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => { listeners.delete(l); reject(new Error(`timed out waiting for ${what}`)); }, timeoutMs);
      const l = (msg) => {
        const got = test(msg);
        if (got) { clearTimeout(timer); listeners.delete(l); resolve(got); }
      };
      listeners.add(l);
    });
  }
  return { chrome, send, until, listeners };
}

async function evaluate(b, sessionId, expression) {
  const { result, exceptionDetails } = await b.send('Runtime.evaluate',
    { expression, awaitPromise: true, returnByValue: true }, sessionId);
  if (exceptionDetails) throw new Error(`page: ${exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text}`);
  return result.value;
}

// Opens a tab on `url` and waits for the game's first frame; returns the tab and what it saw.
async function visit(b, url, offline) {
  const { targetId } = await b.send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await b.send('Target.attachToTarget', { targetId, flatten: true });
  const responses = [];
  const lines = [];
  const watch = (msg) => {
    if (msg.sessionId !== sessionId) return;
    if (msg.method === 'Network.responseReceived') responses.push(msg.params.response);
    if (msg.method === 'Runtime.consoleAPICalled') lines.push(msg.params.args.map((a) => a.value || a.description || '').join(' '));
  };
  b.listeners.add(watch);
  await b.send('Runtime.enable', {}, sessionId);
  await b.send('Page.enable', {}, sessionId);
  await b.send('Network.enable', {}, sessionId);
  if (offline) {
    await b.send('Network.emulateNetworkConditions',
      { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 }, sessionId);
  }
  const frame = b.until((msg) => {
    if (msg.sessionId !== sessionId || msg.method !== 'Runtime.consoleAPICalled') return null;
    const m = /^volley-run: first frame at (\d+) ms/.exec(msg.params.args.map((a) => a.value || '').join(' '));
    return m && Number(m[1]);
  }, 'the first frame');
  const started = Date.now();
  await b.send('Page.navigate', { url }, sessionId);
  const firstFrame = await frame;
  return { sessionId, targetId, firstFrame, wall: Date.now() - started, responses, lines };
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vr-app-'));
  let { server, origin } = await startServer();
  const b = launch(profile);
  const result = {};
  try {
    result.weight = await checkServing(origin);
    const url = `${origin}/index.html?scene=IntroScene&size=640x360`;

    // The first visit: a fresh profile, the host up.
    const first = await visit(b, url, false);
    result.firstFrameFresh = first.firstFrame;
    const { installabilityErrors: errors } = await b.send('Page.getInstallabilityErrors', {}, first.sessionId);
    const ids = errors.map((e) => e.errorId);
    check(ids.length === 0, `installable (Chromium's check: ${ids.length ? ids.join(', ') : 'nothing missing'})`);
    const manifest = await b.send('Page.getAppManifest', {}, first.sessionId);
    check(manifest.errors.length === 0 && /manifest\.webmanifest$/.test(manifest.url),
          `manifest read without errors (${manifest.errors.map((e) => e.message).join('; ') || manifest.url})`);
    // The worker installs once the page has loaded: wait until it is in charge and its cache
    // holds every file.
    const kept = await evaluate(b, first.sessionId, `(async () => {
      await navigator.serviceWorker.ready;
      for (let i = 0; i < 600 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 100));
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('volley-run-')));
      const files = (await cache.keys()).map((r) => new URL(r.url).pathname);
      return { names, files, controlled: Boolean(navigator.serviceWorker.controller) };
    })()`);
    result.caches = kept.names;
    const want = ['/', '/index.html', '/volley-run.js', '/volley-run.wasm', '/volley-run.data',
                  '/manifest.webmanifest', '/icons/icon-192.png', '/icons/icon-512.png'];
    check(kept.controlled && kept.names.length === 1 && want.every((f) => kept.files.includes(f)),
          `the service worker keeps the game's files in ${kept.names.join(', ')}`);

    // An outside link the way SDL opens one, from a click.
    await b.send('Target.setDiscoverTargets', { discover: true });
    const opened = b.until((msg) => /^Target\.target(Created|InfoChanged)$/.test(msg.method) &&
      /^https:\/\/example\.com\//.test(msg.params.targetInfo.url) && msg.params.targetInfo, 'the new tab');
    await b.send('Runtime.evaluate', { expression: 'window.open("https://example.com/rate", "_blank"), 0', userGesture: true },
      first.sessionId);
    const tab = await opened;
    check(tab.type === 'page' && tab.canAccessOpener === false,
          `an outside link opens a new tab with no handle back to the game (opener reachable: ${tab.canAccessOpener})`);
    await b.send('Target.closeTarget', { targetId: tab.targetId }).catch(() => {});
    await b.send('Target.closeTarget', { targetId: first.targetId });

    // The second visit: the host stopped and the network off.
    server.kill('SIGTERM');
    await new Promise((r) => server.once('exit', r));
    server = null;
    const second = await visit(b, url, true);
    result.firstFrameOffline = second.firstFrame;
    const fromWorker = second.responses.filter((r) => r.fromServiceWorker).map((r) => new URL(r.url).pathname);
    check(['/index.html', '/volley-run.js', '/volley-run.wasm', '/volley-run.data'].every((f) => fromWorker.includes(f)),
          `offline, with the host stopped, the worker served the game and it drew its first frame at ${second.firstFrame} ms`);
    result.persisted = await evaluate(b, second.sessionId, 'navigator.storage.persisted()');
  } finally {
    if (server) server.kill('SIGTERM');
    if (b.chrome.exitCode === null && b.chrome.signalCode === null) {
      const gone = new Promise((r) => b.chrome.once('exit', r));
      b.chrome.kill('SIGKILL');
      await gone;
    }
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 300 });
    } catch (e) {
      console.error(`check-app: the browser's profile ${profile} stays (${e.message})`);
    }
  }
  for (const [file, w] of Object.entries(result.weight)) {
    console.log(`check-app: weight ${file}: ${w.bytes} bytes, ${w.gzip} gzip`);
  }
  console.log(`check-app: first frame at ${result.firstFrameFresh} ms on a fresh visit, ${result.firstFrameOffline} ms offline`);
  fs.writeFileSync(path.join(outDir, 'app.json'), JSON.stringify(result, null, 2) + '\n');
  if (failures.length) throw new Error(`${failures.length} check(s) failed`);
}

main().then(() => process.exit(0), (e) => {
  console.error(`check-app: ${e.message}`);
  process.exit(1);
});
