// A small program on the engine that fails on purpose, so the tests can watch
// the top-level handling: m2d_crashprobe MODE, MODE one of intdiv, nullwrite,
// game, string, unknown, ok, and the failures only the last resort can
// report: dtorfault (a fault in a destructor), noexceptthrow (an engine
// exception out of a noexcept function), terminate, nestedfault (every
// allocation faults, so the fault handler's own does too) and heaplock (a
// fault inside the allocator with its lock held), and resgone (the data file
// of the resource XML_SETTINGS, tag 1, removed after the catalogue was built
// and before it is loaded). Before failing it prints the
// line of the last checkpoint on stdout.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "cmorvane.h"
#include "mrv_window.h"

static constexpr int kM2DFileID = 999;

namespace {

std::string s_strMode;
CMorvane* s_pProbeEngine = nullptr;

void ProbeCleanup() { CMorvane::LogAddLine("PROBE CLEANUP"); }

volatile int s_iZero = 0;
int* volatile s_pNull = nullptr;

// The allocator's broken states for nestedfault and heaplock.
enum EHeapMode { kHeapSound, kHeapFaults, kHeapFaultsHoldingLock };
std::atomic<int> s_iHeapMode{kHeapSound};
std::atomic<bool> s_bHeapLocked{false};

struct SFaultyDestructor {
  ~SFaultyDestructor() { *s_pNull = 2; }
};

void __attribute__((noinline)) ThrowGameError() {
  M2D_THROW(EHS_TYPE_GAME, 8, "Thrown where nothing may be thrown!");
}

void __attribute__((noinline)) ThrowInNoexcept() noexcept { ThrowGameError(); }

int __attribute__((noinline)) Fail() {
  M2D_CHECKPOINT; std::printf("checkpoint %d\n", __LINE__); std::fflush(stdout);
  if (s_strMode == "intdiv") return 100 / s_iZero;
  if (s_strMode == "nullwrite") {
    *s_pNull = 1;
    return 0;
  }
  if (s_strMode == "game") M2D_THROW(EHS_TYPE_GAME, 7, "Invalid probe request!");
  if (s_strMode == "string") throw "Error in T2DSafeArray<T, tOutOfBoundsValue>::At";
  if (s_strMode == "unknown") throw 42;
  if (s_strMode == "dtorfault") {
    SFaultyDestructor tmp_Object;
    return 0;
  }
  if (s_strMode == "noexceptthrow") ThrowInNoexcept();
  if (s_strMode == "terminate") std::terminate();
  if (s_strMode == "resgone") {
    std::remove("DATA/settings.dat");
    s_pProbeEngine->LoadResources(1);
  }
  if (s_strMode == "nestedfault") {
    s_iHeapMode = kHeapFaults;
    *s_pNull = 3;
  }
  if (s_strMode == "heaplock") {
    s_iHeapMode = kHeapFaultsHoldingLock;
    void* (*volatile tmp_pAlloc)(size_t) = &std::malloc;
    std::free(tmp_pAlloc(16));
  }
  return 0;
}

void ProbeMain(CMorvane* fp_pEngine) {
  fp_pEngine->Start("Probe", "v. 1.0");
  fp_pEngine->RegisterCallback(&ProbeCleanup, 3);
  fp_pEngine->RES_Init();
  s_pProbeEngine = fp_pEngine;
  std::printf("result %d\n", Fail());
}

}  // namespace

#ifndef M2D_SANITIZE
extern "C" void* __libc_malloc(size_t);

// The probe's malloc forwards to the C library's, except in the broken
// states: with kHeapFaults every call faults; with kHeapFaultsHoldingLock the
// first call takes the "lock" and faults, and every later one waits for the
// lock for good, as the real allocator's would after a fault inside it.
extern "C" void* malloc(size_t fp_uSize) {
  const int tmp_iMode = s_iHeapMode.load(std::memory_order_relaxed);
  if (tmp_iMode == kHeapFaults) *s_pNull = 4;
  if (tmp_iMode == kHeapFaultsHoldingLock) {
    if (s_bHeapLocked.exchange(true)) {
      for (;;) ::pause();
    }
    *s_pNull = 5;
  }
  return __libc_malloc(fp_uSize);
}
#endif

int main(int argc, char** argv) {
  s_strMode = argc > 1 ? argv[1] : "ok";
  return WinMain(os::GetModuleHandle(), nullptr, "", os::SW_SHOW, &ProbeMain);
}
