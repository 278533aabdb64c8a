// SPDX-License-Identifier: GPL-2.0-or-later
// Plays the mix the program's worker sends through the port the page hands over: interleaved
// 16-bit chunks, in order. It begins, and begins again after running dry, only once it holds
// its lead, so that the next pieces always come in time; silence meanwhile. The oldest chunks
// are dropped when more than half a second is queued. The worker hears once that it plays,
// the page the peak and how much has come and been played.
const kLeadS = 0.1;
const kMostQueuedS = 0.5;

class MixPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.channels = options.processorOptions.channels;
    this.chunks = [];  // each an Int16Array, channels interleaved
    this.offset = 0;   // samples of chunks[0] already played
    this.queued = 0;   // frames queued and not played
    this.waiting = true;  // for the lead, before playing on
    this.peak = 0;
    this.played = 0;
    this.fed = 0;      // frames received
    this.feed = null;
    this.told = false;  // the worker, that this plays
    this.port.onmessage = (event) => {
      this.feed = event.data.feed;
      this.feed.onmessage = (chunk) => this.Queue(chunk.data);
    };
  }

  Queue(chunk) {
    this.chunks.push(chunk);
    this.queued += chunk.length / this.channels;
    this.fed += chunk.length / this.channels;
    while (this.queued > sampleRate * kMostQueuedS && this.chunks.length > 1) {
      this.queued -= (this.chunks[0].length - this.offset) / this.channels;
      this.chunks.shift();
      this.offset = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    const channels = this.channels;
    if (this.feed && !this.told) {
      this.feed.postMessage('playing');
      this.told = true;
    }
    if (this.waiting && this.queued >= sampleRate * kLeadS) this.waiting = false;
    let done = 0;
    let peak = this.peak;
    while (!this.waiting && done < frames && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const count = Math.min(frames - done, (chunk.length - this.offset) / channels);
      for (let c = 0; c < out.length; ++c) {
        const plane = out[c];
        for (let i = 0, at = this.offset + Math.min(c, channels - 1); i < count; ++i, at += channels) {
          const v = chunk[at] / 32768;
          plane[done + i] = v;
          if (v > peak) peak = v; else if (-v > peak) peak = -v;
        }
      }
      done += count;
      this.queued -= count;
      this.offset += count * channels;
      if (this.offset === chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (done < frames) this.waiting = true;
    for (const plane of out) plane.fill(0, done);
    this.peak = peak;
    this.played += frames;
    if (this.played % (128 * 64) === 0) {
      this.port.postMessage({peak, played: this.played, fed: this.fed});
    }
    return true;
  }
}

registerProcessor('silver-lagoon-mix', MixPlayer);
