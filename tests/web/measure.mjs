// Figures of the page as served from this machine, for the release notes:
//   node tests/web/measure.mjs [FOLDER]     (build-web)
// the size of each served file raw and gzipped, the time from the address to the first
// frame of the menu, and frames a second over 5 s at the menu and in the jungle.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { serve } from '../../scripts/web-serve.mjs';
import { launch, openGame } from './browser.mjs';

const folder = process.argv[2] || 'build-web';
for (const name of ['mirelock3.html', 'mirelock3.js', 'mirelock3.wasm', 'mirelock3.data']) {
  const data = fs.readFileSync(path.join(folder, name));
  const gz = zlib.gzipSync(data, { level: 6 }).length;
  console.log(`${name.padEnd(16)} ${(data.length / 1e6).toFixed(2)} MB raw, ${(gz / 1e6).toFixed(2)} MB gzipped`);
}

const { server, url } = await serve(folder);
const browser = await launch();
const frameNow = (page) => page.evaluate(() =>
  [JSON.parse(Module.ccall('mirelock_web_snapshot', 'string', [], [])).frame, performance.now()]);
const rate = async (page) => {
  const [f0, t0] = await frameNow(page);
  await page.waitForTimeout(5000);
  const [f1, t1] = await frameNow(page);
  return (f1 - f0) / ((t1 - t0) / 1000);
};

for (const [label, query] of [['menu', ''], ['jungle', '?jungle&seed=3']]) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const errors = [];
  const start = Date.now();
  const page = await openGame(context, url + query, errors);
  await page.waitForFunction(() => JSON.parse(Module.ccall('mirelock_web_snapshot', 'string', [], [])).frame >= 1);
  const firstFrame = Date.now() - start;
  const fps = await rate(page);
  const scene = await page.evaluate(() => JSON.parse(Module.ccall('mirelock_web_snapshot', 'string', [], [])).scene);
  console.log(`${label} (${scene}): first frame ${firstFrame} ms after the address, ${fps.toFixed(1)} frames a second` +
              (errors.length ? `, page errors: ${errors.join('; ')}` : ''));
  await context.close();
}
await browser.close();
server.close();
