// The browser build's size and speed: bytes a first visit transfers (as served, compressed),
// load to first frame on loopback and on a slow phone network (1.6 Mbit/s down, 750 kbit/s
// up, 150 ms round trip), and the play scene's frame in headless Chromium on SwiftShader at
// pixel ratio 1 (540x960) and on a phone at pixel ratio 3 (390x844 CSS pixels), beside the
// desktop renderer's figure (bench_render_bench, llvmpipe).
//   node bench/web_bench.mjs        (make bench-web builds what it needs first)
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { build, startService, launchBrowser, sleep, tempDir } from '../tests/web/support.mjs';

const runs = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

const tmp = tempDir('qh-web-bench-');
const service = await startService({ codes: { private: 'benchPrivate_0123', public: 'benchPublic_3210' }, dataDir: tmp.dir });
const browser = await launchBrowser();
try {
  // A first visit: a fresh profile (no service worker, nothing cached), every response's
  // bytes on the wire.
  async function visit(path, { slow = false, screen = { width: 540, height: 960, ratio: 1 } } = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.close = () => context.close();
    await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio, isMobile: true,
      hasTouch: true });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (slow) {
      await cdp.send('Network.emulateNetworkConditions',
        { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 });
    }
    const bytes = new Map();
    cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, e.encodedDataLength));
    // Every animation frame's callback, timed: the game's own work per frame.
    await page.evaluateOnNewDocument(() => {
      window.qhFrameWork = [];
      const raf = window.requestAnimationFrame.bind(window);
      window.qhUntimedFrame = raf;
      window.requestAnimationFrame = (cb) => raf((t) => {
        const start = performance.now();
        cb(t);
        window.qhFrameWork.push(performance.now() - start);
      });
    });
    await page.goto(service.url + path);
    await page.waitForFunction('window.qhFirstFrameAt !== undefined', { timeout: 60000 });
    const firstFrame = await page.evaluate('window.qhFirstFrameAt');
    return { page, firstFrame, bytes: () => [...bytes.values()].reduce((a, b) => a + b, 0) };
  }

  const loads = { start: [], play: [] };
  let transferred = 0;
  for (let i = 0; i < runs; ++i) {
    for (const [name, path] of [['start', '/'], ['play', '/?scene=02_AdultMode&seed=1']]) {
      const v = await visit(path);
      await sleep(300);
      if (name === 'start') transferred = v.bytes();
      loads[name].push(v.firstFrame);
      await v.page.close();
    }
  }

  const slowLoads = [];
  for (let i = 0; i < 3; ++i) {
    const v = await visit('/', { slow: true });
    slowLoads.push(v.firstFrame);
    await v.page.close();
  }

  // The play scene running: work inside each frame, and the time from frame to frame.
  const screens = [{ width: 540, height: 960, ratio: 1 }, { width: 390, height: 844, ratio: 3 }];
  const frames = [];
  for (const screen of screens) {
    const v = await visit('/?scene=02_AdultMode&start-level=20&seed=1', { screen });
    await sleep(2000);
    await v.page.evaluate('window.qhFrameWork.length = 0; window.qhFrameGaps = [];' +
      'let last = performance.now(); (function tick(t) { window.qhFrameGaps.push(t - last); last = t; qhUntimedFrame(tick); })(last)');
    await sleep(5000);
    const work = await v.page.evaluate('window.qhFrameWork');
    const gaps = (await v.page.evaluate('window.qhFrameGaps')).slice(2);
    const buffer = await v.page.evaluate('[document.getElementById("canvas").width, document.getElementById("canvas").height]');
    await v.page.close();
    frames.push({ screen, work, gaps, buffer });
  }

  console.log(`page transferred (first visit, compressed as served): ${(transferred / 1024).toFixed(1)} KiB`);
  console.log(`load to first frame, start scene: median ${median(loads.start).toFixed(0)} ms of ${runs} (${loads.start.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`load to first frame, play scene:  median ${median(loads.play).toFixed(0)} ms of ${runs} (${loads.play.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`load to first frame, start scene, 1.6 Mbit/s 150 ms: median ${median(slowLoads).toFixed(0)} ms of 3 (${slowLoads.map((x) => x.toFixed(0)).join(', ')})`);
  for (const { screen, work, gaps, buffer } of frames) {
    console.log(`play scene in Chromium/SwiftShader, ${screen.width}x${screen.height} at pixel ratio ${screen.ratio} ` +
      `(drawing buffer ${buffer.join('x')}): frame callbacks median ${median(work).toFixed(2)} ms, p95 ${percentile(work, 0.95).toFixed(2)} ms; ` +
      `frame to frame median ${median(gaps).toFixed(2)} ms, p95 ${percentile(gaps, 0.95).toFixed(2)} ms (${gaps.length} frames)`);
  }
} finally {
  await browser.close();
  await service.stop();
  tmp.remove();
}

// The desktop's figure for the same kind of frame, when a display is at hand.
if (process.env.DISPLAY) {
  const out = execFileSync(join(build, 'bench', 'bench_render_bench'),
    ['--benchmark_filter=BM_PlaySceneFrame/msaa:-1', '--benchmark_min_time=1'], { encoding: 'utf8' });
  const line = out.split('\n').find((l) => l.startsWith('BM_PlaySceneFrame'));
  console.log(`desktop llvmpipe (bench_render_bench, play-like scene): ${line ?? out}`);
}
