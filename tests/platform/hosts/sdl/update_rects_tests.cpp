// SPDX-License-Identifier: GPL-2.0-or-later
// The rectangles sent to the display: exactly the redone pixels, in few rectangles.
#include "platform/hosts/sdl/update_rects.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::hosts::sdl::UpdateRects;

struct Redone {
  int x, y, width;
};

constexpr int kWidth = 640, kHeight = 480;

// Runs given row by row, as the presenter gives them.
std::vector<SDL_Rect> Send(UpdateRects& rects, std::vector<Redone> runs) {
  rects.Clear();
  std::stable_sort(runs.begin(), runs.end(), [](const Redone& a, const Redone& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  std::size_t next = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (; next < runs.size() && runs[next].y == y; ++next) rects.AddRun(runs[next].x, y, runs[next].width);
    rects.EndRow();
  }
  return {rects.rects().begin(), rects.rects().end()};
}

// A drop redone in the rows that read its source row and the next.
SDL_Rect Drop(int x, int y) { return {x, y, 2, 5}; }

// Every redone pixel is sent, once, and nothing else; a piece is a block of runs with the same
// columns in rows that follow each other, and goes as one rectangle.
TEST(UpdateRects, SendEachPieceOfRunsAsOneRectangle) {
  struct Case {
    std::string name;
    std::vector<SDL_Rect> pieces;  // not touching each other
  };
  std::vector<SDL_Rect> typed;  // the rows of a glyph, each its own columns
  for (int y = 100; y < 119; ++y) typed.push_back({300 + y % 3, y, 10 + y % 5, 1});
  const std::vector<Case> cases = {
      {"nothing", {}},
      {"one drop", {Drop(10, 10)}},
      {"a drop on each side of the window", {Drop(0, 50), Drop(638, 50)}},
      {"drops in opposite corners", {Drop(0, 0), Drop(638, 475)}},
      {"a drop under another", {Drop(300, 0), Drop(300, 6)}},
      {"drops side by side, one lower", {Drop(100, 50), Drop(103, 52), Drop(106, 54)}},
      {"drops a row apart, wider below", {{100, 50, 2, 5}, {100, 56, 3, 2}}},
      {"a typed glyph", typed},
      {"whole rows", {{0, 5, kWidth, 3}}},
  };
  UpdateRects rects;
  for (const Case& c : cases) {
    std::vector<Redone> runs;
    for (const SDL_Rect& piece : c.pieces) {
      for (int y = piece.y; y < piece.y + piece.h; ++y) runs.push_back({piece.x, y, piece.w});
    }
    std::vector<SDL_Rect> sent = Send(rects, runs);
    std::vector<SDL_Rect> expected = c.pieces;
    const auto order = [](const SDL_Rect& a, const SDL_Rect& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); };
    std::sort(sent.begin(), sent.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    ASSERT_EQ(sent.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_TRUE(SDL_RectEquals(&sent[i], &expected[i]))
          << c.name << ": sent " << sent[i].x << "," << sent[i].y << " " << sent[i].w << "x" << sent[i].h;
    }
  }
}

TEST(UpdateRects, ForgetTheLastFrame) {
  UpdateRects rects;
  Send(rects, {{10, 10, 2}, {10, 11, 2}});
  EXPECT_TRUE(Send(rects, {}).empty());
  const std::vector<SDL_Rect> sent = Send(rects, {{7, 3, 1}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].x, 7);
  EXPECT_EQ(sent[0].y, 3);
  EXPECT_EQ(sent[0].w, 1);
  EXPECT_EQ(sent[0].h, 1);
}

// Joining sends fewer rectangles and still every redone pixel; only rectangles close together
// are joined, so a frame's few scattered drops do not become the whole window.
TEST(UpdateRects, JoinOnlyRectanglesCloseTogether) {
  struct Case {
    std::string name;
    std::vector<SDL_Rect> pieces;
    std::size_t joined;  // rectangles sent after joining
  };
  std::vector<SDL_Rect> row_of_drops;  // a drop every 8 columns, as rain along a wave
  for (int x = 100; x < 200; x += 8) row_of_drops.push_back(Drop(x, 300));
  const std::vector<Case> cases = {
      {"nothing", {}, 0},
      {"one drop", {Drop(10, 10)}, 1},
      {"drops side by side, one lower", {Drop(100, 50), Drop(103, 52), Drop(106, 54)}, 1},
      {"a drop under another", {Drop(300, 0), Drop(300, 6)}, 1},
      {"a row of drops", row_of_drops, 1},
      {"drops in opposite corners", {Drop(0, 0), Drop(638, 475)}, 2},
      {"a drop on each side of the window", {Drop(0, 50), Drop(638, 50)}, 2},
      {"drops far apart in one band", {Drop(10, 50), Drop(300, 50), Drop(600, 50)}, 3},
      {"whole rows", {{0, 5, kWidth, 3}}, 1},
  };
  UpdateRects rects;
  for (const Case& c : cases) {
    std::vector<Redone> runs;
    for (const SDL_Rect& piece : c.pieces) {
      for (int y = piece.y; y < piece.y + piece.h; ++y) runs.push_back({piece.x, y, piece.w});
    }
    Send(rects, runs);
    rects.Join();
    EXPECT_EQ(rects.rects().size(), c.joined) << c.name;
    for (const Redone& run : runs) {
      for (int x = run.x; x < run.x + run.width; ++x) {
        const SDL_Point pixel{x, run.y};
        EXPECT_TRUE(std::any_of(rects.rects().begin(), rects.rects().end(),
                                [&](const SDL_Rect& r) { return SDL_PointInRect(&pixel, &r); }))
            << c.name << ": pixel " << x << "," << run.y << " not sent";
      }
    }
  }
}

}  // namespace
