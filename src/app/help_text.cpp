// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/help_text.hpp"

#include <algorithm>
#include <array>

#include "app/command_line.hpp"
#include "app/data_folder.hpp"
#include "app/option_table.hpp"

namespace app {

namespace {

// The column where the options' meanings start.
constexpr std::size_t kMeaningColumn = 24;
// Answers no longer than this share a line.
constexpr std::size_t kShortAnswer = 14;

// Each card at the settings its Autodetect answers pick, and its best quality.
constexpr std::array<ReadyAnswers, 7> kReadyAnswers = {{
    {"3 0", "", ""},
    {"3 1 2 5 2 3", "Gravis UltraSound", "220h, IRQ 11, DMA 1, Super High"},
    {"3 2 2 3 2 2", "Sound Blaster 1.xx", "220h, IRQ 7, DMA 1, High"},
    {"3 3 2 2 2 3", "Sound Blaster 2.xx", "220h, IRQ 5, DMA 1, Super High"},
    {"3 4 2 2 2 2", "Sound Blaster Pro", "220h, IRQ 5, DMA 1, High"},
    {"3 5 2 2 2 3", "Sound Blaster 16", "220h, IRQ 5, DMA 1, Super High"},
    {"3 6 9 3 2 3", "Pro AudioSpectrum", "Autodetect, IRQ 7, DMA 1, Super High"},
}};

// Text already at or past the column comes back unchanged. The comparison comes first because the
// sizes are unsigned and column - text.size() would wrap round to a huge count.
std::string Padded(std::string text, std::size_t column) {
  text.append(column > text.size() ? column - text.size() : 0, ' ');
  return text;
}

// Spans takes the ` and * marks out, and only the text of each span is kept. A hosts note goes in
// front, so --fullscreen reads "window only: start in fullscreen".
std::string PlainMeaning(const OptionSpec& option) {
  std::string text;
  if (const std::optional<std::string> note = HostsNote(option)) text += *note + ": ";
  for (const MarkedSpan& span : Spans(option.meaning)) text += span.text;
  return text;
}

std::string OptionLines() {
  std::string lines;
  for (const OptionSpec& option : OptionTable()) {
    // The tag is built first because its length decides the layout. At least two blanks must part
    // it from the meaning, so the longest tag that shares a line has 22 characters: "
    // --screenshot T:FILE" has 21 and is padded with three blanks.
    std::string tag = "  ";
    if (option.short_name) tag += std::string(*option.short_name) + ", ";
    tag += option.name;
    if (option.argument) tag += " " + std::string(*option.argument);
    // A tag too long for its column stands on a line of its own.
    lines += tag.size() + 2 > kMeaningColumn ? tag + "\n" + std::string(kMeaningColumn, ' ') : Padded(tag, kMeaningColumn);
    // Wrapped does not indent its first line. It counts on the tag, or the blanks after the line
    // break, having filled the first kMeaningColumn columns already.
    lines += Wrapped(PlainMeaning(option), kMeaningColumn) + "\n";
  }
  return lines;
}

std::string QuestionLines() {
  std::string lines;
  bool card_only = false;
  for (const SetupQuestion& question : SetupQuestions()) {
    // card_only still holds the previous question's flag here, so the line is printed where the
    // questions turn from general to card ones, not before each card question.
    if (question.card_only && !card_only) lines += "  then, for a card:\n";
    card_only = question.card_only;
    lines += "  " + std::string(question.heading) + "\n";
    // Short answers share lines; longer ones stand one to a line.
    const bool all_short = std::all_of(question.answers.begin(), question.answers.end(),
                                       [](std::string_view answer) { return answer.size() <= kShortAnswer; });
    std::string line;
    for (const std::string_view answer : question.answers) {
      // line already includes its four leading blanks, and the 2 is the gap before the next
      // answer. A line of 66 with an answer of 12 comes to 80 and stays whole; an answer of 13
      // starts a new line. When one answer is long, each answer after the first flushes the line
      // before it.
      if (!line.empty() && (!all_short || line.size() + 2 + answer.size() > kHelpWidth)) {
        lines += line + "\n";
        line.clear();
      }
      line += (line.empty() ? "    " : "  ") + std::string(answer);
    }
    // The loop writes a line out only when another answer follows it, so the last one is still
    // pending here.
    lines += line + "\n";
  }
  return lines;
}

// The quoted keys must leave room before the meaning column: "3 5 2 2 2 3" makes a tag of 22
// characters, two short of 24. Unlike OptionLines, there is no line break for a longer tag, which
// would run straight into the card's name.
std::string ReadyLines() {
  std::string lines;
  for (const ReadyAnswers& ready : ReadyAnswerLines()) {
    const std::string what = ready.card.empty() ? "no sound" : std::string(ready.card) + ": " + std::string(ready.settings);
    lines += Padded("  --keys \"" + std::string(ready.keys) + "\"", kMeaningColumn) + Wrapped(what, kMeaningColumn) + "\n";
  }
  return lines;
}

std::string Paragraph(std::string_view text) { return Wrapped(text, 0) + "\n"; }

}  // namespace

std::span<const SetupQuestion> SetupQuestions() { return flow::kSetupQuestions; }
// The span views an array that lives as long as the program, so callers may keep it.
std::span<const ReadyAnswers> ReadyAnswerLines() { return kReadyAnswers; }

// Fills lines greedily, one word at a time. The first line gets no indent in the result, but
// column starts at indent, so the caller must already have written that many columns. Runs of
// blanks shrink to one, and blanks at either end vanish. Only ' ' separates words; a line break in
// the text would be counted as part of a word.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width) {
  std::string wrapped;
  std::size_t column = indent;
  bool line_empty = true;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    // The last word has no blank after it, so find gives npos and min turns that into the end of
    // the text.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    // The 1 is the blank that would join the word to the line. With width 80 and column 75, a word
    // of 4 still fits and a word of 5 moves down. An empty line takes the word whatever its
    // length, so an overlong word makes no empty line before it.
    if (!line_empty && column + 1 + word.size() > width) {
      wrapped += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      wrapped += ' ';
      ++column;
    }
    wrapped += word;
    column += word.size();
    line_empty = false;
    at = end;
  }
  return wrapped;
}

// The options, questions and ready answers come from their tables and follow any change there. The
// paragraphs between them are written by hand, so keys, exit statuses or limits that change
// elsewhere must be changed here too. The places are asked for without a chosen folder because
// only the two built-in paths are shown.
std::string HelpText() {
  const DataFolderPlaces installed = InstalledPlaces(std::nullopt);
  return "Usage: silver-lagoon [OPTION]...\n" +
         Paragraph("Silver Lagoon, a 1997 demo: set-up questions, an animated lagoon with music, credits. "
                   "With no options it runs in a window, as the original did, or in the terminal when no "
                   "display opens and standard output is a terminal.") +
         "\n" + OptionLines() + "\n" +
         Paragraph("Options with a value also take the form --option=VALUE; only --screenshot and --text-dump "
                   "may be given more than once; -- ends the options; - names standard output for --video, --wav "
                   "or --text-dump, one at a time. An option the host does not take (such "
                   "as --fullscreen with --headless) is a bad command line. Key names and file endings may be "
                   "in any letter case. The keyboard holds 15 keys: a script typing more at one moment is "
                   "warned of the keys dropped. A headless run whose script is done while the demo waits 60 s "
                   "for a key ends with status 4.") +
         "\n" +
         Paragraph("The set-up questions, as the demo asks them on its text screen; one key answers each "
                   "(typed, or an item of --keys):") +
         QuestionLines() + "\n" +
         Paragraph("A card answers only at the settings the real card had, and Autodetect picks its usual "
                   "ones (the Pro AudioSpectrum's, 388h, is not among the addresses); at any other the demo "
                   "ends with \"Sound device does not respond\" (or \"DMA channel not supported\"). Ready "
                   "answers for a Pentium 60 and each card (add \"+20 q\" to quit 20 seconds into the "
                   "scene):") +
         ReadyLines() + "\n" +
         Paragraph("In the window: Alt+Enter toggles fullscreen, Ctrl+F5 saves a screenshot in the current "
                   "folder, Ctrl+F7 starts and stops recording a video there, Ctrl+C or the close button ends "
                   "the program.") +
         "\n" +
         Paragraph("To study a run, in the window and on the page (in a terminal, Ctrl+A then the key "
                   "without Ctrl): Ctrl+Space or Pause pauses and resumes; Ctrl+. and Ctrl+, step a retrace "
                   "on and back; Ctrl+[ and Ctrl+] halve and double the speed (1/8x to 8x, then as fast as "
                   "it goes), Ctrl+Backspace goes back to 1x; Ctrl+Left and Ctrl+Right seek 10 s, Ctrl+Down "
                   "and Ctrl+Up 60 s, Ctrl+PgUp and Ctrl+PgDn a part of the demo, Ctrl+Home to the start; "
                   "Ctrl+- and Ctrl+= set the volume, Ctrl+M mutes; Ctrl+O shows the inspector, Ctrl+H the "
                   "controls. A seek lands on the exact retrace of the run, replayed from its keys; the "
                   "captures always hold the run as it stands, at its true speed.") +
         "\n" +
         Paragraph("The data folder (the six *.MSE card driver files and ORCHSTM.GDM) is the first of: the "
                   "--data-dir folder; the current folder, when it holds any of those files; the program's own "
                   "folder, when it holds any (a source build); the installed data folder, found from where the "
                   "program is (" + installed.installed_relative.string() + " from its folder), else as "
                   "configured (" + installed.configured.string() + ").") +
         "\n" +
         Paragraph("Exit status: 0 at the normal end (also after a sound start-up failure), 1 when the "
                   "platform fails (no display, no music file, an output that cannot be written or never "
                   "came), 2 for a bad command line, 3 for --stop-after, 4 when a headless run's keys ran out "
                   "while the demo waits for one, 5 when the window's display went away (its captures "
                   "finished whole), 128 + the signal after SIGINT, SIGTERM or SIGHUP.");
}

}  // namespace app
