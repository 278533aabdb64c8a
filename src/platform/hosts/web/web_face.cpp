// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/web/web_face.hpp"

#include "platform/hosts/headless/headless_face.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/text_keys.hpp"
#include "platform/hosts/web/changed_areas.hpp"
#include "platform/hosts/web/page.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

namespace {

// How a flat-out run works between two moments for the page.
constexpr double kWorkBetweenYieldsMs = 30.0;
constexpr unsigned kRetracesBetweenClockReads = 32;
// The page's animation frames, which it does not tell the rate of.
constexpr std::int64_t kFrameIntervalNs = 1'000'000'000 / 60;

// 0x00RRGGBB as the canvas takes it: red, green, blue, then an opaque alpha, in memory order.
constexpr std::uint32_t Rgba(std::uint32_t xrgb) {
  return 0xFF000000u | (xrgb & 0x0000FF00u) | (xrgb >> 16 & 0xFFu) | (xrgb & 0xFFu) << 16;
}

// The run's mix, handed to the worklet in pieces of a twenty-fifth of a second: each message
// wakes the worklet's real-time thread and the worker, and the worklet keeps a lead of its own
// (web/mix-worklet.js). What comes before the worklet plays (the page waits for a key) is
// dropped but for the latest twentieth of a second, so that the music is never more than the
// worklet's lead and a piece behind the picture.
class PageSpeaker final : public Speaker {
 public:
  explicit PageSpeaker(const AudioFormat& format)
      : channels_(static_cast<std::size_t>(format.channels)),
        piece_samples_(static_cast<std::size_t>(format.rate_hz / 25 * format.channels)),
        kept_samples_(static_cast<std::size_t>(format.rate_hz / 20 * format.channels)) {
    web::OpenPageAudio(format.rate_hz, format.channels);
  }
  ~PageSpeaker() override { web::ClosePageAudio(); }
  PageSpeaker(const PageSpeaker&) = delete;
  PageSpeaker& operator=(const PageSpeaker&) = delete;

  bool Play(std::span<const std::int16_t> interleaved) override {
    pending_.insert(pending_.end(), interleaved.begin(), interleaved.end());
    if (!web::AudioPlaying()) {
      if (pending_.size() > kept_samples_) {
        pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kept_samples_));
      }
      return true;
    }
    if (pending_.size() >= piece_samples_) Send();
    return true;
  }
  void Drain() override {
    if (web::AudioPlaying() && !pending_.empty()) Send();
  }

 private:
  // As the worklet copies them straight into its output: a plane a channel, as floats.
  void Send() {
    const std::size_t frames = pending_.size() / channels_;
    planes_.resize(frames * channels_);
    float peak = 0;
    for (std::size_t channel = 0; channel < channels_; ++channel) {
      const std::span<float> plane = std::span(planes_).subspan(channel * frames, frames);
      for (std::size_t frame = 0; frame < frames; ++frame) {
        plane[frame] = static_cast<float>(pending_[frame * channels_ + channel]) / 32768.0f;
        peak = std::max(peak, std::abs(plane[frame]));
      }
    }
    web::QueueAudio(planes_, peak);
    pending_.clear();
  }

  std::size_t channels_;
  std::size_t piece_samples_;
  std::size_t kept_samples_;
  std::vector<std::int16_t> pending_;
  std::vector<float> planes_;
};

class WebFace final : public Face {
 public:
  bool wants_image() const override { return true; }
  std::int64_t present_interval_ns() const override { return kFrameIntervalNs; }
  void Present(const Screen& screen, bool whole) override {
    text_mirror_.Update(screen.vga);
    timeline_.Update(screen);
    // A hidden tab is drawn nothing; the canvas keeps its last picture, made whole again at the
    // first present once the tab shows.
    if (!web::PageVisible()) {
      restamp_ = true;
      still_ = false;
      return;
    }
    const bool all = whole || restamp_;
    restamp_ = false;
    still_ = !all && !screen.changed && !inspection_;
    if (inspection_) {
      // The inspector goes over a copy of the picture, never the screen's own.
      stamped_.CopyPicture(*screen.image);
      stamped_.Stamp(*inspection_);
    }
    const ScreenImage& shown = inspection_ ? stamped_ : *screen.image;
    if (const std::optional<vga::Extent> size = web::WantedPicture()) {
      ShowPicture(shown, screen.changed || inspection_.has_value(), all, *size);
    } else if (inspection_) {
      ShowImage(stamped_.image());
    } else {
      ShowFrame(screen.vga, screen.changed, all);
    }
  }
  void ShowInspection(const Inspection* inspection) override {
    if (inspection_.has_value() != (inspection != nullptr)) restamp_ = true;
    inspection_ = inspection ? std::optional(*inspection) : std::nullopt;
  }
  FaceInput Poll() override;
  // Waits for the canvas's animation frames until the time has passed. After a present that had
  // nothing to draw (a set-up question waiting for its answer), a timer that an input ends early
  // wakes the run instead, at a fraction of the cost of the frames' pipeline.
  void Wait(std::int64_t ns) override {
    if (still_) return web::WaitForInput(static_cast<double>(ns) / 1e6);
    const double until_ms = web::WallMs() + static_cast<double>(ns) / 1e6;
    while (web::WallMs() < until_ms) web::WaitForAnimationFrame();
  }
  void WaitForInput(std::int64_t ns) override { web::WaitForInput(static_cast<double>(ns) / 1e6); }
  void ShowMessage(std::string_view text) override;
  void Saved(const std::string& file) override {
    web::OfferDownload(file);
    std::remove(file.c_str());
  }
  Result<std::unique_ptr<Speaker>> OpenSpeaker(const AudioFormat& format) override {
    return std::unique_ptr<Speaker>(std::make_unique<PageSpeaker>(format));
  }
  // Leaves the final screen on the canvas as a frame the page can enlarge again.
  void Leave(const vga::Vga& vga) override {
    ShowFrame(vga, true, true);
    text_mirror_.Update(vga);
  }

 private:
  // The frame for the page to enlarge, when it changed or `even_if_unchanged`.
  void ShowFrame(const vga::Vga& vga, bool changed, bool even_if_unchanged);
  void ShowPicture(const ScreenImage& screen, bool changed, bool redraw, vga::Extent size);
  // An image of the screen as the frame for the page to enlarge.
  void ShowImage(const vga::XrgbImage& image);

  vga::RgbFrame frame_;
  std::vector<std::uint8_t> rgba_;
  bool framed_ = false;  // the page holds a frame to enlarge, not a picture
  vga::SharpScaler scaler_;
  std::vector<std::uint32_t> picture_;
  std::vector<vga::ColumnSpan> runs_;  // of the row being redone
  std::optional<vga::Extent> pictured_;  // the size of the last picture, if the last was one
  web::TextMirror text_mirror_;
  web::TimelineExport timeline_;
  std::vector<web::Area> areas_;  // of the picture being handed over
  std::optional<Inspection> inspection_;  // shown over the picture while there is one
  ScreenImage stamped_;
  bool restamp_ = false;  // the inspector came or went: the whole picture again
  bool still_ = false;    // the last present had nothing to draw
};

class YieldingHeadlessFace final : public HeadlessFace {
 public:
  void Breathe() override;

 private:
  double last_yield_ms_ = 0;
  unsigned retraces_ = 0;
};

FaceInput WebFace::Poll() {
  web::PageInput taken = web::TakePageInput();
  FaceInput input;
  input.keys = std::move(taken.keys);
  input.pressed = !input.keys.empty();
  input.actions = std::move(taken.actions);
  input.seek_to_retrace = taken.seek_to_retrace;
  return input;
}

// In the page's status line, below the canvas, which stays the demo's alone.
void WebFace::ShowMessage(std::string_view text) { web::ShowNote(std::string(text)); }

void WebFace::ShowFrame(const vga::Vga& vga, bool changed, bool even_if_unchanged) {
  if (!even_if_unchanged && !pictured_ && framed_ && !changed) return;
  vga::Render(vga, frame_);
  rgba_.resize(frame_.rgb.size() / 3 * 4);
  for (std::size_t from = 0, to = 0; from < frame_.rgb.size(); from += 3, to += 4) {
    rgba_[to] = frame_.rgb[from];
    rgba_[to + 1] = frame_.rgb[from + 1];
    rgba_[to + 2] = frame_.rgb[from + 2];
    rgba_[to + 3] = 255;
  }
  web::PresentFrame(rgba_, {frame_.width, frame_.height});
  framed_ = true;
  pictured_.reset();
}

void WebFace::ShowImage(const vga::XrgbImage& image) {
  rgba_.resize(image.pixels.size() * 4);
  for (std::size_t at = 0; at < image.pixels.size(); ++at) {
    const std::uint32_t xrgb = image.pixels[at];
    rgba_[at * 4] = static_cast<std::uint8_t>(xrgb >> 16);
    rgba_[at * 4 + 1] = static_cast<std::uint8_t>(xrgb >> 8);
    rgba_[at * 4 + 2] = static_cast<std::uint8_t>(xrgb);
    rgba_[at * 4 + 3] = 255;
  }
  web::PresentFrame(rgba_, {image.width, image.height});
  framed_ = true;
  pictured_.reset();
}

// As the window's software presenter: only the rows and columns that read a changed pixel.
void WebFace::ShowPicture(const ScreenImage& screen, bool changed, bool redraw, vga::Extent size) {
  const vga::XrgbImage& image = screen.image();
  const bool whole = scaler_.Configure({image.width, image.height}, size) || pictured_ != size || redraw;
  if (!changed && !whole) return;  // as the window: no row of an unchanged screen is walked
  picture_.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  areas_.clear();
  for (int y = 0; y < size.height; ++y) {
    if (whole) {
      runs_.assign(1, vga::ColumnSpan{0, size.width});
    } else {
      scaler_.ColumnsToRedo(y, screen.changes(), runs_);
    }
    if (runs_.empty()) continue;
    const std::span<std::uint32_t> row = std::span(picture_).subspan(
        static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width),
        static_cast<std::size_t>(size.width));
    for (const vga::ColumnSpan& run : runs_) {
      scaler_.ScaleRow(image, y, run, row);
      for (auto x = static_cast<std::size_t>(run.begin); x < static_cast<std::size_t>(run.end); ++x) {
        row[x] = Rgba(row[x]);
      }
    }
    web::AddChangedRow(areas_, y, runs_.front().begin, runs_.back().end);
  }
  web::MergeAreas(areas_);
  for (const web::Area& area : areas_) web::PresentPicture(picture_, size, {image.width, image.height}, area);
  pictured_ = size;
  framed_ = false;
}

void YieldingHeadlessFace::Breathe() {
  // Reading the page's clock costs more than a retrace: look at it now and then.
  if (++retraces_ % kRetracesBetweenClockReads != 0) return;
  if (web::WallMs() - last_yield_ms_ < kWorkBetweenYieldsMs) return;
  web::YieldToPage();
  last_yield_ms_ = web::WallMs();
}

}  // namespace

std::unique_ptr<Face> OpenPageFace() { return std::make_unique<WebFace>(); }
std::unique_ptr<Face> OpenYieldingHeadlessFace() { return std::make_unique<YieldingHeadlessFace>(); }

}  // namespace platform::hosts
