// SPDX-License-Identifier: GPL-2.0-or-later
// What any X client pays for a picture 60 times a second, before it draws anything: a window of
// the window host's size, and on each frame one wake-up, one read of the connection, one
// 16x16 shared-image rectangle with its completion and one flush, as the window host does them.
// window_host.sh runs it beside the window host, so that the host's figures can be read
// against the cost of the wake-ups themselves on the same machine at the same time.
//   x_client_floor SECONDS     ends by itself after SECONDS; status 1 when X cannot be used
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRectangle = 16;
constexpr long kFrameNs = 1'000'000'000L / 60;

int Fail(const char* what) {
  std::fprintf(stderr, "x_client_floor: %s\n", what);
  return 1;
}

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

// The segment is marked for removal once both sides hold it, so it goes with the process.
class SharedImage {
 public:
  SharedImage(Display* display, int screen) : display_(display) {
    image_ = XShmCreateImage(display, DefaultVisual(display, screen),
                             static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                             &segment_, kWidth, kHeight);
    if (!image_) return;
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * kHeight,
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) return;
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address != reinterpret_cast<void*>(-1))
      segment_.shmaddr = image_->data = static_cast<char*>(address);
    attached_ = segment_.shmaddr && XShmAttach(display, &segment_);
    XSync(display, False);
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;
  ~SharedImage() {
    if (attached_) XShmDetach(display_, &segment_);
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    if (image_) {
      image_->data = nullptr;  // the segment's, not Xlib's to free
      XDestroyImage(image_);
    }
  }
  bool ready() const { return attached_; }
  XImage* image() const { return image_; }
  int bytes_per_line() const { return image_->bytes_per_line; }

 private:
  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

void AddFrame(timespec& moment) {
  moment.tv_nsec += kFrameNs;
  if (moment.tv_nsec >= 1'000'000'000L) {
    moment.tv_nsec -= 1'000'000'000L;
    ++moment.tv_sec;
  }
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long seconds = argc == 2 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc != 2 || *end != '\0' || seconds <= 0 || seconds > 3600) {
    return Fail("usage: x_client_floor SECONDS (1 to 3600)");
  }
  const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) return Fail("cannot open the display");
  Display* x = display.get();
  if (!XShmQueryExtension(x)) return Fail("the display has no shared images");
  const int screen = DefaultScreen(x);
  const Window window =
      XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XMapWindow(x, window);
  const GC gc = XCreateGC(x, window, 0, nullptr);
  const SharedImage shared(x, screen);
  if (!shared.ready()) return Fail("cannot attach a shared image");

  timespec moment{};
  clock_gettime(CLOCK_MONOTONIC, &moment);
  const long frames = seconds * 60;
  for (long frame = 0; frame < frames; ++frame) {
    AddFrame(moment);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr) == EINTR) {
    }
    XEventsQueued(x, QueuedAfterReading);
    while (XEventsQueued(x, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(x, &event);
    }
    const int y = static_cast<int>(frame % (kHeight - kRectangle));
    std::memset(shared.image()->data + static_cast<std::ptrdiff_t>(y) * shared.bytes_per_line(),
                static_cast<int>(frame & 0xFF), kRectangle * 4);
    XShmPutImage(x, window, gc, shared.image(), 0, y, 0, y, kRectangle, kRectangle, True);
    XFlush(x);
  }
  XFreeGC(x, gc);
  XDestroyWindow(x, window);
  return 0;
}
