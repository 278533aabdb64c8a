// SPDX-License-Identifier: GPL-2.0-or-later
// The set-up questions as a flow, the card answers' way to the mixer, and the closing box's
// bytes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "flow/setup_dialogue.hpp"
#include "flow/setup_questions.hpp"
#include "pictures.hpp"
#include "platform/clock.hpp"
#include "recorder.hpp"
#include "svg.hpp"

namespace guide {

namespace {

// What each answer sets, and who reads it later.
constexpr std::array<std::string_view, 6> kEffects = {
    "CpuClass: the cost of every spin and service call, and each pacing site's spin count",
    "0: SoundOff = yes, straight on to the scene; 1-6: SoundDriverFile",
    "SoundBaseAddress (9: 0xFFFF, the card's first port)",
    "SoundIrq (8: 255, the card's first IRQ)",
    "SoundDma (7: 255, the card's first DMA)",
    "SoundQuality in kHz: 16, 22, 45, 8 (clamped to the card's max_rate)"};

// Draws three pictures: the set-up questions as a chain of boxes, a table of what each sound card
// answer leads to, and the closing screen as hex bytes. The first comes straight from the question
// and cost tables. The other two run the demo on a key script and read the state that it leaves
// behind, so they show what the program did. Those two also add their results to the figures.
void SaveSetupFlow(const Places& places) {
  double height = 40;
  // The height is needed before anything is drawn, so it is summed first. A question with 4
  // answers reserves 30 + 56 + 26 = 112, while its box and arrow take 80 + 26 = 106.
  for (const flow::SetupQuestion& q : flow::kSetupQuestions) height += 30 + 14 * static_cast<double>(q.answers.size()) + 26;
  Svg svg(1130, height + 40);
  svg.Text(20, 22, "The set-up questions, in the order they are asked (one key each)", 13);
  double y = 40;
  for (std::size_t i = 0; i < flow::kSetupQuestions.size(); ++i) {
    const flow::SetupQuestion& q = flow::kSetupQuestions[i];
    const double box = 24 + 14 * static_cast<double>(q.answers.size());
    svg.Rect(20, y, 470, box, q.card_only ? "#eef3ff" : "#f4f4f4", "#666");
    svg.Text(28, y + 16, q.heading, 12, Anchor::Start, "#000");
    for (std::size_t a = 0; a < q.answers.size(); ++a) svg.Text(40, y + 32 + 14 * static_cast<double>(a), q.answers[a], 10.5);
    // kEffects goes by position, so it must keep the order and number of the questions.
    svg.Text(500, y + 16, std::string("sets ") + std::string(kEffects[i]), 10.5, Anchor::Start, "#7a2a00");
    // The costs of CPU answer n stand level with that answer: y + 18 + 14n is the same height as y
    // + 32 + 14a for a = n - 1.
    if (i == 0) {
      for (auto [m, n] : std::array<std::pair<platform::MachineClass, int>, 4>{
               {{platform::MachineClass::slow, 1}, {platform::MachineClass::i486, 2},
                {platform::MachineClass::P60, 3}, {platform::MachineClass::fast, 4}}}) {
        const platform::CostTable c = platform::CostsOf(m);
        // The cost table is in nanoseconds and the label in microseconds, so 1500 reads 1.5.
        svg.Text(510, y + 18 + 14 * n,
                 std::to_string(n) + " = " + std::string(platform::MachineName(m)) + ": spin " +
                     Number(static_cast<double>(c.spin_iteration_ns) / 1000) + " us, service call " +
                     Number(static_cast<double>(c.service_call_ns) / 1000) + " us",
                 10.5);
      }
    }
    if (i == 1) {
      svg.Text(500, y + 34, "answer 0 skips the blue questions:", 10.5, Anchor::Start, "#7a2a00");
      svg.Text(510, y + 48, "no sound kit, no music", 10.5, Anchor::Start, "#7a2a00");
    }
    y += box;
    if (i + 1 < flow::kSetupQuestions.size()) {
      svg.Line(255, y, 255, y + 26, "#666", 1.5);
      // The arrow's label depends on the question it leads to: card questions follow only from
      // answers 1 to 6.
      svg.Text(262, y + 17, flow::kSetupQuestions[i + 1].card_only ? "1-6" : "any", 10.5);
    }
    y += 26;
  }
  // The loop left y 26 below the last box, where no arrow was drawn; taking it back and adding 8
  // sets this box close beneath.
  svg.Rect(20, y - 26 + 8, 470, 24, "#e8f5e9", "#666");
  svg.Text(28, y - 26 + 24, "StartSound (with a card), then the graphics screen", 12);
  svg.Save((places.out / "setup-flow.svg").string());
}

// Reads key=value lines, split at the first '=', so the value may hold more of them. Lines without
// one are skipped, a repeated key keeps its last value, and a file that does not open gives an
// empty map.
std::map<std::string, std::string> DriverFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> keys;
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find('=');
    if (at != std::string::npos) keys[line.substr(0, at)] = line.substr(at + 1);
  }
  return keys;
}

// Runs the demo once per card answer and sets the driver file's values beside the mixer format
// that the run really opened.
void SaveKitPath(const Places& places, Figures& figures) {
  const std::array<std::string, 7> columns = {"answer", "driver file", "card", "channels", "bits",
                                              "max_rate", "mixer opened"};
  const std::array<double, 7> x = {20, 80, 180, 440, 520, 580, 660};
  Svg svg(860, 60 + 22 * 7 + 30);
  svg.Text(20, 20, "From the card answer to the mixer (address, IRQ, DMA: autodetect; quality 3: 45 kHz)", 12);
  for (std::size_t c = 0; c < columns.size(); ++c) svg.Text(x[c], 46, columns[c], 11, Anchor::Start, "#555");
  svg.Line(20, 52, 840, 52, "#999");
  // Counts from 1, as the answers do, because answer 0 means no sound and has no driver file;
  // hence the - 1 for the table.
  for (std::size_t card = 1; card <= flow::kSoundDriverFiles.size(); ++card) {
    const std::string file(flow::kSoundDriverFiles[card - 1]);
    // One key for each of the six questions, a second apart. With no q in the script, the run is
    // ended by the time limit instead.
    DemoRun run(places.data_folder, "+1 3 +1 " + std::to_string(card) + " +1 9 +1 8 +1 7 +1 3");
    // The last answer falls at 6 s, which leaves 2 s for the sound to start.
    run.host.stop_after_s = 8.0;
    run.Run();
    // Not const, because looking up a key with [] inserts an empty string when it is absent; such
    // a cell stays blank.
    auto keys = DriverFile(places.data_folder / file);
    const double y = 70 + 22 * static_cast<double>(card - 1);
    const std::string opened = run.host.mixer_format
                                   ? std::to_string(run.host.mixer_format->rate_hz) + " Hz, " +
                                         std::to_string(run.host.mixer_format->channels) + " ch"
                                   : "none";
    const std::array<std::string, 7> cells = {std::to_string(card), file, keys["card"], keys["channels"],
                                              keys["bits"], keys["max_rate"] + " kHz", opened};
    for (std::size_t c = 0; c < cells.size(); ++c) svg.Text(x[c], y, cells[c], 11);
    figures.Add("mixer for card answer " + std::to_string(card) + " (" + file + ")", opened);
  }
  // Sits below six rows: the last is at 70 + 22 * 5 = 180 and this line at 208. Another card would
  // need it moved.
  svg.Text(20, 70 + 22 * 6 + 6, "8-bit cards: the mix is quantised to 8 bits before it is played", 11, Anchor::Start, "#555");
  svg.Save((places.out / "kit-path.svg").string());
}

// Two digits and the terminator fit in the buffer, since the mask keeps the value to one byte: 5
// gives "05".
std::string Hex(unsigned value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

// Runs the demo without sound until q has ended it, finds the smallest rectangle around the
// closing screen's characters, and shows the codes and attributes within it.
void SaveClosingBytes(const Places& places, Figures& figures) {
  DemoRun run(places.data_folder, "+1 3 +1 0 +20 q");
  const int status = run.Run();
  figures.Add("exit status of the guide's run", std::to_string(status));
  namespace vga = platform::vga;
  const vga::Vga& screen = run.pc.vga();
  // The limits start turned inside out, so the first character found sets all four, and a bottom
  // still at -1 means that none was found.
  int top = vga::kTextRows, bottom = -1, left = vga::kTextColumns, right = -1;
  for (int r = 0; r < vga::kTextRows; ++r) {
    for (int c = 0; c < vga::kTextColumns; ++c) {
      const auto code = screen.cell(r, c).code;
      // Code 0 counts as blank like a space; a cell with only a coloured background does not widen
      // the rectangle.
      if (code != ' ' && code != 0) {
        top = std::min(top, r), bottom = std::max(bottom, r), left = std::min(left, c), right = std::max(right, c);
      }
    }
  }
  // Has to come before the picture's size, which would be worked out from the inverted limits.
  if (bottom < 0) throw std::runtime_error("the closing screen is blank");
  constexpr double kCell = 17, kRow = 16;
  Svg svg(40 + kCell * (right - left + 1) + 20, 70 + kRow * (bottom - top + 1));
  // Rows and columns are shown counted from 1, hence the + 1 here and in the figures below.
  svg.Text(20, 20, "The closing screen's character bytes (CP437, hex), rows " + std::to_string(top + 1) + "-" +
                       std::to_string(bottom + 1) + ", columns " + std::to_string(left + 1) + "-" +
                       std::to_string(right + 1) + "; line and block codes in blue",
           11);
  for (int r = top; r <= bottom; ++r) {
    const double y = 50 + kRow * (r - top);
    svg.Text(34, y, std::to_string(r + 1), 10, Anchor::End, "#888");
    for (int c = left; c <= right; ++c) {
      const unsigned code = screen.cell(r, c).code;
      const bool box = code >= 0xB0 && code <= 0xDF;  // shades, lines and blocks
      // Code 0xDB comes out blue, 0x20 pale and 0x41 dark; blanks inside the rectangle are written
      // too, so the columns keep their places.
      svg.Text(40 + kCell * (c - left), y, Hex(code), 9.5, Anchor::Start, box ? "#1f5fbf" : code == 0x20 ? "#bbb" : "#222");
    }
  }
  svg.Save((places.out / "closing-bytes.svg").string());
  // A map, so the attributes are listed in rising order, in the form "07 x12, 1F x300".
  std::map<unsigned, int> attributes;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) ++attributes[screen.cell(r, c).attribute];
  std::string counts;
  for (auto [attribute, count] : attributes) counts += (counts.empty() ? "" : ", ") + Hex(attribute) + " x" + std::to_string(count);
  figures.Add("closing box attributes (hex, cells)", counts);
  figures.Add("closing box rows", std::to_string(top + 1) + "-" + std::to_string(bottom + 1));
  figures.Add("closing box columns", std::to_string(left + 1) + "-" + std::to_string(right + 1));
}

}  // namespace

// Each picture makes its own runs, so none depends on another; the order only decides how the
// figures are listed.
void MakeFlowPictures(const Places& places, Figures& figures) {
  SaveSetupFlow(places);
  SaveKitPath(places, figures);
  SaveClosingBytes(places, figures);
}

}  // namespace guide
