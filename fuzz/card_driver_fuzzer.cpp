// SPDX-License-Identifier: GPL-2.0-or-later
// The card driver file reader on arbitrary bytes, as the content of a *.MSE file, then the
// resources and mix format OpenCardDriver would take from what it parsed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/soundkit/card_driver.hpp"

namespace sk = platform::soundkit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const sk::DriverFile file = sk::DriverFromBytes(bytes);
  if (!file.driver) return 0;
  const sk::CardDriver& card = *file.driver;

  // Detection takes the first of each list; the dialogue's usual answers go in as asked.
  constexpr sk::Resources kAsked[] = {{sk::kDetectPort, sk::kDetectLine, sk::kDetectLine},
                                      {0x220, 5, 1},
                                      {0x240, 7, 3}};
  for (const sk::Resources& asked : kAsked) {
    const sk::ResourceChoice choice = sk::ChooseResources(card, asked);
    if (choice.result != sk::DriverResult::Ready) continue;
    if (choice.in_use.port == sk::kDetectPort || choice.in_use.irq == sk::kDetectLine) __builtin_trap();
  }
  for (const std::uint8_t quality : {std::uint8_t{8}, std::uint8_t{16}, std::uint8_t{22}, std::uint8_t{45}}) {
    const sk::MixFormat format = sk::MixFormatFor(card, quality);
    if (format.rate_hz < 8'000 || format.rate_hz > 48'000) __builtin_trap();
    if (format.channels < 1 || format.channels > 2 || (format.bits != 8 && format.bits != 16)) __builtin_trap();
  }
  return 0;
}
