// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the sound tests' tiny modules into a folder, as seeds for the module fuzzer.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "support/module_fixtures.hpp"

namespace {

bool Write(const std::filesystem::path& file, const sound_fixtures::Bytes& bytes) {
  struct Close {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Close> out(std::fopen(file.c_str(), "wb"));
  return out && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seed_modules FOLDER\n");
    return 2;
  }
  using sound_fixtures::Pans;
  using sound_fixtures::TinyGdm;
  const std::filesystem::path folder = argv[1];
  const bool ok = Write(folder / "tiny.mod", sound_fixtures::TinyMod()) &&
                  Write(folder / "two-channels.gdm", TinyGdm(Pans({0, 15}))) &&
                  Write(folder / "gaps.gdm", TinyGdm(Pans({255, 0, 255, 3}))) &&
                  Write(folder / "surround.gdm", TinyGdm(Pans({0, 15, 8, 8, 16}))) &&
                  Write(folder / "no-channels.gdm", TinyGdm(Pans({})));
  if (!ok) std::perror(argv[1]);
  return ok ? 0 : 1;
}
