// What the browser tests share: the real leaderboard service serving the built page, Debian's
// headless Chromium driven by puppeteer-core, touches through the DevTools protocol, and a
// coarse look at pictures through ImageMagick.
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { before, after } from 'node:test';
import puppeteer from 'puppeteer-core';

export const build = process.env.QH_BUILD ?? new URL('../../build', import.meta.url).pathname;
export const webRoot = process.env.QH_WEB_ROOT ?? new URL('../../build-web', import.meta.url).pathname;
export const chromium = process.env.QH_CHROMIUM ?? '/usr/bin/chromium';
// The browser build's checker of replays, run by Node (it stays in the build tree).
export const webVerifier = join(webRoot, '.build', 'quickhands-verify.js');

// A replay played again by the desktop's quickhands and by the browser build's checker, each
// writing every frame's state digest: their answers and digests.
export function verifyOnBothBuilds(replay, dir) {
  const run = (command, args, digests) => {
    const r = spawnSync(command, [...args, '--verify', replay, '--state-hash-out', digests], { encoding: 'utf8', timeout: 60000 });
    return { status: r.status, answer: (r.stdout ?? '').trim(), digests: existsSync(digests) ? readFileSync(digests, 'utf8') : '' };
  };
  const name = basename(replay);
  return {
    desktop: run(join(build, 'quickhands'), [], join(dir, name + '.desktop')),
    browser: run(process.execPath, [webVerifier], join(dir, name + '.browser')),
  };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function tempDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// The service on a free loopback port; stop() ends it by the pid started here.
// `args`: more of the service's flags.
export async function startService({ codes, dataDir, args = [] }) {
  const env = { ...process.env, QUICKHANDS_LB_PRIVATE_CODE: codes.private, QUICKHANDS_LB_PUBLIC_CODE: codes.public };
  // No per-address limit on adds: the tests seed their boards from one address at once.
  const child = spawn(join(build, 'quickhands-leaderboard'),
    ['--port', '0', '--data-dir', dataDir, '--web-root', webRoot, '--add-rate', '0', ...args],
    { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('service did not start: ' + log)), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (m) { clearTimeout(timer); resolve(Number(m[1])); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`service exited ${code}: ${log}`)); });
  });
  const url = `http://127.0.0.1:${port}`;
  return {
    url,
    log: () => log,
    get: async (path) => {
      const r = await fetch(url + path);
      return { status: r.status, text: await r.text(), headers: r.headers };
    },
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null) return resolve();
      child.on('exit', resolve);
      process.kill(child.pid, 'SIGTERM');
    }),
  };
}

// For a test file: the service with its codes, in a temp folder, and a browser, started
// before its tests and stopped after them. Their fields are set once `before` has run.
export function servedGame(codes, prefix) {
  const served = {};
  before(async () => {
    served.tmp = tempDir(prefix);
    served.service = await startService({ codes, dataDir: served.tmp.dir });
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    await served.service?.stop();
    served.tmp?.remove();
  });
  return served;
}

export async function launchBrowser() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-vsync', '--mute-audio'];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, args });
}

// A page in a window of its own: a second tab of one window would be hidden, and a hidden
// page runs no frames.
export async function newWindow(context) {
  const session = await context.browser().target().createCDPSession();
  const { targetId } = await session.send('Target.createTarget',
    { url: 'about:blank', newWindow: true, browserContextId: context.id });
  await session.detach();
  const target = await context.browser().waitForTarget((t) => t._targetId === targetId);
  return target.page();
}

// A portrait phone: touch, no mouse, the page's own pixel ratio. Console errors, page errors
// and failed requests are collected; the game's log lines kept in order. `browser` may be a
// browser context (a fresh profile: storage of its own); `before(page)` runs before the page
// loads; `firstFrame: false` returns without waiting for the game to draw; `ownWindow`
// opens it beside the others instead of as a tab behind them.
export async function openGame(browser, url,
  { ratio = 1, width = 540, height = 960, before, firstFrame = true, ownWindow = false } = {}) {
  const page = ownWindow ? await newWindow(browser) : await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  if (before) await before(page);
  const game = { page, errors: [], lines: [] };
  page.on('console', (m) => {
    if (m.type() === 'error') game.errors.push(m.text());
    game.lines.push(m.text());
  });
  page.on('pageerror', (e) => game.errors.push('page error: ' + e.message));
  page.on('requestfailed', (r) => game.errors.push('request failed: ' + r.url()));
  await page.goto(url);
  if (firstFrame) await page.waitForFunction('window.qhFirstFrameAt !== undefined', { timeout: 30000 });
  game.cdp = await page.createCDPSession();
  return game;
}

export async function reload(game) {
  game.lines.length = 0;
  await game.page.reload();
  await game.page.waitForFunction('window.qhFirstFrameAt !== undefined', { timeout: 30000 });
}

// Waits for a log line of the game that contains `text`.
export async function waitForLine(game, text, timeout = 20000) {
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    if (game.lines.some((l) => l.includes(text))) return;
    await sleep(50);
  }
  throw new Error(`no log line with "${text}"; last lines:\n` + game.lines.slice(-15).join('\n'));
}

// Fingers on the screen, in CSS pixels of the 540x960 page.
export function fingers(game) {
  const held = new Map();
  const send = (type, points = held) => game.cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: [...points].map(([id, [x, y]]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })),
  });
  return {
    down: async (x, y, id = 0) => { held.set(id, [x, y]); await send('touchStart'); },
    move: async (x, y, id = 0) => { held.set(id, [x, y]); await send('touchMove'); },
    // An end lifts the fingers it lists, the others stay down.
    up: async (id = 0) => {
      const lifted = new Map([[id, held.get(id)]]);
      held.delete(id);
      await send('touchEnd', lifted);
    },
    tap: async (x, y) => {
      held.set(0, [x, y]);
      await send('touchStart');
      await sleep(120);
      held.delete(0);
      await send('touchEnd');
      await sleep(200);
    },
  };
}

// A setting as the page's IndexedDB holds it (a number or a text), null when unset.
export async function storedSetting(game, key) {
  return game.page.evaluate((k) => new Promise((resolve, reject) => {
    const open = indexedDB.open('quickhands');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const get = open.result.transaction('settings').objectStore('settings').get(k);
      get.onsuccess = () => { open.result.close(); resolve(get.result ?? null); };
      get.onerror = () => reject(get.error);
    };
  }), key);
}

// A picture shrunk to a w x h grid of grey levels.
export function greyGrid(png, w = 27, h = 48) {
  return execFileSync('convert', [png, '-resize', `${w}x${h}!`, '-colorspace', 'Gray', '-depth', '8', 'gray:-']);
}

// Pixels of a PNG as RGB bytes, row after row.
export function rgbPixels(png) {
  return execFileSync('convert', [png, '-depth', '8', 'rgb:-']);
}

export function spread(grid) {
  const mean = grid.reduce((a, b) => a + b, 0) / grid.length;
  return Math.sqrt(grid.reduce((a, b) => a + (b - mean) ** 2, 0) / grid.length);
}

export function meanDifference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.length; ++i) sum += Math.abs(a[i] - b[i]);
  return sum / a.length;
}
