// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/web/web_host.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/hosts/captures.hpp"
#include "platform/hosts/final_screen.hpp"
#include "platform/hosts/run_limit.hpp"
#include "platform/hosts/screen_image.hpp"
#include "platform/hosts/web/page.hpp"
#include "platform/pc.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/sharp_scaler.hpp"

namespace platform::hosts {

namespace {

// Virtual time this far behind the page's clock is not caught up by rushing: the reference
// moves, as in the window.
constexpr double kLargestLagMs = 250.0;
// How long a flat-out run works between two moments for the page.
constexpr double kWorkBetweenYieldsMs = 30.0;
constexpr unsigned kRetracesBetweenClockReads = 32;
// A page running behind still shows a picture this often.
constexpr double kLongestUnshownMs = 50.0;
// Rows of the page's picture handed over at a time, at most.
constexpr int kBandRows = 16;

// 0x00RRGGBB as the canvas takes it: red, green, blue, then an opaque alpha, in memory order.
constexpr std::uint32_t Rgba(std::uint32_t xrgb) {
  return 0xFF000000u | (xrgb & 0x0000FF00u) | (xrgb >> 16 & 0xFFu) | (xrgb & 0xFFu) << 16;
}

bool SameScreen(const vga::Vga& a, const vga::Vga& b) {
  if (a.mode() != b.mode() || a.dac() != b.dac()) return false;
  return a.mode() == vga::VideoMode::Text ? a.text() == b.text() : a.pixels() == b.pixels();
}

// The mix, rendered on the page's thread as the worklet needs it; every frame also goes to
// the captures (the WAV file, a video).
class PageAudio final : public AudioStream {
 public:
  // `open` names the host's open stream while this one lives.
  PageAudio(const AudioFormat& format, AudioSource& source, MixSink* played, PageAudio*& open)
      : format_(format), source_(source), played_(played), open_(open) {
    web::OpenPageAudio(format.rate_hz, format.channels);
    open_ = this;
  }
  ~PageAudio() override {
    if (open_ == this) open_ = nullptr;
    web::ClosePageAudio();
  }
  PageAudio(const PageAudio&) = delete;
  PageAudio& operator=(const PageAudio&) = delete;

  void TopUp() {
    const int frames = web::AudioFramesWanted();
    if (frames <= 0) return;
    buffer_.assign(static_cast<std::size_t>(frames * format_.channels), 0);
    source_.Render(buffer_);
    if (played_) played_->Write(buffer_);
    web::QueueAudio(buffer_);
  }

 private:
  AudioFormat format_;
  AudioSource& source_;
  MixSink* played_;
  PageAudio*& open_;
  std::vector<std::int16_t> buffer_;
};

}  // namespace

struct WebHost::Page {
  Page(const HostOptions& options, Reporter& told)
      : reporter(told), captures(options, told), limit(options.stop_after_ns),
        screenshot_stem(options.screenshot_stem) {}

  void TakeInput(Pc& pc);
  // Draws the screen if it changed, or if the page's box did.
  void Show(const vga::Vga& vga);
  // The frame for the page to enlarge; `even_if_unchanged` draws it anyway.
  void ShowFrame(const vga::Vga& vga, bool even_if_unchanged);
  void ShowPicture(const vga::Vga& vga, vga::Extent size);
  void SaveScreenshotForDownload(const vga::Vga& vga);

  Reporter& reporter;
  Captures captures;
  RunLimit limit;
  std::string screenshot_stem;
  int screenshots_saved = 0;
  vga::RgbFrame frame;
  std::vector<std::uint8_t> rgba;
  std::optional<vga::Vga> shown;  // the last frame the page enlarged
  ScreenImage screen;
  vga::SharpScaler scaler;
  std::vector<std::uint32_t> picture;
  std::vector<vga::ColumnSpan> runs;  // of the row being redone
  std::optional<vga::Extent> pictured;  // the size of the last picture, if the last was one
  double shown_at_ms = 0;
  std::optional<double> wall_at_zero_ms;  // the page's clock at virtual time 0
  PageAudio* audio = nullptr;             // the open stream, which clears this when it closes
};

Result<std::unique_ptr<WebHost>> WebHost::Open(const HostOptions& options, Reporter& reporter) {
  auto page = std::make_unique<Page>(options, reporter);
  if (Result<void> opened = page->captures.Open(); !opened) return opened.failure();
  return std::make_unique<WebHost>(std::move(page));
}

WebHost::WebHost(std::unique_ptr<Page> page) : page_(std::move(page)) {}
WebHost::~WebHost() = default;

void WebHost::Page::TakeInput(Pc& pc) {
  const web::PageInput input = web::TakePageInput();
  for (const Key& key : input.keys) pc.keyboard().Press(key);
  for (int i = 0; i < input.screenshots_asked; ++i) SaveScreenshotForDownload(pc.vga());
}

void WebHost::Page::SaveScreenshotForDownload(const vga::Vga& vga) {
  char name[64];
  std::snprintf(name, sizeof name, "%s-%04d.png", screenshot_stem.c_str(), ++screenshots_saved);
  if (SaveScreenshot(name, ShotFormat::Png, vga)) {
    web::OfferDownload(name);
    std::remove(name);
  } else {
    reporter.Report(std::string("cannot write the screenshot ") + name);
  }
}

void WebHost::Page::Show(const vga::Vga& vga) {
  if (const std::optional<vga::Extent> size = web::WantedPicture()) {
    ShowPicture(vga, *size);
  } else {
    ShowFrame(vga, false);
  }
}

void WebHost::Page::ShowFrame(const vga::Vga& vga, bool even_if_unchanged) {
  if (!even_if_unchanged && !pictured && shown && SameScreen(*shown, vga)) return;
  vga::Render(vga, frame);
  rgba.resize(frame.rgb.size() / 3 * 4);
  for (std::size_t from = 0, to = 0; from < frame.rgb.size(); from += 3, to += 4) {
    rgba[to] = frame.rgb[from];
    rgba[to + 1] = frame.rgb[from + 1];
    rgba[to + 2] = frame.rgb[from + 2];
    rgba[to + 3] = 255;
  }
  web::PresentFrame(rgba, {frame.width, frame.height});
  shown = vga;
  pictured.reset();
  shown_at_ms = web::WallMs();
}

// As the window's software presenter: only the rows and columns that read a changed pixel.
void WebHost::Page::ShowPicture(const vga::Vga& vga, vga::Extent size) {
  const bool changed = screen.Update(vga);
  const vga::XrgbImage& image = screen.image();
  const bool whole = scaler.Configure({image.width, image.height}, size) || pictured != size;
  if (!changed && !whole) return;  // as the window: no row of an unchanged screen is walked
  picture.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  // The changes go to the page in bands of rows, each as wide as its own changes: the canvas
  // takes in less than one box around them all when they are scattered.
  web::Area band;
  bool presented = false;
  const auto present_band = [&] {
    if (band.height == 0) return;
    web::PresentPicture(picture, size, {image.width, image.height}, band);
    presented = true;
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
  if (!presented) return;
  shown_at_ms = web::WallMs();
}

void WebHost::Retrace(Pc& pc) {
  Page& page = *page_;
  page.TakeInput(pc);
  page.captures.Retrace(pc);
  page.limit.Check(pc.clock().now_ns());
  if (page.audio) page.audio->TopUp();
  const double virtual_ms = static_cast<double>(pc.clock().now_ns()) / 1e6;
  const double now_ms = web::WallMs();
  if (!page.wall_at_zero_ms) page.wall_at_zero_ms = now_ms - virtual_ms;
  const double ahead_ms = virtual_ms - (now_ms - *page.wall_at_zero_ms);
  if (ahead_ms <= 0 && now_ms - page.shown_at_ms > kLongestUnshownMs) page.Show(pc.vga());
  if (ahead_ms < -kLargestLagMs) {
    page.wall_at_zero_ms = now_ms - virtual_ms;  // fell far behind: carry on from here
  } else if (ahead_ms > 0) {
    // Ahead of the page: this retrace's picture is the one the next frame shows.
    page.Show(pc.vga());
    while (virtual_ms > web::WallMs() - *page.wall_at_zero_ms) web::WaitForAnimationFrame();
  }
}

void WebHost::Finish(const Pc& pc, int status) {
  page_->captures.Finish(pc, status);
  page_->ShowFrame(pc.vga(), true);  // a frame, which the page can enlarge again after the end
  PrintFinalScreen(pc.vga());
}

std::unique_ptr<AudioStream> WebHost::OpenAudio(const AudioFormat& format, AudioSource& source) {
  return std::make_unique<PageAudio>(format, source, page_->captures.MixFor(format), page_->audio);
}

void YieldingHost::Retrace(Pc& pc) {
  inner_->Retrace(pc);
  // Reading the page's clock costs more than a retrace: look at it now and then.
  if (++retraces_ % kRetracesBetweenClockReads != 0) return;
  if (web::WallMs() - last_yield_ms_ < kWorkBetweenYieldsMs) return;
  web::YieldToPage();
  last_yield_ms_ = web::WallMs();
}

}  // namespace platform::hosts
