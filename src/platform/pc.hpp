// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The emulated PC the demo runs on: adapter, keyboard, clock, random generator, memory pool and
// disk, wired to a host. Nothing here knows the demo.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/clock.hpp"
#include "platform/disk.hpp"
#include "platform/host.hpp"
#include "platform/key_script.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory_pool.hpp"
#include "platform/random.hpp"
#include "platform/vga/vga.hpp"

namespace platform {

class Pc {
 public:
  // The disk is rooted at `data_folder`, where the PC finds the files the demo opens by name.
  Pc(Host& host, std::filesystem::path data_folder, KeyScript script = {},
     double start_time_of_day_s = 0.0);
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  vga::Vga& vga() { return vga_; }
  const vga::Vga& vga() const { return vga_; }
  Keyboard& keyboard() { return keyboard_; }
  const Keyboard& keyboard() const { return keyboard_; }
  const VirtualClock& clock() const { return clock_; }
  Random& random() { return random_; }
  const MemoryPool& memory_pool() const { return memory_pool_; }
  Disk& disk() { return disk_; }

  void SetMachine(MachineClass machine) { clock_.SetMachine(machine); }
  std::int64_t TimeOfDayTicks() const { return clock_.TimeOfDayTicks(); }

  // An empty counted loop of `iterations` passes.
  void Spin(std::int64_t iterations) { Advance(clock_.SpinCost(iterations)); }
  // The cost of `calls` display-service calls (pixels, registers, characters, blocks, polls).
  void ServiceCalls(std::int64_t calls = 1) { Advance(clock_.ServiceCost(calls)); }
  // Waits `ticks` timer ticks, or until a key is pressed, whichever comes first.
  void WaitTicks(std::int64_t ticks);

  // Inline up to the next retrace: the display charges every service call through here.
  void Advance(std::int64_t ns) {
    const std::int64_t target = clock_.now_ns() + ns;
    if (target >= next_retrace_ns_) {
      AdvanceThroughRetraces(target);
      return;
    }
    clock_.AdvanceTo(target);
    script_.Deliver(target, keyboard_);
  }
  // Retraces so far, counting the one a host is being called for.
  std::int64_t retraces() const { return retrace_index_ - 1; }

  // Since when the program has kept asking for a key and finding none, with the key script
  // done, so that only a real keyboard could still end the wait; nullopt while keys come, the
  // script has keys to type, or the program does something else between retraces (a pause).
  std::optional<std::int64_t> waiting_for_key_since_ns() const { return waiting_since_ns_; }

  // The program says which part of it runs from now on, for the people who study a run (a seek
  // to the next part), and which keys, typed, move it on to the next part.
  struct Part {
    std::string name;  // "the scene"
    std::string keys_onward;  // in the --keys syntax; empty when it goes on by itself
  };
  void BeginPart(Part part) { part_ = std::move(part); }
  const Part& part() const { return part_; }

 private:
  Host& host_;
  KeyScript script_;
  vga::Vga vga_;
  Keyboard keyboard_;
  VirtualClock clock_;
  Random random_;
  MemoryPool memory_pool_;
  Disk disk_;
  void WatchForKeyWait(std::int64_t now_ns);
  void AdvanceThroughRetraces(std::int64_t target);

  std::int64_t retrace_index_ = 1;
  std::int64_t next_retrace_ns_;
  std::optional<std::int64_t> waiting_since_ns_;
  std::int64_t last_retrace_ns_ = 0;
  std::uint64_t seen_presses_ = 0;
  std::uint64_t seen_empty_takes_ = 0;
  Part part_;
};

}  // namespace platform
