// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/terminal/terminal_keys.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/hosts/text_keys.hpp"

namespace platform::hosts::terminal {

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlA = 0x01;
constexpr char kCtrlC = 0x03;
constexpr char kCtrlZ = 0x1A;

// CSI N ~ : the VT220 editing and function keys by number.
std::optional<Key> TildeKey(int number) {
  switch (number) {
    case 1: case 7: return Extended(scan::kHome);
    case 2: return Extended(scan::kIns);
    case 3: return Extended(scan::kDel);
    case 4: case 8: return Extended(scan::kEnd);
    case 5: return Extended(scan::kPgUp);
    case 6: return Extended(scan::kPgDn);
    case 11: case 12: case 13: case 14: case 15:
      return Extended(static_cast<std::uint8_t>(scan::kF1 + number - 11));
    case 17: case 18: case 19: case 20: case 21:
      return Extended(static_cast<std::uint8_t>(scan::kF1 + 5 + number - 17));
    case 23: return Extended(scan::kF11);
    case 24: return Extended(scan::kF12);
    default: return std::nullopt;
  }
}

// CSI or SS3 ending in a letter: arrows, Home, End, and F1-F4 (xterm sends them both ways).
std::optional<Key> LetterKey(char final_byte) {
  switch (final_byte) {
    case 'A': return Extended(scan::kUp);
    case 'B': return Extended(scan::kDown);
    case 'C': return Extended(scan::kRight);
    case 'D': return Extended(scan::kLeft);
    case 'H': return Extended(scan::kHome);
    case 'F': return Extended(scan::kEnd);
    case 'P': case 'Q': case 'R': case 'S':
      return Extended(static_cast<std::uint8_t>(scan::kF1 + final_byte - 'P'));
    default: return std::nullopt;
  }
}

// The key of a whole sequence (ESC [ params final, or ESC O final); nullopt for one we do not
// know, which is dropped.
std::optional<Key> SequenceKey(std::string_view sequence) {
  const char final_byte = sequence.back();
  if (sequence[1] == 'O') return LetterKey(final_byte);
  const std::string_view params = sequence.substr(2, sequence.size() - 3);
  if (final_byte != '~') return LetterKey(final_byte);
  int number = 0;
  for (const char c : params) {
    if (c == ';') break;  // modifiers after the number are ignored
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return TildeKey(number);
}

// The length of the escape sequence at the start of `bytes` (which starts with ESC), 0 while it
// is incomplete; 1 when ESC is followed by something no sequence starts with.
std::size_t SequenceLength(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  if (bytes[1] == 'O') return bytes.size() >= 3 ? 3 : 0;
  if (bytes[1] != '[') return 1;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return i + 1;  // the final byte
    if (c < 0x20 || c > 0x3F) return 1;        // not a parameter: not a sequence after all
  }
  return 0;
}

// The study control a key names after Ctrl+A: the window's Ctrl chords without Ctrl.
std::optional<hosts::HostAction> StudyControlOf(Key key) {
  using hosts::HostAction;
  if (key.ascii == 0) {
    switch (key.scan) {
      case scan::kLeft: return HostAction::Back10;
      case scan::kRight: return HostAction::Forward10;
      case scan::kDown: return HostAction::Back60;
      case scan::kUp: return HostAction::Forward60;
      case scan::kHome: return HostAction::ToStart;
      case scan::kPgUp: return HostAction::PreviousPart;
      case scan::kPgDn: return HostAction::NextPart;
      default: return std::nullopt;
    }
  }
  switch (key.ascii) {
    case ' ': return HostAction::Pause;
    case '.': return HostAction::StepForward;
    case ',': return HostAction::StepBack;
    case '[': return HostAction::Slower;
    case ']': return HostAction::Faster;
    case 8: return HostAction::NormalSpeed;
    case 'h': return HostAction::Help;
    case '-': return HostAction::VolumeDown;
    case '=': case '+': return HostAction::VolumeUp;
    case 'm': return HostAction::Mute;
    case 'o': return HostAction::Inspector;
    case 's': return HostAction::Screenshot;
    case 'r': return HostAction::Record;
    default: return std::nullopt;
  }
}

// How many bytes the UTF-8 sequence led by `lead` takes.
std::size_t Utf8Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::vector<TerminalInput> KeyDecoder::Feed(std::string_view bytes, Clock::time_point now) {
  pending_.append(bytes);
  std::vector<TerminalInput> out;
  Decode(out, false);
  if (!pending_.empty() && !bytes.empty()) pending_since_ = now;  // the wait counts from the last byte
  return out;
}

std::vector<TerminalInput> KeyDecoder::Flush(Clock::time_point now) {
  std::vector<TerminalInput> out;
  if (!pending_.empty() && now - pending_since_ >= kEscTimeout) Decode(out, true);
  return out;
}

void KeyDecoder::Decode(std::vector<TerminalInput>& out, bool at_timeout) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(at);
    const char c = rest[0];
    if (c == kEsc) {
      const std::size_t length = SequenceLength(rest);
      if (length == 0 && !at_timeout) break;  // wait for the rest, or for the timeout
      if (length <= 1) {
        Emit(out, kEscKey);
        ++at;
        continue;
      }
      if (const std::optional<Key> key = SequenceKey(rest.substr(0, length))) Emit(out, *key);
      at += length;
      continue;
    }
    const std::size_t length = Utf8Length(static_cast<unsigned char>(c));
    if (rest.size() < length && !at_timeout) break;
    ++at;
    switch (c) {
      case kCtrlA:
        if (std::exchange(prefixed_, !prefixed_)) out.emplace_back(Key{0x01, 0x1E});
        continue;
      case kCtrlC: Emit(out, HostAction::Quit); continue;
      case kCtrlZ: Emit(out, HostAction::Suspend); continue;
      case '\r': case '\n': Emit(out, kEnterKey); continue;
      case '\t': Emit(out, kTabKey); continue;
      case 0x7F: case 0x08: Emit(out, kBackspaceKey); continue;
      default: break;
    }
    at += std::min(length, rest.size()) - 1;
    for (const Key& key : KeysForText(rest.substr(0, std::min(length, rest.size())))) Emit(out, key);
  }
  pending_.erase(0, at);
}

void KeyDecoder::Emit(std::vector<TerminalInput>& out, TerminalInput input) {
  if (!std::exchange(prefixed_, false)) {
    out.push_back(input);
    return;
  }
  const Key* key = std::get_if<Key>(&input);
  if (key == nullptr) {
    out.push_back(input);
    return;
  }
  if (const std::optional<hosts::HostAction> action = StudyControlOf(*key)) out.emplace_back(*action);
}

}  // namespace platform::hosts::terminal
