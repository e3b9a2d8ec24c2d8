// The per-frame rule, checked over the real game loop: the shipped game runs
// in this process (headless: recording device, replayed input and clock, the
// real mixer on SDL's dummy output) with a board in play, the music playing,
// the cursor moving, clicks that change nothing and the help window sliding in
// and out; over a few hundred steady frames it must allocate nothing on the
// heap, write nothing to its log and open no file. The counts are exact.
//
// This executable replaces the global allocation functions and the C
// library's file-opening functions with counting ones that forward to the
// real ones. Both are off until the counted frames start.

// The replacements below define the functions that fortified headers would
// turn into inline wrappers.
#undef _FORTIFY_SOURCE

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

#include "Platform/audio/audio.h"
#include "Platform/audio/audio_manual.h"
#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "Platform/os/os_replay.h"
#include "cgame_element.h"
#include "cmorvane.h"
#include "gameinit_routine.h"
#include "m2dgui_cmorvanegui.h"
#include "m2dgui_stdclass_window.h"
#include "mrv_window.h"
#include "replaykit.h"
#include "test_support.h"

// {==== Counters ==============================================================
// What happened while counting: how many allocations and opens, and the first
// few of each in detail (size and call stack; function and path), kept in
// fixed arrays so that recording never allocates or opens anything itself.
namespace {

std::atomic<bool> g_bCounting{false};

constexpr int kKept = 4;
constexpr int kStackDepth = 10;

struct SAllocation {
  std::size_t size = 0;
  int depth = 0;
  void* stack[kStackDepth] = {};
};
std::atomic<long> g_lAllocations{0};
SAllocation g_aAllocations[kKept];

struct SOpen {
  const char* function = "";
  char path[160] = {};
};
std::atomic<long> g_lOpens{0};
SOpen g_aOpens[kKept];

void CountAllocation(std::size_t fp_uSize) {
  if (!g_bCounting.load(std::memory_order_relaxed)) return;
  const long tmp_lIndex = g_lAllocations.fetch_add(1, std::memory_order_relaxed);
  if (tmp_lIndex >= kKept) return;
  SAllocation& tmp_rKept = g_aAllocations[tmp_lIndex];
  tmp_rKept.size = fp_uSize;
  tmp_rKept.depth = backtrace(tmp_rKept.stack, kStackDepth);
}

void CountOpen(const char* fp_pszFunction, const char* fp_pszPath) {
  if (!g_bCounting.load(std::memory_order_relaxed)) return;
  const long tmp_lIndex = g_lOpens.fetch_add(1, std::memory_order_relaxed);
  if (tmp_lIndex >= kKept) return;
  SOpen& tmp_rKept = g_aOpens[tmp_lIndex];
  tmp_rKept.function = fp_pszFunction;
  std::snprintf(tmp_rKept.path, sizeof(tmp_rKept.path), "%s", fp_pszPath != nullptr ? fp_pszPath : "(null)");
}

// The next definition of a C library function after this executable's own.
template <typename F>
F Next(const char* fp_pszName) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, fp_pszName));
}

}  // namespace
// }====

// {==== Allocation functions ==================================================
// Every form forwards to malloc/aligned_alloc and free, so each pair stays
// matched whoever frees (the sanitizers' allocator sees malloc and free). g++
// sees the inlined new of this file paired with these deletes and warns about
// a mismatch that is not one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t fp_uSize) {
  CountAllocation(fp_uSize);
  if (void* p = std::malloc(fp_uSize != 0 ? fp_uSize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t fp_uSize) {
  CountAllocation(fp_uSize);
  if (void* p = std::malloc(fp_uSize != 0 ? fp_uSize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t fp_uSize, const std::nothrow_t&) noexcept {
  CountAllocation(fp_uSize);
  return std::malloc(fp_uSize != 0 ? fp_uSize : 1);
}
void* operator new[](std::size_t fp_uSize, const std::nothrow_t&) noexcept {
  CountAllocation(fp_uSize);
  return std::malloc(fp_uSize != 0 ? fp_uSize : 1);
}
void* operator new(std::size_t fp_uSize, std::align_val_t fp_eAlign) {
  CountAllocation(fp_uSize);
  const std::size_t tmp_uAlign = static_cast<std::size_t>(fp_eAlign);
  const std::size_t tmp_uSize = (fp_uSize + tmp_uAlign - 1) / tmp_uAlign * tmp_uAlign;
  if (void* p = std::aligned_alloc(tmp_uAlign, tmp_uSize != 0 ? tmp_uSize : tmp_uAlign)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t fp_uSize, std::align_val_t fp_eAlign) { return operator new(fp_uSize, fp_eAlign); }
void operator delete(void* fp_p) noexcept { std::free(fp_p); }
void operator delete[](void* fp_p) noexcept { std::free(fp_p); }
void operator delete(void* fp_p, std::size_t) noexcept { std::free(fp_p); }
void operator delete[](void* fp_p, std::size_t) noexcept { std::free(fp_p); }
void operator delete(void* fp_p, const std::nothrow_t&) noexcept { std::free(fp_p); }
void operator delete[](void* fp_p, const std::nothrow_t&) noexcept { std::free(fp_p); }
void operator delete(void* fp_p, std::align_val_t) noexcept { std::free(fp_p); }
void operator delete[](void* fp_p, std::align_val_t) noexcept { std::free(fp_p); }
void operator delete(void* fp_p, std::size_t, std::align_val_t) noexcept { std::free(fp_p); }
void operator delete[](void* fp_p, std::size_t, std::align_val_t) noexcept { std::free(fp_p); }
// }====

// {==== File-opening functions ================================================
// The C library's entry points for opening a file, the fortified ones
// included; each counts, then calls the definition it hides.
namespace {

bool TakesMode(int fp_iFlags) { return (fp_iFlags & O_CREAT) != 0 || (fp_iFlags & O_TMPFILE) == O_TMPFILE; }

}  // namespace

extern "C" {

int open(const char* fp_pszPath, int fp_iFlags, ...) {
  static const auto s_pNext = Next<int (*)(const char*, int, ...)>("open");
  CountOpen("open", fp_pszPath);
  mode_t tmp_uMode = 0;
  if (TakesMode(fp_iFlags)) {
    va_list tmp_Args;
    va_start(tmp_Args, fp_iFlags);
    tmp_uMode = va_arg(tmp_Args, mode_t);
    va_end(tmp_Args);
  }
  return s_pNext(fp_pszPath, fp_iFlags, tmp_uMode);
}

int open64(const char* fp_pszPath, int fp_iFlags, ...) {
  static const auto s_pNext = Next<int (*)(const char*, int, ...)>("open64");
  CountOpen("open64", fp_pszPath);
  mode_t tmp_uMode = 0;
  if (TakesMode(fp_iFlags)) {
    va_list tmp_Args;
    va_start(tmp_Args, fp_iFlags);
    tmp_uMode = va_arg(tmp_Args, mode_t);
    va_end(tmp_Args);
  }
  return s_pNext(fp_pszPath, fp_iFlags, tmp_uMode);
}

int openat(int fp_iDirFd, const char* fp_pszPath, int fp_iFlags, ...) {
  static const auto s_pNext = Next<int (*)(int, const char*, int, ...)>("openat");
  CountOpen("openat", fp_pszPath);
  mode_t tmp_uMode = 0;
  if (TakesMode(fp_iFlags)) {
    va_list tmp_Args;
    va_start(tmp_Args, fp_iFlags);
    tmp_uMode = va_arg(tmp_Args, mode_t);
    va_end(tmp_Args);
  }
  return s_pNext(fp_iDirFd, fp_pszPath, fp_iFlags, tmp_uMode);
}

int openat64(int fp_iDirFd, const char* fp_pszPath, int fp_iFlags, ...) {
  static const auto s_pNext = Next<int (*)(int, const char*, int, ...)>("openat64");
  CountOpen("openat64", fp_pszPath);
  mode_t tmp_uMode = 0;
  if (TakesMode(fp_iFlags)) {
    va_list tmp_Args;
    va_start(tmp_Args, fp_iFlags);
    tmp_uMode = va_arg(tmp_Args, mode_t);
    va_end(tmp_Args);
  }
  return s_pNext(fp_iDirFd, fp_pszPath, fp_iFlags, tmp_uMode);
}

int __open_2(const char* fp_pszPath, int fp_iFlags) {
  static const auto s_pNext = Next<int (*)(const char*, int)>("__open_2");
  CountOpen("__open_2", fp_pszPath);
  return s_pNext(fp_pszPath, fp_iFlags);
}

int __open64_2(const char* fp_pszPath, int fp_iFlags) {
  static const auto s_pNext = Next<int (*)(const char*, int)>("__open64_2");
  CountOpen("__open64_2", fp_pszPath);
  return s_pNext(fp_pszPath, fp_iFlags);
}

int __openat_2(int fp_iDirFd, const char* fp_pszPath, int fp_iFlags) {
  static const auto s_pNext = Next<int (*)(int, const char*, int)>("__openat_2");
  CountOpen("__openat_2", fp_pszPath);
  return s_pNext(fp_iDirFd, fp_pszPath, fp_iFlags);
}

FILE* fopen(const char* fp_pszPath, const char* fp_pszMode) {
  static const auto s_pNext = Next<FILE* (*)(const char*, const char*)>("fopen");
  CountOpen("fopen", fp_pszPath);
  return s_pNext(fp_pszPath, fp_pszMode);
}

FILE* fopen64(const char* fp_pszPath, const char* fp_pszMode) {
  static const auto s_pNext = Next<FILE* (*)(const char*, const char*)>("fopen64");
  CountOpen("fopen64", fp_pszPath);
  return s_pNext(fp_pszPath, fp_pszMode);
}

}  // extern "C"
// }====

namespace {

namespace fs = std::filesystem;

using replaykit::Board;
using replaykit::BoardDealer;
using replaykit::BoardGeometry;
using replaykit::Point;
using replaykit::ReplayWriter;

// {==== The session ===========================================================

constexpr std::uint32_t kFrameMs = 10;
constexpr unsigned kSeed = 4242;
using namespace replaykit::shipped;

// Spots where a click does nothing: the main window's title, the help
// dialog's title and its dimmed surround.
constexpr Point kMainTitle{684, 88}, kHelpTitle{400, 132}, kHelpDim{60, 560};

// Before the first click the main window settles; the help dialog slides in
// for 0.2 s and takes clicks once shown.
constexpr long kSettleFrames = 20;
constexpr long kDialogFrames = 30;

constexpr int kWarmUpRounds = 2;
constexpr int kCountedRounds = 3;

// Builds the session with the cursor somewhere new in every frame but a
// click's release, and counts those releases: the test knows how often the
// cursor must have moved.
class CSession {
 public:
  CSession() : w(kFrameMs, kSeed) {}

  // In equal steps from where the cursor is to p, arriving in the last frame.
  void Glide(Point p, int fp_iFrames) {
    const Point tmp_From = at;
    for (int f = 1; f <= fp_iFrames; ++f)
      Move({tmp_From.x + (p.x - tmp_From.x) * f / fp_iFrames, tmp_From.y + (p.y - tmp_From.y) * f / fp_iFrames});
  }
  // Wobbling around p.
  void Hover(Point p, int fp_iFrames) {
    for (int i = 0; i < fp_iFrames; ++i) Move({p.x + (i % 2 == 0 ? 1 : -1), p.y + (i % 3) - 1});
  }
  // Glides to beside p, then presses on p and releases there.
  void Click(Point p, int fp_iFrames) {
    Glide({p.x + 3, p.y + 3}, fp_iFrames);
    w.Click(p);
    at = p;
    ++stillFrames;
  }

  // One round of steady play: clicks on two tiles out of turn and on
  // nothing, the cursor over the buttons (their tips), then the help window
  // opened, clicked where nothing is, and closed again.
  void Round(Point tmp_Last, Point tmp_Middle) {
    Click(tmp_Last, 12);
    Click(tmp_Middle, 8);
    Click(kMainTitle, 12);
    Glide(kStart, 10);
    Hover(kStart, 20);
    Glide(kHelp, 6);
    Hover(kHelp, 10);
    Click(kHelp, 2);
    Hover(kHelpTitle, kDialogFrames);
    Click(kHelpTitle, 4);
    Click(kHelpDim, 8);
    Click(kHelpOk, 10);
    Glide(tmp_Middle, 30);
  }

  ReplayWriter w;
  long stillFrames = 0;

 private:
  void Move(Point p) {
    w.MoveTo(p);
    at = p;
  }

  Point at{400, 300};
};

// }====

// {==== The game, in this process ============================================

// What the counted frames saw of the game, gathered with counting paused.
struct SObserved {
  long countFrom = 0;  // counting starts after this frame...
  long countTo = 0;    // ...and stops after this one
  long frames = 0;
  long playingFrames = 0;
  long dialogFrames = 0;
  long helpFrames[5] = {};  // by window state: hidden, showing, hiding, shown
  long helpChanges = 0;
  long tipFrames = 0;
  long musicPlayingFrames = 0;
  long cursorMoves = 0;
  long tilesHit = 0;  // the next tile's number minus one, at the last counted frame
  long logSizeBefore = -1;
  long logSizeAfter = -1;
  std::string logWritten;  // what the counted frames wrote, up to a page
  bool lastHelpHidden = true;
  float lastCursorX = -1.0f;
  float lastCursorY = -1.0f;
};
SObserved g_Observed;

long FileSize(const char* fp_pszPath) {
  struct stat tmp_Stat {};
  return ::stat(fp_pszPath, &tmp_Stat) == 0 ? static_cast<long>(tmp_Stat.st_size) : -1;
}

std::int32_t HelpWindowState() {
  const auto* tmp_pWindow =
      dynamic_cast<const CGUIWindow*>(g_pGUI->GetElement(g_pGUI->GetElementID("WND_DTP_HELP")));
  return tmp_pWindow != nullptr ? tmp_pWindow->windowState : 0;
}

void Observe() {
  SObserved& o = g_Observed;
  ++o.frames;
  if (gameState == GAMESTATE_PLAYING) ++o.playingFrames;
  if (gameState == GAMESTATE_DIALOG) ++o.dialogFrames;
  const std::int32_t tmp_iHelp = HelpWindowState();
  if (tmp_iHelp >= GUIWINDOW_HIDDEN && tmp_iHelp <= GUIWINDOW_SHOWN) ++o.helpFrames[tmp_iHelp];
  if ((tmp_iHelp == GUIWINDOW_HIDDEN) != o.lastHelpHidden) ++o.helpChanges;
  o.lastHelpHidden = tmp_iHelp == GUIWINDOW_HIDDEN;
  if (g_pGUI->GetCurTip() != -1) ++o.tipFrames;
  if (g_pM2D->SFX_MusicGetStatus() == audio::BASS_ACTIVE_PLAYING) ++o.musicPlayingFrames;
  if (cursorX != o.lastCursorX || cursorY != o.lastCursorY) ++o.cursorMoves;
  o.lastCursorX = cursorX;
  o.lastCursorY = cursorY;
  o.tilesHit = nextNumber - 1;
}

// The music was started a few hundred frames ago, which may be less than one
// block of the output's thread: starting it (the player set to its first
// row) belongs to the start-up, not to the steady frames, so the count waits
// until the output's thread has taken every request made so far.
void WaitForTheOutputToTakeRequests() {
  const std::uint64_t tmp_uSeen = audio::AudioManual_BlocksMixed();
  for (int i = 0; i < 5000 && audio::AudioManual_BlocksMixed() < tmp_uSeen + 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The game's frame, with counting switched on after frame countFrom and off
// after frame countTo: the counted span covers whole turns of the main loop
// (messages, timer, input, sound, then the frame), and the checks of each
// counted frame run with counting paused.
bool CountedFrame() {
  const bool tmp_bResult = GameFrame();
  SObserved& o = g_Observed;
  const long tmp_iFrame = os::replay::CurrentFrame();
  if (tmp_iFrame == o.countFrom) {
    o.lastHelpHidden = HelpWindowState() == GUIWINDOW_HIDDEN;
    o.lastCursorX = cursorX;
    o.lastCursorY = cursorY;
    o.logSizeBefore = FileSize("gamelog.txt");
    WaitForTheOutputToTakeRequests();
    g_bCounting.store(true);
  } else if (tmp_iFrame > o.countFrom && tmp_iFrame <= o.countTo) {
    g_bCounting.store(false);
    Observe();
    if (tmp_iFrame == o.countTo) {
      o.logSizeAfter = FileSize("gamelog.txt");
      const std::string tmp_strLog = m2dtest::ReadFile("gamelog.txt");
      if (o.logSizeBefore >= 0 && tmp_strLog.size() > static_cast<size_t>(o.logSizeBefore))
        o.logWritten = tmp_strLog.substr(static_cast<size_t>(o.logSizeBefore), 2000);
    } else {
      g_bCounting.store(true);
    }
  }
  return tmp_bResult;
}

// }====

// {==== Reports ===============================================================

std::string Demangled(const char* fp_pszSymbol) {
  // backtrace_symbols gives "object(mangled+offset) [address]".
  std::string tmp_str(fp_pszSymbol);
  const size_t tmp_uOpen = tmp_str.find('(');
  const size_t tmp_uPlus = tmp_str.find('+', tmp_uOpen);
  if (tmp_uOpen == std::string::npos || tmp_uPlus == std::string::npos || tmp_uPlus == tmp_uOpen + 1)
    return tmp_str;
  const std::string tmp_strMangled = tmp_str.substr(tmp_uOpen + 1, tmp_uPlus - tmp_uOpen - 1);
  int tmp_iStatus = 0;
  char* tmp_pszName = abi::__cxa_demangle(tmp_strMangled.c_str(), nullptr, nullptr, &tmp_iStatus);
  if (tmp_iStatus != 0 || tmp_pszName == nullptr) return tmp_str;
  std::string tmp_strName(tmp_pszName);
  std::free(tmp_pszName);
  return tmp_strName;
}

std::string AllocationReport() {
  std::string tmp_str;
  const long tmp_lKept = std::min<long>(g_lAllocations.load(), kKept);
  for (long i = 0; i < tmp_lKept; ++i) {
    const SAllocation& a = g_aAllocations[i];
    tmp_str += "\n  " + std::to_string(a.size) + " bytes, from:";
    char** tmp_ppszSymbols = backtrace_symbols(a.stack, a.depth);
    // The first two entries are the counter and the operator itself.
    for (int f = 2; tmp_ppszSymbols != nullptr && f < a.depth; ++f)
      tmp_str += "\n    " + Demangled(tmp_ppszSymbols[f]);
    std::free(tmp_ppszSymbols);
  }
  return tmp_str;
}

std::string OpenReport() {
  std::string tmp_str;
  const long tmp_lKept = std::min<long>(g_lOpens.load(), kKept);
  for (long i = 0; i < tmp_lKept; ++i)
    tmp_str += std::string("\n  ") + g_aOpens[i].function + " \"" + g_aOpens[i].path + "\"";
  return tmp_str;
}

// }====

// Two tiles out of turn on the part of the board that lies on the back
// buffer left of the main window's buttons (columns and rows 0 to 5): the
// highest number there and the one nearest the middle of the count.
struct STargets {
  Point last;
  Point middle;
};
STargets OutOfTurnTiles(const Board& fp_rBoard) {
  int tmp_iLast = 0, tmp_iMiddle = 0;
  const int tmp_iCount = fp_rBoard.Count();
  for (int n = 2; n <= tmp_iCount; ++n) {
    const replaykit::Cell c = fp_rBoard.Where(n);
    if (c.i > 5 || c.j > 5) continue;
    tmp_iLast = n;
    if (tmp_iMiddle == 0 || std::abs(n - tmp_iCount / 2) < std::abs(tmp_iMiddle - tmp_iCount / 2)) tmp_iMiddle = n;
  }
  return {kBoard.CellCentre(fp_rBoard.Where(tmp_iLast)), kBoard.CellCentre(fp_rBoard.Where(tmp_iMiddle))};
}

// The board's size in the game's variables file of the copied data.
void SetBoardSize(const fs::path& fp_Var, int fp_iSize) {
  std::string tmp_str = m2dtest::ReadFile(fp_Var.string());
  const std::string tmp_strOld = "<board sizex=\"5\" sizey=\"5\"/>";
  const size_t tmp_uAt = tmp_str.find(tmp_strOld);
  ASSERT_NE(tmp_uAt, std::string::npos) << tmp_str;
  const std::string tmp_strSize = std::to_string(fp_iSize);
  tmp_str.replace(tmp_uAt, tmp_strOld.size(), "<board sizex=\"" + tmp_strSize + "\" sizey=\"" + tmp_strSize + "\"/>");
  m2dtest::WriteFile(fp_Var.string(), tmp_str);
}

// The board's side: the shipped 5 x 5, and 10 x 10 (100 tiles, 192 digits,
// most of the board off the back buffer) set through the variables file.
class GameFrameTest : public m2dtest::TempDirTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    m2dtest::TempDirTest::SetUp();
    ::setenv("M2D_HEADLESS", "1", 1);
    ::unsetenv("M2D_RECORD");
    os::SelectBackendForTests(os::Backend::Headless);
    gfx::null::ResetProcessAdapter();
    ResetGameInitForTests();
    fs::copy(M2D_GAME_DATA_DIR, fs::path(Dir()) / "DATA", fs::copy_options::recursive);
    fs::remove(fs::path(Dir()) / "DATA" / "vths.dat");
    if (GetParam() != kSize) SetBoardSize(fs::path(Dir()) / "DATA" / "vantrel.var", GetParam());
    // The first backtrace loads the unwinder; it must not happen while counting.
    void* tmp_apStack[2];
    backtrace(tmp_apStack, 2);
  }
};

}  // namespace

TEST_P(GameFrameTest, ASteadyFrameAllocatesNothingLogsNothingAndOpensNoFile) {
  CSession s;
  BoardDealer tmp_Dealer(kSeed);
  const Board tmp_Board = tmp_Dealer.Deal(GetParam(), GetParam());
  const STargets tmp_Targets = OutOfTurnTiles(tmp_Board);
  s.w.Wait(kSettleFrames);
  s.Click(kStart, 10);
  for (int r = 0; r < kWarmUpRounds; ++r) s.Round(tmp_Targets.last, tmp_Targets.middle);
  g_Observed = SObserved{};
  g_Observed.countFrom = s.w.Frames();
  s.stillFrames = 0;
  for (int r = 0; r < kCountedRounds; ++r) s.Round(tmp_Targets.last, tmp_Targets.middle);
  g_Observed.countTo = s.w.Frames();
  const long tmp_lStill = s.stillFrames;
  s.Hover(kMainTitle, 10);
  const std::string tmp_strReplay = Dir() + "/session.m2dreplay";
  ASSERT_TRUE(s.w.Save(tmp_strReplay));
  ::setenv("M2D_REPLAY", tmp_strReplay.c_str(), 1);

  // The game's own entry function, with the counting frame in its loop.
  UseFrameForTests(&CountedFrame);
  const bool tmp_bFatal = M2D_RunProtected(os::GetModuleHandle(), &GameMain);
  ResetGameInitForTests();
  g_bCounting.store(false);
  ASSERT_FALSE(tmp_bFatal) << m2dtest::ReadFile("gamelog.txt");

  // The counted frames were the steady state asked for: every one ran, the
  // board was in play and its clicks hit nothing, the help window slid in and
  // out once a round, a tip showed, the music played throughout and the
  // cursor moved whenever no click's release held it.
  const SObserved& o = g_Observed;
  const long tmp_lCounted = o.countTo - o.countFrom;
  ASSERT_EQ(o.frames, tmp_lCounted);
  EXPECT_GE(tmp_lCounted, 300);
  EXPECT_GT(o.playingFrames, tmp_lCounted / 2);
  EXPECT_EQ(o.tilesHit, 0);
  EXPECT_GT(o.dialogFrames, kCountedRounds * kDialogFrames);
  EXPECT_GT(o.helpFrames[GUIWINDOW_SHOWN], kCountedRounds * kDialogFrames / 2);
  EXPECT_GT(o.helpFrames[GUIWINDOW_SHOWING], 0);
  EXPECT_GT(o.helpFrames[GUIWINDOW_HIDING], 0);
  EXPECT_GT(o.tipFrames, 0);
  EXPECT_EQ(o.helpChanges, 2 * kCountedRounds);
  EXPECT_EQ(o.musicPlayingFrames, tmp_lCounted);
  EXPECT_GE(o.cursorMoves, tmp_lCounted - tmp_lStill);
  ASSERT_GT(o.logSizeBefore, 0);

  EXPECT_EQ(g_lAllocations.load(), 0) << "heap allocations in " << tmp_lCounted << " frames:"
                                      << AllocationReport();
  EXPECT_EQ(o.logSizeAfter, o.logSizeBefore) << "written to the log:\n" << o.logWritten;
  EXPECT_EQ(g_lOpens.load(), 0) << "files opened in " << tmp_lCounted << " frames:" << OpenReport();
  EXPECT_EQ(totalCount, GetParam() * GetParam());
  std::printf("[ counted  ] %ld frames (%ld playing, %ld in the help window, %ld with a tip, %ld cursor moves): "
              "%ld allocations, %ld log bytes, %ld files opened\n",
              tmp_lCounted, o.playingFrames, o.dialogFrames, o.tipFrames, o.cursorMoves, g_lAllocations.load(),
              o.logSizeAfter - o.logSizeBefore, g_lOpens.load());
}

INSTANTIATE_TEST_SUITE_P(BoardSizes, GameFrameTest, ::testing::Values(5, 10),
                         [](const ::testing::TestParamInfo<int>& fp_rInfo) {
                           return std::to_string(fp_rInfo.param) + "x" + std::to_string(fp_rInfo.param);
                         });
