// SPDX-License-Identifier: GPL-2.0-or-later
// mix_bench MODULE [SECONDS]
// Mixes the module through the music kit at 45 kHz stereo, 16-bit, the way an audio callback
// asks for it (1024 frames a call), and prints the CPU used as a share of one core and the
// slowest call against the callback's period; then lets as many seconds go by unheard and
// prints what the first call heard after them costs, catching up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace {

// The rate asked of the kit; the figures below use the rate in the format that reached OpenAudio.
// The bench card names the same 45 as its max_rate, so the two numbers are changed together.
constexpr int kRateKhz = 45;
constexpr int kFramesPerCall = 1024;

// Holds on to the kit's source instead of playing it, so the bench can pull the mix itself.
class PullOutput final : public platform::AudioOutput {
 public:
  // Keeps the source's address without owning it, so the pointer is good only while the source
  // lives. main makes its last Render before it closes the card driver.
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat& format,
                                                   platform::AudioSource& source) override {
    format_ = format;
    source_ = &source;
    return std::make_unique<platform::AudioStream>();
  }
  platform::AudioSource* source() const { return source_; }
  const platform::AudioFormat& format() const { return format_; }

 private:
  platform::AudioFormat format_{};
  // Null until OpenAudio is called; main takes a null here, even after a zero result from
  // OpenCardDriver, as a card that did not open.
  platform::AudioSource* source_ = nullptr;
};

// Counts the calling thread's CPU time alone: time spent asleep or pushed aside by other programs
// is left out, and so is work done on any other thread.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::filesystem::path WriteBenchCard() {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "mix_bench.MSE";
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return {};
  std::fputs("MSE 1.20 virtual card driver\ncard=bench card\nchannels=2\nbits=16\nmax_rate=45\n"
             "ports=220\nirqs=5\ndmas=1\n", file);
  std::fclose(file);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mix_bench MODULE [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60.0;
  const std::filesystem::path card = WriteBenchCard();

  // The kit is built on the output and the disk, so both are declared before it and are destroyed
  // after it.
  PullOutput output;
  platform::Disk disk(".");
  platform::soundkit::SoundKit kit(output, disk);
  std::uint16_t port = 0xFFFF;
  std::uint8_t irq = 255, dma = 255;
  const std::int16_t opened = kit.OpenCardDriver(card.string(), 0, kRateKhz, 16, port, irq, dma);
  // Removed before the result is looked at, so that a failed open leaves no card file behind
  // either.
  std::filesystem::remove(card);
  if (opened != 0 || output.source() == nullptr) {
    std::fprintf(stderr, "mix_bench: the card did not open (%d)\n", opened);
    return 1;
  }
  const platform::Result<platform::FileHandle> module = disk.Open(argv[1], platform::FileAccess::Read);
  if (!module) {
    std::fprintf(stderr, "mix_bench: cannot open %s: %s\n", argv[1], module.failure().reason.c_str());
    return 1;
  }
  std::int16_t status = 0;
  platform::soundkit::ModuleHeader header{};
  kit.ReadModule(*module, 0, status, header);
  if (status != 0) {
    std::fprintf(stderr, "mix_bench: %s did not load (%d)\n", argv[1], status);
    return 1;
  }
  // Entries of 255 are not counted, wherever they stand: a table of 255, 0, 255, 3 with 255 in all
  // the rest gives 2 channels.
  const int channels = static_cast<int>(
      std::count_if(header.ChannelTable.begin(), header.ChannelTable.end(), [](auto pan) { return pan != 255; }));
  kit.StartMixer(static_cast<std::uint8_t>(channels), 0);
  kit.PlaySong();

  const int rate_hz = output.format().rate_hz;
  // Whole calls only, the fraction dropped: 60 s at 45,000 Hz is 2,700,000 frames, or 2636 calls
  // of 1024, which is about 59.98 s of sound.
  const auto calls = static_cast<long>(seconds * rate_hz / kFramesPerCall);
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(kFramesPerCall * output.format().channels));
  double worst_s = 0.0;
  int peak = 0;
  // This span takes in the whole loop, the peak scan and clock readings included, while worst_s is
  // wall time around Render alone.
  const double start = CpuSeconds();
  for (long call = 0; call < calls; ++call) {
    const auto wall_start = std::chrono::steady_clock::now();
    output.source()->Render(buffer);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - wall_start;
    worst_s = std::max(worst_s, took.count());
    // Held as an int because the magnitude of -32768 is 32768, one more than a 16-bit sample can
    // hold.
    for (std::int16_t sample : buffer) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  const double cpu_s = CpuSeconds() - start;
  // The time one call's frames last when played: 1024 / 45,000 is about 22.76 ms. A call slower
  // than this would be late.
  const double period_s = static_cast<double>(kFramesPerCall) / rate_hz;
  std::printf("mixing: %.0f s of %d channels at %d Hz stereo took %.3f s of CPU: %.2f%% of one core (target < 1%%)\n",
              seconds, channels, rate_hz, cpu_s, 100.0 * cpu_s / seconds);
  if (peak == 0) std::printf("mixing: the mix was silent; the figures above mean nothing\n");
  std::printf("audio callback: worst %.3f ms for %d frames against a period of %.2f ms (%.1f%%)\n",
              worst_s * 1e3, kFramesPerCall, period_s * 1e3, 100.0 * worst_s / period_s);
  // Passes over as many frames as were mixed above. The loop runs before the clock is read, so the
  // cost of Skip itself is in none of the figures.
  for (long call = 0; call < calls; ++call) output.source()->Skip(kFramesPerCall);
  const double catch_up_start = CpuSeconds();
  output.source()->Render(buffer);
  const double catch_up_s = CpuSeconds() - catch_up_start;
  std::printf("catching up: the first call after %.0f s unheard took %.3f s of CPU, %.0f times real time\n",
              seconds, catch_up_s, seconds / catch_up_s);
  // Undoes the set-up in reverse: song, mixer, module, then card.
  kit.HaltSong();
  kit.StopMixer();
  kit.DropModule();
  kit.CloseCardDriver();
  return 0;
}
