// Resetting the os stand-in between tests that share one process.
#include "Platform/os/os_testing.h"

#include <string>
#include <vector>

#include "Platform/os/os_internal.h"

namespace os {

void ResetForTests() {
  // A test that ended early leaves its window behind; a later test that
  // registers the same class would be refused. Its procedure still sees
  // WM_DESTROY, as it would when the process ended normally.
  std::vector<std::string> tmp_vClasses;
  while (HWND tmp_hWnd = detail::MainWindow()) {
    if (const Window* tmp_pWin = detail::FindWindow(tmp_hWnd)) {
      tmp_vClasses.push_back(tmp_pWin->className);
    }
    DestroyWindow(tmp_hWnd);
  }
  for (const std::string& tmp_strClass : tmp_vClasses) {
    UnregisterClass(tmp_strClass.c_str(), GetModuleHandle());
  }
  // Classes whose windows were destroyed earlier (or that never had one).
  detail::ForgetWindowClassesForTests();
  // The destruction above may have posted a quit: dropped with the rest.
  detail::ResetQueueForTests();
  replay::ResetForTests();
  SetTimeSourceForTests(nullptr, nullptr);
  detail::ResetCommonForTests();
}

}  // namespace os
