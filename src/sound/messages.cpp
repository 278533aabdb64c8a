// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/messages.hpp"

#include <string_view>

namespace sound {

namespace {

// One row of a message table. Lookup compares the code and copies the text into a new string, so
// the view needs nothing beyond the string literals, which last as long as the program.
struct Message {
  std::int16_t code;
  std::string_view text;
};

// There is no row for 5, so that result gets the fallback text: "Unknown error on MSE startup 5".
constexpr Message kDriverMessages[] = {
    {1, "Base I/O address autodetection failure"},
    {2, "IRQ level autodetection failure"},
    {3, "DMA channel autodetection failure"},
    {4, "DMA channel not supported"},
    {6, "Sound device does not respond"},
    {7, "Memory control blocks destroyed"},
    {8, "Insufficient memory for mixing buffers"},
    {9, "Insufficient memory for MSE file"},
    {10, "MSE has invalid identification string (corrupt/non-existant)"},
    {11, "MSE disk read failure"},
    {12, "MVSOUND.SYS not loaded (required for PAS use)"},
};

constexpr Message kModuleMessages[] = {
    {1, "Module is corrupt"},
    {2, "Could not autodetect module type"},
    {3, "Bad format ID"},
    {4, "Out of memory"},
    {5, "Cannot unpack samples"},
    {6, "AdLib samples not supported"},
};

// Taking the table by reference to an array lets N be deduced, so one search serves both tables
// and rows can be added without touching a count.
template <std::size_t N>
std::string Lookup(const Message (&table)[N], std::int16_t code, std::string_view otherwise) {
  for (const Message& message : table)
    if (message.code == code) return std::string(message.text);
  // The fallback texts end without a blank because NumberForm supplies it: 7 gives "Unknown Load
  // Error: 7".
  return std::string(otherwise) + NumberForm(code);
}

}  // namespace

std::string NumberForm(int value) {
  // Appended, not " " + string: GCC 12 at -O3 warns falsely of overlapping copies there.
  std::string text = value < 0 ? "" : " ";
  return text.append(std::to_string(value));
}

std::string DriverMessage(std::int16_t result) {
  return Lookup(kDriverMessages, result, "Unknown error on MSE startup");
}

std::string ModuleMessage(std::int16_t status) {
  return Lookup(kModuleMessages, status, "Unknown Load Error:");
}

}  // namespace sound
