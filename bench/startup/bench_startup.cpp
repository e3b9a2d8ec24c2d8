// Start-up of the shipped game: the Release executable started 10 times on
// the shipped data (copied to a temporary folder) under a real X server with
// the real SDL back ends (SDL's dummy audio driver unless SDL_AUDIODRIVER
// says otherwise). A replay of a few frames makes each run end by itself; a
// preloaded probe notes when each frame is swapped to the window. Measured:
// from just before the process is created to the first swap (the main
// screen's first presented frame: the game presents nothing before its main
// loop), the whole run, and the peak resident memory (the child's
// ru_maxrss). Medians of the 10 runs. Goals: first frame under 90 ms, peak
// RSS under 57 MiB. The floor beside it: a bare SDL window with an OpenGL
// context showing one frame (startup_floor), timed the same way.
//
// Uses DISPLAY when set; otherwise starts an Xvfb of its own.
//
// Output: each run, the medians, then RESULT lines (see bench/run).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replaykit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 10;

long long MonotonicNs() {
  timespec tmp_ts{};
  clock_gettime(CLOCK_MONOTONIC, &tmp_ts);
  return static_cast<long long>(tmp_ts.tv_sec) * 1000000000LL + tmp_ts.tv_nsec;
}

std::string ReadAll(const fs::path& fp_Path) {
  std::ifstream tmp_File(fp_Path, std::ios::binary);
  std::stringstream tmp_ss;
  tmp_ss << tmp_File.rdbuf();
  return tmp_ss.str();
}

double Median(std::vector<double> fp_v) {
  if (fp_v.empty()) return 0.0;
  std::sort(fp_v.begin(), fp_v.end());
  const size_t n = fp_v.size();
  return n % 2 == 1 ? fp_v[n / 2] : (fp_v[n / 2 - 1] + fp_v[n / 2]) / 2.0;
}

// An Xvfb of our own on the display it picks; its display name, or "".
pid_t g_XvfbPid = -1;
std::string StartXvfb() {
  int tmp_aPipe[2];
  if (::pipe(tmp_aPipe) != 0) return {};
  g_XvfbPid = ::fork();
  if (g_XvfbPid == 0) {
    ::close(tmp_aPipe[0]);
    const int tmp_iNull = ::open("/dev/null", O_RDWR);
    ::dup2(tmp_iNull, 0);
    ::dup2(tmp_iNull, 2);
    const std::string tmp_strFd = std::to_string(tmp_aPipe[1]);
    ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", tmp_strFd.c_str(), "-screen", "0", "1366x768x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(tmp_aPipe[1]);
  std::string tmp_strNumber;
  char c;
  while (::read(tmp_aPipe[0], &c, 1) == 1 && c != '\n') tmp_strNumber += c;
  ::close(tmp_aPipe[0]);
  return tmp_strNumber.empty() ? std::string() : ":" + tmp_strNumber;
}

struct SRun {
  bool ok = false;
  int exitCode = -1;
  double firstFrameMs = -1.0;
  double totalMs = 0.0;
  double peakMiB = 0.0;
};

SRun RunOnce(const fs::path& fp_Dir, const std::string& fp_strReplay, const std::string& fp_strDisplay,
             const char* fp_pszExe = M2D_GAME_EXE) {
  SRun r;
  const fs::path tmp_Log = fp_Dir / "presents.txt";
  fs::remove(tmp_Log);
  fs::remove(fp_Dir / "gamelog.txt");
  fs::remove(fp_Dir / "ehslog.txt");
  fs::remove(fp_Dir / "DATA" / "vths.dat");
  const long long tmp_llStart = MonotonicNs();
  const pid_t tmp_Pid = ::fork();
  if (tmp_Pid == 0) {
    if (::chdir(fp_Dir.c_str()) != 0) ::_exit(126);
    const int tmp_iOut = ::open("game.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(tmp_iOut, 1);
    ::dup2(tmp_iOut, 2);
    ::setenv("DISPLAY", fp_strDisplay.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("M2D_HEADLESS");
    ::unsetenv("M2D_RECORD");
    ::setenv("M2D_REPLAY", fp_strReplay.c_str(), 1);
    ::setenv("M2D_BENCH_PRESENT_LOG", tmp_Log.c_str(), 1);
    ::setenv("LD_PRELOAD", M2D_PRESENT_PROBE, 1);
    ::execl(fp_pszExe, fp_pszExe, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int tmp_iStatus = 0;
  rusage tmp_Usage{};
  if (::wait4(tmp_Pid, &tmp_iStatus, 0, &tmp_Usage) != tmp_Pid) return r;
  r.totalMs = static_cast<double>(MonotonicNs() - tmp_llStart) / 1e6;
  r.exitCode = WIFEXITED(tmp_iStatus) ? WEXITSTATUS(tmp_iStatus) : -1;
  r.peakMiB = static_cast<double>(tmp_Usage.ru_maxrss) / 1024.0;
  std::istringstream tmp_Presents(ReadAll(tmp_Log));
  long long tmp_llFirst = 0;
  if (tmp_Presents >> tmp_llFirst) r.firstFrameMs = static_cast<double>(tmp_llFirst - tmp_llStart) / 1e6;
  r.ok = r.exitCode == 0 && r.firstFrameMs > 0.0;
  return r;
}

}  // namespace

int main() {
  std::string tmp_strDisplay = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  if (tmp_strDisplay.empty()) tmp_strDisplay = StartXvfb();
  if (tmp_strDisplay.empty()) {
    std::fprintf(stderr, "bench_startup: no display and no Xvfb: skipped\n");
    return 0;
  }
  char tmp_szDir[] = "/tmp/m2d_bench_startup_XXXXXX";
  if (::mkdtemp(tmp_szDir) == nullptr) return 1;
  const fs::path tmp_Dir = tmp_szDir;
  fs::copy(M2D_GAME_DATA_DIR, tmp_Dir / "DATA", fs::copy_options::recursive);
  // Five frames, then the end of the replay quits the game.
  replaykit::ReplayWriter w(16, 1234);
  w.Wait(5);
  const std::string tmp_strReplay = (tmp_Dir / "quit.m2dreplay").string();
  if (!w.Save(tmp_strReplay)) return 1;

  // One run to warm the file cache and the X server, not counted.
  RunOnce(tmp_Dir, tmp_strReplay, tmp_strDisplay);
  std::vector<double> tmp_vFirst, tmp_vTotal, tmp_vPeak;
  int tmp_iFailed = 0;
  for (int i = 0; i < kRuns; ++i) {
    const SRun r = RunOnce(tmp_Dir, tmp_strReplay, tmp_strDisplay);
    std::printf("run %2d: first frame %.1f ms, whole run %.1f ms, peak RSS %.1f MiB, exit %d\n", i + 1,
                r.firstFrameMs, r.totalMs, r.peakMiB, r.exitCode);
    if (!r.ok) {
      ++tmp_iFailed;
      continue;
    }
    tmp_vFirst.push_back(r.firstFrameMs);
    tmp_vTotal.push_back(r.totalMs);
    tmp_vPeak.push_back(r.peakMiB);
  }
  // The floor, timed the same way: no engine, one frame.
  std::vector<double> tmp_vFloorFirst, tmp_vFloorPeak;
  RunOnce(tmp_Dir, tmp_strReplay, tmp_strDisplay, M2D_FLOOR_EXE);
  for (int i = 0; i < kRuns; ++i) {
    const SRun r = RunOnce(tmp_Dir, tmp_strReplay, tmp_strDisplay, M2D_FLOOR_EXE);
    if (!r.ok) continue;
    tmp_vFloorFirst.push_back(r.firstFrameMs);
    tmp_vFloorPeak.push_back(r.peakMiB);
  }
  if (g_XvfbPid > 0) {
    ::kill(g_XvfbPid, SIGTERM);
    ::waitpid(g_XvfbPid, nullptr, 0);
  }
  if (tmp_iFailed != 0) {
    std::printf("%d runs failed; the last one's output:\n%s\n", tmp_iFailed, ReadAll(tmp_Dir / "game.out").c_str());
  } else {
    std::error_code tmp_Error;
    fs::remove_all(tmp_Dir, tmp_Error);
  }
  if (tmp_vFirst.empty()) return 1;
  const double tmp_dFirst = Median(tmp_vFirst), tmp_dPeak = Median(tmp_vPeak);
  std::printf("medians of %zu runs: first frame %.1f ms, whole run %.1f ms, peak RSS %.1f MiB\n", tmp_vFirst.size(),
              tmp_dFirst, Median(tmp_vTotal), tmp_dPeak);
  std::printf("RESULT\tstart-up to first presented frame (Xvfb, median of %d)\t%.1f\tms\t< 90\t%s\n", kRuns, tmp_dFirst,
              tmp_dFirst < 90.0 && tmp_iFailed == 0 ? "yes" : "no");
  std::printf("RESULT\tpeak resident memory of the game (Xvfb, median of %d)\t%.1f\tMiB\t< 57\t%s\n", kRuns, tmp_dPeak,
              tmp_dPeak < 57.0 && tmp_iFailed == 0 ? "yes" : "no");
  if (!tmp_vFloorFirst.empty()) {
    std::printf("floor (a bare SDL window with an OpenGL context, one frame): first frame %.1f ms, peak RSS %.1f MiB\n",
                Median(tmp_vFloorFirst), Median(tmp_vFloorPeak));
    std::printf("RESULT\tstart-up floor: bare SDL + OpenGL window, one frame (Xvfb, median)\t%.1f\tms\t-\t-\n",
                Median(tmp_vFloorFirst));
    std::printf("RESULT\tpeak resident memory of the floor (Xvfb, median)\t%.1f\tMiB\t-\t-\n", Median(tmp_vFloorPeak));
  }
  return tmp_iFailed == 0 ? 0 : 1;
}
