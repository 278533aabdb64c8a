// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Card driver files (*.MSE): our own text description of one sound card, read by OpenCardDriver.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.hpp"

namespace platform::soundkit {

inline constexpr std::string_view kDriverIdentification = "MSE 1.20 virtual card driver";
inline constexpr std::size_t kMaxDriverBytes = 64 * 1024;

// What the card can do and which resources it can be set to; detection takes the first of each.
struct CardDriver {
  std::string card;
  int channels = 0;  // 1 mono, 2 stereo
  int bits = 0;      // 8 or 16
  int max_rate_khz = 0;
  std::vector<std::uint16_t> ports;
  std::vector<std::uint8_t> irqs;
  std::vector<std::uint8_t> dmas;
};

// The OpenCardDriver results the kit gives; a file that cannot be opened gives
// kSystemErrorBase + errno instead.
enum class DriverResult : std::int16_t {
  Ready = 0,
  DmaNotSupported = 4,
  NoResponse = 6,
  NoMixingBuffers = 8,
  FileTooLarge = 9,
  BadIdentification = 10,
  ReadFailure = 11,
};

constexpr std::int16_t Code(DriverResult result) { return static_cast<std::int16_t>(result); }

// The text of a driver file; nullopt when the first line or any key is missing or malformed.
std::optional<CardDriver> ParseCardDriver(std::string_view text);

struct DriverFile {
  std::int16_t result = 0;  // 0 when `driver` holds the card
  std::optional<CardDriver> driver;
  int system_error = 0;  // the system's refusal when the file could not be opened or read
};

// Reads the driver that starts `file_offset` bytes into `file_name` on the PC's disk.
DriverFile LoadCardDriver(Disk& disk, std::string_view file_name, std::uint32_t file_offset);

// The driver in `bytes`, everything the file holds from the offset on: too large (9),
// malformed (10) or ready.
DriverFile DriverFromBytes(std::string_view bytes);

// The resources asked for (0xFFFF / 255 = detect), checked against the card's lists.
struct Resources {
  std::uint16_t port = 0;
  std::uint8_t irq = 0;
  std::uint8_t dma = 0;
};
struct ResourceChoice {
  DriverResult result = DriverResult::Ready;
  Resources in_use;
};
ResourceChoice ChooseResources(const CardDriver& card, const Resources& asked);

inline constexpr std::uint16_t kDetectPort = 0xFFFF;
inline constexpr std::uint8_t kDetectLine = 255;

// How the card mixes: the asked rate clamped to the card's maximum, its channels and bits.
struct MixFormat {
  int rate_hz = 0;
  int channels = 0;
  int bits = 0;
};
MixFormat MixFormatFor(const CardDriver& card, std::uint8_t rate_khz);

}  // namespace platform::soundkit
