// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The page host: the PC on a canvas, its music through an AudioWorklet, the page's keys, and
// virtual time paced by the page's animation frames the way the window paces it by the wall
// clock. emscripten stays inside this folder.
#include <memory>

#include "platform/failure.hpp"
#include "platform/host.hpp"
#include "platform/hosts/host_options.hpp"

namespace platform::hosts {

class WebHost final : public Host {
 public:
  // Fails when a capture file cannot be opened.
  static Result<std::unique_ptr<WebHost>> Open(const HostOptions& options, Reporter& reporter);
  struct Page;  // made by Open
  explicit WebHost(std::unique_ptr<Page> page);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Takes the page's keys, captures, draws and waits for animation frames while virtual time
  // is ahead of the page's clock.
  void Retrace(Pc& pc) override;
  // Leaves the final screen on the canvas and prints it.
  void Finish(const Pc& pc, int status) override;
  std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) override;

 private:
  std::unique_ptr<Page> page_;
};

// Another host (the headless one) that hands the worker a moment every few milliseconds of
// work, so that a run flat out still takes the page's messages. It changes nothing the host does.
class YieldingHost final : public Host {
 public:
  explicit YieldingHost(std::unique_ptr<Host> inner) : inner_(std::move(inner)) {}
  void Retrace(Pc& pc) override;
  void Finish(const Pc& pc, int status) override { inner_->Finish(pc, status); }
  std::unique_ptr<AudioStream> OpenAudio(const AudioFormat& format, AudioSource& source) override {
    return inner_->OpenAudio(format, source);
  }

 private:
  std::unique_ptr<Host> inner_;
  double last_yield_ms_ = 0;
  unsigned retraces_ = 0;
};

}  // namespace platform::hosts
