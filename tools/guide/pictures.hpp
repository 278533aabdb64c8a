// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Each part of the guide's pictures, made from real runs of the demo into one folder.
#include <filesystem>
#include <string>
#include <vector>

namespace guide {

struct Places {
  std::filesystem::path data_folder;  // the card driver files and the tune
  std::filesystem::path score;        // the tune's score
  std::filesystem::path out;          // where the pictures go
};

// The numbers the guide's text quotes, one "name: value" line each, written beside the pictures.
struct Figures {
  std::vector<std::string> lines;
  void Add(const std::string& name, const std::string& value) { lines.push_back(name + ": " + value); }
};

void MakeRunPictures(const Places& places, Figures& figures);    // palette, backdrop, credits glow
void MakeScenePictures(const Places& places, Figures& figures);  // drops, typewriter
void MakeFlowPictures(const Places& places, Figures& figures);   // set-up flow, closing box, kit path
void MakeMusicPictures(const Places& places, Figures& figures);  // the tune's sections, piano roll
void MakeClockPictures(const Places& places, Figures& figures);  // one run at each CPU class

}  // namespace guide
