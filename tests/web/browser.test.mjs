// The web build in Debian's Chromium, headless, at two phone sizes, driven by touch the way a
// player's thumb drives it. Serves build/web/site on the loopback address, looks at the game through
// the page's lodestarPage.state() (the program's --dump-state), and writes its figures and
// screenshots to build/web/browser-test/.
//   LODESTAR_WEB_SITE   the built site (default: build/web/site)
//   LODESTAR_CHROMIUM   the browser (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.LODESTAR_WEB_SITE || path.join(root, 'build/web/site');
const out = path.join(root, 'build/web/browser-test');
const phones = [
  { name: '390x844', width: 390, height: 844, scale: 3 },
  { name: '412x915', width: 412, height: 915, scale: 2.625 },
];

let server, browser;
const figures = {};

function chromiumPath() {
  if (process.env.LODESTAR_CHROMIUM) return process.env.LODESTAR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set LODESTAR_CHROMIUM)');
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no web build in ${site}`);
  fs.mkdirSync(out, { recursive: true });
  server = await serve(site);
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    // Chromium refuses to start as root with its sandbox; for everyone else it stays on.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--disable-quic'],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
  for (const file of ['index.wasm', 'index.data']) figures[file] = fs.statSync(path.join(site, file)).size;
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures', JSON.stringify(figures));
});

async function openPhone(phone, context) {
  context ??= await browser.newContext({
    viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: phone.scale,
    hasTouch: true, isMobile: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  return { context, page, errors };
}

// Loads the page and waits for the game's first frame; returns the page's time to it (ms).
async function load(page, query = '') {
  await page.goto(`${server.url}/${query}`);
  await page.waitForFunction(() => window.lodestarPage?.stats.firstFrameMs !== null, null, { timeout: 60000 });
  assert.equal(await page.isVisible('#loading'), false, 'the loading screen is gone once the game draws');
  return page.evaluate(() => window.lodestarPage.stats.firstFrameMs);
}

const state = (page) => page.evaluate(() => window.lodestarPage.state());
const cell = (page, x, y) => page.evaluate(([x, y]) => window.lodestarPage.cellPoint(x, y), [x, y]);

// Waits until the board is full, every jewel at rest and the board takes input, and stays so for
// half a second (a fill with no move is made anew).
async function boardReady(page) {
  await page.waitForFunction(() => {
    const s = window.lodestarPage.state();
    const list = s.statics['JewelSpawn.JewelList'];
    const map = s.statics['CellScript.map'];
    const jewels = new Map(s.objects.map((o) => [o.id, o.fields]));
    const ready = list && !s.statics['Editor.down'] && list.every((column, x) => column.every((id, y) => {
      if (map[x][y] <= 0) return true;  // a hole
      const jewel = jewels.get(id);
      return jewel && !jewel.isMove && !jewel.isDestroy;
    }));
    const board = JSON.stringify(list);
    const now = performance.now();
    const seen = window.__restingBoard;
    if (!ready) window.__restingBoard = null;
    else if (!seen || seen.board !== board) window.__restingBoard = { board, since: now };
    return ready && seen && seen.board === board && now - seen.since >= 500;
  }, null, { timeout: 30000, polling: 100 }).catch(async (e) => {
    const s = await state(page);
    throw new Error(`${e.message}\nthe board: ${JSON.stringify(describeBoard(s))}`);
  });
}

// The board of a state dump as rows of jewel types, top row first (m: moving, d: being destroyed).
function describeBoard(s) {
  const list = s.statics['JewelSpawn.JewelList'];
  const byId = new Map(s.objects.map((o) => [o.id, o.fields]));
  const rows = [];
  for (let y = 8; y >= 0; y--)
    rows.push(list.map((column) => {
      const f = byId.get(column[y]);
      return f ? `${f.type}${f.PowerUp ? 'p' + f.PowerUp : ''}${f.isMove ? 'm' : ''}${f.isDestroy ? 'd' : ''}` : '.';
    }).join(' '));
  return { rows, down: s.statics['Editor.down'] };
}

// A swap of two neighbours that makes a run of three, from the board in a state dump.
function findSwap(s) {
  const list = s.statics['JewelSpawn.JewelList'];
  const map = s.statics['CellScript.map'];
  const byId = new Map(s.objects.map((o) => [o.id, o]));
  const kind = (x, y) => {
    const jewel = byId.get(list[x]?.[y]);
    if (!jewel) return -1;
    const f = jewel.fields;
    const locked = map[x][y] >= 10;  // locks and ice hold their jewel
    return locked || f.type > 6 || f.isMove || f.isDestroy ? -1 : f.type;
  };
  const grid = list.map((column, x) => column.map((_, y) => kind(x, y)));
  const at = (x, y) => (x >= 0 && x < 7 && y >= 0 && y < 9 ? grid[x][y] : -2);
  const run = (x, y) => {
    const t = at(x, y);
    let row = 1, col = 1;
    for (let i = x - 1; at(i, y) === t; i--) row++;
    for (let i = x + 1; at(i, y) === t; i++) row++;
    for (let j = y - 1; at(x, j) === t; j--) col++;
    for (let j = y + 1; at(x, j) === t; j++) col++;
    return t >= 0 && (row >= 3 || col >= 3);
  };
  for (let x = 0; x < 7; x++)
    for (let y = 0; y < 9; y++)
      for (const [dx, dy] of [[1, 0], [0, 1]]) {
        const [x2, y2] = [x + dx, y + dy];
        if (at(x, y) < 0 || at(x2, y2) < 0 || at(x, y) === at(x2, y2)) continue;
        [grid[x][y], grid[x2][y2]] = [grid[x2][y2], grid[x][y]];
        const makesRun = run(x, y) || run(x2, y2);
        [grid[x][y], grid[x2][y2]] = [grid[x2][y2], grid[x][y]];
        if (makesRun) return { from: [x, y], to: [x2, y2], ids: [list[x][y], list[x2][y2]] };
      }
  return null;
}

// A finger's tap (down, a few frames, up) on the active scene object of that name (and, when
// given, whose fields pass `which`), held `hold` ms: 0 lifts the finger at once, so that the touch
// and its end reach the game between the same two frames.
async function tapObject(page, name, which = () => true, hold = 100) {
  const object = (await state(page)).objects.find((o) => o.name === name && o.active && which(o.fields));
  assert.ok(object, `there is a ${name}`);
  const point = await page.evaluate(([x, y]) => window.lodestarPage.worldPoint(x, y), object.world);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: point.x, y: point.y }] });
  if (hold > 0) await page.waitForTimeout(hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

const sceneIs = (page, name) =>
  page.waitForFunction((name) => window.lodestarPage.state().scene === name, name, { timeout: 20000, polling: 100 });

// From the splash through the home menu, the world and the level list into level 1.
async function startLevelOne(page, shots) {
  await sceneIs(page, 'HomeScene');
  await page.waitForTimeout(1200);  // the menu's buttons slide in
  if (shots) await page.screenshot({ path: `${shots}-home.png` });
  await tapObject(page, 'Arcade');
  await sceneIs(page, 'WorldSelect');
  await page.waitForTimeout(500);
  if (shots) await page.screenshot({ path: `${shots}-worlds.png` });
  await tapObject(page, 'World1');
  await sceneIs(page, 'MapSelect');
  await page.waitForTimeout(500);
  if (shots) await page.screenshot({ path: `${shots}-levels.png` });
  await tapObject(page, 'level1(Clone)', (f) => f['map.Level'] === 1);
  await sceneIs(page, 'PlayScene');
}

// One finger pressed on a point, slid to another over a few frames, and lifted.
async function drag(page, from, to) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y }] : [] });
  await touch('touchStart', from);
  await page.waitForTimeout(50);
  for (let i = 1; i <= 4; i++) {
    await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / 4, y: from.y + ((to.y - from.y) * i) / 4 });
    await page.waitForTimeout(30);
  }
  await touch('touchEnd');
  await cdp.detach();
}

// Makes the swap and checks that it stood: both jewels changed places, or their run already scored.
async function swap(page, move, how) {
  const scoreBefore = (await state(page)).statics['MapLoader.score'];
  const from = await cell(page, ...move.from);
  const to = await cell(page, ...move.to);
  if (how === 'drag') await drag(page, from, to);
  else {
    await page.touchscreen.tap(from.x, from.y);
    await page.waitForTimeout(100);
    await page.touchscreen.tap(to.x, to.y);
  }
  await page.waitForFunction(([a, b, ids, scoreBefore]) => {
    const s = window.lodestarPage.state().statics;
    const list = s['JewelSpawn.JewelList'];
    return list[a[0]][a[1]] === ids[1] || list[b[0]][b[1]] === ids[0] || s['MapLoader.score'] > scoreBefore;
  }, [move.from, move.to, move.ids, scoreBefore], { timeout: 5000, polling: 50 });
}

async function framesPerSecond(page, seconds) {
  const start = await page.evaluate(() => [window.lodestarPage.stats.frames, performance.now()]);
  await page.waitForTimeout(seconds * 1000);
  const end = await page.evaluate(() => [window.lodestarPage.stats.frames, performance.now()]);
  return Math.round((1000 * (end[0] - start[0])) / (end[1] - start[1]));
}

for (const phone of phones) {
  test(`a level played by touch at ${phone.name}`, async () => {
    const { context, page, errors } = await openPhone(phone);
    const firstFrame = await load(page, '?seed=7');
    await page.screenshot({ path: path.join(out, `${phone.name}-splash.png`) });
    await startLevelOne(page, path.join(out, phone.name));
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(out, `${phone.name}-start.png`) });
    await boardReady(page);
    await page.screenshot({ path: path.join(out, `${phone.name}-board.png`) });

    const filled = await state(page);
    const first = findSwap(filled);
    assert.ok(first, `the filled board has a move: ${JSON.stringify(describeBoard(filled))}`);
    await swap(page, first, 'drag');
    await boardReady(page);
    const after = await state(page);
    const second = findSwap(after);
    assert.ok(second, `the board has a move after the first: ${JSON.stringify(describeBoard(after))}`);
    await swap(page, second, 'taps');
    const fps = await framesPerSecond(page, 3);
    await page.screenshot({ path: path.join(out, `${phone.name}-play.png`) });
    assert.ok((await state(page)).statics['MapLoader.score'] > 0, 'the swaps scored');
    const sound = await page.evaluate(() => Module.lodestarAudio());
    assert.equal(sound.state, 'running', 'sound runs after the first touch');
    assert.equal(sound.decoded, sound.clips, 'every clip decodes');

    // The pause button pauses the play; the browser's back button (a phone's back key) resumes it,
    // and Escape pauses it again.
    const isPaused = (want) => page.waitForFunction((want) => window.lodestarPage.state().statics['Touch.isPause'] === want,
                                                    want, { timeout: 5000 });
    await tapObject(page, 'pause');
    await isPaused(true);
    await page.screenshot({ path: path.join(out, `${phone.name}-paused.png`) });
    await page.waitForTimeout(500);
    await page.goBack();
    await isPaused(false);
    assert.equal(new URL(page.url()).search, '?seed=7', 'going back stays on the game');
    await page.keyboard.press('Escape');
    await isPaused(true);

    figures[phone.name] = { firstFrameMs: Math.round(firstFrame), playFps: fps };
    assert.deepEqual(errors, []);
    await context.close();
  });
}

// A won level is saved in the browser's local storage: after a reload the level list shows its
// stars and the next level open. The bot plays (?autoplay) at a player's pace, on a seed it wins in
// about 80 s; the page is drawn at one device pixel per CSS pixel so that the software renderer
// keeps its pace.
test('a won level survives a reload', async () => {
  const phone = { ...phones[0], scale: 1 };
  const { context, page, errors } = await openPhone(phone);
  await load(page, '?level=1&seed=10&autoplay');
  const started = Date.now();
  await page.waitForFunction(() => window.lodestarPage.state().statics['Menu.IsWin'], null,
                             { timeout: 300000, polling: 1000 });
  await page.waitForFunction(() => /<Stars>[1-3]<\/Stars>/.test(localStorage.getItem('lodestar/DATA') || ''), null,
                             { timeout: 30000, polling: 250 });
  figures.winSeconds = Math.round((Date.now() - started) / 1000);
  await page.waitForTimeout(2000);  // the stars and the counted-up score
  await page.screenshot({ path: path.join(out, `${phone.name}-won.png`) });

  await load(page, '');
  await sceneIs(page, 'HomeScene');
  await page.waitForTimeout(1200);
  await tapObject(page, 'Arcade', () => true, 0);  // a quick tap works like any other
  await sceneIs(page, 'WorldSelect');
  await tapObject(page, 'World1');
  await sceneIs(page, 'MapSelect');
  await page.waitForTimeout(500);
  const s = (await state(page)).statics;
  assert.ok(s['DataLoader.DataPlayer.Stars'][0] >= 1, 'level 1 keeps its stars');
  assert.equal(s['DataLoader.DataPlayer.UnLocked'][1], 1, 'level 2 is open');
  await page.screenshot({ path: path.join(out, `${phone.name}-levels-after-reload.png`) });
  assert.deepEqual(errors, []);
  await context.close();
});

// A stored setting the browser's store cannot read is kept aside under lodestar/broken/ with one
// message, and the game goes on with the default.
test('a broken stored setting is set aside', async () => {
  const { context, page, errors } = await openPhone({ ...phones[0], scale: 1 });
  await page.addInitScript(() => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('lodestar/music', 'loud');
    }
  });
  await load(page, '?level=1&seed=7');
  await page.waitForTimeout(500);
  const kept = await page.evaluate(() => localStorage.getItem('lodestar/broken/music'));
  assert.equal(kept, 'loud');
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /settings: the stored value of "music" is neither a text nor a number; using the default/);
  assert.equal((await state(page)).statics['Music.muted'], false, 'the music plays, as by default');
  await context.close();
});
