// Runs inside the game's page before the game starts: the query string becomes the command
// line, the progress folder comes back from the browser's lasting storage (IndexedDB), and the
// sound, which browsers hold back until the player's first gesture, starts on the first input.

// ?seed=3&scene=SampleScene&frames=600&trace=1 -> --seed 3 --scene SampleScene --frames 600
// --trace /dev/stdout (the flight recorder writes to the console, one line each).
Module['arguments'] = Module['arguments'] || (function () {
  var flags = { 'headless': 1, 'autoplay': 1, 'fullscreen': 1, 'no-vsync': 1, 'mute': 1,
                'no-browser': 1 };
  var args = [];
  new URLSearchParams(window.location.search).forEach(function (value, key) {
    var off = value === '0' || value === 'false';
    if (key === 'trace') {
      if (!off) args.push('--trace', '/dev/stdout');
    } else if (key === 'vsync') {
      if (off) args.push('--no-vsync');
    } else if (flags[key]) {
      if (!off) args.push('--' + key);
    } else {
      args.push('--' + key, value);
    }
  });
  return args;
})();

// The folder the game keeps its progress in (SDL's preference folder in a browser).
var vrStoreFolder = '/libsdl/VolleyRun';

Module['preRun'] = Module['preRun'] || [];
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
