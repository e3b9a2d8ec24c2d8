// Preloaded into the game by bench_startup: notes the monotonic time of each
// of the first buffer swaps in the file named by M2D_BENCH_PRESENT_LOG (one
// line of nanoseconds each), then swaps as the game asked.
#include <SDL_video.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {
int g_iSwaps = 0;
constexpr int kNoted = 8;
}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* fp_pWindow) {
  static const auto s_pNext = reinterpret_cast<void (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  if (g_iSwaps < kNoted) {
    ++g_iSwaps;
    timespec tmp_ts{};
    clock_gettime(CLOCK_MONOTONIC, &tmp_ts);
    if (const char* tmp_pszLog = std::getenv("M2D_BENCH_PRESENT_LOG")) {
      const int tmp_iFd = ::open(tmp_pszLog, O_WRONLY | O_APPEND | O_CREAT, 0644);
      if (tmp_iFd >= 0) {
        char tmp_szLine[32];
        const int tmp_iLen = std::snprintf(tmp_szLine, sizeof(tmp_szLine), "%lld\n",
                                           static_cast<long long>(tmp_ts.tv_sec) * 1000000000LL + tmp_ts.tv_nsec);
        if (::write(tmp_iFd, tmp_szLine, static_cast<size_t>(tmp_iLen)) < 0) {
        }
        ::close(tmp_iFd);
      }
    }
  }
  if (s_pNext != nullptr) s_pNext(fp_pWindow);
}
