// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal pictures module: libchafa's terminal database, asked which pictures it knows
// the terminal for.
#include <chafa.h>

#include <memory>
#include <type_traits>

#include "platform/hosts/terminal/picture_mode.hpp"

namespace {

using platform::hosts::terminal::PictureMode;

// Answers, through one exported C function, which picture kind libchafa's database credits the
// terminal of a given environment with. The result crosses the module boundary as a plain int, the
// enumerator's value.
struct TermInfoDeleter {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};

PictureMode PictureModeOf(char** environment) {
  const std::unique_ptr<ChafaTermInfo, TermInfoDeleter> info(
      chafa_term_db_detect(chafa_term_db_get_default(), environment));
  // No terminal info means half blocks, which need no image support.
  if (!info) return PictureMode::HalfBlocks;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    return PictureMode::Kitty;
  }
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureMode::Sixel;
  return PictureMode::HalfBlocks;
}

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so a lookup by string
// finds it.
extern "C" __attribute__((visibility("default"))) int sl_detect_picture_mode(char** environment) {
  return static_cast<int>(PictureModeOf(environment));
}

// A lookup by name checks no types, so a changed signature has to fail here at compile time.
static_assert(std::is_same_v<decltype(sl_detect_picture_mode), platform::hosts::terminal::DetectPictureModeFunction>);
