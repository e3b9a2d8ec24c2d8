// Window classes and windows for both back ends: the outer and client
// rectangles with a simulated non-client frame, SDL windows behind the real
// ones, full screen with a letterboxed back buffer, and the translation of
// SDL's window events into the messages the window procedure expects.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/os/os_internal.h"
#include "Platform/os/os_testing.h"

namespace os {

namespace {

// A registered class; RegisterClassEx keeps names unique in g_vClasses, and each window copies the
// procedure when it is created.
struct WindowClass {
  std::string name;
  WNDPROC proc;
  HINSTANCE instance;
};

// Searched linearly by name; order is registration order.
std::vector<WindowClass> g_vClasses;
// Windows live until the process ends (handles stay valid after
// DestroyWindow, so late calls on them fail cleanly instead of crashing).
std::vector<std::unique_ptr<Window>> g_vWindows;

// The frame the original platform draws around a captioned window: 3 px
// sizing borders and a 22 px caption, plus a 2 px sunken edge for
// WS_EX_CLIENTEDGE. Only the client area exists as an SDL window.
struct Frame {
  // Thickness of the simulated non-client frame on each side, in pixels.
  int left, top, right, bottom;
};

// A popup never has a frame, and a caption needs every bit of WS_CAPTION; a captioned window with
// a client edge gets {5, 27, 5, 5}, so a 640 x 480 outer rectangle leaves a 630 x 448 client area.
Frame FrameOf(std::uint32_t fp_uStyle, std::uint32_t fp_uExStyle) {
  Frame tmp_Frame{0, 0, 0, 0};
  if ((fp_uStyle & WS_POPUP) == 0 && (fp_uStyle & WS_CAPTION) == WS_CAPTION) {
    tmp_Frame = {3, 3 + 22, 3, 3};
  }
  if ((fp_uExStyle & WS_EX_CLIENTEDGE) != 0 && (fp_uStyle & WS_POPUP) == 0) {
    tmp_Frame.left += 2;
    tmp_Frame.top += 2;
    tmp_Frame.right += 2;
    tmp_Frame.bottom += 2;
  }
  return tmp_Frame;
}

// Popup style is what this code treats as full screen (IsFullScreen and the SDL full-screen switch
// both use it).
bool IsPopup(const Window& fp_rWin) { return (fp_rWin.style & WS_POPUP) != 0; }

// Coordinates and sizes are kept within what a screen can hold, so the
// rectangle arithmetic cannot overflow whatever the caller passes.
int ClampCoord(int fp_iValue) { return std::clamp(fp_iValue, -65536, 65536); }
// Negative sizes become 0; with both limits, x = 65536 and width = 65536 give right = 131072, well
// inside int.
int ClampSize(int fp_iValue) { return std::clamp(fp_iValue, 0, 65536); }

// Stores right and bottom as origin plus size, after clamping each separately.
void SetOuter(Window& fp_rWin, int fp_iX, int fp_iY, int fp_iWidth, int fp_iHeight) {
  int tmp_iX = ClampCoord(fp_iX);
  int tmp_iY = ClampCoord(fp_iY);
  fp_rWin.outer = {tmp_iX, tmp_iY, tmp_iX + ClampSize(fp_iWidth), tmp_iY + ClampSize(fp_iHeight)};
}

// Outer size minus the frame, floored at 0, so a 4 px wide captioned window has a client width of
// 0 instead of a negative one.
void ClientSize(const Window& fp_rWin, int* fp_piWidth, int* fp_piHeight) {
  Frame tmp_Frame = FrameOf(fp_rWin.style, fp_rWin.exStyle);
  *fp_piWidth = std::max(0, fp_rWin.outer.right - fp_rWin.outer.left - tmp_Frame.left -
                                tmp_Frame.right);
  *fp_piHeight = std::max(0, fp_rWin.outer.bottom - fp_rWin.outer.top - tmp_Frame.top -
                                 tmp_Frame.bottom);
}

// Brings the SDL window in line with the state: in a window the SDL window
// is the client area; full screen it covers the desktop whatever the size.
void SyncSDL(Window& fp_rWin) {
  // Nothing to do without an SDL window (the headless back end) or for a popup, whose size SDL's
  // desktop full screen decides.
  if (fp_rWin.sdl == nullptr) return;
  if (IsPopup(fp_rWin)) return;
  int tmp_iWidth = 0;
  int tmp_iHeight = 0;
  ClientSize(fp_rWin, &tmp_iWidth, &tmp_iHeight);
  Frame tmp_Frame = FrameOf(fp_rWin.style, fp_rWin.exStyle);
  // SDL gets at least 1 x 1 even when the client area is empty; the client origin is the outer
  // origin moved by the left and top frame.
  SDL_SetWindowSize(fp_rWin.sdl, std::max(1, tmp_iWidth), std::max(1, tmp_iHeight));
  SDL_SetWindowPosition(fp_rWin.sdl, fp_rWin.outer.left + tmp_Frame.left,
                        fp_rWin.outer.top + tmp_Frame.top);
}

// SDL's border and full-screen state change only when the popup bit flipped; the size and position
// are synced every time.
void ApplyStyleChange(Window& fp_rWin, bool fp_bWasPopup) {
  if (fp_rWin.sdl != nullptr && fp_bWasPopup != IsPopup(fp_rWin)) {
    bool tmp_bPopup = IsPopup(fp_rWin);
    SDL_SetWindowBordered(fp_rWin.sdl, tmp_bPopup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowFullscreen(fp_rWin.sdl, tmp_bPopup ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  SyncSDL(fp_rWin);
}

// Destroyed windows stay in g_vWindows and FindWindow still finds them; this treats them as gone.
// Getters that use FindWindow directly still answer for destroyed windows.
Window* LiveWindow(HWND fp_hWnd) {
  Window* tmp_pWin = detail::FindWindow(fp_hWnd);
  return (tmp_pWin != nullptr && !tmp_pWin->destroyed) ? tmp_pWin : nullptr;
}

// Maps an SDL window ID back to its window; destroyed windows are skipped, so their late events
// are dropped.
Window* WindowOfSDL(std::uint32_t fp_uID) {
  for (auto& tmp_rWin : g_vWindows) {
    if (!tmp_rWin->destroyed && tmp_rWin->sdl != nullptr && tmp_rWin->sdlID == fp_uID) {
      return tmp_rWin.get();
    }
  }
  return nullptr;
}

// System-made activation messages; a replay brings its own instead.
void PostActivation(Window* fp_pWin, WPARAM fp_wParam) {
  if (replay::GetMode() == replay::Mode::Replay) return;
  detail::PostSystemMessage(fp_pWin, WM_ACTIVATE, fp_wParam, 0);
}

// A non-zero high word in WM_ACTIVATE's wParam marks the window minimized, as NoteDelivered reads
// it.
constexpr WPARAM kMinimizedFlag = WPARAM{1} << 16;

}  // namespace

// {==== Classes ==============================================================

bool RegisterClassEx(const WNDCLASSEX& fp_rClass) {
  // Refuses a null name or procedure and a name already registered; names compare exactly, case
  // included.
  detail::EnsureInit();
  if (fp_rClass.lpszClassName == nullptr || fp_rClass.lpfnWndProc == nullptr) return false;
  for (const WindowClass& tmp_rClass : g_vClasses) {
    if (tmp_rClass.name == fp_rClass.lpszClassName) return false;
  }
  g_vClasses.push_back({fp_rClass.lpszClassName, fp_rClass.lpfnWndProc, fp_rClass.hInstance});
  return true;
}

// The instance is not compared; windows already made keep the procedure they copied.
bool UnregisterClass(const char* fp_pszClassName, HINSTANCE /*fp_hInstance*/) {
  if (fp_pszClassName == nullptr) return false;
  for (auto tmp_it = g_vClasses.begin(); tmp_it != g_vClasses.end(); ++tmp_it) {
    if (tmp_it->name == fp_pszClassName) {
      g_vClasses.erase(tmp_it);
      return true;
    }
  }
  return false;
}

// }====

// {==== Windows ==============================================================

HWND CreateWindowEx(std::uint32_t fp_dwExStyle, const char* fp_pszClassName,
                    const char* fp_pszTitle, std::uint32_t fp_dwStyle, int fp_iX, int fp_iY,
                    int fp_iWidth, int fp_iHeight, HWND /*fp_hParent*/, void* /*fp_hMenu*/,
                    HINSTANCE /*fp_hInstance*/, void* /*fp_pParam*/) {
  // The returned HWND is the Window object's address. If the SDL window cannot be made, the
  // unique_ptr frees the object and no handle ever exists.
  detail::EnsureInit();
  if (fp_pszClassName == nullptr) return nullptr;
  const WindowClass* tmp_pClass = nullptr;
  for (const WindowClass& tmp_rClass : g_vClasses) {
    if (tmp_rClass.name == fp_pszClassName) tmp_pClass = &tmp_rClass;
  }
  if (tmp_pClass == nullptr) return nullptr;

  auto tmp_pWin = std::make_unique<Window>();
  tmp_pWin->className = tmp_pClass->name;
  // A null title becomes an empty one.
  tmp_pWin->title = fp_pszTitle != nullptr ? fp_pszTitle : "";
  tmp_pWin->proc = tmp_pClass->proc;
  tmp_pWin->style = fp_dwStyle;
  tmp_pWin->exStyle = fp_dwExStyle;
  SetOuter(*tmp_pWin, fp_iX, fp_iY, fp_iWidth, fp_iHeight);

  // The headless back end has no SDL window; the window lives only in outer and the flags.
  if (GetBackend() == Backend::Real) {
    if (!detail::EnsureVideo()) return nullptr;
    // The graphics part creates a 3.3 core context on this window; the
    // attributes that choose the surface's configuration must be set before
    // the window exists.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    std::uint32_t tmp_uFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    int tmp_iWidth = 0;
    int tmp_iHeight = 0;
    ClientSize(*tmp_pWin, &tmp_iWidth, &tmp_iHeight);
    Frame tmp_Frame = FrameOf(fp_dwStyle, fp_dwExStyle);
    int tmp_iX = tmp_pWin->outer.left + tmp_Frame.left;
    int tmp_iY = tmp_pWin->outer.top + tmp_Frame.top;
    // A popup covers the desktop, so SDL chooses the position.
    if (IsPopup(*tmp_pWin)) {
      tmp_uFlags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP;
      tmp_iX = tmp_iY = SDL_WINDOWPOS_UNDEFINED;
    }
    tmp_pWin->sdl = SDL_CreateWindow(tmp_pWin->title.c_str(), tmp_iX, tmp_iY,
                                     std::max(1, tmp_iWidth), std::max(1, tmp_iHeight),
                                     tmp_uFlags);
    if (tmp_pWin->sdl == nullptr) return nullptr;
    // The ID is what SDL's window events carry; WindowOfSDL matches on it.
    tmp_pWin->sdlID = SDL_GetWindowID(tmp_pWin->sdl);
  }
  // The handle stays valid when the vector grows, since only the owning pointers move.
  g_vWindows.push_back(std::move(tmp_pWin));
  return g_vWindows.back().get();
}

// Only GWL_STYLE and GWL_EXSTYLE are handled; any other index changes nothing and returns 0. The
// previous value is returned, and setting WS_POPUP switches the SDL window to desktop full screen.
std::int32_t SetWindowLong(HWND fp_hWnd, int fp_iIndex, std::int32_t fp_iValue) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return 0;
  bool tmp_bWasPopup = IsPopup(*tmp_pWin);
  std::uint32_t tmp_uOld = 0;
  if (fp_iIndex == GWL_STYLE) {
    tmp_uOld = tmp_pWin->style;
    tmp_pWin->style = static_cast<std::uint32_t>(fp_iValue);
  } else if (fp_iIndex == GWL_EXSTYLE) {
    tmp_uOld = tmp_pWin->exStyle;
    tmp_pWin->exStyle = static_cast<std::uint32_t>(fp_iValue);
  } else {
    return 0;
  }
  ApplyStyleChange(*tmp_pWin, tmp_bWasPopup);
  return static_cast<std::int32_t>(tmp_uOld);
}

std::int32_t GetWindowLong(HWND fp_hWnd, int fp_iIndex) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return 0;
  if (fp_iIndex == GWL_STYLE) return static_cast<std::int32_t>(tmp_pWin->style);
  if (fp_iIndex == GWL_EXSTYLE) return static_cast<std::int32_t>(tmp_pWin->exStyle);
  return 0;
}

// The outer rectangle in screen coordinates, simulated frame included.
bool GetWindowRect(HWND fp_hWnd, RECT* fp_pRect) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr || fp_pRect == nullptr) return false;
  *fp_pRect = tmp_pWin->outer;
  return true;
}

// The client rectangle always starts at 0, 0; only its size comes from the window.
bool GetClientRect(HWND fp_hWnd, RECT* fp_pRect) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr || fp_pRect == nullptr) return false;
  int tmp_iWidth = 0;
  int tmp_iHeight = 0;
  ClientSize(*tmp_pWin, &tmp_iWidth, &tmp_iHeight);
  *fp_pRect = {0, 0, tmp_iWidth, tmp_iHeight};
  return true;
}

// The repaint flag has no effect; the new rectangle is clamped and synced to SDL at once.
bool MoveWindow(HWND fp_hWnd, int fp_iX, int fp_iY, int fp_iWidth, int fp_iHeight,
                bool /*fp_bRepaint*/) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return false;
  SetOuter(*tmp_pWin, fp_iX, fp_iY, fp_iWidth, fp_iHeight);
  SyncSDL(*tmp_pWin);
  return true;
}

bool SetWindowPos(HWND fp_hWnd, HWND fp_hInsertAfter, int fp_iX, int fp_iY, int fp_iWidth,
                  int fp_iHeight, std::uint32_t fp_uFlags) {
  // Only these five flags have an effect; any other bit is ignored.
  constexpr std::uint32_t kNoSize = 0x0001;
  constexpr std::uint32_t kNoMove = 0x0002;
  constexpr std::uint32_t kNoZOrder = 0x0004;
  constexpr std::uint32_t kShowWindow = 0x0040;
  constexpr std::uint32_t kHideWindow = 0x0080;
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return false;
  RECT tmp_Old = tmp_pWin->outer;
  // With a "no move" or "no size" flag the old position or size is kept, e.g. both flags together
  // leave outer unchanged.
  int tmp_iX = (fp_uFlags & kNoMove) != 0 ? tmp_Old.left : fp_iX;
  int tmp_iY = (fp_uFlags & kNoMove) != 0 ? tmp_Old.top : fp_iY;
  int tmp_iWidth = (fp_uFlags & kNoSize) != 0 ? tmp_Old.right - tmp_Old.left : fp_iWidth;
  int tmp_iHeight = (fp_uFlags & kNoSize) != 0 ? tmp_Old.bottom - tmp_Old.top : fp_iHeight;
  SetOuter(*tmp_pWin, tmp_iX, tmp_iY, tmp_iWidth, tmp_iHeight);
  // Only HWND_TOPMOST changes anything, and the topmost state is only ever set here, never
  // cleared.
  if ((fp_uFlags & kNoZOrder) == 0 && fp_hInsertAfter == HWND_TOPMOST) {
    tmp_pWin->exStyle |= WS_EX_TOPMOST;
    if (tmp_pWin->sdl != nullptr) SDL_SetWindowAlwaysOnTop(tmp_pWin->sdl, SDL_TRUE);
  }
  SyncSDL(*tmp_pWin);
  // Shown or hidden after the rectangle is synced, so the SDL window appears at its new place.
  if ((fp_uFlags & kShowWindow) != 0) ShowWindow(fp_hWnd, SW_SHOW);
  if ((fp_uFlags & kHideWindow) != 0) ShowWindow(fp_hWnd, SW_HIDE);
  return true;
}

// Returns whether the window was visible before the call. With an SDL window, minimize and restore
// go through SDL, whose window events PullSDLEvents turns into WM_ACTIVATE; without one, the flags
// change here and the activation is posted directly.
bool ShowWindow(HWND fp_hWnd, int fp_iCmdShow) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return false;
  bool tmp_bWasVisible = tmp_pWin->visible;
  switch (fp_iCmdShow) {
    case SW_HIDE:
      tmp_pWin->visible = false;
      if (tmp_pWin->sdl != nullptr) SDL_HideWindow(tmp_pWin->sdl);
      break;
    case SW_MINIMIZE:
      tmp_pWin->visible = true;
      if (tmp_pWin->sdl != nullptr) {
        SDL_ShowWindow(tmp_pWin->sdl);
        SDL_MinimizeWindow(tmp_pWin->sdl);  // SDL reports it as a window event
      } else if (!tmp_pWin->minimized) {
        tmp_pWin->minimized = true;
        // Counts transitions only: a second minimize while minimized does not add.
        ++tmp_pWin->minimizeCount;
        PostActivation(tmp_pWin, WA_INACTIVE | kMinimizedFlag);
      }
      break;
    case SW_RESTORE:
      tmp_pWin->visible = true;
      if (tmp_pWin->sdl != nullptr) {
        SDL_ShowWindow(tmp_pWin->sdl);
        SDL_RestoreWindow(tmp_pWin->sdl);
      } else if (tmp_pWin->minimized) {
        tmp_pWin->minimized = false;
        PostActivation(tmp_pWin, WA_ACTIVE);
      }
      break;
    default:
      // Showing a window activates it, as on the original platform.
      tmp_pWin->visible = true;
      // Set directly; no WM_ACTIVATE is posted for this case.
      tmp_pWin->active = true;
      if (tmp_pWin->sdl != nullptr) {
        SDL_ShowWindow(tmp_pWin->sdl);
        SDL_RaiseWindow(tmp_pWin->sdl);
      }
      break;
  }
  return tmp_bWasVisible;
}

bool IsWindowVisible(HWND fp_hWnd) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  return tmp_pWin != nullptr && tmp_pWin->visible;
}

// The window object is kept and only marked, so its handle never dangles; a second call returns
// false.
bool DestroyWindow(HWND fp_hWnd) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return false;
  // Marked first, so a procedure that reacts to WM_DESTROY by destroying
  // again (or by closing) finds the window gone.
  tmp_pWin->destroyed = true;
  tmp_pWin->visible = false;
  tmp_pWin->active = false;
  // Queued messages for the window are dropped before WM_DESTROY, so none reaches it after its
  // destruction.
  detail::DropMessagesFor(fp_hWnd);
  // The SDL window is only hidden: the graphics part may still hold a
  // context on it until it shuts down.
  if (tmp_pWin->sdl != nullptr) SDL_HideWindow(tmp_pWin->sdl);
  // Sent directly to the procedure, not queued, and after the window is already marked gone.
  tmp_pWin->proc(fp_hWnd, WM_DESTROY, 0, 0);
  return true;
}

// }====

// {==== What graphics and input read =========================================

SDL_Window* GetSDLWindow(HWND fp_hWnd) {
  // Uses FindWindow, so a destroyed window still yields its hidden SDL window.
  Window* tmp_pWin = detail::FindWindow(fp_hWnd);
  return tmp_pWin != nullptr ? tmp_pWin->sdl : nullptr;
}

bool IsFullScreen(HWND fp_hWnd) {
  Window* tmp_pWin = detail::FindWindow(fp_hWnd);
  return tmp_pWin != nullptr && IsPopup(*tmp_pWin);
}

bool IsMinimized(HWND fp_hWnd) {
  Window* tmp_pWin = detail::FindWindow(fp_hWnd);
  return tmp_pWin != nullptr && tmp_pWin->minimized;
}

// The count only grows; comparing two readings shows whether a minimize happened between them.
std::uint32_t MinimizeCount(HWND fp_hWnd) {
  Window* tmp_pWin = detail::FindWindow(fp_hWnd);
  return tmp_pWin != nullptr ? tmp_pWin->minimizeCount : 0;
}

// A minimized window is never reported active.
bool IsActiveWindow(HWND fp_hWnd) {
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  return tmp_pWin != nullptr && tmp_pWin->active && !tmp_pWin->minimized;
}

// With an SDL window the size is the drawable's in pixels; headless it is the client size. A zero
// or negative size on either side gives the whole area (or an empty one) without letterboxing.
RECT GetBackBufferViewport(HWND fp_hWnd, int fp_iBackWidth, int fp_iBackHeight) {
  Window* tmp_pWin = detail::FindWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return {0, 0, 0, 0};
  int tmp_iWidth = 0;
  int tmp_iHeight = 0;
  if (tmp_pWin->sdl != nullptr) {
    SDL_GL_GetDrawableSize(tmp_pWin->sdl, &tmp_iWidth, &tmp_iHeight);
  } else {
    ClientSize(*tmp_pWin, &tmp_iWidth, &tmp_iHeight);
  }
  if (fp_iBackWidth <= 0 || fp_iBackHeight <= 0 || tmp_iWidth <= 0 || tmp_iHeight <= 0) {
    return {0, 0, std::max(0, tmp_iWidth), std::max(0, tmp_iHeight)};
  }
  // The largest rectangle of the back buffer's shape that fits, centred.
  std::int64_t tmp_iW = tmp_iWidth;
  std::int64_t tmp_iH = tmp_iHeight;
  std::int64_t tmp_iViewW = tmp_iW;
  std::int64_t tmp_iViewH = tmp_iH;
  // The shapes are compared by cross-multiplying in 64 bits, and the divisions round to nearest. A
  // 1920 x 1200 drawable and a 640 x 480 back buffer give 921600 > 768000, so the width shrinks to
  // (768000 + 240) / 480 = 1600, and the result is {160, 0, 1760, 1200}.
  if (tmp_iW * fp_iBackHeight <= tmp_iH * fp_iBackWidth) {
    tmp_iViewH = (tmp_iW * fp_iBackHeight + fp_iBackWidth / 2) / fp_iBackWidth;
  } else {
    tmp_iViewW = (tmp_iH * fp_iBackWidth + fp_iBackHeight / 2) / fp_iBackHeight;
  }
  // An odd leftover pixel goes to the right or bottom margin.
  int tmp_iLeft = static_cast<int>((tmp_iW - tmp_iViewW) / 2);
  int tmp_iTop = static_cast<int>((tmp_iH - tmp_iViewH) / 2);
  return {tmp_iLeft, tmp_iTop, tmp_iLeft + static_cast<int>(tmp_iViewW),
          tmp_iTop + static_cast<int>(tmp_iViewH)};
}

// }====

namespace detail {

// Compares addresses only, so a handle that is not one of these windows gives null without being
// read.
Window* FindWindow(HWND fp_hWnd) {
  if (fp_hWnd == nullptr) return nullptr;
  for (auto& tmp_rWin : g_vWindows) {
    if (tmp_rWin.get() == fp_hWnd) return tmp_rWin.get();
  }
  return nullptr;
}

// The newest window not destroyed; replayed messages and close requests go to it.
HWND MainWindow() {
  for (auto tmp_it = g_vWindows.rbegin(); tmp_it != g_vWindows.rend(); ++tmp_it) {
    if (!(*tmp_it)->destroyed) return tmp_it->get();
  }
  return nullptr;
}

// Only WM_ACTIVATE changes state. E.g. WA_INACTIVE with the minimized flag sets minimized, counts
// it if new and clears active; a plain WA_INACTIVE leaves minimized as it was, and an active state
// clears it.
void NoteDelivered(HWND fp_hWnd, std::uint32_t fp_uMsg, WPARAM fp_wParam) {
  if (fp_uMsg != WM_ACTIVATE) return;
  Window* tmp_pWin = LiveWindow(fp_hWnd);
  if (tmp_pWin == nullptr) return;
  WPARAM tmp_uState = fp_wParam & 0xFFFF;
  bool tmp_bMinimized = ((fp_wParam >> 16) & 0xFFFF) != 0;
  if (tmp_bMinimized) {
    if (!tmp_pWin->minimized) ++tmp_pWin->minimizeCount;
    tmp_pWin->minimized = true;
  } else if (tmp_uState != WA_INACTIVE) {
    tmp_pWin->minimized = false;
  }
  tmp_pWin->active = tmp_uState != WA_INACTIVE && !tmp_bMinimized;
}

// Runs only on the real back end with SDL's video up. During a replay the events are still taken
// from SDL's queue but thrown away, so the window system cannot change a replay.
void PullSDLEvents() {
  if (GetBackend() != Backend::Real || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  bool tmp_bReplay = replay::GetMode() == replay::Mode::Replay;
  SDL_PumpEvents();
  SDL_Event tmp_aEvents[16];
  bool tmp_bCloseSeen = false;
  int tmp_iCount = 0;
  // Quit, application, display and window events are ours; everything the
  // input part reads (keys, text, mouse, ...) stays in SDL's queue.
  while ((tmp_iCount = SDL_PeepEvents(tmp_aEvents, 16, SDL_GETEVENT, SDL_QUIT,
                                      SDL_SYSWMEVENT)) > 0) {
    // The events were already removed by SDL_PeepEvents; skipping them here discards them.
    if (tmp_bReplay) continue;
    for (int i = 0; i < tmp_iCount; ++i) {
      const SDL_Event& tmp_rEvent = tmp_aEvents[i];
      if (tmp_rEvent.type == SDL_QUIT) {
        // SDL follows the last window's close request with a quit; one
        // close is enough.
        if (tmp_bCloseSeen) continue;
        // Without a live window there is nothing to close, so the quit goes straight to the queue.
        HWND tmp_hMain = MainWindow();
        if (tmp_hMain != nullptr) {
          PostSystemMessage(tmp_hMain, WM_CLOSE, 0, 0);
        } else {
          PostSystemMessage(nullptr, WM_QUIT, 0, 0);
        }
        continue;
      }
      if (tmp_rEvent.type != SDL_WINDOWEVENT) continue;
      Window* tmp_pWin = WindowOfSDL(tmp_rEvent.window.windowID);
      if (tmp_pWin == nullptr) continue;
      switch (tmp_rEvent.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Focus changes become WM_ACTIVATE; the window's active and minimized flags change when
          // NoteDelivered sees the message.
          PostSystemMessage(tmp_pWin, WM_ACTIVATE, WA_ACTIVE, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          PostSystemMessage(tmp_pWin, WM_ACTIVATE, WA_INACTIVE, 0);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          PostSystemMessage(tmp_pWin, WM_ACTIVATE, WA_INACTIVE | kMinimizedFlag, 0);
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // Cleared at once, while activation is posted only when the restored window has input
          // focus.
          tmp_pWin->minimized = false;
          if ((SDL_GetWindowFlags(tmp_pWin->sdl) & SDL_WINDOW_INPUT_FOCUS) != 0) {
            PostSystemMessage(tmp_pWin, WM_ACTIVATE, WA_ACTIVE, 0);
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          // Remembered for the rest of this call, so a quit later in the same pull adds no second
          // close.
          tmp_bCloseSeen = true;
          PostSystemMessage(tmp_pWin, WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
    }
  }
  // Events nobody reads would pile up in SDL's queue: drop them (a dropped
  // file name is SDL's memory to free).
  while ((tmp_iCount = SDL_PeepEvents(tmp_aEvents, 16, SDL_GETEVENT, SDL_DROPFILE,
                                      SDL_DROPCOMPLETE)) > 0) {
    for (int i = 0; i < tmp_iCount; ++i) {
      if (tmp_aEvents[i].type == SDL_DROPFILE || tmp_aEvents[i].type == SDL_DROPTEXT) {
        // Both drop kinds carry a string SDL allocated; the other drop events carry none to free.
        SDL_free(tmp_aEvents[i].drop.file);
      }
    }
  }
  // These are discarded on every call too, so SDL's queue does not grow with events nothing reads.
  SDL_FlushEvent(SDL_CLIPBOARDUPDATE);
  SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_LASTEVENT);
}

// Only the class list is cleared; windows already made keep their own procedure.
void ForgetWindowClassesForTests() { g_vClasses.clear(); }

}  // namespace detail

}  // namespace os
