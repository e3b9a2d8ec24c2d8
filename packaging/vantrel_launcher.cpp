// The installed "vantrel" command: gives every user a writable game folder
// and starts the game there.
//
// The game reads ./DATA/ and writes gamelog.txt, ehslog.txt, screenshots and
// its best result DATA/vths.dat in its current folder, so it cannot run from
// the read-only installed copy. The launcher keeps one folder per user,
// $XDG_DATA_HOME/vantrel (default ~/.local/share/vantrel):
//
//   DATA/         a copy of the installed data, plus the player's vths.dat
//   DATA.stamp    the installed data's stamp at the time of that copy
//   .lock         taken (flock) while the folder is checked and refreshed
//
// The data is copied on the first start and again whenever the installed
// stamp (<datadir>/vantrel/DATA.stamp, written by the install) differs from
// the user's copy. A copy is built beside DATA (".DATA.new") and swapped in by
// renames, so a failure (a full disk, a read-only folder) never leaves a
// half-copied DATA; the player's best result is carried into each new copy
// and never overwritten or deleted. Then the launcher replaces itself (exec)
// with the game, in that folder, so the game's exit status is the command's.
//
// Installed paths are found relative to this executable, so an installed tree
// works wherever it was unpacked. A failure is printed on stderr and, when
// there is no terminal to read it (the desktop starts the game), shown in a
// message box; the exit status is then 1. M2D_HEADLESS=1 shows no box.
#include <SDL.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#ifndef M2D_LAUNCHER_GAME
#error "M2D_LAUNCHER_GAME: the game executable, relative to the launcher's folder"
#endif
#ifndef M2D_LAUNCHER_SHARE
#error "M2D_LAUNCHER_SHARE: the installed data folder, relative to the launcher's folder"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kBestResult = "vths.dat";  // the player's file in DATA
constexpr const char* kStamp = "DATA.stamp";
constexpr const char* kNewCopy = ".DATA.new";  // a copy being built
constexpr const char* kOldCopy = ".DATA.old";  // the copy being replaced
constexpr const char* kLock = ".lock";

// Message boxes do not wrap their text: the hints are broken into lines.
constexpr const char* kFolderHint =
    "Vantrel keeps its data, your best time, logs and screenshots there.\n"
    "Make sure the folder can be written and the disk has free space,\n"
    "then start Vantrel again.";
constexpr const char* kInstallHint = "Install Vantrel again.";

// What went wrong, for the player: the sentence, the folder or file it is
// about, the system's reason, and what to do (in the message box).
struct SLaunchError {
  std::string what;
  std::string path;
  std::string reason;
  const char* hint = kFolderHint;
};

[[noreturn]] void Fail(std::string fp_strWhat, const fs::path& fp_Path, int fp_iErrno) {
  throw SLaunchError{std::move(fp_strWhat), fp_Path.string(), std::strerror(fp_iErrno)};
}
[[noreturn]] void Fail(std::string fp_strWhat, const fs::path& fp_Path,
                       const std::error_code& fp_Error) {
  throw SLaunchError{std::move(fp_strWhat), fp_Path.string(), fp_Error.message()};
}
[[noreturn]] void FailInstall(std::string fp_strWhat, const fs::path& fp_Path, int fp_iErrno) {
  throw SLaunchError{std::move(fp_strWhat), fp_Path.string(), std::strerror(fp_iErrno),
                     kInstallHint};
}

std::string Lower(std::string fp_str) {
  for (char& c : fp_str) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return fp_str;
}

// The folder holding this executable.
fs::path OwnFolder(const char* fp_pszArgv0) {
  std::error_code tmp_Error;
  fs::path tmp_Exe = fs::read_symlink("/proc/self/exe", tmp_Error);
  if (tmp_Error) tmp_Exe = fs::absolute(fp_pszArgv0, tmp_Error);
  return tmp_Exe.parent_path();
}

// $XDG_DATA_HOME/vantrel; a relative XDG_DATA_HOME is ignored, as the base
// directory rules say, and ~/.local/share is used instead.
fs::path UserFolder() {
  const char* tmp_pszXdg = std::getenv("XDG_DATA_HOME");
  if (tmp_pszXdg != nullptr && tmp_pszXdg[0] == '/') return fs::path(tmp_pszXdg) / "vantrel";
  std::string tmp_strHome;
  if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') tmp_strHome = h;
  if (tmp_strHome.empty()) {
    const passwd* tmp_pPw = ::getpwuid(::getuid());
    if (tmp_pPw != nullptr && tmp_pPw->pw_dir != nullptr) tmp_strHome = tmp_pPw->pw_dir;
  }
  if (tmp_strHome.empty())
    throw SLaunchError{"Vantrel cannot find your home folder to keep its game folder in", "",
                       "neither XDG_DATA_HOME nor HOME is set",
                       "Set HOME, then start Vantrel again."};
  return fs::path(tmp_strHome) / ".local" / "share" / "vantrel";
}

// Creates the folder and any missing parent (new ones private to the user,
// 0700, as the base directory rules ask).
void MakeFolders(const fs::path& fp_Folder) {
  fs::path tmp_Partial;
  for (const fs::path& tmp_Part : fp_Folder) {
    tmp_Partial /= tmp_Part;
    struct stat tmp_Stat {};
    if (::mkdir(tmp_Partial.c_str(), 0700) == 0) continue;
    if (errno != EEXIST) Fail("Vantrel cannot create its game folder", fp_Folder, errno);
    if (::stat(tmp_Partial.c_str(), &tmp_Stat) != 0 || !S_ISDIR(tmp_Stat.st_mode))
      Fail("Vantrel cannot create its game folder", fp_Folder, ENOTDIR);
  }
}

// The whole file, or "" when it cannot be read.
std::string ReadSmallFile(const fs::path& fp_Path) {
  std::ifstream tmp_File(fp_Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(tmp_File), std::istreambuf_iterator<char>());
}

// Writes a small file through a temporary one, so it is whole or absent.
void WriteSmallFile(const fs::path& fp_Path, const std::string& fp_strBytes,
                    const fs::path& fp_Folder) {
  const fs::path tmp_Temp = fp_Path.string() + ".new";
  const int fd = ::open(tmp_Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Vantrel cannot write in its game folder", fp_Folder, errno);
  const ssize_t tmp_iWritten = ::write(fd, fp_strBytes.data(), fp_strBytes.size());
  int tmp_iErrno = tmp_iWritten < 0 ? errno : ENOSPC;
  bool tmp_bOk = tmp_iWritten == static_cast<ssize_t>(fp_strBytes.size());
  if (::close(fd) != 0 && tmp_bOk) {
    tmp_bOk = false;
    tmp_iErrno = errno;
  }
  if (tmp_bOk && ::rename(tmp_Temp.c_str(), fp_Path.c_str()) != 0) {
    tmp_bOk = false;
    tmp_iErrno = errno;
  }
  if (!tmp_bOk) {
    ::unlink(tmp_Temp.c_str());
    Fail("Vantrel cannot write in its game folder", fp_Folder, tmp_iErrno);
  }
}

// Copies one regular file; false with errno set on failure. The system's own
// reason is kept (a full disk is ENOSPC, not a generic I/O error).
bool CopyFile(const fs::path& fp_From, const fs::path& fp_To, mode_t fp_uMode) {
  const int in = ::open(fp_From.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(fp_To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fp_uMode);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  static char s_aBuffer[1 << 16];
  bool tmp_bOk = true;
  for (;;) {
    ssize_t n = ::read(in, s_aBuffer, sizeof(s_aBuffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      tmp_bOk = n == 0;
      break;
    }
    for (ssize_t off = 0; tmp_bOk && off < n;) {
      const ssize_t w = ::write(out, s_aBuffer + off, static_cast<size_t>(n - off));
      if (w > 0) {
        off += w;
      } else if (w == 0 || errno != EINTR) {
        if (w == 0) errno = ENOSPC;
        tmp_bOk = false;
      }
    }
    if (!tmp_bOk) break;
  }
  int e = errno;
  if (::close(out) != 0 && tmp_bOk) {
    tmp_bOk = false;
    e = errno;
  }
  ::close(in);
  errno = e;
  return tmp_bOk;
}

// Copies the folder fp_From as the new folder fp_To, following links; throws
// (naming fp_User, the game folder) on the first failure.
void CopyTree(const fs::path& fp_From, const fs::path& fp_To, const fs::path& fp_User) {
  const char* const kWhat = "Vantrel cannot copy its data into its game folder";
  if (::mkdir(fp_To.c_str(), 0755) != 0) Fail(kWhat, fp_User, errno);
  std::error_code tmp_Error;
  for (fs::directory_iterator it(fp_From, tmp_Error), end; it != end; it.increment(tmp_Error)) {
    if (tmp_Error) break;
    struct stat tmp_Stat {};
    if (::stat(it->path().c_str(), &tmp_Stat) != 0) Fail(kWhat, fp_User, errno);
    const fs::path tmp_To = fp_To / it->path().filename();
    if (S_ISDIR(tmp_Stat.st_mode)) {
      CopyTree(it->path(), tmp_To, fp_User);
    } else if (!CopyFile(it->path(), tmp_To, tmp_Stat.st_mode & 0777)) {
      Fail(kWhat, fp_User, errno);
    }
  }
  if (tmp_Error) Fail(kWhat, fp_User, tmp_Error);
}

// The player's best result in fp_Data (its name is matched without regard to
// case, as the game reads it), or an empty path. Only a file counts.
fs::path FindBestResult(const fs::path& fp_Data) {
  std::error_code tmp_Error;
  for (fs::directory_iterator it(fp_Data, tmp_Error), end; !tmp_Error && it != end;
       it.increment(tmp_Error)) {
    if (Lower(it->path().filename().string()) == kBestResult &&
        fs::is_regular_file(it->path(), tmp_Error))
      return it->path();
  }
  return {};
}

// Replaces the user's DATA with a fresh copy of the installed one, keeping
// the player's best result. Called under the folder's lock.
void RefreshData(const fs::path& fp_InstalledData, const fs::path& fp_User) {
  const fs::path tmp_Data = fp_User / "DATA";
  const fs::path tmp_New = fp_User / kNewCopy;
  const fs::path tmp_Old = fp_User / kOldCopy;
  std::error_code tmp_Error;

  // What an interrupted refresh may have left: a partial copy goes; the old
  // copy goes only when DATA is in place, or it still holds the best result.
  fs::remove_all(tmp_New, tmp_Error);
  const bool tmp_bHasData = fs::is_directory(tmp_Data, tmp_Error);
  if (tmp_bHasData) fs::remove_all(tmp_Old, tmp_Error);

  const auto Cleanup = [&] {
    std::error_code e;
    fs::remove_all(tmp_New, e);
  };
  try {
    CopyTree(fp_InstalledData, tmp_New, fp_User);
    const fs::path tmp_Best = FindBestResult(tmp_bHasData ? tmp_Data : tmp_Old);
    if (!tmp_Best.empty()) {
      // The player's file wins over anything of that name in the installed data.
      if (const fs::path tmp_Shipped = FindBestResult(tmp_New); !tmp_Shipped.empty())
        fs::remove_all(tmp_Shipped, tmp_Error);
      if (!CopyFile(tmp_Best, tmp_New / tmp_Best.filename(), 0644))
        Fail("Vantrel cannot copy your best result into its game folder", fp_User, errno);
    }
    // On disk before it replaces anything: a crash of the machine must not
    // leave a copy of empty files behind a valid stamp.
    const int tmp_iDir = ::open(tmp_New.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tmp_iDir < 0 || ::syncfs(tmp_iDir) != 0) {
      const int e = errno;
      if (tmp_iDir >= 0) ::close(tmp_iDir);
      Fail("Vantrel cannot copy its data into its game folder", fp_User, e);
    }
    ::close(tmp_iDir);
  } catch (const SLaunchError&) {
    Cleanup();
    throw;
  }

  // The swap: DATA moves aside, the new copy takes its place, the old one
  // goes. Between the two renames DATA is missing and .DATA.old still holds
  // the best result, which the next start picks up (above).
  if (tmp_bHasData && ::rename(tmp_Data.c_str(), tmp_Old.c_str()) != 0) {
    const int tmp_iErrno = errno;
    Cleanup();
    Fail("Vantrel cannot replace the data in its game folder", fp_User, tmp_iErrno);
  }
  if (::rename(tmp_New.c_str(), tmp_Data.c_str()) != 0) {
    const int tmp_iErrno = errno;
    if (tmp_bHasData) ::rename(tmp_Old.c_str(), tmp_Data.c_str());
    Cleanup();
    Fail("Vantrel cannot replace the data in its game folder", fp_User, tmp_iErrno);
  }
  fs::remove_all(tmp_Old, tmp_Error);
}

// Prepares the user's folder; returns it. Prints where it is the first time.
fs::path PrepareUserFolder(const fs::path& fp_Share) {
  const fs::path tmp_InstalledData = fp_Share / "DATA";
  const std::string tmp_strStamp = ReadSmallFile(fp_Share / kStamp);
  if (tmp_strStamp.empty() || !fs::is_directory(tmp_InstalledData))
    FailInstall("Vantrel is not installed completely: its data is missing",
                tmp_strStamp.empty() ? fp_Share / kStamp : tmp_InstalledData, ENOENT);

  const fs::path tmp_User = UserFolder();
  MakeFolders(tmp_User);

  // Two starts at once: the second waits here until the first has finished
  // with the folder. The lock goes with this process's image at exec.
  const int tmp_iLock = ::open((tmp_User / kLock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (tmp_iLock < 0) Fail("Vantrel cannot write in its game folder", tmp_User, errno);
  while (::flock(tmp_iLock, LOCK_EX) != 0) {
    if (errno != EINTR) Fail("Vantrel cannot lock its game folder", tmp_User, errno);
  }

  const fs::path tmp_UserStamp = tmp_User / kStamp;
  std::error_code tmp_Error;
  const bool tmp_bFirst = !fs::exists(tmp_UserStamp, tmp_Error);
  if (tmp_bFirst || ReadSmallFile(tmp_UserStamp) != tmp_strStamp ||
      !fs::is_directory(tmp_User / "DATA", tmp_Error)) {
    RefreshData(tmp_InstalledData, tmp_User);
    // Written last: a refresh cut short is done again at the next start.
    WriteSmallFile(tmp_UserStamp, tmp_strStamp, tmp_User);
  }
  if (tmp_bFirst) {
    std::printf(
        "Vantrel keeps its data, your best time, its logs (gamelog.txt, ehslog.txt) and "
        "screenshots in %s\n",
        tmp_User.c_str());
    std::fflush(stdout);
  }
  return tmp_User;
}

// stderr always; a message box too when nobody may be reading stderr.
void Report(const SLaunchError& fp_rError) {
  const std::string tmp_strPath = fp_rError.path.empty() ? "" : " " + fp_rError.path;
  std::fprintf(stderr, "vantrel: %s%s: %s\n", fp_rError.what.c_str(), tmp_strPath.c_str(),
               fp_rError.reason.c_str());
  const char* tmp_pszHeadless = std::getenv("M2D_HEADLESS");
  const bool tmp_bHeadless = tmp_pszHeadless != nullptr && std::strcmp(tmp_pszHeadless, "1") == 0;
  if (!tmp_bHeadless && ::isatty(STDERR_FILENO) == 0) {
    std::string tmp_strText = fp_rError.what;
    if (!fp_rError.path.empty()) tmp_strText += ":\n\n" + fp_rError.path;
    tmp_strText += "\n\n(" + fp_rError.reason + ")";
    tmp_strText += std::string("\n\n") + fp_rError.hint;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vantrel", tmp_strText.c_str(), nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const fs::path tmp_Own = OwnFolder(argv[0]);
    const fs::path tmp_Game = (tmp_Own / M2D_LAUNCHER_GAME).lexically_normal();
    const fs::path tmp_Share = (tmp_Own / M2D_LAUNCHER_SHARE).lexically_normal();
    if (::access(tmp_Game.c_str(), X_OK) != 0)
      FailInstall("Vantrel is not installed completely: the game is missing", tmp_Game, errno);
    const fs::path tmp_User = PrepareUserFolder(tmp_Share);
    if (::chdir(tmp_User.c_str()) != 0)
      Fail("Vantrel cannot enter its game folder", tmp_User, errno);
    // The game gets this command's arguments and takes over its process.
    std::vector<char*> tmp_vArgs(argv, argv + argc + 1);
    ::execv(tmp_Game.c_str(), tmp_vArgs.data());
    FailInstall("Vantrel cannot start the game", tmp_Game, errno);
  } catch (const SLaunchError& e) {
    Report(e);
  } catch (const std::exception& e) {
    Report({"Vantrel could not start", "", e.what(), kInstallHint});
  }
  return 1;
}
