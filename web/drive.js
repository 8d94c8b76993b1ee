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
// VR_DEVICE=phone|phone-landscape|tv emulates that device (its viewport, pixel ratio, touch,
// user agent) before the page loads. VR_SCENARIO=FILE runs the async function the node module
// FILE exports with the page's controls (touches, keys, console lines, screenshots; see
// `page` below) instead of waiting for the game to end; it throws to fail.
//
// Exits 0 when the page said the game ended (or the scenario passed), 1 on a time-out, a
// failed scenario or a browser failure.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launchChromium } = require('./devtools');

const [url, consoleOut, shotOut, timeoutArg] = process.argv.slice(2);
if (!url || !consoleOut || !shotOut) {
  console.error('usage: drive.js URL CONSOLE_OUT SCREENSHOT_OUT [TIMEOUT_SECONDS]');
  process.exit(2);
}
const timeoutMs = Number(timeoutArg || 600) * 1000;
const keepProfile = Boolean(process.env.VR_PROFILE);
const profile = keepProfile ? process.env.VR_PROFILE
  : fs.mkdtempSync(path.join(os.tmpdir(), 'vr-chromium-'));
fs.mkdirSync(profile, { recursive: true });

const { chrome, send, listeners } = launchChromium(profile, { stderr: 'pipe' });

// The browser's own log, less the noise of a machine without a desktop bus or a GPU.
let browserLog = '';
chrome.stderr.on('data', (d) => {
  const kept = String(d).split('\n').filter((l) => l && !/dbus|vkCreateInstance|VulkanError|on_device_model|unexpected operator/.test(l));
  if (kept.length) browserLog = (browserLog + kept.join('\n') + '\n').slice(-20000);
});
const lines = [];
let finish;
const ended = new Promise((resolve) => { finish = resolve; });

function text(arg) {
  if (arg.type === 'string') return arg.value;
  if ('value' in arg) return String(arg.value);
  return arg.description || arg.type;
}

listeners.add((msg) => {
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

// The devices the pages are tried on: an Android phone held upright and sideways, and a TV box
// driven by its remote (keys only).
const phoneAgent = 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const devices = {
  phone: { width: 412, height: 915, ratio: 2.625, touch: true, mobile: true, agent: phoneAgent },
  'phone-landscape': { width: 915, height: 412, ratio: 2.625, touch: true, mobile: true,
    agent: phoneAgent },
  tv: { width: 1920, height: 1080, ratio: 1, touch: false, mobile: false,
    agent: 'Mozilla/5.0 (Linux; Android 11; BRAVIA 4K VH2 Build/RTM1.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36' },
};

async function emulate(d, sessionId) {
  await send('Emulation.setDeviceMetricsOverride', {
    width: d.width, height: d.height, deviceScaleFactor: d.ratio, mobile: d.mobile,
    screenWidth: d.width, screenHeight: d.height,
    screenOrientation: d.width < d.height ? { type: 'portraitPrimary', angle: 0 }
      : { type: 'landscapePrimary', angle: 90 },
  }, sessionId);
  if (d.touch) await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 }, sessionId);
  if (d.touch) await send('Emulation.setEmitTouchEventsForMouse', { enabled: true, configuration: 'mobile' }, sessionId);
  await send('Emulation.setUserAgentOverride', { userAgent: d.agent }, sessionId);
}

// What a scenario drives the page with. Positions are fractions of the viewport (0..1).
function pageControls(sessionId, device, url) {
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  let seen = 0;  // console lines a scenario has looked past
  const page = {
    device, url, lines, sleep,
    send: (method, params) => send(method, params, sessionId),
    async evaluate(expression) {
      const { result, exceptionDetails } = await send('Runtime.evaluate', {
        expression, awaitPromise: true, returnByValue: true, userGesture: true,
      }, sessionId);
      if (exceptionDetails) throw new Error(`evaluate ${expression}: ${exceptionDetails.text}`);
      return result.value;
    },
    // The next console line (after the last one waited for) matching `pattern`.
    async waitFor(pattern, what, seconds = 60) {
      const until = Date.now() + seconds * 1000;
      for (;;) {
        for (; seen < lines.length; ++seen)
          if (pattern.test(lines[seen])) return lines[seen++];
        if (Date.now() > until) throw new Error(`no ${what} within ${seconds} s`);
        await sleep(50);
      }
    },
    // Any console line from now on matching `pattern`, without moving on.
    mark() { return lines.length; },
    since(mark, pattern) { return lines.slice(mark).filter((l) => pattern.test(l)); },
    async viewport() {
      return page.evaluate('[window.innerWidth, window.innerHeight]');
    },
    async tap(fx, fy, holdMs = 120) {
      const [w, h] = await page.viewport();
      const point = { x: fx * w, y: fy * h, id: 1 };
      await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] }, sessionId);
      await sleep(holdMs);
      await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, sessionId);
      await sleep(80);
    },
    // A finger put down at one point, moved to another over `ms`, and lifted.
    async swipe(fx, fy, tx, ty, ms = 300) {
      const [w, h] = await page.viewport();
      const steps = 8;
      for (let i = 0; i <= steps; ++i) {
        const p = { x: (fx + (tx - fx) * i / steps) * w, y: (fy + (ty - fy) * i / steps) * h, id: 1 };
        await send('Input.dispatchTouchEvent', { type: i ? 'touchMove' : 'touchStart', touchPoints: [p] }, sessionId);
        await sleep(ms / steps);
      }
      await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }, sessionId);
      await sleep(80);
    },
    async hold(fx, fy, ms) { return page.tap(fx, fy, ms); },
    // A key as the browser would get it: `key` (DOM key), `code` ('' for a remote's centre
    // key), `keyCode`.
    async key(key, code = '', keyCode = 0, holdMs = 100) {
      const base = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
      const text = key.length === 1 ? key : (key === 'Enter' ? '\r' : undefined);
      await send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...base }, sessionId);
      await sleep(holdMs);
      await send('Input.dispatchKeyEvent', { type: 'keyUp', ...base }, sessionId);
      await sleep(80);
    },
    async click(fx, fy) {
      const [w, h] = await page.viewport();
      const p = { x: fx * w, y: fy * h, button: 'left', clickCount: 1 };
      await send('Input.dispatchMouseEvent', { type: 'mousePressed', ...p }, sessionId);
      await send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...p }, sessionId);
      await sleep(80);
    },
    async shot(file) {
      const { data } = await send('Page.captureScreenshot', { format: 'png' }, sessionId);
      fs.mkdirSync(path.dirname(file), { recursive: true });
      fs.writeFileSync(file, Buffer.from(data, 'base64'));
    },
    async navigate(to) {
      await send('Page.navigate', { url: to }, sessionId);
    },
    log(line) { lines.push(`drive: ${line}`); },
  };
  return page;
}

function cleanUp(code) {
  const done = () => {
    // The browser's helper processes may still be writing their last files into it.
    try {
      if (!keepProfile) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    } catch (e) {
      console.error(`drive: the browser's profile ${profile} stays (${e.code})`);
    }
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
  const device = devices[process.env.VR_DEVICE || ''];
  if (process.env.VR_DEVICE && !device) throw new Error(`unknown VR_DEVICE ${process.env.VR_DEVICE}`);
  if (device) await emulate(device, sessionId);
  const started = Date.now();
  await send('Page.navigate', { url }, sessionId);
  const timer = setTimeout(() => finish(false), timeoutMs);
  let ok;
  if (process.env.VR_SCENARIO) {
    const scenario = require(path.resolve(process.env.VR_SCENARIO));
    const failed = new Promise((resolve, reject) => ended.then((fine) => {
      if (!fine) reject(new Error('the page timed out or threw'));
    }));
    try {
      await Promise.race([scenario(pageControls(sessionId, device, url)), failed]);
      ok = true;
      lines.push(`drive: scenario passed after ${Date.now() - started} ms`);
    } catch (e) {
      ok = false;
      lines.push(`drive: scenario failed: ${e.message}`);
      console.error(`drive: scenario failed: ${e.message}`);
    }
  } else {
    ok = await ended;
    lines.push(`drive: page ${ok ? 'ended' : 'timed out'} after ${Date.now() - started} ms`);
  }
  clearTimeout(timer);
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
