// SPDX-License-Identifier: GPL-2.0-or-later
// Seconds from exec to the first picture in a program's window: the first moment a window it
// maps holds a pixel that is not black. Watches the X server named by DISPLAY through the
// DAMAGE extension, so it looks at the window only when something was drawn in it.
//   first_picture PROGRAM [ARGUMENTS...]   prints the seconds, or fails after 10 s
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// Whether the window shows anything but black: the first picture of a program that clears to
// black first is its first picture with something on it.
bool ShowsSomething(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return false;
  bool something = false;
  for (int y = 0; y < image->height && !something; ++y) {
    for (int x = 0; x < image->width; ++x) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) {
        something = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return something;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go while it is read

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_picture PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "first_picture: no X display\n");
    return 1;
  }
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display.get(), &damage_event, &damage_error)) {
    std::fprintf(stderr, "first_picture: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display.get());
  XSelectInput(display.get(), root, SubstructureNotifyMask);
  XSync(display.get(), False);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, ended whole, apart from whoever runs this
    // The program's own output is not the figure.
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  if (child < 0) return 1;
  setpgid(child, child);  // as the child does, whichever comes first
  double seconds = -1;
  const int fd = ConnectionNumber(display.get());
  while (seconds < 0 && Clock::now() - start < std::chrono::seconds(10)) {
    if (XPending(display.get()) == 0) {
      pollfd ready{fd, POLLIN, 0};
      poll(&ready, 1, 10);
      continue;
    }
    XEvent event;
    XNextEvent(display.get(), &event);
    if (event.type == MapNotify) {
      const Window window = event.xmap.window;
      XDamageCreate(display.get(), window, XDamageReportNonEmpty);
      if (ShowsSomething(display.get(), window)) seconds = std::chrono::duration<double>(Clock::now() - start).count();
    } else if (event.type == damage_event + XDamageNotify) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      XDamageSubtract(display.get(), damage.damage, None, None);
      if (ShowsSomething(display.get(), damage.drawable)) {
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
      }
    }
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  if (seconds < 0) {
    std::fprintf(stderr, "first_picture: no picture in 10 s\n");
    return 1;
  }
  std::printf("%.3f\n", seconds);
  return 0;
}
