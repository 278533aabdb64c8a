// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/picture_mode.hpp"

#include <unistd.h>

#include "platform/program_module.hpp"

namespace platform::hosts::terminal {

// Loads the pictures module, calls its entry with the process environment and turns the number it
// returns back into a PictureMode. A module or entry that cannot be found is passed on as a
// failure; an unrecognised number becomes HalfBlocks.
Result<PictureMode> DetectPictureMode() {
  Result<ProgramModule> module = ProgramModule::Open(kPicturesModule);
  if (!module) return module.failure();
  Result<DetectPictureModeFunction*> detect = module->Find<DetectPictureModeFunction>(kDetectPictureMode);
  if (!detect) return detect.failure();
  switch ((**detect)(environ)) {
    case static_cast<int>(PictureMode::Sixel): return PictureMode::Sixel;
    case static_cast<int>(PictureMode::Kitty): return PictureMode::Kitty;
    default: return PictureMode::HalfBlocks;
  }
}

}  // namespace platform::hosts::terminal
