// SPDX-License-Identifier: GPL-2.0-or-later
#include "sound/messages.hpp"
#include "support/case_name.hpp"

#include <gtest/gtest.h>

namespace {

// Pairs a result code with the exact text expected for it. Both suites use this type; code 1, for
// example, means a different message in each.
struct MessageCase {
  std::int16_t code;
  const char* message;
};
// Shows the code and its text in failure output, where GoogleTest would otherwise print raw bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.code << ": " << c.message; }


// Driver and module messages have separate fixtures so that each table is run against its own
// function, although the parameter type is the same.
class DriverMessages : public ::testing::TestWithParam<MessageCase> {};
class ModuleMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(DriverMessages, AreWordForWord) {
  EXPECT_EQ(sound::DriverMessage(GetParam().code), GetParam().message);
}
TEST_P(ModuleMessages, AreWordForWord) {
  EXPECT_EQ(sound::ModuleMessage(GetParam().code), GetParam().message);
}

// Codes without a text of their own, such as 5 and 13, fall back to the general message. A number
// is written with a leading space when positive and a minus sign when negative, so 5 gives
// "startup 5" and -3 gives "startup-3".
INSTANTIATE_TEST_SUITE_P(
    EveryResult, DriverMessages,
    ::testing::Values(
        MessageCase{1, "Base I/O address autodetection failure"},
        MessageCase{2, "IRQ level autodetection failure"},
        MessageCase{3, "DMA channel autodetection failure"},
        MessageCase{4, "DMA channel not supported"},
        MessageCase{5, "Unknown error on MSE startup 5"},
        MessageCase{6, "Sound device does not respond"},
        MessageCase{7, "Memory control blocks destroyed"},
        MessageCase{8, "Insufficient memory for mixing buffers"},
        MessageCase{9, "Insufficient memory for MSE file"},
        MessageCase{10, "MSE has invalid identification string (corrupt/non-existant)"},
        MessageCase{11, "MSE disk read failure"},
        MessageCase{12, "MVSOUND.SYS not loaded (required for PAS use)"},
        MessageCase{13, "Unknown error on MSE startup 13"},
        MessageCase{42, "Unknown error on MSE startup 42"},
        MessageCase{-3, "Unknown error on MSE startup-3"}));

// The same number format applies to the fallback here: 7 gives "Error: 7" and -1 gives "Error:-1".
// The last case is the smallest value a 16-bit code can hold.
INSTANTIATE_TEST_SUITE_P(
    EveryStatus, ModuleMessages,
    ::testing::Values(MessageCase{1, "Module is corrupt"},
                      MessageCase{2, "Could not autodetect module type"},
                      MessageCase{3, "Bad format ID"},
                      MessageCase{4, "Out of memory"},
                      MessageCase{5, "Cannot unpack samples"},
                      MessageCase{6, "AdLib samples not supported"},
                      MessageCase{7, "Unknown Load Error: 7"},
                      MessageCase{61, "Unknown Load Error: 61"},
                      MessageCase{-1, "Unknown Load Error:-1"},
                      MessageCase{-32768, "Unknown Load Error:-32768"}));

}  // namespace
