// SPDX-License-Identifier: GPL-2.0-or-later
// The page's audio worklet (web/mix-worklet.js) in node, with the little of AudioWorkletGlobalScope
// it uses: it waits for its lead before it plays and again after running dry, plays the pieces
// in order and each channel from its own plane, drops the oldest past half a second, and tells
// the worker once that it plays.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';
import vm from 'node:vm';

const kRate = 44000;
const kQuantum = 128;
const kPiece = kRate / 25;  // frames in a piece, as the program sends them

// A fresh player of `channels` channels, with its feed from the worker.
function Player(channels = 2) {
  const processors = {};
  class AudioWorkletProcessor {
    constructor() {
      this.port = {onmessage: null, sent: [], postMessage(message) { this.sent.push(message); }};
    }
  }
  const scope = {AudioWorkletProcessor, sampleRate: kRate,
                 registerProcessor: (name, processor) => { processors[name] = processor; }};
  const source = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)),
                                        '../../web/mix-worklet.js'), 'utf8');
  vm.runInNewContext(source, scope);
  const player = new processors['silver-lagoon-mix']({processorOptions: {channels}});
  const feed = {onmessage: null, told: [], postMessage(message) { this.told.push(message); }};
  player.port.onmessage({data: {feed}});
  let pieces = 0;
  return {
    player,
    feed,
    // A piece whose every sample says its number and channel: 0.01 * number, negated on the right.
    Send(frames = kPiece) {
      const number = ++pieces;
      const planes = new Float32Array(frames * channels);
      for (let c = 0; c < channels; ++c) planes.fill((c === 0 ? 1 : -1) * number / 100, c * frames, (c + 1) * frames);
      feed.onmessage({data: {planes, peak: number / 100}});
    },
    // `frames` of output, a quantum at a time, as the channels' planes.
    Play(frames, outputs = channels) {
      const played = Array.from({length: outputs}, () => []);
      for (let done = 0; done < frames; done += kQuantum) {
        const out = Array.from({length: outputs}, () => new Float32Array(kQuantum).fill(NaN));
        assert.equal(player.process([], [out]), true);
        out.forEach((plane, c) => played[c].push(...plane));
      }
      return played;
    },
  };
}

// The pieces' numbers heard in a plane, in order, a 0 for silence.
const Heard = (plane) => plane.map((v) => Math.round(Math.abs(v) * 100))
    .filter((n, i, all) => i === 0 || n !== all[i - 1]);

test('it waits for its lead, then plays the pieces in order, each channel its own plane', () => {
  const {Send, Play, feed} = Player();
  Send();
  Send();  // two pieces are less than the lead
  assert.deepEqual(Heard(Play(kQuantum * 4)[0]), [0]);
  Send();
  const [left, right] = Play(kPiece * 3);
  assert.deepEqual(Heard(left), [1, 2, 3, 0]);
  assert.ok(right.filter((v) => v !== 0).every((v) => v < 0), 'the right plane is the right channel');
  assert.ok(left.every((v) => !Number.isNaN(v)), 'every sample of every quantum is written');
  assert.deepEqual(feed.told, ['playing'], 'the worker hears once that it plays');
});

test('run dry, it waits for its lead again rather than play each piece as it comes', () => {
  const {Send, Play} = Player();
  for (let i = 0; i < 3; ++i) Send();
  Play(kPiece * 4);  // all three, then silence
  Send();
  assert.deepEqual(Heard(Play(kQuantum * 8)[0]), [0]);
  Send();
  Send();
  assert.deepEqual(Heard(Play(kPiece * 3)[0]), [4, 5, 6, 0]);
});

test('past half a second queued, the oldest pieces go', () => {
  const {Send, Play, player} = Player();
  for (let i = 0; i < 20; ++i) Send();  // 0.8 s
  assert.ok(player.queued <= kRate / 2);
  const heard = Heard(Play(kPiece * 20)[0]);
  const kept = Math.floor(kRate / 2 / kPiece);
  assert.equal(heard[0], 20 - kept + 1, `the first heard is piece ${heard[0]}`);
  assert.deepEqual(heard.slice(-2), [20, 0]);
});

test('a mono mix plays on every output channel, and the page hears its peak', () => {
  const {Send, Play, player} = Player(1);
  for (let i = 0; i < 3; ++i) Send();
  const [left, right] = Play(kQuantum, 2);
  assert.deepEqual(left, right);
  assert.ok(left.every((v) => v > 0));
  assert.ok(Math.abs(player.peak - 0.01) < 1e-6, `peak ${player.peak}`);
});
