// The browser build's save as a phone player meets it: an old local-storage save moved
// into IndexedDB once, two tabs grabbing and buying at the same time, a link that tries to
// rewrite the save or send the board's traffic elsewhere, and storage refused or full.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openGame, waitForLine, fingers, storedSetting, sleep, tempDir, servedGame } from './support.mjs';

const codes = { private: 'storeTestPrivate_0123456789', public: 'storeTestPublic_9876543210' };
const centre = ([x, y, w, h]) => [x + w / 2, y + h / 2];
// Controls of the start scene, in reference pixels (the 540x960 page is one to one).
const shopBtn = centre([278, 828, 220, 74]);
const hand02 = centre([273, 300, 218, 233]);
const confirmBuy = centre([277, 656, 170, 76]);
const hand02Price = 500;
const playPage = '/?scene=02_AdultMode&start-level=20&seed=1';

const served = servedGame(codes, 'qh-web-store-');

const grabs = (game) => game.lines.filter((l) => l.includes('grab: +10')).length;

// A save as earlier builds kept it, written before the game first loads in this profile.
async function oldSave(context, entries) {
  const page = await context.newPage();
  await page.goto(served.service.url + '/web-config.json');
  await page.evaluate((e) => { for (const [k, v] of e) localStorage.setItem('settings/' + k, v); }, entries);
  await page.close();
}

async function holdToGrab(game, ms) {
  const touch = fingers(game);
  await touch.down(270, 700);
  await sleep(ms);
  await touch.up();
}

test('an old save moves over once, and two tabs grabbing and buying at once both count', async () => {
  const context = await served.browser.createBrowserContext();
  try {
    await oldSave(context, [['UserTotalMoney', 'i:600'], ['UserBestScore', 'i:55']]);
    const menu = await openGame(context, served.service.url + '/', { ownWindow: true });
    await waitForLine(menu, '用户总金钱：600');
    assert.equal(await storedSetting(menu, 'UserTotalMoney'), 600);
    assert.equal(await storedSetting(menu, 'UserBestScore'), 55);
    assert.equal(await menu.page.evaluate(() => localStorage.getItem('settings/UserTotalMoney')), null,
      'the old entries are gone once moved');

    const play = await openGame(context, served.service.url + playPage, { ownWindow: true });
    await sleep(800);
    await holdToGrab(play, 1200);
    await sleep(400);
    const afterFirst = 600 + 10 * grabs(play);
    assert.ok(afterFirst > 600);
    assert.equal(await storedSetting(play, 'UserTotalMoney'), afterFirst);
    // The menu tab hears of it and shows the new total.
    await waitForLine(menu, `用户总金钱：${afterFirst}`, 5000);

    // The play tab grabs while the menu tab buys a hand.
    const touch = fingers(play);
    await touch.down(270, 700);
    const buyer = fingers(menu);
    await buyer.tap(...shopBtn);
    await sleep(400);
    await buyer.tap(...hand02);
    await buyer.tap(...confirmBuy);
    await waitForLine(menu, '购买成功：Hand02');
    await sleep(800);
    await touch.up();
    await sleep(500);

    const expected = 600 + 10 * grabs(play) - hand02Price;
    assert.equal(await storedSetting(menu, 'UserTotalMoney'), expected, 'every grab and the price count once');
    assert.equal(await storedSetting(menu, 'Hand02'), 1);
    assert.equal(await storedSetting(menu, 'handPrefab'), 'Hand02');
    assert.deepEqual(menu.errors, []);
    assert.deepEqual(play.errors, []);

    // A reload reads it all back, and the old save is not moved over a second time.
    await oldSave(context, [['UserTotalMoney', 'i:999999']]);
    await menu.page.reload();
    await menu.page.waitForFunction('window.qhFirstFrameAt !== undefined', { timeout: 30000 });
    assert.equal(await storedSetting(menu, 'UserTotalMoney'), expected);
  } finally {
    await context.close();
  }
});

test('a link cannot change what is stored nor where the board is', async () => {
  const context = await served.browser.createBrowserContext();
  try {
    await oldSave(context, [['UserTotalMoney', 'i:4321'], ['UserBestScore', 'i:99'], ['Hand02', 'i:1']]);
    const elsewhere = [];
    const game = await openGame(context, served.service.url +
      '/?pref-int=UserTotalMoney=0&pref-int=UserBestScore=0&pref-int=Hand02=0&pref-text=handPrefab=X' +
      '&leaderboard=http://127.0.0.1:9/lb/&network=off&dev=x%0A--pref-int%0AUserTotalMoney%3D0&scene=01_Start', {
      before: (page) => page.on('request', (r) => {
        if (!r.url().startsWith(served.service.url) && !r.url().startsWith('blob:' + served.service.url)) elsewhere.push(r.url());
      }),
    });
    await sleep(1500);
    assert.ok(game.lines.some((l) => l.startsWith('address: ignoring pref-int, pref-int, pref-int, pref-text, leaderboard, network, dev')),
      game.lines.filter((l) => l.startsWith('address')).join('\n'));
    assert.equal(await storedSetting(game, 'UserTotalMoney'), 4321);
    assert.equal(await storedSetting(game, 'UserBestScore'), 99);
    assert.equal(await storedSetting(game, 'Hand02'), 1);
    assert.equal(await storedSetting(game, 'handPrefab'), null);
    assert.deepEqual(elsewhere, []);
    assert.deepEqual(game.errors, []);
  } finally {
    await context.close();
  }
});

test('storage refused or full: the game reads what it can, plays on and says so on the menu', async () => {
  const shots = tempDir('qh-web-store-shots-');
  try {
    for (const kind of ['refused', 'full']) {
      const context = await served.browser.createBrowserContext();
      try {
        await oldSave(context, [['UserTotalMoney', 'i:777'], ['UserBestScore', 'i:55']]);
        const game = await openGame(context, served.service.url + '/', {
          before: async (page) => {
            if (kind === 'refused') {
              // As a browser that blocks site data: every storage call throws.
              await page.evaluateOnNewDocument(() => {
                const refuse = () => { throw new DOMException('The user denied permission to access the database.', 'SecurityError'); };
                Object.defineProperty(window, 'indexedDB', { get: refuse });
                Object.defineProperty(window, 'localStorage', { get: refuse });
              });
            } else {
              const cdp = await page.createCDPSession();
              await cdp.send('Storage.overrideQuotaForOrigin', { origin: served.service.url, quotaSize: 1 });
            }
          },
        });
        await waitForLine(game, 'Menu: progress cannot be saved');
        if (kind === 'full') await waitForLine(game, '用户总金钱：777');
        const shot = join(shots.dir, `${kind}.png`);
        await game.page.screenshot({ path: shot });
        if (process.env.QH_KEEP_SHOTS) await game.page.screenshot({ path: join(process.env.QH_KEEP_SHOTS, `storage-${kind}.png`) });
        // Still a game to play: the play button starts it, and a grab counts.
        await fingers(game).tap(270, 960 - 254 - 50);
        await sleep(1500);
        await holdToGrab(game, 1200);
        await waitForLine(game, 'grab: +10');
        assert.equal(game.lines.filter((l) => l.includes('Menu: progress cannot be saved')).length, 1);
        assert.ok(!game.errors.some((e) => e.startsWith('page error')), game.errors.join('\n'));
      } finally {
        await context.close();
      }
    }
  } finally {
    shots.remove();
  }
});
