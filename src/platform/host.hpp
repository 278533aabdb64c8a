// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A host shows the PC and feeds it keys. The PC calls it at every vertical retrace of virtual
// time; the host may end the program from there by throwing ProgramExit.
#include "platform/audio.hpp"

namespace platform {

class Pc;

class Host : public AudioOutput {
 public:
  // Every 1/70 s of virtual time: show the frame, take real keys, capture, pace against wall time.
  virtual void Retrace(Pc& pc) = 0;
};

}  // namespace platform
