// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/chafa_picture.hpp"

#include <chafa.h>
#include <glib.h>
#include <unistd.h>

namespace platform::hosts::terminal {

namespace {

// Turns an RGB frame into a sixel or kitty escape sequence through libchafa, and works out which
// of the two the terminal takes. The deleters let unique_ptr drop libchafa's references on every
// return path. Image first has Prepare keep or rebuild the canvas for the cell rectangle and
// terminal size, then draws the frame into it and prints it with the terminal info detected at
// construction.
struct ConfigDeleter {
  void operator()(ChafaCanvasConfig* config) const { chafa_canvas_config_unref(config); }
};
struct CanvasDeleter {
  void operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
};
struct TermInfoDeleter {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
struct StringDeleter {
  // TRUE frees the characters along with the GString, so the text has to be copied out first.
  void operator()(GString* text) const { g_string_free(text, TRUE); }
};

using TermInfoPtr = std::unique_ptr<ChafaTermInfo, TermInfoDeleter>;

TermInfoPtr DetectTerm() {
  return TermInfoPtr(chafa_term_db_detect(chafa_term_db_get_default(), environ));
}

}  // namespace

PictureMode DetectPictureMode() {
  const TermInfoPtr info = DetectTerm();
  if (!info) return PictureMode::HalfBlocks;
  // Kitty is asked for first, so a terminal that has both sequences gets Kitty.
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    return PictureMode::Kitty;
  }
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS)) return PictureMode::Sixel;
  return PictureMode::HalfBlocks;
}

struct ChafaPicture::Chafa {
  TermInfoPtr term = DetectTerm();
  std::unique_ptr<ChafaCanvas, CanvasDeleter> canvas;
  CellRect rect;
  TerminalSize size;
};

ChafaPicture::ChafaPicture(PictureMode mode) : mode_(mode), chafa_(std::make_unique<Chafa>()) {}
ChafaPicture::~ChafaPicture() = default;

void ChafaPicture::Prepare(const CellRect& rect, const TerminalSize& size) {
  // The size is compared as well as the rectangle, since a font change can alter the cell pixels
  // while the cells stay the same.
  if (chafa_->canvas && chafa_->rect == rect && chafa_->size == size) return;
  std::unique_ptr<ChafaCanvasConfig, ConfigDeleter> config(chafa_canvas_config_new());
  chafa_canvas_config_set_geometry(config.get(), rect.columns, rect.rows);
  chafa_canvas_config_set_canvas_mode(config.get(), CHAFA_CANVAS_MODE_TRUECOLOR);
  // Exact colours of flat areas rather than dithered ones: the demo's palette fades show as
  // they are.
  chafa_canvas_config_set_dither_mode(config.get(), CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config.get(), FALSE);
  // Every mode other than Kitty, HalfBlocks included, prints sixels here.
  chafa_canvas_config_set_pixel_mode(
      config.get(), mode_ == PictureMode::Kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
  // Each dimension falls back on its own: a width of 0 with a height of 16 gives 10x16.
  chafa_canvas_config_set_cell_geometry(
      config.get(), size.cell_width_px > 0 ? size.cell_width_px : kAssumedCellWidthPx,
      size.cell_height_px > 0 ? size.cell_height_px : kAssumedCellHeightPx);
  // The canvas keeps its own copy of the configuration, so config may go at the end of this call.
  chafa_->canvas.reset(chafa_canvas_new(config.get()));
  chafa_->rect = rect;
  chafa_->size = size;
}

std::string ChafaPicture::Image(const vga::RgbFrame& frame, const CellRect& rect,
                                const TerminalSize& size) {
  Prepare(rect, size);
  ChafaCanvas* canvas = chafa_->canvas.get();
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, frame.rgb.data(), frame.width, frame.height,
                               frame.width * 3);
  const std::unique_ptr<GString, StringDeleter> printed(chafa_canvas_print(canvas, chafa_->term.get()));
  // Terminal positions count from 1: top 2 and left 5 give row 3, column 6.
  std::string out = "\x1b[" + std::to_string(rect.top + 1) + ";" + std::to_string(rect.left + 1) + "H";
  out.append(printed->str, printed->len);
  return out;
}

}  // namespace platform::hosts::terminal
