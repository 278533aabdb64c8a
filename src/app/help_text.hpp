// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What --help says beyond the options: the set-up questions as the demo's screen asks them,
// and ready answers for each sound card.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "flow/setup_questions.hpp"

namespace app {

// --help keeps within this many columns.
inline constexpr std::size_t kHelpWidth = 80;

using flow::SetupQuestion;
std::span<const SetupQuestion> SetupQuestions();

// A whole set-up, ready for --keys.
struct ReadyAnswers {
  std::string_view keys;       // "3 5 2 2 2 3"
  std::string_view card;       // "Sound Blaster 16"; empty for no sound
  std::string_view settings;   // "220h, IRQ 5, DMA 1, Super High"
};
std::span<const ReadyAnswers> ReadyAnswerLines();

// `text` broken at blanks into lines of at most `width` columns, each line but the first
// starting with `indent` blanks; a word longer than a line stands alone.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width = kHelpWidth);

}  // namespace app
