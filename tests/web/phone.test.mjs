// A tall phone (390x844 CSS pixels at pixel ratio 3) is filled to its edges, with and
// without a notch and a home bar: the canvas covers the page at full density, the picture
// reaches the top and bottom rows instead of black bars, and every control of the menu,
// the shop and play sits inside the safe area the page's insets leave, at its edges.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openGame, fingers, sleep, tempDir, servedGame, greyGrid } from './support.mjs';

const codes = { private: 'phoneTestPrivate_0123456789', public: 'phoneTestPublic_9876543210' };
const served = servedGame(codes, 'qh-web-phone-');
const phone = { width: 390, height: 844, ratio: 3 };

// The controls a press reaches now, where the page shows them (CSS pixels).
const controls = (game) => game.page.evaluate(() => { Module._qh_web_controls(); return Module.qhControls; });

// The mean grey of the picture's top and bottom 60 CSS pixels, where a letterbox of the
// 9:16 design would leave black bars, and the darkest of its top 10 CSS pixels, where the
// room beyond a desk too short would show under a notch (on a grid of 10 CSS pixels a cell).
async function edges(game, dir, name) {
  const file = join(dir, name + '.png');
  await game.page.screenshot({ path: file });
  const w = phone.width / 10, h = phone.height / 10;
  const grid = greyGrid(file, w, h);
  const mean = (from, to) => grid.subarray(from * w, to * w).reduce((a, b) => a + b, 0) / ((to - from) * w);
  return { top: mean(0, 6), bottom: mean(h - 6, h), topRow: Math.min(...grid.subarray(0, w)) };
}

test('a tall phone is filled, and its controls keep to the safe area with and without insets', async () => {
  const shots = tempDir('qh-web-phone-shots-');
  const cases = [
    { what: 'no insets', insets: { top: 0, right: 0, bottom: 0, left: 0 } },
    { what: 'a notch and a home bar', insets: { top: 47, right: 0, bottom: 34, left: 0 } },
  ];
  try {
    for (const c of cases) {
      const { top, right, bottom, left } = c.insets;
      const context = await served.browser.createBrowserContext();
      try {
        const open = (path) => openGame(context, served.service.url + path, {
          ...phone,
          before: async (page) => {
            const cdp = await page.createCDPSession();
            await cdp.send('Emulation.setSafeAreaInsetsOverride', {
              insets: { top, topMax: top, right, rightMax: right, bottom, bottomMax: bottom, left, leftMax: left },
            });
          },
        });
        const inside = (list, screen) => {
          assert.ok(list.length > 0, `${c.what}, ${screen}: no controls found`);
          for (const r of list) {
            const where = `${c.what}, ${screen}: ${r.name} at ${[r.x, r.y, r.width, r.height].map(Math.round)}`;
            assert.ok(r.x >= left - 0.5 && r.y >= top - 0.5, where + ' reaches under the notch');
            assert.ok(r.x + r.width <= phone.width - right + 0.5 && r.y + r.height <= phone.height - bottom + 0.5,
              where + ' reaches under the home bar');
          }
        };

        const menu = await open('/');
        await sleep(800);
        const box = await menu.page.$eval('#canvas', (el) => {
          const r = el.getBoundingClientRect();
          return [r.left, r.top, r.width, r.height, el.width, el.height];
        });
        assert.deepEqual(box, [0, 0, 390, 844, 1170, 2532], `${c.what}: the canvas covers the page at full density`);
        const menuControls = await controls(menu);
        inside(menuControls, 'menu');
        // At the safe area's edges: the gear in its top corner, the shop button near its bottom.
        const gear = menuControls.find((r) => r.name === 'SettingsBtn');
        const shop = menuControls.find((r) => r.name === 'ShopBtn');
        assert.ok(gear && gear.y - top < 20, `${c.what}: the gear sits at the top, ${gear?.y}`);
        assert.ok(shop && phone.height - bottom - (shop.y + shop.height) < 60,
          `${c.what}: the shop button sits at the bottom, ${shop?.y}`);
        const lit = await edges(menu, shots.dir, `menu-${top}`);
        assert.ok(lit.top > 20 && lit.bottom > 20, `${c.what}: the menu's desk reaches the edges, ${JSON.stringify(lit)}`);

        // A press where the page shows the button opens the shop, and its controls keep clear too.
        await fingers(menu).tap(shop.x + shop.width / 2, shop.y + shop.height / 2);
        await sleep(800);
        const shopControls = await controls(menu);
        assert.ok(shopControls.some((r) => r.name === 'ShopCloseBtn'), `${c.what}: the shop opened`);
        inside(shopControls, 'shop');
        assert.deepEqual(menu.errors, []);
        await menu.page.close();

        const play = await open('/?scene=02_AdultMode&start-level=20&seed=1');
        await sleep(1500);
        inside(await controls(play), 'play');
        const desk = await edges(play, shots.dir, `play-${top}`);
        assert.ok(desk.bottom > 40, `${c.what}: the desk runs under the home bar, ${JSON.stringify(desk)}`);
        assert.ok(desk.top > 40 && desk.topRow > 40,
          `${c.what}: the desk reaches the top, not the dark room beyond it, ${JSON.stringify(desk)}`);
        assert.deepEqual(play.errors, []);
      } finally {
        await context.close();
      }
    }
  } finally {
    shots.remove();
  }
});
