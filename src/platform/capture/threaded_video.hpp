// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A video writer run on a thread of its own: the demo's thread only copies each frame and the
// mix into a short queue, and the picture's conversion, the encoders and the file are the
// worker's. When the queue is full the caller waits, so memory stays flat and nothing is
// dropped. The worker's first failure comes back from the next call and from Finish; after it
// nothing more is written and no call waits.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "platform/capture/video_writer.hpp"

namespace platform::capture {

class ThreadedVideo final : public VideoWriter {
 public:
  explicit ThreadedVideo(std::unique_ptr<VideoWriter> writer);
  // Without Finish, what is queued is dropped and the writer drops its file unfinished.
  ~ThreadedVideo() override = default;
  ThreadedVideo(const ThreadedVideo&) = delete;
  ThreadedVideo& operator=(const ThreadedVideo&) = delete;

  Result<void> WriteFrame(const vga::IndexedFrame& frame) override;
  Result<void> StartSound(const AudioFormat& format, std::int64_t silence_frames) override;
  Result<void> WriteSound(std::span<const std::int16_t> interleaved) override;
  // Waits for the queue to be written, then finishes the file.
  Result<void> Finish() override;
  // As far as the worker has got.
  std::int64_t bytes_written() const override { return bytes_.load(std::memory_order_relaxed); }
  std::int64_t frames_written() const override { return frames_.load(std::memory_order_relaxed); }

 private:
  enum class Kind { Frame, StartSound, Sound };
  struct Command {
    Kind kind = Kind::Frame;
    vga::IndexedFrame frame;
    std::vector<std::int16_t> sound;
    AudioFormat format;
    std::int64_t silence_frames = 0;
  };
  // Eight retraces, each a frame and its sound: enough to even out the encoder's pace, and
  // under 5 MB even of text-mode frames.
  static constexpr std::size_t kDepth = 16;

  // Waits for a free slot, lets `fill` write it and hands it to the worker.
  template <typename Fill>
  Result<void> Queue(Fill&& fill);
  void Work(std::stop_token stop);
  Result<void> Run(const Command& command);

  std::unique_ptr<VideoWriter> writer_;
  std::mutex mutex_;
  std::condition_variable_any queued_;  // a command came (or the worker is told to stop)
  std::condition_variable freed_;       // a slot came free, or the worker failed
  std::array<Command, kDepth> slots_;
  std::size_t oldest_ = 0;  // the slot the worker runs next
  std::size_t count_ = 0;   // slots queued, the one running included
  std::optional<Failure> failure_;
  bool finished_ = false;
  std::atomic<std::int64_t> bytes_{0};
  std::atomic<std::int64_t> frames_{0};
  std::jthread worker_;  // last: stopped and joined before the rest goes
};

}  // namespace platform::capture
