// A small X client for the window tests, so they need no other X program:
//   x11_helper wm            exit status 0 once a window manager runs (the root
//                            window names its check window), 1 before
//   x11_helper window TITLE  maps a plain 320x200 window, prints its id in
//                            decimal and keeps it until killed or closed
//   x11_helper grab FILE     writes the whole screen as a binary PPM
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns 0 only when reading _NET_SUPPORTING_WM_CHECK from the root window succeeds with type
// WINDOW and exactly one item. Any other answer gives 1, including when the property is absent and
// the type comes back as None.
int WindowManagerRuns(Display* fp_pDisplay) {
  // Passing False asks the server to create the atom if it is missing. A fresh atom simply finds
  // no property on the root window.
  const Atom tmp_Check = XInternAtom(fp_pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  Atom tmp_Type = None;
  int tmp_iFormat = 0;
  unsigned long tmp_uItems = 0, tmp_uAfter = 0;
  unsigned char* tmp_pData = nullptr;
  const int tmp_iStatus =
      XGetWindowProperty(fp_pDisplay, DefaultRootWindow(fp_pDisplay), tmp_Check, 0, 1, False, XA_WINDOW,
                         &tmp_Type, &tmp_iFormat, &tmp_uItems, &tmp_uAfter, &tmp_pData);
  const bool tmp_bFound = tmp_iStatus == Success && tmp_Type == XA_WINDOW && tmp_uItems == 1;
  // The returned buffer is freed whenever Xlib allocated one, whether or not the check matched.
  if (tmp_pData != nullptr) XFree(tmp_pData);
  return tmp_bFound ? 0 : 1;
}

// Blocks in XNextEvent for as long as the window lives. The only way out is a WM_DELETE_WINDOW
// client message, which makes it return 0.
int ShowWindow(Display* fp_pDisplay, const char* fp_pszTitle) {
  const int tmp_iScreen = DefaultScreen(fp_pDisplay);
  const Window tmp_Window =
      XCreateSimpleWindow(fp_pDisplay, RootWindow(fp_pDisplay, tmp_iScreen), 40, 40, 320, 200, 1,
                          BlackPixel(fp_pDisplay, tmp_iScreen), WhitePixel(fp_pDisplay, tmp_iScreen));
  XStoreName(fp_pDisplay, tmp_Window, fp_pszTitle);
  Atom tmp_Delete = XInternAtom(fp_pDisplay, "WM_DELETE_WINDOW", False);
  // Registering WM_DELETE_WINDOW makes a window manager's close request arrive here as a
  // ClientMessage, which ends the loop below.
  XSetWMProtocols(fp_pDisplay, tmp_Window, &tmp_Delete, 1);
  // Without StructureNotifyMask the server sends no MapNotify, so the id would never be printed.
  // Client messages arrive without any mask.
  XSelectInput(fp_pDisplay, tmp_Window, StructureNotifyMask);
  XMapRaised(fp_pDisplay, tmp_Window);
  for (;;) {
    XEvent tmp_Event;
    XNextEvent(fp_pDisplay, &tmp_Event);
    // A window that is unmapped and mapped again produces another MapNotify, and the id is printed
    // once more.
    if (tmp_Event.type == MapNotify) {
      // Mapped: the test may now give it the focus.
      std::printf("%lu\n", static_cast<unsigned long>(tmp_Window));
      std::fflush(stdout);
    } else if (tmp_Event.type == ClientMessage &&
               static_cast<Atom>(tmp_Event.xclient.data.l[0]) == tmp_Delete) {
      return 0;
    }
  }
}

// Reads the root window as one ZPixmap image and turns every pixel into three bytes, row by row
// from the top. Returns 1 if the image cannot be read, or the file cannot be opened, written or
// closed.
int GrabScreen(Display* fp_pDisplay, const char* fp_pszPath) {
  const int tmp_iScreen = DefaultScreen(fp_pDisplay);
  const int w = DisplayWidth(fp_pDisplay, tmp_iScreen);
  const int h = DisplayHeight(fp_pDisplay, tmp_iScreen);
  XImage* tmp_pImage = XGetImage(fp_pDisplay, RootWindow(fp_pDisplay, tmp_iScreen), 0, 0,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (tmp_pImage == nullptr) return 1;
  std::vector<unsigned char> tmp_vRGB;
  // One byte each for red, green and blue: an 800 x 600 screen needs 1,440,000 bytes.
  tmp_vRGB.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(tmp_pImage, x, y);
      // The shifts of 16, 8 and 0 match masks of 0xFF0000, 0xFF00 and 0xFF. With those masks,
      // pixel 0x3F7FBF becomes the bytes 0x3F, 0x7F, 0xBF.
      tmp_vRGB.push_back(static_cast<unsigned char>((p & tmp_pImage->red_mask) >> 16));
      tmp_vRGB.push_back(static_cast<unsigned char>((p & tmp_pImage->green_mask) >> 8));
      tmp_vRGB.push_back(static_cast<unsigned char>(p & tmp_pImage->blue_mask));
    }
  XDestroyImage(tmp_pImage);
  std::FILE* f = std::fopen(fp_pszPath, "wb");
  if (f == nullptr) return 1;
  // P6 header: width, height and a maximum sample of 255, followed directly by the raw bytes.
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  const bool tmp_bWritten = std::fwrite(tmp_vRGB.data(), 1, tmp_vRGB.size(), f) == tmp_vRGB.size();
  return (std::fclose(f) == 0 && tmp_bWritten) ? 0 : 1;
}

}  // namespace

// Exit status 2 for a missing or unknown mode or a wrong argument count, 3 when no display opens;
// otherwise the mode's own result.
int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* tmp_pDisplay = XOpenDisplay(nullptr);
  if (tmp_pDisplay == nullptr) return 3;
  const std::string tmp_strMode = argv[1];
  // Stays 2 when no branch below matches.
  int tmp_iResult = 2;
  if (tmp_strMode == "wm") {
    tmp_iResult = WindowManagerRuns(tmp_pDisplay);
  } else if (tmp_strMode == "window" && argc == 3) {
    tmp_iResult = ShowWindow(tmp_pDisplay, argv[2]);
  } else if (tmp_strMode == "grab" && argc == 3) {
    tmp_iResult = GrabScreen(tmp_pDisplay, argv[2]);
  }
  XCloseDisplay(tmp_pDisplay);
  return tmp_iResult;
}
