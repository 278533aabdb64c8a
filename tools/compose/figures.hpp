// SPDX-License-Identifier: GPL-2.0-or-later
// The figures of a capture of the tune, over one pass: whether its theme comes back, how
// loud its lead and its drums are, clicks at note ends, loudness and repetition.
#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio_stats.hpp"
#include "chroma.hpp"
#include "compose/score.hpp"
#include "module_render.hpp"
#include "tune_notes.hpp"

namespace check {

// The channels the figures listen to, from the roles of the instruments they play.
struct Voices {
  std::size_t lead = 0;       // the first channel of melody notes: it carries the tune
  std::set<int> lead_group;   // every melody channel (the lead and its echo)
  std::set<int> rest;         // everything else
  std::set<int> drums;        // the unpitched and the timpani
};

Voices FindVoices(const compose::Score& score, const PlayedTune& tune);

// Where the tune's rows begin in a render: the frame of each row's first tick.
std::vector<std::size_t> RowFrames(const ModuleRender& render);

// One place where the theme's opening comes back.
struct PhraseFind {
  std::string channel;
  double at_s = 0;         // from the pass's start
  int matched = 0, of = 0;  // notes
  double against_mix_lu = 0;  // the voice alone against the whole mix there
};

struct SectionLead {
  std::string section;
  double lead_share = 0;     // of its rows with the lead sounding
  double lead_minus_rest_lu = 0;  // momentary loudness where the lead sounds, powers averaged
  double repeated = 0;  // share of the 2 s stretches starting in it that come back
};

struct Click {
  std::string channel;
  double at_s = 0;  // in the capture
  double step = 0, own_step = 0;  // full scale = 1
};

struct Figures {
  double pass_from_s = 0, pass_to_s = 0;  // in the capture
  std::vector<PhraseFind> phrase;
  int phrase_after_first_minute = 0;
  double varied_keeps = 0;
  std::vector<double> varied_keeps_by_pattern;
  Repetition repetition;
  std::vector<SectionLead> sections;
  double drums_minus_mix_lu = 0;
  int note_ends = 0;
  std::vector<Click> clicks;
  double integrated_lufs = 0, range_lu = 0, true_peak_dbtp = 0;
};

struct FigureOptions {
  std::string theme = "theme";     // the section label of the theme
  std::string varied = "theme'";  // and of the varied theme
  double clear_within_lu = 6;      // a phrase in another voice is heard when that near the mix
};

// `capture` is the tune from its first row (its frame 0 is `render`'s frame 0); `render`
// is libxmp's of the whole module for as long. Renders the channel sets it needs itself.
Figures Measure(const compose::Score& score, const std::string& module_path, const Audio& capture,
                const ModuleRender& render, const FigureOptions& options);

}  // namespace check
