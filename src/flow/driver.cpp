// SPDX-License-Identifier: GPL-2.0-or-later
#include "flow/driver.hpp"

#include <memory>
#include <string>

#include "credits/credits.hpp"
#include "display/display.hpp"
#include "display/glyphs.hpp"
#include "display/palette.hpp"
#include "flow/closing_screen.hpp"
#include "platform/program_exit.hpp"
#include "flow/demo_state.hpp"
#include "flow/setup_dialogue.hpp"
#include "scene/backdrop.hpp"
#include "scene/drops.hpp"
#include "scene/typewriter.hpp"
#include "sound/sound.hpp"

namespace flow {

namespace {

using display::Flag;
using display::LineEnd;

// Carries one run from the set-up questions to the closing box, with a single DemoState passed by
// reference through each stage. StartUp fills that state and draws the scene, MainLoop repeats
// MainLoopPass, and Finale stops the sound and shows the credits. A quit key sets QuitRequested,
// which makes later passes call FadeStep; the loop ends once FadeDone is set. The stages must run
// in this order, because the loop reads tables, counters and glyphs that StartUp prepares.
void ReserveMemory(display::Display& screen) {
  constexpr std::int32_t kKeepFree = 80'000;
  const std::int32_t excess = screen.LargestFreeBlock() - kKeepFree;
  // A largest free block of 200,000 gives an excess of 120,000 and a requested change of -120,000;
  // a block below 80,000 turns the request positive.
  screen.ResizeMemoryPool(-excess);  // the new size is not needed
}

// Faster classes wait longer: none for slow, 999 for i486, 9,999 for P60 and twice 9,999 for fast.
void Pacing(display::Display& screen, display::CpuClass cpu) {
  switch (cpu) {
    case display::CpuClass::P60: screen.SpinDelay(9'999); break;
    case display::CpuClass::i486: screen.SpinDelay(999); break;
    case display::CpuClass::fast:
      screen.SpinDelay(9'999);
      screen.SpinDelay(9'999);
      break;
    case display::CpuClass::slow: break;
  }
}

// Compares the whole string, so an empty poll result or a longer key name is not a quit key.
bool IsQuitKey(const std::string& key) {
  return key == "Q" || key == "q" || key == "\x1b";
}

}  // namespace

// Serves both as the part's name and as MainLoop's test for whether that part has already begun.
constexpr const char* kQuitFade = "the quit fade";

void MainLoopPass(display::Display& screen, DemoState& state) {
  scene::TypewriterState& typewriter = state.typewriter;
  scene::DropStep(screen, state.drops);
  // The wait is dropped once quitting starts; FadeStep receives the CPU class itself.
  if (state.QuitRequested == Flag::no) Pacing(screen, state.CpuClass);

  ++state.FrameCount;
  // With an interval of 250, the counter restarts at 0 and the typewriter steps on every 250th
  // pass.
  if (state.FrameCount >= state.TypeInterval) {
    state.FrameCount = 0;
    scene::TypewriterStep(screen, typewriter, state.glyphs);
  }
  // Counts only passes that find the line complete, so the hold starts when typing ends.
  if (typewriter.LineComplete == Flag::ok) ++state.HoldCount;
  if (state.HoldCount >= state.HoldFrames) {
    typewriter.LineComplete = Flag::no;
    state.HoldCount = 0;
    typewriter.TypedLength = 1;
    typewriter.TypingHalted = Flag::no;
    // Must come before CurrentLine moves on, so that the erase still sees the number of the
    // finished line.
    scene::EraseTypedLine(screen, typewriter, state.glyphs);
    ++typewriter.CurrentLine;
    // Gives the next line a full interval before its first typing step.
    state.FrameCount = 0;
    // Lines are numbered from 1: with three lines, 4 wraps to 1.
    if (typewriter.CurrentLine > typewriter.LineCount) typewriter.CurrentLine = 1;
  }

  state.LastKey = screen.PollKey();
  // Nothing in the loop clears the request, so from this pass on each pass also takes a fade step.
  if (IsQuitKey(state.LastKey)) state.QuitRequested = Flag::ok;
  if (state.QuitRequested == Flag::ok) display::FadeStep(screen, state.CpuClass, state.FadeDone);
}

void StartUp(display::Display& screen, platform::soundkit::SoundKit& kit, DemoState& state) {
  scene::TypewriterState& typewriter = state.typewriter;

  ReserveMemory(screen);                                                       // 1
  RunSetupDialogue(screen, state);                                             // 2
  // The dialogue must have run by now: it decides SoundOff and fills the settings passed here.
  if (state.SoundOff == display::YesNo::no)
    sound::StartSound(screen, kit, state.sound, state.sound_session);

  typewriter.LineCount = display::NumberValue(screen.ReadDataItem());                   // 3
  // One entry more than the count lets CurrentLine index from 1: three lines need four entries.
  typewriter.MessageLines.assign(static_cast<std::size_t>(typewriter.LineCount) + 1, {});
  typewriter.TypedLength = 1;                                                  // 4
  typewriter.TextColumn = 1;
  typewriter.ReflectX = 0;

  display::FadeTextColours(screen, state.CpuClass);                            // 5
  screen.SetGraphicsScreen();                                                  // 6
  display::BlackOutPalette(screen);                                            // 7
  // Has to follow the blackout, or the loading message in colour 15 would be black too; 63 is the
  // highest level of a VGA colour component.
  screen.WritePaletteRegister(15, 63, 63, 63);                                 // 8
  screen.MoveCursor(15, 5);                                                    // 9
  screen.SetColour(15);
  screen.PrintText("Loading... Please wait...", LineEnd::yes);
  display::CaptureGlyphs(screen, state.glyphs);                                // 10
  screen.ClearScreen();                                                        // 11
  screen.SetColour(15);
  // Fills the table that the next call applies.
  display::ReadDemoPalette(screen, state.PaletteText);                         // 12
  display::ApplyDemoPalette(screen, state.PaletteText);
  scene::ReadMessageLines(screen, typewriter);                                 // 13
  scene::DrawUpperWaveBand(screen);                                            // 14
  scene::DrawLowerWaveBand(screen);
  scene::DrawTopRule(screen);
  scene::DrawBottomRule(screen);
  scene::SeedDrops(screen, state.drops);                                       // 15

  typewriter.CurrentLine = 1;                                                  // 16
  state.FrameCount = 0;
  state.TypeInterval = 250;
  // A complete line is therefore held for 250 counted passes.
  state.HoldFrames = state.TypeInterval;
  typewriter.LineComplete = Flag::no;
  state.HoldCount = 0;
  typewriter.TypingHalted = Flag::no;
  state.QuitRequested = Flag::no;
  state.FadeDone = Flag::no;
}

// Never inlined into RunDemo, whose objects to destroy would make each pass a call that
// exceptions may leave, which the browser's build makes through JavaScript.
[[gnu::noinline]] void MainLoop(display::Display& screen, DemoState& state, platform::Pc& pc) {  // 17
  do {
    MainLoopPass(screen, state);
    // The name check begins the part once, although the request stays set for the whole fade.
    if (state.QuitRequested == Flag::ok && pc.part().name != kQuitFade) pc.BeginPart({kQuitFade, ""});
  } while (state.FadeDone != Flag::ok);
}

void Finale(display::Display& screen, platform::soundkit::SoundKit& kit, DemoState& state, platform::Pc& pc) {
  // Tests the same answer as StartUp, so sound is stopped only if it was started.
  if (state.SoundOff == display::YesNo::no) sound::StopSound(kit);             // 18
  screen.ClearScreen();                                                        // 19
  pc.BeginPart({"the credits", ""});
  credits::RunCredits(screen, state.CpuClass, state.FadeDone);                 // 20
  screen.SetTextScreen();                                                      // 21
  screen.ClearScreen();
  pc.BeginPart({"the closing box", "Enter"});
  DrawClosingScreen(screen);                                                   // 22
}

int RunDemo(platform::Pc& pc, platform::soundkit::SoundKit& kit) {
  // The state is large (tables, glyph images); keep it off the stack.
  const auto state = std::make_unique<DemoState>();
  // Declared after the state, so it is destroyed first, also when an exception leaves this
  // function.
  display::Display screen(pc);
  // The parts of the run, named for those who study it, with the keys that move each on.
  pc.BeginPart({"the set-up questions", ""});
  StartUp(screen, kit, *state);
  pc.BeginPart({"the scene", "q"});
  MainLoop(screen, *state, pc);
  Finale(screen, kit, *state, pc);
  return platform::kExitNormal;                                                // 23
}

}  // namespace flow
