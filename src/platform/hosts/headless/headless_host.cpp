// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/headless/headless_host.hpp"

#include "platform/hosts/final_screen.hpp"
#include "platform/pc.hpp"
#include "platform/program_exit.hpp"

namespace platform::hosts {

// Drives captures and sound from the virtual clock. Each Retrace records the time, brings the open
// stream up to it, and then runs the captures and the checks that may end the run. A Stream
// registers itself in stream_ without the host owning it, and a new one starts from the last
// recorded retrace time.
class HeadlessHost::Stream final : public AudioStream {
 public:
  Stream(HeadlessHost& host, ClockedAudio audio) : host_(host), audio_(std::move(audio)) {
    host_.stream_ = this;
  }
  ~Stream() override {
    // If a newer stream was opened before this one closed, stream_ already points to the newer one
    // and must stay.
    if (host_.stream_ == this) host_.stream_ = nullptr;
  }
  ClockedAudio& audio() { return audio_; }
  void Drain() override { audio_.Drain(); }

 private:
  HeadlessHost& host_;
  ClockedAudio audio_;
};

Result<std::unique_ptr<HeadlessHost>> HeadlessHost::Open(const HostOptions& options,
                                                          Reporter& reporter) {
  auto host = std::make_unique<HeadlessHost>(options, reporter);
  if (Result<void> opened = host->captures_.Open(); !opened) return opened.failure();
  return host;
}

HeadlessHost::HeadlessHost(const HostOptions& options, Reporter& reporter)
    : captures_(options, reporter),
      limit_(options.stop_after_ns),
      reporter_(reporter),
      bounded_(options.stop_after_ns.has_value()),
      music_taken_(!options.wav_file.empty() || !options.video_file.empty()) {}

void HeadlessHost::Retrace(Pc& pc) {
  last_retrace_ns_ = pc.clock().now_ns();
  // The sound is brought up to date before the captures and checks, since those may throw and end
  // the run here.
  if (stream_) stream_->audio().CatchUp(last_retrace_ns_);
  captures_.Retrace(pc);
  signals_.EndRunIfCaught();
  limit_.Check(last_retrace_ns_);
  if (!bounded_) EndHopelessWait(pc);
}

void HeadlessHost::EndHopelessWait(const Pc& pc) {
  const std::optional<std::int64_t> since_ns = pc.waiting_for_key_since_ns();
  // A program waiting since 5 s is ended at the first retrace at or after 65 s; no pending wait
  // means nothing to end.
  if (!since_ns || last_retrace_ns_ - *since_ns < kHopelessKeyWaitNs) return;
  reporter_.Report("the key script ran out and the program has waited for a key since " +
                   SecondsText(*since_ns) + " s; ended at " + SecondsText(last_retrace_ns_) +
                   " s of virtual time (give more --keys, or --stop-after)");
  throw ProgramExit{kExitKeysRanOut};
}

void HeadlessHost::Finish(const Pc& pc, int status) {
  captures_.Finish(pc, status);
  PrintFinalScreen(pc.vga());
}

std::unique_ptr<AudioStream> HeadlessHost::OpenAudio(const AudioFormat& format,
                                                     AudioSource& source) {
  ClockedAudio audio(format, source, captures_.MixFor(format), last_retrace_ns_);
  // Follows from the options alone, so it is the same for each stream of the run.
  audio.SetHeard(music_taken_);
  return std::make_unique<Stream>(*this, std::move(audio));
}

}  // namespace platform::hosts
