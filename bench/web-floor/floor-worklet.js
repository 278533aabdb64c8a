// SPDX-License-Identifier: GPL-2.0-or-later
// Quiet noise, so that nothing along the way can skip a silent stream.
class FloorNoise extends AudioWorkletProcessor {
  process(inputs, outputs) {
    for (const channel of outputs[0]) {
      for (let i = 0; i < channel.length; ++i) channel[i] = (Math.random() - 0.5) * 0.05;
    }
    return true;
  }
}
registerProcessor('floor-noise', FloorNoise);
