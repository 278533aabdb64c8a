#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/output_files.hpp"
#include "platform/program_exit.hpp"
#include "platform/standard_descriptors.hpp"
#include "app/program.hpp"

int main(int argc, char** argv) {
  platform::FillStandardDescriptors();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const app::ParseResult parsed = app::ParseCommandLine(args);
  if (const auto* bad = std::get_if<app::BadCommandLine>(&parsed)) {
    app::PrintFailure(bad->message + " (try --help)");
    return platform::kExitBadCommandLine;
  }
  if (std::holds_alternative<app::ShowHelp>(parsed)) {
    std::fputs(app::HelpText().c_str(), stdout);
    return platform::kExitNormal;
  }
  if (std::holds_alternative<app::ShowVersion>(parsed)) {
    std::printf("%s %s\n", app::kProgramName, SL_VERSION_TEXT);
    return platform::kExitNormal;
  }
  const auto& options = std::get<app::Options>(parsed);
  if (const std::optional<std::string> clash = app::OutputClash(options)) {
    app::PrintFailure(*clash + " (try --help)");
    return platform::kExitBadCommandLine;
  }
  return app::RunProgram(options);
}
