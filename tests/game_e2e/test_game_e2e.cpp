// Whole games of Vantrel played through replays by the real executable,
// headless, over a copy of the shipped data: the tiles are found from the
// seed the replay hands the game, and the outcome is read from the log, the
// exit status and the best-result file, byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "replaykit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using m2dtest::ProcResult;
using m2dtest::ReadFile;
using replaykit::Board;
using replaykit::BestResultBytes;
using replaykit::BoardDealer;
using replaykit::BoardGeometry;
using replaykit::Cell;
using replaykit::Point;
using replaykit::ReplayWriter;

// Frames of 10 ms: the waits for the dialogs take few frames, so a whole game
// runs in a second or two, in the sanitizer build too.
constexpr std::uint32_t kFrameMs = 10;
constexpr unsigned kSeed = 4242;

// The shipped screens: the board, the main window's buttons, the help
// dialog's buttons and the OK buttons of the two end-of-board dialogs.
using namespace replaykit::shipped;
// The best-time OK spans y 376..424 and the completion dialog's "Play again"
// y 360..408: the first point hits both, the other two only one of them.
constexpr Point kBestOkOnly{400, 416};
constexpr Point kPlayAgainOnly{400, 365};

// Frames before the first click (the main window shows at once), after a
// dialog opens (it slides in for 0.2 s and takes clicks once shown), and
// after a click beside the name box (it takes the keyboard back a frame later).
constexpr long kSettleFrames = 20;
constexpr long kDialogFrames = 50;
constexpr long kRefocusFrames = 5;

const std::string kHighscoreLine = "Loading highscore data...";

using m2dtest::kLogFooter;

// The game's clock after this many counted frames of fp_uFrameMs each, in
// whole milliseconds: each frame adds its delta as a float number of seconds.
std::int64_t ClockMs(long fp_iFrames, std::uint32_t fp_uFrameMs = kFrameMs) {
  const float tmp_fDelta = static_cast<float>(fp_uFrameMs) * 0.001f;
  float tmp_fTime = 0.0f;
  for (long i = 0; i < fp_iFrames; ++i) tmp_fTime += tmp_fDelta;
  return static_cast<std::int64_t>(static_cast<double>(tmp_fTime) * 1000.0);
}

// The time the game stores for a board cleared in this many counted frames:
// whole milliseconds, a multiple of ten getting one more.
float PlayedTime(long fp_iFrames, std::uint32_t fp_uFrameMs = kFrameMs) {
  std::int64_t tmp_iMs = ClockMs(fp_iFrames, fp_uFrameMs);
  if (tmp_iMs % 10 == 0) ++tmp_iMs;
  return static_cast<float>(static_cast<double>(tmp_iMs) * 0.001);
}

// Where in its cell tile n is clicked: the centre, then each corner pixel in
// turn, so the cells' first and last pixels both have to belong to them.
Point SpotOf(const Board& fp_rBoard, int n) {
  static constexpr Point kSpots[] = {{44, 44}, {0, 0}, {87, 87}, {0, 87}, {87, 0}};
  const Point tmp_Corner = kBoard.CellCorner(fp_rBoard.Where(n));
  const Point s = kSpots[n % 5];
  return {tmp_Corner.x + s.x, tmp_Corner.y + s.y};
}

Point CentreOf(const Board& fp_rBoard, int n) { return kBoard.CellCentre(fp_rBoard.Where(n)); }

// Clicks tiles fp_iFrom..fp_iTo in order, fp_iGap idle frames before each;
// returns the frame of the last press.
long PlayTiles(ReplayWriter& w, const Board& fp_rBoard, int fp_iFrom, int fp_iTo, long fp_iGap = 0) {
  long tmp_iLast = 0;
  for (int n = fp_iFrom; n <= fp_iTo; ++n) {
    w.Wait(fp_iGap);
    tmp_iLast = w.Click(SpotOf(fp_rBoard, n));
  }
  return tmp_iLast;
}

// Presses Start; returns the frame the board is dealt in (the release: the
// button fires there), the last frame before its clock runs.
long StartBoard(ReplayWriter& w) {
  w.Click(kStart);
  return w.Frames();
}

// Waits for the best-time dialog, types the name and presses OK; returns the
// frame the next board is dealt in.
long EnterName(ReplayWriter& w, std::string_view fp_Name) {
  w.Wait(kDialogFrames);
  w.Type(fp_Name);
  w.Click(kBestOk);
  return w.Frames();
}

// The first seed whose first board puts the last tile in the given cell.
unsigned SeedWithLastTileAt(Cell c) {
  for (unsigned s = 1;; ++s) {
    BoardDealer tmp_Dealer(s);
    if (tmp_Dealer.Deal(kSize, kSize).Where(kSize * kSize) == c) return s;
  }
}

struct SGameRun {
  ProcResult proc;
  std::vector<std::string> log;
  long highscoreLoads = 0;
};

class GameE2ETest : public m2dtest::TempDirTest {
 protected:
  // A folder holding a copy of the shipped DATA without any best result.
  std::string GameDir(const std::string& fp_strName = "game") {
    const fs::path tmp_Dir = fs::path(Dir()) / fp_strName;
    fs::create_directories(tmp_Dir);
    fs::copy(M2D_GAME_DATA_DIR, tmp_Dir / "DATA", fs::copy_options::recursive);
    fs::remove(tmp_Dir / "DATA" / "vths.dat");
    fs::remove(tmp_Dir / "DATA" / "vths.dat.new");
    return tmp_Dir.string();
  }

  static std::string BestPath(const std::string& fp_strDir) { return fp_strDir + "/DATA/vths.dat"; }

  // Plays the replay in fp_strDir and checks what every run must show: an
  // orderly end with status 0, the log's footer, no fatal report, no crash
  // record and no complaint about the replay.
  static SGameRun Run(const std::string& fp_strDir, const ReplayWriter& w) {
    const std::string tmp_strReplay = fp_strDir + "/game.m2dreplay";
    EXPECT_TRUE(w.Save(tmp_strReplay));
    SGameRun r;
    r.proc = m2dtest::RunProcess({m2dtest::BuildPath("vantrel")}, fp_strDir,
                                 {{"M2D_HEADLESS", "1"},
                                  {"M2D_REPLAY", tmp_strReplay},
                                  {"M2D_RECORD", "\x01unset"},
                                  {"SDL_AUDIODRIVER", "dummy"}},
                                 90000);
    r.log = m2dtest::ReadLines(fp_strDir + "/gamelog.txt");
    r.highscoreLoads = std::count(r.log.begin(), r.log.end(), kHighscoreLine);
    EXPECT_FALSE(r.proc.timedOut);
    EXPECT_EQ(r.proc.exitCode, 0) << r.proc.err;
    EXPECT_EQ(r.proc.err.find("replay"), std::string::npos) << r.proc.err;
    EXPECT_FALSE(m2dtest::FileExists(fp_strDir + "/ehslog.txt"));
    for (const std::string& l : r.log) EXPECT_NE(l.rfind(" !!!:", 0), 0u) << l;
    EXPECT_TRUE(r.log.size() >= kLogFooter.size() &&
                std::equal(kLogFooter.begin(), kLogFooter.end(), r.log.end() - static_cast<long>(kLogFooter.size())))
        << "the log does not end with its footer";
    return r;
  }
};

}  // namespace

TEST_F(GameE2ETest, AWholeGameSavesTheBestTimeOnceANameIsTyped) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);

  // Frames of 12 ms: from the 50th on, the float sum of every fifth lands
  // on a whole hundredth (earlier and later ones drift off it). The last
  // tile waits for one, where the game adds a millisecond so the time's
  // third decimal is never 0.
  constexpr std::uint32_t kFrame12 = 12;
  ReplayWriter w(kFrame12, kSeed);
  w.Wait(kSettleFrames);
  const long dealt = StartBoard(w);
  w.Wait(3);
  PlayTiles(w, board, 1, board.Count() - 1);
  for (int i = 0; i < 10 && ClockMs(w.Frames() + 1 - dealt, kFrame12) % 10 != 0; ++i) w.Wait(1);
  const long done = PlayTiles(w, board, board.Count(), board.Count());
  ASSERT_EQ(ClockMs(done - dealt, kFrame12) % 10, 0);

  // OK (clicked, or Enter) does nothing with the name box empty, nor once
  // the only character typed is erased again.
  w.Wait(kDialogFrames);
  w.Click(kBestOk);
  w.Wait(kRefocusFrames);
  w.Tap(replaykit::kKeyEnter);
  w.Wait(kRefocusFrames);
  w.Type("A");
  w.Tap(replaykit::kKeyBackspace);
  w.Click(kBestOk);
  w.Wait(kRefocusFrames);
  w.Type("Ann");
  w.Click(kBestOk);
  w.Wait(20);

  const SGameRun r = Run(dir, w);
  EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(done - dealt, kFrame12)));
  // Read at start-up, for the first board, and for the board OK deals.
  EXPECT_EQ(r.highscoreLoads, 3);
}

TEST_F(GameE2ETest, SlowerGamesEndInTheCompletionDialogAndKeepTheBestTime) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board first = dealer.Deal(kSize, kSize);
  const Board second = dealer.Deal(kSize, kSize);
  const Board third = dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  const long dealt1 = StartBoard(w);
  const long done1 = PlayTiles(w, first, 1, first.Count(), 1);
  const long dealt2 = EnterName(w, "Ann");
  const long done2 = PlayTiles(w, second, 1, second.Count(), 3);
  ASSERT_GT(PlayedTime(done2 - dealt2), PlayedTime(done1 - dealt1));

  // Were the best-time dialog open instead, this would save the name "Bo".
  w.Wait(kDialogFrames);
  w.Type("Bo");
  w.Click(kBestOkOnly);
  w.Wait(kRefocusFrames);
  // Play again deals the third board: cleared, slower again, it opens the
  // completion dialog once more, whose Play again (Enter) deals a fourth.
  w.Click(kPlayAgainOnly);
  PlayTiles(w, third, 1, third.Count(), 2);
  w.Wait(kDialogFrames);
  w.Tap(replaykit::kKeyEnter);
  w.Wait(20);

  const SGameRun r = Run(dir, w);
  EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(done1 - dealt1)));
  EXPECT_EQ(r.highscoreLoads, 5);
}

TEST_F(GameE2ETest, AGameInExactlyTheStoredTimeIsNoNewBest) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  const long dealt = StartBoard(w);
  const long done = PlayTiles(w, board, 1, board.Count(), 1);
  w.Wait(kDialogFrames);
  w.Type("Bo");
  w.Click(kBestOkOnly);
  w.Wait(kRefocusFrames);
  w.Click(kPlayAgainOnly);
  w.Wait(20);

  const std::string stored = BestResultBytes("Eve", PlayedTime(done - dealt));
  m2dtest::WriteFile(BestPath(dir), stored);
  const SGameRun r = Run(dir, w);
  EXPECT_EQ(ReadFile(BestPath(dir)), stored);
  // Start-up, Start, and the board Play again deals.
  EXPECT_EQ(r.highscoreLoads, 3);
}

TEST_F(GameE2ETest, HelpStopsTheClockAndReturnsToTheSameBoard) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  const long dealt = StartBoard(w);
  PlayTiles(w, board, 1, 12);
  // Help opens in the frame its button is released; the frame after OK's
  // release is the first the clock runs in again.
  const long help1 = w.Click(kHelp) + 1;
  w.Wait(kDialogFrames);
  w.Click(kHelpNext);
  w.Click(kHelpBack);
  const long back1 = w.Click(kHelpOk) + 1;
  w.Wait(10);
  PlayTiles(w, board, 13, board.Count() - 1);
  const long help2 = w.Click(kHelp) + 1;
  w.Wait(kDialogFrames);
  // The last tile clicked behind the dialog: taken, it would end the board as
  // soon as the dialog closes.
  w.Click(CentreOf(board, board.Count()));
  w.Wait(kRefocusFrames);
  // Escape closes help in the frame it goes down.
  const long back2 = w.Tap(replaykit::kKeyEscape);
  w.Wait(30);
  const long done = PlayTiles(w, board, board.Count(), board.Count());
  EnterName(w, "Ann");
  w.Wait(10);

  const SGameRun r = Run(dir, w);
  const long played = (help1 - dealt) + (help2 - back1) + (done - back2);
  EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(played)));
  EXPECT_EQ(r.highscoreLoads, 3);
}

TEST_F(GameE2ETest, HelpBeforeTheFirstGameLeavesTheGameIdle) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  w.Click(kHelp);
  w.Wait(kDialogFrames);
  w.Click(kHelpOk);
  w.Wait(10);
  // No board yet: clicks where the first board's tiles will lie find nothing
  // (and deal nothing: the board Start deals is still the seed's first).
  for (int n = 1; n <= 3; ++n) w.Click(CentreOf(board, n));
  w.Wait(10);
  const long dealt = StartBoard(w);
  const long done = PlayTiles(w, board, 1, board.Count());
  EnterName(w, "Ann");
  w.Wait(10);

  const SGameRun r = Run(dir, w);
  EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(done - dealt)));
  EXPECT_EQ(r.highscoreLoads, 3);
}

TEST_F(GameE2ETest, StartDuringAGameDealsTheNextBoardAndRestartsTheClock) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board first = dealer.Deal(kSize, kSize);
  const Board second = dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  StartBoard(w);
  PlayTiles(w, first, 1, 8);
  w.Wait(20);
  const long dealt = StartBoard(w);
  const long done = PlayTiles(w, second, 1, second.Count());
  EnterName(w, "Ann");
  w.Wait(10);

  const SGameRun r = Run(dir, w);
  EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(done - dealt)));
  EXPECT_EQ(r.highscoreLoads, 4);
}

TEST_F(GameE2ETest, ClicksOffTheNextTileChangeNothing) {
  // Each case deals a board whose last tile lies in a corner cell and, with
  // only that tile left, clicks just outside the board beside it: a click
  // taken there would end the board early and store another time.
  struct SCase {
    const char* what;
    Cell last;
    std::vector<Point> misses;
    Point hit;  // the click that clears the last tile
  };
  const SCase cases[] = {
      {"on the right and bottom edges", {4, 4},
       {{488, 476}, {444, 520}, {488, 520}, {500, 476}, {444, 530}}, {487, 519}},
      {"left of and above the board", {0, 0}, {{47, 124}, {92, 79}, {47, 79}}, {48, 80}},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const SCase& c = cases[k];
    SCOPED_TRACE(c.what);
    const std::string dir = GameDir("case" + std::to_string(k));
    const unsigned seed = SeedWithLastTileAt(c.last);
    BoardDealer dealer(seed);
    const Board board = dealer.Deal(kSize, kSize);
    const int last = board.Count();

    ReplayWriter w(kFrameMs, seed);
    w.Wait(kSettleFrames);
    const long dealt = StartBoard(w);
    PlayTiles(w, board, 1, last - 2);
    // With the last but one next: the last tile, and the cell of the first,
    // long cleared.
    w.Click(CentreOf(board, last));
    w.Click(CentreOf(board, 1));
    PlayTiles(w, board, last - 1, last - 1);
    for (const Point& p : c.misses) w.Click(p);
    // The cell cleared in the frames just before.
    w.Click(CentreOf(board, last - 1));
    // Pressed off the board and dragged onto the last tile: held down there,
    // but never pressed there.
    w.MouseDown({520, 300});
    w.GlideTo(CentreOf(board, last), 4);
    w.MouseUp();
    w.Wait(10);
    const long done = w.Click(c.hit);
    EnterName(w, "Ann");
    w.Wait(10);

    const SGameRun r = Run(dir, w);
    EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(done - dealt)));
    EXPECT_EQ(r.highscoreLoads, 3);
  }
}

TEST_F(GameE2ETest, ExitEndsTheGameAtOnce) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  StartBoard(w);
  PlayTiles(w, board, 1, 3);
  w.Click(kExit);
  // Frames the game must not reach: Start would deal another board.
  w.Wait(30);
  w.Click(kStart);
  w.Wait(30);

  const SGameRun r = Run(dir, w);
  EXPECT_EQ(r.highscoreLoads, 2);
  EXPECT_FALSE(m2dtest::FileExists(BestPath(dir)));
}

// Files the game cannot write, each in its own run of one whole game with a
// screenshot: a log that cannot be opened (a folder in its place) and a
// screenshot that cannot be written (a full disk: the file is /dev/full) cost
// only themselves, the game plays on and keeps the new best result; a best
// result that cannot be written (its temporary file on the full disk) ends the
// game with "Can't writing file vths.dat!" in the fatal report and leaves the
// old best result as it was.
TEST_F(GameE2ETest, FilesThatCannotBeWrittenLoseNothingElse) {
  struct SCase {
    const char* name;
    const char* blocked;  // the path made unwritable, under the game's folder
    bool isFolder;        // a folder in its place (else a link to /dev/full)
    bool saves;           // the new best result reaches DATA/vths.dat
  };
  const SCase cases[] = {{"log", "gamelog.txt", true, true},
                         {"screenshot", "screenshot1.bmp", false, true},
                         {"best result", "DATA/vths.dat.new", false, false}};
  const std::string kOld = BestResultBytes("Old", 999.0f);
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = GameDir(std::string("game ") + c.name);
    m2dtest::WriteFile(BestPath(dir), kOld);
    if (c.isFolder) {
      m2dtest::WriteFile(dir + "/" + c.blocked + "/keep", "");
    } else {
      fs::create_symlink("/dev/full", dir + "/" + c.blocked);
    }
    BoardDealer dealer(kSeed);
    const Board board = dealer.Deal(kSize, kSize);
    ReplayWriter w(kFrameMs, kSeed);
    w.Wait(kSettleFrames);
    w.Screenshot();
    const long dealt = StartBoard(w);
    const long done = PlayTiles(w, board, 1, board.Count(), 1);
    EnterName(w, "Ann");
    w.Wait(20);
    ASSERT_TRUE(w.Save(dir + "/game.m2dreplay"));
    const ProcResult r = m2dtest::RunProcess({m2dtest::BuildPath("vantrel")}, dir,
                                             {{"M2D_HEADLESS", "1"},
                                              {"M2D_REPLAY", dir + "/game.m2dreplay"},
                                              {"M2D_RECORD", "\x01unset"},
                                              {"SDL_AUDIODRIVER", "dummy"}},
                                             90000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> log = m2dtest::ReadLines(dir + "/gamelog.txt");
    if (c.saves) {
      EXPECT_EQ(ReadFile(BestPath(dir)), BestResultBytes("Ann", PlayedTime(done - dealt)));
      EXPECT_FALSE(m2dtest::FileExists(dir + "/ehslog.txt"));
      for (const std::string& l : log) EXPECT_NE(l.rfind(" !!!:", 0), 0u) << l;
    } else {
      EXPECT_EQ(ReadFile(BestPath(dir)), kOld);
      EXPECT_TRUE(m2dtest::FileExists(dir + "/ehslog.txt"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/" + c.blocked)));
      const std::vector<std::string> report = {" !!!: Fatal error!", " !!!: Error type: Game.",
                                               " !!!: Error code: 0",
                                               " !!!: Error desc: Can't writing file vths.dat!"};
      EXPECT_TRUE(std::search(log.begin(), log.end(), report.begin(), report.end()) != log.end());
    }
    if (c.isFolder) {
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_NE(std::find(log.begin(), log.end(), "   +: Screenshot saved."), log.end());
      EXPECT_TRUE(log.size() >= kLogFooter.size() &&
                  std::equal(kLogFooter.begin(), kLogFooter.end(), log.end() - static_cast<long>(kLogFooter.size())));
    }
  }
}
