// Headless Chromium driven over its DevTools pipe, with no packages: the browser started with the
// flags our pages need, a request that resolves with its answer, and the events handed to every
// listener in `listeners` (a Set of functions taking the message).
//
//   const { chrome, send, listeners } = launchChromium(profileDir, { stderr: 'pipe' });
'use strict';
const { spawn } = require('child_process');

function launchChromium(profile, { stderr = 'ignore' } = {}) {
  const chrome = spawn(process.env.VR_CHROMIUM || 'chromium', [
    '--headless=new', '--remote-debugging-pipe', '--no-first-run', '--no-default-browser-check',
    // Root cannot use the sandbox; the page is our own, served from this machine.
    ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
    // WebGL 2 on the software rasteriser: there is no GPU.
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--enable-webgl', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--mute-audio', '--window-size=1280,720',
    `--user-data-dir=${profile}`, 'about:blank',
  ], { stdio: ['ignore', 'ignore', stderr, 'pipe', 'pipe'] });

  let nextId = 1;
  const waiting = new Map();
  const listeners = new Set();
  let pending = Buffer.alloc(0);
  chrome.stdio[4].on('data', (chunk) => {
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
  function send(method, params = {}, sessionId) {
    const id = nextId++;
    chrome.stdio[3].write(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }) + '\0');
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject, method }));
  }
  return { chrome, send, listeners };
}

module.exports = { launchChromium };
