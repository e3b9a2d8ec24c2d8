// What a frame of the shipped game costs on the main thread: the real game in
// this process, headless (recording device, replayed clock and input, the
// real mixer on SDL's dummy output), the shipped data copied to a temporary
// folder with the board set to 10 x 10 through its XML variables, a board in
// play, the main screen's GUI and the cursor gliding over the board.
//
// Per turn of the main loop (messages, timer, input, sound, then the game's
// frame: GUI update and draw, the tiles, the cursor, present) the thread's
// CPU time is read; the heap allocations of the measured frames are counted
// on every thread by replacing the allocation functions (operator new and
// the C library's malloc family). Goals: 0 allocations per frame and under
// 20 us of CPU per frame.
//
// Output: the detailed figures, then RESULT lines (see bench/run).
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "Platform/os/os_replay.h"
#include "cgame_element.h"
#include "cmorvane.h"
#include "gameinit_routine.h"
#include "mrv_window.h"
#include "replaykit.h"

// {==== Allocation counters ===================================================
// Both counters are off until the measured frames start. Not under the
// sanitizers, whose allocator must see every allocation itself.
namespace {
std::atomic<bool> g_bCounting{false};
std::atomic<long> g_lNews{0};
std::atomic<long> g_lMallocs{0};
}  // namespace

#ifndef M2D_SANITIZE
constexpr bool kCountingAllocations = true;

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t fp_uSize) {
  if (g_bCounting.load(std::memory_order_relaxed)) g_lMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(fp_uSize);
}
void* calloc(std::size_t fp_uCount, std::size_t fp_uSize) {
  if (g_bCounting.load(std::memory_order_relaxed)) g_lMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(fp_uCount, fp_uSize);
}
void* realloc(void* fp_p, std::size_t fp_uSize) {
  if (g_bCounting.load(std::memory_order_relaxed)) g_lMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(fp_p, fp_uSize);
}
void free(void* fp_p) { __libc_free(fp_p); }
}  // extern "C"

namespace {
void* CountedNew(std::size_t fp_uSize) {
  if (g_bCounting.load(std::memory_order_relaxed)) g_lNews.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(fp_uSize != 0 ? fp_uSize : 1);
}
}  // namespace

// g++ sees the inlined new of this file paired with these deletes and warns
// about a mismatch that is not one: both sides use the C library's heap.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t fp_uSize) {
  if (void* p = CountedNew(fp_uSize)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t fp_uSize) { return operator new(fp_uSize); }
void* operator new(std::size_t fp_uSize, const std::nothrow_t&) noexcept { return CountedNew(fp_uSize); }
void* operator new[](std::size_t fp_uSize, const std::nothrow_t&) noexcept { return CountedNew(fp_uSize); }
void* operator new(std::size_t fp_uSize, std::align_val_t fp_eAlign) {
  if (g_bCounting.load(std::memory_order_relaxed)) g_lNews.fetch_add(1, std::memory_order_relaxed);
  const std::size_t tmp_uAlign = static_cast<std::size_t>(fp_eAlign);
  const std::size_t tmp_uSize = (fp_uSize + tmp_uAlign - 1) / tmp_uAlign * tmp_uAlign;
  if (void* p = std::aligned_alloc(tmp_uAlign, tmp_uSize != 0 ? tmp_uSize : tmp_uAlign)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t fp_uSize, std::align_val_t fp_eAlign) { return operator new(fp_uSize, fp_eAlign); }
void operator delete(void* fp_p) noexcept { __libc_free(fp_p); }
void operator delete[](void* fp_p) noexcept { __libc_free(fp_p); }
void operator delete(void* fp_p, std::size_t) noexcept { __libc_free(fp_p); }
void operator delete[](void* fp_p, std::size_t) noexcept { __libc_free(fp_p); }
void operator delete(void* fp_p, const std::nothrow_t&) noexcept { __libc_free(fp_p); }
void operator delete[](void* fp_p, const std::nothrow_t&) noexcept { __libc_free(fp_p); }
void operator delete(void* fp_p, std::align_val_t) noexcept { __libc_free(fp_p); }
void operator delete[](void* fp_p, std::align_val_t) noexcept { __libc_free(fp_p); }
void operator delete(void* fp_p, std::size_t, std::align_val_t) noexcept { __libc_free(fp_p); }
void operator delete[](void* fp_p, std::size_t, std::align_val_t) noexcept { __libc_free(fp_p); }
#else
constexpr bool kCountingAllocations = false;
#endif
// }====

namespace {

namespace fs = std::filesystem;
using replaykit::Point;

constexpr int kBoardSize = 10;
constexpr std::uint32_t kFrameMs = 10;
constexpr unsigned kSeed = 4242;
constexpr long kSettleFrames = 20;
constexpr long kWarmUpFrames = 400;
constexpr long kMeasuredFrames = 6000;

// The part of the 10 x 10 board that lies on the back buffer left of the
// main window's buttons: columns 0 to 5, rows 0 to 5.
constexpr replaykit::BoardGeometry kBoard = replaykit::shipped::kBoard;
constexpr Point kBoardTopLeft{kBoard.x + 4, kBoard.y + 4};
constexpr Point kBoardBottomRight{kBoard.x + 6 * kBoard.cellWidth - 4, kBoard.y + 6 * kBoard.cellHeight - 4};

double ThreadCpuMicros() {
  timespec tmp_ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &tmp_ts);
  return static_cast<double>(tmp_ts.tv_sec) * 1e6 + static_cast<double>(tmp_ts.tv_nsec) * 1e-3;
}

// What the measured frames cost, filled by the frame wrapper.
struct SMeasure {
  long from = 0;  // measuring starts after this frame...
  long to = 0;    // ...and stops after this one
  double lastEnd = 0.0;
  std::vector<double> turns;   // whole turns of the main loop
  std::vector<double> frames;  // the game's frame alone
  long playingFrames = 0;
  std::uint64_t drawCalls = 0;
};
SMeasure g_Measure;

std::uint64_t DrawCalls() {
  const gfx::null::CNullDevice* tmp_pDevice = gfx::null::AsNullDevice(g_pM2D->pD3DDevice);
  return tmp_pDevice != nullptr ? tmp_pDevice->Counters().drawCalls : 0;
}

bool MeasuredFrame() {
  SMeasure& m = g_Measure;
  const long tmp_iFrame = os::replay::CurrentFrame();
  const bool tmp_bMeasured = tmp_iFrame > m.from && tmp_iFrame <= m.to;
  const double tmp_dStart = ThreadCpuMicros();
  const bool tmp_bResult = GameFrame();
  const double tmp_dEnd = ThreadCpuMicros();
  if (tmp_bMeasured) {
    // Reserved before counting: these never allocate.
    m.turns.push_back(tmp_dEnd - m.lastEnd);
    m.frames.push_back(tmp_dEnd - tmp_dStart);
    if (gameState == GAMESTATE_PLAYING) ++m.playingFrames;
  }
  if (tmp_iFrame == m.from) {
    // The recording device keeps no more events: its growing log would be
    // counted as the frame's allocations.
    gfx::null::AsNullDevice(g_pM2D->pD3DDevice)->SetRecordCapacity(0);
    m.drawCalls = DrawCalls();
    g_bCounting.store(true);
  } else if (tmp_iFrame == m.to) {
    g_bCounting.store(false);
    m.drawCalls = DrawCalls() - m.drawCalls;
  }
  m.lastEnd = ThreadCpuMicros();
  return tmp_bResult;
}

double Percentile(std::vector<double> fp_v, double fp_dShare) {
  if (fp_v.empty()) return 0.0;
  std::sort(fp_v.begin(), fp_v.end());
  const auto tmp_uIndex = static_cast<std::size_t>(fp_dShare * static_cast<double>(fp_v.size() - 1));
  return fp_v[tmp_uIndex];
}

double Mean(const std::vector<double>& fp_v) {
  double tmp_dSum = 0.0;
  for (double d : fp_v) tmp_dSum += d;
  return fp_v.empty() ? 0.0 : tmp_dSum / static_cast<double>(fp_v.size());
}

std::string ReadAll(const fs::path& fp_Path) {
  std::ifstream tmp_File(fp_Path, std::ios::binary);
  std::stringstream tmp_ss;
  tmp_ss << tmp_File.rdbuf();
  return tmp_ss.str();
}

// The shipped data with the board's size set in its variables file.
bool PrepareData(const fs::path& fp_Dir) {
  fs::copy(M2D_GAME_DATA_DIR, fp_Dir / "DATA", fs::copy_options::recursive);
  fs::remove(fp_Dir / "DATA" / "vths.dat");
  const fs::path tmp_Var = fp_Dir / "DATA" / "vantrel.var";
  std::string tmp_str = ReadAll(tmp_Var);
  const std::string tmp_strOld = "<board sizex=\"5\" sizey=\"5\"/>";
  const std::size_t tmp_uAt = tmp_str.find(tmp_strOld);
  if (tmp_uAt == std::string::npos) return false;
  const std::string tmp_strSize = std::to_string(kBoardSize);
  tmp_str.replace(tmp_uAt, tmp_strOld.size(),
                  "<board sizex=\"" + tmp_strSize + "\" sizey=\"" + tmp_strSize + "\"/>");
  std::ofstream(tmp_Var, std::ios::binary | std::ios::trunc) << tmp_str;
  return true;
}

// The session: the main window settles, Start deals the board, then the
// cursor glides around the visible part of the board without clicking.
std::string WriteReplay(const fs::path& fp_Dir) {
  replaykit::ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  w.GlideTo(replaykit::shipped::kStart, 10);
  w.Click(replaykit::shipped::kStart);
  g_Measure.from = w.Frames() + kWarmUpFrames;
  const Point tmp_aCorners[4] = {kBoardTopLeft,
                                 {kBoardBottomRight.x, kBoardTopLeft.y},
                                 kBoardBottomRight,
                                 {kBoardTopLeft.x, kBoardBottomRight.y}};
  for (int c = 0; w.Frames() < g_Measure.from + kMeasuredFrames + 10; ++c) {
    w.GlideTo(tmp_aCorners[c % 4], 37);
    w.GlideTo({(kBoardTopLeft.x + kBoardBottomRight.x) / 2 + c % 7, (kBoardTopLeft.y + kBoardBottomRight.y) / 2}, 23);
  }
  g_Measure.to = g_Measure.from + kMeasuredFrames;
  const std::string tmp_strPath = (fp_Dir / "session.m2dreplay").string();
  return w.Save(tmp_strPath) ? tmp_strPath : std::string();
}

}  // namespace

int main() {
  const fs::path tmp_OldCwd = fs::current_path();
  char tmp_szDir[] = "/tmp/m2d_bench_game_XXXXXX";
  if (::mkdtemp(tmp_szDir) == nullptr) return 1;
  const fs::path tmp_Dir = tmp_szDir;
  fs::current_path(tmp_Dir);
  int tmp_iExit = 0;
  if (!PrepareData(tmp_Dir)) {
    std::fprintf(stderr, "bench_game: the shipped vantrel.var has no 5 x 5 board line to resize\n");
    tmp_iExit = 1;
  }
  const std::string tmp_strReplay = tmp_iExit == 0 ? WriteReplay(tmp_Dir) : std::string();
  if (tmp_iExit == 0 && tmp_strReplay.empty()) tmp_iExit = 1;

  if (tmp_iExit == 0) {
    ::setenv("M2D_HEADLESS", "1", 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("M2D_RECORD");
    ::setenv("M2D_REPLAY", tmp_strReplay.c_str(), 1);
    os::SelectBackendForTests(os::Backend::Headless);
    g_Measure.turns.reserve(kMeasuredFrames + 1);
    g_Measure.frames.reserve(kMeasuredFrames + 1);
    UseFrameForTests(&MeasuredFrame);
    const bool tmp_bFatal = M2D_RunProtected(os::GetModuleHandle(), &GameMain);
    ResetGameInitForTests();
    g_bCounting.store(false);
    if (tmp_bFatal || static_cast<long>(g_Measure.turns.size()) != kMeasuredFrames) {
      std::fprintf(stderr, "bench_game: the game stopped after %zu of %ld measured frames (see %s/gamelog.txt)\n",
                   g_Measure.turns.size(), kMeasuredFrames, tmp_szDir);
      fs::current_path(tmp_OldCwd);
      return 1;
    }
  }
  fs::current_path(tmp_OldCwd);
  if (tmp_iExit != 0) return tmp_iExit;

  const SMeasure& m = g_Measure;
  const double tmp_dFrames = static_cast<double>(kMeasuredFrames);
  const double tmp_dTurn = Mean(m.turns);
  const double tmp_dNews = static_cast<double>(g_lNews.load()) / tmp_dFrames;
  const double tmp_dMallocs = static_cast<double>(g_lMallocs.load()) / tmp_dFrames;
  std::printf("game frame, %dx%d board, recording device: %ld measured frames (%ld playing), %.1f draw calls/frame\n",
              kBoardSize, kBoardSize, kMeasuredFrames, m.playingFrames,
              static_cast<double>(m.drawCalls) / tmp_dFrames);
  std::printf("  main-loop turn CPU: mean %.2f us, p50 %.2f us, p99 %.2f us\n", tmp_dTurn,
              Percentile(m.turns, 0.5), Percentile(m.turns, 0.99));
  std::printf("  game frame alone CPU: mean %.2f us, p50 %.2f us, p99 %.2f us\n", Mean(m.frames),
              Percentile(m.frames, 0.5), Percentile(m.frames, 0.99));
  if (kCountingAllocations)
    std::printf("  allocations: %ld by operator new, %ld by malloc/calloc/realloc (all threads)\n",
                g_lNews.load(), g_lMallocs.load());
  else
    std::printf("  allocations: not counted under the sanitizers\n");

  const bool tmp_bPlaying = m.playingFrames == kMeasuredFrames;
  std::printf("RESULT\tgame frame CPU, 10x10 board (recording device)\t%.2f\tus/frame\t< 20\t%s\n", tmp_dTurn,
              tmp_dTurn < 20.0 && tmp_bPlaying ? "yes" : "no");
  if (kCountingAllocations) {
    const double tmp_dAll = tmp_dNews + tmp_dMallocs;
    std::printf("RESULT\tgame frame heap allocations, 10x10 board\t%.3f\tallocs/frame\t0\t%s\n", tmp_dAll,
                g_lNews.load() + g_lMallocs.load() == 0 ? "yes" : "no");
  }
  std::error_code tmp_Error;
  fs::remove_all(tmp_Dir, tmp_Error);
  return 0;
}
