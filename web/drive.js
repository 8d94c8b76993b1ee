#!/usr/bin/env node
// Opens the game's page in headless Chromium and waits for the game to end, talking to the
// browser over its DevTools pipe (no packages needed). Writes the page's console, one line per
// message, and a screenshot of the page as the game ended.
//
//   node web/drive.js URL CONSOLE_OUT SCREENSHOT_OUT [TIMEOUT_SECONDS]
//
// VR_PROFILE=DIR keeps the browser's profile (its IndexedDB among it) in DIR for the next page;
// VR_PROBE=FILE:ARG runs the async function in FILE with ARG in the page once the game ended and
// writes what it returns to the console file as "probe: RESULT".
//
// Exits 0 when the page said the game ended, 1 on a time-out or a browser failure.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [url, consoleOut, shotOut, timeoutArg] = process.argv.slice(2);
if (!url || !consoleOut || !shotOut) {
  console.error('usage: drive.js URL CONSOLE_OUT SCREENSHOT_OUT [TIMEOUT_SECONDS]');
  process.exit(2);
}
const timeoutMs = Number(timeoutArg || 600) * 1000;
const browser = process.env.VR_CHROMIUM || 'chromium';
const keepProfile = Boolean(process.env.VR_PROFILE);
const profile = keepProfile ? process.env.VR_PROFILE
  : fs.mkdtempSync(path.join(os.tmpdir(), 'vr-chromium-'));
fs.mkdirSync(profile, { recursive: true });

const chrome = spawn(browser, [
  '--headless=new', '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check',
  // Root cannot use the sandbox; the page is our own, served from this machine.
  ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
  // WebGL 2 on the software rasteriser: there is no GPU.
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--enable-webgl', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows', '--mute-audio', '--window-size=1280,720',
  `--user-data-dir=${profile}`, 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });

// The browser's own log, less the noise of a machine without a desktop bus or a GPU.
let browserLog = '';
chrome.stderr.on('data', (d) => {
  const kept = String(d).split('\n').filter((l) => l && !/dbus|vkCreateInstance|VulkanError|on_device_model|unexpected operator/.test(l));
  if (kept.length) browserLog = (browserLog + kept.join('\n') + '\n').slice(-20000);
});
const toBrowser = chrome.stdio[3];
const fromBrowser = chrome.stdio[4];

let nextId = 1;
const waiting = new Map();
const listeners = [];
function send(method, params = {}, sessionId) {
  const id = nextId++;
  const msg = { id, method, params };
  if (sessionId) msg.sessionId = sessionId;
  toBrowser.write(JSON.stringify(msg) + '\0');
  return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, method }));
}
let pending = Buffer.alloc(0);
fromBrowser.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  let end;
  while ((end = pending.indexOf(0)) >= 0) {
    const msg = JSON.parse(pending.subarray(0, end).toString('utf8'));
    pending = pending.subarray(end + 1);
    if (msg.id && waiting.has(msg.id)) {
      const w = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.error) w.reject(new Error(`${w.method}: ${msg.error.message}`));
      else w.resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  }
});

const lines = [];
let finish;
const ended = new Promise((resolve) => { finish = resolve; });

function text(arg) {
  if (arg.type === 'string') return arg.value;
  if ('value' in arg) return String(arg.value);
  return arg.description || arg.type;
}

listeners.push((msg) => {
  if (msg.method === 'Runtime.consoleAPICalled') {
    const line = msg.params.args.map(text).join(' ');
    for (const part of line.split('\n')) lines.push(msg.params.type === 'log' ? part : `[${msg.params.type}] ${part}`);
    if (/^volley-run: ended with status/.test(line)) finish(true);
  } else if (msg.method === 'Runtime.exceptionThrown') {
    const d = msg.params.exceptionDetails;
    lines.push(`[exception] ${(d.exception && d.exception.description) || d.text}`);
    // An uncaught exception stops the game's loop: no end line will come.
    finish(false);
  }
});

function cleanUp(code) {
  const done = () => {
    if (!keepProfile) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    process.exit(code);
  };
  if (chrome.exitCode !== null || chrome.signalCode !== null) return done();
  chrome.once('exit', done);
  chrome.kill('SIGKILL');
}

(async () => {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  await send('Runtime.enable', {}, sessionId);
  await send('Page.enable', {}, sessionId);
  const started = Date.now();
  await send('Page.navigate', { url }, sessionId);
  const timer = setTimeout(() => finish(false), timeoutMs);
  const ok = await ended;
  clearTimeout(timer);
  lines.push(`drive: page ${ok ? 'ended' : 'timed out'} after ${Date.now() - started} ms`);
  if (ok && process.env.VR_PROBE) {
    const [file, arg] = process.env.VR_PROBE.split(':');
    const fn = fs.readFileSync(file, 'utf8').trim();
    const { result, exceptionDetails } = await send('Runtime.evaluate', {
      expression: `(${fn})(${JSON.stringify(arg || '')})`, awaitPromise: true, returnByValue: true,
    }, sessionId);
    lines.push(exceptionDetails ? `probe failed: ${exceptionDetails.exception && exceptionDetails.exception.description}`
      : `probe: ${result.value}`);
  }
  try {
    const { data } = await send('Page.captureScreenshot', { format: 'png' }, sessionId);
    fs.writeFileSync(shotOut, Buffer.from(data, 'base64'));
  } catch (e) {
    lines.push(`drive: no screenshot (${e.message})`);
  }
  fs.writeFileSync(consoleOut, lines.join('\n') + '\n');
  if (!ok) process.stderr.write(browserLog);
  cleanUp(ok ? 0 : 1);
})().catch((e) => {
  console.error(`drive: ${e.message}`);
  fs.writeFileSync(consoleOut, lines.join('\n') + '\n');
  process.stderr.write(browserLog);
  cleanUp(1);
});

chrome.on('exit', (code, signal) => {
  if (code !== null && code !== 0 && signal === null) {
    console.error(`drive: chromium exited with ${code}`);
    process.stderr.write(browserLog);
  }
});
