// Fuzz target: the descriptor of an XML-mode DATA folder. The input is
// DATA/res.xml beside a few small files it may name (a technique pack, an
// image, a font); the resource subsystem builds its catalogue from it, then
// every resource is loaded by tag 0.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  static bool s_bReady = false;
  if (!s_bReady) {
    s_bReady = true;
    Init();
    WriteDescriptor({});
    ContextResources();
  }
  WriteFile("DATA/res.xml", fp_pData, fp_uSize);
  RunSession(kGraphics | kScripts, 0, [](CMorvane* fp_pEngine, CMorvaneGUI*) {
    fp_pEngine->LoadResources(0);
  });
  return 0;
}
