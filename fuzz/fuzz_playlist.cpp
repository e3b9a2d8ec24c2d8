// Fuzz target: playlists through the resource loader of type PLAYLIST.
#include "fuzz_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  return m2dfuzz::RunLoaderInput("PLAYLIST", m2dfuzz::kGraphics|m2dfuzz::kSound, fp_pData, fp_uSize);
}
