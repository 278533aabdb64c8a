#include "platform/soundkit/card_driver.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>

namespace platform::soundkit {

namespace {

// libxmp mixes from 8 to 48 kHz.
constexpr int kMinRateKhz = 8;
constexpr int kMaxRateKhz = 48;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The value of a numeric key is its first word; what follows a blank is a remark.
std::string_view FirstWord(std::string_view value) {
  return value.substr(0, value.find_first_of(" \t"));
}

template <typename T>
std::optional<T> Number(std::string_view text, int base, T min, T max) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (value < static_cast<unsigned long>(min) || value > static_cast<unsigned long>(max))
    return std::nullopt;
  return static_cast<T>(value);
}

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
  std::map<std::string, std::string_view, std::less<>> keys;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty()) continue;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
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
  auto port_list = NumberList<std::uint16_t>(FirstWord(*ports), 16, 1, 0xFFFE);
  auto irq_list = NumberList<std::uint8_t>(FirstWord(*irqs), 10, 0, 15);
  auto dma_list = NumberList<std::uint8_t>(FirstWord(*dmas), 10, 0, 7);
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

DriverFile LoadCardDriver(const std::string& file_name, std::uint32_t file_offset) {
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever; it
  // then fails at the read instead. Regular files ignore the flag.
  const FileDescriptor file(::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return {static_cast<std::int16_t>(kOpenFailureBase + errno), std::nullopt};

  // One byte past the limit tells an oversized driver from one that just fits.
  std::string text(kMaxDriverBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ::off_t at = static_cast<::off_t>(file_offset) + static_cast<::off_t>(filled);
    const ::ssize_t got = ::pread(file.get(), text.data() + filled, text.size() - filled, at);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {Code(DriverResult::read_failure), std::nullopt};
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  return DriverFromBytes(text);
}

DriverFile DriverFromBytes(std::string_view bytes) {
  if (bytes.size() > kMaxDriverBytes) return {Code(DriverResult::file_too_large), std::nullopt};
  auto driver = ParseCardDriver(bytes);
  if (!driver) return {Code(DriverResult::bad_identification), std::nullopt};
  return {Code(DriverResult::ready), std::move(driver)};
}

ResourceChoice ChooseResources(const CardDriver& card, const Resources& asked) {
  Resources in_use;
  in_use.port = asked.port == kDetectPort ? card.ports.front() : asked.port;
  in_use.irq = asked.irq == kDetectLine ? card.irqs.front() : asked.irq;
  in_use.dma = asked.dma == kDetectLine ? card.dmas.front() : asked.dma;
  if (!Listed(card.ports, in_use.port) || !Listed(card.irqs, in_use.irq))
    return {DriverResult::no_response, asked};
  if (!Listed(card.dmas, in_use.dma)) return {DriverResult::dma_not_supported, asked};
  return {DriverResult::ready, in_use};
}

MixFormat MixFormatFor(const CardDriver& card, std::uint8_t rate_khz) {
  const int khz = std::clamp(static_cast<int>(rate_khz), kMinRateKhz, card.max_rate_khz);
  return {khz * 1000, card.channels, card.bits};
}

}  // namespace platform::soundkit
