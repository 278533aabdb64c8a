// SPDX-License-Identifier: GPL-2.0-or-later
#include "figures.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "compose/clash_check.hpp"
#include "loudness.hpp"

namespace check {
namespace {

using compose::kRowsPerPattern;

// Compares a capture of a tune with its score and with renders of the module to produce figures on
// theme, repetition, balance, note ends and loudness. Measure takes the order sequence from the
// render's ticks, follows the score along it, and maps tune rows to audio frames, which lets
// musical positions be looked up in sound. Solo and group renders separate the voices, while
// repetition and final loudness are taken from the capture itself. The section, phrase and
// loudness figures cover the first pass, up to the jump back; note ends are looked at over all the
// rows rendered.
constexpr int kPhraseRows = 32;        // the theme's opening: two bars of lead
constexpr double kPhraseShare = 0.75;  // of its notes, to be heard as the phrase
constexpr double kClickFloor = 0.001;  // -60 dBFS: a smaller step is not heard
constexpr double kOwnStep_s = 0.01;    // the stretch of a note before its end whose steps are its own

// Uses the rate and duration of `like`, so that frame numbers and times mean the same in each
// render. A failed render becomes an exception, which ends the whole measurement.
ModuleRender RenderOf(const std::string& path, const Audio& like, const std::set<int>& channels) {
  std::string error;
  std::optional<ModuleRender> render = RenderModule(path, like.rate_hz, like.Seconds(), channels, error);
  if (!render) throw std::runtime_error(error);
  return std::move(*render);
}

double LoudnessOf(const Audio& audio, double from_s, double to_s) {
  return MeasureLoudness(audio, from_s, to_s).integrated_lufs;
}

// The largest step between neighbouring frames, in either channel, over [first, last).
double LargestStep(const Audio& audio, std::size_t first, std::size_t last) {
  // Each frame is compared with the one before it, so the scan can't start below frame 1. The
  // caller must keep `last` within the audio, as nothing here checks it.
  const auto channels = static_cast<std::size_t>(audio.channels);
  double step = 0;
  for (std::size_t frame = std::max<std::size_t>(first, 1); frame < last; ++frame) {
    for (std::size_t c = 0; c < channels; ++c) {
      step = std::max(step, double{std::abs(audio.samples[frame * channels + c] - audio.samples[(frame - 1) * channels + c])});
    }
  }
  return step;
}

// The end row is exclusive: it is the first row after the pass.
struct Pass {
  int first_row = 0, end_row = 0;  // rows of the tune
};

// The first pass: from the tune's start to where it jumps back.
Pass FindPass(const PlayedTune& tune) {
  // Order numbers rise until the tune loops. With orders 0, 1, 2, 3, 2, 3 the walk stops at
  // position 4, so the pass is four patterns long.
  Pass pass;
  std::size_t position = 1;
  while (position < tune.orders.size() && tune.orders[position] > tune.orders[position - 1]) ++position;
  pass.end_row = static_cast<int>(position) * kRowsPerPattern;
  return pass;
}

// The first and last row of each order of the pass that a section label covers.
std::pair<int, int> SectionRows(const PlayedTune& tune, const Pass& pass, const std::string& label) {
  // The returned end is exclusive. A label that comes back later in the pass widens the range over
  // everything between, as only the first and the last match are kept.
  int first = -1, last = -1;
  for (int row = pass.first_row; row < pass.end_row; row += kRowsPerPattern) {
    const auto order = static_cast<std::size_t>(tune.orders[static_cast<std::size_t>(row / kRowsPerPattern)]);
    if (order < tune.section_of_order.size() && tune.section_of_order[order] == label) {
      if (first < 0) first = row;
      last = row + kRowsPerPattern;
    }
  }
  if (first < 0) throw std::runtime_error("the pass has no section '" + label + "'");
  return {first, last};
}

}  // namespace

// Sorts channels by the instrument of their first note; later instrument changes don't count, and
// channels without notes join no group. All melody channels form the lead group, but the lead
// itself is the lowest-numbered one. The drums overlap the other groups: a channel without a role
// is in both `rest` and `drums`.
Voices FindVoices(const compose::Score& score, const PlayedTune& tune) {
  Voices voices;
  bool lead_found = false;
  for (std::size_t channel = 0; channel < tune.notes.size(); ++channel) {
    const auto& line = tune.notes[channel];
    if (line.empty()) continue;
    const compose::Role role = compose::RoleOf(score.instruments[static_cast<std::size_t>(line.front().instrument - 1)]);
    const auto number = static_cast<int>(channel);
    if (role == compose::Role::Melody) {
      voices.lead_group.insert(number);
      if (!lead_found) voices.lead = channel;
      lead_found = true;
    } else {
      voices.rest.insert(number);
    }
    const std::string& kind = score.instruments[static_cast<std::size_t>(line.front().instrument - 1)].kind;
    if (role == compose::Role::None || kind == "timpani") voices.drums.insert(number);
  }
  if (!lead_found) throw std::runtime_error("no channel plays a melody instrument");
  return voices;
}

std::vector<std::size_t> RowFrames(const ModuleRender& render) {
  // Every order starts at row 0: the tune breaks to no other row.
  std::vector<std::size_t> frames;
  // Becomes 0 at the first row 0, so ticks before it are ignored.
  int position = -1;
  for (const Tick& tick : render.ticks) {
    // Only a row's first tick marks where the row starts.
    if (tick.tick != 0) continue;
    if (tick.row == 0) ++position;
    if (position >= 0) frames.push_back(tick.frame);
    // The index in the result must equal the row of the tune, because Measure looks rows up by it.
    // In the second order (position 1), row 3 must be entry kRowsPerPattern + 4; a pattern left
    // early breaks this count and throws.
    if (position >= 0 && frames.size() != static_cast<std::size_t>(position * kRowsPerPattern + tick.row + 1)) {
      throw std::runtime_error("the tune skips rows: the figures follow whole patterns only");
    }
  }
  return frames;
}

Figures Measure(const compose::Score& score, const std::string& module_path, const Audio& capture,
                const ModuleRender& render, const FigureOptions& options) {
  // The orders come from what the render played, so jumps and loops are already resolved.
  std::vector<int> orders;
  for (const Tick& tick : render.ticks) {
    if (tick.tick == 0 && tick.row == 0) orders.push_back(tick.order);
  }
  const PlayedTune tune = Follow(score, orders);
  const Voices voices = FindVoices(score, tune);
  std::vector<std::size_t> row_frames = RowFrames(render);
  const double rate = capture.rate_hz;
  // Row starts are frame numbers of the render divided by the capture's rate, so both must share
  // one rate. Rows past the end of the render map to the end of the capture.
  const auto seconds_at = [&](int row) {
    return row < static_cast<int>(row_frames.size()) ? static_cast<double>(row_frames[static_cast<std::size_t>(row)]) / rate
                                                     : capture.Seconds();
  };
  const Pass pass = FindPass(tune);
  Figures figures;
  figures.pass_from_s = seconds_at(pass.first_row);
  figures.pass_to_s = std::min(capture.Seconds(), seconds_at(pass.end_row));

  // Every channel alone, and the groups.
  std::vector<ModuleRender> alone;
  // One render per channel, including silent ones, so that `alone` can be indexed by channel
  // number further down.
  for (std::size_t channel = 0; channel < tune.notes.size(); ++channel) {
    alone.push_back(RenderOf(module_path, capture, {static_cast<int>(channel)}));
  }
  const ModuleRender lead = RenderOf(module_path, capture, voices.lead_group);
  const ModuleRender rest = RenderOf(module_path, capture, voices.rest);
  const ModuleRender drums = RenderOf(module_path, capture, voices.drums);

  // The theme's opening phrase, wherever a voice plays it clearly in the pass.
  const int theme_row = SectionRows(tune, pass, options.theme).first;
  // The lead's own notes at the start of the theme are the pattern to search for, so the search
  // follows the score if the theme is rewritten.
  const std::vector<PhraseNote> phrase = PhraseAt(tune, voices.lead, theme_row, kPhraseRows);
  for (const Occurrence& found : FindPhrase(tune, phrase, kPhraseShare)) {
    // An occurrence must lie wholly inside the pass; one that runs over the jump back is dropped.
    if (found.row < pass.first_row || found.row + kPhraseRows > pass.end_row) continue;
    const double from_s = seconds_at(found.row), to_s = seconds_at(found.row + kPhraseRows);
    if (to_s > capture.Seconds()) continue;
    // The channel alone minus the full mix, over the same seconds: -20 LUFS against -14 LUFS gives
    // -6. With a limit of 8 LU that is clear enough, with a limit of 5 LU it is left out.
    const double against = LoudnessOf(alone[found.channel].audio, from_s, to_s) - LoudnessOf(render.audio, from_s, to_s);
    if (against < -options.clear_within_lu) continue;
    figures.phrase.push_back(PhraseFind{tune.module.channels[found.channel].name, from_s - figures.pass_from_s,
                                        found.matched, static_cast<int>(phrase.size()), against});
    // Counted from the start of the pass, not of the capture.
    if (from_s - figures.pass_from_s >= 60) ++figures.phrase_after_first_minute;
  }

  // The varied theme against the theme, beat for beat, in the lead.
  const auto [theme_from, theme_to] = SectionRows(tune, pass, options.theme);
  const auto [varied_from, varied_to] = SectionRows(tune, pass, options.varied);
  // Sections of unequal length are compared over the shorter one, so neither is read past its end.
  const int compared = std::min(theme_to - theme_from, varied_to - varied_from);
  figures.varied_keeps = KeptPitchClasses(BeatPitchClasses(tune, voices.lead, theme_from, compared),
                                          BeatPitchClasses(tune, voices.lead, varied_from, compared));
  for (int at = 0; at < compared; at += kRowsPerPattern) {
    figures.varied_keeps_by_pattern.push_back(
        KeptPitchClasses(BeatPitchClasses(tune, voices.lead, theme_from + at, kRowsPerPattern),
                         BeatPitchClasses(tune, voices.lead, varied_from + at, kRowsPerPattern)));
  }

  // Two-second stretches of 0.25 s chroma frames that come back at least 4 s away.
  figures.repetition = FindRepetition(ChromaFrames(capture, figures.pass_from_s, figures.pass_to_s, 0.25), 8, 16, 0.9);

  // The lead against the rest, section by section, where the lead sounds.
  const std::vector<double> lead_m = MomentaryLufs(lead.audio, figures.pass_from_s, figures.pass_to_s);
  // Lead and rest are measured over the same span, so that equal indices stand for the same
  // moment.
  const std::vector<double> rest_m = MomentaryLufs(rest.audio, figures.pass_from_s, figures.pass_to_s);
  // One flag per row of the tune; a note's end row is left unset, because the note has stopped by
  // then.
  std::vector<bool> lead_sounds(static_cast<std::size_t>(tune.Rows()));
  for (const PlayedNote& note : tune.notes[voices.lead]) {
    for (int row = note.start; row < note.end; ++row) lead_sounds[static_cast<std::size_t>(row)] = true;
  }
  // Finds the last row that starts at or before the time. With starts at frames 0, 1000 and 2000,
  // frame 1500 finds the third entry and gives row 1. A time before the first start gives -1,
  // which the range checks below reject.
  const auto row_at = [&](double s) {
    const auto frame = static_cast<std::size_t>(s * rate);
    const auto next = std::upper_bound(row_frames.begin(), row_frames.end(), frame);
    return static_cast<int>(next - row_frames.begin()) - 1;
  };
  for (int row = pass.first_row; row < pass.end_row; row += kRowsPerPattern) {
    if (seconds_at(row) >= figures.pass_to_s) break;
    const std::string& label = tune.section_of_order[static_cast<std::size_t>(tune.orders[static_cast<std::size_t>(row / kRowsPerPattern)])];
    // Neighbouring orders with the same label share one entry, so a section of several patterns is
    // listed once.
    if (figures.sections.empty() || figures.sections.back().section != label) figures.sections.push_back(SectionLead{label});
  }
  for (SectionLead& section : figures.sections) {
    const auto [from, to] = SectionRows(tune, pass, section.section);
    int sounding = 0;
    for (int row = from; row < to; ++row) sounding += lead_sounds[static_cast<std::size_t>(row)];
    section.lead_share = static_cast<double>(sounding) / (to - from);
    std::vector<double> lead_blocks, rest_blocks;
    for (std::size_t i = 0; i < std::min(lead_m.size(), rest_m.size()); ++i) {
      // The block's middle: its 400 ms end 0.2 s after it.
      const double middle_s = figures.pass_from_s + static_cast<double>(i + 1) * 0.1 - 0.2;
      const int row = row_at(middle_s);
      // Moments where the lead rests are left out of both lists, so the two means cover the same
      // blocks and pauses don't lower the lead's level.
      if (row < from || row >= to || !lead_sounds[static_cast<std::size_t>(row)]) continue;
      lead_blocks.push_back(lead_m[i]);
      rest_blocks.push_back(rest_m[i]);
    }
    section.lead_minus_rest_lu = PowerMeanLufs(lead_blocks) - PowerMeanLufs(rest_blocks);
    int stretches = 0, repeated = 0;
    for (std::size_t i = 0; i < figures.repetition.matches.size(); ++i) {
      // Stretch i starts at chroma frame i, so the 0.25 here must stay equal to the frame length
      // given to ChromaFrames. A two-second stretch belongs to the section it starts in, even if
      // it runs into the next.
      const int row = row_at(figures.pass_from_s + 0.25 * static_cast<double>(i));
      if (row < from || row >= to) continue;
      ++stretches;
      repeated += figures.repetition.matches[i];
    }
    section.repeated = stretches ? static_cast<double>(repeated) / stretches : 0.0;
  }

  // Taken over the whole pass, pauses in the drums included, unlike the lead's balance above.
  figures.drums_minus_mix_lu = LoudnessOf(drums.audio, figures.pass_from_s, figures.pass_to_s) -
                               LoudnessOf(render.audio, figures.pass_from_s, figures.pass_to_s);

  // Note ends, each channel alone: the step where a note stops against its own last steps.
  const auto own_frames = static_cast<std::size_t>(kOwnStep_s * rate);
  for (std::size_t channel = 0; channel < tune.notes.size(); ++channel) {
    const auto& line = tune.notes[channel];
    const Audio& audio = alone[channel].audio;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const int end = line[i].end;
      // Ends on the last known row or beyond are skipped, and so are notes cut only by the end of
      // the tune.
      if (end >= static_cast<int>(row_frames.size()) - 1) continue;
      if (i + 1 < line.size() && line[i + 1].start == end && line[i + 1].tied) continue;  // no end: it glides on
      const std::size_t at = row_frames[static_cast<std::size_t>(end)];
      // There must be room for the note's own stretch plus one earlier frame to compare with.
      // Halving the sample count gives frames for two channels.
      if (at < own_frames + 1 || at + 1 >= audio.samples.size() / 2) continue;
      ++figures.note_ends;
      // The range holds one frame, so this is the single step from the frame before the end into
      // the end itself. The next range stops just short of it, which keeps the step out of its own
      // yardstick.
      const double step = LargestStep(audio, at, at + 1);
      const double own = LargestStep(audio, at - own_frames, at);
      // A step of 0.02 after own steps of 0.005 is a click; after own steps of 0.03 it is hidden
      // by the waveform. A step of 0.0008 is below the floor even after silence.
      if (step > std::max(own, kClickFloor)) {
        // The time counts from the start of the audio, while the phrase times above count from the
        // start of the pass.
        figures.clicks.push_back(Click{tune.module.channels[channel].name, static_cast<double>(at) / rate, step, own});
      }
    }
  }

  // The final loudness figures describe the capture, not the render used for the balances.
  const Loudness loudness = MeasureLoudness(capture, figures.pass_from_s, figures.pass_to_s);
  figures.integrated_lufs = loudness.integrated_lufs;
  figures.range_lu = loudness.range_lu;
  figures.true_peak_dbtp = loudness.true_peak_dbtp;
  return figures;
}

}  // namespace check
