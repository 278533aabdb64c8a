// SPDX-License-Identifier: GPL-2.0-or-later
// Debian's chromium or firefox-esr, headless, with a fresh profile in a temporary folder that
// goes with it; a file the page offers for download can land only there.
import {execFileSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

function FindProgram(names, package_name) {
  for (const name of names) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
    } catch { /* not this one */ }
  }
  throw new Error(`no ${names.join(' or ')} on PATH (the ${package_name} package has it)`);
}

export const FindChromium = () => FindProgram(['chromium', 'chromium-browser'], 'chromium');
export const FindFirefox = () => FindProgram(['firefox-esr', 'firefox'], 'firefox-esr');

// Resolves to {browser, name, close}; close() ends the browser and removes its profile.
// `name` is 'chromium' or 'firefox' (driven over WebDriver BiDi).
export async function LaunchBrowser(name = 'chromium', extra_args = []) {
  const profile = mkdtempSync(path.join(os.tmpdir(), `silver-lagoon-${name}-`));
  let browser;
  if (name === 'firefox') {
    const downloads = path.join(profile, 'downloads');
    mkdirSync(downloads);
    browser = await puppeteer.launch({
      browser: 'firefox', executablePath: FindFirefox(), headless: true, userDataDir: profile,
      args: extra_args, protocolTimeout: 120000,
      extraPrefsFirefox: {
        'browser.download.folderList': 2, 'browser.download.dir': downloads,
        'browser.download.useDownloadDir': true,
        'browser.download.start_downloads_in_tmp_dir': false,
      },
    });
  } else {
    const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', ...extra_args];
    // Chromium's sandbox cannot start as root; anyone else keeps it.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: FindChromium(), headless: true, userDataDir: profile, args,
      protocolTimeout: 120000,
    });
  }
  return {
    browser,
    name,
    close: async () => {
      await browser.close().catch(() => {});
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The browser the benchmarks have always used.
export const LaunchChromium = (extra_args = []) => LaunchBrowser('chromium', extra_args);
