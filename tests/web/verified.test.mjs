// A game played by touch in the browser build lands on a service that checks replays as a
// verified entry: the page's replay of the game is played again by the desktop build's
// quickhands --verify, and the board lists the new player with "verified":"1". The replay
// the service was sent then plays to the same state after every frame in both builds.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  build, startService, launchBrowser, openGame, waitForLine, fingers, sleep, tempDir, verifyOnBothBuilds,
} from './support.mjs';

const codes = { private: 'webTestPrivate_0123456789', public: 'webTestPublic_9876543210' };
const centre = ([x, y, w, h]) => [x + w / 2, y + h / 2];
const flag45 = centre([273, 393.5, 52, 35]);
const nameField = centre([60, 616, 420, 70]);
const commit = centre([80, 738, 380, 84]);

let tmp, kept, service, browser;

before(async () => {
  tmp = tempDir('qh-web-verified-');
  // The service's checker is the desktop's quickhands, keeping a copy of each replay it is fed.
  kept = join(tmp.dir, 'kept');
  mkdirSync(kept);
  const verifier = join(tmp.dir, 'verifier.sh');
  writeFileSync(verifier, `#!/bin/sh\ntee "${kept}/$$.qhr" | exec "${join(build, 'quickhands')}" "$@"\n`, { mode: 0o755 });
  service = await startService({ codes, dataDir: tmp.dir, args: ['--verifier', verifier] });
  for (let i = 1; i <= 30; ++i) assert.equal((await service.get(`/lb/${codes.private}/add/Seed${i}/${i}`)).text, 'OK');
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await service?.stop();
  tmp?.remove();
});

test('a browser game by touch is checked by the desktop build and listed verified', async () => {
  const board = JSON.parse((await service.get(`/lb/${codes.public}/json`)).text);
  assert.equal(board.dreamlo.leaderboard.verify, '1', 'the board says it checks replays');
  const game = await openGame(browser, service.url + '/?scene=02_AdultMode&seed=3');
  const touch = fingers(game);
  await sleep(1000);
  await touch.down(270, 700);
  await waitForLine(game, '手指按住不动，开始计时');
  await sleep(900);
  await touch.up();
  await sleep(400);
  await touch.down(270, 700);
  await waitForLine(game, '手被切到了！', 30000);
  await touch.up();
  await waitForLine(game, 'Count>29 UserRegistration');
  await sleep(1500);
  await touch.tap(...flag45);
  await touch.tap(...nameField);
  await game.page.waitForFunction('document.activeElement && document.activeElement.id === "qh-text"');
  await game.cdp.send('Input.insertText', { text: 'Proven' });
  await sleep(200);
  await touch.tap(...commit);
  await waitForLine(game, 'Leaderboard verified add: OK', 30000);

  const after = JSON.parse((await service.get(`/lb/${codes.public}/json`)).text);
  const entry = after.dreamlo.leaderboard.entry.find((e) => e.name === 'Proven');
  assert.ok(entry, 'the add arrived');
  assert.equal(entry.verified, '1', 'the desktop build reproduced the browser game: ' + service.log());
  assert.deepEqual(game.errors, []);
  await game.page.close();

  const replays = readdirSync(kept);
  assert.equal(replays.length, 1, 'the service checked one replay');
  const { desktop, browser: page } = verifyOnBothBuilds(join(kept, replays[0]), tmp.dir);
  assert.match(desktop.answer, /^verified /);
  assert.equal(page.answer, desktop.answer, 'the browser build checks its own game alike');
  assert.ok(desktop.digests.length > 0);
  assert.equal(page.digests, desktop.digests, 'every frame ends in the same state in both builds');
});
