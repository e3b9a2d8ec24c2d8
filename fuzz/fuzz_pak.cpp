// Fuzz target: a pack file. The input is the only file of DATA/ ("a.pak"),
// so the resource subsystem starts in PAK mode and reads its directory; then
// every record is loaded through the loader of its type (scrambled XML,
// images, sounds, scripts), with graphics, sound and scripts started.
#include "cmorvane_res_cres.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  static bool s_bReady = false;
  if (!s_bReady) {
    s_bReady = true;
    Init();
    WriteDescriptor({});
    std::remove("DATA/res.xml");
  }
  WriteFile("DATA/a.pak", fp_pData, fp_uSize);
  M2DPakDirectory tmp_Dir;
  if (RES_ReadPakDirectory("DATA/a.pak", &tmp_Dir)) {
    for (const M2DPakEntry& tmp_rEntry : tmp_Dir.entries) RES_PakEntryInFile(tmp_rEntry, tmp_Dir.fileSize);
  }
  RunSession(kGraphics | kSound | kScripts, 0, [](CMorvane* fp_pEngine, CMorvaneGUI*) {
    const int tmp_iCount = fp_pEngine->RES_GetManager()->GetCount();
    for (int i = 0; i < tmp_iCount && i < 64; ++i) {
      CM2DResource* tmp_pRes = fp_pEngine->RES_GetManager()->GetItem(i);
      if (tmp_pRes != nullptr) Guard([&] { fp_pEngine->LoadResource(tmp_pRes->GetID()); });
    }
  });
  return 0;
}
