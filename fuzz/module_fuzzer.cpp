// SPDX-License-Identifier: GPL-2.0-or-later
// ReadModule on arbitrary bytes, as the content of the module file behind the program's own
// descriptor (a memfd, so the kit's fstat and pread see a regular file); then the channel count
// StartSound takes from ChannelTable, and a short mix of what loaded.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"
#include "platform/soundkit/sound_kit.hpp"

namespace {

class Output final : public platform::AudioOutput {
 public:
  std::unique_ptr<platform::AudioStream> OpenAudio(const platform::AudioFormat& asked,
                                                   platform::AudioSource& from) override {
    format = asked;
    source = &from;
    return std::make_unique<Stream>(*this);
  }
  platform::AudioFormat format;
  platform::AudioSource* source = nullptr;

 private:
  struct Stream : platform::AudioStream {
    explicit Stream(Output& output) : output_(output) {}
    ~Stream() override { output_.source = nullptr; }
    Output& output_;
  };
};

int MemoryFile(const char* name, std::string_view content) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<::ssize_t>(content.size()))
    __builtin_trap();
  return fd;
}

// Two cards, so both the 16-bit stereo and the 8-bit mono mix run.
std::string CardFile(bool eight_bit) {
  static const int fds[2] = {
      MemoryFile("card16", "MSE 1.20 virtual card driver\ncard=Fuzz 16\nchannels=2\nbits=16\n"
                           "max_rate=22\nports=220\nirqs=5\ndmas=1\n"),
      MemoryFile("card8", "MSE 1.20 virtual card driver\ncard=Fuzz 8\nchannels=1\nbits=8\n"
                          "max_rate=8\nports=220\nirqs=5\ndmas=1\n")};
  return "/proc/self/fd/" + std::to_string(fds[eight_bit ? 1 : 0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int module_fd = MemoryFile("module", {});
  if (::ftruncate(module_fd, 0) != 0) __builtin_trap();
  for (std::size_t written = 0; written < size;) {
    const ::ssize_t got =
        ::pwrite(module_fd, data + written, size - written, static_cast<::off_t>(written));
    if (got <= 0) __builtin_trap();
    written += static_cast<std::size_t>(got);
  }

  Output output;
  platform::soundkit::SoundKit kit(output);
  std::uint16_t port = 0xFFFF;
  std::uint8_t irq = 255, dma = 255;
  if (kit.OpenCardDriver(CardFile(size % 2 == 1), 0, 22, 16, port, irq, dma) != 0) __builtin_trap();

  platform::soundkit::ModuleHeader header{};
  std::int16_t status = 0;
  kit.ReadModule(module_fd, 0, status, header);
  if (status != 0) return 0;

  const auto& table = header.ChannelTable;
  const auto channels = std::count_if(table.begin(), table.end(), [](std::uint8_t pan) { return pan != 255; });
  kit.StartMixer(static_cast<std::uint8_t>(channels), 0);
  kit.PlaySong();
  std::vector<std::int16_t> mix(static_cast<std::size_t>(512 * output.format.channels));
  if (output.source) output.source->Render(mix);
  kit.HaltSong();
  kit.StopMixer();
  kit.DropModule();
  kit.CloseCardDriver();
  return 0;
}
