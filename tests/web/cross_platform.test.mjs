// Games recorded by the desktop build play frame for frame the same in the browser build:
// each replay of a table of scripted games (the perfect player up to a level the seed
// picks, then a hold into the blade; odd seeds revive by a rewarded video; the longest run
// into a boss level) is checked by both builds, which must give the same answer and the
// same state digest after every frame.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { build, tempDir, verifyOnBothBuilds } from './support.mjs';

let tmp;
before(() => { tmp = tempDir('qh-web-cross-'); });
after(() => tmp?.remove());

test('desktop replays play to the same frames in the browser build', () => {
  execFileSync(join(build, 'bench', 'bench_cross_platform_games'), [tmp.dir, '--games', '8', '--seconds', '60']);
  const replays = readdirSync(tmp.dir).filter((f) => f.endsWith('.qhr')).sort();
  assert.equal(replays.length, 8);
  let finished = 0;
  for (const name of replays) {
    const { desktop, browser } = verifyOnBothBuilds(join(tmp.dir, name), tmp.dir);
    assert.equal(browser.answer, desktop.answer, `${name}: the two builds answer alike`);
    assert.ok(desktop.digests.length > 0, `${name}: digests written`);
    const d = desktop.digests.split('\n'), b = browser.digests.split('\n');
    const first = d.findIndex((line, i) => line !== b[i]);
    assert.equal(first, -1, `${name}: frame ${first} differs (desktop ${d[first]}, browser ${b[first]})`);
    assert.equal(b.length, d.length, `${name}: as many frames`);
    if (desktop.answer.startsWith('verified')) ++finished;
  }
  assert.ok(finished >= 4, 'most games end inside the time and are verified by both');
});
