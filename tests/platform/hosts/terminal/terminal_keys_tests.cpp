// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/terminal_keys.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "support/case_name.hpp"

namespace platform::hosts::terminal {
namespace {

using Clock = KeyDecoder::Clock;
// Times are handed to the decoder as arguments, so the tests step through the timeout from this
// point without sleeping.
const Clock::time_point kStart{};

struct BytesCase {
  const char* what;
  std::string bytes;
  std::vector<TerminalInput> expected;
};
void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.what; }

class DecodedBytes : public ::testing::TestWithParam<BytesCase> {};

// Bytes as a terminal sends them at once; a pending lone Esc is flushed after the timeout.
TEST_P(DecodedBytes, BecomeTheKeys) {
  KeyDecoder decoder;
  std::vector<TerminalInput> got = decoder.Feed(GetParam().bytes, kStart);
  // Flushing at exactly the timeout releases an Esc still held back; its keys go after those from
  // Feed, so the order of input is kept.
  for (const TerminalInput& input : decoder.Flush(kStart + KeyDecoder::kEscTimeout)) got.push_back(input);
  EXPECT_EQ(got, GetParam().expected);
}

// F1 to F10 are written as offsets from this scan code, kF1 + 9 being F10; F11 and F12 have
// constants of their own.
const Key kF1 = Extended(scan::kF1);
// The literal "\x1b" "3" is split because a hex escape takes in every hex digit after it, so
// "\x1b3" would be a single escape. The numbers in the function key sequences have gaps: 15 is F5
// but 17 is F6, and 21 is F10 but 23 is F11. Ctrl A uses up the key after it even when that key
// means nothing, so "\x01zq" leaves only q.
INSTANTIATE_TEST_SUITE_P(
    Terminal, DecodedBytes,
    ::testing::Values(
        BytesCase{"letters and digits", "q3", {Key{'q', 0}, Key{'3', 0}}},
        BytesCase{"enter as cr or lf", "\r\n", {kEnterKey, kEnterKey}},
        BytesCase{"backspace and tab", "\x7f\t", {kBackspaceKey, kTabKey}},
        BytesCase{"utf8 text in cp437", "\xc3\xa9", {Key{0x82, 0}}},
        BytesCase{"arrows csi and ss3", "\x1b[A\x1b[B\x1bOC\x1bOD",
                  {Extended(scan::kUp), Extended(scan::kDown), Extended(scan::kRight), Extended(scan::kLeft)}},
        BytesCase{"editing keys", "\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[H\x1b[F",
                  {Extended(scan::kHome), Extended(scan::kEnd), Extended(scan::kPgUp), Extended(scan::kPgDn),
                   Extended(scan::kIns), Extended(scan::kDel), Extended(scan::kHome), Extended(scan::kEnd)}},
        BytesCase{"f1 to f4 both ways", "\x1bOP\x1bOS\x1b[11~\x1b[14~",
                  {kF1, Extended(scan::kF1 + 3), kF1, Extended(scan::kF1 + 3)}},
        BytesCase{"f5 to f12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                  {Extended(scan::kF1 + 4), Extended(scan::kF1 + 5), Extended(scan::kF1 + 9),
                   Extended(scan::kF11), Extended(scan::kF12)}},
        BytesCase{"modifiers ignored", "\x1b[1;5A\x1b[3;2~", {Extended(scan::kUp), Extended(scan::kDel)}},
        BytesCase{"unknown sequence dropped, no digits leak", "\x1b[99~\x1b[200~x", {Key{'x', 0}}},
        BytesCase{"esc alone", "\x1b", {kEscKey}},
        BytesCase{"esc then a key", "\x1b" "3", {kEscKey, Key{'3', 0}}},
        BytesCase{"esc esc then an arrow", "\x1b\x1b[A", {kEscKey, Extended(scan::kUp)}},
        BytesCase{"ctrl c and ctrl z", "\x03\x1a", {HostAction::Quit, HostAction::Suspend}},
        BytesCase{"ctrl a then space pauses, the demo sees nothing", "\x01 q",
                  {hosts::HostAction::Pause, Key{'q', 0}}},
        BytesCase{"ctrl a then an arrow seeks", "\x01\x1b[D\x01\x1b[A",
                  {hosts::HostAction::Back10, hosts::HostAction::Forward60}},
        BytesCase{"ctrl a twice sends ctrl a on", "\x01\x01x", {Key{0x01, 0x1E}, Key{'x', 0}}},
        BytesCase{"ctrl a then a key with no control is dropped", "\x01zq", {Key{'q', 0}}}),
    testing_support::NamedByWhat{});

// A sequence split over two reads is one key; a lone Esc waits out the timeout and no more.
TEST(KeyDecoder, EscWaitsForTheRestOfASequenceUntilTheTimeout) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\x1b[", kStart).empty());
  // Half the timeout is too early to give up on the unfinished sequence, so the A that follows
  // still completes it as the up arrow.
  EXPECT_TRUE(decoder.Flush(kStart + KeyDecoder::kEscTimeout / 2).empty());
  EXPECT_EQ(decoder.Feed("A", kStart + KeyDecoder::kEscTimeout / 2),
            std::vector<TerminalInput>{Extended(scan::kUp)});

  EXPECT_TRUE(decoder.Feed("\x1b", kStart).empty());
  // The limit is inclusive: one millisecond short gives nothing, the timeout itself gives Esc. The
  // last flush checks that Esc is handed out once and not again.
  EXPECT_TRUE(decoder.Flush(kStart + KeyDecoder::kEscTimeout - std::chrono::milliseconds(1)).empty());
  EXPECT_EQ(decoder.Flush(kStart + KeyDecoder::kEscTimeout), (std::vector<TerminalInput>{kEscKey}));
  EXPECT_TRUE(decoder.Flush(kStart + 2 * KeyDecoder::kEscTimeout).empty());
}

TEST(KeyDecoder, AUtf8CharacterSplitOverTwoReadsIsOneKey) {
  KeyDecoder decoder;
  EXPECT_TRUE(decoder.Feed("\xc3", kStart).empty());
  // The bytes C3 A9 are U+00E9, which is 0x82 in CP437; the first byte alone yields no key. The
  // parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(decoder.Feed("\xa9", kStart), (std::vector<TerminalInput>{Key{0x82, 0}}));
}

}  // namespace
}  // namespace platform::hosts::terminal
