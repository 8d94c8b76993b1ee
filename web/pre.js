// Runs inside the game's page before the game starts: the query string becomes the command
// line, the progress folder comes back from the browser's lasting storage (IndexedDB), and the
// sound, which browsers hold back until the player's first gesture, starts on the first input.

// ?seed=3&scene=SampleScene&frames=600&trace=1 -> --seed 3 --scene SampleScene --frames 600
// --trace /dev/stdout (the flight recorder writes to the console, one line each). Only what the
// game's command line knows is passed on: a link shared with tracking parameters
// (?utm_source=...&fbclid=...) must still start the game, so the rest is named in the console
// and left out. The page's own parameters (device, render-scale) are read below.
var vrPageParams = { 'device': 1, 'render-scale': 1 };
// ?replay=ADDRESS plays the replay file at ADDRESS (of this page's site): it is fetched into
// the page's memory before the game starts, and the game gets --replay with it.
var vrReplayFile = '/replay.vrr';
var vrReplayAddress = null;
Module['arguments'] = Module['arguments'] || (function () {
  var flags = { 'headless': 1, 'autoplay': 1, 'fullscreen': 1, 'no-vsync': 1, 'mute': 1,
                'no-browser': 1 };
  var valued = { 'frames': 1, 'frame-time': 1, 'seed': 1, 'scene': 1, 'trace-watch': 1,
                 'ads': 1, 'input': 1, 'size': 1 };
  var args = [];
  var ignored = [];
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    var off = value === '0' || value === 'false';
    if (key === 'trace') {
      if (!off) args.push('--trace', '/dev/stdout');
    } else if (key === 'replay') {
      vrReplayAddress = value;
      args.push('--replay', vrReplayFile);
    } else if (key === 'vsync') {
      if (off) args.push('--no-vsync');
    } else if (flags[key]) {
      if (!off) args.push('--' + key);
    } else if (valued[key]) {
      args.push('--' + key, value);
    } else if (!vrPageParams[key]) {
      ignored.push(key);
    }
  });
  if (ignored.length)
    console.warn('volley-run: ignored the page parameters the game does not know: ' +
                 ignored.join(', '));
  return args;
})();

// ---- The device and the canvas ----
// The game lays itself out for a TV, a phone or a desktop (VOLLEY_RUN_DEVICE, as on the
// desktop): ?device=tv|phone|desktop says it; else a TV browser's user agent says tv, a coarse
// pointer with touch says phone, and the rest is a desktop.
var vrQuery = new URLSearchParams(window.location.search);
var vrDevice = (function () {
  var named = vrQuery.get('device');
  if (named === 'tv' || named === 'phone' || named === 'desktop') return named;
  if (named) console.warn('volley-run: device=' + named + ' is none of tv, phone, desktop');
  if (/SMART-TV|SmartTV|Android TV|AFT|BRAVIA|GoogleTV|CrKey|Tizen|Web0S/i.test(navigator.userAgent))
    return 'tv';
  var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
  if (coarse && navigator.maxTouchPoints > 0) return 'phone';
  return 'desktop';
})();
Module['vrDevice'] = vrDevice;

// The drawing buffer is the canvas's CSS size times the pixel ratio, capped by the render scale
// (drawing pixels per CSS pixel): by default so that at most about a million pixels are drawn,
// what a phone's GPU fills at a steady frame rate; the browser scales the picture up to the
// canvas's size. ?render-scale=N sets the cap. ?size=WxH keeps a drawing buffer of that size,
// fitted into the page at its own shape.
var vrPixelBudget = 1000000;
var vrRenderScale = Number(vrQuery.get('render-scale')) || 0;
var vrFixedSize = (function () {
  var m = /^(\d+)x(\d+)$/.exec(vrQuery.get('size') || '');
  return m ? [Number(m[1]), Number(m[2])] : null;
})();

function vrLayoutCanvas() {
  var canvas = Module['canvas'];
  if (!canvas) return;
  if (!vrFixedSize) {
    canvas.style.width = '';
    canvas.style.height = '';
    return;
  }
  var fit = Math.min(1, window.innerWidth / vrFixedSize[0], window.innerHeight / vrFixedSize[1]);
  canvas.style.width = vrFixedSize[0] * fit + 'px';
  canvas.style.height = vrFixedSize[1] * fit + 'px';
}

Module['vrDrawingSize'] = function () {
  if (vrFixedSize) return vrFixedSize.slice();
  var rect = Module['canvas'].getBoundingClientRect();
  var w = Math.max(1, rect.width), h = Math.max(1, rect.height);
  var ratio = window.devicePixelRatio || 1;
  var scale = Math.min(ratio, vrRenderScale > 0 ? vrRenderScale : Math.sqrt(vrPixelBudget / (w * h)));
  return [Math.max(1, Math.floor(w * scale)), Math.max(1, Math.floor(h * scale))];
};

// Called before every frame (SDL sets the buffer back to the CSS size on a resize) and after
// every resize and rotation; setting a canvas's size clears it, so only a change is set.
Module['vrFitCanvas'] = function () {
  var canvas = Module['canvas'];
  if (!canvas) return;
  var size = Module['vrDrawingSize']();
  if (canvas.width !== size[0]) canvas.width = size[0];
  if (canvas.height !== size[1]) canvas.height = size[1];
};

window.addEventListener('resize', function () {
  vrLayoutCanvas();
  // After SDL's own resize handler, which comes later and sets the buffer to the CSS size.
  requestAnimationFrame(Module['vrFitCanvas']);
});
vrLayoutCanvas();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['VOLLEY_RUN_DEVICE'] = vrDevice;
});

// ---- Full screen ----
// One way in and out for the page's button and the game's own option (the game calls these):
// the whole page goes full screen, and the canvas, which fills the page, follows the resize.
Module['vrIsFullscreen'] = function () {
  return Boolean(document.fullscreenElement || document.webkitFullscreenElement);
};
Module['vrSetFullscreen'] = function (on) {
  var root = document.documentElement;
  var asked;
  if (on && !Module['vrIsFullscreen']()) {
    asked = root.requestFullscreen ? root.requestFullscreen()
      : root.webkitRequestFullscreen && root.webkitRequestFullscreen();
  } else if (!on && Module['vrIsFullscreen']()) {
    asked = document.exitFullscreen ? document.exitFullscreen()
      : document.webkitExitFullscreen && document.webkitExitFullscreen();
  }
  if (asked && asked.catch) asked.catch(function (err) {
    console.warn('volley-run: full screen refused (' + err.message + ')');
  });
};

// The folder the game keeps its progress in (SDL's preference folder in a browser).
var vrStoreFolder = '/libsdl/VolleyRun';

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (vrReplayAddress === null) return;
  addRunDependency('vr-replay');
  fetch(vrReplayAddress, { cache: 'no-store' }).then(function (response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return response.arrayBuffer();
  }).then(function (bytes) {
    FS.writeFile(vrReplayFile, new Uint8Array(bytes));
  }).catch(function (err) {
    // The game then says the file is missing and ends with status 2.
    console.error('volley-run: cannot fetch the replay ' + vrReplayAddress + ' (' + err + ')');
  }).finally(function () {
    removeRunDependency('vr-replay');
  });
});
Module['preRun'].push(function () {
  FS.mkdir('/libsdl');
  FS.mkdir(vrStoreFolder);
  FS.mount(IDBFS, {}, vrStoreFolder);
  addRunDependency('vr-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('volley-run: lasting storage is not available (' + err +
                           '); progress lasts only while the page is open');
    removeRunDependency('vr-store');
  });
});

// After each flush (the file was written, renamed over the old one and synced in memory): one
// IndexedDB transaction carries the folder's new state, so the stored copy is either the old
// or the new one. Flushes that come while a copy is under way are folded into one more copy.
var vrSyncing = false;
var vrSyncAgain = false;
Module['vrSyncStore'] = function () {
  if (vrSyncing) {
    vrSyncAgain = true;
    return;
  }
  vrSyncing = true;
  FS.syncfs(false, function (err) {
    vrSyncing = false;
    if (err) console.error('volley-run: progress could not be copied to lasting storage (' + err + ')');
    else vrKeepStorage();
    if (vrSyncAgain) {
      vrSyncAgain = false;
      Module['vrSyncStore']();
    }
  });
};

// Browsers may clear a site's storage when space runs low unless it is marked persistent: once
// there is progress to lose, the game asks once per visit (installed apps are usually granted it).
var vrKeepAsked = false;
function vrKeepStorage() {
  if (vrKeepAsked || !navigator.storage || !navigator.storage.persist) return;
  vrKeepAsked = true;
  navigator.storage.persisted().then(function (kept) {
    return kept || navigator.storage.persist();
  }).then(function (kept) {
    console.log('volley-run: stored progress ' + (kept ? 'is kept' : 'may be cleared by the browser'));
  }, function () {});
}

// True when no copy is under way or waiting (the test's probe waits for it).
Module['vrStoreIdle'] = function () {
  return !vrSyncing && !vrSyncAgain;
};

// Browsers start sound only after a gesture: the first key, click or touch resumes SDL's audio
// context; the page says so until then.
(function () {
  function audioContext() {
    return Module['SDL2'] && Module['SDL2'].audioContext;
  }
  function showNotice() {
    var notice = document.getElementById('sound-notice');
    var ctx = audioContext();
    if (notice) notice.hidden = !(ctx && ctx.state !== 'running');
  }
  function unlock() {
    var ctx = audioContext();
    if (ctx && ctx.state !== 'running') ctx.resume().then(showNotice, showNotice);
  }
  ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend'].forEach(function (type) {
    document.addEventListener(type, unlock, true);
  });
  setInterval(showNotice, 250);
})();

// ---- A remote's keys and the way back ----
// SDL takes a key by its DOM code, which a TV remote's centre key often leaves empty, and knows
// nothing of Back, Menu or the media keys: those reach the game by its own key names through
// vr_page_key, and the browser's own default for them (leaving the page) is held back.
var vrRunning = false;
var vrEndedShown = false;
var vrBackSentAt = -1e9;
var vrRemoteKeys = { 'BrowserBack': 'back', 'GoBack': 'back', 'ContextMenu': 'menu',
                     'MediaPlayPause': 'play pause' };
var vrRemoteKeyCodes = { 166: 'back', 4: 'back', 179: 'play pause' };
// Keys the game knows, for a browser that sends them without a code.
var vrCodelessKeys = { 'Enter': 'return', 'Escape': 'escape', ' ': 'space', 'Spacebar': 'space',
                       'ArrowLeft': 'left', 'ArrowRight': 'right', 'ArrowUp': 'up',
                       'ArrowDown': 'down', 'Left': 'left', 'Right': 'right', 'Up': 'up',
                       'Down': 'down', 'p': 'p', 'P': 'p' };
var vrCodelessKeyCodes = { 13: 'return', 27: 'escape', 32: 'space', 37: 'left', 38: 'up',
                           39: 'right', 40: 'down', 80: 'p' };

function vrPageKeyName(e) {
  if (vrRemoteKeys[e.key]) return vrRemoteKeys[e.key];
  if (vrRemoteKeyCodes[e.keyCode]) return vrRemoteKeyCodes[e.keyCode];
  if (!e.code) return vrCodelessKeys[e.key] || vrCodelessKeyCodes[e.keyCode] || null;
  return null;
}

function vrSendKey(name, down) {
  if (!Module['_vr_page_key'] || !Module['ccall']) return;
  Module['ccall']('vr_page_key', null, ['string', 'number'], [name, down ? 1 : 0]);
}

function vrOnKey(e) {
  // On the ended screen the keys belong to the page (SDL would hold back Enter on its button);
  // the arrows move between its buttons, as a remote has no Tab.
  if (vrEndedShown) {
    e.stopImmediatePropagation();
    if (e.type === 'keydown' && /^Arrow/.test(e.key)) {
      var buttons = [document.getElementById('play-again'), document.getElementById('fullscreen')]
        .filter(function (b) { return b && !b.closest('[hidden]'); });
      var at = buttons.indexOf(document.activeElement);
      buttons[(at + 1) % buttons.length].focus();
      e.preventDefault();
    }
    return;
  }
  var name = vrPageKeyName(e);
  if (!name) return;
  e.preventDefault();
  // SDL must not take it as well (it takes BrowserBack as Escape).
  e.stopImmediatePropagation();
  if (!vrRunning || (e.type === 'keydown' && e.repeat)) return;
  if (name === 'back' && e.type === 'keydown') vrBackSentAt = performance.now();
  vrSendKey(name, e.type === 'keydown');
}
window.addEventListener('keydown', vrOnKey, true);
window.addEventListener('keyup', vrOnKey, true);
// SDL holds back the keypress that activates a focused button too.
window.addEventListener('keypress', function (e) {
  if (vrEndedShown) e.stopImmediatePropagation();
}, true);

// While the game runs the page keeps a history entry of its own, so that Back (a phone's, a
// remote's, the browser's) comes to the game instead of leaving the page.
window.addEventListener('popstate', function () {
  if (!vrRunning) return;
  history.pushState({ 'volleyRun': true }, '');
  // The key that went back may have come to the game already.
  if (performance.now() - vrBackSentAt < 500) return;
  vrSendKey('back', true);
  vrSendKey('back', false);
});

// The game's first frame: the page's controls go, the history entry comes.
Module['vrStarted'] = function () {
  vrRunning = true;
  document.getElementById('bar').hidden = true;
  if (!(history.state && history.state['volleyRun'])) history.pushState({ 'volleyRun': true }, '');
};

// ---- The end of a run ----
// After a quit the page says so and offers PLAY AGAIN, which loads the game anew once the
// progress has reached lasting storage (it comes back from there).
Module['vrEnded'] = function (status) {
  vrRunning = false;
  vrEndedShown = true;
  document.title = 'Volley Run (ended: ' + status + ')';
  var ended = document.getElementById('ended');
  if (!ended) return;
  document.getElementById('ended-text').textContent =
    status === 0 ? 'Thanks for playing' : 'The game stopped (status ' + status + ')';
  ended.hidden = false;
  document.getElementById('bar').hidden = false;
  document.getElementById('play-again').focus();
};

(function () {
  var again = document.getElementById('play-again');
  if (again) again.addEventListener('click', function () {
    again.disabled = true;
    (function reload() {
      if (Module['vrStoreIdle'] && !Module['vrStoreIdle']()) return setTimeout(reload, 50);
      window.location.reload();
    })();
  });
  var full = document.getElementById('fullscreen');
  if (full) full.addEventListener('click', function () {
    Module['vrSetFullscreen'](!Module['vrIsFullscreen']());
  });
})();

// The title's outside links (SDL_OpenURL: window.open(url, "_blank")) open without a handle back
// to the game, so the opened page cannot steer the game's tab. An installed app hands such an
// address to the browser (on Android a browser tab over the app; the back key returns).
(function () {
  var open = window.open;
  window.open = function (url, target, features) {
    if (target === '_blank' && !features) features = 'noopener';
    return open.call(window, url, target, features);
  };
})();
