// The hosts' own rules that need no display: window geometry, typed text, audio on the clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/hosts/clocked_audio.hpp"
#include "platform/hosts/headless_host.hpp"
#include "platform/hosts/layout.hpp"
#include "platform/hosts/text_keys.hpp"
#include "platform/pc.hpp"

namespace {

using platform::hosts::Extent;
using platform::hosts::Placement;

// The expected rectangle is the largest 4:3 one inside the output, with the spare space halved on
// the other axis and fractions dropped. At 2560x1600 the height limits: 1600 * 4 / 3 gives 2133,
// and (2560 - 2133) / 2 gives a left margin of 213. At 1001x750 the one spare column halves to 0.
TEST(Layout, FourByThreeFillsOneSideAndCentresTheOther) {
  struct Case {
    Extent output;
    Placement expected;
  };
  for (const Case& c : {Case{{640, 480}, {0, 0, 640, 480}},
                        Case{{1920, 1080}, {240, 0, 1440, 1080}},
                        Case{{800, 800}, {0, 100, 800, 600}},
                        Case{{1001, 750}, {0, 0, 1000, 750}},
                        Case{{2560, 1600}, {213, 0, 2133, 1600}}}) {
    EXPECT_EQ(platform::hosts::Fit4By3(c.output), c.expected)
        << c.output.width << "x" << c.output.height;
  }
}

// Each axis takes its own factor, so the shape may change: 320x200 in 1440x1080 goes 4 times
// across and 5 times down, giving 1280x1000. A factor of 0 is raised to 1, so the result can be
// larger than the area, as 720 is in a width of 640.
TEST(Layout, WholeMultipleOnEachAxisNeverBelowOne) {
  struct Case {
    Extent frame, area, expected;
  };
  for (const Case& c : {Case{{320, 200}, {640, 480}, {640, 400}},
                        Case{{320, 200}, {1440, 1080}, {1280, 1000}},
                        Case{{720, 400}, {1440, 1080}, {1440, 800}},
                        Case{{720, 400}, {640, 480}, {720, 400}},
                        Case{{320, 200}, {100, 75}, {320, 200}}}) {
    EXPECT_EQ(platform::hosts::WholeMultiple(c.frame, c.area), c.expected)
        << c.area.width << "x" << c.area.height;
  }
}

// Both axes must reach 1280x960 for a scale of 2, so one pixel less across or ten less down gives
// 1. The ends are clamped: 3840x2100 still gives 2, and 600x400 still gives 1.
TEST(Layout, DefaultScaleIsWhatFitsFromOneToTwo) {
  struct Case {
    Extent usable;
    int scale;
  };
  for (const Case& c : {Case{{3840, 2100}, 2}, Case{{1280, 960}, 2}, Case{{1279, 1000}, 1},
                        Case{{1920, 950}, 1}, Case{{600, 400}, 1}}) {
    EXPECT_EQ(platform::hosts::DefaultScale(c.usable), c.scale)
        << c.usable.width << "x" << c.usable.height;
  }
}

TEST(TextKeys, CharactersBecomeTheirCodePage437Codes) {
  using platform::Key;
  struct Case {
    const char* utf8;
    std::vector<Key> keys;
  };
  // The last literal is split because a hex escape takes every hex digit that follows, and "a" is
  // one. 0xFF can't begin a UTF-8 character, and the final 0xC3 lacks its second byte.
  for (const Case& c : {Case{"q", {{'q', 0}}},
                        Case{"Q ", {{'Q', 0}, {' ', 0}}},
                        Case{"\xC3\xA9", {{0x82, 0}}},           // e acute
                        Case{"\xC2\xA3", {{0x9C, 0}}},           // pound sign
                        Case{"\xE2\x82\xAC", {}},                // euro: not in the code page
                        Case{"\x01\x7F", {}},                    // control characters
                        Case{"\xFF" "a\xC3", {{'a', 0}}}}) {     // broken sequences skipped
    EXPECT_EQ(platform::hosts::KeysForText(c.utf8), c.keys) << c.utf8;
  }
}

// A source whose every sample is the number of its frame, so gaps and repeats show.
class CountingSource : public platform::AudioSource {
 public:
  explicit CountingSource(int channels) : channels_(channels) {}
  void Render(std::span<std::int16_t> interleaved) override {
    ++calls;
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
      // Dividing the index by the channels gives all samples of one frame the same number: in
      // stereo, from frame 10, four samples read 10, 10, 11, 11.
      interleaved[i] = static_cast<std::int16_t>(frames + static_cast<std::int64_t>(i) / channels_);
    }
    // Advanced only after the loop, which uses it as the number of the buffer's first frame.
    frames += static_cast<std::int64_t>(interleaved.size()) / channels_;
    samples += static_cast<std::int64_t>(interleaved.size());
  }
  std::int64_t frames = 0, samples = 0;
  int calls = 0;

 private:
  int channels_;
};

TEST(ClockedAudio, RendersExactlyTheFramesDueByVirtualTime) {
  struct Case {
    int rate_hz;
    int channels;
    std::int64_t start_ns;
  };
  // 44,100 Hz gives a whole 630 frames a retrace, but 22,000 Hz gives 314.28: rounding each
  // retrace down would reach 65,940 frames in 3 s instead of 66,000.
  for (const Case& c : {Case{44'100, 2, 0}, Case{22'000, 1, 0}, Case{8'000, 2, 123'456'789}}) {
    CountingSource source(c.channels);
    platform::hosts::ClockedAudio audio({c.rate_hz, c.channels}, source, nullptr, c.start_ns);
    // Retrace times of virtual seconds 0..3 (k / 70 s, rounded down to whole nanoseconds).
    std::int64_t now_ns = 0;
    for (std::int64_t k = 1; k <= 3 * 70; ++k) {
      now_ns = k * 1'000'000'000 / 70;
      // Retraces before the start are left out; for the third case the first one used is k = 9, at
      // 128,571,428 ns.
      if (now_ns >= c.start_ns) audio.CatchUp(now_ns);
    }
    const auto due = [&](std::int64_t ns) {
      return ns * c.rate_hz / 1'000'000'000;  // floor; small enough not to overflow here
    };
    // The difference of two floors, not the floor of the difference: the third case expects 24,000
    // - 987 = 23,013, where flooring the elapsed time's frames would give 23,012.
    EXPECT_EQ(source.frames, due(now_ns) - due(c.start_ns)) << c.rate_hz;
    EXPECT_EQ(source.samples, source.frames * c.channels);
    EXPECT_EQ(audio.frames_rendered(), source.frames);
  }
}

TEST(ClockedAudio, FramesDueStayExactAfterDaysOfVirtualTime) {
  // Multiplied directly by 44,100 this time would overflow 64 bits. The last nanosecond before a
  // full second also checks rounding down, to 44,099 and not 44,100.
  const std::int64_t week_ns = std::int64_t{7} * 86'400 * 1'000'000'000 + 999'999'999;
  EXPECT_EQ(platform::hosts::ClockedAudio::FramesDue(week_ns, 44'100),
            std::int64_t{7} * 86'400 * 44'100 + 44'099);
}

TEST(HeadlessHost, FeedsTheStreamAtEachRetraceUntilItCloses) {
  platform::hosts::HeadlessHost host({});
  platform::Pc pc(host);
  CountingSource source(2);
  {
    // The stream lives only in this block, and its destruction is what closes it; the source
    // outlives it so that its totals can be checked afterwards.
    const auto stream = host.OpenAudio({44'100, 2}, source);
    ASSERT_NE(stream, nullptr);
    pc.Advance(2 * platform::kNsPerSecond);
    EXPECT_EQ(source.frames, 2 * 44'100);
    // One call for each of the 140 retraces, 630 frames apiece.
    EXPECT_EQ(source.calls, 2 * 70);
  }
  pc.Advance(platform::kNsPerSecond);
  EXPECT_EQ(source.frames, 2 * 44'100) << "rendered after the stream closed";
}

TEST(HeadlessHost, StreamOpenedLaterStartsAtTheTimeItOpens) {
  platform::hosts::HeadlessHost host({});
  platform::Pc pc(host);
  pc.Advance(platform::kNsPerSecond);  // the 70th retrace is at exactly 1 s
  CountingSource source(1);
  const auto stream = host.OpenAudio({8'000, 1}, source);
  pc.Advance(platform::kNsPerSecond);
  // Counting from time zero instead of from the opening would give 16,000.
  EXPECT_EQ(source.frames, 8'000);
}

}  // namespace
