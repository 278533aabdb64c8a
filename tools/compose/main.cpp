// SPDX-License-Identifier: GPL-2.0-or-later
// compose SCORE OUTPUT.GDM: reads a score, synthesises its instruments and writes the module.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "arrange.hpp"
#include "clash_check.hpp"
#include "compose_error.hpp"
#include "gdm_writer.hpp"
#include "score.hpp"
#include "synth.hpp"

namespace {

// Turns a score file into a module file in one pass: read, parse, arrange, check for clashes,
// synthesise, write. The output is opened only after all the other steps have succeeded, so a
// faulty score leaves an existing output file untouched. Exit status is 2 for wrong usage, 1 for a
// clash or a ComposeError and 0 for success.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw compose::ComposeError(std::string("cannot open ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in its failed state, so this one test covers that as well as a
  // failed write.
  if (!out) throw compose::ComposeError(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: compose SCORE OUTPUT.GDM\n";
    return 2;
  }
  try {
    const compose::Score score = compose::ParseScore(ReadFile(argv[1]));
    compose::Module module = compose::Arrange(score);
    const std::vector<compose::Clash> clashes = compose::FindClashes(module, score);
    if (!clashes.empty()) {
      for (const compose::Clash& clash : clashes) std::cerr << argv[1] << ": clash: " << compose::Describe(clash) << "\n";
      std::cerr << argv[1] << ": " << clashes.size() << " clash(es); mark a note '!' where one is meant\n";
      return 1;
    }
    for (const compose::InstrumentDef& instrument : score.instruments) {
      // Samples are appended in the order of the score's instruments, since cells refer to
      // instruments by number.
      module.samples.push_back(compose::Synthesize(instrument));
    }
    const std::vector<std::uint8_t> bytes = compose::WriteGdm(module);
    WriteFile(argv[2], bytes);
    // A tick lasts 2.5 / bpm seconds and a row has `speed` ticks: speed 6 at 125 bpm gives 0.12 s
    // a row, or 7.68 s for 64 rows. The length printed below counts every order as a full pattern
    // at the starting tempo.
    const double row_s = 2.5 * module.speed / module.bpm;
    std::cout << argv[2] << ": " << module.channels.size() << " channels, " << module.patterns.size()
              << " patterns, " << module.orders.size() << " orders ("
              << row_s * compose::kRowsPerPattern * static_cast<double>(module.orders.size()) << " s), "
              << module.samples.size() << " samples, " << bytes.size() << " bytes\n";
  } catch (const compose::ComposeError& error) {
    std::cerr << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
