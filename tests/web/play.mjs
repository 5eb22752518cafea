// Plays the browser build as a phone player would: loads the page in headless Chromium with a
// touch screen, waits for the menu, taps "Jogar", looks at level 1A, swipes the animal to the
// goal, taps the win panel's next control, reaches 1B, reloads the page and checks that the
// save kept in the browser still holds the coins taken.
//
//   node play.mjs URL OUTPUT_FOLDER
//
// Screenshots of each step go to OUTPUT_FOLDER; the figures measured (frame time) are printed.
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import fs from 'node:fs';
import path from 'node:path';

const [url, outputFolder] = process.argv.slice(2);
if (!url || !outputFolder) {
  console.error('usage: node play.mjs URL OUTPUT_FOLDER');
  process.exit(2);
}
fs.mkdirSync(outputFolder, { recursive: true });

// A phone held upright: 390 × 844 points at two pixels a point.
const phone = { width: 390, height: 844, scale: 2 };
const saveFile = '/home/web_user/.local/share/barnslide/barnslide-save.json';

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  // Software WebGL 2 (no GPU here); no autoplay flag: sound must start from the first touch.
  args: ['--no-sandbox', '--use-angle=swiftshader-webgl', '--enable-unsafe-swiftshader'],
});
const log = [];
let failed = false;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failed = true;
  return ok;
}

try {
  const context = await browser.newContext({
    viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.scale,
    hasTouch: true,
    isMobile: true,
  });
  const page = await context.newPage();
  page.on('console', (message) => log.push(`${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => log.push(`page error: ${error.message}`));
  const cdp = await context.newCDPSession(page);

  const shot = async (name) => {
    const file = path.join(outputFolder, `${name}.png`);
    await page.screenshot({ path: file });
    return PNG.sync.read(fs.readFileSync(file));
  };
  // The window title names the scene on show.
  const sceneShown = (scene, timeout = 60000) =>
    page.waitForFunction((name) => document.title === `Barnslide · ${name}`, scene, { timeout, polling: 100 });
  const tapAt = (fx, fy) => page.touchscreen.tap(phone.width * fx, phone.height * fy);
  // A swipe of a finger across the middle of the screen, as the touch screen reports it.
  const swipe = async (dx, dy) => {
    const x = phone.width / 2, y = phone.height / 2;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    for (let i = 1; i <= 6; ++i) {
      await cdp.send('Input.dispatchTouchEvent', {
        type: 'touchMove',
        touchPoints: [{ x: x + (dx * i) / 6, y: y + (dy * i) / 6 }],
      });
      await page.waitForTimeout(16);
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // Waits at least `ms` and at least as many of the browser's frames as a 60 Hz display shows in
  // that time: on a slow machine each frame advances the game by at most its longest frame time,
  // so counting frames keeps the game time that passes from falling short.
  const settle = (ms) =>
    page.evaluate(
      (wait) =>
        new Promise((resolve) => {
          const start = performance.now();
          let frames = 0;
          const next = () => {
            ++frames;
            if (performance.now() - start >= wait && frames >= (wait / 1000) * 60) resolve();
            else requestAnimationFrame(next);
          };
          requestAnimationFrame(next);
        }),
      ms,
    );
  const readSave = () =>
    page.evaluate((file) => {
      try {
        return JSON.parse(FS.readFile(file, { encoding: 'utf8' }));
      } catch (e) {
        return null;
      }
    }, saveFile);
  // Share of the picture's pixels close to a colour, within a rectangle given in fractions.
  const share = (png, [r, g, b], [x0, y0, x1, y1] = [0, 0, 1, 1], tolerance = 40) => {
    let hits = 0, total = 0;
    for (let y = Math.floor(png.height * y0); y < Math.floor(png.height * y1); y += 2)
      for (let x = Math.floor(png.width * x0); x < Math.floor(png.width * x1); x += 2) {
        const i = (y * png.width + x) * 4;
        ++total;
        if (Math.abs(png.data[i] - r) + Math.abs(png.data[i + 1] - g) + Math.abs(png.data[i + 2] - b) < tolerance) ++hits;
      }
    return hits / Math.max(total, 1);
  };
  const frameTime = () =>
    page.evaluate(
      () =>
        new Promise((resolve) => {
          let frames = 0;
          const start = performance.now();
          const count = () => {
            ++frames;
            if (performance.now() - start < 2000) requestAnimationFrame(count);
            else resolve((performance.now() - start) / frames);
          };
          requestAnimationFrame(count);
        }),
    );

  await page.goto(url);
  await sceneShown('Logo');
  await sceneShown('Menu');
  await settle(1500);  // the menu's opening animation
  await shot('1-menu');

  // "Jogar": the big orange button in the menu's card near the bottom.
  await tapAt(0.5, 0.8);
  await sceneShown('FasesOficiais - 1A');
  await settle(1500);  // the loading screen fades out
  const level = await shot('2-level-1A');
  check(share(level, [172, 214, 104], [0.1, 0.3, 0.9, 0.8]) > 0.3, 'level 1A is drawn: its floor fills the play area');
  check(share(level, [243, 140, 160], [0.1, 0.3, 0.9, 0.85], 60) > 0.001, 'the animal is on screen');
  const audioRunning = await page.evaluate(() =>
    Object.values((window.AL && AL.contexts) || {}).some((c) => c && c.audioCtx && c.audioCtx.state === 'running'),
  );
  check(audioRunning, 'sound started with the first touch');
  const msPerFrame = await frameTime();
  console.log(`frame time in 1A: ${msPerFrame.toFixed(1)} ms (${(1000 / msPerFrame).toFixed(0)} fps)`);

  // The way to the goal: up to the wall block, left to the fence, up over a coin into the goal.
  const points = phone.height * 0.2;
  for (const [index, [dx, dy]] of [[0, -points], [-points, 0], [0, -points]].entries()) {
    await swipe(dx, dy);
    await settle(1500);
    // The level opens under the game's title, which gives way to the bar of buttons at the first swipe.
    if (index === 0)
      check(share(await shot('2-level-1A-moved'), [101, 67, 40], [0, 0, 1, 0.1], 50) > 0.2, 'the HUD bar is drawn at the top');
  }
  const playing = await page.evaluate(() =>
    Object.values((window.AL && AL.contexts) || {}).some(
      (c) => c && Object.values(c.sources || {}).some((s) => s && s.state === 0x1012 /* AL_PLAYING */),
    ),
  );
  check(playing, 'sound is playing in 1A');
  await settle(2500);  // the win animation and the panel's count-up
  await shot('3-won-1A');

  // The win panel's next control, at the bottom of the panel: the coins go into the purse.
  await tapAt(0.5, 0.72);
  await sceneShown('FasesOficiais - 1B');
  await settle(1000);
  await shot('4-level-1B');
  const beforeReload = await readSave();
  check(beforeReload && beforeReload.actualCoins > 0, `the save holds the coins taken (${beforeReload && beforeReload.actualCoins})`);

  await page.reload();
  await sceneShown('Menu');
  const afterReload = await readSave();
  check(
    afterReload && beforeReload && afterReload.actualCoins === beforeReload.actualCoins,
    `after a reload the save still holds ${beforeReload && beforeReload.actualCoins} coins (${afterReload && afterReload.actualCoins})`,
  );
  await shot('5-after-reload');
} catch (error) {
  check(false, String(error && error.message ? error.message : error));
} finally {
  fs.writeFileSync(path.join(outputFolder, 'console.log'), log.join('\n') + '\n');
  await browser.close();
}
if (failed) {
  console.log(`the page's console is in ${path.join(outputFolder, 'console.log')}; its last lines:`);
  console.log(log.slice(-20).join('\n'));
}
process.exit(failed ? 1 : 0);
