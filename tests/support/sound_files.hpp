// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Real files for the sound tests: a temporary folder, card driver texts and module files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sound_fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "silver-lagoon-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, hence the mutable string. ADD_FAILURE
    // is used because the ASSERT macros return from the function, which a constructor does not
    // allow.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::filesystem::remove_all(path_, error);
  }
  // A copy would remove the same folder a second time, while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  void Write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    WriteBytes(name, bytes.data(), bytes.size());
  }
  void Write(std::string_view name, std::string_view text) const {
    WriteBytes(name, text.data(), text.size());
  }

 private:
  // Must return void for the ASSERT macros, which leave early on failure; the unique_ptr then
  // still closes the file.
  void WriteBytes(std::string_view name, const void* data, std::size_t size) const {
    struct Close {
      void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, Close> file(std::fopen((path_ / name).c_str(), "wb"));
    ASSERT_NE(file, nullptr) << name;
    // The file has already been created by fopen, so empty data leaves an empty file.
    if (size == 0) return;
    ASSERT_EQ(std::fwrite(data, 1, size, file.get()), size) << name;
  }
  std::filesystem::path path_;
};

// A card driver file, key by key; a key left empty is left out of the file.
struct DriverText {
  // Written as is, with no key, ahead of the others.
  std::string first_line = "MSE 1.20 virtual card driver";
  std::optional<std::string> card = "Test Card";
  std::optional<std::string> channels = "2";
  std::optional<std::string> bits = "16";
  std::optional<std::string> max_rate = "44";
  std::optional<std::string> ports = "220,240";
  std::optional<std::string> irqs = "5,7";
  std::optional<std::string> dmas = "1,3";

  std::string Text() const {
    std::string text = first_line + "\n";
    const auto line = [&](const char* key, const std::optional<std::string>& value) {
      // Only nullopt leaves the key out. An empty string still writes its line, as in "bits=", so
      // tests can tell a missing key from a blank value.
      if (value) text += std::string(key) + "=" + *value + "\n";
    };
    line("card", card);
    line("channels", channels);
    line("bits", bits);
    line("max_rate", max_rate);
    line("ports", ports);
    line("irqs", irqs);
    line("dmas", dmas);
    return text;
  }
};

// Builds the path from SL_SOURCE_DIR, which the build must define as a string; whether the file
// exists is not checked.
inline std::filesystem::path ShippedDriver(std::string_view name) {
  return std::filesystem::path(SL_SOURCE_DIR) / "assets" / "drivers" / name;
}

}  // namespace sound_fixtures
