// Fuzz target: the replay-file reader and the input records of the scripted
// devices. The input is the replay file; an engine with graphics and input
// runs its frames (messages, clock, keyboard and mouse) until it quits or 300
// frames have passed. The replay state is process-wide: it is forgotten
// after each session, and messages left in the queue are drained.
#include <cstdlib>

#include "Platform/input/scripted/input_scripted.h"
#include "Platform/os/os_replay.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  static bool s_bReady = false;
  if (!s_bReady) {
    s_bReady = true;
    Init();
    WriteDescriptor({});
  }
  WriteFile("session.txt", fp_pData, fp_uSize);
  ::setenv("M2D_REPLAY", "session.txt", 1);
  RunSession(kGraphics | kInput, 0, [](CMorvane* fp_pEngine, CMorvaneGUI*) {
    for (int i = 0; i < 300; ++i) {
      if (fp_pEngine->PumpMessages() != 0) break;
      fp_pEngine->UpdateTimer();
      fp_pEngine->INP_Update();
    }
  });
  ::unsetenv("M2D_REPLAY");
  os::replay::ResetForTests();
  input::scripted::ResetForTests();
  os::MSG tmp_Msg;
  while (os::PeekMessage(&tmp_Msg, nullptr, 0, 0, true)) {
  }
  return 0;
}
