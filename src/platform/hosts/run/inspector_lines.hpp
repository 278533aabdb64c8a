// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The inspector's lines about the music: the card, and each channel of the song as a tracker
// shows it (note, instrument, volume), four to a line so that they fit the graphics screen's
// 40 columns.
#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace platform::hosts {

// "C-4", "F#2".
std::string NoteText(const Note& note);
// "A-4 02 40"; "--- -- --" before the channel's first note.
std::string ChannelText(const ChannelState& channel);
// The card's line, a heading that says whether the song was mixed up to now, then the channels.
std::vector<std::string> MusicLines(const MusicView& music);

}  // namespace platform::hosts
