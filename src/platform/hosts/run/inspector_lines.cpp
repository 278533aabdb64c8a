// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/run/inspector_lines.hpp"

#include <array>
#include <cstdio>

namespace platform::hosts {

namespace {

constexpr std::size_t kChannelsPerLine = 4;

}  // namespace

std::string NoteText(const Note& note) {
  static constexpr std::array<const char*, 12> kNames = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                         "F#", "G-", "G#", "A-", "A#", "B-"};
  if (note.semitone < 0 || note.semitone > 11 || note.octave < 0 || note.octave > 9) return "???";
  return kNames[static_cast<std::size_t>(note.semitone)] + std::to_string(note.octave);
}

std::string ChannelText(const ChannelState& channel) {
  if (!channel.note) return "--- -- --";
  char text[24];
  std::snprintf(text, sizeof text, "%s %02d %02d", NoteText(*channel.note).c_str(), channel.instrument % 100,
                channel.volume % 100);
  return text;
}

std::vector<std::string> MusicLines(const MusicView& music) {
  std::vector<std::string> lines{"card: " + (music.card.empty() ? std::string("none") : music.card)};
  if (music.channels.empty()) {
    lines.emplace_back("no song playing");
    return lines;
  }
  // Nobody heard the music lately (a seek, another speed, a mute): what the channels show is
  // where the last mix left them, and the song has moved on since.
  lines.emplace_back(music.behind ? "channels at the last mix (not mixed)" : "channels: note instrument volume");
  for (std::size_t first = 0; first < music.channels.size(); first += kChannelsPerLine) {
    std::string line;
    for (std::size_t i = first; i < music.channels.size() && i < first + kChannelsPerLine; ++i) {
      line += (line.empty() ? "" : " ") + ChannelText(music.channels[i]);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace platform::hosts
