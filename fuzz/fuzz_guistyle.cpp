// Fuzz target: GUI styles through the resource loader of type GUISTYLEDATA.
#include "fuzz_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  return m2dfuzz::RunLoaderInput("GUISTYLEDATA", m2dfuzz::kGraphics|m2dfuzz::kInput|m2dfuzz::kSound|m2dfuzz::kScripts|m2dfuzz::kGUI, fp_pData, fp_uSize);
}
