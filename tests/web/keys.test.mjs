// The web build in Debian's Chromium, headless, without a finger: the browser's language picks the
// game's, the page's address (?lang=) overrides it, and the menus and the board are played with the
// keyboard and with a gamepad (a stand-in for the Gamepad API, pressed by the test).
//   LODESTAR_WEB_SITE   the built site (default: build/web/site)
//   LODESTAR_CHROMIUM   the browser (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tools/web-server.mjs';
import { firstFrame, launch, sceneIs, state } from './page.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.LODESTAR_WEB_SITE || path.join(root, 'build/web/site');
const out = path.join(root, 'build/web/browser-test');
let server, browser;

before(async () => {
  fs.mkdirSync(out, { recursive: true });
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A page in a browser that speaks `locale`, with a gamepad the test presses (window.__pad).
async function open(locale, query = '') {
  const context = await browser.newContext({ viewport: { width: 412, height: 780 }, locale });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.addInitScript(() => {
    const button = () => ({ pressed: false, value: 0 });
    window.__pad = { id: 'test pad', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                     buttons: Array.from({ length: 17 }, button) };
    navigator.getGamepads = () => [window.__pad];
  });
  await page.goto(`${server.url}/${query}`);
  await firstFrame(page);
  // The browser tells of a pad once a button of it has been pressed.
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  return { context, page, errors };
}

const text = async (page, name) => (await state(page)).objects.find((o) => o.name === name && o.active)?.text;
const focused = (page) =>
  page.evaluate(() => {
    const s = window.lodestarPage.state();
    const ring = s.objects.find((o) => o.name === 'FocusRing');
    const look = s.objects.find((o) => o.name === 'look' && o.parent === ring?.id);
    const id = ring?.fields.Focused;
    return look?.active && id !== null ? s.objects.find((o) => o.id === id)?.name : null;
  });

// A gamepad's button held for a few frames and let go (the page looks at pads once a frame).
async function padPress(page, index) {
  await page.evaluate((i) => { window.__pad.buttons[i] = { pressed: true, value: 1 }; }, index);
  await page.waitForTimeout(120);
  await page.evaluate((i) => { window.__pad.buttons[i] = { pressed: false, value: 0 }; }, index);
  await page.waitForTimeout(120);
}
const SOUTH = 0, START = 9, DOWN = 13, RIGHT = 15;
// A key pressed, and a few frames for the game to take it.
async function key(page, name) {
  await page.keyboard.press(name);
  await page.waitForTimeout(120);
}

test('the browser\'s language, and the address\'s over it', async () => {
  for (const [locale, query, caption] of [['es-ES', '?level=1', 'Puntos'], ['de-DE', '?level=1', 'Punkte'],
                                          ['pt-BR', '?level=1', 'Pontos'], ['ja-JP', '?level=1', 'Score'],
                                          ['de-DE', '?level=1&lang=it', 'Punti']]) {
    const { context, page, errors } = await open(locale, query);
    await sceneIs(page, 'PlayScene');
    assert.equal(await text(page, 'scoreCaption'), caption, `${locale} ${query}`);
    if (query.includes('lang=it')) await page.screenshot({ path: path.join(out, 'keys-italian.png') });
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('the keyboard from the home menu into level 1 and a swap on the board', async () => {
  const { context, page, errors } = await open('en-GB', '?seed=4&scene=HomeScene');
  await sceneIs(page, 'HomeScene');
  await page.waitForTimeout(1200);
  await key(page, 'ArrowDown');
  assert.equal(await focused(page), 'Arcade', 'the first key brings the ring up on Arcade');
  for (const scene of ['WorldSelect', 'MapSelect', 'PlayScene']) {
    await key(page, 'Enter');
    await sceneIs(page, scene);
    await page.waitForTimeout(600);
  }
  await page.waitForFunction(() => !window.lodestarPage.state().statics['Editor.down'] &&
                                   window.lodestarPage.state().statics['Menu.isRun'], null, { timeout: 20000 });
  await page.waitForTimeout(1500);
  const cursor = () => state(page).then((s) => s.objects.find((o) => o.name === 'BoardCursor'));
  assert.equal((await cursor()).active, true, 'the board\'s cursor is up');
  await key(page, 'ArrowLeft');
  await key(page, 'Space');
  await page.waitForTimeout(200);
  assert.ok((await state(page)).objects.some((o) => o.name === 'SelectMarker' && o.active), 'Space picked a jewel');
  await key(page, 'ArrowRight');
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(out, 'keys-board.png') });
  const s = await state(page);
  assert.ok(!s.objects.some((o) => o.name === 'SelectMarker' && o.active), 'the arrow tried the swap');
  await key(page, 'Escape');
  await page.waitForFunction(() => window.lodestarPage.state().statics['Touch.isPause'], null, { timeout: 5000 });
  assert.deepEqual(errors, []);
  await context.close();
});

test('a gamepad through the menus, pausing with Start', async () => {
  const { context, page, errors } = await open('fr-FR', '?seed=4&scene=HomeScene');
  await sceneIs(page, 'HomeScene');
  await page.waitForTimeout(1200);
  await padPress(page, DOWN);
  assert.equal(await focused(page), 'Arcade');
  await padPress(page, DOWN);
  assert.equal(await focused(page), 'classic');
  await padPress(page, SOUTH);
  await sceneIs(page, 'PlayScene');
  assert.equal(await text(page, 'scoreCaption'), 'Score');
  await page.waitForTimeout(6000);
  await padPress(page, START);
  await page.waitForFunction(() => window.lodestarPage.state().statics['Touch.isPause'], null, { timeout: 5000 });
  assert.equal(await focused(page), 'resume');
  await padPress(page, RIGHT);
  await page.screenshot({ path: path.join(out, 'keys-gamepad-pause.png') });
  await padPress(page, START);
  await page.waitForFunction(() => !window.lodestarPage.state().statics['Touch.isPause'], null, { timeout: 5000 });
  assert.deepEqual(errors, []);
  await context.close();
});
