// SPDX-License-Identifier: GPL-2.0-or-later
// check_module: loads a module with libxmp (or reads another player's WAV render), renders
// it and checks what the tune promises: channels, length before the loop, levels, no long
// silence and a seamless loop back to the order it restarts at.
//
//   check_module MODULE [--channels MIN MAX] [--duration MIN MAX] [--peak-below DB]
//                       [--rms MIN MAX] [--max-silence S]
//   check_module --wav FILE.wav [the same checks but --channels]
// --like MODULE compares the WAV's length and its loudness, second by second, with libxmp's
// render of MODULE.
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio_stats.hpp"
#include "checker.hpp"
#include "wav_reader.hpp"

namespace {

using check::Checker;

struct Limits {
  std::optional<std::pair<int, int>> channels;
  std::optional<std::pair<double, double>> duration_s;
  std::optional<double> peak_below_dbfs;
  std::optional<std::pair<double, double>> rms_dbfs;
  std::optional<double> max_silence_s;
};

std::string Range(double low, double high) {
  std::ostringstream out;
  out << low << ".." << high;
  return out.str();
}

void CheckAudio(Checker& checker, const check::Audio& audio, double song_s, const Limits& limits) {
  const check::Levels levels = check::Measure(audio);
  std::cout << std::fixed << std::setprecision(2) << "peak " << levels.peak_dbfs << " dBFS, rms "
            << levels.rms_dbfs << " dBFS, longest silence " << levels.longest_silence_s << " s\n";
  if (limits.duration_s) {
    checker.Expect(song_s >= limits.duration_s->first && song_s <= limits.duration_s->second,
                   "duration " + std::to_string(song_s) + " s in " + Range(limits.duration_s->first, limits.duration_s->second));
  }
  if (limits.peak_below_dbfs) {
    checker.Expect(levels.peak_dbfs < *limits.peak_below_dbfs, "peak below " + std::to_string(*limits.peak_below_dbfs) + " dBFS");
  }
  if (limits.rms_dbfs) {
    checker.Expect(levels.rms_dbfs >= limits.rms_dbfs->first && levels.rms_dbfs <= limits.rms_dbfs->second,
                   "rms in " + Range(limits.rms_dbfs->first, limits.rms_dbfs->second) + " dBFS");
  }
  if (limits.max_silence_s) {
    checker.Expect(levels.longest_silence_s <= *limits.max_silence_s,
                   "no silence longer than " + std::to_string(*limits.max_silence_s) + " s");
  }
}

using Context = std::unique_ptr<std::remove_pointer_t<xmp_context>, decltype(&xmp_free_context)>;

// The loop is seamless when the last order's pattern ends (row 63) on a jump back and no
// earlier row of it breaks off. Gives the order it jumps to.
std::optional<int> JumpAtEnd(const xmp_module& mod) {
  const int pattern = mod.xxo[mod.len - 1];
  const xmp_pattern& pat = *mod.xxp[pattern];
  std::optional<int> target;
  for (int channel = 0; channel < mod.chn; ++channel) {
    const xmp_track& track = *mod.xxt[pat.index[channel]];
    for (int row = 0; row < pat.rows && row < track.rows; ++row) {
      const xmp_event& e = track.event[row];
      for (auto [type, param] : {std::pair{e.fxt, e.fxp}, std::pair{e.f2t, e.f2p}}) {
        const bool jump = type == 0x0B, brk = type == 0x0D;
        if ((jump || brk) && row != pat.rows - 1) return std::nullopt;
        if (jump && row == pat.rows - 1 && param < mod.len - 1) target = param;
      }
    }
  }
  if (pat.rows != 64) return std::nullopt;
  return target;
}

struct Render {
  check::Audio audio{44100, 2, {}};
  double duration_s = 0;  // libxmp's length of the tune before it loops
  double loop_at_s = -1;  // where the rendering came round to the restart order
  int restart_order = 0;
  double restart_s = -1;  // where the restart order first played
};

// Loads the module and renders the tune and `extra_s` seconds past its loop point.
std::optional<Render> RenderModule(const std::string& path, double extra_s, Checker& checker,
                                   const Limits& limits) {
  Context context(xmp_create_context(), &xmp_free_context);
  if (xmp_load_module(context.get(), path.c_str()) != 0) {
    checker.Expect(false, "libxmp loads " + path);
    return std::nullopt;
  }
  xmp_module_info info{};
  xmp_get_module_info(context.get(), &info);
  const xmp_module& mod = *info.mod;
  Render render;
  render.duration_s = info.seq_data[0].duration / 1000.0;
  std::cout << path << ": " << mod.type << ", " << mod.chn << " channels, " << mod.pat << " patterns, "
            << mod.len << " orders, " << mod.smp << " samples, " << render.duration_s << " s\n";
  if (limits.channels) {
    checker.Expect(mod.chn >= limits.channels->first && mod.chn <= limits.channels->second,
                   "channels in " + Range(limits.channels->first, limits.channels->second));
  }
  const std::optional<int> target = JumpAtEnd(mod);
  checker.Expect(target.has_value(), "the last pattern ends on a jump back");
  render.restart_order = target.value_or(0);

  if (xmp_start_player(context.get(), render.audio.rate_hz, 0) != 0) {
    checker.Expect(false, "libxmp starts the player");
    return std::nullopt;
  }
  xmp_frame_info frame{};
  while (render.audio.Seconds() < render.duration_s + extra_s) {
    if (xmp_play_frame(context.get()) != 0) break;
    xmp_get_frame_info(context.get(), &frame);
    if (frame.loop_count > 0 && render.loop_at_s < 0) render.loop_at_s = render.audio.Seconds();
    if (frame.pos == render.restart_order && render.restart_s < 0) {
      render.restart_s = render.audio.Seconds();
    }
    const auto* pcm = static_cast<const std::int16_t*>(frame.buffer);
    for (int i = 0; i < frame.buffer_size / 2; ++i) render.audio.samples.push_back(static_cast<float>(pcm[i]) / 32768.0f);
  }
  xmp_end_player(context.get());
  xmp_release_module(context.get());
  return render;
}

int CheckModule(const std::string& path, const Limits& limits) {
  Checker checker;
  // Render a bar and more past the loop point, to hear the way round.
  const std::optional<Render> render = RenderModule(path, 6.0, checker, limits);
  if (!render) return 1;
  std::cout << "loop back to order " << render->restart_order << " (first at " << render->restart_s << " s) after "
            << render->loop_at_s << " s\n";
  checker.Expect(render->restart_s >= 0, "the restart order plays");
  checker.Expect(render->loop_at_s > 0 && std::abs(render->loop_at_s - render->duration_s) < 0.2,
                 "the tune loops where it ends");
  checker.Expect(check::WindowRmsDbfs(render->audio, render->loop_at_s - 0.5, 0.5) > -40 &&
                     check::WindowRmsDbfs(render->audio, render->loop_at_s, 0.5) > -40,
                 "sound runs on through the loop point");
  // Once the last notes before the loop have died away, the way round must sound as the
  // first pass did there: nothing held over, nothing missing. Tied strings carry on from
  // wherever their loop had got to, so the beating of their voices falls elsewhere: windows
  // of half a second even that out and still hear a note too many or too few.
  double worst_db = 0;
  for (double t = 2.0; t < 6.0; t += 0.5) {
    const double first = check::WindowRmsDbfs(render->audio, render->restart_s + t, 0.5);
    const double again = check::WindowRmsDbfs(render->audio, render->loop_at_s + t, 0.5);
    worst_db = std::max(worst_db, std::abs(first - again));
  }
  std::cout << "second time round, 2 to 6 s into order " << render->restart_order << ": within " << worst_db
            << " dB of the first\n";
  checker.Expect(worst_db < 1.0, "the way round sounds as the start did");
  CheckAudio(checker, render->audio, render->duration_s, limits);
  return checker.Failed() ? 1 : 0;
}

// Another player's render matches libxmp's when their loudness, second by second, follows
// the same course: the same notes at the same volumes, whatever each player's overall gain.
void CompareWithReference(Checker& checker, const check::Audio& audio, const std::string& module_path) {
  const std::optional<Render> reference = RenderModule(module_path, 0.0, checker, Limits{});
  if (!reference) return;
  const double length_s = std::floor(std::min(audio.Seconds(), reference->duration_s));
  std::vector<double> differences;
  for (double t = 0; t + 1 <= length_s; t += 1) {
    differences.push_back(check::WindowRmsDbfs(audio, t, 1) - check::WindowRmsDbfs(reference->audio, t, 1));
  }
  double offset = 0;
  for (double d : differences) offset += d;
  offset /= static_cast<double>(std::max<std::size_t>(1, differences.size()));
  double worst = 0, worst_at = 0;
  for (std::size_t i = 0; i < differences.size(); ++i) {
    if (std::abs(differences[i] - offset) > worst) {
      worst = std::abs(differences[i] - offset);
      worst_at = static_cast<double>(i);
    }
  }
  std::cout << "against libxmp: " << offset << " dB overall, second by second within " << worst
            << " dB (worst at " << worst_at << " s)\n";
  checker.Expect(worst < 2.0, "loudness follows libxmp's second by second within 2 dB");
  checker.Expect(std::abs(audio.Seconds() - reference->duration_s) < 0.35,
                 "as long as libxmp's tune, within 0.35 s");
}

int CheckWav(const std::string& path, const Limits& limits, const std::string& reference_module) {
  std::string error;
  const std::optional<check::Audio> audio = check::ReadWav(path, error);
  if (!audio) {
    std::cout << "  FAIL " << error << "\n";
    return 1;
  }
  std::cout << path << ": " << audio->rate_hz << " Hz, " << audio->channels << " channels, " << audio->Seconds() << " s\n";
  Checker checker;
  CheckAudio(checker, *audio, audio->Seconds(), limits);
  if (!reference_module.empty()) CompareWithReference(checker, *audio, reference_module);
  return checker.Failed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool wav = false;
  std::string path;
  std::string reference_module;
  Limits limits;
  auto number = [&](std::size_t& i) {
    if (++i >= args.size()) {
      std::cerr << "missing value after " << args[i - 1] << "\n";
      std::exit(2);
    }
    return std::strtod(args[i].c_str(), nullptr);
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--wav") {
      wav = true;
    } else if (args[i] == "--channels") {
      const double low = number(i);
      limits.channels = std::pair{static_cast<int>(low), static_cast<int>(number(i))};
    } else if (args[i] == "--duration") {
      const double low = number(i);
      limits.duration_s = std::pair{low, number(i)};
    } else if (args[i] == "--like") {
      if (++i >= args.size()) {
        std::cerr << "missing module after --like\n";
        return 2;
      }
      reference_module = args[i];
    } else if (args[i] == "--peak-below") {
      limits.peak_below_dbfs = number(i);
    } else if (args[i] == "--rms") {
      const double low = number(i);
      limits.rms_dbfs = std::pair{low, number(i)};
    } else if (args[i] == "--max-silence") {
      limits.max_silence_s = number(i);
    } else if (path.empty()) {
      path = args[i];
    } else {
      std::cerr << "unexpected argument " << args[i] << "\n";
      return 2;
    }
  }
  if (path.empty()) {
    std::cerr << "usage: check_module [--wav] FILE [--channels MIN MAX] [--duration MIN MAX]\n"
                 "       [--peak-below DB] [--rms MIN MAX] [--max-silence S]\n"
                 "       [--like MODULE]\n";
    return 2;
  }
  return wav ? CheckWav(path, limits, reference_module) : CheckModule(path, limits);
}
