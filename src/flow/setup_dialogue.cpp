// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/setup_dialogue.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "flow/setup_questions.hpp"

namespace flow {

namespace {

using display::LineEnd;

// Asks the set-up questions on the text screen and turns single key presses into settings in
// DemoState. Each Ask function prints a heading and its answers, then uses the position returned
// by AwaitAnswer as an index into a table of values. Those tables must therefore keep the order of
// the printed answers and have one entry for each accepted key. Choosing no sound ends the
// dialogue before the card's settings are asked.
void PrintLines(display::Display& screen, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) screen.PrintText(line, LineEnd::yes);
}

void PrintAnswers(display::Display& screen, const SetupQuestion& question) {
  for (std::string_view line : question.answers) screen.PrintText(line, LineEnd::yes);
}

// Polls until the key is one of `accepted` (single characters); every other result is dropped.
// Returns the answer's position in `accepted`.
std::size_t AwaitAnswer(display::Display& screen, DemoState& state, std::string_view accepted) {
  for (;;) {
    state.LastKey = screen.PollKey();
    // Drops empty results and multi-character keys, which also makes reading element 0 below
    // valid.
    if (state.LastKey.size() != 1) continue;
    // For "1234", the key 3 gives position 2; for "0123456", the position equals the digit.
    const std::size_t at = accepted.find(state.LastKey[0]);
    if (at != std::string_view::npos) return at;
  }
}

void PrintTitle(display::Display& screen) {
  screen.PrintText("", LineEnd::yes);
  screen.SetColour(9);
  PrintLines(screen, {"Silver Lagoon", "Sound Enhanced verison"});
  // Colour 7 stays in force for the questions, which set no colour of their own.
  screen.SetColour(7);
  PrintLines(screen, {"", "Press ESC or Q any time to quit the demo", "",
                      "*** This demo should be ran on a (fast) 486 or a (recommended) Pentium 60+"});
}

void AskCpu(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", kCpuQuestion.heading});
  PrintAnswers(screen, kCpuQuestion);
  constexpr std::array kClasses = {display::CpuClass::slow, display::CpuClass::i486,
                                   display::CpuClass::P60, display::CpuClass::fast};
  // Key 3 gives index 2, P60, matching the printed line "3. Pentium 60".
  state.CpuClass = kClasses[AwaitAnswer(screen, state, "1234")];
  // The screen is told as well, since the state's copy serves the driver's own pacing and fades.
  screen.SetCpuClass(state.CpuClass);
}

// Returns false when the user chose no sound.
bool AskCard(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", kCardQuestion.heading});
  PrintAnswers(screen, kCardQuestion);
  const std::size_t answer = AwaitAnswer(screen, state, "0123456");
  // The default is yes, so a chosen card has to switch sound on explicitly.
  state.SoundOff = display::YesNo::no;
  if (answer == 0) {
    state.SoundOff = display::YesNo::yes;
    return false;
  }
  // The file table has no entry for answer 0, hence the shift: key 4 picks element 3, SBPRO.MSE.
  state.sound.SoundDriverFile = kSoundDriverFiles[answer - 1];
  return true;
}

void AskBaseAddress(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", kAddressQuestion.heading});
  PrintAnswers(screen, kAddressQuestion);
  // Key 2 stores 0x220; key 9, Autodetect, stores 0xFFFF.
  constexpr std::array<std::uint16_t, 9> kPorts = {0x210, 0x220, 0x230, 0x240, 0x250,
                                                   0x260, 0x270, 0x280, 0xFFFF};
  state.sound.SoundBaseAddress = kPorts[AwaitAnswer(screen, state, "123456789")];
}

void AskIrq(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", kIrqQuestion.heading});
  PrintAnswers(screen, kIrqQuestion);
  // Key 4 stores 10; key 8, Autodetect, stores 255.
  constexpr std::array<std::int16_t, 8> kIrqs = {2, 5, 7, 10, 11, 12, 15, 255};
  state.sound.SoundIrq = kIrqs[AwaitAnswer(screen, state, "12345678")];
}

void AskDma(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "", "", kDmaQuestion.heading, ""});
  PrintAnswers(screen, kDmaQuestion);
  // The channels skip 2 and 4, so key 4 stores 5; key 7, Autodetect, stores 255.
  constexpr std::array<std::int16_t, 7> kDmas = {0, 1, 3, 5, 6, 7, 255};
  state.sound.SoundDma = kDmas[AwaitAnswer(screen, state, "1234567")];
}

void AskQuality(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", kQualityQuestion.heading});
  PrintAnswers(screen, kQualityQuestion);
  // The values follow the printed order, not their size: key 1 stores 16 and key 4 stores 8.
  constexpr std::array<std::int16_t, 4> kQualities = {16, 22, 45, 8};
  state.sound.SoundQuality = kQualities[AwaitAnswer(screen, state, "1234")];
}

}  // namespace

void RunSetupDialogue(display::Display& screen, DemoState& state) {
  PrintTitle(screen);
  AskCpu(screen, state);
  // Leaves the remaining sound settings untouched; StartUp does not start sound in this case.
  if (!AskCard(screen, state)) return;
  AskBaseAddress(screen, state);
  AskIrq(screen, state);
  AskDma(screen, state);
  AskQuality(screen, state);
}

}  // namespace flow
