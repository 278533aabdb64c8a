// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/threaded_video.hpp"

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <new>
#include <utility>

namespace platform::capture {

namespace {

// The worker starts with every signal blocked, so that the run's signals reach the demo's
// thread, which ends the run, and never cut one of the worker's writes short.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

ThreadedVideo::ThreadedVideo(std::unique_ptr<VideoWriter> writer) : writer_(std::move(writer)) {
  bytes_ = writer_->bytes_written();
  frames_ = writer_->frames_written();
  const SignalsBlocked blocked;  // the new thread inherits the mask
  worker_ = std::jthread([this](std::stop_token stop) { Work(std::move(stop)); });
}

template <typename Fill>
Result<void> ThreadedVideo::Queue(Fill&& fill) {
  std::unique_lock lock(mutex_);
  if (finished_) return Failure{"the video file is finished"};
  freed_.wait(lock, [&] { return count_ < kDepth || failure_; });
  if (failure_) return *failure_;
  // Only this thread adds: the slot stays free while it is filled without the lock.
  Command& slot = slots_[(oldest_ + count_) % kDepth];
  lock.unlock();
  fill(slot);
  lock.lock();
  if (failure_) return *failure_;
  ++count_;
  lock.unlock();
  queued_.notify_one();
  return {};
}

Result<void> ThreadedVideo::WriteFrame(const vga::IndexedFrame& frame) {
  return Queue([&](Command& slot) {
    slot.kind = Kind::Frame;
    slot.frame = frame;
  });
}

Result<void> ThreadedVideo::StartSound(const AudioFormat& format, std::int64_t silence_frames) {
  return Queue([&](Command& slot) {
    slot.kind = Kind::StartSound;
    slot.format = format;
    slot.silence_frames = silence_frames;
  });
}

Result<void> ThreadedVideo::WriteSound(std::span<const std::int16_t> interleaved) {
  return Queue([&](Command& slot) {
    slot.kind = Kind::Sound;
    slot.sound.assign(interleaved.begin(), interleaved.end());
  });
}

Result<void> ThreadedVideo::Finish() {
  {
    std::unique_lock lock(mutex_);
    if (finished_) return failure_ ? Result<void>(*failure_) : Result<void>();
    finished_ = true;
    freed_.wait(lock, [&] { return count_ == 0 || failure_; });
  }
  worker_.request_stop();
  worker_.join();  // from here the writer is this thread's
  if (failure_) return *failure_;
  Result<void> finished = writer_->Finish();
  bytes_ = writer_->bytes_written();
  frames_ = writer_->frames_written();
  if (!finished) failure_ = finished.failure();
  return finished;
}

void ThreadedVideo::Work(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, stop, [&] { return count_ > 0; });
    if (stop.stop_requested()) return;  // Finish waited for the queue; otherwise it is dropped
    const Command& command = slots_[oldest_];
    lock.unlock();
    Result<void> done = Run(command);
    bytes_ = writer_->bytes_written();
    frames_ = writer_->frames_written();
    lock.lock();
    oldest_ = (oldest_ + 1) % kDepth;
    --count_;
    if (!done) {
      failure_ = done.failure();
      count_ = 0;  // what came after it is not written
    }
    freed_.notify_all();
  }
}

Result<void> ThreadedVideo::Run(const Command& command) {
  try {
    switch (command.kind) {
      case Kind::Frame: return writer_->WriteFrame(command.frame);
      case Kind::StartSound: return writer_->StartSound(command.format, command.silence_frames);
      case Kind::Sound: return writer_->WriteSound(command.sound);
    }
  } catch (const std::bad_alloc&) {
    return Failure{"out of memory for the video"};
  } catch (const std::exception& error) {
    return Failure{error.what()};
  }
  return {};
}

}  // namespace platform::capture
