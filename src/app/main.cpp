#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "platform/program_exit.hpp"
#include "app/program.hpp"

int main(int argc, char** argv) {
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
  return app::RunProgram(std::get<app::Options>(parsed));
}
