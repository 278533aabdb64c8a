// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/hosts/sdl/xshm_presenter.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "platform/hosts/sdl/layout.hpp"
#include "platform/hosts/sdl/run_painter.hpp"

namespace platform::hosts::sdl {

namespace {

// Set by the error handler in place while a segment is attached.
bool attach_failed = false;

int NoteAttachError(Display*, XErrorEvent*) {
  attach_failed = true;
  return 0;
}

// A serial at or after `serial`, with the numbers wrapping around.
bool Reached(unsigned long processed, unsigned long serial) {
  return static_cast<long>(processed - serial) >= 0;
}

// An XImage whose pixels are a shared-memory segment the server has attached too. The segment
// is marked for removal as soon as both sides hold it, so it goes with the process however
// that ends.
class SharedImage {
 public:
  static std::unique_ptr<SharedImage> Make(Display* display, Visual* visual, int depth,
                                           Extent size);
  explicit SharedImage(Display* display) : display_(display) {}  // empty: Make fills it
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

  XImage& image() const { return *image_; }
  XShmSegmentInfo& segment() { return segment_; }
  Extent size() const { return {image_->width, image_->height}; }
  PixelTarget pixels() const {
    return {reinterpret_cast<std::uint8_t*>(image_->data), image_->bytes_per_line, size()};
  }

 private:
  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

std::unique_ptr<SharedImage> SharedImage::Make(Display* display, Visual* visual, int depth,
                                               Extent size) {
  auto shared = std::make_unique<SharedImage>(display);
  XShmSegmentInfo& segment = shared->segment_;  // the image keeps its address
  shared->image_ =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                      static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
  XImage* image = shared->image_;
  if (!image) return nullptr;
  constexpr int kNativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  if (image->bits_per_pixel != 32 || image->byte_order != kNativeOrder) return nullptr;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * size.height,
                         IPC_CREAT | 0600);
  if (segment.shmid < 0) return nullptr;
  void* address = shmat(segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return nullptr;
  }
  segment.shmaddr = image->data = static_cast<char*>(address);
  segment.readOnly = False;
  // A server that cannot reach our memory refuses the segment with an error, not a reply.
  XSync(display, False);
  attach_failed = false;
  int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(NoteAttachError);
  const bool sent = XShmAttach(display, &segment) != 0;
  XSync(display, False);
  XSetErrorHandler(before);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!sent || attach_failed) return nullptr;
  shared->attached_ = true;
  return shared;
}

struct GcDeleter {
  Display* display;
  void operator()(GC gc) const { XFreeGC(display, gc); }
};
using GcPtr = std::unique_ptr<std::remove_pointer_t<GC>, GcDeleter>;

class XShmPresenter final : public Presenter {
 public:
  XShmPresenter(SDL_Window& window, Display* display, ::Window target, Visual* visual, int depth)
      : window_(window),
        display_(display),
        target_(target),
        visual_(visual),
        depth_(depth),
        gc_(XCreateGC(display, target, 0, nullptr), GcDeleter{display}) {}
  ~XShmPresenter() override {
    image_.reset();
    XSync(display_, False);  // the segment detached before SDL closes the display
  }

  bool Drawable() const { return gc_ != nullptr; }
  bool Present(const ScreenImage& screen, bool whole) override;
  void Reset() override { image_.reset(); }
  bool EventsForWindow() override;
  // A new image of `size` in place of the one there. False when none can be made.
  bool MakeImage(Extent size);

 private:
  // Waits until the server has read the last frame out of the image.
  void AwaitRead();

  SDL_Window& window_;
  Display* display_;
  ::Window target_;
  Visual* visual_;
  int depth_;
  GcPtr gc_;
  int completion_type_ = XShmGetEventBase(display_) + ShmCompletion;
  std::unique_ptr<SharedImage> image_;
  RunPainter painter_;
  bool sent_ = false;           // a frame was put and the server may still be reading it
  unsigned long last_put_ = 0;  // the serial of that frame's last request
};

// The frame's last put asks for a completion event. Whoever reads it off the connection, SDL's
// event pump most often, Xlib then knows that request was done, and with it every one before.
void XShmPresenter::AwaitRead() {
  if (!sent_) return;
  sent_ = false;
  if (Reached(LastKnownRequestProcessed(display_), last_put_)) return;
  XEventsQueued(display_, QueuedAfterReading);  // what has come without being read yet
  if (Reached(LastKnownRequestProcessed(display_), last_put_)) return;
  XSync(display_, False);  // the events stay queued for SDL
}

// One read of the connection; the queued events it leaves are SDL's. Taking them off the
// queue needs no more reads: the queue is known not to be empty.
bool XShmPresenter::EventsForWindow() {
  for (int queued = XEventsQueued(display_, QueuedAfterReading); queued > 0; --queued) {
    XEvent event;
    XPeekEvent(display_, &event);
    if (event.type != completion_type_) return true;
    XNextEvent(display_, &event);
  }
  return false;
}

bool XShmPresenter::MakeImage(Extent size) {
  image_.reset();  // the old one goes first: a window at full screen takes megabytes
  image_ = SharedImage::Make(display_, visual_, depth_, size);
  return image_ != nullptr;
}

bool XShmPresenter::Present(const ScreenImage& screen, bool whole) {
  AwaitRead();
  Extent output;
  SDL_GetWindowSizeInPixels(&window_, &output.width, &output.height);
  if (output.width <= 0 || output.height <= 0) return false;
  const bool new_image = !image_ || image_->size() != output;
  if (new_image && !MakeImage(output)) return false;
  const bool all = painter_.Paint(screen, image_->pixels(), whole || new_image);
  const SDL_Rect whole_window{0, 0, output.width, output.height};
  const std::span<const SDL_Rect> rects = all ? std::span(&whole_window, 1) : painter_.rects();
  if (rects.empty()) return true;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const SDL_Rect& r = rects[i];
    const bool last = i + 1 == rects.size();
    if (last) last_put_ = NextRequest(display_);
    XShmPutImage(display_, target_, gc_.get(), &image_->image(), r.x, r.y, r.x, r.y,
                 static_cast<unsigned>(r.w), static_cast<unsigned>(r.h), last ? True : False);
  }
  XFlush(display_);
  sent_ = true;
  return true;
}

}  // namespace

std::optional<int> XWindowDepth(SDL_Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
    return std::nullopt;
  return attributes.depth;
}

std::unique_ptr<Presenter> MakeXShmPresenter(SDL_Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  const ::Window target = info.info.x11.window;
  // Only a server on this machine sees our memory.
  const std::string_view name = DisplayString(display);
  if (!name.starts_with(':') && !name.starts_with("unix:")) return nullptr;
  if (!XShmQueryExtension(display)) return nullptr;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, target, &attributes) || !attributes.visual) return nullptr;
  // The pixels SDL's window surface would hold (it takes DirectColor visuals alike).
  const Visual& visual = *attributes.visual;
  if ((visual.c_class != TrueColor && visual.c_class != DirectColor) ||
      visual.red_mask != 0xff0000 || visual.green_mask != 0xff00 || visual.blue_mask != 0xff)
    return nullptr;
  auto presenter =
      std::make_unique<XShmPresenter>(window, display, target, attributes.visual, attributes.depth);
  // The first image now: a server refusing the segment leaves the window to SDL from the start.
  Extent size;
  SDL_GetWindowSizeInPixels(&window, &size.width, &size.height);
  if (size.width <= 0 || size.height <= 0 || !presenter->Drawable() ||
      !presenter->MakeImage(size)) {
    return nullptr;
  }
  return presenter;
}

}  // namespace platform::hosts::sdl
