// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A face somebody watches, for tests: it presents nothing anywhere and never waits, and the
// user's host keys come from a script, one at each poll once the run has shown the moment
// they are due (the furthest it has shown: a seek back does not take the user back). A whole run with pauses and seeks goes as fast as a headless one.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/hosts/face.hpp"

namespace testing_support {

class ScriptedFace final : public platform::hosts::Face {
 public:
  struct Step {
    double at_s;
    platform::hosts::HostAction action;
  };
  // A face that listens has a speaker, which drops what it is handed: the music is heard (so
  // mixed) at normal speed.
  enum class Listens { No, Yes };
  explicit ScriptedFace(std::vector<Step> script, Listens listens = Listens::No)
      : script_(script.begin(), script.end()), listens_(listens) {}

  // What the face's speaker was handed, for a face that has one.
  struct Heard {
    platform::AudioFormat format;
    std::vector<std::int16_t> samples;
  };
  // A face whose speaker keeps what it is handed.
  ScriptedFace(std::vector<Step> script, Heard& heard) : ScriptedFace(std::move(script)) { heard_ = &heard; }

  std::int64_t present_interval_ns() const override { return 1'000'000'000 / 60; }
  void Present(const platform::hosts::Screen& screen, bool) override {
    shown_ns_ = std::max(shown_ns_, screen.now_ns);  // the user's own time goes on after a seek back
    ++presents;
  }
  platform::hosts::FaceInput Poll() override {
    platform::hosts::FaceInput input;
    if (!script_.empty() && script_.front().at_s * 1e9 <= static_cast<double>(shown_ns_)) {
      input.actions.push_back(script_.front().action);
      script_.pop_front();
    }
    return input;
  }
  void Wait(std::int64_t) override {}
  void WaitForInput(std::int64_t) override {}
  void ShowMessage(std::string_view text) override {
    if (!text.empty()) messages.emplace_back(text);
  }

  void ShowInspection(const platform::hosts::Inspection* inspection) override {
    if (inspection) inspected = inspection->lines;
  }
  platform::Result<std::unique_ptr<platform::hosts::Speaker>> OpenSpeaker(const platform::AudioFormat& format) override {
    if (heard_) {
      heard_->format = format;
      return std::unique_ptr<platform::hosts::Speaker>(std::make_unique<Ear>(*heard_));
    }
    if (listens_ == Listens::No) return std::unique_ptr<platform::hosts::Speaker>();
    return std::unique_ptr<platform::hosts::Speaker>(std::make_unique<DroppingSpeaker>());
  }

  int presents = 0;
  std::vector<std::string> messages;
  std::vector<std::string> inspected;  // the inspector's lines as last shown

 private:
  struct DroppingSpeaker final : platform::hosts::Speaker {
    bool Play(std::span<const std::int16_t>) override { return true; }
  };
  class Ear final : public platform::hosts::Speaker {
   public:
    explicit Ear(Heard& heard) : heard_(heard) {}
    bool Play(std::span<const std::int16_t> interleaved) override {
      heard_.samples.insert(heard_.samples.end(), interleaved.begin(), interleaved.end());
      return true;
    }

   private:
    Heard& heard_;
  };

  Heard* heard_ = nullptr;
  std::deque<Step> script_;
  Listens listens_;
  std::int64_t shown_ns_ = 0;
};

}  // namespace testing_support
