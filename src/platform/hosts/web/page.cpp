// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/web/page.hpp"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clock.hpp"
#include "platform/hosts/text_keys.hpp"
#include "platform/key_script.hpp"
#include "platform/vga/cp437.hpp"

// The JavaScript side lives in Module.slPage, set up by the page's worker before the program
// starts (web/silver-lagoon-worker.js).
// clang-format off
EM_JS(void, sl_page_wait_frame, (), {
  Asyncify.handleSleep(function(wake_up) { Module.slPage.nextFrame(wake_up); });
});
// Asyncify unwinds the C++ stack here and rewinds it when the page calls wake_up, so to the caller
// this is a plain blocking call. If wake_up is never called, the program never goes on.
EM_JS(void, sl_page_wait_input, (double ms), {
  Asyncify.handleSleep(function(wake_up) { Module.slPage.waitForInput(ms, wake_up); });
});
EM_JS(void, sl_page_yield, (), {
  Asyncify.handleSleep(function(wake_up) { Module.slPage.yieldOnce(wake_up); });
});
EM_JS(int, sl_page_visible, (), {
  return Module.slPage.visible() ? 1 : 0;
});
// `size` is a byte address and HEAP32 counts 4-byte words, hence the shift by 2: width goes to the
// first int, height to the second. Without a box nothing is written and the caller's two ints keep
// their values.
EM_JS(int, sl_page_wanted_picture, (int* size), {
  const box = Module.slPage.wantedPicture();
  if (!box) return 0;
  HEAP32[size >> 2] = box.width;
  HEAP32[(size >> 2) + 1] = box.height;
  return 1;
});
// The page gets a view into the program's memory, not a copy, so the pixels must stay in place for
// the length of the call. HEAPU8 counts bytes, so the address is the index as it is; a 320x200
// frame spans 320 * 200 * 4 = 256000 bytes.
EM_JS(void, sl_page_present_frame, (const std::uint8_t* rgba, int width, int height), {
  Module.slPage.presentFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// Unlike the frame above, the picture goes over as its bare byte address, with no view made of it
// here.
EM_JS(void, sl_page_present_picture, (const std::uint32_t* rgba, int width, int height,
                                      int frame_width, int frame_height, int x, int y,
                                      int changed_width, int changed_height), {
  Module.slPage.presentPicture(rgba, width, height, frame_width, frame_height, x, y,
                               changed_width, changed_height);
});
EM_JS(void, sl_page_note, (const char* text), {
  Module.slPage.note(UTF8ToString(text));
});
EM_JS(void, sl_page_offer, (const char* file), {
  Module.slPage.offerDownload(UTF8ToString(file));
});
EM_JS(void, sl_page_audio_open, (int rate_hz, int channels), {
  Module.slPage.audioOpen(rate_hz, channels);
});
EM_JS(int, sl_page_audio_playing, (), {
  return Module.slPage.audioPlaying() ? 1 : 0;
});
// HEAPF32 counts floats, so the byte address is divided by 4. `count` is the floats of all
// channels together: two channels of 512 samples make 1024.
EM_JS(void, sl_page_audio_queue, (const float* planes, int count, double peak), {
  Module.slPage.audioQueue(HEAPF32.subarray(planes >> 2, (planes >> 2) + count), peak);
});
EM_JS(void, sl_page_audio_close, (), {
  Module.slPage.audioClose();
});
// UTF8ToString makes a JavaScript string of its own, so the caller may change or free its buffer
// once this returns.
EM_JS(void, sl_page_show_text, (const char* lines), {
  Module.slPage.showText(UTF8ToString(lines));
});
// Where the run stands; `parts` is null when they are as last sent.
EM_JS(void, sl_page_timeline, (double retrace, double furthest, int paused, double speed,
                               const char* parts), {
  Module.slPage.timeline(retrace, furthest, paused !== 0, speed, parts ? UTF8ToString(parts) : null);
});
// The oldest input the page queued: its kind (0 when none is left) and its text in `text`.
EM_JS(int, sl_page_next_input, (char* text, int size), {
  const input = Module.slPage.nextInput();
  if (!input) return 0;
  stringToUTF8(input.text, text, size);
  return input.kind;
});
// clang-format on

namespace platform::hosts::web {

namespace {

// As the worker numbers its queued inputs.
enum class InputKind : int { None = 0, Text = 1, Named = 2, Screenshot = 3, Control = 4, Seek = 5 };

// The retrace a part's first moment falls on.
std::int64_t RetraceAt(std::int64_t ns) { return (ns * 70 + kNsPerSecond / 2) / kNsPerSecond; }

// The study controls by the names the page sends (web/silver-lagoon-page.js).
std::optional<HostAction> ControlNamed(std::string_view name) {
  // The size must match the entries: a smaller one does not compile, and a larger one adds entries
  // with an empty name that an empty text would match. Screenshot is absent because it arrives as
  // an input kind of its own.
  constexpr std::array<std::pair<std::string_view, HostAction>, 18> kControls = {{
      {"Pause", HostAction::Pause},           {"StepForward", HostAction::StepForward},
      {"StepBack", HostAction::StepBack},     {"Slower", HostAction::Slower},
      {"Faster", HostAction::Faster},         {"NormalSpeed", HostAction::NormalSpeed},
      {"Back10", HostAction::Back10},         {"Forward10", HostAction::Forward10},
      {"Back60", HostAction::Back60},         {"Forward60", HostAction::Forward60},
      {"PreviousPart", HostAction::PreviousPart}, {"NextPart", HostAction::NextPart},
      {"ToStart", HostAction::ToStart},       {"Inspector", HostAction::Inspector},
      {"Help", HostAction::Help},             {"VolumeDown", HostAction::VolumeDown},
      {"VolumeUp", HostAction::VolumeUp},     {"Mute", HostAction::Mute},
  }};
  for (const auto& [named, action] : kControls) {
    if (named == name) return action;
  }
  return std::nullopt;
}

}  // namespace

double WallMs() { return emscripten_get_now(); }
void WaitForAnimationFrame() { sl_page_wait_frame(); }
void WaitForInput(double ms) { sl_page_wait_input(ms); }
void YieldToPage() { sl_page_yield(); }

bool PageVisible() { return sl_page_visible() != 0; }

std::optional<vga::Extent> WantedPicture() {
  int size[2] = {0, 0};
  // The call comes first because it fills `size`. A box with a zero or negative side counts as no
  // wish at all.
  if (!sl_page_wanted_picture(size) || size[0] <= 0 || size[1] <= 0) return std::nullopt;
  return vga::Extent{size[0], size[1]};
}

void PresentFrame(std::span<const std::uint8_t> rgba, vga::Extent frame) {
  sl_page_present_frame(rgba.data(), frame.width, frame.height);
}

void PresentPicture(std::span<const std::uint32_t> rgba, vga::Extent size, vga::Extent frame,
                    Area changed) {
  sl_page_present_picture(rgba.data(), size.width, size.height, frame.width, frame.height,
                          changed.x, changed.y, changed.width, changed.height);
}

void OfferDownload(const std::string& file) { sl_page_offer(file.c_str()); }
void ShowNote(const std::string& text) { sl_page_note(text.c_str()); }

void OpenPageAudio(int rate_hz, int channels) { sl_page_audio_open(rate_hz, channels); }
bool AudioPlaying() { return sl_page_audio_playing() != 0; }
void QueueAudio(std::span<const float> planes, float peak) {
  sl_page_audio_queue(planes.data(), static_cast<int>(planes.size()), peak);
}
void ClosePageAudio() { sl_page_audio_close(); }

void TextMirror::Update(const vga::Vga& vga) {
  std::string lines;
  // In other modes `lines` stays empty, so leaving text mode sends one empty text that clears what
  // was shown.
  if (vga.mode() == vga::VideoMode::Text) {
    for (int row = 0; row < vga::kTextRows; ++row) {
      for (int column = 0; column < vga::kTextColumns; ++column) {
        vga::AppendUtf8(lines, vga::Cp437ToUnicode(vga.cell(row, column).code));
      }
      while (!lines.empty() && lines.back() == ' ') lines.pop_back();
      // The newline also ends the trimming of the next row: a blank row shrinks back to it and no
      // further, so it still counts as an empty line.
      lines += '\n';
    }
  }
  // `sent_` holds nothing before the first call, which differs even from an empty text, so the
  // first update is sent whatever the mode.
  if (sent_ == lines) return;
  sl_page_show_text(lines.c_str());
  sent_ = std::move(lines);
}

void TimelineExport::Update(const Screen& screen) {
  std::string parts;
  for (const PartMark& part : screen.parts) {
    // One line a part, name and retrace split by a tab. RetraceAt rounds to the nearest of 70 a
    // second: 10 ms is 0.7 retraces and becomes 1.
    parts += part.name + '\t' + std::to_string(RetraceAt(part.from_ns)) + '\n';
  }
  // After a jump back from retrace 700 to 70 this stays 700. It needs no check of its own below,
  // since it grows only when the retrace has moved past the last one sent.
  furthest_ = std::max(furthest_, screen.retrace);
  const bool parts_changed = parts != parts_;
  if (!parts_changed && screen.retrace == retrace_ && screen.paused == paused_ && screen.speed == speed_) return;
  retrace_ = screen.retrace;
  paused_ = screen.paused;
  speed_ = screen.speed;
  // Moved before the call, so that the pointer passed below is to the member's text.
  if (parts_changed) parts_ = std::move(parts);
  sl_page_timeline(static_cast<double>(retrace_), static_cast<double>(furthest_), paused_ ? 1 : 0, speed_,
                   parts_changed ? parts_.c_str() : nullptr);
}

// The page queues its keys for the program to take here: a call into the program while it
// waits for a frame would start a second Asyncify run and leave the first one unfinished.
PageInput TakePageInput() {
  PageInput input;
  // Longer input is cut to 63 bytes and a terminating zero.
  std::array<char, 64> text{};
  // Empties the queue in one go. Keys keep their order among themselves, and so do actions, but
  // the order between a key and an action is lost.
  for (;;) {
    const auto kind =
        static_cast<InputKind>(sl_page_next_input(text.data(), static_cast<int>(text.size())));
    switch (kind) {
      case InputKind::None:
        return input;
      case InputKind::Text:
        for (const Key& key : KeysForText(text.data())) input.keys.push_back(key);
        break;
      case InputKind::Named:
        // A key by its --keys name: Esc, Enter, Up, F1, ...
        if (const std::optional<Key> key = KeyScript::KeyNamed(text.data())) {
          input.keys.push_back(*key);
        }
        break;
      case InputKind::Screenshot:
        input.actions.push_back(HostAction::Screenshot);
        break;
      case InputKind::Control:
        if (const std::optional<HostAction> action = ControlNamed(text.data())) input.actions.push_back(*action);
        break;
      case InputKind::Seek: {
        std::int64_t retrace = 0;
        const char* end = text.data() + std::strlen(text.data());
        // The whole text must be a number: "120" is taken, while "12a" and an empty text are
        // passed over and leave an earlier seek standing.
        if (const auto [at, error] = std::from_chars(text.data(), end, retrace); error == std::errc{} && at == end) {
          // A later seek in the same batch replaces this one, so dragging along the timeline costs
          // one jump.
          input.seek_to_retrace = retrace;
        }
        break;
      }
    }
  }
}

}  // namespace platform::hosts::web
