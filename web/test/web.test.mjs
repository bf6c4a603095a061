// The web build played in Debian's Chromium (headless) from a page served on 127.0.0.1.
//   THISTLEDOWN_WEB_SITE   the built site (build-web/site)
//   THISTLEDOWN_DESKTOP    the desktop program, whose headless replays the page must match
//   THISTLEDOWN_INPUTS     the committed replays (tests/scenes/inputs)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from './server.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const site = path.resolve(process.env.THISTLEDOWN_WEB_SITE || path.join(root, 'build-web/site'));
const desktop = path.resolve(process.env.THISTLEDOWN_DESKTOP || path.join(root, 'build/thistledown'));
const inputs = path.resolve(process.env.THISTLEDOWN_INPUTS || path.join(root, 'tests/scenes/inputs'));
const PHONE = { hasTouch: true, isMobile: true, viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 };

let server, base, browser;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'thistledown.wasm')), `no web build in ${site}`);
  assert.ok(fs.existsSync(desktop), `no desktop program at ${desktop}`);
  ({ base, server } = await startServer(site, { mounts: { '/inputs/': inputs } }));
  browser = await chromium.launch({
    executablePath: process.env.THISTLEDOWN_CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A page whose console errors and uncaught exceptions are collected; `reports` gets each
// REPORT line a scripted run prints at its end.
async function open(context, query) {
  const page = await context.newPage();
  const errors = [];
  const reports = [];
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(m.text());
    if (m.text().startsWith('REPORT ')) reports.push(JSON.parse(m.text().slice(7)));
  });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + (query ? '?' + query : ''));
  return { page, errors, reports };
}

// null while the page is (re)loading.
async function report(page) {
  try {
    return await page.evaluate(() => window.thistledown && window.thistledown.report());
  } catch (e) {
    if (/context was destroyed|navigat/i.test(String(e))) return null;
    throw e;
  }
}

async function until(what, check, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function waitForReport(run, seconds = 240) {
  await until('the end of the run', async () => run.reports.length > 0, seconds);
  return run.reports[0];
}

// A button's centre in page coordinates, from the report's rect (CSS pixels on the canvas).
async function centreOf(page, buttonPath) {
  const r = await report(page);
  const b = r.ui.buttons.find((x) => x.path === buttonPath);
  assert.ok(b, `no button ${buttonPath} on ${r.ui.screen} (${r.ui.buttons.map((x) => x.path).join(', ')})`);
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + b.rect[0] + b.rect[2] / 2, y: box.y + b.rect[1] + b.rect[3] / 2 };
}

function playDesktop(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'td-web-desktop-'));
  const out = path.join(dir, 'report.json');
  const env = { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' };
  const run = spawnSync(desktop, ['--headless', '--data-dir', path.join(dir, 'data'), '--report', out, ...args], {
    env,
    encoding: 'utf8',
  });
  assert.equal(run.status, 0, `desktop run failed: ${run.stderr}`);
  const r = JSON.parse(fs.readFileSync(out, 'utf8'));
  fs.rmSync(dir, { recursive: true, force: true });
  return r;
}

// What must come out the same on both: the outcome, the record and what the HUD shows.
function outcome(r) {
  return { scene: r.scene, levelCompleted: r.levelCompleted, deaths: r.deaths, record: r.record, hud: r.hud };
}

function framesOf(file) {
  const text = fs.readFileSync(path.join(inputs, file), 'utf8');
  const said = /play it for (\d+)/.exec(text);
  if (said) return Number(said[1]);
  let last = 0;
  for (const line of text.split('\n')) {
    const n = Number(line.trim().split(/\s+/)[0]);
    if (Number.isInteger(n) && n > last) last = n;
  }
  return last + 240;  // time for the panel to come up after the last press
}

test('a plain start on a phone reaches the main menu and draws it', async () => {
  const context = await browser.newContext(PHONE);
  const run = await open(context, 'data=plain');
  await until('the start screen', () => run.page.isVisible('#start'));
  const menu = await until('the main menu', async () => {
    const r = await report(run.page);
    return r && r.ui && r.ui.screen === 'Canvas/Menu' && r;
  });
  assert.ok(menu.ui.buttons.some((b) => b.label === 'Play'));
  await run.page.touchscreen.tap(400, 200);  // the start screen goes, sound may start
  await until('the start screen to go', async () => !(await run.page.isVisible('#start')));
  const shot = await run.page.locator('#canvas').screenshot();
  fs.writeFileSync(path.join(os.tmpdir(), 'thistledown-web-menu.png'), shot);
  // Not one flat colour: count distinct colours over a sample of the canvas's pixels.
  const colours = await run.page.evaluate(async (png) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, shot.toString('base64'));
  assert.ok(colours > 20, `the menu's picture has only ${colours} colours`);
  const box = await run.page.locator('#canvas').boundingBox();
  assert.ok(box.width / box.height <= 21 / 9 + 0.01 && box.width / box.height >= 4 / 3 - 0.01, `canvas ${box.width}x${box.height}`);
  assert.deepEqual(run.errors, []);
  await context.close();
});

test('a browser that speaks German gets the page and the game in German', async () => {
  const context = await browser.newContext({ ...PHONE, locale: 'de-DE' });
  const run = await open(context, 'data=german');
  await until('the start screen', () => run.page.isVisible('#start'));
  assert.equal(await run.page.textContent('#start'), 'Tippen zum Spielen');
  assert.equal(await run.page.getAttribute('#fullscreen', 'aria-label'), 'Vollbild');
  const menu = await until('the main menu', async () => {
    const r = await report(run.page);
    return r && r.ui && r.ui.screen === 'Canvas/Menu' && r;
  });
  assert.equal(menu.language, 'de');
  assert.ok(menu.ui.buttons.some((b) => b.label === 'Spielen'), JSON.stringify(menu.ui.buttons.map((b) => b.label)));
  assert.deepEqual(run.errors, []);
  await context.close();
});

test('Play, Level1 and the touch buttons by finger: the player runs and takes coins', async () => {
  const context = await browser.newContext(PHONE);
  const run = await open(context, 'data=touch');
  const { page } = run;
  await until('the start screen', () => page.isVisible('#start'));
  await page.touchscreen.tap(10, 10);
  await until('the main menu', async () => (await report(page))?.ui?.screen === 'Canvas/Menu');
  const play = await centreOf(page, 'Canvas/Menu/btn_Play');
  await page.touchscreen.tap(play.x, play.y);
  await until('the level select', async () => (await report(page))?.scene === 'World_1');
  await until('level 1 to open', async () => (await report(page)).ui.buttons.some((b) => b.path === 'Canvas/Levels/1' && b.interactable));
  const one = await centreOf(page, 'Canvas/Levels/1');
  await page.touchscreen.tap(one.x, one.y);
  await until('Level1', async () => (await report(page))?.scene === 'Level1');
  await until('the touch buttons', async () =>
    (await report(page)).ui.buttons.some((b) => b.path === 'HUD/PanelMobileUI/Controls/btn_Right'));
  const right = await centreOf(page, 'HUD/PanelMobileUI/Controls/btn_Right');
  const jump = await centreOf(page, 'HUD/PanelMobileUI/Controls/btn_Jump');
  const startX = (await report(page)).player.position[0];

  // Two fingers at once through the browser's own touch events: hold Right, tap Jump now and then.
  const cdp = await context.newCDPSession(page);
  const fingerRight = { x: right.x, y: right.y, id: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [fingerRight] });
  let jumps = 0;
  const end = Date.now() + 4000;
  while (Date.now() < end) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [fingerRight, { x: jump.x, y: jump.y, id: 2 }] });
    await new Promise((r) => setTimeout(r, 250));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [fingerRight] });
    ++jumps;
    await new Promise((r) => setTimeout(r, 450));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const r = await report(page);
  assert.ok(r.player.position[0] > startX + 5, `the player went from x ${startX} to ${r.player.position[0]}`);
  assert.ok(r.record.coinCount > 0 || Number(r.hud.coins.replace(/\D/g, '')) > 0, `no coins: ${JSON.stringify(r.hud)}`);
  assert.ok(jumps > 0);
  assert.deepEqual(run.errors, []);
  await context.close();
});

test('the menus by keyboard and mouse: a page button opens its address in a new tab that cannot reach the game', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  await context.addInitScript(() => {
    window.__opened = [];
    window.open = (...args) => {
      window.__opened.push(args);
      return null;
    };
  });
  const run = await open(context, 'data=links&device=desktop');
  const { page } = run;
  await until('the start screen', () => page.isVisible('#start'));
  await page.keyboard.press('Enter');
  await until('the main menu', async () => (await report(page))?.ui?.screen === 'Canvas/Menu');
  const click = async (buttonPath) => {
    const c = await centreOf(page, buttonPath);
    await page.mouse.move(c.x, c.y);
    await page.mouse.down();
    await page.waitForTimeout(80);
    await page.mouse.up();
  };
  // The keyboard works the menus in a desktop browser: down to Settings, Enter.
  await page.keyboard.press('ArrowDown');
  await until('the focus on Settings', async () =>
    (await report(page)).ui.buttons.some((b) => b.path === 'Canvas/Menu/btn_Settings' && b.focused), 10);
  await page.keyboard.press('Enter');
  const settings = await until('the settings panel', async () => {
    const r = await report(page);
    return r && r.ui.buttons.find((b) => b.path.endsWith('/btn_Pages')) && r;
  });
  await click(settings.ui.buttons.find((b) => b.path.endsWith('/btn_Pages')).path);
  // The page buttons slide out from under Pages; one is pressed once it has stopped.
  let page1;
  await until('the page buttons', async () => {
    const r = await report(page);
    const b = r && r.ui.buttons.find((x) => /\/btn_(FB|T|G|R)$/.test(x.path));
    if (!b) return false;
    const same = page1 && JSON.stringify(page1.rect) === JSON.stringify(b.rect);
    page1 = b;
    return same;
  }, 20);
  await click(page1.path);
  const opened = await until('a new tab', async () => {
    const o = await page.evaluate(() => window.__opened);
    return o.length > 0 && o;
  }, 10);
  assert.equal(opened.length, 1);
  assert.match(opened[0][0], /^https?:\/\/[^/]/);
  assert.equal(opened[0][1], '_blank');
  assert.match(opened[0][2], /noopener/);
  assert.deepEqual(run.errors, []);
  await context.close();
});

test('after one visit the page plays with no network', async () => {
  const context = await browser.newContext(PHONE);
  const run = await open(context, 'data=offline');
  await run.page.evaluate(() => navigator.serviceWorker.ready);
  await until('the offline copy', () => run.page.evaluate(async () => {
    const names = await caches.keys();
    const cache = names.length ? await caches.open(names[0]) : null;
    return !!(cache && (await cache.match('thistledown.wasm')) && (await cache.match('thistledown.data')));
  }), 60);
  await context.setOffline(true);
  await run.page.reload();
  await until('the main menu offline', async () => (await report(run.page))?.ui?.screen === 'Canvas/Menu');
  assert.deepEqual(run.errors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e)), []);
  await context.close();
});

test('a browser that cannot keep saves, or lacks WebAssembly or WebGL, is told so plainly', async () => {
  // No IndexedDB (as in some private windows): a notice, and the game plays on.
  let context = await browser.newContext(PHONE);
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  let run = await open(context, 'data=nostorage');
  await until('the main menu', async () => (await report(run.page))?.ui?.screen === 'Canvas/Menu');
  assert.ok(await run.page.isVisible('#notice'));
  assert.match(await run.page.textContent('#notice'), /cannot be kept/);
  assert.equal(await run.page.evaluate(() => window.thistledown.storageOk()), false);
  assert.deepEqual(run.errors, []);
  await context.close();

  for (const [what, hide, said] of [
    ['WebAssembly', () => { delete window.WebAssembly; }, /WebAssembly/],
    ['WebGL', () => { HTMLCanvasElement.prototype.getContext = () => null; }, /WebGL/],
  ]) {
    context = await browser.newContext(PHONE);
    await context.addInitScript(hide);
    run = await open(context, 'data=old');
    await until(`the message about ${what}`, () => run.page.isVisible('#message'), 20);
    assert.match(await run.page.textContent('#message-text'), said);
    assert.equal(await run.page.isVisible('#loading'), false);
    await context.close();
  }
});

// Every committed level replay, and the whole game, end the same in the page as on the desktop.
const replays = fs
  .readdirSync(inputs)
  .filter((f) => /^Level\d+-complete\.input$/.test(f))
  .sort((a, b) => parseInt(a.slice(5), 10) - parseInt(b.slice(5), 10))
  .map((f) => ({ file: f, scene: f.split('-')[0] }));
replays.push({ file: 'Level13-boss.input', scene: 'Level13' });
replays.push({ file: 'Game-all-levels.input', scene: '' });

test('the committed replays end the same in the page as on the desktop', async (t) => {
  const context = await browser.newContext(PHONE);
  for (const c of replays) {
    await t.test(c.file, async () => {
      const frames = framesOf(c.file);
      const args = ['--frames', String(frames), '--input', path.join(inputs, c.file)];
      if (c.scene) args.push('--scene', c.scene);
      const expected = playDesktop(args);
      const query = new URLSearchParams({ frames: String(frames), input: '/inputs/' + c.file, data: 'replay-' + c.file.replace(/\W/g, '_'), fast: '1' });
      if (c.scene) query.set('scene', c.scene);
      const run = await open(context, query.toString());
      const got = await waitForReport(run);
      assert.equal(got.frames, frames);
      assert.deepEqual(outcome(got), outcome(expected));
      assert.deepEqual(run.errors, []);
      await run.page.close();
    });
  }
  await context.close();
});

// Played from the menus (a level started directly skips the first-start set-up, which then
// clears the table at the next start, as the game's rule is), so a reload goes on from it.
test('progress survives a reload, and a reload during a save leaves a readable save', async () => {
  const context = await browser.newContext(PHONE);
  const file = 'Game-first-level.input';
  const menu = async (page) => until('the main menu', async () => {
    const x = await report(page);
    return x && x.ui && x.ui.screen === 'Canvas/Menu' && x;
  });
  const run = await open(context, `frames=${framesOf(file)}&input=/inputs/${file}&data=reload&fast=1`);
  const played = await waitForReport(run);
  assert.equal(played.record.levelData[0].starsAwarded, 3);
  await until('the save to reach IndexedDB', async () => !(await run.page.evaluate(() => window.thistledown.persisting())));

  await run.page.goto(base + '?data=reload');
  let r = await menu(run.page);
  assert.equal(r.record.levelData[0].starsAwarded, 3, 'Level1 keeps its stars');
  assert.equal(r.record.levelData[2].isUnlocked, true, 'Level2 stays open');

  // The page hidden (it saves, and the copy to IndexedDB starts) and reloaded in the same
  // moment, several times over: each time the save that was there reads back whole.
  let interrupted = 0;
  for (let i = 0; i < 5; ++i) {
    interrupted += await run.page.evaluate(() => {
      Module._thistledown_background(1);
      const copying = window.thistledown.persisting();
      location.reload();
      return copying ? 1 : 0;
    });
    await new Promise((resolve) => setTimeout(resolve, 300));
    r = await menu(run.page);
    assert.ok(!r.log.some((l) => /damaged|not saved|cannot read/i.test(l)), r.log.join('\n'));
    assert.equal(r.record.levelData[0].starsAwarded, 3);
    assert.equal(r.record.lives, 3);
  }
  assert.ok(interrupted > 0, 'no reload came while a copy ran');
  assert.ok(await run.page.evaluate(() => window.thistledown.storageOk()));
  assert.deepEqual(run.errors, []);
  await context.close();
});
