// SPDX-License-Identifier: GPL-2.0-or-later
// Debian's chromium, headless, with a fresh profile in a temporary folder that goes with it.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export function FindChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch { /* not this one */ }
  }
  throw new Error('no chromium on PATH (scripts/install-deps.sh installs it)');
}

// Resolves to {browser, close}; close() ends the browser and removes its profile.
export async function LaunchChromium(extra_args = []) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'silver-lagoon-chromium-'));
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', ...extra_args];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: FindChromium(), headless: true, userDataDir: profile, args,
    protocolTimeout: 120000,
  });
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      rmSync(profile, {recursive: true, force: true});
    },
  };
}
