// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/picture_mode.hpp"

#include <chafa.h>
#include <unistd.h>

#include <memory>

namespace platform::hosts::terminal {

namespace {

struct TermInfoDeleter {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};

}  // namespace

PictureMode DetectPictureMode() {
  const std::unique_ptr<ChafaTermInfo, TermInfoDeleter> info(
      chafa_term_db_detect(chafa_term_db_get_default(), environ));
  if (!info) return PictureMode::HalfBlocks;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    return PictureMode::Kitty;
  }
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureMode::Sixel;
  return PictureMode::HalfBlocks;
}

}  // namespace platform::hosts::terminal
