// The engine's screenshots read back, and the process-wide window that keeps
// the GL driver loaded.
#include "engine_gl.h"

#include <string>

#include "Platform/os/os.h"
#include "cmorvane.h"

namespace m2dtest {

SPixels Shot(CMorvane& fp_rEngine) {
  fp_rEngine.GFX_SceneMakeScreenshot();
  return ReadBMP("screenshot" + std::to_string(fp_rEngine.screenshotCounter) + ".bmp");
}

void KeepGLLoaded() {
  static const os::HWND s_hKeeper = [] {
    os::WNDCLASSEX tmp_Class{};
    tmp_Class.lpfnWndProc = &os::DefWindowProc;
    tmp_Class.hInstance = os::GetModuleHandle();
    tmp_Class.lpszClassName = "m2dtest_gl_keeper_window";
    os::RegisterClassEx(tmp_Class);
    return os::CreateWindowEx(0, "m2dtest_gl_keeper_window", "", os::WS_OVERLAPPED, 0, 0, 16, 16, nullptr, nullptr,
                              os::GetModuleHandle(), nullptr);
  }();
  ASSERT_NE(s_hKeeper, nullptr);
}

}  // namespace m2dtest
