// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/capture/video_writer.hpp"

#include <optional>
#include <system_error>

#ifndef SL_WITHOUT_FFMPEG
#include "platform/capture/video_module.hpp"
#include "platform/program_module.hpp"
#endif
#ifndef SL_WITHOUT_THREADS
#include "platform/capture/threaded_video.hpp"
#endif
#include "platform/capture/y4m_writer.hpp"

namespace platform::capture {

namespace {

// YUV4MPEG2 carries no sound: the mix goes to --wav if anywhere.
class Y4mVideo final : public VideoWriter {
 public:
  // Three full-size planes and 6 bytes more per frame: at scale 1, 3 * 640 * 480 + 6 = 921606. The
  // width is widened first, so the product is computed in 64 bits.
  explicit Y4mVideo(int scale) : frame_bytes_(6 + 3 * std::int64_t{VideoPicture::WidthFor(scale)} * VideoPicture::HeightFor(scale)) {}
  // Must succeed before the first WriteFrame; OpenHere hands out no writer otherwise.
  Result<void> Open(const std::string& path, int scale) {
    if (Result<void> opened = writer_->Open(path, scale); !opened) return opened;
    bytes_ = 40;  // about the header
    return {};
  }
  Result<void> WriteFrame(const vga::IndexedFrame& frame) override {
    if (!writer_) return Failure{"the video file is finished"};
    if (Result<void> written = writer_->WriteFrame(frame); !written) return written;
    // Counted only after the write succeeded, so a failed frame changes neither total.
    ++frames_;
    bytes_ += frame_bytes_;
    return {};
  }
  // Sound is accepted and ignored, so a caller can send it without asking which format it writes.
  Result<void> StartSound(const AudioFormat&, std::int64_t) override { return {}; }
  Result<void> WriteSound(std::span<const std::int16_t>) override { return {}; }
  Result<void> Finish() override {
    // A second Finish does nothing and reports success.
    if (!writer_) return {};
    Result<void> closed = writer_->Close();  // puts the file in place, whole
    // Dropped even if closing failed; from here WriteFrame refuses further frames.
    writer_.reset();
    return closed;
  }
  std::int64_t bytes_written() const override { return bytes_; }
  std::int64_t frames_written() const override { return frames_; }

 private:
  std::int64_t frame_bytes_;
  // Built with the object and empty after Finish, which is how the other methods tell that the
  // file is finished.
  std::optional<Y4mWriter> writer_{std::in_place};
  std::int64_t bytes_ = 0;
  std::int64_t frames_ = 0;
};

// Y4m is written by the program itself; the other formats come from the module, which is loaded
// only when one of them is asked for.
Result<std::unique_ptr<VideoWriter>> OpenHere(const std::string& path, VideoFormat format, int scale) {
  if (format == VideoFormat::Y4m) {
    auto video = std::make_unique<Y4mVideo>(scale);
    if (Result<void> opened = video->Open(path, scale); !opened) return opened.failure();
    return std::unique_ptr<VideoWriter>(std::move(video));
  }
#ifdef SL_WITHOUT_FFMPEG
  return Failure{"this build writes videos only as .y4m"};
#else
  // The module stays mapped once loaded (see ProgramModule), so its writers outlive the handle.
  Result<ProgramModule> module = ProgramModule::Open(kVideoModule);
  if (!module) return module.failure();
  // The template argument is a function type, so the result holds a pointer to it: the call below
  // dereferences once for the Result and once for the pointer.
  Result<OpenEncodedVideoFunction*> open = module->Find<OpenEncodedVideoFunction>(kOpenEncodedVideo);
  if (!open) return open.failure();
  // Starts as a failure, so that a module function returning without setting it is reported as
  // one.
  Result<std::unique_ptr<VideoWriter>> video = Failure{"the video module wrote nothing"};
  (**open)(path, format, scale, video);
  return video;
#endif
}

}  // namespace

Result<std::unique_ptr<VideoWriter>> OpenVideoWriter(const std::string& path, VideoFormat format, int scale,
                                                     Writing writing) {
  // The file is opened on the caller's thread in either mode, so a failure to open comes back from
  // here and not from a later call.
  Result<std::unique_ptr<VideoWriter>> video = OpenHere(path, format, scale);
#ifdef SL_WITHOUT_THREADS
  (void)writing;
#else
  if (video && writing == Writing::OnItsOwnThread) {
    // Starting a thread can throw. By then the writer has been moved out of `video`, so there is
    // no falling back to writing on this thread, and the exception becomes a failure.
    try {
      return std::unique_ptr<VideoWriter>(std::make_unique<ThreadedVideo>(std::move(*video)));
    } catch (const std::system_error& error) {
      return Failure{std::string("cannot start the video's thread: ") + error.what()};
    }
  }
#endif
  return video;
}

}  // namespace platform::capture
