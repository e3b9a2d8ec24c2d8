// Fuzz target: the best-result reader of the game over DATA/vths.dat.
#include "fuzz_common.h"
#include "highscore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  m2dfuzz::Init();
  m2dfuzz::WriteFile("DATA/vths.dat", fp_pData, fp_uSize);
  m2dfuzz::Guard([] { LoadFile(); });
  return 0;
}
