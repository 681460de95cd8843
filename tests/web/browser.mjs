// Debian's Chromium driven by playwright-core: no browser download, nothing asked of the
// network. Where the browser is: CHROMIUM, else chromium on PATH.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch {}
    }
  }
  throw new Error('chromium not found on PATH (scripts/install-deps web), or set CHROMIUM');
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      // WebGL without a GPU: ANGLE on SwiftShader.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      // The machine's network is closed: the browser asks nothing of it.
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
      '--no-first-run', '--disable-default-apps', '--disable-features=Translate,MediaRouter',
      // Sound plays without a first gesture, and frames are not throttled in the background.
      '--autoplay-policy=no-user-gesture-required', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      // Headless, the animation ticks have no display to follow: unthrottled, the game's own
      // pacing (a frame per 1/60 s turn) sets the rate, as it does on a display of any rate.
      '--disable-frame-rate-limit', '--disable-gpu-vsync',
    ],
  });
}

// Opens the page and waits until the game runs; the page errors seen meanwhile go to `errors`.
export async function openGame(context, url, errors = []) {
  const page = await context.newPage();
  page.on('pageerror', (err) => errors.push(String(err)));
  if (process.env.WEB_TEST_CONSOLE) page.on('console', (m) => console.log('page:', m.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.mirelockReady === true, null, { timeout: 60000 });
  return page;
}

// The game's own snapshot (as --dump writes it).
export async function snapshot(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall('mirelock_web_snapshot', 'string', [], [])));
}

export function gitRoot() {
  return execFileSync('git', ['rev-parse', '--show-toplevel'], { encoding: 'utf8' }).trim();
}
