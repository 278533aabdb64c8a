// SPDX-License-Identifier: GPL-2.0-or-later
// The CPU a browser takes, all its processes together and by kind, read from /proc; for the
// page's benchmarks (web_bench.mjs, web_jsdos.mjs).
import {execFileSync} from 'node:child_process';
import {readdirSync, readFileSync} from 'node:fs';

const kTicksPerS = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
const Sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// User + system CPU ticks of `root` and every process below it, by kind of process
// (chromium's --type: renderer, gpu-process, utility, ...; the browser itself).
function TreeTicks(root) {
  const parent = new Map();
  const ticks = new Map();
  const kind = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const type = readFileSync(`/proc/${pid}/cmdline`, 'utf8').match(/--type=([\w-]+)/);
      parent.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
      kind.set(Number(pid), type ? type[1] : 'browser');
    } catch { /* gone */ }
  }
  const by_kind = {};
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 0; p = parent.get(p) || 0) {
      if (p === root) {
        by_kind[kind.get(pid)] = (by_kind[kind.get(pid)] || 0) + t;
        break;
      }
    }
  }
  return by_kind;
}

// {total, text}: % of one core over `seconds`, all of them and by kind.
export async function CpuPercentOver(pid, seconds) {
  const before = TreeTicks(pid);
  const start = performance.now();
  await Sleep(seconds * 1000);
  const wall_s = (performance.now() - start) / 1000;
  const after = TreeTicks(pid);
  const shares = Object.keys(after).map((kind) =>
    [kind, (after[kind] - (before[kind] || 0)) / kTicksPerS / wall_s * 100]);
  const total = shares.reduce((sum, [, share]) => sum + share, 0);
  const text = shares.filter(([, share]) => share >= 0.05).sort((a, b) => b[1] - a[1])
      .map(([kind, share]) => `${kind} ${share.toFixed(1)}`).join(', ');
  return {total, text};
}
