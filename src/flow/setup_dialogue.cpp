// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/setup_dialogue.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace flow {

namespace {

using display::LineEnd;

void PrintLines(display::Display& screen, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) screen.PrintText(line, LineEnd::yes);
}

// Polls until the key is one of `accepted` (single characters); every other result is dropped.
// Returns the answer's position in `accepted`.
std::size_t AwaitAnswer(display::Display& screen, DemoState& state, std::string_view accepted) {
  for (;;) {
    state.LastKey = screen.PollKey();
    if (state.LastKey.size() != 1) continue;
    const std::size_t at = accepted.find(state.LastKey[0]);
    if (at != std::string_view::npos) return at;
  }
}

void PrintTitle(display::Display& screen) {
  screen.PrintText("", LineEnd::yes);
  screen.SetColour(9);
  PrintLines(screen, {"Silver Lagoon", "Sound Enhanced verison"});
  screen.SetColour(7);
  PrintLines(screen, {"", "Press ESC or Q any time to quit the demo", "",
                      "*** This demo should be ran on a (fast) 486 or a (recommended) Pentium 60+"});
}

void AskCpu(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "What's your system's CPU?", "1. Slower than a 486", "2. 486",
                      "3. Pentium 60", "4. Faster than a Pentium 60"});
  constexpr std::array kClasses = {display::CpuClass::slow, display::CpuClass::i486,
                                   display::CpuClass::P60, display::CpuClass::fast};
  state.CpuClass = kClasses[AwaitAnswer(screen, state, "1234")];
  screen.SetCpuClass(state.CpuClass);
}

// Returns false when the user chose no sound.
bool AskCard(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "Select your sound card:", "0. NO SOUND",
                      "1. Gravis UltraSound  ((( Stereo )))",
                      "2. Sound Blaster 1.xx or 100% compatiable ( Mono )",
                      "3. Sound Blaster 2.xx or 100% compatiable ( Mono )",
                      "4. Sound Blaster Pro  ((( Stereo )))",
                      "5. Sound Blaster 16   ((( Stereo )))",
                      "6. Pro AudioSpectrum  ((( Stereo )))"});
  const std::size_t answer = AwaitAnswer(screen, state, "0123456");
  state.SoundOff = display::YesNo::no;
  if (answer == 0) {
    state.SoundOff = display::YesNo::yes;
    return false;
  }
  state.sound.SoundDriverFile = kSoundDriverFiles[answer - 1];
  return true;
}

void AskBaseAddress(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "Select your sound card's base address:", "1. 210h", "2. 220h",
                      "3. 230h", "4. 240h", "5. 250h", "6. 260h", "7. 270h", "8. 280h",
                      "9. Autodetect"});
  constexpr std::array<std::uint16_t, 9> kPorts = {0x210, 0x220, 0x230, 0x240, 0x250,
                                                   0x260, 0x270, 0x280, 0xFFFF};
  state.sound.SoundBaseAddress = kPorts[AwaitAnswer(screen, state, "123456789")];
}

void AskIrq(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "Select your sound card's IRQ:", "1. IRQ 2", "2. IRQ 5", "3. IRQ 7",
                      "4. IRQ 10", "5. IRQ 11", "6. IRQ 12", "7. IRQ 15", "8. Autodetect"});
  constexpr std::array<std::int16_t, 8> kIrqs = {2, 5, 7, 10, 11, 12, 15, 255};
  state.sound.SoundIrq = kIrqs[AwaitAnswer(screen, state, "12345678")];
}

void AskDma(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "", "", "Select your sound card's DMA channel:", "", "1. DMA 0",
                      "2. DMA 1", "3. DMA 3", "4. DMA 5", "5. DMA 6", "6. DMA 7",
                      "7. Autodetect"});
  constexpr std::array<std::int16_t, 7> kDmas = {0, 1, 3, 5, 6, 7, 255};
  state.sound.SoundDma = kDmas[AwaitAnswer(screen, state, "1234567")];
}

void AskQuality(display::Display& screen, DemoState& state) {
  PrintLines(screen, {"", "Select your sound quality:", "1. Medium Quality - 386s",
                      "2. High Quality - fast 386s / slow 486s",
                      "3. Super High Quality - Fast 486s",
                      "4. Low Quality - If none of the other qualitys work (8000 Hz)"});
  constexpr std::array<std::int16_t, 4> kQualities = {16, 22, 45, 8};
  state.sound.SoundQuality = kQualities[AwaitAnswer(screen, state, "1234")];
}

}  // namespace

void RunSetupDialogue(display::Display& screen, DemoState& state) {
  PrintTitle(screen);
  AskCpu(screen, state);
  if (!AskCard(screen, state)) return;
  AskBaseAddress(screen, state);
  AskIrq(screen, state);
  AskDma(screen, state);
  AskQuality(screen, state);
}

}  // namespace flow
