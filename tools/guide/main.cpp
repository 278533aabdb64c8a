// SPDX-License-Identifier: GPL-2.0-or-later
// guide_pictures OUT DATA_FOLDER SCORE: the pictures and figures of docs/how-it-works.md, made
// from real runs of the demo and from the tune's score.
#include <cstdio>
#include <exception>
#include <fstream>

#include "pictures.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: guide_pictures OUT DATA_FOLDER SCORE\n");
    return 2;
  }
  try {
    const guide::Places places{argv[2], argv[3], argv[1]};
    guide::Figures figures;
    guide::MakeFlowPictures(places, figures);
    guide::MakeRunPictures(places, figures);
    guide::MakeScenePictures(places, figures);
    guide::MakeMusicPictures(places, figures);
    guide::MakeClockPictures(places, figures);
    std::ofstream out(places.out / "figures.txt", std::ios::binary);
    for (const std::string& line : figures.lines) out << line << '\n';
    if (!out.flush()) throw std::runtime_error("figures.txt: cannot write");
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "guide_pictures: %s\n", failure.what());
    return 1;
  }
  return 0;
}
