// SPDX-License-Identifier: GPL-2.0-or-later
#include "recorder.hpp"

#include <stdexcept>

#include "flow/driver.hpp"
#include "platform/program_exit.hpp"

namespace guide {

namespace {

// Runs the demo to its end on a PC fed with scripted keys, passing each retrace to the guide's
// callback. A key script that does not parse throws before the PC is built.
platform::KeyScript ParsedKeys(const std::string& keys) {
  platform::Result<platform::KeyScript> script = platform::KeyScript::Parse(keys);
  if (!script) throw std::runtime_error("keys \"" + keys + "\": " + script.failure().reason);
  return std::move(*script);
}

}  // namespace

double Seconds(const platform::Pc& pc) { return static_cast<double>(pc.clock().now_ns()) / 1e9; }

void RecordingHost::Retrace(platform::Pc& pc) {
  // The callback goes first, so it also sees the retrace that ends the run.
  if (on_retrace) on_retrace(pc);
  if (stop_after_s && Seconds(pc) >= *stop_after_s) throw platform::ProgramExit{platform::kExitStopAfter};
}

std::unique_ptr<platform::AudioStream> RecordingHost::OpenAudio(const platform::AudioFormat& format,
                                                                platform::AudioSource&) {
  mixer_format = format;
  return std::make_unique<platform::AudioStream>();  // nobody listens: the mix is never asked for
}

// Members are built in declared order: pc needs host, and kit needs both.
DemoRun::DemoRun(const std::filesystem::path& data_folder, const std::string& keys)
    : pc(host, data_folder, ParsedKeys(keys), kNoon_s), kit(host, pc.disk()) {}

int DemoRun::Run() {
  try {
    // A ProgramExit thrown at a retrace unwinds the whole demo and becomes a plain return value
    // here.
    return flow::RunDemo(pc, kit);
  } catch (const platform::ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace guide
