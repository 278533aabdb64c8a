// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The music kit: card driver files (*.MSE), module loading and mixing, behind the nine operations
// the demo calls. libxmp loads and renders the modules; an AudioOutput plays the mix.
// See README.md in this folder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.hpp"
#include "platform/disk.hpp"

namespace platform::soundkit {

// The GDM 1.0 file header, byte for byte. The demo reads only ChannelTable (the pan map at
// offset 81).
#pragma pack(push, 1)
struct ModuleHeader {
  std::array<std::uint8_t, 4> id;            // "GDM\xFE"
  std::array<char, 32> song_title;
  std::array<char, 32> song_musician;
  std::array<std::uint8_t, 3> dos_eof;       // 13, 10, 26
  std::array<std::uint8_t, 4> id2;           // "GMFS"
  std::uint8_t format_major, format_minor;   // 1, 0
  std::uint16_t tracker_id;
  std::uint8_t tracker_major, tracker_minor;
  std::array<std::uint8_t, 32> ChannelTable;  // pan per channel, 255 = unused
  std::uint8_t master_volume, tempo, bpm;
  std::uint16_t original_format;
  std::uint32_t order_offset;
  std::uint8_t order_count;
  std::uint32_t pattern_offset;
  std::uint8_t pattern_count;
  std::uint32_t sample_header_offset;
  std::uint32_t sample_data_offset;
  std::uint8_t sample_count;
  std::uint32_t message_offset;
  std::uint32_t message_length;
  std::uint32_t scrolly_offset;
  std::uint16_t scrolly_length;
  std::uint32_t graphic_offset;
  std::uint16_t graphic_length;
};
#pragma pack(pop)
static_assert(offsetof(ModuleHeader, ChannelTable) == 81);
static_assert(sizeof(ModuleHeader) == 157);

enum class KitCall {
  OpenCardDriver, HasExpandedMemory, ReadModule, StartMixer, PlaySong,
  HaltSong, StopMixer, DropModule, CloseCardDriver,
};

// A card driver file that could not be opened or read, and why.
struct UnreadDriverFile {
  std::string file;
  bool missing = false;  // there is no such file
  std::string reason;    // the system's words
};

class SoundKit {
 public:
  // Driver files and modules are read from `disk`; the mix goes to `output`.
  SoundKit(AudioOutput& output, Disk& disk);
  ~SoundKit();  // runs CloseCardDriver: the card is released on every path
  SoundKit(const SoundKit&) = delete;
  SoundKit& operator=(const SoundKit&) = delete;

  // 0 = card ready; 1..12 the kit's failures; 40 + errno when the file cannot be opened.
  std::int16_t OpenCardDriver(std::string_view file_name, std::uint32_t file_offset,
                              std::uint8_t rate_khz, std::uint8_t buffer_size_high,
                              std::uint16_t& base_port, std::uint8_t& irq, std::uint8_t& dma);
  std::int16_t HasExpandedMemory();  // -1 with an EMS manager, else 0; here always 0
  // status in: 1 = may use expanded memory; out: 0 loaded, else the failure.
  void ReadModule(FileHandle file_handle, std::uint32_t file_offset, std::int16_t& status,
                  ModuleHeader& header);
  std::int32_t StartMixer(std::uint8_t channels, std::uint8_t setting);
  void PlaySong();
  void HaltSong();
  void StopMixer();
  void DropModule();
  void CloseCardDriver();  // nothing when no driver is loaded

  // Every operation called so far, in order; the demo never reads it.
  const std::vector<KitCall>& calls() const { return calls_; }
  // The driver file the last OpenCardDriver could not open or read, so that the program can
  // say where it looked and why; nullopt when that call read its file.
  const std::optional<UnreadDriverFile>& unread_driver_file() const { return unread_driver_file_; }

 private:
  struct State;
  void ShutDown() noexcept;  // CloseCardDriver without the record
  AudioOutput& output_;
  Disk& disk_;
  std::unique_ptr<State> state_;
  std::vector<KitCall> calls_;
  std::optional<UnreadDriverFile> unread_driver_file_;
};

}  // namespace platform::soundkit
