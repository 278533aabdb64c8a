// SPDX-License-Identifier: GPL-2.0-or-later
#include <cctype>
#include <charconv>
#include <sstream>

#include "compose_error.hpp"
#include "score.hpp"

namespace compose {
namespace {

// Reads a score line by line into a Score, stopping at the first fault with a ComposeError that
// names the line. Parser::Run strips the comment, splits the line into words and sends it to
// Directive if it starts in the first column, or to Body if it is indented. Directive sets a plain
// value or opens a block, and Body adds to the part, pattern or order that was opened last. The
// free functions read single words. Names of parts, instruments and patterns are stored as text
// and are not looked up here.
enum class Block { None, Part, Pattern, Order };

// Marked noreturn so that a function such as ParseRole may end with a call to it and return no
// value.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw ComposeError("line " + std::to_string(line) + ": " + message);
}

// The number must take up the whole text: "12a" gives nothing, where from_chars alone would stop
// after 12 and succeed. A number too large for an int gives nothing either.
std::optional<int> ParseInt(std::string_view text, int base = 10) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
  if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
  return value;
}

int ParseIntIn(std::string_view text, int low, int high, int line, const std::string& what) {
  std::string_view digits = text;
  // from_chars does not accept a plus sign, so "+5" is read as "5"; the message still quotes the
  // text as written.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  const std::optional<int> value = ParseInt(digits);
  if (!value || *value < low || *value > high) {
    Fail(line, what + " must be a number " + std::to_string(low) + ".." + std::to_string(high) +
                   ", not '" + std::string(text) + "'");
  }
  return *value;
}

// Reading must end exactly at the end of the text, so "0.5x" is refused although it starts with a
// number.
double ParseNumber(std::string_view text, int line) {
  std::istringstream in{std::string(text)};
  double value = 0;
  in >> value;
  // Appended, not "'" + string: GCC 12 at -O3 warns falsely of overlapping copies there.
  if (in.fail() || !in.eof()) Fail(line, std::string("'").append(text).append("' is not a number"));
  return value;
}

// A comment runs from a '#' that starts a word ("C#4" is a note) to the end of the line.
std::size_t CommentStart(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) return i;
  }
  return line.size();
}

// Splits a line into words; a double-quoted string is one word (without its quotes).
std::vector<std::string> Words(std::string_view text, int line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
    } else if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) Fail(line, "unclosed quote");
      words.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      // A quote is special only where a word starts. Inside a word it is an ordinary character, so
      // a="b c" becomes two words.
      std::size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
      words.emplace_back(text.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// Takes the effect letter of a token to its GDM number. 1-9 and A-F keep their value as
// hexadecimal digits, the others are mapped one by one, and lower case is not accepted.
std::optional<std::uint8_t> EffectNumber(char letter) {
  if (letter == '0') return 0x10;  // arpeggio
  if (letter >= '1' && letter <= '9') return static_cast<std::uint8_t>(letter - '0');
  if (letter >= 'A' && letter <= 'F') return static_cast<std::uint8_t>(letter - 'A' + 10);
  switch (letter) {
    case 'R': return effect_type::kRetrigger;
    case 'G': return effect_type::kGlobalVolume;
    case 'T': return effect_type::kTempo;
    default: return std::nullopt;
  }
}

// The leading note name of a token: letter, optional accidental, octave digit.
std::size_t PitchLength(std::string_view text) {
  // A result of 0 means that no note name starts here. Text after the name is allowed: "C#4v32"
  // gives 3.
  if (text.empty() || text[0] < 'A' || text[0] > 'G') return 0;
  std::size_t length = 1;
  // A flat is a small 'b', which cannot be taken for the note B.
  if (length < text.size() && (text[length] == '#' || text[length] == 'b')) ++length;
  if (length < text.size() && std::isdigit(static_cast<unsigned char>(text[length]))) return length + 1;
  return 0;
}

// The first character or note name settles the kind of step, and what follows is read as suffixes.
// "C4v32:A04" is the note C4 with volume 32 and effect 0x0A with parameter 4.
Token ParseToken(std::string_view text, int line) {
  Token token;
  std::size_t at = 0;
  if (text[0] == '.') {
    at = 1;
  } else if (text[0] == '^') {
    token.kind = TokenKind::Cut;
    at = 1;
  } else if (text[0] == 'x') {
    token.kind = TokenKind::Key;
    at = 1;
  } else if (const std::size_t length = PitchLength(text); length > 0) {
    token.kind = TokenKind::Note;
    token.pitch = *ParsePitch(text.substr(0, length));
    at = length;
  } else {
    Fail(line, "'" + std::string(text) + "' is not a note, '.', '^' or 'x'");
  }
  // Suffixes may come in any order. Each branch moves `at` forward or fails, so the loop ends.
  while (at < text.size()) {
    // '!' and '~' make sense only on a written note; after '.', '^' or 'x' they fall through to
    // the error at the end.
    if (text[at] == '!' && token.kind == TokenKind::Note) {
      token.clash_intended = true;
      ++at;
    } else if (text[at] == '~' && token.kind == TokenKind::Note) {
      // Tied: the sounding note glides here at once instead of being struck again.
      if (token.effect) Fail(line, "a tied note cannot carry another effect: '" + std::string(text) + "'");
      token.effect = Effect{effect_type::kTonePortamento, 0xFF};
      ++at;
    } else if (text[at] == 'v') {
      // Takes all the digits at once, so that "v100" is refused as out of range and not read as 10
      // with a stray 0. A 'v' without digits fails as well.
      std::size_t end = at + 1;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      token.volume = ParseIntIn(text.substr(at + 1, end - at - 1), 0, 64, line, "volume");
      at = end;
    } else if (text[at] == ':' && at + 4 <= text.size()) {
      const std::optional<std::uint8_t> type = EffectNumber(text[at + 1]);
      // The parameter is two hexadecimal digits; the length test above makes sure that both are
      // there.
      const std::optional<int> param = ParseInt(text.substr(at + 2, 2), 16);
      if (!type || !param) Fail(line, "bad effect in '" + std::string(text) + "'");
      // Volume has a field of its own in the token and a slot of its own in the cell, which leaves
      // the token's single effect free.
      if (*type == effect_type::kVolume) Fail(line, "write a volume as vNN, not as an effect");
      // A tie counts as the effect too, so "C4~:A04" is refused here just as the reverse order is
      // refused above.
      if (token.effect) Fail(line, "one effect a step: '" + std::string(text) + "'");
      token.effect = Effect{*type, static_cast<std::uint8_t>(*param)};
      at += 4;
    } else {
      Fail(line, "cannot read '" + std::string(text.substr(at)) + "' in '" + std::string(text) + "'");
    }
  }
  return token;
}

// name[+N|-N][@P][>D][*R]
PartRef ParsePartRef(std::string_view text, int line) {
  // "lead-12@50>8*2" is the part lead an octave down, at half volume, 8 rows late and played
  // twice. The name ends at the first mark, so a part whose name contains one of these characters
  // cannot be referred to.
  PartRef ref;
  std::size_t end = 0;
  while (end < text.size() && text[end] != '+' && text[end] != '-' && text[end] != '@' && text[end] != '>' &&
         text[end] != '*') {
    ++end;
  }
  ref.name = std::string(text.substr(0, end));
  if (ref.name.empty()) Fail(line, "missing part name in '" + std::string(text) + "'");
  while (end < text.size()) {
    const char mark = text[end];
    std::size_t next = end + 1;
    while (next < text.size() && std::isdigit(static_cast<unsigned char>(text[next]))) ++next;
    // Holds digits only, as the sign of a transposition is the mark itself. A mark without digits
    // gives an empty number, which ParseIntIn refuses.
    const std::string_view number = text.substr(end + 1, next - end - 1);
    switch (mark) {
      case '+': ref.transpose = ParseIntIn(number, 0, 48, line, "transposition"); break;
      case '-': ref.transpose = -ParseIntIn(number, 0, 48, line, "transposition"); break;
      // Marks may come in any order, and a later one of the same kind replaces the earlier.
      case '@': ref.volume_percent = ParseIntIn(number, 0, 400, line, "volume percent"); break;
      case '>': ref.delay_rows = ParseIntIn(number, 0, kRowsPerPattern - 1, line, "delay"); break;
      case '*': ref.repeat = ParseIntIn(number, 1, 64, line, "repeat count"); break;
      // Reached when something other than a mark follows the digits, as the x in "lead+3x".
      default: Fail(line, "cannot read '" + std::string(text) + "'");
    }
    end = next;
  }
  return ref;
}

Role ParseRole(const std::string& text, int line) {
  if (text == "melody") return Role::Melody;
  if (text == "bass") return Role::Bass;
  if (text == "harmony") return Role::Harmony;
  if (text == "none") return Role::None;
  Fail(line, "role must be melody, bass, harmony or none, not '" + text + "'");
}

// Splits at the first '=', so the value may contain more of them. The key must not be empty.
std::pair<std::string, std::string> KeyValue(const std::string& word, int line) {
  const std::size_t equals = word.find('=');
  if (equals == std::string::npos || equals == 0) Fail(line, "expected key=value, not '" + word + "'");
  return {word.substr(0, equals), word.substr(equals + 1)};
}

// Holds the score built so far and the block that is open. It serves for one run, since Run moves
// the score out.
class Parser {
 public:
  Score Run(std::string_view text) {
    int line_number = 0;
    std::size_t start = 0;
    // With <= an empty text still counts as one line, so the checks after the loop have a line
    // number to name. The loop ends once start passes the last line's end.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line_number;
      std::string_view line = text.substr(start, end - start);
      line = line.substr(0, CommentStart(line));
      // Must be taken from the line itself, since Words drops the leading space.
      const bool indented = !line.empty() && std::isspace(static_cast<unsigned char>(line[0]));
      const std::vector<std::string> words = Words(line, line_number);
      // Blank lines and lines with only a comment are skipped without closing the open block, so
      // they may stand between the lines of a part.
      if (!words.empty()) {
        if (indented) {
          Body(words, line_number);
        } else {
          Directive(words, line_number);
        }
      }
      start = end + 1;
    }
    if (score_.channels.empty()) Fail(line_number, "the score declares no channel");
    if (score_.sections.empty()) Fail(line_number, "the score has no order");
    return std::move(score_);
  }

 private:
  void Directive(const std::vector<std::string>& words, int line) {
    const std::string& name = words[0];
    // The count includes the directive itself: want(2) asks for one value.
    auto want = [&](std::size_t count) {
      if (words.size() != count) Fail(line, "'" + name + "' takes " + std::to_string(count - 1) + " value(s)");
    };
    // Any directive closes the open block, and only part, pattern and order open one again further
    // down. An indented line after, say, a title is therefore an error.
    block_ = Block::None;
    if (name == "title") {
      want(2);
      score_.title = words[1];
    } else if (name == "musician") {
      want(2);
      score_.musician = words[1];
    } else if (name == "speed") {
      want(2);
      score_.speed = ParseIntIn(words[1], 1, 31, line, "speed");
    } else if (name == "bpm") {
      want(2);
      score_.bpm = ParseIntIn(words[1], 32, 255, line, "bpm");
    } else if (name == "master") {
      want(2);
      score_.master_volume = ParseIntIn(words[1], 0, 64, line, "master volume");
    } else if (name == "mix") {
      want(2);
      score_.mix_percent = ParseIntIn(words[1], 1, 400, line, "mix percent");
    } else if (name == "restart") {
      want(2);
      score_.restart = ParseIntIn(words[1], 0, 255, line, "restart order");
    } else if (name == "channel") {
      Channel(words, line);
    } else if (name == "instrument") {
      Instrument(words, line);
    } else if (name == "part") {
      Part(words, line);
    } else if (name == "pattern") {
      want(2);
      // Stored while still empty, because Body adds its lines to the last pattern in the score.
      score_.patterns.push_back(PatternDef{words[1], {}, line});
      block_ = Block::Pattern;
    } else if (name == "order") {
      want(1);
      block_ = Block::Order;
    } else {
      Fail(line, "unknown directive '" + name + "'");
    }
  }

  void Channel(const std::vector<std::string>& words, int line) {
    if (words.size() < 2) Fail(line, "'channel' needs a name");
    ChannelDef channel{words[1], 8};
    for (std::size_t i = 2; i < words.size(); ++i) {
      const auto [key, value] = KeyValue(words[i], line);
      if (key != "pan") Fail(line, "unknown channel setting '" + key + "'");
      channel.pan = ParseIntIn(value, 0, 15, line, "pan");
    }
    score_.channels.push_back(channel);
  }

  void Instrument(const std::vector<std::string>& words, int line) {
    if (words.size() < 3) Fail(line, "'instrument' needs a name and a kind");
    InstrumentDef instrument{words[1], words[2], 64, {}, line, std::nullopt};
    for (std::size_t i = 3; i < words.size(); ++i) {
      const auto [key, value] = KeyValue(words[i], line);
      if (key == "volume") {
        instrument.volume = ParseIntIn(value, 0, 64, line, "volume");
      } else if (key == "role") {
        instrument.role = ParseRole(value, line);
      } else if (key == "end") {
        if (value != "cut" && value != "fade") Fail(line, "end must be cut or fade, not '" + value + "'");
        instrument.note_end = value == "fade" ? NoteEnd::Fade : NoteEnd::Cut;
      } else {
        // Any other key is taken as a parameter of the synthesis recipe. Its name is not checked
        // here, only that the value is a number.
        instrument.params[key] = ParseNumber(value, line);
      }
    }
    score_.instruments.push_back(instrument);
  }

  void Part(const std::vector<std::string>& words, int line) {
    if (words.size() < 2) Fail(line, "'part' needs a name");
    PartDef part;
    part.name = words[1];
    part.line = line;
    for (std::size_t i = 2; i < words.size(); ++i) {
      const auto [key, value] = KeyValue(words[i], line);
      if (key == "inst") {
        part.instrument = value;
      } else if (key == "step") {
        part.step = ParseIntIn(value, 1, kRowsPerPattern, line, "step");
      } else if (key == "key") {
        const std::optional<Pitch> pitch = ParsePitch(value);
        if (!pitch) Fail(line, "'" + value + "' is not a note");
        part.key = *pitch;
      } else {
        Fail(line, "unknown part setting '" + key + "'");
      }
    }
    if (part.instrument.empty()) Fail(line, "part " + part.name + " needs inst=");
    // The part must be in the score before its block opens, as Body adds tokens to the last part.
    // These may be spread over several lines.
    score_.parts.push_back(part);
    block_ = Block::Part;
  }

  void Body(const std::vector<std::string>& words, int line) {
    switch (block_) {
      case Block::Part:
        for (const std::string& word : words) {
          // A lone '|' is a bar line for the reader's eye and takes up no step.
          if (word != "|") score_.parts.back().tokens.push_back(ParseToken(word, line));
        }
        break;
      case Block::Pattern: {
        // The colon must be joined to the channel's name, with at least one character before it:
        // "lead:" is accepted, "lead :" is not.
        if (words[0].size() < 2 || words[0].back() != ':') Fail(line, "expected 'channel: parts...'");
        ChannelLine channel_line{words[0].substr(0, words[0].size() - 1), {}};
        for (std::size_t i = 1; i < words.size(); ++i) {
          channel_line.parts.push_back(ParsePartRef(words[i], line));
        }
        score_.patterns.back().lines.push_back(channel_line);
        break;
      }
      case Block::Order:
        // The first word is the section's label and the rest are its patterns in playing order.
        // Each line adds a section, so a label may occur more than once.
        score_.sections.push_back(Section{words[0], {words.begin() + 1, words.end()}});
        break;
      case Block::None:
        Fail(line, "indented line outside a part, pattern or order");
    }
  }

  Score score_;
  Block block_ = Block::None;
};

}  // namespace

std::optional<Pitch> ParsePitch(std::string_view text) {
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (PitchLength(text) != text.size()) return std::nullopt;
  int semitone = kSemitones[text[0] - 'A'];
  int octave = text.back() - '0';
  // Three characters mean that there is an accidental in the middle, either '#' or 'b'.
  if (text.size() == 3) semitone += text[1] == '#' ? 1 : -1;
  // An accidental can cross into the next octave: Cb4 is semitone -1 and becomes B3, while B#3 is
  // semitone 12 and becomes C4.
  if (semitone < 0) {
    semitone += 12;
    --octave;
  } else if (semitone > 11) {
    semitone -= 12;
    ++octave;
  }
  // Tested after the shift, so the sounding pitch decides: Cb8 is accepted as B7, while Cb0 and
  // B#7 are refused.
  if (octave < 0 || octave > 7) return std::nullopt;
  return Pitch{octave, semitone};
}

// Each call gets a new Parser, so nothing carries over from one score to the next.
Score ParseScore(std::string_view text) { return Parser().Run(text); }

}  // namespace compose
