// Screenshots of the page as players see it, for a look by eye:
//   node tests/web/look.mjs [FOLDER] [OUT]    (build-web, /tmp/mirelock3-look)
// A desktop window, a phone held upright and a phone on its side (touch, a device pixel
// ratio of 3), each at the menu and in level 1.
import fs from 'node:fs';
import path from 'node:path';
import { serve } from '../../scripts/web-serve.mjs';
import { launch, openGame } from './browser.mjs';

const folder = process.argv[2] || 'build-web';
const out = process.argv[3] || '/tmp/mirelock3-look';
fs.mkdirSync(out, { recursive: true });
const { server, url } = await serve(folder);
const browser = await launch();
const views = [
  ['desktop', { viewport: { width: 1280, height: 720 } }],
  ['phone-portrait', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
  ['phone-landscape', { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
];
for (const [name, options] of views) {
  const context = await browser.newContext(options);
  const errors = [];
  const page = await openGame(context, url + (process.env.LOOK_QUERY || ''), errors);
  await page.waitForTimeout(2500);
  await page.screenshot({ path: path.join(out, `${name}-menu.png`) });
  console.log(name, errors.length ? errors : 'no page errors');
  await context.close();
}
await browser.close();
server.close();
