// SPDX-License-Identifier: GPL-2.0-or-later
#include "module_mix.hpp"

#include <algorithm>
#include <vector>

#include "platform/soundkit/mixer.hpp"
#include "platform/soundkit/module_loader.hpp"

namespace fuzz {

namespace {

namespace kit = platform::soundkit;

constexpr int kMixSeconds = 3;
// Given to each card as a fresh buffer.
constexpr std::size_t kBufferBytes = 16 * 256;  // the kit's default mixing buffer
constexpr kit::MixFormat kCards[] = {{8'000, 1, 8}, {11'000, 2, 16}};

}  // namespace

// Works on a copy, since the signatures are written over it. A signature that runs past the end is
// cut, and the input never grows: 'SCRM' at offset 44 of a 46-byte input writes only 'S' and 'C'.
void LoadAndMix(std::span<const std::uint8_t> input, std::span<const Signature> signatures) {
  std::vector<std::uint8_t> bytes(input.begin(), input.end());
  for (const Signature& signature : signatures)
    for (std::size_t i = 0; i < signature.bytes.size() && signature.offset + i < bytes.size(); ++i)
      bytes[signature.offset + i] = signature.bytes[i];

  kit::Mixer mixer;
  kit::ModuleHeader header{};
  const std::int16_t status =
      mixer.LoadModule([&](xmp_context context) { return kit::LoadModule(context, bytes, header); });
  // A refused module is an ordinary outcome for fuzz input, not a finding.
  if (status != 0) return;
  // As StartSound counts the module's channels.
  const auto& pans = header.ChannelTable;
  const auto channels = std::count_if(pans.begin(), pans.end(), [](std::uint8_t pan) { return pan != 255; });

  for (const kit::MixFormat& card : kCards) {
    mixer.SetCard(card, std::vector<std::byte>(kBufferBytes));
    // A zero from Start counts as a failure, and the trap makes the fuzzer report it.
    if (mixer.Start(static_cast<int>(channels)) == 0) __builtin_trap();
    mixer.Play();
    std::vector<std::int16_t> piece(static_cast<std::size_t>(1024 * card.channels));
    // Counts samples, not frames: 3 s at 11,000 Hz stereo is 66,000, reached by 33 pieces of 2048.
    const long total = static_cast<long>(kMixSeconds) * card.rate_hz * card.channels;
    for (long mixed = 0; mixed < total; mixed += static_cast<long>(piece.size())) mixer.Render(piece);
    mixer.Stop();
  }
}

}  // namespace fuzz
