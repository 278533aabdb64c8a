// SPDX-License-Identifier: GPL-2.0-or-later
// The areas a frame's changes go to the page's canvas in: every changed pixel inside one, in a
// few calls at most, and neighbours joined only where that copies less than a call costs.
#include "platform/hosts/web/changed_areas.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using platform::hosts::web::AddChangedRow;
using platform::hosts::web::Area;
using platform::hosts::web::kMostAreas;
using platform::hosts::web::MergeAreas;

struct Row {
  int y, left, right;
};

struct AreasCase {
  const char* name;
  std::vector<Row> rows;
  std::size_t areas;  // how many calls the frame takes
};

std::vector<Area> AreasOf(const std::vector<Row>& rows) {
  std::vector<Area> areas;
  for (const Row& row : rows) AddChangedRow(areas, row.y, row.left, row.right);
  MergeAreas(areas);
  return areas;
}

// Rows of `width` columns at `left`, from `top` on, one cluster every `gap` rows.
std::vector<Row> Clusters(int count, int top, int gap, int left, int width, int height) {
  std::vector<Row> rows;
  for (int c = 0; c < count; ++c) {
    for (int y = 0; y < height; ++y) rows.push_back({top + c * gap + y, left + c * 37 % 500, left + c * 37 % 500 + width});
  }
  return rows;
}

class ChangedAreas : public testing::TestWithParam<AreasCase> {};

TEST_P(ChangedAreas, CoverEveryChangedPixelInAFewCalls) {
  const std::vector<Area> areas = AreasOf(GetParam().rows);
  EXPECT_EQ(areas.size(), GetParam().areas);
  EXPECT_LE(areas.size(), kMostAreas);
  for (const Row& row : GetParam().rows) {
    for (int x = row.left; x < row.right; ++x) {
      bool covered = false;
      for (const Area& a : areas) {
        covered |= x >= a.x && x < a.x + a.width && row.y >= a.y && row.y < a.y + a.height;
      }
      ASSERT_TRUE(covered) << "pixel " << x << "," << row.y << " is in no area";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ChangedAreas,
    testing::Values(AreasCase{"nothing", {}, 0},
                    AreasCase{"an empty row", {{5, 10, 10}}, 0},
                    AreasCase{"one drop, three rows", {{40, 100, 104}, {41, 100, 104}, {42, 99, 105}}, 1},
                    // The typed line at the top and its reflection at the bottom of a 600-row box.
                    AreasCase{"two far apart", {{2, 300, 320}, {3, 300, 320}, {560, 300, 320}, {561, 300, 320}}, 2},
                    // Near each other: one call copying the few rows between costs less.
                    AreasCase{"two near", {{100, 50, 60}, {101, 50, 60}, {104, 52, 62}}, 1},
                    AreasCase{"scattered drops", Clusters(30, 10, 19, 20, 6, 3), kMostAreas},
                    AreasCase{"the whole box", Clusters(1, 0, 0, 0, 800, 600), 1}),
    [](const testing::TestParamInfo<AreasCase>& param_info) {
      std::string name = param_info.param.name;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
