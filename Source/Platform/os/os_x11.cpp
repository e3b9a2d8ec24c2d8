// Under X11 the window manager owns the frame around the game's window and
// destroys it when the window is closed or hidden. SDL may still be handling
// an older event for the window then, and ask the server about the frame
// that is gone: the server answers with a BadWindow error, which Xlib's
// default handler turns into exit(1) on the spot, with no log footer and no
// orderly shut-down. The filter below drops the errors that only say that a
// window or drawable no longer exists, and hands every other error to the
// handler that was there before (SDL's, then Xlib's).
//
// libX11 is the one SDL has already loaded; its handler function is looked
// up at run time, so the os layer does not link X11 itself.

#include <SDL.h>
#include <X11/Xlib.h>

#include "Platform/os/os_internal.h"

namespace os::detail {

namespace {

using FnSetErrorHandler = XErrorHandler (*)(XErrorHandler);

XErrorHandler g_pfnPreviousHandler = nullptr;

int FilterXError(Display* fp_pDisplay, XErrorEvent* fp_pEvent) {
  if (fp_pEvent->error_code == BadWindow || fp_pEvent->error_code == BadDrawable) return 0;
  return g_pfnPreviousHandler != nullptr ? g_pfnPreviousHandler(fp_pDisplay, fp_pEvent) : 0;
}

}  // namespace

void InstallX11ErrorFilter() {
  const char* tmp_pszDriver = SDL_GetCurrentVideoDriver();
  if (tmp_pszDriver == nullptr || SDL_strcasecmp(tmp_pszDriver, "x11") != 0) return;
  void* tmp_pLib = SDL_LoadObject("libX11.so.6");
  if (tmp_pLib == nullptr) return;
  auto tmp_pfnSet = reinterpret_cast<FnSetErrorHandler>(SDL_LoadFunction(tmp_pLib, "XSetErrorHandler"));
  if (tmp_pfnSet == nullptr) return;  // the library stays loaded: SDL holds it anyway
  XErrorHandler tmp_pfnPrevious = tmp_pfnSet(&FilterXError);
  // Installed twice (video started again), the filter must not chain to itself.
  if (tmp_pfnPrevious != &FilterXError) g_pfnPreviousHandler = tmp_pfnPrevious;
}

}  // namespace os::detail
