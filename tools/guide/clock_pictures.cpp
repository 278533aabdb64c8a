// SPDX-License-Identifier: GPL-2.0-or-later
// One run at each CPU class, the same keys at the same virtual moments: when each part of the
// demo begins, and when each character of the first message line is typed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow/demo_state.hpp"
#include "flow/driver.hpp"
#include "pictures.hpp"
#include "platform/clock.hpp"
#include "recorder.hpp"
#include "svg.hpp"

namespace guide {

namespace {

namespace vga = platform::vga;

// Runs the demo once for each of four CPU answers and draws the runs as bars over a shared time
// axis. RunAtClass collects the moments, all in virtual time, from a hook called at each retrace,
// and measures the main loop in a second run of its own. MakeClockPictures needs all the runs
// before it draws, because the longest sets the axis; it also adds the numbers it shows to the
// figures.
struct ClassRun {
  std::string name;
  std::vector<std::pair<double, std::string>> parts;  // when each part began
  std::vector<double> typed;                          // when text row 1 changed in the scene
  double end_s = 0;
  double pass_ms = 0;  // one main-loop pass
};

// The two runs are separate because the first is driven by its key script to the end, while the
// second steps the main loop by hand.
ClassRun RunAtClass(const Places& places, int answer) {
  ClassRun result;
  {
    DemoRun run(places.data_folder, "+1 " + std::to_string(answer) + " +1 0 +20 q");
    // Starts all zero, so the first frame of the scene counts as a change only if its top lines
    // are not all zero.
    vga::GraphicsMemory last{};
    run.host.on_retrace = [&](platform::Pc& pc) {
      const std::string& part = pc.part().name;
      // Called at each retrace, but a part is noted only when its name differs from the last one,
      // so each entry is a beginning.
      if (result.parts.empty() || result.parts.back().second != part) result.parts.emplace_back(Seconds(pc), part);
      if (part == "the scene") {
        const vga::GraphicsMemory& now = std::as_const(pc.vga()).pixels();
        // Only the top 8 pixel lines, one row of 8x8 text, are compared; changes further down are
        // not taken for typing.
        if (!std::equal(now.begin(), now.begin() + 8 * vga::kGraphicsWidth, last.begin())) {
          result.typed.push_back(Seconds(pc));
          last = now;
        }
      }
      // Written anew at each retrace, so the name that stays is the one in force after the CPU
      // question was answered.
      result.name = platform::MachineName(pc.clock().machine());
    };
    run.Run();
    result.end_s = Seconds(run.pc);
  }
  {  // the main loop's own pace, pass by pass
    // The same answers without the q: this run ends after a fixed count of passes.
    DemoRun run(places.data_folder, "+1 " + std::to_string(answer) + " +1 0");
    display::Display screen(run.pc);
    const auto state = std::make_unique<flow::DemoState>();
    flow::StartUp(screen, run.kit, *state);
    // Read after StartUp, so that the set-up time does not enter the average.
    const double start = Seconds(run.pc);
    constexpr int kPasses = 5'000;
    for (int i = 0; i < kPasses; ++i) flow::MainLoopPass(screen, *state);
    // The mean over all passes: 10 virtual seconds for the 5000 would give 2 ms.
    result.pass_ms = (Seconds(run.pc) - start) * 1000 / kPasses;
  }
  return result;
}

}  // namespace

void MakeClockPictures(const Places& places, Figures& figures) {
  std::vector<ClassRun> runs;
  // runs[i] belongs to answer i + 1.
  for (int answer = 1; answer <= 4; ++answer) runs.push_back(RunAtClass(places, answer));
  double longest = 0;
  for (const ClassRun& r : runs) longest = std::max(longest, r.end_s);

  // Matched by name with the parts recorded; a part not listed here is drawn in plain grey.
  const std::array<std::pair<const char*, const char*>, 5> kParts = {{{"the set-up questions", "#d5d8dc"},
                                                                      {"the scene", "#aed6f1"},
                                                                      {"the quit fade", "#f5b7b1"},
                                                                      {"the credits", "#f9e79f"},
                                                                      {"the closing box", "#a9dfbf"}}};
  constexpr double kRow = 56;
  Svg svg(900, 80 + kRow * 4 + 60);
  // The axis ends at the next multiple of 5 s, so a longest run of 27.3 s gives 30.
  const PlotArea area{70, 50, 800, kRow * 4, 0, std::ceil(longest / 5) * 5, 0, 4};
  svg.Text(70, 20, "One run at each CPU class: answers at 1 s and 2 s, q 20 s later; ticks: text row 1 changed", 12);
  double x = 70;
  for (auto [name, fill] : kParts) {
    svg.Rect(x, 28, 10, 10, fill);
    svg.Text(x + 14, 37, name, 10.5);
    x += 150;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const ClassRun& r = runs[i];
    // Each row is 56 high: the bar starts 8 down and is 34 tall, which leaves 14 below it for the
    // ticks.
    const double top = area.top + kRow * static_cast<double>(i) + 8, h = kRow - 22;
    svg.Text(area.left - 8, top + h / 2 + 4, r.name, 12, Anchor::End);
    for (std::size_t p = 0; p < r.parts.size(); ++p) {
      // A part lasts until the next begins, the last one until the run ends.
      const double from = r.parts[p].first, to = p + 1 < r.parts.size() ? r.parts[p + 1].first : r.end_s;
      const char* fill = "#eee";
      for (auto [name, colour] : kParts) if (r.parts[p].second == name) fill = colour;
      svg.Rect(area.X(from), top, area.X(to) - area.X(from), h, fill);
      figures.Add(r.name + ": " + r.parts[p].second + " from (s)", Fixed(from, 2));
    }
    for (double t : r.typed) svg.Line(area.X(t), top + h, area.X(t), top + h + 6, "#222");
    std::string note = "pass " + Fixed(r.pass_ms, 2) + " ms";
    if (r.typed.size() >= 3) {  // the median gap: the gaps of a line's hold and erase are few
      std::vector<double> gaps;
      for (std::size_t k = 1; k < r.typed.size(); ++k) gaps.push_back(r.typed[k] - r.typed[k - 1]);
      // Puts the median in place without a full sort. For gaps of 0.1, 0.1 and 2.0 it gives 0.1,
      // where the mean would be over 0.7.
      std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
      note += ", a character every " + Fixed(gaps[gaps.size() / 2], 2) + " s";
      figures.Add(r.name + ": a character typed every (s)", Fixed(gaps[gaps.size() / 2], 3));
    }
    // The note starts with the second part, where there is one, to stay clear of the set-up
    // stretch.
    svg.Text(area.X(r.parts.size() > 1 ? r.parts[1].first : 0) + 4, top + 14, note, 10.5);
    figures.Add(r.name + ": main-loop pass (ms)", Fixed(r.pass_ms, 3));
    figures.Add(r.name + ": run ends at (s)", Fixed(r.end_s, 2));
  }
  // Steps of 5 s meet the axis end exactly, since that was rounded up to a multiple of 5.
  for (double t = 0; t <= area.x_max + 1e-9; t += 5) {
    svg.Line(area.X(t), area.top + area.height, area.X(t), area.top + area.height + 4, "#444");
    svg.Text(area.X(t), area.top + area.height + 16, Number(t), 11, Anchor::Middle);
  }
  svg.Text(area.left + area.width / 2, area.top + area.height + 34, "virtual seconds (70 retraces each)", 12, Anchor::Middle);
  svg.Save((places.out / "clock-timeline.svg").string());
}

}  // namespace guide
