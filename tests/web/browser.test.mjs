// The web build in Debian's Chromium, headless, at two phone sizes, driven by touch the way a
// player's thumb drives it: over a phone's slow network, through a failed download, a hidden page,
// the back button, a reload with the network off. Serves build/web/site as tools/web-serve.sh does,
// looks at the game through the page's lodestarPage.state() (the program's --dump-state), and writes
// its figures and screenshots to build/web/browser-test/.
//   LODESTAR_WEB_SITE   the built site (default: build/web/site)
//   LODESTAR_CHROMIUM   the browser (default: chromium on PATH)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../tools/web-server.mjs';
import {
  boardReady, describeBoard, findSwap, firstFrame, framesPerSecond, launch, load, openPhone, sceneIs, setHidden,
  sound, startLevelOne, state, stats, swap, tapObject,
} from './page.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.LODESTAR_WEB_SITE || path.join(root, 'build/web/site');
const out = path.join(root, 'build/web/browser-test');
const phones = [
  { name: '390x844', width: 390, height: 844, scale: 3 },
  { name: '412x915', width: 412, height: 915, scale: 2.625 },
];
// A mid-range phone on a slow mobile network.
const slowPhone = { cpuSlowdown: 4, latencyMs: 150, megabitsPerSecond: 1.6 };
const goals = { firstFrameMs: 3000, homeUsableMs: 6000 };

let server, browser;
const figures = {};

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no web build in ${site}`);
  fs.mkdirSync(out, { recursive: true });
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  for (const file of ['index.wasm', 'index.js', 'index.data']) {
    figures[file] = fs.statSync(path.join(site, file)).size;
    if (fs.existsSync(path.join(site, file + '.br'))) figures[file + '.br'] = fs.statSync(path.join(site, file + '.br')).size;
  }
  fs.writeFileSync(path.join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures', JSON.stringify(figures));
});

const isPaused = (page, want) =>
  page.waitForFunction((want) => window.lodestarPage.state().statics['Touch.isPause'] === want, want, { timeout: 5000 });

// Throttled like a mid-range phone on a slow network, a first visit: the first frame, and the home
// menu drawn whole and taking a tap. Measured, printed and kept with the figures (the machine's own
// load moves them, so they are not a pass or a fail of their own).
test('a first visit over a slow phone network', async () => {
  const { context, page, errors } = await openPhone(browser, phones[0]);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: slowPhone.latencyMs,
    downloadThroughput: (slowPhone.megabitsPerSecond * 1e6) / 8, uploadThroughput: (0.75e6) / 8,
  });
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: slowPhone.cpuSlowdown });
  await page.goto(`${server.url}/`);
  await firstFrame(page);
  await page.waitForFunction(() => 'HomeScene' in window.lodestarPage.stats.sceneWhole, null, { timeout: 60000, polling: 100 });
  const s = await stats(page);
  const sent = await page.evaluate((first) => performance.getEntriesByType('resource')
    .filter((r) => r.responseEnd <= first).reduce((sum, r) => sum + r.transferSize, 0), s.firstFrameMs);
  await tapObject(page, 'Arcade');
  await sceneIs(page, 'WorldSelect');
  const measured = {
    firstFrameMs: Math.round(s.firstFrameMs), homeUsableMs: Math.round(s.sceneWhole.HomeScene),
    homeAfterFirstFrameMs: Math.round(s.sceneWhole.HomeScene - s.firstFrameMs), bytesBeforeFirstFrame: sent,
    restOfGameMs: Math.round(s.later),
  };
  figures.slowPhone = { ...slowPhone, ...measured };
  console.log(`slow phone (${slowPhone.cpuSlowdown}x CPU, ${slowPhone.megabitsPerSecond} Mbit/s, ${slowPhone.latencyMs} ms):` +
              ` first frame ${measured.firstFrameMs} ms (goal ${goals.firstFrameMs}), home menu usable` +
              ` ${measured.homeUsableMs} ms (goal ${goals.homeUsableMs}; ${measured.homeAfterFirstFrameMs} ms after the` +
              ` first frame, the splash's 4.1 s included), ${sent} bytes before the first frame`);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  assert.deepEqual(errors, []);
  await context.close();
});

for (const phone of phones) {
  test(`a level played by touch at ${phone.name}`, async () => {
    const { context, page, errors } = await openPhone(browser, phone);
    const firstFrameMs = await load(page, `${server.url}/?seed=7`);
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
    const heard = await sound(page);
    assert.equal(heard.state, 'running', 'sound runs after the first touch');
    assert.equal(heard.decoded, heard.clips, 'every clip decodes');

    // A hidden page (another tab, the phone's home screen) pauses the play, stops the sound and
    // draws nothing; seen again, it shows the pause screen with the sound back.
    await setHidden(page, true);
    await isPaused(page, true);
    await page.waitForFunction(() => Module.lodestarAudio().state === 'suspended', null, { timeout: 5000 });
    const hidden = await page.evaluate(() => [window.lodestarPage.stats.frames, window.lodestarPage.state().frame]);
    await page.waitForTimeout(1000);
    const later = await page.evaluate(() => [window.lodestarPage.stats.frames, window.lodestarPage.state().frame]);
    assert.deepEqual(later, hidden, 'a hidden page runs and draws no frame');
    await setHidden(page, false);
    await page.waitForFunction(() => window.lodestarPage.state().objects.some((o) => o.name === 'PauseUI' && o.active),
                               null, { timeout: 5000 });
    await page.waitForFunction(() => Module.lodestarAudio().state === 'running', null, { timeout: 5000 });
    await page.screenshot({ path: path.join(out, `${phone.name}-back-from-hidden.png`) });

    // The browser's back button (a phone's back key) resumes the play, Escape pauses it again, and
    // the still pause screen rests: it is looked at twice a second and drawn only when it changes.
    await page.waitForTimeout(500);
    await page.goBack();
    await isPaused(page, false);
    assert.equal(new URL(page.url()).search, '?seed=7', 'going back stays on the game');
    await page.keyboard.press('Escape');
    await isPaused(page, true);
    await page.waitForTimeout(1500);  // the pause screen comes to rest
    const pausedFps = await framesPerSecond(page, 3);
    await page.screenshot({ path: path.join(out, `${phone.name}-paused.png`) });
    assert.ok(pausedFps <= 3, `a still pause draws at most a few frames a second (${pausedFps})`);

    figures[phone.name] = { firstFrameMs: Math.round(firstFrameMs), playFps: fps, pausedFps };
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
  const { context, page, errors } = await openPhone(browser, phone);
  await load(page, `${server.url}/?level=1&seed=10&autoplay`);
  const started = Date.now();
  await page.waitForFunction(() => window.lodestarPage.state().statics['Menu.IsWin'], null,
                             { timeout: 300000, polling: 1000 });
  await page.waitForFunction(() => /<Stars>[1-3]<\/Stars>/.test(localStorage.getItem('lodestar/DATA') || ''), null,
                             { timeout: 30000, polling: 250 });
  figures.winSeconds = Math.round((Date.now() - started) / 1000);
  await page.waitForTimeout(2000);  // the stars and the counted-up score
  await page.screenshot({ path: path.join(out, `${phone.name}-won.png`) });

  await load(page, `${server.url}/`);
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
// message, and the game goes on with the default. This browser is told it plays no Vorbis, so the
// page takes the MP3 copies of the sounds.
test('a broken stored setting is set aside, and the MP3 sounds play where Vorbis does not', async () => {
  const { context, page, errors } = await openPhone(browser, { ...phones[0], scale: 1 });
  await page.addInitScript(() => {
    const canPlay = HTMLMediaElement.prototype.canPlayType;
    HTMLMediaElement.prototype.canPlayType = function(type) { return /vorbis|ogg/.test(type) ? '' : canPlay.call(this, type); };
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('lodestar/music', 'loud');
    }
  });
  await load(page, `${server.url}/?level=1&seed=7`);
  await page.waitForTimeout(500);
  const kept = await page.evaluate(() => localStorage.getItem('lodestar/broken/music'));
  assert.equal(kept, 'loud');
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /settings: the stored value of "music" is neither a text nor a number; using the default/);
  assert.equal((await state(page)).statics['Music.muted'], false, 'the music plays, as by default');
  await page.waitForFunction(() => { const a = Module.lodestarAudio(); return a.clips > 0 && a.decoded === a.clips; },
                             null, { timeout: 20000 });
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => r.name.split('/').pop()));
  assert.ok(fetched.includes('sounds-mp3.data') && !fetched.includes('sounds-ogg.data'), fetched.join(' '));
  await context.close();
});

// A download that fails is tried again at once; when that fails too, the page says what did not
// arrive and "Try again" goes on from there.
test('a failed download says what failed and recovers on retry', async () => {
  const { context, page, errors } = await openPhone(browser, { ...phones[0], scale: 1 });
  server.fail('/index.wasm', 1, 503);  // the page's own second try brings it
  server.fail('/index.data', 2, 500);  // both tries fail
  const before = { wasm: server.requests('/index.wasm'), data: server.requests('/index.data') };
  await page.goto(`${server.url}/?seed=3`);
  await page.waitForSelector('#failed', { state: 'visible', timeout: 20000 });
  const said = await page.textContent('#failure');
  assert.match(said, /index\.data: the server answered 500/);
  assert.doesNotMatch(said, /index\.wasm/, 'the program came on its second try');
  assert.equal(server.requests('/index.data') - before.data, 2, 'tried twice before asking the player');
  assert.equal(server.requests('/index.wasm') - before.wasm, 2);
  await page.screenshot({ path: path.join(out, 'failed-download.png') });
  await page.click('#retry');
  await firstFrame(page);
  await sceneIs(page, 'Loading');
  assert.equal(await page.isVisible('#failed'), false);
  // What the page said is in the console too; nothing else went wrong.
  assert.deepEqual(errors.filter((e) => !/Failed to load resource: the server responded with a status of 50[03]/.test(e)), []);
  await context.close();
});

// Once the whole game has come, the service worker keeps it: a reload with the network off opens the
// game, plays its sounds and goes into a level.
test('a reload with the network off plays', async () => {
  const { context, page, errors } = await openPhone(browser, { ...phones[0], scale: 1 });
  await load(page, `${server.url}/?seed=5`);
  await page.waitForFunction(() => window.lodestarPage.stats.offlineReady, null, { timeout: 30000 });
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  await sceneIs(page, 'HomeScene');
  await page.waitForTimeout(1200);
  await page.screenshot({ path: path.join(out, 'offline-home.png') });
  await tapObject(page, 'Arcade');
  await sceneIs(page, 'WorldSelect');
  await tapObject(page, 'World1');
  await sceneIs(page, 'MapSelect');
  await page.waitForTimeout(500);
  await tapObject(page, 'level1(Clone)', (f) => f['map.Level'] === 1);
  await sceneIs(page, 'PlayScene');
  await boardReady(page);
  const heard = await sound(page);
  assert.ok(heard.clips > 0 && heard.decoded === heard.clips, `the sounds came from the kept copy: ${JSON.stringify(heard)}`);
  assert.deepEqual((await stats(page)).failures, []);
  assert.deepEqual(errors, []);
  await context.close();
});

// The back key on the home menu does what the browser's back button does without the game: to the
// page before, or nothing at all when there is none; never a dead page.
test('the back key on the home menu leaves as the browser would', async () => {
  const { context, page, errors } = await openPhone(browser, { ...phones[0], scale: 1 });
  const before = `${server.url}/LICENSE.txt`;
  await page.goto(before);
  await load(page, `${server.url}/?seed=2`);
  await sceneIs(page, 'HomeScene');
  await page.goBack();  // the browser's back button, on the home menu
  await page.waitForURL(before, { timeout: 5000 });

  // A tab opened on the game alone has no page before it: the back key leaves the game on its menu.
  const [alone] = await Promise.all([
    context.waitForEvent('page'),
    page.evaluate((url) => { window.open(url, '_blank', 'noopener'); }, `${server.url}/?seed=2`),
  ]);
  alone.on('pageerror', (e) => errors.push(e.message));
  await firstFrame(alone);
  await sceneIs(alone, 'HomeScene');
  assert.equal(await alone.evaluate(() => history.length), 2, 'the game and its own entry');
  await alone.keyboard.press('Escape');
  await alone.waitForTimeout(1500);
  assert.equal(new URL(alone.url()).search, '?seed=2');
  assert.equal(await alone.isVisible('#ended'), false);
  assert.equal((await state(alone)).scene, 'HomeScene', 'the game stays on its home menu');
  await alone.keyboard.press('Escape');  // and does so again
  await alone.waitForTimeout(1500);
  assert.equal((await state(alone)).scene, 'HomeScene');
  assert.equal(await alone.evaluate(() => history.length), 2);
  // The page before, a text file, has no icon: the browser's look for /favicon.ico finds nothing.
  assert.deepEqual(errors.filter((e) => !/status of 404/.test(e)), []);
  await context.close();
});
