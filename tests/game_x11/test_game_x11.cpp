// The real game in a real X window: a virtual X server of a desktop size whose
// shape differs from the back buffer's, a window manager, and input events
// made by xdotool as a person's would be. The game runs over a copy of the
// shipped data and records its session (M2D_RECORD): the recording, flushed
// frame by frame, tells what the game read (the cursor in back-buffer pixels,
// the buttons and keys down, the tick count that dealt the board) and when its
// frames ran, so every step waits for the game to have seen the last one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "replaykit.h"
#include "pixels.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using replaykit::Board;
using replaykit::BoardDealer;
using replaykit::BoardGeometry;
using replaykit::Point;

// The desktop: wider than the back buffer's 4:3, so the picture is 768 high,
// 1024 wide and centred between two black bars 171 pixels wide.
constexpr int kScreenW = 1366, kScreenH = 768;
constexpr int kBackW = 800, kBackH = 600;
constexpr int kViewLeft = 171, kViewTop = 0, kViewW = 1024, kViewH = 768;

using namespace replaykit::shipped;

// DirectInput codes of the keys pressed, as the recording lists them.
constexpr int kKeyA = 0x1E;

// Generous: a loaded two-core machine running the sanitizer build with a
// software rasteriser takes seconds to start the game.
constexpr int kLongMs = 90000;

using m2dtest::kLogFooter;

const std::string kShotSaved = "   +: Screenshot saved.";

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Polls fp_Done every 20 ms until it holds or fp_iTimeoutMs passed.
bool PollFor(const std::function<bool()>& fp_Done, int fp_iTimeoutMs = kLongMs) {
  const double tmp_dEnd = NowSeconds() + fp_iTimeoutMs / 1000.0;
  for (;;) {
    if (fp_Done()) return true;
    if (NowSeconds() > tmp_dEnd) return false;
    ::usleep(20000);
  }
}

// The screen pixel showing the centre of back-buffer pixel p.
Point OnScreen(Point p) {
  return {kViewLeft + (2 * p.x + 1) * kViewW / (2 * kBackW), kViewTop + (2 * p.y + 1) * kViewH / (2 * kBackH)};
}

std::vector<std::string> Tokens(const std::string& fp_strLine) {
  std::istringstream tmp_In(fp_strLine);
  std::vector<std::string> tmp_v;
  for (std::string t; tmp_In >> t;) tmp_v.push_back(t);
  return tmp_v;
}

// A "mouse" record with the left button (1) among the buttons down.
bool LeftDown(const std::vector<std::string>& t) {
  if (t.empty() || t[0] != "mouse" || t.size() < 4) return false;
  for (size_t i = 4; i < t.size(); ++i)
    if (t[i] == "1") return true;
  return false;
}

// A "mouse" record with the left button up.
bool LeftUp(const std::vector<std::string>& t) { return !t.empty() && t[0] == "mouse" && !LeftDown(t); }

bool KeyDown(const std::vector<std::string>& t, int fp_iCode) {
  if (t.empty() || t[0] != "keys") return false;
  for (size_t i = 1; i < t.size(); ++i)
    if (t[i] == std::to_string(fp_iCode)) return true;
  return false;
}

using m2dtest::Channel;
using m2dtest::SPixels;
using SImage = SPixels;

// A binary PPM as x11_helper writes the screen, as 0xFFRRGGBB pixels.
SPixels ReadPPM(const std::string& fp_strPath) {
  const std::string f = m2dtest::ReadFile(fp_strPath);
  SPixels s;
  std::istringstream tmp_In(f);
  std::string tmp_strMagic;
  int w = 0, h = 0, tmp_iMax = 0;
  tmp_In >> tmp_strMagic >> w >> h >> tmp_iMax;
  const size_t at = static_cast<size_t>(tmp_In.tellg()) + 1;
  if (tmp_strMagic != "P6" || w <= 0 || h <= 0 || f.size() < at + static_cast<size_t>(w * h * 3)) return s;
  s.width = w;
  s.height = h;
  for (size_t i = 0; i < static_cast<size_t>(w * h); ++i)
    s.argb.push_back(m2dtest::PackRGB(static_cast<std::uint8_t>(f[at + 3 * i]),
                                      static_cast<std::uint8_t>(f[at + 3 * i + 1]),
                                      static_cast<std::uint8_t>(f[at + 3 * i + 2])));
  return s;
}

// The largest difference of red, green and blue.
int Diff(std::uint32_t a, std::uint32_t b) {
  return std::max({std::abs(Channel(a, 16) - Channel(b, 16)), std::abs(Channel(a, 8) - Channel(b, 8)),
                   std::abs(Channel(a, 0) - Channel(b, 0))});
}

// A child that lives while the test acts on it; its output goes to a file.
struct SChild {
  pid_t pid = -1;
  int status = 0;
};

SChild Spawn(const std::vector<std::string>& fp_vArgv, const std::string& fp_strCwd,
             const std::map<std::string, std::string>& fp_mEnv, const std::string& fp_strOut,
             const std::string& fp_strErr = "") {
  SChild c;
  c.pid = ::fork();
  if (c.pid == 0) {
    const int tmp_iOut = ::open(fp_strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int tmp_iErr =
        fp_strErr.empty() ? tmp_iOut : ::open(fp_strErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int tmp_iNull = ::open("/dev/null", O_RDONLY);
    if (tmp_iOut < 0 || tmp_iErr < 0 || tmp_iNull < 0 || ::chdir(fp_strCwd.c_str()) != 0) ::_exit(126);
    ::dup2(tmp_iNull, 0);
    ::dup2(tmp_iOut, 1);
    ::dup2(tmp_iErr, 2);
    for (const auto& [k, v] : fp_mEnv) {
      if (v == "\x01unset")
        ::unsetenv(k.c_str());
      else
        ::setenv(k.c_str(), v.c_str(), 1);
    }
    std::vector<char*> tmp_vArgv;
    for (const std::string& a : fp_vArgv) tmp_vArgv.push_back(const_cast<char*>(a.c_str()));
    tmp_vArgv.push_back(nullptr);
    ::execv(tmp_vArgv[0], tmp_vArgv.data());
    ::_exit(127);
  }
  return c;
}

// Waits up to fp_iTimeoutMs for the child to end; true (and its status kept)
// once it has.
bool Reap(SChild& c, int fp_iTimeoutMs) {
  if (c.pid <= 0) return true;
  const bool tmp_bEnded = PollFor([&] { return ::waitpid(c.pid, &c.status, WNOHANG) == c.pid; }, fp_iTimeoutMs);
  if (tmp_bEnded) c.pid = -1;
  return tmp_bEnded;
}

// Ends the child whatever it is doing: asked first, then killed.
void Stop(SChild& c) {
  if (c.pid <= 0) return;
  ::kill(c.pid, SIGTERM);
  if (Reap(c, 10000)) return;
  ::kill(c.pid, SIGKILL);
  ::waitpid(c.pid, &c.status, 0);
  c.pid = -1;
}

class GameX11Test : public m2dtest::TempDirTest {
 protected:
  // A virtual screen and a window manager configured from the test's folder
  // (no user's settings): focus goes to new windows, Alt+F4 closes the active
  // one. The game itself is started by each test.
  void SetUp() override {
    m2dtest::TempDirTest::SetUp();
    gameDir_ = Dir() + "/game";
    fs::create_directories(gameDir_);
    fs::copy(M2D_GAME_DATA_DIR, gameDir_ + "/DATA", fs::copy_options::recursive);
    fs::remove(gameDir_ + "/DATA/vths.dat");
    fs::remove(gameDir_ + "/DATA/vths.dat.new");

    // A server that cannot be reached or a window manager that gives up is
    // started again: on a loaded machine a display number may be taken under
    // the server's feet.
    for (int tmp_iTry = 0; tmp_iTry < 3 && !StartDesktop(tmp_iTry); ++tmp_iTry) {
      Stop(wm_);
      Stop(xvfb_);
    }
    ASSERT_GT(wm_.pid, 0) << "no X server with a window manager: " << m2dtest::ReadFile(Dir() + "/xvfb.err")
                          << m2dtest::ReadFile(Dir() + "/openbox.out");
  }

  bool StartDesktop(int fp_iTry) {
    const std::string tmp_strDisplayFile = Dir() + "/xvfb" + std::to_string(fp_iTry) + ".display";
    xvfb_ = Spawn({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0",
                   std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24", "-nolisten", "tcp"},
                  Dir(), {}, tmp_strDisplayFile, Dir() + "/xvfb.err");
    // The server writes its display number once it takes connections.
    const bool tmp_bListening = PollFor(
        [&] {
          const std::string s = m2dtest::ReadFile(tmp_strDisplayFile);
          const size_t tmp_uEnd = s.find('\n');
          if (tmp_uEnd == std::string::npos) return false;
          display_ = ":";
          display_ += s.substr(0, tmp_uEnd);
          return true;
        },
        30000);
    // x11_helper says 1 (no window manager yet) once it can connect.
    if (!tmp_bListening || !PollFor([&] { return Run({M2D_X11_HELPER, "wm"}, 10000).exitCode == 1; }, 20000))
      return false;
    m2dtest::WriteFile(Dir() + "/openbox.xml",
                       "<?xml version=\"1.0\"?>\n"
                       "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                       "  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>\n"
                       "  <keyboard><keybind key=\"A-F4\"><action name=\"Close\"/></keybind></keyboard>\n"
                       "  <mouse></mouse>\n"
                       "</openbox_config>\n");
    wm_ = Spawn({"/usr/bin/openbox", "--config-file", Dir() + "/openbox.xml"}, Dir(),
                {{"DISPLAY", display_}, {"HOME", Dir()}, {"XDG_CONFIG_HOME", Dir() + "/xdg"}},
                Dir() + "/openbox.out");
    return PollFor([&] { return Run({M2D_X11_HELPER, "wm"}, 10000).exitCode == 0 || Reap(wm_, 0); }, 30000) &&
           wm_.pid > 0;
  }

  void TearDown() override {
    Stop(other_);
    Stop(game_);
    Stop(wm_);
    Stop(xvfb_);
    m2dtest::TempDirTest::TearDown();
  }

  m2dtest::ProcResult Run(const std::vector<std::string>& fp_vArgv, int fp_iTimeoutMs = 30000) {
    return m2dtest::RunProcess(fp_vArgv, Dir(), {{"DISPLAY", display_}}, fp_iTimeoutMs);
  }

  // One xdotool command; true when it succeeded.
  bool Xdo(const std::vector<std::string>& fp_vArgs) {
    std::vector<std::string> tmp_vArgv{"/usr/bin/xdotool"};
    tmp_vArgv.insert(tmp_vArgv.end(), fp_vArgs.begin(), fp_vArgs.end());
    const m2dtest::ProcResult r = Run(tmp_vArgv);
    lastXdo_ = r.out;
    std::string tmp_strCall = "xdotool";
    for (const std::string& a : fp_vArgs) tmp_strCall += " " + a;
    EXPECT_EQ(r.exitCode, 0) << tmp_strCall << ": " << r.err;
    return r.exitCode == 0;
  }

  // Starts the real game full screen on the X server and waits for its
  // window, then for its frames to run with the window active.
  void StartGame() {
    game_ = Spawn({m2dtest::BuildPath("vantrel")}, gameDir_,
                  {{"DISPLAY", display_},
                   {"SDL_VIDEODRIVER", "x11"},
                   {"SDL_AUDIODRIVER", "dummy"},
                   {"M2D_HEADLESS", "\x01unset"},
                   {"M2D_REPLAY", "\x01unset"},
                   {"M2D_RECORD", Record()},
                   {"HOME", Dir()},
                   {"LSAN_OPTIONS", "suppressions=" + LeakSuppressions()}},
                  Dir() + "/game.out");
    const m2dtest::ProcResult r = m2dtest::RunProcess(
        {"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(game_.pid)}, Dir(),
        {{"DISPLAY", display_}}, kLongMs);
    ASSERT_EQ(r.exitCode, 0) << r.err << m2dtest::ReadFile(Dir() + "/game.out");
    gameWindow_ = r.out.substr(0, r.out.find('\n'));
    ASSERT_TRUE(Xdo({"windowactivate", "--sync", gameWindow_}));
    ASSERT_TRUE(PollFor([&] { return Frames() >= 10; })) << m2dtest::ReadFile(Dir() + "/game.out");
  }

  // For the sanitizer build: SDL's video on X11 starts the session-bus
  // library, which keeps a block it never frees; that leak is the library's.
  std::string LeakSuppressions() const {
    const std::string tmp_strPath = Dir() + "/lsan.supp";
    m2dtest::WriteFile(tmp_strPath, "leak:libdbus-1.so\n");
    return tmp_strPath;
  }

  std::string Record() const { return gameDir_ + "/session.m2dreplay"; }
  std::string Log() const { return gameDir_ + "/gamelog.txt"; }
  size_t RecordSize() const { return m2dtest::ReadFile(Record()).size(); }
  long Frames() const {
    long n = 0;
    for (const std::string& l : m2dtest::ReadLines(Record())) n += l == "frame";
    return n;
  }
  long LogCount(const std::string& fp_strLine) const {
    const std::vector<std::string> tmp_v = m2dtest::ReadLines(Log());
    return std::count(tmp_v.begin(), tmp_v.end(), fp_strLine);
  }

  // Waits until a record written after byte fp_uFrom satisfies fp_Is; the
  // end of the record seen is left in *fp_puEnd.
  bool WaitForRecord(size_t fp_uFrom, const std::function<bool(const std::vector<std::string>&)>& fp_Is,
                     size_t* fp_puEnd = nullptr) {
    return PollFor([&] {
      const std::string s = m2dtest::ReadFile(Record());
      if (s.size() <= fp_uFrom) return false;
      std::istringstream tmp_In(s.substr(fp_uFrom));
      for (std::string l; std::getline(tmp_In, l);)
        if (fp_Is(Tokens(l))) {
          if (fp_puEnd != nullptr) *fp_puEnd = s.size();
          return true;
        }
      return false;
    });
  }

  // The cursor the game read last, in back-buffer pixels.
  Point LastCursor() const {
    Point p{-1, -1};
    for (const std::string& l : m2dtest::ReadLines(Record())) {
      const std::vector<std::string> t = Tokens(l);
      if (t.size() == 3 && t[0] == "cursor") p = {std::atoi(t[1].c_str()), std::atoi(t[2].c_str())};
    }
    return p;
  }

  // The tick count the game read once, to seed the boards it deals.
  unsigned Seed() const {
    for (const std::string& l : m2dtest::ReadLines(Record())) {
      const std::vector<std::string> t = Tokens(l);
      if (t.size() >= 2 && t[0] == "tick") return static_cast<unsigned>(std::strtoul(t[1].c_str(), nullptr, 10));
    }
    return 0;
  }

  // Moves the pointer to the screen pixel and waits until the game reads the
  // cursor at back-buffer pixel fp_Want.
  bool MoveTo(Point fp_Screen, Point fp_Want) {
    if (!Xdo({"mousemove", std::to_string(fp_Screen.x), std::to_string(fp_Screen.y)})) return false;
    return PollFor([&] { return LastCursor() == fp_Want; }, 20000);
  }

  // A real click on the screen pixel showing back-buffer pixel p: the button
  // goes up once the game has read it down there, so no frame misses the press.
  bool Click(Point p) {
    const Point s = OnScreen(p);
    size_t tmp_uAt = RecordSize();
    if (!Xdo({"mousemove", std::to_string(s.x), std::to_string(s.y), "mousedown", "1"}) ||
        !WaitForRecord(tmp_uAt, LeftDown, &tmp_uAt))
      return false;
    const Point tmp_Read = LastCursor();
    EXPECT_EQ(tmp_Read, p) << "pressed at " << tmp_Read.x << "," << tmp_Read.y << ", not at " << p.x << "," << p.y;
    return Xdo({"mouseup", "1"}) &&
           WaitForRecord(tmp_uAt, LeftUp) &&
           tmp_Read == p;
  }

  // A real key press, held until the game has read it down.
  bool Press(const std::string& fp_strKey, int fp_iCode) {
    size_t tmp_uAt = RecordSize();
    if (!Xdo({"keydown", fp_strKey}) ||
        !WaitForRecord(tmp_uAt, [&](const std::vector<std::string>& t) { return KeyDown(t, fp_iCode); }, &tmp_uAt))
      return false;
    return Xdo({"keyup", fp_strKey}) && WaitForRecord(tmp_uAt, [&](const std::vector<std::string>& t) {
             return !t.empty() && t[0] == "keys" && !KeyDown(t, fp_iCode);
           });
  }

  // F9, then the screenshot it saved.
  SImage Screenshot() {
    const long tmp_iBefore = LogCount(kShotSaved);
    if (!Press("F9", replaykit::kKeyF9) || !PollFor([&] { return LogCount(kShotSaved) > tmp_iBefore; }))
      return {};
    return m2dtest::ReadBMP(gameDir_ + "/screenshot" + std::to_string(tmp_iBefore + 1) + ".bmp");
  }

  std::string gameDir_;
  std::string display_;
  std::string gameWindow_;
  std::string lastXdo_;
  SChild xvfb_, wm_, game_, other_;
};

// The board's cells in a screenshot: how many show a tile (anything brighter
// than the dark board).
int TilesShown(const SImage& fp_Shot) {
  int n = 0;
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) {
      const Point c = kBoard.CellCorner({i, j});
      const std::uint32_t p = fp_Shot.At(c.x + 44, c.y + 74);
      n += std::max({Channel(p, 16), Channel(p, 8), Channel(p, 0)}) >= 48;
    }
  return n;
}

}  // namespace

TEST_F(GameX11Test, FullScreenIsADesktopSizedWindowShowingTheLetterboxedPicture) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Xdo({"getwindowgeometry", "--shell", gameWindow_}));
  const std::string tmp_strGeometry = lastXdo_;
  for (const std::string& v :
       {std::string("X=0"), std::string("Y=0"), "WIDTH=" + std::to_string(kScreenW),
        "HEIGHT=" + std::to_string(kScreenH)})
    EXPECT_NE(tmp_strGeometry.find(v + "\n"), std::string::npos) << v << " in\n" << tmp_strGeometry;

  // The pointer rests on the picture, so the game's cursor is in both images.
  ASSERT_TRUE(MoveTo(OnScreen({400, 300}), {400, 300}));
  const SImage shot = Screenshot();
  ASSERT_EQ(shot.width, kBackW);
  ASSERT_EQ(shot.height, kBackH);
  ASSERT_EQ(Run({M2D_X11_HELPER, "grab", Dir() + "/screen.ppm"}).exitCode, 0);
  const SImage screen = ReadPPM(Dir() + "/screen.ppm");
  ASSERT_EQ(screen.width, kScreenW);
  ASSERT_EQ(screen.height, kScreenH);

  // Black bars left and right of the picture, and nothing but black there.
  int tmp_iLitInBars = 0;
  for (int y = 0; y < kScreenH; ++y)
    for (int x : {0, kViewLeft / 2, kViewLeft - 1, kViewLeft + kViewW, kScreenW - 1})
      tmp_iLitInBars += Diff(screen.At(x, y), 0xFF000000u) > 8;
  EXPECT_EQ(tmp_iLitInBars, 0);

  // The picture: every 10th back-buffer pixel as the screenshot has it, where
  // the scaling shows it. Scaling blends neighbours at edges, so a few may
  // differ; a shifted or stretched picture differs almost everywhere.
  int tmp_iSamples = 0, tmp_iMatches = 0, tmp_iVaried = 0;
  for (int y = 5; y < kBackH; y += 10)
    for (int x = 5; x < kBackW; x += 10) {
      const Point s = OnScreen({x, y});
      ++tmp_iSamples;
      tmp_iMatches += Diff(screen.At(s.x, s.y), shot.At(x, y)) <= 24;
      tmp_iVaried += Diff(shot.At(x, y), shot.At(5, 5)) > 24;
    }
  EXPECT_GT(tmp_iVaried, tmp_iSamples / 20) << "the screenshot is too plain to compare";
  EXPECT_GE(tmp_iMatches, tmp_iSamples * 9 / 10) << tmp_iMatches << " of " << tmp_iSamples;
}

TEST_F(GameX11Test, ARealClickLandsOnTheBackBufferPixelUnderIt) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  // The picture's corners, and the bars beside it, which are no place for
  // the pointer: it is read at the picture's edge.
  struct SCase {
    Point screen, want;
  };
  const SCase cases[] = {{OnScreen({0, 0}), {0, 0}},
                         {OnScreen({799, 599}), {799, 599}},
                         {OnScreen({123, 457}), {123, 457}},
                         {{20, 300}, {0, (2 * 300 + 1) * kBackH / (2 * kViewH)}},
                         {{kScreenW - 5, 10}, {799, (2 * 10 + 1) * kBackH / (2 * kViewH)}}};
  for (const SCase& c : cases) {
    SCOPED_TRACE("screen " + std::to_string(c.screen.x) + "," + std::to_string(c.screen.y));
    EXPECT_TRUE(MoveTo(c.screen, c.want)) << "read at " << LastCursor().x << "," << LastCursor().y;
  }

  const SImage before = Screenshot();
  ASSERT_EQ(before.width, kBackW);
  EXPECT_EQ(TilesShown(before), 0);
  ASSERT_TRUE(Click(kStart));
  ASSERT_TRUE(PollFor([&] { return LogCount("Loading highscore data...") == 2; }));
  // Off the board, so the cursor covers no tile.
  ASSERT_TRUE(MoveTo(OnScreen({kStart.x, 560}), {kStart.x, 560}));
  const SImage after = Screenshot();
  ASSERT_EQ(after.width, kBackW);
  EXPECT_EQ(TilesShown(after), kSize * kSize);
}

// The first half of a board, focus to another window for a while, back to the
// game, the second half, the name typed: while the game is inactive its frame
// loop stops (the recording, which writes every frame, stands still although
// the pointer moves over the game) and its clock with it, so the time stored
// leaves out the inactive wall time.
TEST_F(GameX11Test, FocusElsewhereStopsTheFramesAndTheClockUntilItComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(MoveTo(OnScreen(kStart), kStart));
  const Board board = BoardDealer(Seed()).Deal(kSize, kSize);
  const double tmp_dStart = NowSeconds();
  ASSERT_TRUE(Click(kStart));
  for (int n = 1; n <= 12; ++n) ASSERT_TRUE(Click(kBoard.CellCentre(board.Where(n)))) << "tile " << n;
  EXPECT_EQ(LogCount("FOCUS LOST"), 0);

  other_ = Spawn({M2D_X11_HELPER, "window", "other"}, Dir(), {{"DISPLAY", display_}}, Dir() + "/other.out");
  std::string tmp_strOther;
  ASSERT_TRUE(PollFor([&] {
    tmp_strOther = m2dtest::ReadFile(Dir() + "/other.out");
    return tmp_strOther.find('\n') != std::string::npos;
  }));
  tmp_strOther.resize(tmp_strOther.find('\n'));
  ASSERT_TRUE(Xdo({"windowactivate", "--sync", tmp_strOther}));
  ASSERT_TRUE(PollFor([&] { return LogCount("FOCUS LOST") == 1; }));
  const double tmp_dLost = NowSeconds();
  const size_t tmp_uStill = RecordSize();
  // Two seconds of pointer moves over the game's picture: a running frame
  // loop would record its frames and the cursor.
  for (int k = 0; k < 8; ++k) {
    EXPECT_TRUE(Xdo({"mousemove", std::to_string(600 + 40 * k), std::to_string(500 + 20 * k)}));
    ::usleep(250000);
  }
  EXPECT_EQ(RecordSize(), tmp_uStill) << "frames ran while the game was inactive";
  EXPECT_EQ(LogCount("FOCUS GAINED"), 0);

  const double tmp_dBack = NowSeconds();
  ASSERT_TRUE(Xdo({"windowactivate", "--sync", gameWindow_}));
  ASSERT_TRUE(PollFor([&] { return LogCount("FOCUS GAINED") == 1; }));
  ASSERT_TRUE(PollFor([&] { return RecordSize() > tmp_uStill; })) << "the frames did not come back";
  for (int n = 13; n <= board.Count(); ++n) ASSERT_TRUE(Click(kBoard.CellCentre(board.Where(n)))) << "tile " << n;
  const double tmp_dEnd = NowSeconds();

  // The best-time dialog takes the name once it is shown: a letter, then
  // Enter, until the best result is saved.
  const std::string tmp_strBest = gameDir_ + "/DATA/vths.dat";
  ASSERT_TRUE(PollFor([&] {
    return Press("a", kKeyA) && Press("Return", replaykit::kKeyEnter) && m2dtest::FileExists(tmp_strBest);
  }));
  const std::string tmp_strSaved = m2dtest::ReadFile(tmp_strBest);
  const size_t tmp_uZero = tmp_strSaved.find('\0');
  ASSERT_NE(tmp_uZero, std::string::npos);
  ASSERT_EQ(tmp_strSaved.size(), tmp_uZero + 5);
  EXPECT_EQ(tmp_strSaved.substr(0, tmp_uZero), std::string(tmp_uZero, 'a'));
  float tmp_fTime = 0.0f;
  std::memcpy(&tmp_fTime, tmp_strSaved.data() + tmp_uZero + 1, sizeof(tmp_fTime));

  // The clock ran no longer than the game was played: the whole wall time
  // less the inactive part (measured short: from when the loss was seen to
  // when the focus was asked back), with half a second to spare.
  const double tmp_dActive = (tmp_dEnd - tmp_dStart) - (tmp_dBack - tmp_dLost);
  EXPECT_GT(tmp_fTime, 0.0f);
  EXPECT_LT(tmp_fTime, tmp_dActive + 0.5) << "wall " << (tmp_dEnd - tmp_dStart) << " s, inactive "
                                          << (tmp_dBack - tmp_dLost) << " s";
}

TEST_F(GameX11Test, TheWindowManagersCloseEndsTheGameWithItsLogFooter) {
  ASSERT_NO_FATAL_FAILURE(StartGame());
  ASSERT_TRUE(Xdo({"key", "alt+F4"}));
  ASSERT_TRUE(Reap(game_, kLongMs)) << "the game did not end";
  ASSERT_TRUE(WIFEXITED(game_.status)) << m2dtest::ReadFile(Dir() + "/game.out");
  EXPECT_EQ(WEXITSTATUS(game_.status), 0) << m2dtest::ReadFile(Dir() + "/game.out");
  const std::vector<std::string> log = m2dtest::ReadLines(Log());
  for (const std::string& l : log) EXPECT_NE(l.rfind(" !!!:", 0), 0u) << l;
  EXPECT_TRUE(log.size() >= kLogFooter.size() &&
              std::equal(kLogFooter.begin(), kLogFooter.end(), log.end() - static_cast<long>(kLogFooter.size())))
      << "the log does not end with its footer";
  EXPECT_FALSE(m2dtest::FileExists(gameDir_ + "/ehslog.txt"));
}

// When the window manager takes the frame of a closing window away, SDL can
// still ask the server about it; the BadWindow answer must not end the
// process (Xlib's default handler calls exit). Any other error still goes to
// the handlers before ours.
TEST_F(GameX11Test, XErrorsAboutVanishedWindowsDoNotEndTheProcess) {
  struct SCase {
    const char* request;
    bool survives;
  };
  for (const SCase& c : {SCase{"window", true}, SCase{"drawable", true}, SCase{"value", false}}) {
    SCOPED_TRACE(c.request);
    const m2dtest::ProcResult r = m2dtest::RunProcess(
        {M2D_X11_ERROR_PROBE, c.request}, Dir(),
        {{"DISPLAY", display_}, {"SDL_VIDEODRIVER", "x11"}, {"M2D_HEADLESS", "\x01unset"}}, kLongMs);
    if (c.survives) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.out, "survived\n");
    } else {
      EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    }
  }
}
