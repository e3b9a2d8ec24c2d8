// The game as a player gets it. "cmake --install" puts the build into a
// temporary root (DESTDIR, prefix /usr); the installed launcher then runs the
// real game headless over a temporary home, with replays: the per-user game
// folder, the best result kept across starts and updates, the refusals of an
// unusable folder, a disk that fills up, two starts at once. The Debian
// package is made by cpack, listed and validated, unpacked with dpkg -x and
// started from there; lintian checks it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "replaykit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using m2dtest::ProcResult;
using m2dtest::ReadFile;
using m2dtest::WriteFile;
using replaykit::Board;
using replaykit::BestResultBytes;
using replaykit::BoardDealer;
using replaykit::ReplayWriter;
using namespace replaykit::shipped;

constexpr std::uint32_t kFrameMs = 10;
constexpr unsigned kSeed = 4242;
const std::string kFirstRunText = "Vantrel keeps its data";

// A whole game: Start, every tile in order, the name typed in the best-time
// dialog, OK; the end of the replay quits.
ReplayWriter WholeGame(std::string_view fp_Name) {
  BoardDealer tmp_Dealer(kSeed);
  const Board tmp_Board = tmp_Dealer.Deal(kSize, kSize);
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(20);
  w.Click(kStart);
  for (int n = 1; n <= tmp_Board.Count(); ++n) w.Click(kBoard.CellCentre(tmp_Board.Where(n)));
  w.Wait(50);
  w.Type(fp_Name);
  w.Click(kBestOk);
  w.Wait(20);
  return w;
}

// The main screen for some frames; nothing is played.
ReplayWriter Idle(long fp_iFrames = 30) {
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(fp_iFrames);
  return w;
}

// Every regular file under fp_Root: relative path -> content.
std::map<std::string, std::string> Tree(const fs::path& fp_Root) {
  std::map<std::string, std::string> tmp_m;
  if (!fs::is_directory(fp_Root)) return tmp_m;
  for (const auto& e : fs::recursive_directory_iterator(fp_Root)) {
    if (e.is_regular_file())
      tmp_m[fs::relative(e.path(), fp_Root).string()] = ReadFile(e.path().string());
  }
  return tmp_m;
}

// The command's full path from PATH, or "".
std::string Which(const std::string& fp_strName) {
  const char* tmp_pszPath = std::getenv("PATH");
  std::stringstream tmp_Dirs(tmp_pszPath != nullptr ? tmp_pszPath : "/usr/bin:/bin");
  for (std::string d; std::getline(tmp_Dirs, d, ':');) {
    const fs::path p = fs::path(d) / fp_strName;
    if (!d.empty() && ::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return "";
}

// Runs a tool of the system; the test fails with a hint when it is missing.
ProcResult Tool(std::vector<std::string> fp_vArgv, const std::string& fp_strCwd,
                int fp_iTimeoutMs = 120000) {
  const std::string tmp_strPath = Which(fp_vArgv[0]);
  EXPECT_FALSE(tmp_strPath.empty())
      << fp_vArgv[0] << " is not installed (scripts/setup installs it)";
  if (tmp_strPath.empty()) return {};
  fp_vArgv[0] = tmp_strPath;
  return m2dtest::RunProcess(fp_vArgv, fp_strCwd, {}, fp_iTimeoutMs);
}

bool EndsWithFooter(const std::vector<std::string>& fp_vLog) {
  const auto& f = m2dtest::kLogFooter;
  return fp_vLog.size() >= f.size() &&
         std::equal(f.begin(), f.end(), fp_vLog.end() - static_cast<long>(f.size()));
}

// Width and height from a PNG's header, or {0, 0}.
std::pair<int, int> PngSize(const std::string& fp_strBytes) {
  if (fp_strBytes.size() < 24 || fp_strBytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto Be32 = [&](size_t o) {
    int v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(fp_strBytes[o + i]);
    return v;
  };
  return {Be32(16), Be32(20)};
}

// An installed tree and a player's home, both in the test's folder.
class InstalledGameTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    root_ = fs::path(Dir()) / "root";
    home_ = fs::path(Dir()) / "home";
    xdg_ = fs::path(Dir()) / "xdg";
    fs::create_directories(home_);
  }

  // "cmake --install" of the build into root_ under the prefix /usr.
  void Install() {
    const ProcResult r =
        m2dtest::RunProcess({M2D_CMAKE_COMMAND, "--install", M2D_BUILD_DIR, "--prefix", "/usr"},
                            Dir(), {{"DESTDIR", root_.string()}}, 120000);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    ASSERT_TRUE(fs::is_regular_file(Launcher()));
  }

  fs::path Launcher() const { return root_ / "usr/games/vantrel"; }
  fs::path Share() const { return root_ / "usr/share/vantrel"; }
  fs::path UserDir() const { return xdg_ / "vantrel"; }

  std::map<std::string, std::string> Env(const ReplayWriter& w, const fs::path& fp_Xdg) {
    const std::string tmp_strReplay = Dir() + "/replay" + std::to_string(++replays_) + ".m2dreplay";
    EXPECT_TRUE(w.Save(tmp_strReplay));
    return {{"M2D_HEADLESS", "1"},       {"M2D_REPLAY", tmp_strReplay},
            {"M2D_RECORD", "\x01unset"}, {"SDL_AUDIODRIVER", "dummy"},
            {"HOME", home_.string()},    {"XDG_DATA_HOME", fp_Xdg.string()}};
  }

  // The installed launcher with the replay, the game folder under fp_Xdg; run
  // from the test's folder, which the game must not write into.
  ProcResult Launch(const ReplayWriter& w, const fs::path& fp_Xdg,
                    std::vector<std::string> fp_vPrefix = {}) {
    fp_vPrefix.push_back(Launcher().string());
    return m2dtest::RunProcess(fp_vPrefix, Dir(), Env(w, fp_Xdg), 90000);
  }
  ProcResult Launch(const ReplayWriter& w) { return Launch(w, xdg_); }

  // What a game that ran and ended well leaves in its folder.
  static void ExpectGameRan(const ProcResult& r, const fs::path& fp_User) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(EndsWithFooter(m2dtest::ReadLines((fp_User / "gamelog.txt").string())))
        << "no complete log in " << fp_User;
    EXPECT_FALSE(fs::exists(fp_User / "ehslog.txt"));
  }

  // The user's DATA is the installed one, plus the best result when given;
  // its stamp is the installed one; no copy is left half done.
  void ExpectCurrentCopy(const fs::path& fp_User, const std::string& fp_strBest) {
    std::map<std::string, std::string> tmp_mWant = Tree(Share() / "DATA");
    if (!fp_strBest.empty()) tmp_mWant["vths.dat"] = fp_strBest;
    EXPECT_TRUE(Tree(fp_User / "DATA") == tmp_mWant)
        << "the copy in " << fp_User << " is not the installed data";
    EXPECT_EQ(ReadFile((fp_User / "DATA.stamp").string()),
              ReadFile((Share() / "DATA.stamp").string()));
    EXPECT_FALSE(fs::exists(fp_User / ".DATA.new"));
    EXPECT_FALSE(fs::exists(fp_User / ".DATA.old"));
  }

  // A new version installed over the old one: a data file and the stamp change.
  void UpdateInstall() {
    const fs::path tmp_Lua = Share() / "DATA" / "screens.lua";
    ASSERT_TRUE(fs::is_regular_file(tmp_Lua));
    WriteFile(tmp_Lua.string(), ReadFile(tmp_Lua.string()) + "-- updated\n");
    WriteFile((Share() / "DATA.stamp").string(), "vantrel 1.0.1 updated\n");
  }

  fs::path root_, home_, xdg_;
  int replays_ = 0;
};

}  // namespace

TEST_F(InstalledGameTest, TheFirstStartMakesTheGameFolderAndLaterStartsKeepIt) {
  Install();
  const auto tmp_mInstalled = Tree(root_);

  const ProcResult r1 = Launch(WholeGame("Ann"));
  ExpectGameRan(r1, UserDir());
  EXPECT_NE(r1.out.find(kFirstRunText), std::string::npos) << r1.out;
  EXPECT_NE(r1.out.find(UserDir().string()), std::string::npos) << r1.out;
  // The typed name and a time went to the user's folder; nothing was written
  // into the installed tree or the folder the command ran in.
  const std::string tmp_strBest = ReadFile((UserDir() / "DATA/vths.dat").string());
  ASSERT_EQ(tmp_strBest.size(), 8u);
  EXPECT_EQ(tmp_strBest.substr(0, 4), std::string("Ann\0", 4));
  ExpectCurrentCopy(UserDir(), tmp_strBest);
  EXPECT_TRUE(Tree(root_) == tmp_mInstalled);
  EXPECT_FALSE(fs::exists(fs::path(Dir()) / "gamelog.txt"));

  // The second start copies nothing (a change made to the copy stays), says
  // nothing and keeps the best result.
  const fs::path tmp_Mine = UserDir() / "DATA/screens.lua";
  WriteFile(tmp_Mine.string(), ReadFile(tmp_Mine.string()) + "-- mine\n");
  const ProcResult r2 = Launch(Idle());
  ExpectGameRan(r2, UserDir());
  EXPECT_EQ(r2.out.find(kFirstRunText), std::string::npos) << r2.out;
  EXPECT_EQ(ReadFile((UserDir() / "DATA/vths.dat").string()), tmp_strBest);
  EXPECT_NE(ReadFile(tmp_Mine.string()).find("-- mine"), std::string::npos);
}

// An updated install replaces the player's copy and keeps the best result,
// from a copy of the older data and from a refresh that was cut short
// between its two renames (DATA moved aside, the new copy not yet in place).
TEST_F(InstalledGameTest, AnUpdatedInstallRefreshesTheDataAndKeepsTheBestResult) {
  Install();
  const std::string tmp_strBest = BestResultBytes("Bo", 12.5f);
  struct SCase {
    const char* name;
    bool interrupted;
  };
  const SCase kCases[] = {{"older copy", false}, {"interrupted refresh", true}};
  for (const SCase& c : kCases) {
    const fs::path tmp_User = xdg_ / c.name / "vantrel";
    ExpectGameRan(Launch(Idle(), tmp_User.parent_path()), tmp_User);
    WriteFile((tmp_User / "DATA/vths.dat").string(), tmp_strBest);
    WriteFile((tmp_User / "DATA/gone_in_the_update.txt").string(), "old");
  }
  UpdateInstall();
  for (const SCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path tmp_User = xdg_ / c.name / "vantrel";
    if (c.interrupted) {
      fs::rename(tmp_User / "DATA", tmp_User / ".DATA.old");
      fs::create_directories(tmp_User / ".DATA.new");
      WriteFile((tmp_User / ".DATA.new/res1_graphics.xml").string(), "partial");
    }
    const ProcResult r = Launch(Idle(), tmp_User.parent_path());
    ExpectGameRan(r, tmp_User);
    EXPECT_EQ(r.out.find(kFirstRunText), std::string::npos) << r.out;
    ExpectCurrentCopy(tmp_User, tmp_strBest);
  }
}

TEST_F(InstalledGameTest, AnUnusableGameFolderIsNamedWithTheReasonAndNoGameRuns) {
  Install();
  WriteFile(Dir() + "/a_file", "not a folder");
  struct SCase {
    fs::path xdg;
    const char* reason;
    bool permissions;  // root ignores permissions: such a case cannot fail for it
  };
  const SCase kCases[] = {{fs::path(Dir()) / "a_file" / "data", "Not a directory", false},
                          {fs::path(Dir()) / "read_only", "Permission denied", true}};
  fs::create_directories(fs::path(Dir()) / "read_only");
  fs::permissions(fs::path(Dir()) / "read_only", fs::perms::owner_read | fs::perms::owner_exec);
  for (const SCase& c : kCases) {
    if (c.permissions && ::geteuid() == 0) continue;
    SCOPED_TRACE(c.xdg.string());
    const ProcResult r = Launch(Idle(), c.xdg);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find((c.xdg / "vantrel").string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(c.xdg / "vantrel"));
  }
  fs::permissions(fs::path(Dir()) / "read_only", fs::perms::owner_all);
}

// The disk fills up during the copy (a file size limit stands in for it:
// writes beyond it fail with EFBIG, as writes to a full disk fail with
// ENOSPC): the command says so and the folder is as it was, whether it held
// an older copy or nothing yet. The next start with room completes it.
TEST_F(InstalledGameTest, ADiskThatFillsUpLeavesTheFolderAsItWas) {
  Install();
  const std::string tmp_strBest = BestResultBytes("Cy", 9.75f);
  const fs::path tmp_Older = xdg_ / "older" / "vantrel";
  const fs::path tmp_Fresh = xdg_ / "fresh" / "vantrel";
  ExpectGameRan(Launch(Idle(), tmp_Older.parent_path()), tmp_Older);
  WriteFile((tmp_Older / "DATA/vths.dat").string(), tmp_strBest);
  UpdateInstall();
  const auto tmp_mOlder = Tree(tmp_Older);
  // 64 blocks of the shell's ulimit: far less than the data (its background
  // image alone is larger), more than the folder's small files.
  const std::vector<std::string> tmp_vFull = {"/bin/sh", "-c",
                                              "trap '' XFSZ; ulimit -f 64; exec \"$@\"", "sh"};

  for (const fs::path& tmp_User : {tmp_Older, tmp_Fresh}) {
    SCOPED_TRACE(tmp_User.string());
    const ProcResult r = Launch(Idle(), tmp_User.parent_path(), tmp_vFull);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.signal, 0);
    EXPECT_NE(r.err.find(tmp_User.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp_User / ".DATA.new"));
  }
  EXPECT_TRUE(Tree(tmp_Older) == tmp_mOlder) << "the older copy changed";
  for (const char* tmp_pszName : {"DATA", "DATA.stamp", "gamelog.txt"})
    EXPECT_FALSE(fs::exists(tmp_Fresh / tmp_pszName)) << tmp_pszName;

  for (const fs::path& tmp_User : {tmp_Older, tmp_Fresh}) {
    ExpectGameRan(Launch(Idle(), tmp_User.parent_path()), tmp_User);
  }
  ExpectCurrentCopy(tmp_Older, tmp_strBest);
  ExpectCurrentCopy(tmp_Fresh, "");
}

// Two starts at the same moment on a new folder: the folder is set up once
// (one of them finds it ready and says nothing), both end well, and the game
// itself runs once (the second instance leaves quietly).
TEST_F(InstalledGameTest, TwoStartsAtOnceSetTheFolderUpOnce) {
  Install();
  const auto tmp_mEnv = Env(Idle(300), xdg_);
  m2dtest::ChildProcess a = m2dtest::StartProcess({Launcher().string()}, Dir(), tmp_mEnv);
  m2dtest::ChildProcess b = m2dtest::StartProcess({Launcher().string()}, Dir(), tmp_mEnv);
  const ProcResult ra = m2dtest::WaitProcess(a, 90000);
  const ProcResult rb = m2dtest::WaitProcess(b, 90000);
  EXPECT_EQ(ra.exitCode, 0) << ra.err;
  EXPECT_EQ(rb.exitCode, 0) << rb.err;
  const bool tmp_bA = ra.out.find(kFirstRunText) != std::string::npos;
  const bool tmp_bB = rb.out.find(kFirstRunText) != std::string::npos;
  EXPECT_TRUE(tmp_bA != tmp_bB) << "first-run messages: " << tmp_bA << ", " << tmp_bB;
  ExpectCurrentCopy(UserDir(), "");
  ExpectGameRan(ra, UserDir());
}

// Started from the desktop there is no terminal (stderr is no tty): the
// message is also shown in a box, and the command ends when it is closed.
TEST_F(InstalledGameTest, WithoutATerminalTheMessageIsShownInABox) {
  Install();
  WriteFile(Dir() + "/a_file", "not a folder");
  const auto Poll = [](const auto& fp_Done, int fp_iMs) {
    for (int i = 0; i < fp_iMs / 50; ++i) {
      if (fp_Done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fp_Done();
  };
  std::map<std::string, std::string> tmp_mX;
  const std::string tmp_strGrab = Dir() + "/screen.ppm";
  // True once the screen is no longer all black.
  const auto Drawn = [&] {
    if (m2dtest::RunProcess({M2D_X11_HELPER, "grab", tmp_strGrab}, Dir(), tmp_mX, 10000).exitCode !=
        0)
      return false;
    const std::string s = ReadFile(tmp_strGrab);
    return s.size() > 15 && s.find_first_not_of('\0', 15) != std::string::npos;
  };

  // An X server of the test's own, stopped however the test ends; started
  // again when it cannot be reached (another server starting at the same
  // moment may take its display number).
  struct SServer {
    m2dtest::ChildProcess p;
    void Stop() {
      if (p.pid > 0) {
        ::kill(p.pid, SIGTERM);
        m2dtest::WaitProcess(p, 10000);
      }
      p = {};
    }
    ~SServer() { Stop(); }
  } x;
  for (int tmp_iTry = 0; tmp_iTry < 3 && tmp_mX.empty(); ++tmp_iTry) {
    const std::string tmp_strFile = Dir() + "/display" + std::to_string(tmp_iTry);
    x.p =
        m2dtest::StartProcess({"/bin/sh", "-c",
                               "exec /usr/bin/Xvfb -displayfd 1 -screen 0 640x480x24 -nolisten tcp "
                               ">\"$0\" 2>/dev/null",
                               tmp_strFile},
                              Dir());
    const bool tmp_bUp = Poll(
        [&] {
          const std::string s = ReadFile(tmp_strFile);
          if (s.find('\n') == std::string::npos) return false;
          tmp_mX = {{"DISPLAY", ":" + s.substr(0, s.find('\n'))}};
          return m2dtest::RunProcess({M2D_X11_HELPER, "grab", tmp_strGrab}, Dir(), tmp_mX, 10000)
                     .exitCode == 0;
        },
        30000);
    if (!tmp_bUp) {
      x.Stop();
      tmp_mX.clear();
    }
  }
  ASSERT_FALSE(tmp_mX.empty()) << "no X server";
  ASSERT_FALSE(Drawn());

  std::map<std::string, std::string> tmp_mEnv = Env(Idle(), fs::path(Dir()) / "a_file" / "data");
  tmp_mEnv["M2D_HEADLESS"] = "\x01unset";
  tmp_mEnv["DISPLAY"] = tmp_mX["DISPLAY"];
  m2dtest::ChildProcess c = m2dtest::StartProcess({Launcher().string()}, Dir(), tmp_mEnv);
  EXPECT_TRUE(Poll(Drawn, 20000)) << "no message box";
  // Enter closes it (its one button is the default); the pointer over it
  // gives it the keyboard, as no window manager runs. A key that comes
  // before the box reads the keyboard is lost: Enter again until it is gone.
  m2dtest::RunProcess({"/usr/bin/xdotool", "mousemove", "320", "240"}, Dir(), tmp_mX);
  EXPECT_TRUE(Poll(
      [&] {
        m2dtest::RunProcess({"/usr/bin/xdotool", "key", "Return"}, Dir(), tmp_mX);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return !Drawn();
      },
      20000))
      << "the box was not closed";
  const ProcResult r = m2dtest::WaitProcess(c, 20000);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
}

namespace {

// The Debian package, made by cpack from the build into the test's folder.
class DebianPackageTest : public m2dtest::TempDirTest {
 protected:
  std::string BuildPackage() {
    const ProcResult r =
        m2dtest::RunProcess({M2D_CPACK_COMMAND, "-G", "DEB", "--config",
                             std::string(M2D_BUILD_DIR) + "/CPackConfig.cmake", "-B", Dir()},
                            Dir(), {}, 240000);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const ProcResult arch = Tool({"dpkg", "--print-architecture"}, Dir());
    const std::string tmp_strDeb = Dir() + "/vantrel_" M2D_PROJECT_VERSION "_" +
                                   arch.out.substr(0, arch.out.find('\n')) + ".deb";
    EXPECT_TRUE(fs::is_regular_file(tmp_strDeb)) << tmp_strDeb << " was not made";
    return tmp_strDeb;
  }
};

}  // namespace

TEST_F(DebianPackageTest, HoldsTheGameValidatesAndRunsWhereItIsUnpacked) {
  const std::string tmp_strDeb = BuildPackage();
  ASSERT_FALSE(HasFailure());

  // The control fields.
  const ProcResult f = Tool({"dpkg-deb", "-f", tmp_strDeb}, Dir());
  ASSERT_EQ(f.exitCode, 0) << f.err;
  const auto Field = [&](const std::string& fp_strName) {
    const size_t p = f.out.find("\n" + fp_strName + ": ");
    if (p == std::string::npos && f.out.rfind(fp_strName + ": ", 0) != 0) return std::string();
    const size_t s = (p == std::string::npos ? 0 : p + 1) + fp_strName.size() + 2;
    return f.out.substr(s, f.out.find('\n', s) - s);
  };
  EXPECT_EQ(Field("Package"), "vantrel");
  EXPECT_EQ(Field("Version"), M2D_PROJECT_VERSION);
  EXPECT_EQ(Field("Section"), "games");
  EXPECT_NE(Field("Maintainer"), "");
  EXPECT_NE(Field("Description"), "");
  EXPECT_NE(Field("Depends").find("libsdl2"), std::string::npos) << Field("Depends");

  // The listing: everything under /usr but nothing under /usr/local, all
  // owned by root, no best result shipped, and the files a player needs.
  const ProcResult c = Tool({"dpkg-deb", "-c", tmp_strDeb}, Dir());
  ASSERT_EQ(c.exitCode, 0) << c.err;
  std::vector<std::string> tmp_vPaths;
  std::istringstream tmp_Lines(c.out);
  for (std::string l; std::getline(tmp_Lines, l);) {
    EXPECT_NE(l.find(" root/root "), std::string::npos) << l;
    const std::string p = l.substr(l.find(" ./") + 1);
    EXPECT_EQ(p.rfind("./usr/", 0), 0u) << p;
    EXPECT_NE(p.rfind("./usr/local", 0), 0u) << p;
    EXPECT_EQ(p.find("vths.dat"), std::string::npos) << p;
    tmp_vPaths.push_back(p);
  }
  for (const char* tmp_pszWanted :
       {"./usr/games/vantrel", "./usr/libexec/vantrel/vantrel", "./usr/bin/m2dcheck",
        "./usr/bin/mkpak", "./usr/share/vantrel/DATA/res1_graphics.xml",
        "./usr/share/vantrel/DATA.stamp", "./usr/share/applications/vantrel.desktop",
        "./usr/share/metainfo/org.morvane2d.vantrel.metainfo.xml",
        "./usr/share/man/man6/vantrel.6.gz", "./usr/share/doc/vantrel/copyright",
        "./usr/share/doc/vantrel/changelog.gz", "./usr/share/icons/hicolor/48x48/apps/vantrel.png",
        "./usr/share/icons/hicolor/128x128/apps/vantrel.png",
        "./usr/share/icons/hicolor/256x256/apps/vantrel.png"}) {
    EXPECT_NE(std::find(tmp_vPaths.begin(), tmp_vPaths.end(), tmp_pszWanted), tmp_vPaths.end())
        << tmp_pszWanted;
  }

  // Unpacked: the desktop entry, the metainfo (alone and against the tree:
  // its id's desktop file and icon) and the icons' real sizes.
  const fs::path tmp_Root = fs::path(Dir()) / "root";
  const ProcResult x = Tool({"dpkg", "-x", tmp_strDeb, tmp_Root.string()}, Dir());
  ASSERT_EQ(x.exitCode, 0) << x.err;
  const fs::path tmp_Desktop = tmp_Root / "usr/share/applications/vantrel.desktop";
  const ProcResult d = Tool({"desktop-file-validate", tmp_Desktop.string()}, Dir());
  EXPECT_EQ(d.exitCode, 0) << d.out << d.err;
  EXPECT_EQ(d.out.find("error"), std::string::npos) << d.out;
  const std::vector<std::string> tmp_vDesktop = m2dtest::ReadLines(tmp_Desktop.string());
  for (const char* tmp_pszLine : {"Exec=/usr/games/vantrel", "Icon=vantrel", "Terminal=false",
                                  "Categories=Game;LogicGame;"}) {
    EXPECT_TRUE(m2dtest::ContainsLine(tmp_vDesktop, tmp_pszLine)) << tmp_pszLine;
  }
  const ProcResult a =
      Tool({"appstreamcli", "validate", "--no-net",
            (tmp_Root / "usr/share/metainfo/org.morvane2d.vantrel.metainfo.xml").string()},
           Dir());
  EXPECT_EQ(a.exitCode, 0) << a.out << a.err;
  const ProcResult t =
      Tool({"appstreamcli", "validate-tree", "--no-net", tmp_Root.string()}, Dir());
  EXPECT_EQ(t.exitCode, 0) << t.out << t.err;
  for (int tmp_iSize : {48, 64, 128, 256}) {
    const std::string s = std::to_string(tmp_iSize);
    const auto tmp_Size = PngSize(ReadFile(
        (tmp_Root / ("usr/share/icons/hicolor/" + s + "x" + s + "/apps/vantrel.png")).string()));
    EXPECT_EQ(tmp_Size, std::make_pair(tmp_iSize, tmp_iSize)) << s;
  }

  // Started from the unpacked tree with only HOME (a relative XDG_DATA_HOME
  // does not count): the folder is ~/.local/share/vantrel and the game runs.
  const fs::path tmp_Home = fs::path(Dir()) / "home";
  const fs::path tmp_User = tmp_Home / ".local/share/vantrel";
  fs::create_directories(tmp_Home);
  const std::string tmp_strReplay = Dir() + "/idle.m2dreplay";
  ASSERT_TRUE(Idle().Save(tmp_strReplay));
  const ProcResult r = m2dtest::RunProcess({(tmp_Root / "usr/games/vantrel").string()}, Dir(),
                                           {{"M2D_HEADLESS", "1"},
                                            {"M2D_REPLAY", tmp_strReplay},
                                            {"M2D_RECORD", "\x01unset"},
                                            {"HOME", tmp_Home.string()},
                                            {"XDG_DATA_HOME", "relative/data"}},
                                           90000);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(tmp_User.string()), std::string::npos) << r.out;
  EXPECT_TRUE(EndsWithFooter(m2dtest::ReadLines((tmp_User / "gamelog.txt").string())));
  EXPECT_TRUE(Tree(tmp_User / "DATA") == Tree(tmp_Root / "usr/share/vantrel/DATA"));
  EXPECT_FALSE(fs::exists(fs::path(Dir()) / "relative"));
}

// Lintian's error-level findings fail the test, except the ones listed here
// with the reason they stay. Warnings and notes are not checked here; the
// report lists the ones that remain.
const std::vector<std::string> kKnownLintianErrors = {};

TEST_F(DebianPackageTest, LintianFindsNoUnexpectedErrors) {
  const std::string tmp_strDeb = BuildPackage();
  ASSERT_FALSE(HasFailure());
  std::vector<std::string> tmp_vArgs = {"lintian", "--tag-display-limit", "0"};
  if (::geteuid() == 0) tmp_vArgs.push_back("--allow-root");
  tmp_vArgs.push_back(tmp_strDeb);
  const ProcResult r = Tool(tmp_vArgs, Dir(), 240000);
  ASSERT_FALSE(r.timedOut);
  // "E: vantrel: <tag> [details]"
  bool tmp_bErrors = false;
  std::istringstream tmp_Lines(r.out);
  for (std::string l; std::getline(tmp_Lines, l);) {
    if (l.rfind("E: ", 0) != 0) continue;
    tmp_bErrors = true;
    std::istringstream tmp_Words(l);
    std::string tmp_strLevel, tmp_strPackage, tmp_strTag;
    tmp_Words >> tmp_strLevel >> tmp_strPackage >> tmp_strTag;
    if (std::find(kKnownLintianErrors.begin(), kKnownLintianErrors.end(), tmp_strTag) ==
        kKnownLintianErrors.end())
      ADD_FAILURE() << l;
  }
  // 2 when it found errors, 0 when none; anything else is lintian failing.
  EXPECT_EQ(r.exitCode, tmp_bErrors ? 2 : 0) << r.out << r.err;
}
