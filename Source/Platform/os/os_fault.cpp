// Processor faults turned into exceptions: handlers for SIGSEGV, SIGBUS,
// SIGFPE, SIGILL and SIGTRAP on an alternate stack map the signal to the
// original platform's fault code and throw through the translator. A fault
// that cannot be thrown (a second one inside the handler, or a handler stuck
// on a lock the faulting code held) goes to the last resort instead.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "Platform/os/os_internal.h"

namespace os {

namespace {

std::atomic<FaultTranslator> g_pTranslator{nullptr};
std::atomic<FaultLastResort> g_pLastResort{nullptr};
bool g_bHandlersInstalled = false;
thread_local bool t_bAltStackInstalled = false;

// How many fault handlers are running on this thread. The handler leaves by
// throwing, so the count drops when the exception unwinds out of it; a fault
// that finds it above 0 happened while building or throwing the exception of
// an earlier one.
thread_local int t_iHandlerDepth = 0;
// The code of the fault whose handler the watchdog guards, for the last
// resort when the watchdog fires.
std::atomic<std::uint32_t> g_uWatchedCode{0};
// Seconds east of UTC, read outside any handler (localtime_r locks and may
// allocate).
std::atomic<long> g_iUtcOffset{0};

// Bounds of the installing (main) thread's stack, read outside the handler:
// pthread_getattr_np is not async-signal-safe.
std::atomic<bool> g_bStackKnown{false};
bool g_bStackTried = false;
std::uintptr_t g_uStackLow = 0;
std::uintptr_t g_uGuardReach = 0;  // how far below the stack a fault counts as overflow
std::uintptr_t g_uPageSize = 4096;

// Large enough for the unwinder and the translator, which builds the
// exception (with its strings) on this stack after an overflow.
constexpr size_t kAltStackSize = 256 * 1024;

void CacheStackBounds() {
  if (g_bStackTried) return;
  g_bStackTried = true;
  long tmp_iPage = ::sysconf(_SC_PAGESIZE);
  if (tmp_iPage > 0) g_uPageSize = static_cast<std::uintptr_t>(tmp_iPage);
  pthread_attr_t tmp_Attr;
  if (::pthread_getattr_np(::pthread_self(), &tmp_Attr) != 0) return;
  void* tmp_pAddr = nullptr;
  size_t tmp_uSize = 0;
  size_t tmp_uGuard = 0;
  bool tmp_bOk = ::pthread_attr_getstack(&tmp_Attr, &tmp_pAddr, &tmp_uSize) == 0;
  ::pthread_attr_getguardsize(&tmp_Attr, &tmp_uGuard);
  ::pthread_attr_destroy(&tmp_Attr);
  if (!tmp_bOk) return;
  g_uStackLow = reinterpret_cast<std::uintptr_t>(tmp_pAddr);
  // The guard page(s) plus the kernel's gap below a growing stack (256
  // pages), so a large frame that jumps over the guard still counts.
  g_uGuardReach = tmp_uGuard + 256 * g_uPageSize;
  g_bStackKnown.store(true);
}

bool IsStackOverflowAddress(void* fp_pAddress) {
  if (!g_bStackKnown.load()) return false;
  std::uintptr_t tmp_uAddr = reinterpret_cast<std::uintptr_t>(fp_pAddress);
  std::uintptr_t tmp_uBelow = g_uStackLow > g_uGuardReach ? g_uStackLow - g_uGuardReach : 0;
  // A few pages above the reported low end too: the reported bounds of the
  // main thread are computed from the stack limit and are not page exact.
  return tmp_uAddr >= tmp_uBelow && tmp_uAddr < g_uStackLow + 16 * g_uPageSize;
}

void InstallAltStack() {
  if (t_bAltStackInstalled) return;
  stack_t tmp_Old;
  if (::sigaltstack(nullptr, &tmp_Old) == 0 && (tmp_Old.ss_flags & SS_DISABLE) == 0 &&
      tmp_Old.ss_size >= kAltStackSize) {
    t_bAltStackInstalled = true;
    return;
  }
  void* tmp_pStack = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (tmp_pStack == MAP_FAILED) return;
  stack_t tmp_New;
  std::memset(&tmp_New, 0, sizeof(tmp_New));
  tmp_New.ss_sp = tmp_pStack;
  tmp_New.ss_size = kAltStackSize;
  if (::sigaltstack(&tmp_New, nullptr) == 0) {
    t_bAltStackInstalled = true;  // kept for the life of the thread
  } else {
    ::munmap(tmp_pStack, kAltStackSize);
  }
}

// The watchdog of a running fault handler: SIGALRM after fp_uSeconds (0
// stops it).
void ArmWatchdog(unsigned fp_uSeconds) {
  itimerval tmp_Timer{};
  tmp_Timer.it_value.tv_sec = static_cast<time_t>(fp_uSeconds);
  ::setitimer(ITIMER_REAL, &tmp_Timer, nullptr);
}

[[noreturn]] void RunLastResort(std::uint32_t fp_uCode) {
  ArmWatchdog(0);
  FaultLastResort tmp_pLastResort = g_pLastResort.load();
  if (tmp_pLastResort != nullptr) tmp_pLastResort(fp_uCode);
  ::_exit(1);
}

// SIGALRM from the watchdog: a fault handler did not get its exception built
// in time. Whatever it waits for (typically the allocator's lock, held by the
// code that faulted) will not come, so the record is written from here.
void WatchdogHandler(int /*fp_iSignal*/) { RunLastResort(g_uWatchedCode.load()); }

// Leaves the handler's bookkeeping as it was when the exception unwinds out
// of the handler: the exception is built by then.
struct SHandlerScope {
  explicit SHandlerScope(std::uint32_t fp_uCode) {
    ++t_iHandlerDepth;
    g_uWatchedCode.store(fp_uCode);
    ArmWatchdog(kFaultWatchdogSeconds);
  }
  ~SHandlerScope() {
    ArmWatchdog(0);
    --t_iHandlerDepth;
  }
  SHandlerScope(const SHandlerScope&) = delete;
  SHandlerScope& operator=(const SHandlerScope&) = delete;
};

// Runs on the alternate stack. Throwing out of it works because the faulting
// code is built with -fnon-call-exceptions and the unwinder knows the signal
// frame; SA_NODEFER leaves the signal unblocked, so the next fault after the
// catch is handled too, and so is a fault inside this handler, which must not
// try to throw again.
void FaultHandler(int fp_iSignal, siginfo_t* fp_pInfo, void* /*fp_pContext*/) {
  FaultInfo tmp_Info{fp_iSignal, fp_pInfo->si_code, fp_pInfo->si_addr};
  std::uint32_t tmp_uCode = FaultCodeForSignal(fp_iSignal, fp_pInfo->si_code, fp_pInfo->si_addr);
  if (t_iHandlerDepth > 0 && g_pLastResort.load() != nullptr) RunLastResort(tmp_uCode);
  SHandlerScope tmp_Scope(tmp_uCode);
  if (tmp_uCode == 0) throw UnknownFault{0, fp_iSignal};
  FaultTranslator tmp_pTranslator = g_pTranslator.load();
  if (tmp_pTranslator != nullptr) tmp_pTranslator(tmp_uCode, &tmp_Info);
  throw UnknownFault{tmp_uCode, fp_iSignal};
}

void CacheUtcOffset() {
  time_t tmp_Now = ::time(nullptr);
  tm tmp_Local{};
  if (::localtime_r(&tmp_Now, &tmp_Local) != nullptr) g_iUtcOffset.store(tmp_Local.tm_gmtoff);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays(long fp_iDays, int* fp_pYear, int* fp_pMonth, int* fp_pDay) {
  fp_iDays += 719468;
  const long tmp_iEra = (fp_iDays >= 0 ? fp_iDays : fp_iDays - 146096) / 146097;
  const long tmp_iDayOfEra = fp_iDays - tmp_iEra * 146097;
  const long tmp_iYearOfEra =
      (tmp_iDayOfEra - tmp_iDayOfEra / 1460 + tmp_iDayOfEra / 36524 - tmp_iDayOfEra / 146096) / 365;
  const long tmp_iDayOfYear = tmp_iDayOfEra - (365 * tmp_iYearOfEra + tmp_iYearOfEra / 4 - tmp_iYearOfEra / 100);
  const long tmp_iMonthIndex = (5 * tmp_iDayOfYear + 2) / 153;
  *fp_pDay = static_cast<int>(tmp_iDayOfYear - (153 * tmp_iMonthIndex + 2) / 5 + 1);
  *fp_pMonth = static_cast<int>(tmp_iMonthIndex < 10 ? tmp_iMonthIndex + 3 : tmp_iMonthIndex - 9);
  *fp_pYear = static_cast<int>(tmp_iYearOfEra + tmp_iEra * 400 + (*fp_pMonth <= 2 ? 1 : 0));
}

}  // namespace

void SetFaultTranslator(FaultTranslator fp_pTranslator) {
  detail::EnsureInit();
  g_pTranslator.store(fp_pTranslator);
  CacheStackBounds();
  InstallAltStack();
  CacheUtcOffset();
  if (g_bHandlersInstalled) return;
  g_bHandlersInstalled = true;
  struct sigaction tmp_Action;
  std::memset(&tmp_Action, 0, sizeof(tmp_Action));
  tmp_Action.sa_sigaction = &FaultHandler;
  sigemptyset(&tmp_Action.sa_mask);
  tmp_Action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  for (int tmp_iSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP}) {
    ::sigaction(tmp_iSignal, &tmp_Action, nullptr);
  }
  struct sigaction tmp_Watchdog;
  std::memset(&tmp_Watchdog, 0, sizeof(tmp_Watchdog));
  tmp_Watchdog.sa_handler = &WatchdogHandler;
  sigemptyset(&tmp_Watchdog.sa_mask);
  ::sigaction(SIGALRM, &tmp_Watchdog, nullptr);
}

void SetFaultLastResort(FaultLastResort fp_pLastResort) { g_pLastResort.store(fp_pLastResort); }

int SafeOpenForAppend(const char* fp_pszPath) {
  return ::open(fp_pszPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

void SafeWrite(int fp_iFile, const char* fp_pData, std::size_t fp_uSize) {
  if (fp_iFile < 0) return;
  while (fp_uSize > 0) {
    const ssize_t tmp_iWritten = ::write(fp_iFile, fp_pData, fp_uSize);
    if (tmp_iWritten < 0 && errno == EINTR) continue;
    if (tmp_iWritten <= 0) return;
    fp_pData += tmp_iWritten;
    fp_uSize -= static_cast<std::size_t>(tmp_iWritten);
  }
}

void SafeClose(int fp_iFile) {
  if (fp_iFile >= 0) ::close(fp_iFile);
}

void SafeLocalTime(SYSTEMTIME* fp_pTime) {
  timespec tmp_Now{};
  ::clock_gettime(CLOCK_REALTIME, &tmp_Now);
  const long tmp_iSeconds = static_cast<long>(tmp_Now.tv_sec) + g_iUtcOffset.load();
  long tmp_iDays = tmp_iSeconds / 86400;
  long tmp_iOfDay = tmp_iSeconds % 86400;
  if (tmp_iOfDay < 0) {
    tmp_iOfDay += 86400;
    --tmp_iDays;
  }
  SYSTEMTIME tmp_Time{};
  CivilFromDays(tmp_iDays, &tmp_Time.wYear, &tmp_Time.wMonth, &tmp_Time.wDay);
  tmp_Time.wDayOfWeek = static_cast<int>(((tmp_iDays % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  tmp_Time.wHour = static_cast<int>(tmp_iOfDay / 3600);
  tmp_Time.wMinute = static_cast<int>(tmp_iOfDay / 60 % 60);
  tmp_Time.wSecond = static_cast<int>(tmp_iOfDay % 60);
  tmp_Time.wMilliseconds = static_cast<int>(tmp_Now.tv_nsec / 1000000);
  *fp_pTime = tmp_Time;
}

void SafeStopFaultWatchdog() { ArmWatchdog(0); }

void SafeExit(int fp_iStatus) { ::_exit(fp_iStatus); }

long SafeThreadId() { return static_cast<long>(::syscall(SYS_gettid)); }

void SafeWaitForever() {
  for (;;) ::pause();
}

std::uint32_t FaultCodeForSignal(int fp_iSignal, int fp_iSignalCode, void* fp_pAddress) {
  // Sent by a process (kill, raise, sigqueue, tgkill): not a processor fault.
  if (fp_iSignalCode <= 0) return 0;
  switch (fp_iSignal) {
    case SIGSEGV:
      CacheStackBounds();
      return IsStackOverflowAddress(fp_pAddress) ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS:
      return fp_iSignalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGFPE:
      switch (fp_iSignalCode) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        case FPE_FLTINV: return 0xC0000090u;
        case FPE_FLTSUB: return 0xC000008Cu;
        default: return 0xC0000090u;
      }
    case SIGILL:
      return (fp_iSignalCode == ILL_PRVOPC || fp_iSignalCode == ILL_PRVREG) ? 0xC0000096u
                                                                           : 0xC000001Du;
    case SIGTRAP:
      return fp_iSignalCode == TRAP_TRACE ? 0x80000004u : 0x80000003u;
    default:
      return 0;
  }
}

}  // namespace os
