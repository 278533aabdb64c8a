// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/sound_kit.hpp"

#include <cerrno>
#include <new>

#include "platform/failure.hpp"
#include "platform/soundkit/card_driver.hpp"
#include "platform/soundkit/mixer.hpp"
#include "platform/soundkit/module_loader.hpp"

namespace platform::soundkit {

struct SoundKit::State {
  Mixer mixer;
  // Declared after the mixer: destroying the stream stops its calls into the mixer first.
  std::unique_ptr<AudioStream> stream;
  bool driver_open = false;
};

SoundKit::SoundKit(AudioOutput& output, Disk& disk)
    : output_(output), disk_(disk), state_(std::make_unique<State>()) {}

SoundKit::~SoundKit() { ShutDown(); }

std::int16_t SoundKit::OpenCardDriver(std::string_view file_name, std::uint32_t file_offset,
                                      std::uint8_t rate_khz, std::uint8_t buffer_size_high,
                                      std::uint16_t& base_port, std::uint8_t& irq,
                                      std::uint8_t& dma) {
  calls_.push_back(KitCall::OpenCardDriver);
  ShutDown();

  const DriverFile file = LoadCardDriver(disk_, file_name, file_offset);
  unread_driver_file_.reset();
  if (file.system_error != 0) {
    unread_driver_file_ = UnreadDriverFile{std::string(file_name), file.system_error == ENOENT,
                                           SystemFailure("", file.system_error).reason};
  }
  if (!file.driver) return file.result;
  const ResourceChoice resources = ChooseResources(*file.driver, {base_port, irq, dma});
  if (resources.result != DriverResult::Ready) return Code(resources.result);

  // The buffer size arrives as its high byte, in pages of 256 bytes.
  std::vector<std::byte> buffer;
  try {
    buffer.resize(std::size_t{buffer_size_high} * 256);
  } catch (const std::bad_alloc&) {
    return Code(DriverResult::NoMixingBuffers);
  }
  if (buffer.empty()) return Code(DriverResult::NoMixingBuffers);

  const MixFormat format = MixFormatFor(*file.driver, rate_khz);
  state_->mixer.SetCard(file.driver->card, format, std::move(buffer));
  // The device opens here, so that a missing one is this call's failure; it hears silence
  // until StartMixer and PlaySong.
  state_->stream = output_.OpenAudio({format.rate_hz, format.channels}, state_->mixer);
  if (!state_->stream) {
    state_->mixer.ClearCard();
    return Code(DriverResult::NoResponse);
  }

  state_->driver_open = true;
  base_port = resources.in_use.port;
  irq = resources.in_use.irq;
  dma = resources.in_use.dma;
  return Code(DriverResult::Ready);
}

std::int16_t SoundKit::HasExpandedMemory() {
  calls_.push_back(KitCall::HasExpandedMemory);
  return 0;
}

void SoundKit::ReadModule(FileHandle file_handle, std::uint32_t file_offset, std::int16_t& status,
                          ModuleHeader& header) {
  calls_.push_back(KitCall::ReadModule);
  // Status in asks whether expanded memory may be used; there is none to use.
  ModuleBytes file = ReadModuleBytes(disk_, file_handle, file_offset);
  if (file.status != 0) {
    status = file.status;
    return;
  }
  status = state_->mixer.LoadModule(
      [&](xmp_context context) { return soundkit::LoadModule(context, file.bytes, header); });
}

std::int32_t SoundKit::StartMixer(std::uint8_t channels, std::uint8_t /*setting*/) {
  calls_.push_back(KitCall::StartMixer);
  if (!state_->driver_open) return 0;
  return state_->mixer.Start(channels);
}

void SoundKit::PlaySong() {
  calls_.push_back(KitCall::PlaySong);
  state_->mixer.Play();
}

void SoundKit::HaltSong() {
  calls_.push_back(KitCall::HaltSong);
  state_->mixer.Halt();
}

void SoundKit::StopMixer() {
  calls_.push_back(KitCall::StopMixer);
  state_->mixer.Stop();
}

void SoundKit::DropModule() {
  calls_.push_back(KitCall::DropModule);
  state_->mixer.Release();
}

void SoundKit::CloseCardDriver() {
  calls_.push_back(KitCall::CloseCardDriver);
  ShutDown();
}

void SoundKit::ShutDown() noexcept {
  // The stream goes first, outside the mixer's lock: closing it may wait for a Render. Before
  // it goes it plays out the fade of a song that just stopped.
  if (state_->stream) state_->stream->Drain();
  state_->stream.reset();
  state_->mixer.ClearCard();
  state_->driver_open = false;
}

}  // namespace platform::soundkit
