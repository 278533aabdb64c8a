// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The headless host: no window, no audio device, no sleeping. Virtual time runs as fast as the
// CPU allows and the mix is rendered on the virtual clock, so every run is the same.
#include <memory>

#include "platform/clock.hpp"
#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/hosts/captures.hpp"
#include "platform/hosts/clocked_audio.hpp"
#include "platform/hosts/host_options.hpp"
#include "platform/hosts/run_limit.hpp"
#include "platform/hosts/signals.hpp"

namespace platform::hosts {

// Nothing can type once the key script is done, so a run without --stop-after whose program has
// waited that long for a key ends with status 4 instead of running for ever.
inline constexpr std::int64_t kHopelessKeyWaitNs = 60 * kNsPerSecond;

// Streams it opens must be closed before it is destroyed.
class HeadlessHost final : public Host {
 public:
  // The host with its capture files open.
  static Result<std::unique_ptr<HeadlessHost>> Open(const HostOptions& options, Reporter& reporter);
  HeadlessHost(const HostOptions& options, Reporter& reporter);
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void Retrace(Pc& pc) override;
  void EndHopelessWait(const Pc& pc);
  void Finish(const Pc& pc, int status) override;
  std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) override;

 private:
  class Stream;
  Captures captures_;
  RunLimit limit_;
  SignalWatch signals_;
  Reporter& reporter_;
  bool bounded_;  // --stop-after ends the run
  bool music_taken_;  // a WAV or a video takes the mix; without one it is not mixed
  std::int64_t last_retrace_ns_ = 0;
  Stream* stream_ = nullptr;  // the open stream, which clears this when it closes
};

}  // namespace platform::hosts
