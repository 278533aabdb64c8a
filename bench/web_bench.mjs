// SPDX-License-Identifier: GPL-2.0-or-later
// Figures of the page in headless chromium; bench/web.sh runs it. Nothing here is a test.
//   (a) CPU of all the browser's processes while the scene runs 20 s, in % of one core
//       (target < 10), beside the same browser on an empty page, with each kind of process's
//       share; the page in an 800x600 viewport (puppeteer's default, said here outright);
//       and the floor: bench/web-floor/, the least any page that draws a canvas on each
//       animation frame and plays a worklet costs this browser, at the same canvas size, in
//       rounds that take turns with the scene (ROUNDS, 3 unless set: the medians count);
//       and the same page paused in the scene; and the run's own work, which no page that runs
//       the demo can leave out: the scene in a hidden tab (nothing drawn, the music playing)
//       less the floor's sound alone
//   (b) the first load: bytes on the wire as scripts/serve-web.mjs writes them to its sockets
//       (headers and bodies, so after Content-Encoding: it sends the build's .br files), the
//       worker's fetches of the program and its data included (target < 1.5 MB, tune
//       included); and the files' own sizes
//   (c) a --headless page run: virtual seconds per wall second against the native program's
//       (target: at least half)
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdtempSync, readdirSync, rmSync, statSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {LaunchChromium} from '../tests/web/browser.mjs';
import {Serve} from '../scripts/serve-web.mjs';
import {CpuPercentOver} from './web_cpu.mjs';

const site = process.env.SL_WEB_SITE;
const native_program = process.env.SL_NATIVE_PROGRAM;
const kSceneS = 20;
const kSettleS = 3;  // a fresh browser's or page's start-up work, left out of the figures
const kRounds = Number(process.env.ROUNDS || 3);
const kViewport = {width: 800, height: 600};
const kHeadlessVirtualS = 12000;
const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const served = await Serve(site);
const floor = await Serve(path.join(path.dirname(fileURLToPath(import.meta.url)), 'web-floor'));
const url = served.url + 'index.html';

// What the server sends: the bytes written to every socket, and each answer's encoding and
// file. Chromium's own count misses the worker's requests, which its page does not see.
const sockets = new Set();
let closed_sockets_bytes = 0;
served.server.on('connection', (socket) => {
  sockets.add(socket);
  socket.on('close', () => {
    closed_sockets_bytes += socket.bytesWritten;
    sockets.delete(socket);
  });
});
const BytesSent = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten,
                                            closed_sockets_bytes);
const answers = [];  // {encoding, size}: Content-Encoding and the file's own size
served.server.on('request', (request, response) => response.on('finish', () => {
  let size = 0;
  try {
    size = statSync(path.join(site, decodeURIComponent(new URL(request.url, 'http://x').pathname))).size;
  } catch { /* not a file */ }
  answers.push({encoding: response.getHeader('content-encoding') || 'none', size});
}));

// (a) and (b): a fresh browser, so that nothing is cached. The scene and the floor take turns,
// each in a page of its own, for kRounds rounds: the medians are the figures.
{
  const chromium = await LaunchChromium(['--autoplay-policy=no-user-gesture-required']);
  const pid = chromium.browser.process().pid;
  const blank = await chromium.browser.newPage();
  await blank.setViewport(kViewport);
  await blank.goto('about:blank');
  await Sleep(kSettleS * 1000);
  const idle = await CpuPercentOver(pid, kSceneS);

  const scenes = [], floors = [], hiddens = [], sounds = [];
  let on_wire = 0, unpacked = 0, sent_as = '', files_sent = 0, shown = '', calls_per_s = 0;
  let audio = null, paused = null;
  for (let round = 0; round < kRounds; ++round) {
    const page = await chromium.browser.newPage();
    await page.setViewport(kViewport);
    const sent_before = BytesSent();
    answers.length = 0;
    await page.goto(url + '?args=' + encodeURIComponent('--time-of-day 100'));
    await page.waitForFunction(() => window.silverLagoonFrame);
    if (round === 0) {
      on_wire = BytesSent() - sent_before;
      unpacked = answers.reduce((sum, answer) => sum + answer.size, 0);
      sent_as = [...new Set(answers.map((answer) => answer.encoding))].join(', ');
      files_sent = answers.length;
    }
    await page.focus('#canvas');
    for (const key of ['3', '5', '9', '8', '7', '3']) await page.keyboard.press(key);
    await page.waitForFunction(() => window.silverLagoonFrame.width === 320, {timeout: 60000});
    const canvas = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      return {width: canvas.width, height: canvas.height, style: `${canvas.style.width} x ${canvas.style.height}`};
    });
    shown = `canvas ${canvas.width}x${canvas.height} shown at ${canvas.style}`;
    await Sleep(kSettleS * 1000);
    const calls_before = await page.evaluate(() => window.silverLagoonCanvasCalls || 0);
    scenes.push(await CpuPercentOver(pid, kSceneS));
    calls_per_s = (await page.evaluate(() => window.silverLagoonCanvasCalls) - calls_before) / kSceneS;
    audio = await page.evaluate(() => window.silverLagoonAudio);
    if (round === 0) {
      // Paused in the scene: the run sleeps until an input, drawing nothing.
      await page.keyboard.down('Control');
      await page.keyboard.press(' ');
      await page.keyboard.up('Control');
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('paused at'));
      await Sleep(kSettleS * 1000);
      paused = await CpuPercentOver(pid, kSceneS);
      await page.keyboard.down('Control');
      await page.keyboard.press(' ');
      await page.keyboard.up('Control');
      await page.waitForFunction(() => !window.silverLagoonTimeline.paused);
    }
    // Behind another tab the run draws nothing and goes on with its music: its own work.
    const front = await chromium.browser.newPage();
    await front.goto('about:blank');
    await page.waitForFunction(() => document.hidden, {polling: 100});
    await Sleep(kSettleS * 1000);
    hiddens.push(await CpuPercentOver(pid, kSceneS));
    await front.close();
    await page.close();

    for (const [query, readings] of [['', floors], ['&draw=0', sounds]]) {
      const floor_page = await chromium.browser.newPage();
      await floor_page.setViewport(kViewport);
      await floor_page.goto(`${floor.url}index.html?width=${canvas.width}&height=${canvas.height}${query}`);
      const floor_sound = await floor_page.evaluate(() => window.floorStartSound());
      if (floor_sound !== 'running') throw new Error(`the floor page's sound is ${floor_sound}`);
      await Sleep(kSettleS * 1000);
      readings.push(await CpuPercentOver(pid, kSceneS));
      await floor_page.close();
    }
  }
  await chromium.close();
  const Median = (readings) => [...readings].sort((a, b) => a.total - b.total)[Math.floor(readings.length / 2)];
  const Rounds = (readings) => readings.map((reading) => reading.total.toFixed(1)).join(', ');
  const scene = Median(scenes), least = Median(floors), hidden = Median(hiddens), sound = Median(sounds);
  const own_work = hidden.total - sound.total;

  console.log(`page CPU: the scene for ${kSceneS} s with SB16 music, the median of ${kRounds} rounds` +
              ` (${Rounds(scenes)}): ${scene.total.toFixed(1)}% of one` +
              ` core, all chromium processes (target < 10): ${scene.text};` +
              ` an empty page: ${idle.total.toFixed(1)}% (${idle.text || 'nothing'});` +
              ` viewport ${kViewport.width}x${kViewport.height}, ${shown};` +
              ` the worklet played ${audio.played} frames, peak ${audio.peak.toFixed(3)};` +
              ` ${calls_per_s.toFixed(0)} pictures handed to the canvas a second`);
  console.log(`page CPU paused in the scene: ${paused.total.toFixed(1)}% (${paused.text}), beside the` +
              ` empty page's ${idle.total.toFixed(1)}%`);
  console.log(`the floor, a 10x10 change per animation frame on the same canvas and a worklet` +
              ` playing, in turn with the scene (${Rounds(floors)}): ${least.total.toFixed(1)}% (${least.text});` +
              ` the scene ${(scene.total - least.total).toFixed(1)} points above it (target: within 3)`);
  console.log(`the run's own work: the scene in a hidden tab, drawing nothing with its music on` +
              ` (${Rounds(hiddens)}), ${hidden.total.toFixed(1)}% (${hidden.text}), less the floor's` +
              ` sound alone (${Rounds(sounds)}), ${sound.total.toFixed(1)}%: ${own_work.toFixed(1)} points;` +
              ` the floor with the run's work ${(least.total + own_work).toFixed(1)}%, the scene` +
              ` ${(scene.total - least.total - own_work).toFixed(1)} points above it`);
  console.log(`first load: ${(on_wire / 1e6).toFixed(3)} MB on the wire (target < 1.5), ${files_sent}` +
              ` files sent as ${sent_as}; ${(unpacked / 1e6).toFixed(3)} MB unpacked`);
}

// (c) The scene with no sound, flat out, in the page and natively.
{
  const args = ['--headless', '--keys', '3 0', '--stop-after', String(kHeadlessVirtualS)];
  const folder = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-bench-'));
  let native_s = 0;  // the best of three runs, as for the page
  try {
    for (const name of readdirSync(path.join(site, 'data'))) {
      copyFileSync(path.join(site, 'data', name), path.join(folder, name));
    }
    native_s = Infinity;
    for (let run = 0; run < 3; ++run) {
      const start = performance.now();
      try {
        execFileSync(native_program, args, {cwd: folder, stdio: 'ignore'});
      } catch (error) {
        if (error.status !== 3) throw error;
      }
      native_s = Math.min(native_s, (performance.now() - start) / 1000);
    }
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
  // Three runs, each its own page load; V8 may still be tiering the wasm up in the first.
  const chromium = await LaunchChromium();
  const page = await chromium.browser.newPage();
  const runs_s = [];
  for (let run = 0; run < 3; ++run) {
    await page.goto(url + '?args=' + encodeURIComponent(args.map((a) => (a.includes(' ') ? `"${a}"` : a)).join(' ')));
    // From the program's start to its end, as the page measures it (not loading the wasm).
    const {status, run_s} = await page.evaluate(async () => {
      const done = await window.silverLagoonDone;
      return {status: done.status, run_s: window.silverLagoonRunMs / 1000};
    });
    if (status !== 3) throw new Error(`the page's headless run ended with ${status}, not 3`);
    runs_s.push(run_s);
  }
  await chromium.close();
  const wall_s = Math.min(...runs_s);
  console.log(`headless page runs: ${runs_s.map((t) => t.toFixed(2)).join(', ')} s`);
  const page_rate = kHeadlessVirtualS / wall_s;
  const native_rate = kHeadlessVirtualS / native_s;
  console.log(`headless page: ${kHeadlessVirtualS} virtual s in ${wall_s.toFixed(2)} s =` +
              ` ${page_rate.toFixed(0)} virtual s per s; native ${native_rate.toFixed(0)};` +
              ` ratio ${(page_rate / native_rate).toFixed(2)} (target >= 0.5)`);
}
served.server.close();
floor.server.close();
