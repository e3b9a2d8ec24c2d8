// Fuzz target: technique packs through the resource loader of type TECHNIQUE.
#include "fuzz_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  return m2dfuzz::RunLoaderInput("TECHNIQUE", m2dfuzz::kGraphics, fp_pData, fp_uSize);
}
