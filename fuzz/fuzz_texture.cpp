// Fuzz target: the image decoder behind the TEXTURE loader (BMP, PNG, JPEG,
// TGA, DDS, PPM/PGM), on the recording device. The input is loaded three
// times with different format slots and mipmap counts.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  InitOnce({SRes{"TEX_A", "TEXTURE", "fuzz.bin", 2, 4, 1, 0},
           SRes{"TEX_B", "TEXTURE", "fuzz.bin", 2, 0, 0, 0},
           SRes{"TEX_C", "TEXTURE", "fuzz.bin", 2, 2, 6, 1}});
  WriteFile("DATA/fuzz.bin", fp_pData, fp_uSize);
  RunSession(kGraphics, 0, [](CMorvane* fp_pEngine, CMorvaneGUI*) {
    for (const char* tmp_pszID : {"TEX_A", "TEX_B", "TEX_C"})
      Guard([&] { fp_pEngine->LoadResource(tmp_pszID); });
  });
  return 0;
}
