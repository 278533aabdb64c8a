// SPDX-License-Identifier: GPL-2.0-or-later
// tune_figures: the figures of a capture of the tune, over one pass, against what the tune
// promises (a theme that comes back, a lead that is heard, drums that are heard, no click
// at a note's end, its loudness, a tune that repeats itself).
//
//   tune_figures SCORE MODULE [--capture FILE.wav] [--seconds S] [--rate HZ]
//       the figures of the capture (without one, of libxmp's render of the module, which
//       is what the program mixes); status 1 when one misses its target
//   tune_figures SCORE MODULE --render CHANNELS OUT.wav [--seconds S] [--rate HZ]
//       renders the channels named (comma-separated names or numbers from 0) alone
//   tune_figures --repetition FILE [--seconds S]
//       only the share of stretches that come back, for a WAV or any module libxmp plays
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "checker.hpp"
#include "chroma.hpp"
#include "compose/compose_error.hpp"
#include "compose/score.hpp"
#include "figures.hpp"
#include "loudness.hpp"
#include "module_render.hpp"
#include "wav_reader.hpp"

namespace {

// Checks a tune, as a WAV capture or as libxmp's render, against its score, and prints each figure
// beside its target. main sorts the words into Arguments and hands them to Figures, or to
// RepetitionOnly when just one file is to be searched for repeats. Figures either writes a render
// of chosen channels and stops, or trims the capture to start with a fresh render, passes both to
// check::Measure and leaves printing and judging to Report. The helpers turn error strings into
// exceptions, and main turns those into the exit status, so nothing in between needs to test for
// failure.
struct Arguments {
  std::string score, module, capture, render_channels, render_out, repetition;
  // Length of the renders made here and upper limit for RepetitionOnly; a capture file given to
  // Figures is measured at its own length.
  double seconds = 150;
  // Used only where the program renders by itself; a capture brings its own rate, and the renders
  // compared with it take that one.
  int rate_hz = 45000;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes 16-bit PCM. All sizes follow from the sample count, so the header is complete before the
// first sample and no seek back is needed.
void WriteWav(const std::string& path, const check::Audio& audio) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Low byte first whatever the host's byte order, as WAV wants: put(0x1234, 2) writes 34, then
  // 12.
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
  };
  const auto data = static_cast<std::uint32_t>(audio.samples.size() * 2);
  const auto channels = static_cast<std::uint32_t>(audio.channels), rate = static_cast<std::uint32_t>(audio.rate_hz);
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of
  // the data chunk's header make 36, then the samples.
  put(36 + data, 4);
  out.write("WAVEfmt ", 8);
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  // Bytes a second, then bytes a frame: stereo at 45000 Hz gives 180000 and 4.
  put(rate * channels * 2, 4);
  put(channels * 2, 2);
  put(16, 2);
  out.write("data", 4);
  put(data, 4);
  for (float x : audio.samples) {
    // The upper limit is one step below 1.0, because 1.0 * 32768 does not fit 16 bits and would
    // wrap to -32768. So 1.0 is written as 32767 and -1.0 as -32768.
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(x, -1.0f, 32767 / 32768.0f) * 32768))), 2);
  }
  // A stream that failed stays failed, so this one test covers the open and the writes before it.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A channel's name is tried before its number, so a channel named "3" wins over index 3.
// Duplicates fall together in the set; an empty item, as in "a,,b", is an error unless a channel
// has an empty name.
std::set<int> ChannelsNamed(const compose::Score& score, const std::string& list) {
  std::set<int> channels;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    const auto found = std::find_if(score.channels.begin(), score.channels.end(),
                                    [&](const compose::ChannelDef& c) { return c.name == name; });
    if (found != score.channels.end()) {
      channels.insert(static_cast<int>(found - score.channels.begin()));
    } else if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
      channels.insert(std::stoi(name));
    } else {
      throw std::runtime_error("no channel '" + name + "'");
    }
  }
  return channels;
}

// Turns the empty optional and its error string into an exception, so that callers can use the
// render at once.
check::ModuleRender Render(const std::string& path, int rate_hz, double seconds, const std::set<int>& channels) {
  std::string error;
  std::optional<check::ModuleRender> render = check::RenderModule(path, rate_hz, seconds, channels, error);
  if (!render) throw std::runtime_error(error);
  // Without the move the whole sample buffer would be copied out of the optional.
  return std::move(*render);
}

// Refuses all but stereo, because Figures and FirstSound count two samples to a frame.
check::Audio ReadCapture(const std::string& path) {
  std::string error;
  std::optional<check::Audio> audio = check::ReadWav(path, error);
  if (!audio) throw std::runtime_error(error);
  if (audio->channels != 2) throw std::runtime_error(path + ": a stereo capture is needed");
  return std::move(*audio);
}

// The frame, not the sample, of the first value that is not exactly zero: sample 7 is in frame 3.
// An all-silent buffer gives its frame count.
std::size_t FirstSound(const check::Audio& audio) {
  for (std::size_t i = 0; i < audio.samples.size(); ++i) {
    if (audio.samples[i] != 0) return i / 2;
  }
  return audio.samples.size() / 2;
}

// Prints every figure before it fails: misses gather in the Checker, and only the last line
// throws. The number format set on std::cout sticks, so a line that changes precision or sign
// display has to set it back.
void Report(const check::Figures& f) {
  check::Checker targets;
  std::cout << std::fixed << std::setprecision(1);
  std::cout << "pass: " << f.pass_from_s << " to " << f.pass_to_s << " s of the capture\n";
  std::cout << "theme's opening phrase, " << f.phrase.size() << " times in the pass (s from its start):";
  for (const check::PhraseFind& p : f.phrase) {
    std::cout << " " << p.at_s << " " << p.channel << " (" << p.matched << "/" << p.of << ", " << std::showpos
              << p.against_mix_lu << std::noshowpos << " LU)";
  }
  std::cout << "\n";
  targets.Expect(f.phrase.size() >= 4, "the phrase at least 4 times a pass");
  targets.Expect(f.phrase_after_first_minute >= 2, "at least twice after the first minute (" +
                                                       std::to_string(f.phrase_after_first_minute) + ")");
  std::cout << "varied theme keeps " << 100 * f.varied_keeps << "% of the theme's lead pitch classes beat for beat (";
  for (std::size_t i = 0; i < f.varied_keeps_by_pattern.size(); ++i) {
    std::cout << (i ? ", " : "") << 100 * f.varied_keeps_by_pattern[i] << "%";
  }
  std::cout << " pattern by pattern)\n";
  targets.Expect(f.varied_keeps >= 0.5, "the varied theme keeps at least half");
  std::cout << "repetition: " << 100 * f.repetition.Share() << "% of " << f.repetition.stretches
            << " 2 s stretches have a 0.9 match at least 4 s away\n";
  targets.Expect(f.repetition.Share() >= 0.5, "at least 50% come back");
  for (const check::SectionLead& s : f.sections) {
    std::cout << "lead in " << s.section << ": sounds " << 100 * s.lead_share << "% of the time, " << std::showpos
              << s.lead_minus_rest_lu << std::noshowpos << " LU against the rest; " << 100 * s.repeated
              << "% of its stretches come back\n";
    // A section whose lead sounds for less than half the time has its figures printed but no
    // target to meet.
    if (s.lead_share >= 0.5) targets.Expect(s.lead_minus_rest_lu >= 0, "the lead carries " + s.section + " at least as loud as the rest");
  }
  std::cout << "drums " << std::showpos << f.drums_minus_mix_lu << std::noshowpos << " LU against the mix\n";
  targets.Expect(std::abs(f.drums_minus_mix_lu) <= 7, "drums within 7 LU of the mix");
  std::cout << f.clicks.size() << " clicks at " << f.note_ends << " note ends\n";
  // Holds pointers into f.clicks, which outlives the map; the channels come out sorted by name.
  std::map<std::string, std::vector<const check::Click*>> by_channel;
  for (const check::Click& click : f.clicks) by_channel[click.channel].push_back(&click);
  for (const auto& [channel, clicks] : by_channel) {
    // The worst click is the largest in proportion to its note's own steps: 0.02 after 0.01
    // (twice) ranks above 0.05 after 0.04 (1.25 times). The 1e-9 keeps a note with no steps of its
    // own from dividing by zero. A list here is never empty, since a channel enters the map with
    // its first click.
    const check::Click* worst = *std::max_element(clicks.begin(), clicks.end(), [](auto* a, auto* b) {
      return a->step / std::max(a->own_step, 1e-9) < b->step / std::max(b->own_step, 1e-9);
    });
    std::cout << "  " << channel << ": " << clicks.size() << ", the worst at " << worst->at_s << " s, a step of "
              << std::setprecision(4) << worst->step << " after steps of at most " << worst->own_step
              << std::setprecision(1) << "\n";
  }
  targets.Expect(f.clicks.empty(), "no step at a note's end above the note's own");
  std::cout << "loudness over the pass: " << f.integrated_lufs << " LUFS integrated, range " << f.range_lu
            << " LU, true peak " << f.true_peak_dbtp << " dBTP\n";
  // Both ends count: -14.5 passes, while -12 is too loud and -17 too quiet.
  targets.Expect(f.integrated_lufs >= -16 && f.integrated_lufs <= -13, "integrated -16 to -13 LUFS");
  targets.Expect(f.true_peak_dbtp <= -1, "true peak at most -1 dBTP");
  targets.Expect(f.range_lu >= 6, "loudness range at least 6 LU");
  if (targets.Failed()) throw std::runtime_error("a figure misses its target");
}

// Runs the whole check, or just the channel render. The order matters: the capture's rate must be
// known before the probe, and its start trimmed before the full render, whose length is taken from
// what is left.
int Figures(const Arguments& args) {
  const compose::Score score = compose::ParseScore(ReadText(args.score));
  // A channel render is only written, never measured.
  if (!args.render_out.empty()) {
    const check::ModuleRender render = Render(args.module, args.rate_hz, args.seconds, ChannelsNamed(score, args.render_channels));
    WriteWav(args.render_out, render.audio);
    return 0;
  }
  check::Audio capture;
  if (args.capture.empty()) {
    capture = Render(args.module, args.rate_hz, args.seconds, {}).audio;
  } else {
    capture = ReadCapture(args.capture);
  }
  // The capture may start with silence before the music: line it up with the render.
  const std::size_t lead_in = FirstSound(capture);
  // One second is rendered just to learn how much silence the tune itself starts with, at the
  // capture's rate so that the two frame counts compare.
  const check::ModuleRender probe = Render(args.module, capture.rate_hz, 1, {});
  const std::size_t render_lead_in = FirstSound(probe.audio);
  // Must come before the trim: the difference below is unsigned and would wrap to a huge count.
  if (lead_in < render_lead_in) throw std::runtime_error("the capture starts before the tune does");
  // Drops only the surplus silence. A capture that first sounds at frame 5000, against 200 in the
  // render, loses 4800 frames, or 9600 samples, and then both sound first at frame 200.
  capture.samples.erase(capture.samples.begin(), capture.samples.begin() + static_cast<std::ptrdiff_t>(2 * (lead_in - render_lead_in)));
  const check::ModuleRender render = Render(args.module, capture.rate_hz, capture.Seconds(), {});
  double difference = 0;
  // Compares up to the shorter of the two, since their lengths may differ slightly.
  for (std::size_t i = 0; i < std::min(capture.samples.size(), render.audio.samples.size()); ++i) {
    difference = std::max(difference, double{std::abs(capture.samples[i] - render.audio.samples[i])});
  }
  // The difference is printed in 16-bit steps, so 0.001 shows as 33. It is for the reader only and
  // has no target.
  std::cout << std::fixed << std::setprecision(2) << (args.capture.empty() ? "libxmp's render" : args.capture) << ": "
            << capture.Seconds() << " s at " << capture.rate_hz << " Hz from the tune's start ("
            << static_cast<double>(lead_in - render_lead_in) / capture.rate_hz << " s in); libxmp's render of "
            << args.module << " differs from it by " << std::lround(difference * 32768) << " at most\n";
  Report(check::Measure(score, args.module, capture, render, check::FigureOptions{}));
  return 0;
}

// Tries the file as a WAV first and gives whatever ReadWav refuses to libxmp. The WAV error is
// dropped, so when both fail the message is the renderer's.
int RepetitionOnly(const Arguments& args) {
  check::Audio audio;
  std::string error;
  if (std::optional<check::Audio> wav = check::ReadWav(args.repetition, error)) {
    audio = std::move(*wav);
  } else {
    audio = Render(args.repetition, args.rate_hz, args.seconds, {}).audio;
  }
  const double to_s = std::min(audio.Seconds(), args.seconds);
  // Counted in frames of 0.25 s: 8 make the 2 s stretch and 16 the 4 s distance, the same terms
  // that Report prints.
  const check::Repetition repetition = check::FindRepetition(check::ChromaFrames(audio, 0, to_s, 0.25), 8, 16, 0.9);
  const check::Loudness loudness = check::MeasureLoudness(audio, 0, to_s);
  std::cout << std::fixed << std::setprecision(1) << args.repetition << ": " << 100 * repetition.Share() << "% of "
            << repetition.stretches << " 2 s stretches in " << to_s << " s come back; " << loudness.integrated_lufs
            << " LUFS, range " << loudness.range_lu << " LU, true peak " << loudness.true_peak_dbtp << " dBTP\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  Arguments args;
  std::vector<std::string> positional;
  try {
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Steps the loop's own index past the value, so that it is not read as an option in the next
      // round. After the step words[i - 1] is the word that lacked its value.
      const auto value = [&]() -> const std::string& {
        if (++i >= words.size()) throw std::invalid_argument("missing value after " + words[i - 1]);
        return words[i];
      };
      if (words[i] == "--capture") {
        args.capture = value();
      } else if (words[i] == "--seconds") {
        // std::stod throws on text that is no number, which ends in the usage message like other
        // bad arguments.
        args.seconds = std::stod(value());
      } else if (words[i] == "--rate") {
        args.rate_hz = std::stoi(value());
      } else if (words[i] == "--render") {
        // Two calls in this order take the channel list first and the output file second.
        args.render_channels = value();
        args.render_out = value();
      } else if (words[i] == "--repetition") {
        args.repetition = value();
      } else {
        // An unknown option lands here too and then fails the count of two below.
        positional.push_back(words[i]);
      }
    }
    // Runs inside the first try, so a failure here also prints the usage and gives status 2.
    if (!args.repetition.empty() && positional.empty()) return RepetitionOnly(args);
    if (positional.size() != 2) throw std::invalid_argument("need a score and a module");
    args.score = positional[0];
    args.module = positional[1];
  } catch (const std::exception& error) {
    std::cerr << "tune_figures: " << error.what() << "\n"
              << "usage: tune_figures SCORE MODULE [--capture FILE.wav] [--seconds S] [--rate HZ]\n"
                 "       tune_figures SCORE MODULE --render CHANNELS OUT.wav [--seconds S] [--rate HZ]\n"
                 "       tune_figures --repetition FILE [--seconds S]\n";
    return 2;
  }
  // A separate try, because the arguments were fine by now: errors from here give status 1 without
  // the usage text.
  try {
    return Figures(args);
  } catch (const std::exception& error) {
    std::cerr << "tune_figures: " << error.what() << "\n";
    return 1;
  }
}
