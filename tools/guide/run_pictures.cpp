// SPDX-License-Identifier: GPL-2.0-or-later
// One run without sound, quit at 20 s into the scene: the DAC at every retrace, the backdrop
// under the quit fade, and the credits' glow.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "credits/credit_entries.hpp"
#include "pictures.hpp"
#include "platform/capture/png_writer.hpp"
#include "recorder.hpp"
#include "svg.hpp"

namespace guide {

namespace {

namespace vga = platform::vga;

// Plays the demo once, keeps the time, part name and DAC of each retrace, and draws the palette
// strips, the backdrop pictures and the credits' glow from that record alone. RecordRun fills the
// record through the host's retrace callback; the drawing functions then find their ranges by part
// name or by time. They count on the scene, the quit fade, the credits and the closing box all
// occurring, in that order.
struct Moment {
  double t_s;
  std::string part;
  vga::Dac dac;
  std::array<bool, credits::kCreditEntries + 1> credit_row_lit{};  // graphics text rows 1..6
};

struct RunRecord {
  std::vector<Moment> moments;
  // The pixels at the first graphics retrace of each part. SaveBackdrop dereferences both, so the
  // run has to reach both parts in graphics mode.
  std::optional<vga::GraphicsMemory> scene_start, quit_start;
  // Gives the index of the part's first retrace, or moments.size() when the part did not occur;
  // that value is not a valid index.
  std::size_t First(const std::string& part) const {
    for (std::size_t i = 0; i < moments.size(); ++i) if (moments[i].part == part) return i;
    return moments.size();
  }
  // Gives the first retrace at or after t_s, and the last one for a time past the end. The record
  // must hold at least one moment.
  std::size_t At(double t_s) const {
    for (std::size_t i = 0; i < moments.size(); ++i) if (moments[i].t_s >= t_s) return i;
    return moments.size() - 1;
  }
};

RunRecord RecordRun(const Places& places) {
  // The waits add up: 3 is typed at 1 s, 0 at 2 s and q at 22 s. The times 2.0 and 22.0 in
  // MakeRunPictures depend on this script.
  DemoRun run(places.data_folder, "+1 3 +1 0 +20 q");
  RunRecord record;
  // The callback holds a reference to the local record, which is sound because Run() has finished
  // before the record is returned.
  run.host.on_retrace = [&record](platform::Pc& pc) {
    Moment moment{Seconds(pc), pc.part().name, pc.vga().dac(), {}};
    const vga::Vga& screen = pc.vga();
    if (screen.mode() == vga::VideoMode::Graphics) {
      const vga::GraphicsMemory& pixels = screen.pixels();
      for (int row = 1; row <= credits::kCreditEntries; ++row) {
        const auto first = pixels.begin() + (row - 1) * 8 * vga::kGraphicsWidth;
        moment.credit_row_lit[row] = std::any_of(first, first + 8 * vga::kGraphicsWidth, [](auto p) { return p; });
      }
      if (moment.part == "the scene" && !record.scene_start) record.scene_start = pixels;
      if (moment.part == "the quit fade" && !record.quit_start) record.quit_start = pixels;
    }
    // The moment is moved from here, so the part name has to be compared before this line.
    record.moments.push_back(std::move(moment));
  };
  run.Run();
  return record;
}

// The 256 entries down, time across: `step` retraces a column, `column_width` pixels wide;
// the strip on top is white where an entry changed within the column's retraces.
void SavePaletteOverTime(const RunRecord& record, std::size_t first, std::size_t last, int step,
                         int column_width, const std::string& title, const std::string& path) {
  constexpr int kLeft = 32, kTop = 24, kStrip = 6, kRows = 256;
  // Rounds up so that leftover retraces get a column: 10 retraces at step 4 make 3 columns, the
  // last one covering 2. The indices are unsigned, so last must not be below first.
  const int columns = static_cast<int>((last - first + step - 1) / static_cast<std::size_t>(step));
  // A short range can be narrower than its title, so the canvas takes the wider of the two, at 8
  // pixels a character.
  Canvas canvas(std::max(kLeft + columns * column_width + 24, kLeft + 8 * static_cast<int>(title.size()) + 8), kTop + kStrip + 2 + kRows + 24, {24, 24, 32});
  const Colour label{200, 200, 200};
  canvas.Text(kLeft, 4, title, label);
  for (int entry : {0, 64, 128, 192, 255}) {
    canvas.Text(0, kTop + kStrip + 2 + entry - 4, Fixed(entry, 0), label);
  }
  // The first mark is the next whole second: a range that starts at 2.3 s gets its first label at
  // 3 s.
  double next_tick = static_cast<double>(static_cast<long long>(record.moments[first].t_s)) + 1;
  for (int c = 0; c < columns; ++c) {
    const std::size_t from = first + static_cast<std::size_t>(c * step);
    const std::size_t to = std::min(last, from + static_cast<std::size_t>(step));
    bool changed = false;
    // Each retrace is compared with the one before it, even across a column border, so no change
    // falls between two columns. Moment 0 has no predecessor, hence the lower limit of 1.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) changed |= record.moments[i].dac != record.moments[i - 1].dac;
    const int x = kLeft + c * column_width;
    canvas.Fill(x, kTop, column_width, kStrip, changed ? Colour{255, 255, 255} : Colour{60, 60, 70});
    for (int entry = 0; entry < kRows; ++entry) {
      // The colours come from the column's first retrace alone; a change later in the column shows
      // in the strip above and in the next column's colours.
      canvas.Fill(x, kTop + kStrip + 2 + entry, column_width, 1, FromDac(record.moments[from].dac[entry]));
    }
    if (record.moments[from].t_s >= next_tick) {
      const int y = kTop + kStrip + 2 + kRows;
      canvas.Fill(x, y, 1, 4, label);
      canvas.Text(x - 8, y + 6, Fixed(next_tick, 0) + "s", label);
      // More than 700 retraces, about 10 s at 70 a second, get a mark every 5 s so that the labels
      // do not run into each other.
      next_tick += columns * step > 700 ? 5 : 1;
    }
  }
  canvas.Save(path);
}

void SaveBackdrop(const RunRecord& record, const Places& places, Figures& figures) {
  const std::size_t scene = record.First("the scene");
  const platform::Result<void> written =
      platform::capture::WriteIndexedPng((places.out / "backdrop.png").string(), *record.scene_start, record.moments[scene].dac);
  if (!written) throw std::runtime_error(written.failure().reason);

  // The same picture, the same indices, under four moments of the quit fade.
  const std::size_t quit = record.First("the quit fade"), credits_start = record.First("the credits");
  Canvas canvas(2 * 320 + 8, 2 * (200 + 12) + 4, {24, 24, 32});
  for (int k = 0; k < 4; ++k) {
    // Spreads the four moments evenly from the first to the last retrace of the fade. With quit at
    // 1000 and the credits at 1091 they are 1000, 1030, 1060 and 1090. Multiplying before dividing
    // keeps the last one exact.
    const std::size_t i = quit + (credits_start - 1 - quit) * static_cast<std::size_t>(k) / 3;
    const int x = (k % 2) * 328, y = (k / 2) * 212;
    canvas.Text(x, y + 2, "t = " + Fixed(record.moments[i].t_s, 2) + " s", {200, 200, 200});
    canvas.Screen(x, y + 12, *record.quit_start, record.moments[i].dac);
  }
  canvas.Save((places.out / "backdrop-fade.png").string());

  // The indices along the rows just above and below the horizon, which both bands cross whole.
  Svg svg(700, 300);
  const PlotArea area{56, 30, 620, 220, 0, 320, 0, 56};
  svg.Text(56, 18, "Palette index of each pixel along row 99 (upper band) and row 101 (lower band)", 12);
  const std::array<std::pair<int, const char*>, 2> rows = {{{99, "#555"}, {101, "#3b6fb6"}}};
  for (auto [row, colour] : rows) {
    std::vector<std::pair<double, double>> points;
    for (int x = 0; x < vga::kGraphicsWidth; ++x) {
      const int index = (*record.scene_start)[static_cast<std::size_t>(row * vga::kGraphicsWidth + x)];
      // Two points a pixel draw each index as a flat step one pixel wide instead of a slope to the
      // next value.
      points.emplace_back(area.X(x), area.Y(index));
      points.emplace_back(area.X(x + 1), area.Y(index));
    }
    svg.Polyline(points, colour, 1.2);
  }
  area.Axes(svg, 40, 8, "x (pixels)", "");
  svg.Text(area.X(4), area.Y(52), "row 101: indices 33..48 (blue-grey ramp)", 11, Anchor::Start, "#3b6fb6");
  svg.Text(area.X(4), area.Y(10), "row 99: indices 16..31 (grey ramp)", 11, Anchor::Start, "#555");
  svg.Save((places.out / "backdrop-indices.svg").string());
  figures.Add("scene starts at (s)", Fixed(record.moments[scene].t_s, 2));
  figures.Add("quit fade from (s)", Fixed(record.moments[quit].t_s, 2));
  figures.Add("quit fade lasts (s)", Fixed(record.moments[credits_start].t_s - record.moments[quit].t_s, 2));
}

void SaveCreditsGlow(const RunRecord& record, const Places& places, Figures& figures) {
  const std::size_t first = record.First("the credits"), last = record.First("the closing box");
  const double t0 = record.moments[first].t_s, t1 = record.moments[last - 1].t_s;
  constexpr double kPanel = 62, kLeft = 56, kWidth = 620;
  Svg svg(kLeft + kWidth + 20, 40 + credits::kCreditEntries * kPanel + 40);
  svg.Text(kLeft, 18, "Brightness of each credit line's registers (mean level 0..63) during the credits", 12);
  for (int e = 1; e <= credits::kCreditEntries; ++e) {
    const auto& credit = credits::kCredits[static_cast<std::size_t>(e)];
    const PlotArea area{kLeft, 30 + (e - 1) * kPanel, kWidth, kPanel - 16, 0, t1 - t0, 0, 63};
    // Stays empty until the line's text row first holds a pixel; a line that is not printed gets
    // neither shading nor a figure.
    std::optional<double> lit_from;
    std::vector<std::pair<double, double>> curve;
    for (std::size_t i = first; i < last; ++i) {
      const Moment& m = record.moments[i];
      if (!lit_from && m.credit_row_lit[static_cast<std::size_t>(e)]) lit_from = m.t_s - t0;
      double sum = 0;
      // Averages the red level of registers 1 to the length of the text: levels 10, 20, 30 and 40
      // plot as 25. All lines read from register 1 up, so a panel's curve also moves while its own
      // line is not on the screen; the shading tells the two apart.
      for (std::size_t k = 1; k <= credit.text.size(); ++k) sum += m.dac[k].r;
      curve.emplace_back(area.X(m.t_s - t0), area.Y(sum / static_cast<double>(credit.text.size())));
    }
    if (lit_from) {
      // Shades from the first lit retrace to the right edge, and comes before the curve so that
      // the curve lies on top.
      svg.Rect(area.X(*lit_from), area.top, area.width - (area.X(*lit_from) - area.left), area.height, "#eef3ff");
      figures.Add("credit line " + std::to_string(e) + " printed at (s into the credits)", Fixed(*lit_from, 2));
    }
    svg.Polyline(curve, "#c0392b", 1.2);
    svg.Rect(area.left, area.top, area.width, area.height, "none", "#888");
    svg.Text(area.left + 4, area.top + 12, std::string(credit.text), 11);
    svg.Text(area.left - 6, area.top + 8, "63", 10, Anchor::End);
    svg.Text(area.left - 6, area.top + area.height, "0", 10, Anchor::End);
  }
  // One time axis serves all panels. Its height leaves out the last gap: with six entries it ends
  // at 30 + 6 * 62 - 16 = 386, the bottom edge of the sixth panel.
  const PlotArea axis{kLeft, 30, kWidth, credits::kCreditEntries * kPanel - 16, 0, t1 - t0, 0, 1};
  for (double x = 0; x <= t1 - t0; x += 2) {
    svg.Line(axis.X(x), axis.top + axis.height, axis.X(x), axis.top + axis.height + 4, "#444");
    svg.Text(axis.X(x), axis.top + axis.height + 16, Number(x), 11, Anchor::Middle);
  }
  svg.Text(kLeft + kWidth / 2, axis.top + axis.height + 32, "seconds into the credits (shaded: the line is on the screen)", 12, Anchor::Middle);
  svg.Save((places.out / "credits-glow.svg").string());
  // Measured to the first retrace of the closing box, one retrace later than the end of the
  // plotted curves.
  figures.Add("credits last (s)", Fixed(record.moments[last].t_s - t0, 2));
}

}  // namespace

// One recorded run feeds all the pictures, so their times agree with each other. The index ranges
// passed on are half open: last is the first retrace left out.
void MakeRunPictures(const Places& places, Figures& figures) {
  const RunRecord record = RecordRun(places);
  const std::size_t scene = record.First("the scene"), quit = record.First("the quit fade");
  const std::size_t credits_start = record.First("the credits"), closing = record.First("the closing box");
  // From the last answer to a second into the scene: the text fade, the black-out, the loading.
  const std::size_t setup_end = record.At(2.0);
  SavePaletteOverTime(record, setup_end, std::min(scene + 70, record.moments.size()), 1, 1,
                      "DAC: set-up fade, black-out, scene palette", (places.out / "palette-startup.png").string());
  SavePaletteOverTime(record, scene, quit, 4, 1, "DAC: the scene, 4 retraces a column",
                      (places.out / "palette-scene.png").string());
  // Takes 35 retraces, about half a second, on either side of the fade to show the palette before
  // and after it.
  SavePaletteOverTime(record, quit - 35, credits_start + 35, 1, 1, "DAC: the quit fade",
                      (places.out / "palette-quit.png").string());
  SavePaletteOverTime(record, credits_start, closing, 4, 1, "DAC: the credits, 4 retraces a column",
                      (places.out / "palette-credits.png").string());
  // Until q is typed at 22 s; the first fade steps run before the part's name changes.
  std::size_t changes_in_scene = 0;
  // Starts one past the scene's first retrace so that both sides of each comparison belong to the
  // scene; the step into the scene is not counted.
  for (std::size_t i = scene + 1; i < record.At(22.0); ++i) changes_in_scene += record.moments[i].dac != record.moments[i - 1].dac;
  figures.Add("retraces of the scene before q whose DAC changed", std::to_string(changes_in_scene));
  SaveBackdrop(record, places, figures);
  SaveCreditsGlow(record, places, figures);
  figures.Add("whole run without sound, quit at 20 s of scene, ends at (s)", Fixed(record.moments.back().t_s, 2));
}

}  // namespace guide
