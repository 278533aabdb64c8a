// SPDX-License-Identifier: GPL-2.0-or-later
// The page in a real browser, chromium or (SL_WEB_BROWSER=firefox) firefox:
//   SL_WEB_SITE=build-web/site SL_NATIVE_PROGRAM=build/data/silver-lagoon node --test web_tests.mjs
// It loads without a console error; a --headless run writes what the native program writes,
// byte for byte; a larger box gets the still set-up screen drawn again, whole and 4:3; typed keys
// take a normal run to the scene on the canvas, the chosen card's music comes out of the audio
// worklet, and a typed q or Esc takes the run to its end, its status and files offered; the text
// screen is mirrored as text for screen readers, Tab moves the focus, and on a phone the
// on-screen keys take a run to its end by taps alone.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {KnownDevices} from 'puppeteer-core';

import {LaunchBrowser} from './browser.mjs';
import {Serve} from '../../scripts/serve-web.mjs';

const site = process.env.SL_WEB_SITE;
const browser_name = process.env.SL_WEB_BROWSER || 'chromium';  // or firefox
const native_program = process.env.SL_NATIVE_PROGRAM;
const kWaitMs = 60000;  // a safety net only: every wait ends on a page event

let served = null;
let browser = null;
const console_errors = [];

// `prepare(page)` runs before the page loads (an emulated phone, ...).
async function OpenPage(query, url = served.url, prepare = async () => {}) {
  const page = await browser.browser.newPage();
  await prepare(page);
  // A download the page offers is refused (firefox keeps it in the profile's own folder):
  // nothing is written outside the test's folders.
  if (browser_name === 'chromium') {
    await (await page.createCDPSession()).send('Browser.setDownloadBehavior', {behavior: 'deny'});
  }
  page.on('console', (message) => {
    if (message.type() === 'error') console_errors.push(`${query}: ${message.text()}`);
  });
  page.on('pageerror', (error) => console_errors.push(`${query}: ${error.message}`));
  page.on('requestfailed', (request) => console_errors.push(`${query}: ${request.url()} failed`));
  await page.goto(url + 'index.html' + query, {waitUntil: 'load'});
  return page;
}

// The run's result with each file as a plain array of bytes.
async function Result(page) {
  return page.evaluate(async (wait_ms) => {
    const done = await Promise.race([window.silverLagoonDone, new Promise((_, reject) =>
      setTimeout(() => reject(new Error(`the run did not end in ${wait_ms} ms`)), wait_ms))]);
    const files = {};
    for (const [name, bytes] of Object.entries(done.files)) files[name] = Array.from(bytes);
    return {status: done.status, stdout: done.stdout, files};
  }, kWaitMs);
}

before(async () => {
  served = await Serve(site);
  browser = await LaunchBrowser(browser_name);
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.server.close();
});

// The same run, headless and shown on the page as it goes, writes the native program's bytes:
// the page is one more face of the same run.
for (const shown of [false, true]) {
  const what = shown ? 'the page showing a run' : 'a --headless page run';
  test(`${what} writes what the native program writes`, async () => {
    const run_args = ['--time-of-day', '100', '--keys', '+1 3 5 9 8 7 3 +6 q',
                  '--screenshot', '0.5:text.png', '--screenshot', '5:scene.png',
                  '--screenshot', '3:dialogue.txt', '--text-dump', 'end.txt', '--wav', 'mix.wav'];
    const folder = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-native-'));
    try {
      const data = path.join(site, 'data');
      const data_files = readdirSync(data).filter((name) => name !== 'files.json');
      for (const name of data_files) copyFileSync(path.join(data, name), path.join(folder, name));
      execFileSync(native_program, ['--headless', ...run_args],
                   {cwd: folder, stdio: ['ignore', 'ignore', 'inherit']});

      const args = shown ? run_args : ['--headless', ...run_args];
      const quoted = args.map((a) => (a.includes(' ') ? `"${a}"` : a)).join(' ');
      const page = await OpenPage('?args=' + encodeURIComponent(quoted));
      const result = await Result(page);
      await page.close();
      assert.equal(result.status, 0);
      const written = readdirSync(folder).filter((name) => !data_files.includes(name)).sort();
      assert.deepEqual(Object.keys(result.files).sort(), written);
      for (const name of written) {
        const native = readFileSync(path.join(folder, name));
        assert.ok(Buffer.from(result.files[name]).equals(native),
                  `${name} differs from the native one`);
      }
    } finally {
      rmSync(folder, {recursive: true, force: true});
    }
  });
}

test('a bad command line in the address ends with status 2', async () => {
  const page = await OpenPage('?args=' + encodeURIComponent('--headless --frobnicate'));
  const result = await Result(page);
  await page.close();
  assert.equal(result.status, 2);
  assert.deepEqual(result.files, {});
});

// The share of the canvas's pixels lit, once it is `width` wide (any width for 0). The worker
// draws the canvas, so the page reads it back through a copy.
// A chord of Ctrl and `key`, as the study controls and the host keys take it.
async function Chord(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// The bytes of the download the page offers as `name`, once it does.
async function Download(page, name) {
  const link = await page.waitForSelector(`#downloads a[download="${name}"]`, {timeout: kWaitMs});
  return link.evaluate(async (a) => Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer())));
}

function LitOnce(page, width, least) {
  return page.waitForFunction((width, least) => {
    const canvas = document.getElementById('canvas');
    window.litSeen = {width: canvas.width, height: canvas.height, share: null};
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
    window.litSeen.share = share;
    return share > least && share;
  }, {timeout: kWaitMs, polling: 250}, width, least).then(
    (share) => share.jsonValue(),
    async () => {
      const seen = await page.evaluate(() => window.litSeen);
      throw new Error(`the canvas never had ${least} of ${width || 'its'} pixels lit: last ` +
                      `${seen.width}x${seen.height}, ${seen.share} lit`);
    });
}

async function Type(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// The scene is on the canvas: the graphics frame, a tenth of the picture lit.
async function SceneShown(page) {
  await page.waitForFunction(() => window.silverLagoonFrame.width === 320, {timeout: kWaitMs});
  await LitOnce(page, 0, 0.1);
}

// Whether the browser plays sound here at all, once a key has been pressed: firefox without an
// audio device never starts a context.
function PlaysSound(page) {
  return page.evaluate(async () => {
    const context = new AudioContext();
    const given_up = new Promise((resolve) => setTimeout(resolve, 2000, false));
    const started = await Promise.race([context.resume().then(() => true), given_up]);
    context.close();
    return started;
  });
}

// The run has ended as the page tells it: the status line, the files offered as links.
async function EndShown(page) {
  const {status} = await Result(page);
  const shown = await page.evaluate(() => ({
    line: document.getElementById('status').textContent,
    links: [...document.querySelectorAll('#downloads a')].map((a) => a.download),
  }));
  return {status, ...shown};
}

// The live region a screen reader follows holds a line that has `text` in it.
function ReaderHas(page, text) {
  return page.waitForFunction((text) => [...document.querySelectorAll('#reader > div')].some(
    (line) => line.textContent.includes(text)), {timeout: kWaitMs, polling: 100}, text);
}

const StripColours = (text) => text.replace(/\x1b\[[0-9;]*m/g, '');

// The native program's files and standard output for the same run, typed by a script.
function NativeRun(args) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-native-'));
  try {
    const data = path.join(site, 'data');
    for (const name of readdirSync(data).filter((name) => name !== 'files.json')) {
      copyFileSync(path.join(data, name), path.join(folder, name));
    }
    const stdout = execFileSync(native_program, args, {cwd: folder, encoding: 'utf8',
                                                       stdio: ['ignore', 'pipe', 'inherit']});
    return {stdout, end: readFileSync(path.join(folder, 'end.txt'))};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// Runs of typed keys, each to its end; one at a time, since a page behind another is hidden.
test('typed runs end', async (t) => {
  await t.test('the box, the card through the worklet, Ctrl+F5, then q', async (run) => {
    const page = await OpenPage('?args=' + encodeURIComponent('--time-of-day 100'));
    await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
    // A larger box while the set-up waits for a key, nothing changing: the picture is made
    // again, whole, at the new size, and stays 4:3.
    const dialogue = await LitOnce(page, 0, 0.005);
    await page.setViewport({width: 1100, height: 900});
    await page.waitForFunction(() => window.innerWidth === 1100, {timeout: kWaitMs, polling: 50});
    const box = await page.evaluate(() => {
      const screen = document.getElementById('screen');
      return {width: screen.clientWidth, height: screen.clientHeight};
    });
    const width = Math.floor(Math.min(box.width, box.height * 4 / 3));
    // Smoothing lights a share that depends on the scale (near 1:1 a glyph's edges spread over
    // two pixels): half of it tells a whole picture from a cleared canvas with a few rows on it.
    await LitOnce(page, width, dialogue * 0.5);
    const {height} = await page.evaluate(() => ({height: document.getElementById('canvas').height}));
    assert.ok(Math.abs(width * 3 - height * 4) <= 4, `the canvas is ${width}x${height}, not 4:3`);

    await page.focus('#canvas');
    await Type(page, ['3', '5', '9', '8', '7', '3']);
    await SceneShown(page);
    const sound = await PlaysSound(page);
    if (sound) {
      await page.waitForFunction(() => window.silverLagoonAudio.peak > 0.01, {timeout: kWaitMs});
    } else {
      run.diagnostic(`${browser_name} plays no sound on this machine: the music is not checked`);
    }

    // Another tab in front hides this one: nothing is drawn, the program goes on and keeps the
    // worklet fed as it plays; shown again, the canvas has the scene at once.
    const front = await browser.browser.newPage();
    const polling = {timeout: kWaitMs, polling: 100};  // a hidden page has no animation frames
    await page.waitForFunction(() => document.hidden, polling);
    if (sound) {
      const hidden_at = await page.evaluate(() => window.silverLagoonAudio);
      const heard = await page.waitForFunction((at) => {
        const now = window.silverLagoonAudio;
        return now.played - at.played > 65536 &&
            {played: now.played - at.played, fed: now.fed - at.fed};
      }, polling, hidden_at).then((handle) => handle.jsonValue());
      assert.ok(heard.fed > heard.played * 0.75,
                `${heard.fed} frames fed while ${heard.played} played`);
    }
    await page.bringToFront();
    await front.close();
    const {draws} = await page.waitForFunction(() => window.silverLagoonHidden, polling)
        .then((handle) => handle.jsonValue());
    assert.equal(draws, 0);
    await LitOnce(page, 0, 0.1);
    await page.focus('#canvas');

    // Ctrl+F5 offers the screen as a PNG download.
    await Chord(page, 'F5');
    const signature = (await Download(page, 'silver-lagoon-0001.png')).slice(0, 8);
    assert.deepEqual(signature, [137, 80, 78, 71, 13, 10, 26, 10]);

    // The study controls are the run's, as in the window: never keys for the demo, said in the
    // status line below the picture.
    const StatusSays = (text) => page.waitForFunction(
        (text) => document.getElementById('status').textContent.includes(text),
        {timeout: kWaitMs, polling: 50}, text);
    for (const [key, said] of [['h', 'Ctrl+Space pause'], [' ', 'paused at'], [' ', '1x at']]) {
      await Chord(page, key);
      await StatusSays(said);
    }
    // And by the bar's buttons, for touch.
    await page.click('#study button[data-control="Pause"]');
    await StatusSays('paused at');
    await page.click('#study button[data-control="Pause"]');
    await StatusSays('1x at');
    await page.focus('#canvas');

    // The inspector goes over the picture, never into a capture: paused, the screen saved with
    // it open is the one saved with it closed.
    // A digest of the canvas's top quarter, where the inspector's box goes.
    await page.evaluate(() => {
      window.topOfCanvas = () => {
        const canvas = document.getElementById('canvas');
        const copy = document.createElement('canvas');
        copy.width = canvas.width;
        copy.height = Math.ceil(canvas.height / 4);
        copy.getContext('2d').drawImage(canvas, 0, 0);
        const pixels = copy.getContext('2d').getImageData(0, 0, copy.width, copy.height).data;
        let sum = 0;
        for (let i = 0; i < pixels.length; i += 4) {
          sum = (sum * 31 + pixels[i] + pixels[i + 1] * 7 + pixels[i + 2] * 13) >>> 0;
        }
        return sum;
      };
    });
    const TopBecomes = (wanted, same) => page.waitForFunction(
        (wanted, same) => (window.topOfCanvas() === wanted) === same,
        {timeout: kWaitMs, polling: 100}, wanted, same);
    await Chord(page, ' ');
    await StatusSays('paused at');
    await Chord(page, 'F5');
    const closed = await Download(page, 'silver-lagoon-0002.png');
    const plain = await page.evaluate(() => window.topOfCanvas());
    await Chord(page, 'o');
    await TopBecomes(plain, false);
    await Chord(page, 'F5');
    assert.deepEqual(await Download(page, 'silver-lagoon-0003.png'), closed);
    await Chord(page, 'o');
    await TopBecomes(plain, true);  // closed, the picture is as it was
    await Chord(page, ' ');
    await StatusSays('1x at');

    await Type(page, ['q']);
    assert.deepEqual(await EndShown(page), {status: 0, line: 'The demo ended with status 0.',
                                            links: ['silver-lagoon-0001.png', 'silver-lagoon-0002.png',
                                                    'silver-lagoon-0003.png']});
    await page.close();
  });
  await t.test('no sound, then Esc: the closing box the native program ends on', async () => {
    const native = NativeRun(['--headless', '--keys', '3 0 +2 Esc', '--text-dump', 'end.txt']);
    const page = await OpenPage('?args=' + encodeURIComponent('--text-dump end.txt'));
    await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
    await ReaderHas(page, "What's your system's CPU?");
    await ReaderHas(page, '3. Pentium 60');
    await page.focus('#canvas');
    await Type(page, ['3']);
    await ReaderHas(page, 'Select your sound card:');
    await ReaderHas(page, '0. NO SOUND');
    await Type(page, ['0']);
    await SceneShown(page);
    await ReaderHas(page, 'Q or Esc ends the scene');
    await Type(page, ['Escape']);
    assert.deepEqual(await EndShown(page), {status: 0, line: 'The demo ended with status 0.',
                                            links: ['end.txt']});
    await ReaderHas(page, "Quillo3's first demo! 1997");
    const result = await Result(page);
    assert.ok(Buffer.from(result.files['end.txt']).equals(native.end), 'end.txt differs');
    // The page's standard output is a terminal, in colour: the same box's lines in it.
    for (const line of native.stdout.split('\n').filter((line) => line.trim())) {
      assert.ok(StripColours(result.stdout).includes(line), `standard output lacks "${line}"`);
    }
    await page.close();
  });
});

// The native program's PNG of the screen at retrace `retrace` of a run with `args`: a
// screenshot at a moment is taken at the first retrace after it.
function NativeShot(args, retrace) {
  const folder = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-native-'));
  try {
    const data = path.join(site, 'data');
    for (const name of readdirSync(data).filter((name) => name !== 'files.json')) {
      copyFileSync(path.join(data, name), path.join(folder, name));
    }
    const at = ((retrace - 0.5) / 70).toFixed(6);
    try {
      execFileSync(native_program, ['--headless', ...args, '--screenshot', `${at}:shot.png`,
                                    '--stop-after', String(Number(at) + 0.1)],
                   {cwd: folder, stdio: ['ignore', 'ignore', 'inherit']});
    } catch (error) {
      if (error.status !== 3) throw error;  // --stop-after's own status
    }
    return readFileSync(path.join(folder, 'shot.png'));
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// "1:02.35": minutes, seconds, the retrace within the second.
const TimeText = (retrace) => {
  const seconds = Math.floor(retrace / 70);
  const pad = (n) => String(n).padStart(2, '0');
  return `${Math.floor(seconds / 60)}:${pad(seconds % 60)}.${pad(retrace % 70)}`;
};

test('the timeline seeks where it is clicked, dragged or moved by keys', async (t) => {
  const keys = '3 0';
  const page = await OpenPage('?args=' + encodeURIComponent(`--time-of-day 100 --keys "${keys}"`));
  const StatusSays = (text) => page.waitForFunction(
      (text) => document.getElementById('status').textContent.includes(text),
      {timeout: kWaitMs, polling: 50}, text);
  // The run has landed on `retrace`, and the timeline shows it.
  const TimeShown = (retrace) => page.waitForFunction((retrace, text, now) => {
    const line = document.getElementById('timeline');
    return window.silverLagoonTimeline.retrace === retrace &&
        document.getElementById('time').textContent === text &&
        line.getAttribute('aria-valuenow') === now && line.getAttribute('aria-valuetext').startsWith(text);
  }, {timeout: kWaitMs, polling: 50}, retrace, TimeText(retrace), (retrace / 70).toFixed(2)).catch(async () => {
    const shown = await page.$eval('#time', (time) => time.textContent);
    throw new Error(`the timeline never showed ${TimeText(retrace)}: it shows ${shown}`);
  });
  // Where on the line a retrace is, and the retrace a point of it seeks to.
  const Line = () => page.$eval('#timeline', (line) => {
    const box = line.getBoundingClientRect();
    return {left: box.left, top: box.top, width: box.width, height: box.height,
            furthest: Math.round(Number(line.getAttribute('aria-valuemax')) * 70)};
  });
  const RetraceAt = (line, x) => Math.max(1, Math.round((x - line.left) / line.width * line.furthest));

  await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
  await SceneShown(page);
  await t.test('the status line names the part on show', async () => {
    await StatusSays('The scene');
    assert.ok(!(await page.$eval('#status', (status) => status.textContent)).includes('answers'));
  });
  // Twelve seconds in: the set-up (under two seconds with the keys scripted) and the scene.
  await page.waitForFunction(() => Number(document.getElementById('timeline')
      .getAttribute('aria-valuemax')) > 12, {timeout: kWaitMs, polling: 100});
  await page.click('#play');
  await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-label')
      .startsWith('Play'), {timeout: kWaitMs, polling: 50});
  const parts = await page.$$eval('#parts > div', (shown) => shown.map((part) => part.textContent));
  assert.deepEqual(parts, ['set-up', 'scene']);

  await t.test('a click lands on the native run\'s retrace there', async () => {
    const line = await Line();
    const x = Math.round(line.left + line.width * 0.6), y = Math.round(line.top + line.height / 2);
    const retrace = RetraceAt(line, x);
    await page.mouse.click(x, y);
    await TimeShown(retrace);
    await page.focus('#canvas');
    await Chord(page, 'F5');
    const shot = await Download(page, 'silver-lagoon-0001.png');
    assert.ok(Buffer.from(shot).equals(NativeShot(['--time-of-day', '100', '--keys', keys], retrace)),
              `the screen at ${TimeText(retrace)} differs from the native run's`);
    await StatusSays('The scene');
  });

  await t.test('a drag seeks as it goes and lands where it is let go', async () => {
    const line = await Line();
    const y = Math.round(line.top + line.height / 2);
    const At = (share) => Math.round(line.left + line.width * share);
    await page.mouse.move(At(0.9), y);
    await page.mouse.down();
    for (const share of [0.7, 0.5, 0.3, 0.05]) await page.mouse.move(At(share), y, {steps: 3});
    await page.mouse.up();
    await TimeShown(RetraceAt(line, At(0.05)));
    // Under a second is in the set-up, as the status line says.
    await StatusSays('The set-up');
  });

  await t.test('keys move the focused timeline, never reaching the demo', async () => {
    const {furthest} = await Line();
    await page.focus('#timeline');
    for (const [key, retrace] of [['Home', 1], ['ArrowRight', 71], ['ArrowRight', 141], ['ArrowLeft', 71],
                                  ['End', furthest], ['PageDown', furthest - 700],
                                  ['PageUp', furthest]]) {
      await page.keyboard.press(key);
      await TimeShown(retrace);
    }
    await StatusSays('The scene');
    // The replays came to the same parts again: each is on the line once.
    assert.deepEqual(await page.$$eval('#parts > div', (shown) => shown.map((part) => part.textContent)),
                     ['set-up', 'scene']);
  });

  await t.test('the speed list sets the run\'s speed', async () => {
    await page.click('#play');
    await page.select('#speed', '2');
    await StatusSays('2x at');
    await page.select('#speed', '1');
    await StatusSays('1x at');
  });
  await page.close();
});

test('the page offers the guide, whose pictures all load', async () => {
  const page = await OpenPage('');
  const href = await page.$eval('#guide', (a) => a.href);
  await page.goto(href);
  assert.equal(await page.title(), 'How Silver Lagoon works');
  const pictures = await page.$$eval('img', (images) => images.map((image) => ({
    src: image.getAttribute('src'), loaded: image.complete && image.naturalWidth > 0})));
  assert.ok(pictures.length > 10, `only ${pictures.length} pictures`);
  assert.deepEqual(pictures.filter((picture) => !picture.loaded), []);
  await page.close();
});

test('Tab and Shift+Tab move the focus, which shows', async () => {
  const page = await OpenPage('?args=' + encodeURIComponent('--time-of-day 100'));
  await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
  const Focused = () => page.evaluate(() => {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    // The picture's ring is drawn around it, beneath it.
    const ring = element.id === 'canvas'
        ? getComputedStyle(document.getElementById('canvas-ring')).display !== 'none'
        : style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
    return {id: element.id, ring};
  });
  await page.focus('#canvas');
  await page.keyboard.press('Tab');
  assert.deepEqual(await Focused(), {id: 'play', ring: true});
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.deepEqual(await Focused(), {id: 'canvas', ring: true});

  // The on-screen keys, asked for from the bar, come next after the picture.
  assert.ok(await page.$eval('#onscreen', (strip) => strip.hidden));
  await page.focus('#keys-shown');
  await page.keyboard.press('Enter');
  await page.waitForSelector('::-p-aria(3 Pentium 60)', {visible: true, timeout: kWaitMs});
  await page.focus('#canvas');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')),
               '1 Slower than a 486');
  await page.close();
});

test('on a phone, taps alone answer the set-up, quit the scene and reach the end', async () => {
  const page = await OpenPage('', served.url, async (phone) => {
    await phone.emulate(KnownDevices['iPhone 13']);  // 390x844, touch
    await phone.evaluateOnNewDocument(() => {
      window.keysPressed = 0;
      document.addEventListener('keydown', () => ++window.keysPressed, true);
    });
  });
  const Tap = async (name) => {
    const key = await page.waitForSelector(`::-p-aria(${name})`, {visible: true, timeout: kWaitMs});
    await key.tap();
  };
  // The first touch shows the keys where the browser does not say it is a touch screen
  // (firefox, emulating the phone's size only).
  await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
  await page.touchscreen.tap(100, 100);
  await Tap('3 Pentium 60');
  await Tap('0 NO SOUND');
  await SceneShown(page);
  await page.waitForSelector('::-p-aria(Q quit the scene)', {visible: true, timeout: kWaitMs});
  // The keys and the bar sit below the picture, never on it.
  const overlaps = await page.evaluate(() => {
    const picture = document.getElementById('canvas').getBoundingClientRect();
    return [...document.querySelectorAll('button')].filter((button) => {
      const r = button.getBoundingClientRect();
      return r.bottom > picture.top && r.top < picture.bottom && r.right > picture.left &&
          r.left < picture.right;
    }).map((button) => button.textContent);
  });
  assert.deepEqual(overlaps, []);
  await Tap('Q quit the scene');
  assert.deepEqual(await EndShown(page), {status: 0, line: 'The demo ended with status 0.',
                                          links: []});
  assert.equal(await page.$$eval('#onscreen .key', (keys) => keys.length), 0);
  assert.equal(await page.evaluate(() => window.keysPressed), 0);
  await page.close();
});

test('the picture keeps to the box the bar leaves as the bar grows', async () => {
  const page = await OpenPage('?args=' + encodeURIComponent('--time-of-day 100'));
  await page.setViewport({width: 640, height: 400});
  await page.waitForFunction(() => window.silverLagoonFrame, {timeout: kWaitMs});
  // A status that wraps to a few lines: the box, as high as the picture, shrinks, and the
  // picture follows it.
  await page.evaluate(() => {
    document.getElementById('status').textContent += ' A longer line.'.repeat(20);
  });
  const fits = () => {
    const picture = document.getElementById('canvas').getBoundingClientRect();
    const screen = document.getElementById('screen').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    return bar.height > 60 && picture.bottom <= bar.top + 0.5 && picture.top >= screen.top - 0.5 &&
        Math.abs(Math.min(screen.width, screen.height * 4 / 3) - picture.width) <= 1;
  };
  await page.waitForFunction(fits, {timeout: kWaitMs, polling: 'raf'});
  await page.close();
});

test('the page installs, and after one load starts again with its server stopped', async () => {
  const own = await Serve(site);  // an origin of its own, with no service worker yet
  const args = '--headless --keys "3 0 +2 q" --text-dump end.txt';
  const page = await OpenPage('?args=' + encodeURIComponent(args), own.url);
  const first = await Result(page);
  assert.equal(first.status, 0);
  // The service worker is active once it has kept the whole site.
  await page.evaluate((wait_ms) => Promise.race([
    navigator.serviceWorker.ready,
    new Promise((_, reject) =>
      setTimeout(() => reject(new Error('no service worker became active')), wait_ms)),
  ]), kWaitMs);
  // Chromium finds the page installable: a manifest without errors, its icons, the worker.
  if (browser_name === 'chromium') {
    const session = await page.createCDPSession();
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  }
  await new Promise((resolve) => {
    own.server.close(resolve);
    own.server.closeAllConnections();
  });
  await page.reload({waitUntil: 'load'});
  const again = await Result(page);
  assert.equal(again.status, 0);
  assert.deepEqual(again.files, first.files);
  await page.close();
});

test('no page logged an error', () => {
  assert.deepEqual(console_errors, []);
});
