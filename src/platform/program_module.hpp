// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's own modules: shared objects installed with it that bring libraries only some
// runs need (FFmpeg's for videos, libchafa for the terminal's pictures), loaded when a run
// first needs one, so that every other run starts without them.
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "platform/failure.hpp"

namespace platform {

// An opened module. The code stays mapped after the handle is closed: libraries it brings
// may leave thread-exit and at-exit handlers that would run after their code is gone.
class ProgramModule {
 public:
  // `name` as built, e.g. "video.so", in the program's module folder.
  static Result<ProgramModule> Open(std::string_view name);
  ProgramModule(ProgramModule&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}
  ProgramModule& operator=(ProgramModule&& other) noexcept;
  ProgramModule(const ProgramModule&) = delete;
  ProgramModule& operator=(const ProgramModule&) = delete;
  ~ProgramModule();

  // The function the module exports as `name`, or a failure naming it.
  template <typename Function>
  Result<Function*> Find(const char* name) const {
    void* address = FindAddress(name);
    if (!address) return Failure{"the module " + path_.string() + " has no " + name};
    Function* function = nullptr;
    std::memcpy(&function, &address, sizeof function);  // object to function pointer, as dlsym's
    return function;
  }

 private:
  ProgramModule(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
  void* FindAddress(const char* name) const;

  void* handle_;
  std::filesystem::path path_;
};

// Where the module `name` is looked for: the module folder relative to the program's own
// place (a build tree, a moved install), else the folder it was installed to.
std::filesystem::path ModuleFolderBeside(const std::filesystem::path& program);
std::filesystem::path InstalledModuleFolder();

}  // namespace platform
