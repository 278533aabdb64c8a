// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The set-up questions' texts, exactly as the demo's text screen shows them; --help quotes them.
#include <array>
#include <span>
#include <string_view>

namespace flow {

// Holds the wording of the set-up questions as compile-time constants, each pairing a heading with
// a view of its answer lines. The views own nothing: they point into the arrays of setup_text,
// which live for the whole program. The dialogue prints the lines in array order and maps the
// pressed digit to a value by position, so adding or moving an answer also means changing the
// matching table and accepted keys in the dialogue.
struct SetupQuestion {
  std::string_view heading;
  std::span<const std::string_view> answers;  // one line each, "1. Slower than a 486"
  bool card_only = false;                     // asked only when a sound card was chosen
};

namespace setup_text {
// The order matches kClasses in AskCpu, from slow to fast.
inline constexpr std::array<std::string_view, 4> kCpuAnswers = {
    "1. Slower than a 486", "2. 486", "3. Pentium 60", "4. Faster than a Pentium 60"};
// Numbered from 0, so there are seven lines for six driver files; line n belongs to file n - 1.
inline constexpr std::array<std::string_view, 7> kCardAnswers = {
    "0. NO SOUND",
    "1. Gravis UltraSound  ((( Stereo )))",
    "2. Sound Blaster 1.xx or 100% compatiable ( Mono )",
    "3. Sound Blaster 2.xx or 100% compatiable ( Mono )",
    "4. Sound Blaster Pro  ((( Stereo )))",
    "5. Sound Blaster 16   ((( Stereo )))",
    "6. Pro AudioSpectrum  ((( Stereo )))"};
// Pairs with kPorts, where the trailing h becomes a 0x prefix: 220h is 0x220.
inline constexpr std::array<std::string_view, 9> kAddressAnswers = {
    "1. 210h", "2. 220h", "3. 230h", "4. 240h", "5. 250h", "6. 260h", "7. 270h", "8. 280h", "9. Autodetect"};
inline constexpr std::array<std::string_view, 8> kIrqAnswers = {
    "1. IRQ 2", "2. IRQ 5", "3. IRQ 7", "4. IRQ 10", "5. IRQ 11", "6. IRQ 12", "7. IRQ 15", "8. Autodetect"};
inline constexpr std::array<std::string_view, 7> kDmaAnswers = {
    "1. DMA 0", "2. DMA 1", "3. DMA 3", "4. DMA 5", "5. DMA 6", "6. DMA 7", "7. Autodetect"};
// Not sorted by quality: the lowest comes last, as it does in kQualities.
inline constexpr std::array<std::string_view, 4> kQualityAnswers = {
    "1. Medium Quality - 386s", "2. High Quality - fast 386s / slow 486s", "3. Super High Quality - Fast 486s",
    "4. Low Quality - If none of the other qualitys work (8000 Hz)"};
}  // namespace setup_text

inline constexpr SetupQuestion kCpuQuestion{"What's your system's CPU?", setup_text::kCpuAnswers};
inline constexpr SetupQuestion kCardQuestion{"Select your sound card:", setup_text::kCardAnswers};
// RunSetupDialogue gets the effect of this flag from AskCard's result, not by reading it.
inline constexpr SetupQuestion kAddressQuestion{"Select your sound card's base address:",
                                                setup_text::kAddressAnswers, true};
inline constexpr SetupQuestion kIrqQuestion{"Select your sound card's IRQ:", setup_text::kIrqAnswers, true};
inline constexpr SetupQuestion kDmaQuestion{"Select your sound card's DMA channel:", setup_text::kDmaAnswers,
                                            true};
inline constexpr SetupQuestion kQualityQuestion{"Select your sound quality:", setup_text::kQualityAnswers, true};

// In the order they are asked.
inline constexpr std::array<SetupQuestion, 6> kSetupQuestions = {
    kCpuQuestion, kCardQuestion, kAddressQuestion, kIrqQuestion, kDmaQuestion, kQualityQuestion};

}  // namespace flow
