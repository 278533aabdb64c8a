#include "platform/soundkit/sound_kit.hpp"

// STUB: replaced by the real kit.
namespace platform::soundkit {

struct SoundKit::State {};

SoundKit::SoundKit(AudioOutput& output) : output_(output) {}
SoundKit::~SoundKit() = default;
std::int16_t SoundKit::OpenCardDriver(std::string_view, std::uint32_t, std::uint8_t, std::uint8_t,
                                      std::uint16_t&, std::uint8_t&, std::uint8_t&) {
  calls_.push_back(KitCall::OpenCardDriver);
  return 6;
}
std::int16_t SoundKit::HasExpandedMemory() { return 0; }
void SoundKit::ReadModule(int, std::uint32_t, std::int16_t& status, ModuleHeader&) { status = 2; }
std::int32_t SoundKit::StartMixer(std::uint8_t, std::uint8_t) { return 0; }
void SoundKit::PlaySong() {}
void SoundKit::HaltSong() {}
void SoundKit::StopMixer() {}
void SoundKit::DropModule() {}
void SoundKit::CloseCardDriver() {}

}  // namespace platform::soundkit
