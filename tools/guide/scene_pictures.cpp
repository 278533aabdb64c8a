// SPDX-License-Identifier: GPL-2.0-or-later
// The scene pass by pass, through the driver's own start-up and main-loop pass: one drop
// pair's rows, the pile after ten minutes, and the first message line as it is typed.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "canvas.hpp"
#include "flow/demo_state.hpp"
#include "flow/driver.hpp"
#include "pictures.hpp"
#include "platform/capture/png_writer.hpp"
#include "recorder.hpp"
#include "svg.hpp"

namespace guide {

namespace {

namespace vga = platform::vga;

// Drives the demo by hand, calling its start-up once and then its main-loop pass until ten minutes
// of virtual time have gone by, so that the demo's state can be read between passes. A single loop
// collects the positions of drop pair 1, the row sums of all pairs and the screen after each typed
// change. The plot, the typewriter strips and the picture of the pile are made after the loop, the
// last from the screen as it then stands.
constexpr int kTypedRows = 8;          // text row 1
constexpr int kReflectionTop = 176;    // under the bottom rule
constexpr int kReflectionRows = 11;

struct DropSample {
  double t_s;
  int fall_y, rise_y;
};

// Keeps the whole screen with the DAC of the same moment, so that each strip is drawn in the
// colours shown at that time.
struct TypedStep {
  double t_s;
  vga::GraphicsMemory pixels;
  vga::Dac dac;
};

// Compares the full width of rows y0 to y0 + rows - 1; a change elsewhere on the screen does not
// count.
bool RowsDiffer(const vga::GraphicsMemory& a, const vga::GraphicsMemory& b, int y0, int rows) {
  const auto from = static_cast<std::ptrdiff_t>(y0 * vga::kGraphicsWidth);
  const auto to = from + rows * vga::kGraphicsWidth;
  return !std::equal(a.begin() + from, a.begin() + to, b.begin() + from);
}

void SaveDropPlot(const std::vector<DropSample>& samples, const Places& places) {
  constexpr double kSeconds = 12;
  Svg svg(700, 330);
  // Screen row 0 is at the top, so Y(100) - Y(40) is a positive height in the rectangles below.
  const PlotArea area{56, 30, 620, 250, 0, kSeconds, 0, 199, true};
  svg.Text(56, 18, "Drop pair 1: the falling drop's row and the rising drop's row (screen rows, 0 at the top)", 12);
  // The backdrop's bands and rules, as the scene draws them.
  svg.Rect(area.X(0), area.Y(40), area.width, area.Y(100) - area.Y(40), "#eeeeee");
  svg.Rect(area.X(0), area.Y(100), area.width, area.Y(142) - area.Y(100), "#e3e9f2");
  // Two rows mirrored here add up to 2 * 91.5 = 183, as the rules at 8 and 175 do.
  svg.Line(area.X(0), area.Y(91.5), area.X(kSeconds), area.Y(91.5), "#777", 1, true);
  svg.Text(area.X(kSeconds) - 4, area.Y(91.5) - 4, "mirror line y = 91.5", 11, Anchor::End, "#555");
  for (double y : {8.0, 175.0}) svg.Line(area.X(0), area.Y(y), area.X(kSeconds), area.Y(y), "#999");
  std::vector<std::pair<double, double>> fall, rise;
  // Needs at least one sample; the first pass in MakeScenePictures supplies it.
  const double t0 = samples.front().t_s;
  for (const DropSample& s : samples) {
    if (s.t_s - t0 > kSeconds) break;
    fall.emplace_back(area.X(s.t_s - t0), area.Y(s.fall_y));
    rise.emplace_back(area.X(s.t_s - t0), area.Y(s.rise_y));
  }
  svg.Polyline(fall, "#222", 1.2);
  svg.Polyline(rise, "#3b6fb6", 1.2);
  area.Axes(svg, 1, 25, "seconds into the scene", "");
  svg.Text(area.X(0.1), area.Y(20), "falling (colour 15)", 11, Anchor::Start, "#222");
  svg.Text(area.X(0.1), area.Y(168), "rising (colour 45)", 11, Anchor::Start, "#3b6fb6");
  svg.Save((places.out / "drops-pair.svg").string());
}

void SaveTypewriter(const std::vector<TypedStep>& steps, const Places& places) {
  // A strip is 8 + 2 + 11 + 5 = 26 pixels high: the typed row, a gap, its reflection and the space
  // before the next strip.
  constexpr int kStrip = kTypedRows + 2 + kReflectionRows + 5, kLabel = 80;
  Canvas canvas(kLabel + vga::kGraphicsWidth, static_cast<int>(steps.size()) * kStrip, {24, 24, 32});
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int y = static_cast<int>(i) * kStrip;
    canvas.Text(0, y + 7, Fixed(steps[i].t_s, 2) + "s", {200, 200, 200});
    canvas.Screen(kLabel, y, steps[i].pixels, steps[i].dac, 0, kTypedRows);
    canvas.Screen(kLabel, y + kTypedRows + 2, steps[i].pixels, steps[i].dac, kReflectionTop,
                  kReflectionTop + kReflectionRows);
  }
  canvas.Save((places.out / "typewriter.png").string());
}

}  // namespace

void MakeScenePictures(const Places& places, Figures& figures) {
  // The script has no quit key; the loop below ends by the clock.
  DemoRun run(places.data_folder, "+1 3 +1 0");
  display::Display screen(run.pc);
  const auto state = std::make_unique<flow::DemoState>();
  flow::StartUp(screen, run.kit, *state);
  // Taken after the start-up, so the times below count from the scene and leave out the set-up.
  const double scene_start = Seconds(run.pc);

  std::vector<DropSample> pair;
  std::set<int> mirror_sums;
  std::vector<TypedStep> typed;
  vga::GraphicsMemory last = run.pc.vga().pixels();
  long passes = 0;
  const scene::TypewriterState& typewriter = state->typewriter;
  bool first_line_done = false;
  while (Seconds(run.pc) - scene_start < 600) {
    flow::MainLoopPass(screen, *state);
    ++passes;
    const double t = Seconds(run.pc) - scene_start;
    // Only where the pair moves: a step in the plot stays a step.
    if (t < 12 && (pair.empty() || pair.back().fall_y != state->drops.FallY[1])) {
      // Repeats the old rows at the new time before adding the new ones. A move from row 20 to 21
      // at 1.2 s gives (1.2, 20) and (1.2, 21), an upright edge instead of a slope.
      if (!pair.empty()) pair.push_back({t, pair.back().fall_y, pair.back().rise_y});
      pair.push_back({t, state->drops.FallY[1], state->drops.RiseY[1]});
    }
    // Pairs count from 1. The set keeps each different sum once, so pairs that mirror about one
    // line in every pass leave a single number.
    for (int k = 1; k <= scene::kDropPairs; ++k) mirror_sums.insert(state->drops.FallY[k] + state->drops.RiseY[k]);
    if (!first_line_done) {
      const vga::GraphicsMemory& now = std::as_const(run.pc.vga()).pixels();
      if (RowsDiffer(now, last, 0, kTypedRows) || RowsDiffer(now, last, kReflectionTop, kReflectionRows)) {
        typed.push_back({t, now, run.pc.vga().dac()});
        last = now;
      }
      // Checked after the comparison, so the pass that moves on to the next line is still compared
      // before the capture stops.
      first_line_done = typewriter.CurrentLine > 1;
    }
    // A mean over the first 20,000 passes: if they take 140 s, a pass is 7 ms.
    if (passes == 20'000) figures.Add("a scene pass at P60 (ms)", Fixed(t * 1000 / 20'000, 3));
  }
  SaveDropPlot(pair, places);
  SaveTypewriter(typed, places);
  const platform::Result<void> written =
      platform::capture::WriteIndexedPng((places.out / "drops-pile.png").string(), std::as_const(run.pc.vga()).pixels(),
                                         run.pc.vga().dac());
  if (!written) throw std::runtime_error(written.failure().reason);
  std::string sums;
  for (int s : mirror_sums) sums += (sums.empty() ? "" : " ") + std::to_string(s);
  figures.Add("falling row + rising row of every pair, every pass", sums);
  figures.Add("first message line: screen changes on rows 1-8 and 177-187", std::to_string(typed.size()));
  // A span needs two changes; with none, front() and back() would have nothing to refer to.
  if (typed.size() >= 2)
    figures.Add("first message line: first to last change (s)", Fixed(typed.back().t_s - typed.front().t_s, 2));
}

}  // namespace guide
