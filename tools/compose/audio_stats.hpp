// SPDX-License-Identifier: GPL-2.0-or-later
// Level and silence measures of a rendered tune.
#pragma once

#include <span>
#include <vector>

namespace check {

struct Audio {
  int rate_hz = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved, full scale = 1
  double Seconds() const {
    return static_cast<double>(samples.size()) / static_cast<double>(channels) / rate_hz;
  }
};

struct Levels {
  double peak_dbfs = -200;
  double rms_dbfs = -200;
  double longest_silence_s = 0;  // longest run of 10 ms windows quieter than -60 dBFS
};

Levels Measure(const Audio& audio);

// RMS in dBFS of the frames from `from_s` for `length_s` seconds.
double WindowRmsDbfs(const Audio& audio, double from_s, double length_s);

}  // namespace check
