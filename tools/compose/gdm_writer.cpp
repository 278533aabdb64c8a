// SPDX-License-Identifier: GPL-2.0-or-later
#include "gdm_writer.hpp"

#include <algorithm>
#include <string>

#include "compose_error.hpp"

namespace compose {
namespace {

// Lays a Module out as the bytes of a GDM file. WriteGdm first has CheckModule refuse values the
// format cannot hold, then appends every section to one ByteWriter, which only grows at its end.
// Four section offsets in the header are not known when it is written, so they go out as zeros and
// are patched later; each patch must come right before the first byte of its section. Patterns are
// packed in buffers of their own by EncodePattern and then copied in. Values that do not fit are
// reported by throwing ComposeError.
class ByteWriter {
 public:
  void U8(std::uint8_t value) { bytes_.push_back(value); }
  // Low byte first: 0x1234 goes out as 34 12.
  void U16(std::uint16_t value) {
    U8(static_cast<std::uint8_t>(value & 0xFF));
    U8(static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value & 0xFFFF));
    U16(static_cast<std::uint16_t>(value >> 16));
  }
  // Fills a fixed-width field: longer text is cut at the width with no terminator, shorter text is
  // padded with zeros, and an empty string gives nothing but zeros.
  void Text(const std::string& text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      U8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
  }
  void Bytes(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  // Overwrites four bytes in place, so a U32 placeholder must already stand at that position.
  void PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  std::size_t Size() const { return bytes_.size(); }
  // The end of what is written so far. It is also a file offset because the writer's first byte is
  // the file's first byte.
  std::uint32_t Offset() const {
    if (bytes_.size() > 0xFFFFFFFFu) throw ComposeError("module larger than 4 GiB");
    return static_cast<std::uint32_t>(bytes_.size());
  }
  // Leaves the writer without its bytes, so it is the last call made on one.
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Bits 0-4 hold the type, bit 5 says that another effect follows, bits 6-7 hold the slot. A volume
// with an effect after it is 0x0C | 0x20 = 0x2C; a tone portamento in slot 1 is 0x03 | 0x40 =
// 0x43.
std::uint8_t EffectByte(std::uint8_t type, bool more, int slot) {
  return static_cast<std::uint8_t>((type & 0x1F) | (more ? 0x20 : 0) | (slot << 6));
}

// The header stores counts less one, so 256 fits a byte as 255 and zero cannot be expressed at
// all.
std::uint8_t CountMinusOne(std::size_t count, const char* what) {
  if (count == 0 || count > 256) throw ComposeError(std::string("need 1 to 256 ") + what);
  return static_cast<std::uint8_t>(count - 1);
}

void CheckModule(const Module& module) {
  if (module.channels.empty() || module.channels.size() > kMaxChannels) {
    throw ComposeError("need 1 to 32 channels");
  }
  for (const Channel& channel : module.channels) {
    if (channel.pan > 15) throw ComposeError("channel " + channel.name + ": pan above 15");
  }
  if (module.master_volume > 64) throw ComposeError("master volume above 64");
  for (std::uint8_t order : module.orders) {
    if (order >= module.patterns.size()) throw ComposeError("order names a missing pattern");
  }
  for (const Sample& sample : module.samples) {
    if (sample.pcm.empty()) throw ComposeError("sample " + sample.name + " is empty");
    if (sample.pcm.size() * 2 > 0xFFFFFFFFu) throw ComposeError("sample " + sample.name + " too long");
    // Twice the loop start must still lie inside the sample, or a loop from there would be empty.
    // With 1000 frames a start of 499 passes and 500 is refused.
    if (sample.loop_start && 2 * *sample.loop_start >= sample.pcm.size()) {
      throw ComposeError("sample " + sample.name + ": loop must start before half its length");
    }
  }
}

void WriteSampleHeader(ByteWriter& out, const Sample& sample) {
  out.Text(sample.name, 32);
  out.Text("", 12);  // file name
  out.U8(0);         // EMS handle
  // CheckModule has made sure that the byte count fits 32 bits, so the cast loses nothing.
  const auto length_bytes = static_cast<std::uint32_t>(sample.pcm.size() * 2);
  out.U32(length_bytes);
  // Loop points in bytes, as the reference loader reads 16-bit samples.
  out.U32(sample.loop_start ? static_cast<std::uint32_t>(*sample.loop_start * 2) : 0);
  // A loop runs to the end of the sample; without one both loop fields are zero.
  out.U32(sample.loop_start ? length_bytes : 0);
  std::uint8_t flags = sample_flag::k16Bit | sample_flag::kVolume;
  if (sample.loop_start) flags |= sample_flag::kLoop;
  out.U8(flags);
  out.U16(sample.c4_hz);
  out.U8(std::min<std::uint8_t>(sample.volume, 64));
  out.U8(255);  // no default pan: the channel's pan holds
}

}  // namespace

std::uint8_t EncodeNote(Pitch pitch) {
  if (pitch.octave < 0 || pitch.octave > 7 || pitch.semitone < 0 || pitch.semitone > 11) {
    throw ComposeError("note outside octaves 0..7");
  }
  // C4 becomes 0x41 and B7 becomes 0x7C; the low nibble is never 0.
  return static_cast<std::uint8_t>((pitch.octave << 4) | (pitch.semitone + 1));
}

std::vector<std::uint8_t> EncodePattern(const Pattern& pattern, std::size_t channel_count) {
  ByteWriter out;
  out.U16(0);  // length, patched below
  for (const auto& row : pattern.rows) {
    for (std::size_t channel = 0; channel < kMaxChannels; ++channel) {
      const Cell& cell = row[channel];
      // An empty cell takes no bytes, as each event names its own channel. A cell with only an
      // instrument number counts as empty too.
      if (cell.Empty()) continue;
      // Rows are kMaxChannels wide whatever the module declares, so a stray cell is possible and
      // is refused instead of dropped.
      if (channel >= channel_count) {
        throw ComposeError("pattern " + pattern.name + " uses a channel beyond the last");
      }
      const bool has_effects = cell.volume || cell.effect;
      // The channel, 0..31, fills the low five bits; 0x20 announces a note and 0x40 effects.
      // Channel 3 with both gives 0x63. A cell that is not empty sets at least one flag, so this
      // byte is never the 0 that ends a row.
      out.U8(static_cast<std::uint8_t>(channel | (cell.pitch ? 0x20 : 0) | (has_effects ? 0x40 : 0)));
      if (cell.pitch) {
        out.U8(EncodeNote(*cell.pitch));
        out.U8(static_cast<std::uint8_t>(cell.instrument));
      }
      if (cell.volume) {
        // The volume must say whether an effect follows it, while the effect below is always the
        // last.
        out.U8(EffectByte(effect_type::kVolume, cell.effect.has_value(), 0));
        out.U8(std::min<std::uint8_t>(*cell.volume, 64));
      }
      if (cell.effect) {
        out.U8(EffectByte(cell.effect->type, false, 1));
        out.U8(cell.effect->param);
      }
    }
    out.U8(0);  // end of row
  }
  std::vector<std::uint8_t> bytes = out.Take();
  // The length field is 16 bits wide and counts its own two bytes.
  if (bytes.size() > 0xFFFF) throw ComposeError("pattern " + pattern.name + " packs to over 64 KiB");
  bytes[0] = static_cast<std::uint8_t>(bytes.size() & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(bytes.size() >> 8);
  return bytes;
}

std::vector<std::uint8_t> WriteGdm(const Module& module) {
  CheckModule(module);
  ByteWriter out;
  out.Bytes(std::vector<std::uint8_t>{'G', 'D', 'M', 0xFE});
  out.Text(module.title, 32);
  out.Text(module.musician, 32);
  out.Bytes(std::vector<std::uint8_t>{13, 10, 26});
  out.Bytes(std::vector<std::uint8_t>{'G', 'M', 'F', 'S'});
  out.U8(1);  // format version 1.0
  out.U8(0);
  out.U16(0);  // tracker id
  out.U8(1);   // tracker version 1.0
  out.U8(0);
  // The pan map always has kMaxChannels entries, with 255 for channels the module does not have.
  for (std::size_t channel = 0; channel < kMaxChannels; ++channel) {
    out.U8(channel < module.channels.size() ? module.channels[channel].pan : 255);
  }
  out.U8(module.master_volume);
  out.U8(module.speed);
  out.U8(module.bpm);
  out.U16(kOriginalFormatS3m);
  const std::size_t order_offset_at = out.Size();
  out.U32(0);
  out.U8(CountMinusOne(module.orders.size(), "orders"));
  const std::size_t pattern_offset_at = out.Size();
  out.U32(0);
  out.U8(CountMinusOne(module.patterns.size(), "patterns"));
  const std::size_t sample_header_offset_at = out.Size();
  out.U32(0);
  const std::size_t sample_data_offset_at = out.Size();
  out.U32(0);
  out.U8(CountMinusOne(module.samples.size(), "samples"));
  for (int i = 0; i < 3; ++i) out.U32(0);  // message offset, length; scrolly offset
  out.U16(0);                               // scrolly length
  out.U32(0);                               // text graphic offset
  out.U16(0);                               // text graphic length

  out.PatchU32(order_offset_at, out.Offset());
  out.Bytes(module.orders);

  out.PatchU32(sample_header_offset_at, out.Offset());
  for (const Sample& sample : module.samples) WriteSampleHeader(out, sample);

  out.PatchU32(pattern_offset_at, out.Offset());
  for (const Pattern& pattern : module.patterns) {
    out.Bytes(EncodePattern(pattern, module.channels.size()));
  }

  out.PatchU32(sample_data_offset_at, out.Offset());
  for (const Sample& sample : module.samples) {
    for (std::int16_t value : sample.pcm) {
      // Flipping the top bit turns signed samples into unsigned ones: -32768 becomes 0, 0 becomes
      // 0x8000 and 32767 becomes 0xFFFF.
      out.U16(static_cast<std::uint16_t>(static_cast<std::uint16_t>(value) ^ 0x8000u));
    }
  }
  return out.Take();
}

}  // namespace compose
