// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/card_driver.hpp"

#include <algorithm>
#include <charconv>
#include <map>

namespace platform::soundkit {

namespace {

// libxmp mixes from 8 to 48 kHz.
constexpr int kMinRateKhz = 8;
constexpr int kMaxRateKhz = 48;

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  // Blanks alone give an empty view; past this point find_last_not_of is sure to find something.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The value of a numeric key is its first word; what follows a blank is a remark.
std::string_view FirstWord(std::string_view value) {
  // With no blank, find_first_of gives npos and substr keeps the whole value.
  return value.substr(0, value.find_first_of(" \t"));
}

// The digits must fill the whole text, so "5x", a sign, or "0x220" in base 16 is refused. The
// bounds are compared before the cast to T: 300 fails for a byte instead of wrapping to 44. `min`
// must not be negative, as it is compared unsigned.
template <typename T>
std::optional<T> Number(std::string_view text, int base, T min, T max) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < static_cast<unsigned long>(min) || value > static_cast<unsigned long>(max))
    return std::nullopt;
  return static_cast<T>(value);
}

// Splits at commas: "220,240" in base 16 gives 0x220 and 0x240. An empty item, as in "5,,7" or
// after a trailing comma, fails the whole list, so a list that is returned holds at least one
// value.
template <typename T>
std::optional<std::vector<T>> NumberList(std::string_view text, int base, T min, T max) {
  std::vector<T> values;
  for (;;) {
    const auto comma = text.find(',');
    const auto value = Number<T>(text.substr(0, comma), base, min, max);
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) return values;
    text.remove_prefix(comma + 1);
  }
}

// The key=value lines after the first; nullopt for a line without '=' or a key given twice.
std::optional<std::map<std::string, std::string_view, std::less<>>> Keys(std::string_view text) {
  // Names are copied, but the values stay views into `text`, which must outlive the map.
  std::map<std::string, std::string_view, std::less<>> keys;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline still counts; emptying `text` then ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits, so a value may contain more of them. emplace leaves an existing
    // key alone and reports false, which is how a repeat is noticed.
    if (!keys.emplace(std::string(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1))).second)
      return std::nullopt;
  }
  return keys;
}

template <typename T>
bool Listed(const std::vector<T>& list, T value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Parses in two passes: first the lines into a map, then the wanted keys into numbers. Extra keys
// are ignored, though they too must have an '=' and appear once.
std::optional<CardDriver> ParseCardDriver(std::string_view text) {
  const auto first_end = text.find('\n');
  std::string_view first_line = text.substr(0, first_end);
  if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
  if (first_line != kDriverIdentification || first_end == std::string_view::npos)
    return std::nullopt;
  const auto keys = Keys(text.substr(first_end + 1));
  if (!keys) return std::nullopt;
  const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
    const auto found = keys->find(key);
    if (found == keys->end()) return std::nullopt;
    return found->second;
  };

  const auto card = value("card");
  const auto channels = value("channels");
  const auto bits = value("bits");
  const auto max_rate = value("max_rate");
  const auto ports = value("ports");
  const auto irqs = value("irqs");
  const auto dmas = value("dmas");
  if (!card || card->empty() || !channels || !bits || !max_rate || !ports || !irqs || !dmas)
    return std::nullopt;

  CardDriver driver;
  driver.card = std::string(*card);
  const auto channel_count = Number<int>(FirstWord(*channels), 10, 1, 2);
  const auto bit_count = Number<int>(FirstWord(*bits), 10, 8, 16);
  const auto rate = Number<int>(FirstWord(*max_rate), 10, kMinRateKhz, kMaxRateKhz);
  // The upper bound 0xFFFE keeps 0xFFFF free to mean detection. FirstWord cuts at the first blank,
  // so "220, 240" becomes "220," and is refused: lists are written without blanks.
  auto port_list = NumberList<std::uint16_t>(FirstWord(*ports), 16, 1, 0xFFFE);
  auto irq_list = NumberList<std::uint8_t>(FirstWord(*irqs), 10, 0, 15);
  auto dma_list = NumberList<std::uint8_t>(FirstWord(*dmas), 10, 0, 7);
  // The range check on the bits lets 9 to 15 through, so the two valid sizes are tested here.
  if (!channel_count || !bit_count || (*bit_count != 8 && *bit_count != 16) || !rate ||
      !port_list || !irq_list || !dma_list)
    return std::nullopt;
  driver.channels = *channel_count;
  driver.bits = *bit_count;
  driver.max_rate_khz = *rate;
  driver.ports = std::move(*port_list);
  driver.irqs = std::move(*irq_list);
  driver.dmas = std::move(*dma_list);
  return driver;
}

DriverFile LoadCardDriver(Disk& disk, std::string_view file_name, std::uint32_t file_offset) {
  const Result<FileHandle> file = disk.Open(file_name, FileAccess::Read);
  if (!file) {
    const int refusal = file.failure().system_error;
    return {static_cast<std::int16_t>(kSystemErrorBase + refusal), std::nullopt, refusal};
  }

  // One byte past the limit tells an oversized driver from one that just fits.
  std::string text(kMaxDriverBytes + 1, '\0');
  const Result<std::size_t> read =
      disk.ReadAt(*file, file_offset, std::as_writable_bytes(std::span(text.data(), text.size())));
  // Closed before the result is looked at, so a failed read does not leave the file open.
  disk.Close(*file);
  if (!read) return {Code(DriverResult::ReadFailure), std::nullopt, read.failure().system_error};
  // Drops the unused zero bytes, which the parser would otherwise take as text. A full buffer
  // keeps its 65537 bytes and DriverFromBytes reports it as too large.
  text.resize(*read);
  return DriverFromBytes(text);
}

DriverFile DriverFromBytes(std::string_view bytes) {
  if (bytes.size() > kMaxDriverBytes) return {Code(DriverResult::FileTooLarge), std::nullopt};
  auto driver = ParseCardDriver(bytes);
  if (!driver) return {Code(DriverResult::BadIdentification), std::nullopt};
  return {Code(DriverResult::Ready), std::move(driver)};
}

ResourceChoice ChooseResources(const CardDriver& card, const Resources& asked) {
  Resources in_use;
  // front() needs non-empty lists, which ParseCardDriver ensures; a card built by hand must do the
  // same.
  in_use.port = asked.port == kDetectPort ? card.ports.front() : asked.port;
  in_use.irq = asked.irq == kDetectLine ? card.irqs.front() : asked.irq;
  in_use.dma = asked.dma == kDetectLine ? card.dmas.front() : asked.dma;
  // Port and IRQ are checked before DMA, so when all are wrong the answer is NoResponse. On
  // failure the request goes back unchanged, detect values included.
  if (!Listed(card.ports, in_use.port) || !Listed(card.irqs, in_use.irq))
    return {DriverResult::NoResponse, asked};
  if (!Listed(card.dmas, in_use.dma)) return {DriverResult::DmaNotSupported, asked};
  return {DriverResult::Ready, in_use};
}

MixFormat MixFormatFor(const CardDriver& card, std::uint8_t rate_khz) {
  // std::clamp needs its bounds in order, which holds because the parser refuses a max_rate below
  // 8. For a card with a maximum of 22, asking 44 gives 22000 Hz and asking 4 gives 8000 Hz.
  const int khz = std::clamp(static_cast<int>(rate_khz), kMinRateKhz, card.max_rate_khz);
  return {khz * 1000, card.channels, card.bits};
}

}  // namespace platform::soundkit
