// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The demo's shared state: one instance, owned by the driver for the whole run.
#include <cstdint>
#include <string>

#include "display/cpu_class.hpp"
#include "display/flags.hpp"
#include "display/glyphs.hpp"
#include "display/palette.hpp"
#include "scene/drops.hpp"
#include "scene/typewriter.hpp"
#include "sound/sound.hpp"

namespace flow {

struct DemoState {
  // Set-up answers.
  display::CpuClass CpuClass = display::CpuClass::P60;
  display::YesNo SoundOff = display::YesNo::yes;
  sound::SoundSettings sound;
  sound::SoundSession sound_session;

  // Tables.
  display::PaletteTable PaletteText;
  scene::DropTables drops;
  scene::TypewriterState typewriter;
  display::GlyphFont glyphs;

  // Main-loop pacing.
  std::int16_t FrameCount = 0;
  std::int16_t TypeInterval = 250;
  std::int16_t HoldFrames = 250;
  std::int16_t HoldCount = 0;
  display::Flag QuitRequested = display::Flag::no;
  display::Flag FadeDone = display::Flag::no;
  std::string LastKey;
};

}  // namespace flow
