// The settings store's browser side (run before the game's main): one IndexedDB object
// store of key -> number or text, shared by every tab of the page. Each change is one
// transaction that reads what is stored and applies its steps to that (an add adds to the
// stored total; a spend that finds too little aborts the whole change), so tabs never
// overwrite each other's totals. Other tabs hear of each change on a BroadcastChannel and
// read the keys again. Saves kept in local storage by earlier builds move over once, when
// the database is first made.
(function () {
  const kDb = 'quickhands', kStore = 'settings', kLegacyPrefix = 'settings/', kProbe = '__quickhands_probe__';
  const kInt32 = 2147483647;
  const s = {
    db: null,
    values: {},        // what was stored at start, handed to the game once
    usable: false,     // a database is open: changes can be stored
    unreadable: 0,     // stored entries of a form the game never writes
    created: 0,        // changes handed to the database so far (their numbers)
    failed: [],        // changes the database refused for want of room, to try again
    saving: true,
  };
  Module.qhSettings = s;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('quickhands-settings') : null;

  function legacyEntries() {
    const out = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const name = localStorage.key(i);
        if (!name.startsWith(kLegacyPrefix)) continue;
        const raw = localStorage.getItem(name);
        let value;
        if (raw.startsWith('s:')) value = raw.substring(2);
        else if (raw.startsWith('i:') && /^-?\d+$/.test(raw.substring(2))) value = gameValue(Number(raw.substring(2)), raw.substring(2));
        if (value === undefined) { s.unreadable++; continue; }
        out.push([name.substring(kLegacyPrefix.length), value]);
      }
    } catch (e) {
      // Storage refused altogether: nothing to read here either.
    }
    return out;
  }

  function forgetLegacy(entries) {
    try {
      entries.forEach(([key]) => localStorage.removeItem(kLegacyPrefix + key));
    } catch (e) {}
  }

  function open() {
    return new Promise((resolve) => {
      let req, moved = null;
      try {
        req = indexedDB.open(kDb, 1);
      } catch (e) {
        resolve(null);
        return;
      }
      req.onupgradeneeded = () => {
        const store = req.result.createObjectStore(kStore);
        moved = legacyEntries();
        moved.forEach(([key, value]) => store.put(value, key));
      };
      req.onsuccess = () => {
        if (moved) forgetLegacy(moved);
        resolve(req.result);
      };
      req.onerror = (e) => {
        e.preventDefault();
        resolve(null);
      };
      req.onblocked = () => resolve(null);
    });
  }

  function readKeys(keys) {
    return new Promise((resolve, reject) => {
      const tx = s.db.transaction(kStore, 'readonly');
      const store = tx.objectStore(kStore);
      const out = {};
      if (keys === null) {
        const k = store.getAllKeys(), v = store.getAll();
        tx.oncomplete = () => {
          k.result.forEach((key, i) => { out[key] = v.result[i]; });
          resolve(out);
        };
      } else {
        keys.forEach((key) => {
          const r = store.get(key);
          r.onsuccess = () => { out[key] = r.result === undefined ? null : r.result; };
        });
        tx.oncomplete = () => resolve(out);
      }
      tx.onerror = tx.onabort = () => reject(tx.error);
    });
  }

  // Only integers and texts are the game's; a whole number past 32 bits goes to the game as
  // its digits (which it reads as the nearest bound and keeps aside), anything else is left
  // alone and read as unset.
  function gameValue(v, digits) {
    if (v === null || typeof v === 'string' || (Number.isInteger(v) && Math.abs(v) <= kInt32 + 1)) return v;
    if (Number.isInteger(v)) return digits !== undefined ? digits : String(v);
    return undefined;
  }

  function gameValues(all) {
    const out = {};
    for (const key in all) {
      const v = gameValue(all[key]);
      if (v === undefined) s.unreadable++;
      else out[key] = v;
    }
    return out;
  }

  // As the game reads a stored value as a number: beyond 32 bits, the nearest bound.
  function wholeNumber(v) {
    if (v === undefined) return 0;
    const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
    return Number.isInteger(n) ? Math.max(-kInt32 - 1, Math.min(kInt32, n)) : null;
  }

  function tell(keys) {
    if (channel) channel.postMessage({ keys });
  }

  function setSaving(on) {
    if (s.saving === on) return;
    s.saving = on;
    _qh_prefs_saving(on ? 1 : 0);
  }

  // Runs change number `seq`: {steps} or {erase: key} or {clear: true}.
  function run(seq, change) {
    let tx;
    try {
      tx = s.db.transaction(kStore, 'readwrite');
    } catch (e) {
      refusedForRoom(seq, change);
      return;
    }
    const store = tx.objectStore(kStore);
    let short = false;
    let keys = null;
    if (change.clear) {
      store.clear();
    } else if (change.erase !== undefined) {
      keys = [change.erase];
      store.delete(change.erase);
    } else {
      keys = [...new Set(change.steps.map((step) => step.key))];
      const held = new Map();
      let left = keys.length;
      keys.forEach((key) => {
        const r = store.get(key);
        r.onsuccess = () => {
          held.set(key, r.result);
          if (--left > 0) return;
          for (const step of change.steps) {
            if (step.op === 'set') { held.set(step.key, step.value); continue; }
            const n = wholeNumber(held.get(step.key));
            if (step.op === 'add') {
              held.set(step.key, Math.max(-kInt32 - 1, Math.min(kInt32, (n === null ? 0 : n) + step.value)));
            } else if (n === null || step.value < 0 || n < step.value) {
              short = true;
              tx.abort();
              return;
            } else {
              held.set(step.key, n - step.value);
            }
          }
          keys.forEach((k) => store.put(held.get(k), k));
        };
      });
    }
    tx.oncomplete = () => {
      setSaving(true);
      _qh_prefs_done(seq, 1);
      tell(keys);
      retryFailed();
    };
    tx.onerror = (e) => e.preventDefault();
    tx.onabort = () => {
      if (short) {
        // Another tab spent the money first: this change is dropped, and the game reads
        // the stored values again.
        _qh_prefs_done(seq, 0);
        refresh(null);
      } else {
        refusedForRoom(seq, change);
      }
    };
  }

  function refusedForRoom(seq, change) {
    setSaving(false);
    s.failed.push([seq, change]);
    if (s.failed.length === 1) setTimeout(retryFailed, 1000);
  }

  function retryFailed() {
    const again = s.failed;
    s.failed = [];
    again.forEach(([seq, change]) => run(seq, change));
  }

  // Reads `keys` (null: every key) again and hands them to the game, with the number of
  // the last change of this tab that the read already holds.
  function refresh(keys) {
    const upTo = s.created;
    readKeys(keys).then((values) => {
      const text = JSON.stringify({ all: keys === null, upTo, values: gameValues(values) });
      const bytes = lengthBytesUTF8(text) + 1;
      const p = _malloc(bytes);
      stringToUTF8(text, p, bytes);
      _qh_prefs_refreshed(p);
      _free(p);
    }).catch(() => {});
  }

  // A full store is known before the first grab: a write that takes nothing away.
  function probe() {
    return new Promise((resolve) => {
      try {
        const tx = s.db.transaction(kStore, 'readwrite');
        const store = tx.objectStore(kStore);
        store.put(1, kProbe);
        store.delete(kProbe);
        tx.oncomplete = () => resolve();
        tx.onerror = (e) => e.preventDefault();
        tx.onabort = () => { s.saving = false; resolve(); };
      } catch (e) {
        s.saving = false;
        resolve();
      }
    });
  }

  s.submit = function (json) {
    const seq = ++s.created;
    run(seq, JSON.parse(json));
    return seq;
  };

  const ready = open().then((db) => {
    if (!db) {
      // No database (storage refused, or no room to make one): whatever earlier builds
      // left in local storage is still read, and changes last until the page closes.
      legacyEntries().forEach(([key, value]) => { s.values[key] = value; });
      return;
    }
    s.db = db;
    s.usable = true;
    return readKeys(null).then((all) => {
      s.values = gameValues(all);
      if (channel) channel.onmessage = (e) => refresh(e.data.keys);
      return probe();
    }, () => {});
  });
  Module.preRun = [].concat(Module.preRun || [], function () {
    Module.addRunDependency('settings');
    ready.then(() => Module.removeRunDependency('settings'));
  });
})();
