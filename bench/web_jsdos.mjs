// SPDX-License-Identifier: GPL-2.0-or-later
// The page beside js-dos in headless chromium; bench/web.sh runs it. Nothing here is a test.
// js-dos (DOSBox in the browser, from the npm registry at a pinned version) runs nothing but its
// own empty DOS prompt: no file of any demo. Both sites are served by scripts/serve-web.mjs with
// .br files made by scripts/precompress.mjs, each to a fresh browser with nothing cached:
//   bytes on the wire up to the first frame (headers and bodies, as written to the sockets)
//   time to first frame: from the navigation's start to the first lit pixel on the canvas
//   CPU of all the browser's processes over 20 s, idle: the page at its first set-up question,
//   js-dos at its Z:\> prompt (% of one core)
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {LaunchChromium} from '../tests/web/browser.mjs';
import {Serve} from '../scripts/serve-web.mjs';
import {CpuPercentOver} from './web_cpu.mjs';

const kJsDos = 'js-dos@6.22.60';  // the last 6.22: DOSBox with its plain Dos(canvas) API
const kIdleS = 20;
const kSettleS = 3;
const kViewport = {width: 800, height: 600};
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..');
const site = process.env.SL_WEB_SITE;
const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// js-dos's files and a page that starts DOSBox with no program: its prompt.
function JsDosSite(folder) {
  execFileSync('npm', ['install', '--prefix', folder, '--no-save', '--ignore-scripts', '--no-audit',
                       '--no-fund', '--loglevel=error', kJsDos], {stdio: ['ignore', 'ignore', 'inherit']});
  const dist = path.join(folder, 'node_modules', 'js-dos', 'dist');
  const served = path.join(folder, 'site');
  mkdirSync(served);
  for (const name of ['js-dos.js', 'wdosbox.js', 'wdosbox.wasm.js']) {
    copyFileSync(path.join(dist, name), path.join(served, name));
  }
  writeFileSync(path.join(served, 'index.html'), `<!doctype html>
<html><head><meta charset="utf-8"><title>js-dos prompt</title>
<style>html, body { margin: 0; height: 100%; background: #000; } canvas { width: 100%; height: 100%; }</style>
</head><body><canvas id="jsdos"></canvas>
<script src="js-dos.js"></script>
<script>Dos(document.getElementById('jsdos'), {wdosboxUrl: 'wdosbox.js'})
  .ready((fs, main) => main([]).then((ci) => { window.ci = ci; }));</script>
</body></html>
`);
  execFileSync('node', [path.join(root, 'scripts', 'precompress.mjs'), served]);
  const version = execFileSync('npm', ['ls', '--prefix', folder, '--depth=0', '--parseable', '--long'],
                               {encoding: 'utf8'}).trim().split('\n').pop().split(':')[1];
  return {served, version};
}

// The bytes `server` writes to its sockets from now on.
function CountBytes(server) {
  const sockets = new Set();
  let closed = 0;
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => {
      closed += socket.bytesWritten;
      sockets.delete(socket);
    });
  });
  return () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, closed);
}

// {bytes, first_frame_ms, idle}: a first load of `url` in a fresh browser, then `kIdleS` of it
// left alone once `settled(page)` says it waits.
async function Measure(url, server, settled) {
  const Sent = CountBytes(server);
  const chromium = await LaunchChromium(['--autoplay-policy=no-user-gesture-required']);
  try {
    const pid = chromium.browser.process().pid;
    const page = await chromium.browser.newPage();
    await page.setViewport(kViewport);
    await page.goto(url);
    // The canvas's first lit pixel, looked for at every animation frame; the time from the
    // navigation's start (performance.now's origin).
    const first_frame_ms = await page.evaluate(() => new Promise((resolve) => {
      const canvas = document.querySelector('canvas');
      const copy = document.createElement('canvas');
      const Look = () => {
        if (canvas.width > 0 && canvas.height > 0) {
          copy.width = canvas.width;
          copy.height = canvas.height;
          const context = copy.getContext('2d', {willReadFrequently: true});
          context.drawImage(canvas, 0, 0);
          const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
          for (let i = 0; i < pixels.length; i += 4) {
            if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 48) return resolve(performance.now());
          }
        }
        requestAnimationFrame(Look);
      };
      Look();
    }));
    // What it took to show something; our service worker fetches the site again afterwards, to
    // keep it for offline starts, which a first frame does not wait for.
    const bytes = Sent();
    await settled(page);
    await Sleep(kSettleS * 1000);
    const idle = await CpuPercentOver(pid, kIdleS);
    return {bytes, first_frame_ms, idle};
  } finally {
    await chromium.close();
  }
}

const folder = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-jsdos-'));
try {
  const jsdos = JsDosSite(folder);
  const ours_served = await Serve(site);
  const jsdos_served = await Serve(jsdos.served);
  const ours = await Measure(`${ours_served.url}index.html?args=${encodeURIComponent('--time-of-day 100')}`,
                             ours_served.server,
                             (page) => page.waitForFunction(() => document.getElementById('reader')
                                 .textContent.includes("What's your system's CPU?"), {timeout: 60000}));
  const theirs = await Measure(`${jsdos_served.url}index.html`, jsdos_served.server,
                               (page) => page.waitForFunction(() => window.ci, {timeout: 60000}));
  ours_served.server.close();
  jsdos_served.server.close();
  const files = (dir) => readdirSync(dir).filter((name) => !/\.(br|gz)$/.test(name)).length;
  const Line = (name, figures) => console.log(
      `${name.padEnd(34)} ${(figures.bytes / 1e6).toFixed(3).padStart(8)} MB` +
      ` ${figures.first_frame_ms.toFixed(0).padStart(7)} ms ${figures.idle.total.toFixed(1).padStart(6)}%` +
      `  (${figures.idle.text || 'nothing'})`);
  console.log(`beside js-dos ${jsdos.version} (${files(jsdos.served)} files, an empty DOS prompt), viewport` +
              ` ${kViewport.width}x${kViewport.height}, both sent with their .br files:`);
  console.log(`${''.padEnd(34)} ${'on wire'.padStart(11)} ${'1st frame'.padStart(10)} ${`idle ${kIdleS} s`.padStart(7)}`);
  Line('the page, at the CPU question', ours);
  Line('js-dos, at its Z:\\> prompt', theirs);
} finally {
  rmSync(folder, {recursive: true, force: true});
}
