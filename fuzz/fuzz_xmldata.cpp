// Fuzz target: the game's variables (XMLDATA) through the resource loader of type XMLDATA.
#include "fuzz_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  return m2dfuzz::RunLoaderInput("XMLDATA", m2dfuzz::kGraphics, fp_pData, fp_uSize);
}
