// What the browser test does with the page: a browser and phone-sized pages, the page's figures and
// game state (lodestarPage, the program's --dump-state), and a player's thumb on the canvas.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

function chromiumPath() {
  if (process.env.LODESTAR_CHROMIUM) return process.env.LODESTAR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error('no chromium on PATH (set LODESTAR_CHROMIUM)');
}

export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    // Chromium refuses to start as root with its sandbox; for everyone else it stays on.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--disable-quic'],
  });
}

// A page of a fresh browser context the size of `phone`, with touch; errors on it are collected.
export async function openPhone(browser, phone, options = {}) {
  const context = await browser.newContext({
    viewport: { width: phone.width, height: phone.height }, deviceScaleFactor: phone.scale,
    hasTouch: true, isMobile: true, ...options,
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  return { context, page, errors };
}

export const firstFrame = (page) =>
  page.waitForFunction(() => window.lodestarPage?.stats.firstFrameMs !== null, null, { timeout: 60000 });

// Loads the page and waits for the game's first frame; returns the page's time to it (ms).
export async function load(page, url) {
  await page.goto(url);
  await firstFrame(page);
  assert.equal(await page.isVisible('#loading'), false, 'the loading screen is gone once the game draws');
  return page.evaluate(() => window.lodestarPage.stats.firstFrameMs);
}

export const state = (page) => page.evaluate(() => window.lodestarPage.state());
export const stats = (page) => page.evaluate(() => window.lodestarPage.stats);
export const cell = (page, x, y) => page.evaluate(([x, y]) => window.lodestarPage.cellPoint(x, y), [x, y]);
export const sound = (page) => page.evaluate(() => Module.lodestarAudio());

// The page hidden (another tab, the phone's home screen) or seen again, as the browser tells it.
// Headless Chromium never hides a page itself.
export function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hidden ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Waits until the board is full, every jewel at rest and the board takes input, and stays so for
// half a second (a fill with no move is made anew).
export async function boardReady(page) {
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
export function describeBoard(s) {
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
export function findSwap(s) {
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
export async function tapObject(page, name, which = () => true, hold = 100) {
  const object = (await state(page)).objects.find((o) => o.name === name && o.active && which(o.fields));
  assert.ok(object, `there is a ${name}`);
  const point = await page.evaluate(([x, y]) => window.lodestarPage.worldPoint(x, y), object.world);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: point.x, y: point.y }] });
  if (hold > 0) await page.waitForTimeout(hold);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

export const sceneIs = (page, name) =>
  page.waitForFunction((name) => window.lodestarPage.state().scene === name, name, { timeout: 20000, polling: 100 });

// From the splash through the home menu, the world and the level list into level 1.
export async function startLevelOne(page, shots) {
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
export async function drag(page, from, to) {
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
export async function swap(page, move, how) {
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

export async function framesPerSecond(page, seconds) {
  const start = await page.evaluate(() => [window.lodestarPage.stats.frames, performance.now()]);
  await page.waitForTimeout(seconds * 1000);
  const end = await page.evaluate(() => [window.lodestarPage.stats.frames, performance.now()]);
  return Math.round((1000 * (end[0] - start[0])) / (end[1] - start[1]));
}

