// Temporary directories, files and child processes for the tests.
#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/input/dinput8.h"
#include "Platform/os/os.h"
#include "Platform/os/os_testing.h"

namespace fs = std::filesystem;

namespace m2dtest {

namespace {

// The environment as the first test found it: tests set M2D_REPLAY,
// SDL_AUDIODRIVER and the like for themselves, and a later test of the same
// process must not inherit them.
void RestoreEnvironment() {
  // The static is built only on the first call, so whatever the environment is then becomes the
  // baseline for every later call. Entries without '=' are skipped.
  static const std::map<std::string, std::string> s_mFirst = [] {
    std::map<std::string, std::string> tmp_m;
    for (char** tmp_pp = environ; *tmp_pp != nullptr; ++tmp_pp) {
      const std::string tmp_str(*tmp_pp);
      const size_t tmp_uEq = tmp_str.find('=');
      if (tmp_uEq != std::string::npos)
        tmp_m[tmp_str.substr(0, tmp_uEq)] = tmp_str.substr(tmp_uEq + 1);
    }
    return tmp_m;
  }();
  // Names are collected first and unset afterwards, because unsetenv changes environ while it is
  // being walked.
  std::vector<std::string> tmp_vAdded;
  for (char** tmp_pp = environ; *tmp_pp != nullptr; ++tmp_pp) {
    const std::string tmp_str(*tmp_pp);
    // An entry without '=' makes find return npos, so substr takes the whole string as the name.
    const std::string tmp_strName = tmp_str.substr(0, tmp_str.find('='));
    if (s_mFirst.count(tmp_strName) == 0) tmp_vAdded.push_back(tmp_strName);
  }
  for (const std::string& tmp_strName : tmp_vAdded) ::unsetenv(tmp_strName.c_str());
  // Variables that were removed or changed get their first value back; an unchanged one is not
  // rewritten.
  for (const auto& [tmp_strName, tmp_strValue] : s_mFirst) {
    const char* tmp_pszNow = std::getenv(tmp_strName.c_str());
    if (tmp_pszNow == nullptr || tmp_strValue != tmp_pszNow)
      ::setenv(tmp_strName.c_str(), tmp_strValue.c_str(), 1);
  }
}

}  // namespace

void ResetPlatformState() {
  RestoreEnvironment();
  os::ResetForTests();
  input::ResetForTests();
}

void TempDirTest::SetUp() {
  // Tests of one executable share the process: what an earlier test left in
  // the platform (its window, replay, queued quit...) must not reach this one.
  ResetPlatformState();
  oldCwd_ = fs::current_path().string();
  std::string tmpl = (fs::temp_directory_path() / "m2dtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of tmpl. It returns null
  // on failure, and the ASSERT then ends SetUp.
  char* made = ::mkdtemp(tmpl.data());
  ASSERT_NE(made, nullptr);
  dir_ = made;
  fs::current_path(dir_);
}

void TempDirTest::TearDown() {
  fs::current_path(oldCwd_);
  std::error_code ec;
  // The directory is kept only when the test failed and M2D_KEEP_TEST_DIRS is set. The current
  // directory has already moved back out of it, and removal errors are swallowed by ec.
  if (!HasFailure() || std::getenv("M2D_KEEP_TEST_DIRS") == nullptr) fs::remove_all(dir_, ec);
}

void WriteFile(const std::string& fp_strPath, const std::string& fp_strBytes) {
  fs::path p(fp_strPath);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(fp_strPath, std::ios::binary | std::ios::trunc);
  f.write(fp_strBytes.data(), static_cast<std::streamsize>(fp_strBytes.size()));
}

std::string ReadFile(const std::string& fp_strPath) {
  std::ifstream f(fp_strPath, std::ios::binary);
  // A missing or unreadable file reads the same as an empty one.
  if (!f) return "";
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool FileExists(const std::string& fp_strPath) { return fs::exists(fp_strPath); }

// Splits on '\n' only, so a '\r' stays in the line. "a\n\nb" gives {"a", "", "b"}, and a trailing
// newline adds no empty last line.
std::vector<std::string> ReadLines(const std::string& fp_strPath) {
  std::vector<std::string> lines;
  std::string text = ReadFile(fp_strPath);
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

bool ContainsLines(const std::vector<std::string>& fp_vHay,
                   const std::vector<std::string>& fp_vNeedle) {
  // An empty needle always matches. Otherwise each start position of the haystack is tried in
  // turn.
  if (fp_vNeedle.empty()) return true;
  if (fp_vNeedle.size() > fp_vHay.size()) return false;
  for (size_t i = 0; i + fp_vNeedle.size() <= fp_vHay.size(); ++i) {
    bool ok = true;
    for (size_t j = 0; j < fp_vNeedle.size() && ok; ++j) ok = fp_vHay[i + j] == fp_vNeedle[j];
    if (ok) return true;
  }
  return false;
}

bool ContainsLine(const std::vector<std::string>& fp_vHay, const std::string& fp_strLine) {
  return ContainsLines(fp_vHay, {fp_strLine});
}

std::string BuildPath(const std::string& fp_strName) {
  return std::string(M2D_BUILD_DIR) + "/" + fp_strName;
}

namespace {

// Stops at end of file (0) or at -1. On the nonblocking pipes that includes EAGAIN, so it returns
// as soon as the pipe is empty.
void DrainFd(int fd, std::string& out) {
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

namespace {
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

ChildProcess StartProcess(const std::vector<std::string>& fp_vArgv, const std::string& fp_strCwd,
                          const std::map<std::string, std::string>& fp_mEnv) {
  ChildProcess c;
  int outPipe[2], errPipe[2];
  // O_CLOEXEC keeps the pipes out of the exec'd program; dup2 clears that flag on the copies at 1
  // and 2. On failure pid stays -1.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return c;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) return c;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    // Exit status 126 means the directory could not be entered, and 127 that execv failed. _exit
    // skips the parent's atexit handlers and stdio buffers.
    if (::chdir(fp_strCwd.c_str()) != 0) ::_exit(126);
    for (const auto& [k, v] : fp_mEnv) {
      // The sentinel "\x01unset" removes the variable instead of setting it.
      if (v == "\x01unset")
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const auto& a : fp_vArgv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::fcntl(outPipe[0], F_SETFL, O_NONBLOCK);
  ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
  // With the write ends closed above, the reads see end of file once the child is gone. The
  // nonblocking read ends keep DrainFd from waiting.
  c.pid = pid;
  c.outFd = outPipe[0];
  c.errFd = errPipe[0];
  // Both timeouts in WaitProcess count from this start, not from when the wait begins.
  c.startMs = NowMs();
  return c;
}

ProcResult WaitProcess(ChildProcess& fp_rChild, int fp_iTimeoutMs, int fp_iSignalAfterMs,
                       int fp_iSignal) {
  ProcResult r;
  // A child that never started gives exitCode -1 and no output.
  if (fp_rChild.pid <= 0) return r;
  bool signalled = false;
  int status = 0;
  for (;;) {
    // Waits up to 20 ms, then drains both pipes each round, so a chatty child never stalls on a
    // full pipe.
    pollfd fds[2] = {{fp_rChild.outFd, POLLIN, 0}, {fp_rChild.errFd, POLLIN, 0}};
    ::poll(fds, 2, 20);
    DrainFd(fp_rChild.outFd, r.out);
    DrainFd(fp_rChild.errFd, r.err);
    pid_t w = ::waitpid(fp_rChild.pid, &status, WNOHANG);
    if (w == fp_rChild.pid) break;
    long long ms = NowMs() - fp_rChild.startMs;
    // The signal is sent once; the loop then keeps waiting for an exit or the timeout.
    if (fp_iSignalAfterMs > 0 && !signalled && ms >= fp_iSignalAfterMs) {
      ::kill(fp_rChild.pid, fp_iSignal);
      signalled = true;
    }
    if (ms >= fp_iTimeoutMs) {
      r.timedOut = true;
      ::kill(fp_rChild.pid, SIGKILL);
      ::waitpid(fp_rChild.pid, &status, 0);
      break;
    }
  }
  // Catches output written between the last drain in the loop and the exit.
  DrainFd(fp_rChild.outFd, r.out);
  DrainFd(fp_rChild.errFd, r.err);
  ::close(fp_rChild.outFd);
  ::close(fp_rChild.errFd);
  // Marks the child as reaped, so a second WaitProcess returns the default result.
  fp_rChild.pid = -1;
  // A normal exit leaves signal at 0; a death by signal leaves exitCode at -1.
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

ProcResult RunProcess(const std::vector<std::string>& fp_vArgv, const std::string& fp_strCwd,
                      const std::map<std::string, std::string>& fp_mEnv, int fp_iTimeoutMs,
                      int fp_iSignalAfterMs, int fp_iSignal) {
  ChildProcess c = StartProcess(fp_vArgv, fp_strCwd, fp_mEnv);
  return WaitProcess(c, fp_iTimeoutMs, fp_iSignalAfterMs, fp_iSignal);
}

bool WaitForFileText(const std::string& fp_strPath, const std::string& fp_strText,
                     int fp_iTimeoutMs) {
  long long start = NowMs();
  // Rereads the whole file every 20 ms until the text shows up.
  while (NowMs() - start < fp_iTimeoutMs) {
    if (ReadFile(fp_strPath).find(fp_strText) != std::string::npos) return true;
    ::usleep(20000);
  }
  return false;
}

}  // namespace m2dtest
