// SPDX-License-Identifier: GPL-2.0-or-later
// What a seek costs on the page; bench/web_seek.sh runs it. Nothing here is a test.
// A seek replays the run unseen up to the moment sought, as `--start-at T` does before its first
// frame, so this times page runs of `--start-at T --stop-after T` (the program's start to its
// end, as the page measures it) for T = 1, 10 and 60 virtual minutes, with the SB16's music and
// with none, beside the same run stopping at once. Target: under 1 s for 10 minutes.
import {LaunchChromium} from '../tests/web/browser.mjs';
import {Serve} from '../scripts/serve-web.mjs';

const site = process.env.SL_WEB_SITE;
const kRounds = Number(process.env.ROUNDS || 3);
const served = await Serve(site);
const url = served.url + 'index.html';
const chromium = await LaunchChromium();
const page = await chromium.browser.newPage();

// The median of the rounds' run times, in seconds; each round is its own page load.
async function MedianRunS(args) {
  const quoted = args.map((arg) => (arg.includes(' ') ? `"${arg}"` : arg)).join(' ');
  const times = [];
  for (let round = 0; round < kRounds; ++round) {
    await page.goto(url + '?args=' + encodeURIComponent(quoted));
    const {status, run_s} = await page.evaluate(async () => {
      const done = await window.silverLagoonDone;
      return {status: done.status, run_s: window.silverLagoonRunMs / 1000};
    });
    if (status !== 3) throw new Error(`the page run ${quoted} ended with ${status}, not 3`);
    times.push(run_s);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

try {
  for (const keys of ['3 0', '3 5 9 8 7 3']) {
    const alone = await MedianRunS(['--headless', '--keys', keys, '--stop-after', '0']);
    console.log(`page, keys "${keys}": a run stopping at once ${alone.toFixed(3)} s (median of ${kRounds})`);
    for (const minutes of [1, 10, 60]) {
      const at = String(minutes * 60);
      const total = await MedianRunS(['--headless', '--keys', keys, '--start-at', at, '--stop-after', at]);
      console.log(`page seek to ${String(minutes).padStart(2)} min (keys "${keys}"): ${total.toFixed(3)} s,` +
                  ` ${(total - alone).toFixed(3)} s beyond it${minutes === 10 ? ' (target < 1)' : ''}`);
    }
  }
} finally {
  await chromium.close();
  served.server.close();
}
