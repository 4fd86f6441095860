// The browser backend hands the input core what the desktop one does: touches by the lowest
// free finger number, a cancelled touch as cancelled, the mouse as a finger, keys by the
// names the game knows. The engine's check scene logs each finger's start and end and each
// key as the core reports them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openGame, waitForLine, fingers, servedGame } from './support.mjs';

const codes = { private: 'webInputPrivate_0123456789', public: 'webInputPublic_9876543210' };
const served = servedGame(codes, 'qh-web-input-');

test('touches, the mouse and keys reach the input core as on the desktop', async () => {
  const game = await openGame(served.browser, served.service.url + '/?scene=00_EngineTest&seed=1');
  const touch = fingers(game);
  // The page's touch ids are its own; the game numbers fingers from 0, lowest free first.
  await touch.down(270, 480, 41);
  await touch.down(100, 200, 42);
  await waitForLine(game, 'touch 0 began at 270,480');
  await waitForLine(game, 'touch 1 began at 100,200');
  await touch.up(41);
  await waitForLine(game, 'touch 0 ended at 270,480');
  await touch.down(400, 800, 43);
  await waitForLine(game, 'touch 0 began at 400,800');
  await game.cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await waitForLine(game, 'touch 0 canceled');
  await waitForLine(game, 'touch 1 canceled');

  await game.page.mouse.move(50, 60);
  await game.page.mouse.down();
  await waitForLine(game, 'touch 0 began at 50,60');
  await game.page.mouse.move(80, 90);
  await game.page.mouse.up();
  await waitForLine(game, 'touch 0 ended at 80,90');

  for (const [key, name] of [['Space', 'space'], ['ArrowLeft', 'left'], ['KeyA', 'a'], ['Digit7', '7'], ['Enter', 'return']]) {
    await game.page.keyboard.press(key);
    await waitForLine(game, 'key ' + name);
  }
  assert.deepEqual(game.errors, []);
  await game.page.close();
});
