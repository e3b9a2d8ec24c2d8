// Starts the os layer's video on the X server in DISPLAY (as the game does),
// then makes one X request that fails in the way named by its argument:
//   window    a window that does not exist (BadWindow)
//   drawable  geometry of a drawable that does not exist (BadDrawable)
//   value     a pixmap of width 0 (BadValue)
// and waits for the server's answer. Prints "survived" and exits 0 when the
// error handler in place let the process go on.
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

#include "Platform/os/os_backend.h"

#ifdef M2D_SANITIZE
// The session-bus library that SDL's video starts keeps a block it never
// frees, even after SDL_Quit; that memory is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  os::SelectBackendForTests(os::Backend::Real);
  if (!os::HasDisplay()) return 3;
  Display* tmp_pDisplay = XOpenDisplay(nullptr);
  if (tmp_pDisplay == nullptr) return 4;
  const Window tmp_Missing = 0x3FFFFFF;  // above any id the server hands out to the few clients here
  if (std::strcmp(argv[1], "window") == 0) {
    XWindowAttributes tmp_Attributes;
    XGetWindowAttributes(tmp_pDisplay, tmp_Missing, &tmp_Attributes);
  } else if (std::strcmp(argv[1], "drawable") == 0) {
    Window tmp_Root;
    int x, y;
    unsigned w, h, b, d;
    XGetGeometry(tmp_pDisplay, tmp_Missing, &tmp_Root, &x, &y, &w, &h, &b, &d);
  } else if (std::strcmp(argv[1], "value") == 0) {
    XCreatePixmap(tmp_pDisplay, DefaultRootWindow(tmp_pDisplay), 0, 0, 24);
  } else {
    return 2;
  }
  XSync(tmp_pDisplay, False);
  std::puts("survived");
  std::fflush(stdout);
  XCloseDisplay(tmp_pDisplay);
  SDL_Quit();
  return 0;
}
