// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/display_gpu.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform::hosts::sdl {

namespace {

bool HasExtension(Display* display, const char* name) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, name, &opcode, &event, &error) != 0;
}

// Goes by the address family of the socket's own end: a display reached over TCP gives AF_INET or
// AF_INET6 and so false, as does a failed query.
bool LocalSocket(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.ss_family == AF_UNIX;
}

// Asked of the permissions alone: opening a GPU's device may wake it or load its driver.
bool MayOpen(const std::filesystem::path& path) { return access(path.c_str(), R_OK | W_OK) == 0; }

// A DRM render node, or NVIDIA's control device, that this user may open.
bool GpuDeviceOpens() {
  if (MayOpen("/dev/nvidiactl")) return true;
  std::error_code error;
  // With `error` passed, a missing /dev/dri gives an empty range instead of throwing, and the
  // answer is false.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD") && MayOpen(entry.path())) return true;
  }
  return false;
}

bool SoftwareAsked() {
  const char* always_software = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty and "0" all leave the answer to GALLIUM_DRIVER.
  if (always_software && *always_software && std::string_view(always_software) != "0") return true;
  const char* gallium = SDL_getenv("GALLIUM_DRIVER");
  const std::string_view driver = gallium ? gallium : "";
  return driver == "llvmpipe" || driver == "softpipe" || driver == "swr";
}

}  // namespace

bool OffersGpu(const DisplayFacts& facts) {
  if (facts.software_asked) return false;
  // One missing fact is enough for no: over TCP, the extension and the device node may both be
  // there and the answer is still false.
  if (facts.video_driver == "x11") return facts.direct_rendering && facts.local_connection && facts.gpu_device;
  if (facts.video_driver == "wayland") return facts.gpu_device;
  return true;
}

DisplayFacts FactsOf(SDL_Window& window) {
  DisplayFacts facts;
  const char* driver = SDL_GetCurrentVideoDriver();
  // With no driver name, "" matches neither case in OffersGpu, which then says yes unless software
  // was asked for.
  facts.video_driver = driver ? driver : "";
  facts.software_asked = SoftwareAsked();
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, and the query fails without it.
  SDL_VERSION(&info.version);
  // Otherwise both X facts stay false, which matters only to the x11 case of OffersGpu.
  if (SDL_GetWindowWMInfo(&window, &info) && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    facts.direct_rendering = HasExtension(display, "DRI3") || HasExtension(display, "DRI2") ||
                             HasExtension(display, "NV-GLX");
    facts.local_connection = LocalSocket(ConnectionNumber(display));
  }
  facts.gpu_device = GpuDeviceOpens();
  return facts;
}

}  // namespace platform::hosts::sdl
