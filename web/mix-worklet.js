// SPDX-License-Identifier: GPL-2.0-or-later
// Plays the mix the program's worker sends through the port the page hands over: pieces of
// float samples, each channel's plane in turn, with their peak, in order. It begins, and begins
// again after running dry, only once it holds its lead, so that the next pieces always come in
// time; silence meanwhile. The oldest pieces are dropped when more than half a second is
// queued. The worker hears once that it plays, the page the peak and how much has come and
// been played.
const kLeadS = 0.1;
const kMostQueuedS = 0.5;

class MixPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.channels = options.processorOptions.channels;
    this.pieces = [];  // {planes, frames, peak}
    this.offset = 0;   // frames of pieces[0] already played
    this.queued = 0;   // frames queued and not played
    this.waiting = true;  // for the lead, before playing on
    this.peak = 0;
    this.played = 0;
    this.fed = 0;      // frames received
    this.feed = null;
    this.told = false;  // the worker, that this plays
    this.port.onmessage = (event) => {
      this.feed = event.data.feed;
      this.feed.onmessage = (message) => this.Queue(message.data);
    };
  }

  Queue({planes, peak}) {
    const frames = planes.length / this.channels;
    this.pieces.push({planes, frames, peak});
    this.queued += frames;
    this.fed += frames;
    while (this.queued > sampleRate * kMostQueuedS && this.pieces.length > 1) {
      this.queued -= this.pieces[0].frames - this.offset;
      this.pieces.shift();
      this.offset = 0;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    if (this.feed && !this.told) {
      this.feed.postMessage('playing');
      this.told = true;
    }
    if (this.waiting && this.queued >= sampleRate * kLeadS) this.waiting = false;
    let done = 0;
    while (!this.waiting && done < frames && this.pieces.length > 0) {
      const piece = this.pieces[0];
      const count = Math.min(frames - done, piece.frames - this.offset);
      for (let c = 0; c < out.length; ++c) {
        const from = Math.min(c, this.channels - 1) * piece.frames + this.offset;
        out[c].set(piece.planes.subarray(from, from + count), done);
      }
      if (this.offset === 0) this.peak = Math.max(this.peak, piece.peak);
      done += count;
      this.queued -= count;
      this.offset += count;
      if (this.offset === piece.frames) {
        this.pieces.shift();
        this.offset = 0;
      }
    }
    if (done < frames) this.waiting = true;
    for (const plane of out) plane.fill(0, done);
    this.played += frames;
    if (this.played % (128 * 256) === 0) {
      this.port.postMessage({peak: this.peak, played: this.played, fed: this.fed});
    }
    return true;
  }
}

registerProcessor('silver-lagoon-mix', MixPlayer);
