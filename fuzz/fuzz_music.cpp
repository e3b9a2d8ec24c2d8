// Fuzz target: the module loader (libopenmpt through the audio library): the
// input is loaded kept in memory and read from its file, played, and a few
// frames are mixed.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  InitOnce({SRes{"MUS_MEM", "MUSIC", "fuzz.bin", 2, 1, 0, 0},
           SRes{"MUS_FILE", "MUSIC", "fuzz.bin", 2, 0, 0, 0}});
  WriteFile("DATA/fuzz.bin", fp_pData, fp_uSize);
  RunSession(kGraphics | kSound, 0, [](CMorvane* fp_pEngine, CMorvaneGUI*) {
    for (const char* tmp_pszID : {"MUS_MEM", "MUS_FILE"}) {
      Guard([&] {
        fp_pEngine->LoadResource(tmp_pszID);
        fp_pEngine->SFX_MusicPlay(tmp_pszID, 1, 0);
        RenderAudio(4096);
      });
    }
  });
  return 0;
}
