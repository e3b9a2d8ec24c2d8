// The resource-loader targets: the input is the file of one resource
// ("FUZZ", tag 2) of a DATA folder that also holds the context resources
// (tag 1); each input gets an engine session in which the context is loaded,
// then the input twice (a second load meets what the first one left).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "fuzz_common.h"

namespace m2dfuzz {

// fp_pszType: the resource type ID; fp_uParts: what the session starts;
// fp_fnAfter (optional) runs in the session after the loads.
inline int RunLoaderInput(const char* fp_pszType, unsigned fp_uParts, const std::uint8_t* fp_pData,
                          std::size_t fp_uSize,
                          const std::function<void(CMorvane*, CMorvaneGUI*)>& fp_fnAfter = nullptr) {
  static bool s_bReady = false;
  if (!s_bReady) {
    s_bReady = true;
    Init();
    std::vector<SRes> tmp_vRes = ContextResources();
    tmp_vRes.push_back(SRes{"FUZZ", fp_pszType, "fuzz.bin", 2, 0, 0, 0});
    WriteDescriptor(tmp_vRes);
    ContextResources();  // the descriptor emptied DATA/ first
  }
  WriteFile("DATA/fuzz.bin", fp_pData, fp_uSize);
  RunSession(fp_uParts, 1, [&](CMorvane* fp_pEngine, CMorvaneGUI* fp_pGUI) {
    Guard([&] { fp_pEngine->LoadResource("FUZZ"); });
    Guard([&] { fp_pEngine->LoadResource("FUZZ"); });
    if (fp_fnAfter) fp_fnAfter(fp_pEngine, fp_pGUI);
  });
  return 0;
}

}  // namespace m2dfuzz
