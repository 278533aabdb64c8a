// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/web/web_face.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/text_keys.hpp"
#include "platform/hosts/web/page.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

namespace {

// How a flat-out run works between two moments for the page.
constexpr double kWorkBetweenYieldsMs = 30.0;
constexpr unsigned kRetracesBetweenClockReads = 32;
// Rows of the page's picture handed over at a time, at most.
constexpr int kBandRows = 16;
// The page's animation frames, which it does not tell the rate of.
constexpr std::int64_t kFrameIntervalNs = 1'000'000'000 / 60;

// 0x00RRGGBB as the canvas takes it: red, green, blue, then an opaque alpha, in memory order.
constexpr std::uint32_t Rgba(std::uint32_t xrgb) {
  return 0xFF000000u | (xrgb & 0x0000FF00u) | (xrgb >> 16 & 0xFFu) | (xrgb & 0xFFu) << 16;
}

// The run's mix, handed to the worklet as it asks for it to keep its lead. What the worklet does
// not want (it has not started: the page waits for a key) is dropped, so the music it plays is
// never more than its lead behind the picture.
class PageSpeaker final : public Speaker {
 public:
  explicit PageSpeaker(const AudioFormat& format) : format_(format) {
    web::OpenPageAudio(format.rate_hz, format.channels);
  }
  ~PageSpeaker() override { web::ClosePageAudio(); }
  PageSpeaker(const PageSpeaker&) = delete;
  PageSpeaker& operator=(const PageSpeaker&) = delete;

  bool Play(std::span<const std::int16_t> interleaved) override {
    pending_.insert(pending_.end(), interleaved.begin(), interleaved.end());
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto wanted = static_cast<std::size_t>(std::max(web::AudioFramesWanted(), 0)) * channels;
    // Kept for a worklet that has not asked yet: at most a twentieth of a second.
    const std::size_t kept = wanted + static_cast<std::size_t>(format_.rate_hz / 20) * channels;
    if (pending_.size() > kept) pending_.erase(pending_.begin(), pending_.end() - static_cast<std::ptrdiff_t>(kept));
    if (wanted == 0) return true;
    const std::size_t sent = std::min(wanted, pending_.size());
    web::QueueAudio(std::span<const std::int16_t>(pending_).first(sent));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(sent));
    return true;
  }

 private:
  AudioFormat format_;
  std::vector<std::int16_t> pending_;
};

}  // namespace

struct WebFace::Page {
  // The frame for the page to enlarge, when it changed or `even_if_unchanged`.
  void ShowFrame(const vga::Vga& vga, bool changed, bool even_if_unchanged);
  void ShowPicture(const ScreenImage& screen, bool changed, bool redraw, vga::Extent size);

  vga::RgbFrame frame;
  std::vector<std::uint8_t> rgba;
  bool framed = false;  // the page holds a frame to enlarge, not a picture
  vga::SharpScaler scaler;
  std::vector<std::uint32_t> picture;
  std::vector<vga::ColumnSpan> runs;  // of the row being redone
  std::optional<vga::Extent> pictured;  // the size of the last picture, if the last was one
};

WebFace::WebFace() : page_(std::make_unique<Page>()) {}
WebFace::~WebFace() = default;

std::int64_t WebFace::present_interval_ns() const { return kFrameIntervalNs; }

FaceInput WebFace::Poll() {
  web::PageInput taken = web::TakePageInput();
  FaceInput input;
  input.keys = std::move(taken.keys);
  input.pressed = !input.keys.empty();
  input.actions.assign(static_cast<std::size_t>(taken.screenshots_asked), HostAction::Screenshot);
  return input;
}

void WebFace::Wait(std::int64_t ns) {
  const double until_ms = web::WallMs() + static_cast<double>(ns) / 1e6;
  while (web::WallMs() < until_ms) web::WaitForAnimationFrame();
}

void WebFace::Present(const Screen& screen, bool whole) {
  if (const std::optional<vga::Extent> size = web::WantedPicture()) {
    page_->ShowPicture(*screen.image, screen.changed, whole, *size);
  } else {
    page_->ShowFrame(screen.vga, screen.changed, whole);
  }
}

// The page's status line says it; the canvas is the demo's alone.
void WebFace::ShowMessage(std::string_view) {}

void WebFace::Saved(const std::string& file) {
  web::OfferDownload(file);
  std::remove(file.c_str());
}

Result<std::unique_ptr<Speaker>> WebFace::OpenSpeaker(const AudioFormat& format) {
  return std::unique_ptr<Speaker>(std::make_unique<PageSpeaker>(format));
}

void WebFace::Leave(const vga::Vga& vga) { page_->ShowFrame(vga, true, true); }

void WebFace::Page::ShowFrame(const vga::Vga& vga, bool changed, bool even_if_unchanged) {
  if (!even_if_unchanged && !pictured && framed && !changed) return;
  vga::Render(vga, frame);
  rgba.resize(frame.rgb.size() / 3 * 4);
  for (std::size_t from = 0, to = 0; from < frame.rgb.size(); from += 3, to += 4) {
    rgba[to] = frame.rgb[from];
    rgba[to + 1] = frame.rgb[from + 1];
    rgba[to + 2] = frame.rgb[from + 2];
    rgba[to + 3] = 255;
  }
  web::PresentFrame(rgba, {frame.width, frame.height});
  framed = true;
  pictured.reset();
}

// As the window's software presenter: only the rows and columns that read a changed pixel.
void WebFace::Page::ShowPicture(const ScreenImage& screen, bool changed, bool redraw, vga::Extent size) {
  const vga::XrgbImage& image = screen.image();
  const bool whole = scaler.Configure({image.width, image.height}, size) || pictured != size || redraw;
  if (!changed && !whole) return;  // as the window: no row of an unchanged screen is walked
  picture.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  // The changes go to the page in bands of rows, each as wide as its own changes: the canvas
  // takes in less than one box around them all when they are scattered.
  web::Area band;
  const auto present_band = [&] {
    if (band.height == 0) return;
    web::PresentPicture(picture, size, {image.width, image.height}, band);
    band = {};
  };
  int band_right = 0;
  for (int y = 0; y < size.height; ++y) {
    if (y % kBandRows == 0) present_band();
    if (whole) {
      runs.assign(1, vga::ColumnSpan{0, size.width});
    } else {
      scaler.ColumnsToRedo(y, screen.changes(), runs);
    }
    if (runs.empty()) continue;
    const std::span<std::uint32_t> row = std::span(picture).subspan(
        static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width),
        static_cast<std::size_t>(size.width));
    for (const vga::ColumnSpan& run : runs) {
      scaler.ScaleRow(image, y, run, row);
      for (auto x = static_cast<std::size_t>(run.begin); x < static_cast<std::size_t>(run.end); ++x) {
        row[x] = Rgba(row[x]);
      }
    }
    const int row_left = runs.front().begin, row_right = runs.back().end;
    if (band.height == 0) {
      band = {row_left, y, 0, 0};
      band_right = row_right;
    }
    band.x = std::min(band.x, row_left);
    band_right = std::max(band_right, row_right);
    band.width = band_right - band.x;
    band.height = y + 1 - band.y;
  }
  present_band();
  pictured = size;
  framed = false;
}

void YieldingHeadlessFace::Breathe() {
  // Reading the page's clock costs more than a retrace: look at it now and then.
  if (++retraces_ % kRetracesBetweenClockReads != 0) return;
  if (web::WallMs() - last_yield_ms_ < kWorkBetweenYieldsMs) return;
  web::YieldToPage();
  last_yield_ms_ = web::WallMs();
}

}  // namespace platform::hosts
