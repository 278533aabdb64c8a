/*
 * Renders sound in step with virtual time: each Retrace stores the clock, lets the registered
 * stream catch up, then runs the captures. OpenAudio starts a stream from that stored time.
 */
#include "platform/hosts/headless_host.hpp"

#include "platform/pc.hpp"

namespace platform::hosts {

class HeadlessHost::Stream final : public AudioStream {
 public:
  Stream(HeadlessHost& host, ClockedAudio audio) : host_(host), audio_(std::move(audio)) {
    host_.stream_ = this;
  }
  ~Stream() override {
    // Replacing a stream may build the new one before the old is destroyed; the check keeps the
    // new registration.
    if (host_.stream_ == this) host_.stream_ = nullptr;
  }
  ClockedAudio& audio() { return audio_; }

 private:
  HeadlessHost& host_;
  ClockedAudio audio_;
};

HeadlessHost::HeadlessHost(HostOptions options) : captures_(std::move(options)) {}

void HeadlessHost::Retrace(Pc& pc) {
  last_retrace_ns_ = pc.clock().now_ns();
  if (stream_) stream_->audio().CatchUp(last_retrace_ns_);
  captures_.Retrace(pc);
}

void HeadlessHost::Finish(const Pc& pc, int /*status*/) {
  captures_.Finish(pc);
  PrintFinalScreen(pc.vga());
}

std::unique_ptr<AudioStream> HeadlessHost::OpenAudio(const AudioFormat& format,
                                                     AudioSource& source) {
  return std::make_unique<Stream>(
      *this, ClockedAudio(format, source, captures_.WavFor(format), last_retrace_ns_));
}

}  // namespace platform::hosts
