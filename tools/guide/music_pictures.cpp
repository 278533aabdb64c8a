// SPDX-License-Identifier: GPL-2.0-or-later
// The tune from its score, laid out by the composer's own arranger: the sections with the jump
// back, and a piano roll of the theme.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "compose/arrange.hpp"
#include "compose/score.hpp"
#include "pictures.hpp"
#include "svg.hpp"

namespace guide {

namespace {

// Reads the tune's score, has it arranged into a module and draws two SVG pictures from the pair:
// the order list as coloured blocks with the jump back, and the theme's notes as bars over time.
// The score supplies section labels, instrument kinds and the restart; the module supplies orders,
// pattern cells, channel names and tempo. Both drawings find an order by adding up the patterns of
// the score's sections, so the sections must follow the module's order list. The timings also go
// into the shared figures.
constexpr std::array<const char*, 12> kChannelColours = {"#c0392b", "#e67e22", "#2e86c1", "#17a589", "#7d3c98",
                                                         "#b7950b", "#1c2833", "#a04000", "#555", "#555",
                                                         "#555", "#555"};

// Binary mode hands the score's line ends to the parser as they stand; a file that cannot be
// opened throws with its path.
compose::Score ReadScore(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return compose::ParseScore(text.str());
}

void SaveStructure(const compose::Score& score, const compose::Module& module, double pattern_s,
                   const Places& places, Figures& figures) {
  const double orders = static_cast<double>(module.orders.size());
  Svg svg(860, 150);
  const PlotArea area{20, 40, 820, 40, 0, orders, 0, 1};
  svg.Text(20, 20, "\"" + score.title + "\": its sections in play order, one block a pattern of 64 rows (" +
                       Fixed(pattern_s, 2) + " s)", 12);
  constexpr std::array<const char*, 6> kFills = {"#d5d8dc", "#f5b7b1", "#aed6f1", "#f9e79f", "#d2b4de", "#a9dfbf"};
  // Runs on across sections: after sections of 2 and 4 patterns the third starts at order 6. The
  // blocks fill the plot exactly when the sections' patterns add up to module.orders.
  std::size_t order = 0;
  for (std::size_t s = 0; s < score.sections.size(); ++s) {
    const compose::Section& section = score.sections[s];
    const double x0 = area.X(static_cast<double>(order));
    for (const std::string& name : section.patterns) {
      svg.Rect(area.X(static_cast<double>(order)), area.top, area.width / orders, area.height, kFills[s % kFills.size()], "#fff");
      svg.Text(area.X(static_cast<double>(order) + 0.5), area.top + 25, name, 10, Anchor::Middle);
      ++order;
    }
    svg.Text((x0 + area.X(static_cast<double>(order))) / 2, area.top + 56, section.label, 11, Anchor::Middle);
    svg.Text((x0 + area.X(static_cast<double>(order))) / 2, area.top + 70,
             Fixed(pattern_s * static_cast<double>(section.patterns.size()), 1) + " s", 10, Anchor::Middle, "#666");
  }
  // A score that names no restart loops from the top. With 20 orders and restart 4, the loop
  // figure below covers 16 patterns.
  const int restart = score.restart.value_or(0);
  const double from = area.X(orders) - 4, to = area.X(restart) + 4, y = area.top - 6;
  svg.Line(from, area.top, from, y, "#c0392b", 1.5);
  svg.Line(from, y, to, y, "#c0392b", 1.5);
  svg.Line(to, y, to, area.top, "#c0392b", 1.5);
  svg.Text((from + to) / 2, y - 4, "the last row jumps back to order " + std::to_string(restart), 10, Anchor::Middle, "#c0392b");
  svg.Save((places.out / "tune-structure.svg").string());
  figures.Add("tune: seconds a pattern", Fixed(pattern_s, 2));
  figures.Add("tune: first pass (s)", Fixed(pattern_s * orders, 2));
  figures.Add("tune: loop from order " + std::to_string(restart) + " (s)", Fixed(pattern_s * (orders - restart), 2));
}

// Rows count from the start of the theme, end_row is the first row past the note, and octave 4
// with semitone 9 gives pitch 57.
struct Note {
  int channel, start_row, end_row, pitch;
};

void SaveThemeRoll(const compose::Score& score, const compose::Module& module, double row_s,
                   const Places& places, Figures& figures) {
  const std::set<std::string> kDrums = {"kick", "snare", "hat", "hiss"};
  std::size_t first_order = 0;
  const compose::Section* theme = nullptr;
  for (const compose::Section& section : score.sections) {
    if (section.label == "theme") { theme = &section; break; }
    first_order += section.patterns.size();
  }
  if (!theme) throw std::runtime_error("the score has no theme section");
  const int rows = static_cast<int>(theme->patterns.size()) * compose::kRowsPerPattern;

  std::vector<Note> notes;
  for (std::size_t ch = 0; ch < module.channels.size(); ++ch) {
    // The open note carries over pattern borders within a channel, so a note held from one pattern
    // into the next stays one bar.
    std::optional<Note> open;
    bool drums = false;
    for (int row = 0; row < rows; ++row) {
      // With 64 rows a pattern, theme row 70 is row 6 of the theme's second order; the order list
      // then names the pattern to read.
      const std::size_t order = first_order + static_cast<std::size_t>(row / compose::kRowsPerPattern);
      const compose::Cell& cell =
          module.patterns[module.orders[order]].rows[static_cast<std::size_t>(row % compose::kRowsPerPattern)][ch];
      // Instrument numbers count from 1 and 0 leaves the channel's instrument as it was, so drums
      // keeps its value until a cell names another one.
      if (cell.instrument > 0) drums = kDrums.count(score.instruments[static_cast<std::size_t>(cell.instrument - 1)].kind) > 0;
      const bool cut = cell.volume && *cell.volume == 0;
      // A new pitch or a volume of 0 ends the sounding note. This must come before the new note is
      // opened, or that note would be closed on its own first row.
      if ((cell.pitch || cut) && open) {
        open->end_row = row;
        notes.push_back(*open);
        open.reset();
      }
      if (cell.pitch && !drums) open = Note{static_cast<int>(ch), row, row, cell.pitch->octave * 12 + cell.pitch->semitone};
    }
    // A note still sounding at the end of the theme is drawn up to the last row.
    if (open) {
      open->end_row = rows;
      notes.push_back(*open);
    }
  }
  // The limits start crossed over so that the first note sets both. With no notes they stay
  // crossed and the loop over pitches draws nothing.
  int low = 127, high = 0;
  for (const Note& n : notes) low = std::min(low, n.pitch), high = std::max(high, n.pitch);
  const double seconds = rows * row_s;
  Svg svg(900, 520);
  const PlotArea area{56, 34, 700, 440, 0, seconds, low - 0.5, high + 0.5};
  svg.Text(56, 20, "The theme (orders " + std::to_string(first_order) + "-" +
                       std::to_string(first_order + theme->patterns.size() - 1) + ") as a piano roll, drums left out",
           12);
  constexpr std::array<const char*, 12> kNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int p = low; p <= high; ++p) {
    if (p % 12 == 2 || p % 12 == 9) {  // the D and A lines of D minor
      svg.Line(area.X(0), area.Y(p), area.X(seconds), area.Y(p), "#eee");
      svg.Text(area.left - 6, area.Y(p) + 4, std::string(kNames[static_cast<std::size_t>(p % 12)]) + std::to_string(p / 12), 10, Anchor::End);
    }
  }
  for (int r = 0; r <= rows; r += compose::kRowsPerPattern)
    svg.Line(area.X(r * row_s), area.top, area.X(r * row_s), area.top + area.height, "#bbb", 1, true);
  for (const Note& n : notes) {
    // A bar is 0.8 of a pitch high, which leaves a gap between neighbours, and at least one pixel
    // wide so that a short note stays visible.
    svg.Rect(area.X(n.start_row * row_s), area.Y(n.pitch + 0.4), std::max(1.0, area.X(n.end_row * row_s) - area.X(n.start_row * row_s)),
             area.Y(n.pitch - 0.4) - area.Y(n.pitch + 0.4), kChannelColours[static_cast<std::size_t>(n.channel) % kChannelColours.size()]);
  }
  svg.Rect(area.left, area.top, area.width, area.height, "none", "#444");
  // The small margin keeps the last label when rounding leaves the length a hair under a multiple
  // of 5.
  for (double t = 0; t <= seconds + 1e-9; t += 5) {
    svg.Text(area.X(t), area.top + area.height + 16, Number(t), 11, Anchor::Middle);
  }
  svg.Text(area.left + area.width / 2, area.top + area.height + 32, "seconds into the theme", 12, Anchor::Middle);
  // The set gives the legend one entry for each channel with a drawn note, in channel order; a
  // channel of drums alone gets none.
  std::set<int> shown;
  for (const Note& n : notes) shown.insert(n.channel);
  double y = area.top + 10;
  for (int ch : shown) {
    svg.Rect(770, y - 8, 12, 8, kChannelColours[static_cast<std::size_t>(ch) % kChannelColours.size()]);
    svg.Text(788, y, module.channels[static_cast<std::size_t>(ch)].name, 11);
    y += 16;
  }
  svg.Save((places.out / "theme-roll.svg").string());
  figures.Add("theme: notes drawn", std::to_string(notes.size()));
}

}  // namespace

void MakeMusicPictures(const Places& places, Figures& figures) {
  const compose::Score score = ReadScore(places.score);
  const compose::Module module = compose::Arrange(score);
  // A tick lasts 2.5 / bpm seconds and a row lasts speed ticks: speed 6 at 125 bpm gives 0.12 s a
  // row, or 7.68 s for 64 rows.
  const double row_s = 2.5 * module.speed / module.bpm;
  SaveStructure(score, module, row_s * compose::kRowsPerPattern, places, figures);
  SaveThemeRoll(score, module, row_s, places, figures);
}

}  // namespace guide
