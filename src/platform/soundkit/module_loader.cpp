// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/soundkit/module_loader.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "platform/soundkit/module_checks.hpp"

namespace platform::soundkit {

namespace {

constexpr std::string_view kGdmId = "GDM\xFE";
constexpr std::string_view kGdmSecondId = "GMFS";
constexpr std::size_t kSecondIdOffset = offsetof(ModuleHeader, id2);


constexpr std::size_t kReadPiece = 64 * 1024;

bool HasAt(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view id) {
  if (bytes.size() < offset + id.size()) return false;
  return std::equal(id.begin(), id.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::int16_t StatusFromLibrary(int error, bool gdm) {
  switch (-error) {
    // A file with both GDM signatures that libxmp still refuses is a damaged GDM.
    case XMP_ERROR_FORMAT: return Code(gdm ? LoadStatus::Corrupt : LoadStatus::UnknownFormat);
    case XMP_ERROR_LOAD: return Code(LoadStatus::Corrupt);
    case XMP_ERROR_DEPACK: return Code(LoadStatus::CannotUnpack);
    case XMP_ERROR_SYSTEM:
      if (xmp_syserrno() == ENOMEM) return Code(LoadStatus::OutOfMemory);
      return static_cast<std::int16_t>(kSystemErrorBase + xmp_syserrno());
    default: return static_cast<std::int16_t>(kLibraryFailureBase - error);
  }
}

// GDM text fields are padded with NULs and need no terminator.
template <std::size_t N>
void CopyText(std::array<char, N>& to, std::string_view from) {
  to.fill('\0');
  std::copy_n(from.begin(), std::min(from.size(), N), to.begin());
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// The GDM "original format" field for the formats it knows, from libxmp's format name.
std::uint16_t OriginalFormat(std::string_view type) {
  struct Known {
    std::string_view name;
    std::uint16_t format;
  };
  constexpr Known kKnown[] = {{"Scream Tracker 3", 3}, {"S3M", 3},        {"Multitracker", 2},
                              {"669", 4},              {"Farandole", 5},  {"Ultra Tracker", 6},
                              {"Scream Tracker 2", 7}, {"OctaMED", 8},    {"MOD", 1},
                              {"tracker", 1}};
  for (const Known& known : kKnown)
    if (type.find(known.name) != std::string_view::npos) return known.format;
  return 0;
}

// libxmp reads the orders, patterns and samples where the GDM header points; a sample data
// offset past the end still loads there, as silence. Any of them outside the file is damage.
bool GdmPointsInside(std::span<const std::uint8_t> file) {
  if (file.size() < sizeof(ModuleHeader)) return true;  // libxmp refuses a cut header itself
  ModuleHeader header;
  std::memcpy(&header, file.data(), sizeof header);
  const std::uint64_t size = file.size();
  // The first three always have something to read; sample data may be empty, so may end there.
  return header.order_offset < size && header.pattern_offset < size &&
         header.sample_header_offset < size && header.sample_data_offset <= size;
}

// libxmp 4.5 can start a module at an order its scan never timed, at tempo 0: its player then
// loops for ever or writes past its buffer. The first frame's tempo tells before anything plays.
int StartTempoCheck(xmp_context context, bool& timed) {
  constexpr int kAnyRateHz = 22'050;
  const int error = xmp_start_player(context, kAnyRateHz, 0);
  if (error != 0) return error;
  xmp_frame_info frame{};
  xmp_get_frame_info(context, &frame);
  xmp_end_player(context);
  timed = frame.bpm > 0 && frame.speed > 0;
  return 0;
}

}  // namespace

ModuleBytes ReadModuleBytes(Disk& disk, FileHandle file_handle, std::uint32_t file_offset) {
  const auto system_error = [](const Failure& failure) -> ModuleBytes {
    return {static_cast<std::int16_t>(kSystemErrorBase + failure.system_error), {}};
  };
  // A module sits at an offset inside a regular file. Anything else is refused before a read:
  // a FIFO or a terminal could block it, a device like /dev/zero never ends.
  const Result<FileKind> kind = disk.KindOf(file_handle);
  if (!kind) return system_error(kind.failure());
  if (*kind != FileKind::Regular)
    return {static_cast<std::int16_t>(kSystemErrorBase + (*kind == FileKind::Directory ? EISDIR : ESPIPE)), {}};

  ModuleBytes result;
  try {
    std::size_t filled = 0;
    for (;;) {
      if (filled > kMaxModuleBytes) return {Code(LoadStatus::OutOfMemory), {}};
      result.bytes.resize(filled + kReadPiece);
      const Result<std::size_t> got = disk.ReadAt(
          file_handle, std::uint64_t{file_offset} + filled,
          std::as_writable_bytes(std::span(result.bytes).subspan(filled)));
      if (!got) return system_error(got.failure());
      filled += *got;
      if (*got < kReadPiece) break;
    }
    result.bytes.resize(filled);
  } catch (const std::bad_alloc&) {
    return {Code(LoadStatus::OutOfMemory), {}};
  }
  return result;
}

std::int16_t LoadModule(xmp_context context, std::span<const std::uint8_t> bytes,
                        ModuleHeader& header) {
  const std::optional<ModuleFormat> format = FormatOf(bytes);
  if (!format) return Code(LoadStatus::UnknownFormat);
  const bool gdm = format == ModuleFormat::Gdm;
  if (gdm && bytes.size() < kSecondIdOffset + kGdmSecondId.size()) return Code(LoadStatus::Corrupt);
  if (gdm && !HasAt(bytes, kSecondIdOffset, kGdmSecondId)) return Code(LoadStatus::BadFormatId);
  if (gdm && !GdmPointsInside(bytes)) return Code(LoadStatus::Corrupt);
  // Signatures of ours that libxmp would read as another format: a damaged GDM or S3M.
  if (!LibxmpLoaderIs(bytes, *format)) return Code(LoadStatus::Corrupt);

  const int error = xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size()));
  if (error != 0) return StatusFromLibrary(error, gdm);
  xmp_module_info loaded{};
  xmp_get_module_info(context, &loaded);
  if (FindModuleFault(*loaded.mod)) {
    xmp_release_module(context);
    return Code(LoadStatus::Corrupt);
  }
  bool timed = false;
  if (const int start_error = StartTempoCheck(context, timed); start_error != 0 || !timed) {
    xmp_release_module(context);
    return start_error != 0 ? StatusFromLibrary(start_error, gdm) : Code(LoadStatus::Corrupt);
  }

  xmp_module_info info{};
  xmp_get_module_info(context, &info);
  header = gdm ? HeaderFromGdm(bytes, *info.mod) : HeaderFromModule(*info.mod);
  return Code(LoadStatus::Loaded);
}

ModuleHeader HeaderFromGdm(std::span<const std::uint8_t> file, const xmp_module& module) {
  // The file's own fields as they stand; a header cut short keeps the loaded module's values.
  ModuleHeader header = HeaderFromModule(module);
  std::memcpy(&header, file.data(), std::min(file.size(), sizeof header));
  return header;
}

ModuleHeader HeaderFromModule(const xmp_module& module) {
  ModuleHeader header{};
  std::copy(kGdmId.begin(), kGdmId.end(), header.id.begin());
  CopyText(header.song_title, std::string_view(module.name, strnlen(module.name, sizeof module.name)));
  header.song_musician.fill('\0');
  header.dos_eof = {13, 10, 26};
  std::copy(kGdmSecondId.begin(), kGdmSecondId.end(), header.id2.begin());
  header.format_major = 1;
  header.format_minor = 0;
  header.ChannelTable.fill(255);
  const int used = std::clamp(module.chn, 0, static_cast<int>(header.ChannelTable.size()));
  for (int i = 0; i < used; ++i) {
    const xmp_channel& channel = module.xxc[i];
    const auto at = static_cast<std::size_t>(i);
    // GDM pans run 0 (left) to 15 (right), 16 is surround; libxmp's run 0 to 255.
    header.ChannelTable[at] = (channel.flg & XMP_CHANNEL_SURROUND)
                                  ? std::uint8_t{16}
                                  : Byte((std::clamp(channel.pan, 0, 255) * 15 + 127) / 255);
  }
  header.master_volume = Byte(std::min(module.gvl, 64));
  header.tempo = Byte(module.spd);
  header.bpm = Byte(module.bpm);
  header.original_format = OriginalFormat(module.type);
  // GDM counts orders, patterns and samples less one.
  header.order_count = Byte(module.len - 1);
  header.pattern_count = Byte(module.pat - 1);
  header.sample_count = Byte(module.smp - 1);
  return header;
}

}  // namespace platform::soundkit
