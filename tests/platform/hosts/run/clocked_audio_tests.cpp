// SPDX-License-Identifier: GPL-2.0-or-later
// The music on the virtual clock; while nothing takes it, the frames due go by unheard, and a
// WAV begun later holds exactly the samples of that span of a run that mixed every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/capture/wav_writer.hpp"
#include "platform/disk.hpp"
#include "platform/hosts/run/clocked_audio.hpp"
#include "platform/soundkit/sound_kit.hpp"
#include "support/case_name.hpp"
#include "support/counting_source.hpp"
#include "support/sound_files.hpp"

namespace {

using platform::hosts::ClockedAudio;
using testing_support::CountingSource;

TEST(ClockedAudio, RendersExactlyTheFramesDueByVirtualTime) {
  struct Case {
    int rate_hz;
    int channels;
    std::int64_t start_ns;
  };
  for (const Case& c : {Case{44'100, 2, 0}, Case{22'000, 1, 0}, Case{8'000, 2, 123'456'789}}) {
    CountingSource source(c.channels);
    platform::hosts::ClockedAudio audio({c.rate_hz, c.channels}, source, nullptr, c.start_ns);
    // Retrace times of virtual seconds 0..3 (k / 70 s, rounded down to whole nanoseconds).
    std::int64_t now_ns = 0;
    for (std::int64_t k = 1; k <= 3 * 70; ++k) {
      now_ns = k * 1'000'000'000 / 70;
      if (now_ns >= c.start_ns) audio.CatchUp(now_ns);
    }
    const auto due = [&](std::int64_t ns) {
      return ns * c.rate_hz / 1'000'000'000;  // floor; small enough not to overflow here
    };
    EXPECT_EQ(source.frames, due(now_ns) - due(c.start_ns)) << c.rate_hz;
    EXPECT_EQ(source.samples, source.frames * c.channels);
    EXPECT_EQ(audio.frames_rendered(), source.frames);
  }
}

TEST(ClockedAudio, FramesDueStayExactAfterDaysOfVirtualTime) {
  const std::int64_t week_ns = std::int64_t{7} * 86'400 * 1'000'000'000 + 999'999'999;
  EXPECT_EQ(platform::hosts::ClockedAudio::FramesDue(week_ns, 44'100),
            std::int64_t{7} * 86'400 * 44'100 + 44'099);
}

constexpr std::int64_t kNsPerS = 1'000'000'000;
std::int64_t RetraceNs(std::int64_t retrace) { return retrace * kNsPerS / 70; }

TEST(ClockedAudio, LetsTheFramesDueGoByUnheardAndRendersOnFromThere) {
  CountingSource source(2);
  ClockedAudio audio({44'100, 2}, source, nullptr, 0);
  audio.SetHeard(false);
  audio.CatchUp(RetraceNs(70));
  audio.Drain();
  EXPECT_EQ(source.samples, 0) << "nothing rendered";
  EXPECT_EQ(source.skipped, 44'100);
  audio.SetHeard(true);
  audio.CatchUp(RetraceNs(140));
  EXPECT_EQ(source.samples, 2 * 44'100) << "only the frames due since";
  EXPECT_EQ(source.frames, 2 * 44'100);
  EXPECT_EQ(audio.frames_rendered(), 2 * 44'100);
}

// A WAV file the test opens when the run is to be heard; every frame before it goes by unheard.
class LateWav final : public platform::hosts::MixSink {
 public:
  void Write(std::span<const std::int16_t> interleaved) override {
    if (wav.is_open()) wav.Write(interleaved);
  }
  platform::capture::WavWriter wav;
};

// The kit's stream on the virtual clock, as the headless host opens it.
class ClockedOutput final : public platform::AudioOutput {
 public:
  explicit ClockedOutput(LateWav& wav) : wav_(wav) {}
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat& format,
                                                   platform::AudioSource& source) override {
    auto stream = std::make_unique<Stream>(ClockedAudio(format, source, &wav_, 0));
    audio = &stream->audio;
    format_ = format;
    return stream;
  }
  ClockedAudio* audio = nullptr;
  const platform::AudioFormat& format() const { return format_; }

 private:
  struct Stream final : platform::AudioStream {
    explicit Stream(ClockedAudio clocked) : audio(std::move(clocked)) {}
    void Drain() override { audio.Drain(); }
    ClockedAudio audio;
  };
  LateWav& wav_;
  platform::AudioFormat format_;
};

constexpr std::int64_t kSongEndRetrace = 141 * 70;  // the song stops at 141 s, past the tune's loop

// Our tune on the SB16 at 44 kHz from 0 s until the demo's way out at 141 s, heard from
// `heard_from_retrace` on: the WAV's samples, and the frame of the song the WAV begins at.
struct Heard {
  std::vector<char> samples;
  std::int64_t first_frame = 0;
};
Heard PlayTheTune(std::int64_t heard_from_retrace, const sound_fixtures::TempFolder& folder) {
  LateWav wav;
  ClockedOutput output(wav);
  platform::Disk disk(SL_DATA_DIR);
  platform::soundkit::SoundKit kit(output, disk);
  std::uint16_t port = 0xFFFF;
  std::uint8_t irq = 255, dma = 255;
  EXPECT_EQ(kit.OpenCardDriver("SB16.MSE", 0, 45, 16, port, irq, dma), 0);
  const platform::Result<platform::FileHandle> tune = disk.Open("ORCHSTM.GDM", platform::FileAccess::Read);
  EXPECT_TRUE(tune);
  if (!tune || output.audio == nullptr) return {};
  std::int16_t status = 0;
  platform::soundkit::ModuleHeader header{};
  kit.ReadModule(*tune, 0, status, header);
  EXPECT_EQ(status, 0);
  kit.StartMixer(32, 0);
  kit.PlaySong();

  const std::string file = folder / ("from-" + std::to_string(heard_from_retrace) + ".wav");
  Heard heard;
  output.audio->SetHeard(false);
  for (std::int64_t retrace = 1; retrace <= kSongEndRetrace; ++retrace) {
    if (retrace == heard_from_retrace) {
      EXPECT_TRUE(wav.wav.Open(file, output.format().rate_hz, output.format().channels));
      output.audio->SetHeard(true);
      heard.first_frame = ClockedAudio::FramesDue(RetraceNs(retrace - 1), output.format().rate_hz);
    }
    output.audio->CatchUp(RetraceNs(retrace));
  }
  kit.HaltSong();
  kit.StopMixer();
  kit.DropModule();
  kit.CloseCardDriver();  // the fade goes out as the stream closes
  EXPECT_TRUE(wav.wav.Close());
  std::ifstream read(file, std::ios::binary);
  heard.samples.assign(std::istreambuf_iterator<char>(read), {});
  EXPECT_GE(heard.samples.size(), 44u);
  heard.samples.erase(heard.samples.begin(), heard.samples.begin() + std::min<std::ptrdiff_t>(44, std::ssize(heard.samples)));
  return heard;
}

struct LateCase {
  const char* what;
  std::int64_t heard_from_retrace;
};
void PrintTo(const LateCase& c, std::ostream* out) { *out << c.what; }

class AWavBegunLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(AWavBegunLate, HoldsTheSamplesOfAFullyMixedRun) {
  if (!std::filesystem::exists(std::filesystem::path(SL_DATA_DIR) / "ORCHSTM.GDM")) {
    GTEST_SKIP() << "the tune has not been built";
  }
  const sound_fixtures::TempFolder folder;
  const Heard whole = PlayTheTune(1, folder);
  const Heard late = PlayTheTune(GetParam().heard_from_retrace, folder);
  constexpr std::int64_t kFrameBytes = 4;
  ASSERT_EQ(std::ssize(late.samples) + late.first_frame * kFrameBytes, std::ssize(whole.samples));
  EXPECT_TRUE(std::equal(late.samples.begin(), late.samples.end(), whole.samples.begin() + late.first_frame * kFrameBytes));
}

INSTANTIATE_TEST_SUITE_P(ClockedAudio, AWavBegunLate,
                         ::testing::Values(LateCase{"a minute in", 60 * 70 + 17},
                                           LateCase{"after the tune looped", 139 * 70 + 35},
                                           LateCase{"at the last retrace, with the fade", kSongEndRetrace}),
                         testing_support::NamedByWhat{});

}  // namespace
