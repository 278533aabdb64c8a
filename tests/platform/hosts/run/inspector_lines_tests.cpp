// SPDX-License-Identifier: GPL-2.0-or-later
// The inspector's music lines: notes as trackers write them, and lines that fit the graphics
// screen's 39 columns inside the inspector's margins, whatever the song.
#include "platform/hosts/run/inspector_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ChannelState;
using platform::MusicView;
using platform::Note;
using platform::hosts::ChannelText;
using platform::hosts::MusicLines;
using platform::hosts::NoteText;

// Checks the text made from channel states. Single channels come first, then whole songs: a card
// line, a line about the channels and rows of four. The limit here is (320 - 4) / 8 = 39.5, cut to
// 39 whole characters.
constexpr std::size_t kGraphicsColumns = (320 - 2 * 2) / 8;

TEST(InspectorLines, NotesAndChannelsAsTrackersWriteThem) {
  const struct {
    ChannelState channel;
    const char* text;
  } cases[] = {
      {{Note{4, 0}, 1, 64}, "C-4 01 64"},
      {{Note{2, 6}, 12, 5}, "F#2 12 05"},
      {{Note{0, 11}, 9, 0}, "B-0 09 00"},
      {{Note{7, 10}, 99, 40}, "A#7 99 40"},
      {{std::nullopt, 0, 0}, "--- -- --"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChannelText(c.channel), c.text);
  // An octave below 0 or a semitone past 11 has no name, so each gives three marks, the width of a
  // note.
  EXPECT_EQ(NoteText({-1, 0}), "???");
  EXPECT_EQ(NoteText({4, 12}), "???");
}

TEST(InspectorLines, TheLargestSongFitsTheGraphicsScreen) {
  MusicView music{"Pro AudioSpectrum 16", std::vector<ChannelState>(32, {Note{9, 1}, 255, 64}), false};
  const std::vector<std::string> lines = MusicLines(music);
  ASSERT_EQ(lines.size(), 2u + 32 / 4);
  for (const std::string& line : lines) EXPECT_LE(line.size(), kGraphicsColumns) << line;
  // Instrument 255 keeps its last two digits, so a channel stays 9 characters wide: 4 * 9 and 3
  // blanks make exactly 39.
  EXPECT_EQ(lines[2], "C#9 55 64 C#9 55 64 C#9 55 64 C#9 55 64");
}

TEST(InspectorLines, SaysWhatTheChannelsAre) {
  MusicView music{"Sound Blaster 16", std::vector<ChannelState>(5), false};
  EXPECT_EQ(MusicLines(music),
            (std::vector<std::string>{"card: Sound Blaster 16", "channels: note instrument volume",
                                      "--- -- -- --- -- -- --- -- -- --- -- --", "--- -- --"}));
  music.behind = true;
  EXPECT_EQ(MusicLines(music)[1], "channels at the last mix (not mixed)");
  // `behind` is still true here, yet without channels its heading gives way to the single line.
  music.channels.clear();
  EXPECT_EQ(MusicLines(music), (std::vector<std::string>{"card: Sound Blaster 16", "no song playing"}));
}

}  // namespace
