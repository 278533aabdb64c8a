#include "sound/sound.hpp"

// STUB
namespace sound {
SoundSession::~SoundSession() = default;
void StartSound(display::Display&, platform::soundkit::SoundKit&, const SoundSettings&, SoundSession&) {}
void StopSound(platform::soundkit::SoundKit&) {}
}  // namespace sound
