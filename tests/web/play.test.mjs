// The browser build played by touch in headless Chromium, served with its board by the real
// service: a game (hold to grab, let go, hold into the knife), a new player registering with
// a Chinese name (an emoji typed on the way keeps its colours), the money surviving a reload,
// and the play screen laid out as on the desktop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import {
  build, startService, launchBrowser, openGame, reload, waitForLine, fingers, storedSetting, greyGrid, spread,
  meanDifference, sleep, tempDir, rgbPixels,
} from './support.mjs';

const codes = { private: 'webTestPrivate_0123456789', public: 'webTestPublic_9876543210' };
// Rectangles of the play scene's controls, in reference pixels (x, y, width, height).
const centre = ([x, y, w, h]) => [x + w / 2, y + h / 2];
const flag09 = centre([202, 252, 60, 40]);  // the second row's third flag: country index 8
const nameField = centre([60, 602, 420, 70]);
const commit = centre([80, 724, 380, 84]);
const playPage = '/?scene=02_AdultMode&start-level=20&seed=1';

let tmp, service, browser;

before(async () => {
  tmp = tempDir('qh-web-');
  service = await startService({ codes, dataDir: tmp.dir });
  // Thirty low entries: any real score takes a place on the board.
  for (let i = 1; i <= 30; ++i) {
    const r = await service.get(`/lb/${codes.private}/add/Seed${i}/${i}`);
    assert.equal(r.text, 'OK');
  }
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await service?.stop();
  tmp?.remove();
});

test('a game by touch places a new player with a Chinese name on the service that served the page', async () => {
  const game = await openGame(browser, service.url + playPage);
  const touch = fingers(game);
  await sleep(1000);

  // Hold still to grab, let go: the money is written through to the browser's IndexedDB.
  await touch.down(270, 700);
  await waitForLine(game, '手指按住不动，开始计时');
  await sleep(1200);
  await touch.up();
  await sleep(300);
  const money = (await storedSetting(game, 'UserTotalMoney')) ?? 0;
  assert.ok(money > 0, 'grabs add to the stored money');

  // Hold again until the knife finds the hand.
  await touch.down(270, 700);
  await waitForLine(game, '手被切到了！', 30000);
  await touch.up();
  await waitForLine(game, 'Count>29 UserRegistration');
  await sleep(1500);  // the panel slides in

  if (process.env.QH_KEEP_SHOTS) await game.page.screenshot({ path: join(process.env.QH_KEEP_SHOTS, 'registration.png') });
  await touch.tap(...flag09);
  await touch.tap(...nameField);
  await game.page.waitForFunction('document.activeElement && document.activeElement.id === "qh-text"');
  // An emoji shows in its own blue, not in the field's dark ink; a backspace takes it away.
  await game.cdp.send('Input.insertText', { text: '\u{1F499}' });
  await sleep(300);
  const field = join(tmp.dir, 'field.png');
  await game.page.screenshot({ path: field, clip: { x: 60, y: 602, width: 420, height: 70 } });
  const rgb = rgbPixels(field);
  let blue = 0;
  for (let i = 0; i + 2 < rgb.length; i += 3) blue += rgb[i + 2] > 170 && rgb[i] < 110 && rgb[i + 1] < 170 ? 1 : 0;
  assert.ok(blue > 100, `a blue heart in the name field (${blue} blue pixels)`);
  await game.page.keyboard.press('Backspace');
  await sleep(200);
  // As an input method delivers it: the composed text at once.
  await game.cdp.send('Input.insertText', { text: '汉字玩家' });
  await sleep(200);
  await touch.tap(...commit);
  await waitForLine(game, 'Leaderboard add: OK');

  const board = JSON.parse((await service.get(`/lb/${codes.public}/json`)).text);
  const entry = board.dreamlo.leaderboard.entry.find((e) => e.name === '汉字玩家');
  assert.ok(entry, 'the add arrived at the service');
  assert.ok(Number(entry.score) > 30);
  assert.equal(entry.seconds, '8');
  assert.deepEqual(game.errors, []);
  await game.page.close();
});

test('the board is polled compressed, and revalidated by the browser cache while it does not change', async () => {
  const game = await openGame(browser, service.url + playPage);
  const seen = [];
  await game.cdp.send('Network.enable');
  game.cdp.on('Network.responseReceived', ({ response }) => {
    if (response.url.endsWith(`/lb/${codes.public}/json`)) seen.push(response);
  });
  // Play polls the board 1 s after it starts and every 2 s after that.
  await sleep(4500);
  assert.ok(seen.length >= 2, `${seen.length} board fetches seen`);
  const header = (r, name) => Object.entries(r.headers).find(([k]) => k.toLowerCase() === name)?.[1];
  const shown = seen.map((r) => `${r.status} ${header(r, 'content-encoding')} ${r.encodedDataLength}/${header(r, 'content-length')}`);
  assert.ok(seen.every((r) => r.status === 200 && header(r, 'content-encoding') === 'gzip'), shown.join(', '));
  // A revalidated reply reaches the page whole, though only the 304's head came over the wire
  // (the first fetch, sent as the scene started, may be seen too).
  assert.ok(seen.slice(1).every((r) => r.encodedDataLength < Number(header(r, 'content-length'))), shown.join(', '));
  assert.deepEqual(game.errors, [], 'the game read every poll as a whole board');
  await game.page.close();
});

test('a reload keeps the money and the game goes on from it', async () => {
  const game = await openGame(browser, service.url + playPage);
  const touch = fingers(game);
  await sleep(800);
  await touch.down(270, 700);
  await waitForLine(game, '手指按住不动，开始计时');
  await sleep(1200);
  await touch.up();
  await sleep(300);
  const before = await storedSetting(game, 'UserTotalMoney');
  assert.ok(before > 0);

  await reload(game);
  assert.equal(await storedSetting(game, 'UserTotalMoney'), before);
  // One more grab adds to what was stored, not to a fresh zero.
  await sleep(800);
  await touch.down(270, 700);
  await waitForLine(game, '手指按住不动，开始计时');
  await sleep(1200);
  await touch.up();
  await sleep(300);
  assert.ok((await storedSetting(game, 'UserTotalMoney')) > before);
  assert.deepEqual(game.errors, []);
  await game.page.close();
});

test('the play screen is drawn, fills a high-density screen and is laid out as in the desktop window', async () => {
  const shots = tempDir('qh-web-shots-');
  try {
    const desktop = join(shots.dir, 'desktop.png');
    // The same board for both, so that neither shows a network tip.
    execFileSync(join(build, 'quickhands'), ['--scene', '02_AdultMode', '--start-level', '20', '--seed', '1',
      '--network', 'on', '--leaderboard', `${service.url}/lb/`, '--data-dir', join(shots.dir, 'data'),
      '--seconds', '1.6', '--screenshot', `1.5:${desktop}`],
    { stdio: 'ignore', env: { ...process.env, QUICKHANDS_LB_PRIVATE_CODE: codes.private, QUICKHANDS_LB_PUBLIC_CODE: codes.public } });

    const game = await openGame(browser, service.url + playPage);
    await sleep(1500);
    const web = join(shots.dir, 'web.png');
    await game.page.screenshot({ path: web });
    const a = greyGrid(web), b = greyGrid(desktop);
    assert.ok(spread(a) > 20, 'the page shows a picture, not a flat colour');
    assert.ok(meanDifference(a, b) < 12, `the page's picture differs from the window's by ${meanDifference(a, b)}`);

    // A phone's pixel ratio: the drawing buffer follows it.
    await game.page.setViewport({ width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await game.page.waitForFunction('document.getElementById("canvas").width === 1080', { timeout: 5000 });
    assert.deepEqual(game.errors, []);
    await game.page.close();
  } finally {
    shots.remove();
  }
});
