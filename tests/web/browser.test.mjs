// The browser build in headless Chromium, served on 127.0.0.1 as a static server would:
// the page loads without errors, draws the menu as the desktop does, answers a click, a
// phone's tap, keeps a setting across a reload and holds 60 frames a second.
//   WEB_BUILD=build-web DESKTOP=build/desktop/mirelock3 node --test tests/web/browser.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../../scripts/web-serve.mjs';
import { launch, openGame, snapshot } from './browser.mjs';

const webBuild = process.env.WEB_BUILD || 'build-web';
const desktop = process.env.DESKTOP || 'build/desktop/mirelock3';
const DESIGN = { w: 1024, h: 768 };
// The page's menu against the desktop's software-rendered one, at the same frame: with the
// same software renderer nearly every pixel is equal; WebGL (SwiftShader here) filters the
// edges of scaled and turned sprites otherwise, so there the edges may differ. At most
// `share` of the pixels may be off by more than `level` in a channel (0 to 255).
const MENU_PICTURES = [
  { renderer: 'software', query: '&software', level: 8, share: 0.001 },
  { renderer: 'WebGL', query: '', level: 32, share: 0.05 },
];

let server, url, browser;
before(async () => {
  ({ server, url } = await serve(webBuild));
  browser = await launch();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// A game node's centre (design points, y up, as the snapshot has them) in page points.
async function pagePoint(page, node) {
  const box = await page.locator('#canvas').boundingBox();
  const scale = Math.min(box.width / DESIGN.w, box.height / DESIGN.h);
  const left = box.x + (box.width - DESIGN.w * scale) / 2, top = box.y + (box.height - DESIGN.h * scale) / 2;
  return { x: left + node.x * scale, y: top + (DESIGN.h - node.y) * scale };
}

function shown(snap, image, kind) {
  return snap.nodes.find((n) => n.image === image && n.visible && (!kind || n.kind === kind));
}

async function until(page, what, timeout = 60000) {
  const end = Date.now() + timeout;
  for (;;) {
    const snap = await snapshot(page);
    if (what(snap)) return snap;
    if (Date.now() > end) throw new Error('timed out waiting; last scene ' + snap?.scene + ' at frame ' + snap?.frame);
    await page.waitForTimeout(50);
  }
}

async function menuReady(page) {
  return until(page, (s) => s.scene === 'MenuScene' && shown(s, 'campaign_normal.png', 'MenuItemImage') && s.frame >= 300);
}

// Pixels of two PNGs compared in the browser's own decoder.
async function comparePictures(context, a, b, level) {
  const page = await context.newPage();
  const result = await page.evaluate(async ([a, b, limit]) => {
    const load = (data) => new Promise((ok, fail) => {
      const img = new Image();
      img.onload = () => ok(img);
      img.onerror = fail;
      img.src = 'data:image/png;base64,' + data;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height) return { size: [ia.width, ia.height, ib.width, ib.height] };
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let over = 0, worst = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = Math.max(Math.abs(pa[i] - pb[i]), Math.abs(pa[i + 1] - pb[i + 1]), Math.abs(pa[i + 2] - pb[i + 2]));
      if (d > limit) over++;
      if (d > worst) worst = d;
    }
    return { over, worst, total: pa.length / 4 };
  }, [a.toString('base64'), b.toString('base64'), level]);
  await page.close();
  return result;
}

for (const pictures of MENU_PICTURES) {
  test(`the page loads without errors and draws the menu as the desktop does (${pictures.renderer})`, async () => {
    const context = await browser.newContext({ viewport: { width: DESIGN.w, height: DESIGN.h } });
    const errors = [];
    const page = await openGame(context, url + '?seed=7' + pictures.query, errors);
    await menuReady(page);
    // The frame on screen is the one the snapshot names: the loop holds still meanwhile.
    await page.evaluate(() => Module.pauseMainLoop());
    const { frame } = await snapshot(page);
    const shot = await page.locator('#canvas').screenshot();
    await page.evaluate(() => Module.resumeMainLoop());

    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'mirelock3-web-'));
    const desktopShot = path.join(tmp, 'desktop.png');
    execFileSync(desktop, ['--headless', '--software', '--seed', '7', '--frames', String(frame + 1),
                           '--screenshot', desktopShot, '--data-dir', path.join(tmp, 'data')], { stdio: 'pipe' });
    fs.writeFileSync(path.join(tmp, 'page.png'), shot);
    const diff = await comparePictures(context, shot, fs.readFileSync(desktopShot), pictures.level);
    assert.ok(!diff.size, `picture sizes differ: ${diff.size}`);
    assert.ok(diff.over <= pictures.share * diff.total,
              `${diff.over} of ${diff.total} pixels differ by more than ${pictures.level} (worst ${diff.worst}); ` +
              `pictures in ${tmp}`);
    console.log(`menu at frame ${frame}, ${pictures.renderer}: ${diff.over} of ${diff.total} pixels off by more ` +
                `than ${pictures.level}, worst ${diff.worst}`);
    fs.rmSync(tmp, { recursive: true, force: true });
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('a click on Campaign opens the level selection', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  const page = await openGame(context, url, errors);
  const menu = await menuReady(page);
  const at = await pagePoint(page, shown(menu, 'campaign_normal.png', 'MenuItemImage'));
  await page.mouse.click(at.x, at.y);
  const next = await until(page, (s) => s.scene !== 'MenuScene' || s.nodes.some((n) => n.kind === 'SlidingMenuGrid'));
  assert.ok(next.nodes.some((n) => n.kind === 'SlidingMenuGrid' && n.visible), `scene ${next.scene}: no level grid`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('on a phone, a tap on the left of the screen makes the runner jump', async () => {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const errors = [];
  const page = await openGame(context, url + '?level=2&seed=5', errors);
  const ground = await until(page, (s) => s.game?.runner?.onGround && s.game.firstTouch && !s.game.inputBlocked);
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + box.width * 0.2, box.y + box.height * 0.6);
  const up = await until(page, (s) => s.game.runner.vy > 1 || s.game.runner.y > ground.game.runner.y + 20, 3000);
  assert.equal(up.game.runner.onRope, false);
  assert.ok(up.frame - ground.frame < 60, 'the jump came within a second of the tap');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a setting reaches the browser\'s storage within half a second and is there after a reload', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const errors = [];
  let page = await openGame(context, url, errors);
  const menu = await menuReady(page);
  const before = menu.settings.sound;
  const button = menu.nodes.find((n) => n.kind === 'MenuItemImage' && n.visible && /^1sound_/.test(n.image));
  const at = await pagePoint(page, button);
  const clickedAt = await page.evaluate(() => performance.now());
  await page.mouse.click(at.x, at.y);
  const toggled = await until(page, (s) => s.settings.sound !== before, 5000);
  const savedAt = await page.waitForFunction((t) => Module.mirelockSavedAt > t && Module.mirelockSavedAt, clickedAt,
                                             { timeout: 5000 });
  const delay = (await savedAt.jsonValue()) - clickedAt;
  assert.ok(delay < 500, `the change reached IndexedDB after ${delay.toFixed(0)} ms`);
  await page.close();
  page = await openGame(context, url, errors);
  const again = await menuReady(page);
  assert.equal(again.settings.sound, toggled.settings.sound);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a hidden tab stops the run and it comes back on the pause screen', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const errors = [];
  const page = await openGame(context, url + '?level=2&seed=5', errors);
  await until(page, (s) => s.game?.runner?.onGround && s.game.firstTouch && !s.game.inputBlocked);
  // What the browser does when another tab comes to the front, told to this page alone.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await snapshot(page);
  const later = await until(page, (s) => s.frame >= hiddenAt.frame + 30);
  assert.equal(later.game.runner.x, hiddenAt.game.runner.x, 'the runner stood still while the tab was hidden');
  await setHidden(false);
  // The pause popup: its resume button and its tips (the title comes in a moment later).
  const back = await until(page, (s) => s.game.paused && shown(s, 'play_normal.png') && shown(s, 'paused_tips.png'), 5000);
  assert.ok(back.game.paused);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a browser that keeps no storage still plays, with progress in memory and one log line', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  // As in a private window of some browsers: no IndexedDB at all.
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  const errors = [];
  const page = await openGame(context, url, errors);
  const menu = await menuReady(page);
  const lines = menu.log.filter((l) => /keeps no storage/.test(l));
  assert.equal(lines.length, 1, menu.log.join('\n'));
  assert.match(lines[0], /progress is kept for this run only/);
  // The store works from memory: a setting changes and reads back in the same visit.
  const button = menu.nodes.find((n) => n.kind === 'MenuItemImage' && n.visible && /^1sound_/.test(n.image));
  const at = await pagePoint(page, button);
  await page.mouse.click(at.x, at.y);
  await until(page, (s) => s.settings.sound !== menu.settings.sound, 5000);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a level plays at 55 frames a second or more over 5 s', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  const page = await openGame(context, url + '?level=1&seed=3', errors);
  await until(page, (s) => s.scene === 'GameScene' && s.game?.runner?.onGround);
  const [f0, t0] = await page.evaluate(() => [JSON.parse(Module.ccall('mirelock_web_snapshot', 'string', [], [])).frame,
                                              performance.now()]);
  await page.waitForTimeout(5000); // the measured window
  const [f1, t1] = await page.evaluate(() => [JSON.parse(Module.ccall('mirelock_web_snapshot', 'string', [], [])).frame,
                                              performance.now()]);
  const fps = (f1 - f0) / ((t1 - t0) / 1000);
  console.log(`level 1: ${fps.toFixed(1)} frames a second`);
  assert.ok(fps >= 55, `${fps.toFixed(1)} frames a second`);
  assert.deepEqual(errors, []);
  await context.close();
});
