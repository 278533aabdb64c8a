// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/program_module.hpp"

#include <dlfcn.h>

#include <system_error>
#include <utility>

#ifndef SL_MODULE_RELATIVE
// Finds and loads a shared object: Open prefers the folder beside the running executable and falls
// back to the installed one, and the ProgramModule it returns owns the dlopen handle. A null
// handle_ marks a moved-from module, which the destructor, the move assignment and FindAddress
// check for.
#define SL_MODULE_RELATIVE "../lib/silver-lagoon"
#endif
#ifndef SL_MODULE_DIR
#define SL_MODULE_DIR "/usr/local/lib/silver-lagoon"
#endif

namespace platform {

namespace fs = std::filesystem;

fs::path ModuleFolderBeside(const fs::path& program) {
  // With the default relative path, /opt/sl/bin/demo gives /opt/sl/lib/silver-lagoon; the ".." is
  // resolved on the text alone.
  return (program.parent_path() / SL_MODULE_RELATIVE).lexically_normal();
}

fs::path InstalledModuleFolder() { return SL_MODULE_DIR; }

Result<ProgramModule> ProgramModule::Open(std::string_view name) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  fs::path path = InstalledModuleFolder() / name;
  if (!error) {
    fs::path beside = ModuleFolderBeside(program) / name;
    if (fs::exists(beside, error)) path = std::move(beside);
  }
  // Bound at once, so a module that does not fit the libraries here fails now, not mid-run.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    // dlerror clears its message once read, so it is called a single time and kept.
    const char* why = dlerror();
    return Failure{"cannot load the program's module " + path.string() + " (" + (why ? why : "unknown") +
                   "); is the program installed whole?"};
  }
  return ProgramModule(handle, std::move(path));
}

ProgramModule& ProgramModule::operator=(ProgramModule&& other) noexcept {
  if (this != &other) {
    if (handle_) dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

ProgramModule::~ProgramModule() {
  if (handle_) dlclose(handle_);
}

void* ProgramModule::FindAddress(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform
