// The web build's figures, measured in Debian's Chromium (headless) on a page served from
// 127.0.0.1 with web/serve.py's compression:
//   - navigation to the first drawn frame (the page's 'thistledown-first-frame' mark), on a
//     first visit and on a visit with the service worker's copy;
//   - bytes transferred for a first visit (the page's own requests, as Resource Timing counts
//     them, compressed as sent);
//   - a drawn Level1 frame at 960 x 540 (the report's frameMs over a replay, one drawn frame an
//     animation frame), beside the desktop's drawn frame from the level benchmark.
// Usage: node bench/web_bench.mjs [SITE] [DESKTOP_PROGRAM] [RUNS]
//   (after scripts/web.sh and a Release desktop build with its benchmarks; defaults build-web/site,
//   build/thistledown, 5)
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const require = createRequire(path.join(root, 'web/test/package.json'));
const { chromium } = require('playwright-core');
const { startServer } = await import(path.join(root, 'web/test/server.mjs'));
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const desktop = path.resolve(process.argv[3] || path.join(root, 'build/thistledown'));
const runs = Number(process.argv[4] || 5);
const inputs = path.join(root, 'tests/scenes/inputs');

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const fmt = (o, unit, digits = 1) => `min ${o.min.toFixed(digits)} ${unit}, median ${o.median.toFixed(digits)} ${unit}, max ${o.max.toFixed(digits)} ${unit}`;

// The server says what it sent: the whole first visit, the service worker's own fetches too.
let sent = 0;
const { base, server } = await startServer(site, {
  mounts: { '/inputs/': inputs },
  env: { THISTLEDOWN_SERVE_LOG: 'bytes' },
  onError: (line) => {
    const m = /^sent \S+ (\d+)$/.exec(line.trim());
    if (m) sent += Number(m[1]);
  },
});
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });

async function firstFrame(page) {
  await page.waitForFunction(() => performance.getEntriesByName('thistledown-first-frame').length > 0, null, { timeout: 60000 });
  return page.evaluate(() => performance.getEntriesByName('thistledown-first-frame')[0].startTime);
}

const cold = [], warm = [], bytes = [], served = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext({ hasTouch: true, isMobile: true, viewport: { width: 844, height: 390 } });
  const page = await context.newPage();
  sent = 0;
  await page.goto(base + '?data=bench');
  cold.push(await firstFrame(page));
  bytes.push(await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return performance.getEntriesByType('resource').reduce((sum, r) => sum + r.transferSize, nav.transferSize);
  }));
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(500);  // the worker's copy made
  served.push(sent);
  await page.goto(base + '?data=bench');
  warm.push(await firstFrame(page));
  await context.close();
}
console.log(`first drawn frame, first visit:     ${fmt(stats(cold), 'ms')}`);
console.log(`first drawn frame, from the copy:   ${fmt(stats(warm), 'ms')}`);
console.log(`bytes for a first visit, the page:  ${fmt(stats(bytes.map((b) => b / 1e6)), 'MB', 2)} (Resource Timing)`);
console.log(`bytes the server sent for it:       ${fmt(stats(served.map((b) => b / 1e6)), 'MB', 2)} (with the service worker's copy)`);

// Drawn frames: Level1's replay at one frame an animation frame, 960 x 540.
const webFrames = [];
for (let i = 0; i < runs; ++i) {
  const context = await browser.newContext({ viewport: { width: 960, height: 540 } });
  const page = await context.newPage();
  const done = new Promise((resolve) => page.on('console', (m) => {
    if (m.text().startsWith('REPORT ')) resolve(JSON.parse(m.text().slice(7)));
  }));
  await page.goto(base + '?scene=Level1&frames=1600&input=/inputs/Level1-complete.input&data=bench-draw');
  webFrames.push((await done).frameMs.mean);
  await context.close();
}
console.log(`Level1 drawn frame, Chromium:       ${fmt(stats(webFrames), 'ms', 3)} (mean of each run)`);

// The desktop's drawn frame: the level benchmark's Level1 frame with drawing (960 x 540, the
// software renderer, nothing waiting for the display).
const benchProgram = path.join(path.dirname(desktop), 'bench/thistledown_bench');
if (fs.existsSync(benchProgram)) {
  const r = spawnSync(benchProgram, ['--benchmark_filter=BM_Level1Frame/drawing:1/', `--benchmark_repetitions=${runs}`,
    '--benchmark_format=json'], { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${benchProgram} failed (a build older than the assets?): ${r.stderr.slice(-400)}`);
  const runsOut = JSON.parse(r.stdout).benchmarks.filter((b) => b.run_type === 'iteration');
  console.log(`Level1 drawn frame, desktop:        ${fmt(stats(runsOut.map((b) => b.steadyMs)), 'ms', 3)} (BM_Level1Frame/drawing:1, steadyMs)`);
} else {
  console.log(`no ${benchProgram}: the desktop side is left out`);
}
await browser.close();
server.kill();
