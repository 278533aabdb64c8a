// SPDX-License-Identifier: GPL-2.0-or-later
// Plays the mix the program queues from the page's thread: planar chunks, in order. Silence
// while none is there; the oldest are dropped when the queue holds more than half a second.
class MixPlayer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];  // each: array of Float32Array, one per channel
    this.offset = 0;   // frames of chunks[0] already played
    this.queued = 0;   // frames queued and not played
    this.peak = 0;
    this.played = 0;
    this.port.onmessage = (event) => {
      this.chunks.push(event.data);
      this.queued += event.data[0].length;
      while (this.queued > sampleRate / 2 && this.chunks.length > 1) {
        this.queued -= this.chunks[0][0].length - this.offset;
        this.chunks.shift();
        this.offset = 0;
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const frames = out[0].length;
    for (let i = 0; i < frames; ++i) {
      const chunk = this.chunks[0];
      for (let c = 0; c < out.length; ++c) {
        const v = chunk ? chunk[Math.min(c, chunk.length - 1)][this.offset] : 0;
        out[c][i] = v;
        this.peak = Math.max(this.peak, Math.abs(v));
      }
      if (chunk && ++this.offset === chunk[0].length) {
        this.chunks.shift();
        this.offset = 0;
      }
      if (chunk) --this.queued;
    }
    this.played += frames;
    if (this.played % (128 * 64) === 0) this.port.postMessage({peak: this.peak, played: this.played});
    return true;
  }
}

registerProcessor('silver-lagoon-mix', MixPlayer);
