// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/data_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "demo_palette.hpp"
#include "display_fixture.hpp"

namespace {

// The length repeats what the text already implies, so that a trailing blank lost from the
// expected text by editing is noticed.
struct MessageLine {
  std::string_view text;
  std::size_t length;
};

// The message, every blank and typo included, with the length each line must have.
constexpr std::array<MessageLine, 21> kMessage = {{
    {"Hello everyone! This is my (Quillo3's)  ", 40},
    {"first demo called...  ", 22},
    {"Silver Lagoon!   ", 17},
    {"You could probally tell why I named it  ", 40},
    {"that... Right?   ", 17},
    {"The nice music you are listening to  ", 37},
    {"was kindly provided by:  ", 25},
    {"Amber Cadence of the Night Forge!  ", 35},
    {"Some greetings go to...  ", 25},
    {"All of the NF members for inspiring  ", 37},
    {"me to make demos! Thanks guys! :)  ", 35},
    {"If you think you'd be interested in  ", 37},
    {"helping me do stuff with future demos.. ", 40},
    {"Look at the ending message box after  ", 38},
    {"you quit...  ", 13},
    {"(Cool mirror effect, huh?) :)  ", 31},
    {" ", 1},
    {"AJRJUIGHWGB.?!  Whoops! I kinda slipped ", 40},
    {"on the keyboard there...  ", 26},
    {"And now for your convenience...  ", 33},
    {"I'll re-scroll the text...  ", 28},
}};

// A palette component as stored: a decimal numeral with a blank on either side.
std::optional<int> ComponentValue(std::string_view item) {
  // An item without its blank on both sides is refused, not trimmed: " 21", the form of the count,
  // gives no value here.
  if (item.size() < 3 || item.front() != ' ' || item.back() != ' ') return std::nullopt;
  const std::size_t first = item.find_first_not_of(' ');
  const std::size_t last = item.find_last_not_of(' ');
  int value = 0;
  for (std::size_t i = first; i <= last; ++i) {
    // A sign, or a blank between digits, makes the item invalid. The cast is needed because
    // isdigit is undefined for negative char values.
    if (!std::isdigit(static_cast<unsigned char>(item[i]))) return std::nullopt;
    // For " 63 " the value goes from 0 to 6 and then to 63.
    value = value * 10 + (item[i] - '0');
  }
  return value;
}

class DataTable : public ::testing::Test {
 protected:
  // The reader keeps its place between calls, so the order of calls within a test matters. Each
  // test gets a new fixture and starts again at the first item.
  std::string Next() { return reader.Next(); }
  display::DataTableReader reader;
};

TEST_F(DataTable, HoldsTheCountThePaletteAndTheMessageInThatOrder) {
  // The count has a leading blank but no trailing one, and equals the number of lines in
  // `kMessage`.
  EXPECT_EQ(Next(), " 21");

  const platform::vga::Dac palette = display_testing::DemoPaletteByFormula();
  for (int reg = 0; reg < 256; ++reg) {
    const auto& expected = palette[reg];
    // Red, green and blue are separate items, so the 256 registers take up 768 of them.
    for (const int component : {expected.r, expected.g, expected.b}) {
      const std::string item = Next();
      // An empty optional never equals a number, so a badly formed item fails here as well as a
      // wrong value.
      EXPECT_EQ(ComponentValue(item), component) << "register " << reg << " item \"" << item << '"';
    }
  }

  for (std::size_t line = 0; line < kMessage.size(); ++line) {
    const std::string item = Next();
    EXPECT_EQ(item, kMessage[line].text) << "line " << line + 1;
    EXPECT_EQ(item.size(), kMessage[line].length) << "line " << line + 1;
  }
}

TEST_F(DataTable, KeepsUnreadItemsAfterTheMessageAndThenRunsDry) {
  const auto items = display::DataTableItems();
  // One count, 768 components and 21 message lines come first; more items than that must exist.
  ASSERT_GT(items.size(), 1u + 768u + 21u) << "leftover lines follow the message";
  for (const std::string_view item : items) EXPECT_EQ(Next(), item);
  // Asked for twice, because reading past the end must go on giving an empty string and not start
  // over.
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(Next(), "");
}

TEST(ReadDataItem, ReadsTheTableStrictlyInOrder) {
  display_testing::Machine m;
  const auto items = display::DataTableItems();
  // Covers the count, the palette and the first two message lines, this time read through the
  // display service. Going past the palette checks that the change from numbers to text loses no
  // item.
  for (std::size_t i = 0; i < 1 + 768 + 2; ++i) EXPECT_EQ(m.screen.ReadDataItem(), items[i]) << "item " << i;
}

}  // namespace
