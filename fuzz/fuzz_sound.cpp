// Fuzz target: the sample and stream decoders (libsndfile through the audio
// library): the input is loaded as a sample decoded at load and as a stream,
// both are played and a few frames are mixed.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  InitOnce({SRes{"SND_SAMPLE", "SOUND", "fuzz.bin", 2, 0, 2, 0},
           SRes{"SND_STREAM", "SOUND", "fuzz.bin", 2, 1, 1, 1}});
  WriteFile("DATA/fuzz.bin", fp_pData, fp_uSize);
  RunSession(kGraphics | kSound, 0, [](CMorvane* fp_pEngine, CMorvaneGUI*) {
    for (const char* tmp_pszID : {"SND_SAMPLE", "SND_STREAM"}) {
      Guard([&] {
        fp_pEngine->LoadResource(tmp_pszID);
        const int tmp_iID = fp_pEngine->SFX_SoundGetIID(tmp_pszID);
        if (tmp_iID >= 0) fp_pEngine->SFX_SoundPlay(tmp_iID, 1, -1, -1, -101);
      });
    }
    Guard([] { RenderAudio(4096); });
  });
  return 0;
}
