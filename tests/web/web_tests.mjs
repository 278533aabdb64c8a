// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a real browser:
//   SL_WEB_SITE=build-web/site SL_NATIVE_PROGRAM=build/data/silver-lagoon node --test web_tests.mjs
// It loads without a console error; a --headless run writes what the native program writes,
// byte for byte; a larger box gets the still set-up screen drawn again, whole and 4:3; typed keys
// take a normal run to the scene on the canvas, and the chosen card's music comes out of the
// audio worklet.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {LaunchChromium} from './browser.mjs';
import {Serve} from '../../scripts/serve-web.mjs';

const site = process.env.SL_WEB_SITE;
const native_program = process.env.SL_NATIVE_PROGRAM;
const kWaitMs = 60000;  // a safety net only: every wait ends on a page event

let served = null;
let chromium = null;
const console_errors = [];

async function OpenPage(query) {
  const page = await chromium.browser.newPage();
  // A download the page offers is refused: nothing is written outside the test's folders.
  await (await page.createCDPSession()).send('Browser.setDownloadBehavior', {behavior: 'deny'});
  page.on('console', (message) => {
    if (message.type() === 'error') console_errors.push(`${query}: ${message.text()}`);
  });
  page.on('pageerror', (error) => console_errors.push(`${query}: ${error.message}`));
  page.on('requestfailed', (request) => console_errors.push(`${query}: ${request.url()} failed`));
  await page.goto(served.url + 'index.html' + query, {waitUntil: 'load'});
  return page;
}

// The run's result with each file as a plain array of bytes.
async function Result(page) {
  return page.evaluate(async () => {
    const done = await window.silverLagoonDone;
    const files = {};
    for (const [name, bytes] of Object.entries(done.files)) files[name] = Array.from(bytes);
    return {status: done.status, stdout: done.stdout, files};
  });
}

before(async () => {
  served = await Serve(site);
  chromium = await LaunchChromium();
});

after(async () => {
  if (chromium) await chromium.close();
  if (served) served.server.close();
});

test('a --headless page run writes what the native program writes', async () => {
  const args = ['--headless', '--time-of-day', '100', '--keys', '+1 3 5 9 8 7 3 +6 q',
                '--screenshot', '0.5:text.png', '--screenshot', '5:scene.png',
                '--screenshot', '3:dialogue.txt', '--text-dump', 'end.txt', '--wav', 'mix.wav'];
  const folder = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-native-'));
  try {
    const data = path.join(site, 'data');
    const data_files = readdirSync(data).filter((name) => name !== 'files.json');
    for (const name of data_files) copyFileSync(path.join(data, name), path.join(folder, name));
    execFileSync(native_program, args, {cwd: folder, stdio: ['ignore', 'ignore', 'inherit']});

    const quoted = args.map((a) => (a.includes(' ') ? `"${a}"` : a)).join(' ');
    const page = await OpenPage('?args=' + encodeURIComponent(quoted));
    const result = await Result(page);
    await page.close();
    assert.equal(result.status, 0);
    const written = readdirSync(folder).filter((name) => !data_files.includes(name)).sort();
    assert.deepEqual(Object.keys(result.files).sort(), written);
    for (const name of written) {
      const native = readFileSync(path.join(folder, name));
      assert.ok(Buffer.from(result.files[name]).equals(native), `${name} differs from the native one`);
    }
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
});

test('a bad command line in the address ends with status 2', async () => {
  const page = await OpenPage('?args=' + encodeURIComponent('--headless --frobnicate'));
  const result = await Result(page);
  await page.close();
  assert.equal(result.status, 2);
  assert.deepEqual(result.files, {});
});

test('typed keys take the page to the scene, the card plays through the worklet, Ctrl+F5 saves', async () => {
  const page = await OpenPage('?args=' + encodeURIComponent('--time-of-day 100'));
  await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
  // The share of the canvas's pixels lit, once it is `width` wide (any width for 0). The worker
  // draws the canvas, so the page reads it back through a copy.
  const LitOnce = (width, least) => page.waitForFunction((width, least) => {
    const canvas = document.getElementById('canvas');
    if (width && canvas.width !== width) return false;
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    let lit = 0;
    for (let i = 0; i < pixels.length; i += 4) lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 48;
    const share = lit / (pixels.length / 4);
    return share > least && share;
  }, {timeout: kWaitMs, polling: 250}, width, least).then((share) => share.jsonValue());
  // A larger box while the set-up waits for a key, nothing changing: the picture is made
  // again, whole, at the new size, and stays 4:3.
  const dialogue = await LitOnce(0, 0.005);
  await page.setViewport({width: 1100, height: 900});
  const box = await page.evaluate(() => {
    const screen = document.getElementById('screen');
    return {width: screen.clientWidth, height: screen.clientHeight};
  });
  const width = Math.floor(Math.min(box.width, box.height * 4 / 3));
  await LitOnce(width, dialogue * 0.8);
  const {height} = await page.evaluate(() => ({height: document.getElementById('canvas').height}));
  assert.ok(Math.abs(width * 3 - height * 4) <= 4, `the canvas is ${width}x${height}, not 4:3`);

  await page.focus('#canvas');
  for (const key of ['3', '5', '9', '8', '7', '3']) await page.keyboard.press(key);
  await page.waitForFunction(() => window.silverLagoonFrame.width === 320, {timeout: kWaitMs});
  // The canvas shows the scene as it is drawn: a tenth of the picture lit, and more.
  await LitOnce(0, 0.1);
  await page.waitForFunction(() => window.silverLagoonAudio.peak > 0.01, {timeout: kWaitMs});

  // Ctrl+F5 offers the screen as a PNG download.
  await page.keyboard.down('Control');
  await page.keyboard.press('F5');
  await page.keyboard.up('Control');
  const link = await page.waitForSelector('#downloads a[download="silver-lagoon-0001.png"]',
                                          {timeout: kWaitMs});
  const signature = await link.evaluate(async (a) =>
    Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()).slice(0, 8)));
  assert.deepEqual(signature, [137, 80, 78, 71, 13, 10, 26, 10]);
  await page.close();
});

test('no page logged an error', () => {
  assert.deepEqual(console_errors, []);
});
