// Fuzz target: a Lua script resource calling the engine's and the GUI's
// script functions with whatever arguments it makes up. The input is the
// script; it runs in a session with every subsystem and the GUI started and
// the context resources loaded, then one GUI frame follows (actions the
// script registered may run in it).
//
// The harness limits what a script could do to the machine or to the fuzzer
// rather than to the engine: the io library and the os functions that touch
// files, processes or the exit are removed, print is silenced, a script stops
// with a Lua error after a fixed number of instructions, and Lua's own memory
// is capped (an allocation over the cap fails as Lua's out-of-memory error).
#include <lua.hpp>

#include <cstdlib>

#include "fuzz_common.h"
#include "m2dgui_cmorvanegui.h"

namespace {

constexpr long kInstructionLimit = 2000000;
constexpr long kInstructionStep = 1000;
constexpr std::size_t kMemoryCap = 64u << 20;

long g_lInstructions = 0;
std::size_t g_uLuaBytes = 0;
lua_Alloc g_pDefaultAlloc = nullptr;
void* g_pDefaultUser = nullptr;

void CountHook(lua_State* L, lua_Debug*) {
  g_lInstructions += kInstructionStep;
  if (g_lInstructions > kInstructionLimit) luaL_error(L, "fuzz: instruction limit");
}

void* CappedAlloc(void*, void* fp_pBlock, std::size_t fp_uOld, std::size_t fp_uNew) {
  const std::size_t tmp_uOld = fp_pBlock != nullptr ? fp_uOld : 0;
  if (fp_uNew > tmp_uOld && g_uLuaBytes + (fp_uNew - tmp_uOld) > kMemoryCap) return nullptr;
  void* tmp_p = g_pDefaultAlloc(g_pDefaultUser, fp_pBlock, fp_uOld, fp_uNew);
  if (tmp_p != nullptr || fp_uNew == 0) {
    g_uLuaBytes = g_uLuaBytes + fp_uNew >= tmp_uOld ? g_uLuaBytes + fp_uNew - tmp_uOld : 0;
  }
  return tmp_p;
}

const char* const kSandbox =
    "io = nil; dofile = nil; loadfile = nil; print = function() end\n"
    "os.execute = nil; os.exit = nil; os.remove = nil; os.rename = nil; os.tmpname = nil\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* fp_pData, std::size_t fp_uSize) {
  using namespace m2dfuzz;
  static bool s_bReady = false;
  if (!s_bReady) {
    s_bReady = true;
    Init();
    std::vector<SRes> tmp_vRes = ContextResources();
    tmp_vRes.push_back(SRes{"SCR_FUZZ", "SCRIPT", "fuzz.lua", 2, 0, 0, 0});
    WriteDescriptor(tmp_vRes);
    ContextResources();
  }
  WriteFile("DATA/fuzz.lua", fp_pData, fp_uSize);
  RunSession(kGraphics | kInput | kSound | kScripts | kGUI, 1,
             [](CMorvane* fp_pEngine, CMorvaneGUI* fp_pGUI) {
               lua_State* L = fp_pEngine->SCR_GetState();
               if (luaL_dostring(L, kSandbox) != 0) std::abort();
               g_lInstructions = 0;
               g_uLuaBytes = 0;
               g_pDefaultAlloc = lua_getallocf(L, &g_pDefaultUser);
               lua_setallocf(L, &CappedAlloc, nullptr);
               lua_sethook(L, &CountHook, LUA_MASKCOUNT, static_cast<int>(kInstructionStep));
               Guard([&] { fp_pEngine->LoadResource("SCR_FUZZ"); });
               Guard([&] {
                 fp_pEngine->UpdateTimer();
                 fp_pGUI->Update();
                 fp_pEngine->GFX_SceneBegin();
                 fp_pGUI->Draw();
                 fp_pEngine->GFX_SceneEnd();
               });
               // Lua frees its blocks through the default allocator again
               // when the state closes.
               lua_sethook(L, nullptr, 0, 0);
               lua_setallocf(L, g_pDefaultAlloc, g_pDefaultUser);
             });
  return 0;
}
