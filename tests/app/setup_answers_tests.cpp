// SPDX-License-Identifier: GPL-2.0-or-later
// What --help says of the set-up: the questions as the screen shows them, and ready answers
// that do set each card up. Whole headless runs of the program check both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/help_text.hpp"
#include "app/program.hpp"
#include "support/case_name.hpp"
#include "support/command_line_run.hpp"

namespace app {
void PrintTo(const ReadyAnswers& ready, std::ostream* out) { *out << "--keys \"" << ready.keys << "\""; }
}  // namespace app

namespace {

namespace fs = std::filesystem;

using app_testing::ReadFile;

// The 25 text rows of a text dump, trailing blanks left off.
std::vector<std::string> ScreenRows(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream in(dump);
  for (std::string line; rows.size() < 25 && std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    rows.push_back(line);
  }
  return rows;
}

// Headless runs of the program on the built data folder, writing into a folder of their own.
// The runs end in the scene, where nothing goes to standard output.
class SetupAnswers : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("sl_setup_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  int Run(const std::vector<std::string>& args) { return app_testing::RunCommandLine(args); }

 private:
  fs::path dir_;
};

// One answer a second, a card chosen; the screen half a second after each question came up.
TEST_F(SetupAnswers, HelpQuotesEachQuestionAsTheScreenShowsIt) {
  const std::span<const app::SetupQuestion> questions = app::SetupQuestions();
  std::vector<std::string> args = {"--headless", "--keys", "+1 3 +1 5 +1 9 +1 8 +1 7 +1 3", "--stop-after", "7"};
  for (std::size_t i = 0; i < questions.size(); ++i) {
    args.push_back("--screenshot");
    args.push_back(std::to_string(i) + ".5:" + File("q" + std::to_string(i) + ".txt"));
  }
  ASSERT_EQ(Run(args), 3);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const std::vector<std::string> rows = ScreenRows(ReadFile(File("q" + std::to_string(i) + ".txt")));
    ASSERT_EQ(rows.size(), 25u) << questions[i].heading;
    // The question's heading, then its answers one to a row, at the foot of the screen.
    const auto heading = std::find(rows.begin(), rows.end(), std::string(questions[i].heading));
    ASSERT_NE(heading, rows.end()) << "not on the screen: " << questions[i].heading;
    std::vector<std::string> answers;
    for (auto row = heading + 1; row != rows.end(); ++row) {
      if (!row->empty()) answers.push_back(*row);
    }
    EXPECT_EQ(answers, std::vector<std::string>(questions[i].answers.begin(), questions[i].answers.end()))
        << questions[i].heading;
  }
  // And --help shows them all.
  const std::string help = app::HelpText();
  for (const app::SetupQuestion& question : questions) {
    EXPECT_NE(help.find(question.heading), std::string::npos) << question.heading;
    for (const std::string_view answer : question.answers) EXPECT_NE(help.find(answer), std::string::npos) << answer;
  }
}

// The answer `digit` of `question`, without its "N. ".
std::string AnswerText(const app::SetupQuestion& question, char digit) {
  for (const std::string_view answer : question.answers) {
    if (answer[0] == digit) return std::string(answer.substr(3));
  }
  return "(no answer " + std::string(1, digit) + ")";
}

class ReadyAnswerLine : public SetupAnswers, public testing::WithParamInterface<app::ReadyAnswers> {};

// What the line says it chooses is what its keys answer: the card, then each setting in order.
TEST_P(ReadyAnswerLine, SaysWhatItsKeysAnswer) {
  const app::ReadyAnswers& ready = GetParam();
  const std::span<const app::SetupQuestion> questions = app::SetupQuestions();
  std::vector<char> keys;
  for (const char key : ready.keys) {
    if (key != ' ') keys.push_back(key);
  }
  ASSERT_GE(keys.size(), 2u);
  EXPECT_EQ(AnswerText(questions[0], keys[0]), "Pentium 60") << "--help says the lines are for a Pentium 60";
  if (ready.card.empty()) {
    EXPECT_EQ(ready.keys, "3 0");
    return;
  }
  ASSERT_EQ(keys.size(), questions.size());
  EXPECT_TRUE(AnswerText(questions[1], keys[1]).starts_with(ready.card)) << AnswerText(questions[1], keys[1]);
  std::istringstream settings{std::string(ready.settings)};
  std::size_t question = 2;
  for (std::string setting; std::getline(settings >> std::ws, setting, ',') && question < keys.size(); ++question) {
    EXPECT_TRUE(AnswerText(questions[question], keys[question]).starts_with(setting))
        << setting << " is not what " << keys[question] << " answers to " << questions[question].heading;
  }
  EXPECT_EQ(question, keys.size()) << "a setting for each question after the card";
}

// The line sets its card up: the demo reaches the scene with the music playing, where a setting
// the card does not have would have ended it with its message on the text screen.
TEST_P(ReadyAnswerLine, ReachesTheSceneWithMusic) {
  const fs::path module = fs::path(SL_DATA_DIR) / "ORCHSTM.GDM";
  if (!fs::exists(module) || fs::file_size(module) == 0) GTEST_SKIP() << "no tune built";
  const app::ReadyAnswers& ready = GetParam();
  ASSERT_EQ(Run({"--headless", "--keys", std::string(ready.keys), "--stop-after", "10", "--screenshot",
                 "9:" + File("scene.txt"), "--wav", File("music.wav")}),
            3);
  EXPECT_EQ(ReadFile(File("scene.txt")), "graphics\n");
  const std::string wav = ReadFile(File("music.wav"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.find_first_not_of('\0', 44) != std::string::npos, !ready.card.empty())
      << "music in the WAV file for a card, silence without one";
}

INSTANTIATE_TEST_SUITE_P(Cards, ReadyAnswerLine, testing::ValuesIn(app::ReadyAnswerLines()),
                         [](const auto& named) {
                           return testing_support::CaseName(named.param.card.empty() ? "no sound" : named.param.card);
                         });

}  // namespace
