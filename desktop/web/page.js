// The page's side of the launcher (linked in front of the module's own script): the
// settings folder in IndexedDB, and what the page tells the game about the device.
(function () {
  'use strict';
  var DIR = '/data';
  // The copy starts once the frame that changed the folder has ended (its writes go in one
  // copy) and takes milliseconds: a change reaches IndexedDB well within half a second.
  var SAVE_DELAY_MS = 0;
  var persist = false;     // IndexedDB holds the folder; false: it lives in memory only
  var dirty = false, timer = null, syncing = false, refused = false;

  function describe(err) {
    if (!err) return 'unknown error';
    return String(err.message || err.name || err.errno || err);
  }

  function save() {
    timer = null;
    if (!persist || syncing || !dirty) return;
    dirty = false;
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (!err) Module.mirelockSavedAt = performance.now(); // when the last copy reached IndexedDB
      if (err && !refused) {
        refused = true; // one line; later copies are still tried, quietly
        Module.ccall('mirelock_web_store_refused', null, ['string'], [describe(err)]);
      }
      if (dirty && !timer) timer = setTimeout(save, SAVE_DELAY_MS);
    });
  }

  function saveNow() {
    if (timer) clearTimeout(timer);
    save();
  }

  function changed(path) {
    if (typeof path !== 'string' || path.indexOf(DIR + '/') !== 0) return;
    dirty = true;
    if (persist && !timer && !syncing) timer = setTimeout(save, SAVE_DELAY_MS);
  }

  // Every change the store makes to its files (the database and its journal) marks the
  // folder for the next copy.
  function watchChanges() {
    var pathOf = function (x) { return typeof x === 'string' ? x : (x && x.path); };
    [['write', function (a) { return pathOf(a[0]); }],
     ['truncate', function (a) { return pathOf(a[0]); }],
     ['ftruncate', function (a) { var s = FS.getStream(a[0]); return s && s.path; }],
     ['unlink', function (a) { return a[0]; }],
     ['rename', function (a) { return a[1]; }],
     ['mkdir', function (a) { return a[0]; }],
     ['rmdir', function (a) { return a[0]; }]].forEach(function (entry) {
      var name = entry[0], which = entry[1], original = FS[name];
      FS[name] = function () {
        var result = original.apply(this, arguments);
        try { changed(absolute(which(arguments))); } catch (e) {}
        return result;
      };
    });
  }

  function absolute(path) {
    if (typeof path !== 'string' || path.charAt(0) === '/') return path;
    return PATH.join2(FS.cwd(), path);
  }

  function isTouchDevice() {
    var coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    return !!coarse;
  }

  // Called by main: mount, read the last saved copy, start the game.
  Module.mirelockMountStore = function () {
    FS.mkdir(DIR);
    // ?seed=N, ?level=N, ?jungle, ?software: as the launcher's --seed, --level, --jungle
    // and --software.
    var query = new URLSearchParams(location.search);
    var number = function (name) {
      var v = query.get(name);
      return v !== null && /^\d+$/.test(v) ? Number(v) : -1;
    };
    var start = function (reason) {
      persist = !reason;
      Module.ccall('mirelock_web_start', null, ['string', 'number', 'number', 'number', 'number', 'number'],
                   [reason, isTouchDevice() ? 1 : 0, number('seed'), number('level'), query.has('jungle') ? 1 : 0,
                    query.has('software') ? 1 : 0]);
    };
    try {
      if (typeof indexedDB === 'undefined') throw new Error('no IndexedDB in this browser');
      FS.mount(IDBFS, {}, DIR);
      watchChanges();
      FS.syncfs(true, function (err) { start(err ? describe(err) : ''); });
    } catch (e) {
      start(describe(e));
    }
  };

  // Called once the game runs (its own page-hide handling is registered by then, so the
  // store's last writes come before this copy).
  Module.mirelockStarted = function () {
    document.addEventListener('visibilitychange', function () {
      if (document.hidden) saveNow();
    });
    window.addEventListener('pagehide', saveNow);
    if (Module.onGameStarted) Module.onGameStarted();
  };
})();
