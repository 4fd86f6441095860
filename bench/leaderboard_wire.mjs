// Bytes on the wire for the leaderboard during one minute of play, on a 1,000-entry board:
// the desktop game (headless, 60 s of play) and the browser build (headless Chromium, 60 s
// on the clock), each while the board does not change and while it changes before every
// fetch (so at least every 2 s, the game's poll). A counting proxy in front of the service
// adds up the board fetches' HTTP bytes both ways (request and reply heads and bodies; TCP
// and IP framing not counted). Aims: at most 30 kB unchanged, 300 kB changing.
//   node bench/leaderboard_wire.mjs     (needs build/ and, for the browser, build-web/)
// Everything started here is stopped by its pid.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { build, webRoot, startService, launchBrowser, sleep, tempDir } from '../tests/web/support.mjs';

const codes = { private: 'wireBenchPrivate_0123456789', public: 'wireBenchPublic_98765' };
const seconds = Number(process.env.QH_WIRE_SECONDS ?? 60);
const boardPath = `/lb/${codes.public}/json`;

// One HTTP/1.1 connection's requests and replies, in order, each reply's length read from
// its head (the service always sends Content-Length; a 304 and a reply to HEAD have no body).
function splitter(onMessage) {
  let buf = Buffer.alloc(0);
  let need = 0;  // body bytes still to come of the current message
  let current = null;
  return (chunk) => {
    buf = Buffer.concat([buf, chunk]);
    for (;;) {
      if (current) {
        const take = Math.min(need, buf.length);
        current.bytes += take;
        need -= take;
        buf = buf.subarray(take);
        if (need > 0) return;
        onMessage(current);
        current = null;
      }
      const end = buf.indexOf('\r\n\r\n');
      if (end < 0) return;
      const head = buf.subarray(0, end).toString('latin1');
      buf = buf.subarray(end + 4);
      const length = /\r\ncontent-length: *(\d+)/i.exec(head);
      need = length && !/^HTTP\/1\.. 304/.test(head) ? Number(length[1]) : 0;
      current = { head, bytes: end + 4 };
    }
  };
}

// Forwards to the service and counts board fetches; with `change`, adds a player before
// each board fetch goes on, so every one finds a new board.
let adds = 0;  // of every run, so each add is a new name
function startProxy(servicePort, { change }) {
  const tally = { fetches: 0, bytes: 0, statuses: {} };
  const server = net.createServer((client) => {
    client.setNoDelay(true);
    const upstream = net.connect(servicePort, '127.0.0.1');
    upstream.setNoDelay(true);
    const pending = [];  // board or not, per request in flight
    let queue = Promise.resolve();
    const fromClient = splitter((m) => {
      const board = m.head.split(' ')[1] === boardPath;
      pending.push(board ? { bytes: m.bytes } : null);
    });
    const fromService = splitter((m) => {
      const req = pending.shift();
      if (!req) return;
      tally.fetches += 1;
      tally.bytes += req.bytes + m.bytes;
      const status = m.head.split(' ')[1];
      tally.statuses[status] = (tally.statuses[status] ?? 0) + 1;
    });
    client.on('data', (chunk) => {
      const isBoard = chunk.toString('latin1').includes(`GET ${boardPath} `);
      queue = queue.then(async () => {
        if (change && isBoard) {
          adds += 1;
          await fetch(`http://127.0.0.1:${servicePort}/lb/${codes.private}/add/Changer${adds}/${200000 + adds}`);
        }
        fromClient(chunk);
        upstream.write(chunk);
      });
    });
    upstream.on('data', (chunk) => {
      fromService(chunk);
      client.write(chunk);
    });
    client.on('close', () => upstream.destroy());
    upstream.on('close', () => client.destroy());
    client.on('error', () => upstream.destroy());
    upstream.on('error', () => client.destroy());
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    port: server.address().port, tally, close: () => new Promise((r) => { server.close(r); server.closeAllConnections?.(); }),
  })));
}

const tmp = tempDir('qh-wire-bench-');
const service = await startService({ codes, dataDir: tmp.dir });
try {
  for (let i = 1; i <= 1000; ++i) await service.get(`/lb/${codes.private}/add/Player${i}/${(i * 7919) % 5000}/${i % 66}`);
  const full = await service.get(boardPath);
  console.log(`board: 1,000 entries, ${full.text.length} bytes plain; ${seconds} s of play each`);

  const env = { ...process.env, QUICKHANDS_LB_PRIVATE_CODE: codes.private, QUICKHANDS_LB_PUBLIC_CODE: codes.public };
  async function desktop(proxy) {
    const data = tempDir('qh-wire-game-');
    try {
      await promisify(execFile)(join(build, 'quickhands'), ['--headless', '--scene', '02_AdultMode', '--seconds', String(seconds),
        '--network', 'on', '--leaderboard', `http://127.0.0.1:${proxy.port}/lb/`, '--data-dir', data.dir], { env });
    } finally {
      data.remove();
    }
  }
  const haveWeb = existsSync(join(webRoot, 'index.html'));
  const browser = haveWeb ? await launchBrowser() : null;
  async function web(proxy) {
    // A fresh profile's cache each time, as a phone that has just opened the game.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${proxy.port}/?scene=02_AdultMode&seed=1`);
    await sleep(seconds * 1000);
    await context.close();
  }
  try {
    for (const [client, run] of [['desktop', desktop], ['browser', haveWeb ? web : null]]) {
      if (!run) {
        console.log(`${client}: skipped, no browser build in ${webRoot} (make web)`);
        continue;
      }
      for (const change of [false, true]) {
        const proxy = await startProxy(Number(new URL(service.url).port), { change });
        await run(proxy);
        await proxy.close();
        const { fetches, bytes, statuses } = proxy.tally;
        const aim = change ? 300_000 : 30_000;
        const shown = Object.entries(statuses).map(([s, n]) => `${n}×${s}`).join(', ');
        console.log(`${client.padEnd(7)} board ${change ? 'changing before each fetch' : 'unchanged               '}: ` +
          `${fetches} fetches (${shown}), ${(bytes / 1000).toFixed(1)} kB (aim: at most ${aim / 1000} kB) ` +
          `${bytes <= aim ? 'met' : 'MISSED'}`);
      }
    }
  } finally {
    await browser?.close();
  }
} finally {
  await service.stop();
  tmp.remove();
}
