// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Screenshots as PNG files, through libpng.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/failure.hpp"
#include "platform/vga/render.hpp"
#include "platform/vga/vga.hpp"

namespace platform::capture {

// 320x200 with one palette index per pixel; the PNG palette is the DAC at this moment.
Result<void> WriteIndexedPng(const std::string& path, const vga::GraphicsMemory& pixels, const vga::Dac& dac);
// The same picture as the bytes of a PNG file, its palette ending at the highest index the
// pixels use: a picture to send rather than keep.
Result<std::vector<std::uint8_t>> IndexedPngBytes(const vga::GraphicsMemory& pixels, const vga::Dac& dac);
Result<void> WriteRgbPng(const std::string& path, const vga::RgbFrame& frame);

}  // namespace platform::capture
