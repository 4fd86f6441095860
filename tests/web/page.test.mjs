// The page around the game: its download shown as it comes, a failed or stalled download
// that says so and loads on "Try again", play with the service stopped after one visit, and the card
// that asks for portrait on a phone held sideways.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startService, openGame, waitForLine, fingers, sleep, tempDir, servedGame } from './support.mjs';

const codes = { private: 'pageTestPrivate_0123456789', public: 'pageTestPublic_9876543210' };
const served = servedGame(codes, 'qh-web-page-');

const shown = (page, id) => page.evaluate((i) => {
  const el = document.getElementById(i);
  return !!el && getComputedStyle(el).display !== 'none' && !el.closest('[hidden]');
}, id);

test('the download shows its bytes on a slow network, and a failed or stalled one says so until "Try again" loads the game', async () => {
  const context = await served.browser.createBrowserContext();
  try {
    // A phone network: the bar moves and counts the bytes.
    const slow = await openGame(context, served.service.url + '/', {
      firstFrame: false,
      before: async (page) => {
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions',
          { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
      },
    });
    const seen = new Set();
    while (!(await slow.page.evaluate('window.qhFirstFrameAt !== undefined'))) {
      seen.add(await slow.page.$eval('#qh-bytes', (el) => el.textContent));
      await sleep(100);
    }
    const counts = [...seen].filter((t) => /^[\d,]+ KB of [\d,]+ KB$/.test(t));
    assert.ok(counts.length >= 3, `the bytes are counted as they come: ${[...seen].join(' | ')}`);
    assert.equal(await shown(slow.page, 'qh-loading'), false, 'the first frame takes the loading screen away');
    await slow.page.close();
  } finally {
    await context.close();
  }

  // The module's request fails, or stops with no byte (the page told to give up after
  // 800 ms instead of 15 s): a message and a button, not a black screen. (A fresh profile
  // each: the first one's service worker has the module by now.)
  const cases = [
    { what: 'fails', take: (r) => r.abort('failed'), message: /could not be downloaded/ },
    { what: 'stalls', take: () => {}, message: /stopped downloading/ },  // never answered
  ];
  for (const c of cases) {
    const fresh = await served.browser.createBrowserContext();
    try {
      let broken = true;
      const game = await openGame(fresh, served.service.url + '/', {
        firstFrame: false,
        before: async (page) => {
          await page.evaluateOnNewDocument(() => { window.qhStallAfterMs = 800; });
          await page.setRequestInterception(true);
          page.on('request', (r) => (broken && r.url().endsWith('.wasm') ? c.take(r) : r.continue()));
        },
      });
      await game.page.waitForSelector('#qh-retry:not([hidden])', { timeout: 10000 });
      assert.match(await game.page.$eval('#qh-message', (el) => el.textContent), c.message, c.what);
      broken = false;
      await Promise.all([game.page.waitForNavigation(), game.page.click('#qh-retry')]);
      await game.page.waitForFunction('window.qhFirstFrameAt !== undefined', { timeout: 30000 });
      assert.equal(await shown(game.page, 'qh-retry'), false, c.what);
    } finally {
      await fresh.close();
    }
  }
});

test('after one visit the page loads and a game plays with the service stopped', async () => {
  const own = tempDir('qh-web-offline-');
  const local = await startService({ codes, dataDir: own.dir });
  const context = await served.browser.createBrowserContext();
  try {
    const game = await openGame(context, local.url + '/');
    // The worker has this build's files once it is ready.
    await game.page.evaluate(() => navigator.serviceWorker.ready);
    await game.page.waitForFunction(async () => {
      const names = await caches.keys();
      return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 4;
    }, { timeout: 15000 });
    await local.stop();

    await game.page.goto(local.url + '/?scene=02_AdultMode&seed=1');
    await game.page.waitForFunction('window.qhFirstFrameAt !== undefined', { timeout: 30000 });
    await sleep(1000);
    const touch = fingers(game);
    await touch.down(270, 700);
    await sleep(1200);
    await touch.up();
    await waitForLine(game, 'grab: +10');
  } finally {
    await context.close();
    await local.stop();
    own.remove();
  }
});

test('held sideways, a phone shows the game centred with a card asking for portrait', async () => {
  const shots = process.env.QH_KEEP_SHOTS;
  const context = await served.browser.createBrowserContext();
  try {
    const game = await openGame(context, served.service.url + '/', { width: 844, height: 390 });
    await sleep(500);
    assert.equal(await shown(game.page, 'qh-turn'), true);
    assert.match(await game.page.$eval('#qh-turn', (el) => el.textContent), /Turn your phone/);
    if (shots) await game.page.screenshot({ path: join(shots, 'landscape.png') });
    await game.page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
    await sleep(300);
    assert.equal(await shown(game.page, 'qh-turn'), false);
  } finally {
    await context.close();
  }
});
