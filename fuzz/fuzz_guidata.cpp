// Fuzz target: GUI screens (GUIDATA) through their resource loader, then one
// frame in which the GUI updates and draws what was loaded.
#include "fuzz_loader.h"
#include "m2dgui_cmorvanegui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  return RunLoaderInput("GUIDATA", kGraphics | kInput | kSound | kScripts | kGUI, fp_pData,
                        fp_uSize, [](CMorvane* fp_pEngine, CMorvaneGUI* fp_pGUI) {
                          Guard([&] {
                            fp_pEngine->UpdateTimer();
                            fp_pGUI->Update();
                            fp_pEngine->GFX_SceneBegin();
                            fp_pGUI->Draw();
                            fp_pEngine->GFX_SceneEnd();
                          });
                        });
}
