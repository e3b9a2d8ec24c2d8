// The shipped data set, black-box: the data checker over it as loose files and
// as packs made by mkpak, the game stopping on settings it cannot play with,
// and one replayed game that saves the same best result in both modes.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "replaykit.h"
#include "test_support.h"

namespace fs = std::filesystem;

using m2dtest::BuildPath;
using m2dtest::ContainsLine;
using m2dtest::ContainsLines;
using m2dtest::ProcResult;
using m2dtest::ReadFile;
using m2dtest::ReadLines;
using m2dtest::RunProcess;
using m2dtest::WriteFile;

namespace {

const std::string& kSep1 = m2dtest::kLogSeparator;
using m2dtest::kLogFooter;

bool EndsWith(const std::vector<std::string>& fp_vLines, const std::vector<std::string>& fp_vEnd) {
  return fp_vLines.size() >= fp_vEnd.size() &&
         std::equal(fp_vEnd.begin(), fp_vEnd.end(),
                    fp_vLines.end() - static_cast<long>(fp_vEnd.size()));
}

int IndexOf(const std::vector<std::string>& fp_vLines, const std::string& fp_strLine) {
  for (size_t i = 0; i < fp_vLines.size(); ++i)
    if (fp_vLines[i] == fp_strLine) return static_cast<int>(i);
  return -1;
}

std::string Lower(std::string fp_str) {
  for (char& c : fp_str) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return fp_str;
}

// A copy of the shipped data as fp_strDir/DATA, without the best result that
// a game played in the build folder may have left in it.
void CopyShippedData(const std::string& fp_strDir) {
  fs::create_directories(fp_strDir);
  fs::copy(M2D_DATA_DIR, fp_strDir + "/DATA", fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(fp_strDir + "/DATA"))
    if (Lower(e.path().filename().string()) == "vths.dat") fs::remove_all(e.path());
}

// The same data packed by mkpak into fp_strDir/DATA, which then holds packs
// only.
void PackShippedData(const std::string& fp_strWork, const std::string& fp_strDir) {
  CopyShippedData(fp_strWork + "/loose");
  const ProcResult r =
      RunProcess({BuildPath("mkpak"), "pack", "loose/DATA", "PAKDATA"}, fp_strWork);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  fs::create_directories(fp_strDir);
  fs::rename(fp_strWork + "/PAKDATA", fp_strDir + "/DATA");
  int packs = 0;
  for (const auto& e : fs::directory_iterator(fp_strDir + "/DATA")) {
    EXPECT_EQ(e.path().extension(), ".pak") << e.path();
    ++packs;
  }
  ASSERT_GT(packs, 0);
}

// How many resources the shipped descriptors declare (one type ID each).
int DeclaredResources() {
  int count = 0;
  for (const auto& e : fs::directory_iterator(M2D_DATA_DIR)) {
    if (Lower(e.path().extension().string()) != ".xml") continue;
    const std::string text = ReadFile(e.path().string());
    for (size_t at = text.find("typeid=\""); at != std::string::npos;
         at = text.find("typeid=\"", at + 1))
      ++count;
  }
  return count;
}

// Log lines that report a problem: entries of the kinds "failed" (" !: ") and
// "severe" (" !!!: "), and any line calling itself a warning whatever its
// kind.
std::vector<std::string> ProblemLines(const std::vector<std::string>& fp_vLines) {
  std::vector<std::string> tmp_v;
  for (const std::string& l : fp_vLines)
    if (l.rfind(" !: ", 0) == 0 || l.rfind(" !!!: ", 0) == 0 ||
        l.find("Warning") != std::string::npos)
      tmp_v.push_back(l);
  return tmp_v;
}

// The sum of the numbers N of the lines "   +: N<fp_strRest>".
int SumOf(const std::vector<std::string>& fp_vLines, const std::string& fp_strRest) {
  int sum = 0;
  for (const std::string& l : fp_vLines) {
    if (l.rfind("   +: ", 0) != 0 || l.size() <= fp_strRest.size() ||
        l.compare(l.size() - fp_strRest.size(), fp_strRest.size(), fp_strRest) != 0)
      continue;
    sum += std::atoi(l.c_str() + 6);
  }
  return sum;
}

// The checker over fp_strDir: it exits 0, catalogues and loads every declared
// resource in the expected mode, and logs no problem.
void ExpectCleanCheck(const std::string& fp_strDir, const std::string& fp_strMode) {
  const ProcResult r = RunProcess({BuildPath("m2dcheck"), fp_strDir}, fp_strDir, {}, 60000);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> lines = ReadLines(fp_strDir + "/gamelog.txt");
  EXPECT_TRUE(
      ContainsLine(lines, "   =: Resources Subsystem operates in " + fp_strMode + " mode."));
  EXPECT_EQ(ProblemLines(lines), std::vector<std::string>{});
  const int declared = DeclaredResources();
  EXPECT_GT(declared, 0);
  EXPECT_EQ(SumOf(lines, " resources found."), declared);
  EXPECT_EQ(SumOf(lines, " resources with Tag = 0 loaded."), declared);
  const std::string tmp_strLoaded =
      "loaded: " + std::to_string(declared) + " of " + std::to_string(declared) + "\n";
  EXPECT_NE(r.out.find(tmp_strLoaded), std::string::npos) << r.out;
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
  EXPECT_FALSE(m2dtest::FileExists(fp_strDir + "/ehslog.txt"));
}

// A game that finds the single-instance lock taken exits at once, silently.
const char* const kNoLog = "no log: did another vantrel hold the single-instance lock?";

// Headless, replayed, and silent on SDL's dummy driver rather than reporting
// a missing sound card.
std::map<std::string, std::string> ReplayEnv(const std::string& fp_strReplay) {
  return {{"M2D_HEADLESS", "1"},
          {"M2D_REPLAY", fp_strReplay},
          {"M2D_RECORD", "\x01unset"},
          {"SDL_AUDIODRIVER", "dummy"}};
}

// {==== Replays ================================================================

// The shipped main screen: a 5 x 5 board from (48, 80) in cells of 88 x 88,
// the start button centred on (652, 384).
const replaykit::BoardGeometry kBoard{48, 80, 88, 88};
constexpr int kBoardSize = 5;
constexpr replaykit::Point kStartButton{652, 384};

// One game in frames of 10 ms: Start, the tiles 1 to 25 in order where the
// seed put them, then in the best-time dialog the name "Ann" and Enter. Sets
// fp_piClockFrames to the frames the clock ran: from the frame after the deal
// (Start acts on its release) to the click on the last tile.
std::string OneGame(std::uint32_t fp_uTick, long* fp_piClockFrames) {
  replaykit::ReplayWriter r(10, fp_uTick);
  r.Wait(40);
  const long dealt = r.Click(kStartButton) + 1;
  const replaykit::Board board = replaykit::BoardDealer(fp_uTick).Deal(kBoardSize, kBoardSize);
  long last = 0;
  for (int n = 1; n <= board.Count(); ++n) last = r.Click(kBoard.CellCentre(board.Where(n)));
  *fp_piClockFrames = last - dealt;
  // The dialog slides in; its buttons react once it is there.
  r.Wait(50);
  r.Type("Ann");
  r.Wait(5);
  r.Tap(replaykit::kKeyEnter);
  r.Wait(10);
  return r.Text();
}

// The time the game keeps for a board cleared in fp_iFrames frames of 10 ms:
// the frames' deltas summed in single precision, cut to whole milliseconds,
// one more when that ends in 0.
float ClockAfter(long fp_iFrames) {
  float tmp_fElapsed = 0.0f;
  for (long i = 0; i < fp_iFrames; ++i) tmp_fElapsed += 10 * 0.001f;
  long long tmp_iMs = static_cast<long long>(static_cast<double>(tmp_fElapsed) * 1000.0);
  if (tmp_iMs % 10 == 0) ++tmp_iMs;
  return static_cast<float>(static_cast<double>(tmp_iMs) * 0.001);
}

std::string FloatBytes(float fp_fValue) {
  std::uint32_t tmp_uBits = 0;
  std::memcpy(&tmp_uBits, &fp_fValue, sizeof(tmp_uBits));
  std::string tmp_str;
  for (int i = 0; i < 4; ++i) tmp_str.push_back(static_cast<char>((tmp_uBits >> (8 * i)) & 0xFF));
  return tmp_str;
}

// }====

class GameDataTest : public m2dtest::TempDirTest {};

}  // namespace

TEST_F(GameDataTest, TheCheckerLoadsTheShippedLooseFilesWithoutAProblem) {
  CopyShippedData(Dir() + "/xml");
  ExpectCleanCheck(Dir() + "/xml", "XML");
}

TEST_F(GameDataTest, TheCheckerLoadsTheShippedDataPackedByMkpakWithoutAProblem) {
  ASSERT_NO_FATAL_FAILURE(PackShippedData(Dir(), Dir() + "/pak"));
  ExpectCleanCheck(Dir() + "/pak", "PAK");
}

TEST_F(GameDataTest, TheGameStopsAfterLoadingOnSettingsItCannotPlayWith) {
  const struct {
    const char* what;
    std::string from, to, error;
  } cases[] = {
      {"vtgameid4", "vtgameid=\"5\"", "vtgameid=\"4\"",
       "Error in GameModInit: invalid resource ID!"},
      {"sizex0", "sizex=\"5\"", "sizex=\"0\"", "Error in GameModInit(): invalid array size!"},
  };
  // A game that took the settings would play these frames and quit.
  replaykit::ReplayWriter replay(10, 1000);
  replay.Wait(20);
  WriteFile(Dir() + "/idle.txt", replay.Text());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = Dir() + "/" + c.what;
    CopyShippedData(dir);
    std::string vars = ReadFile(dir + "/DATA/vantrel.var");
    const size_t at = vars.find(c.from);
    ASSERT_NE(at, std::string::npos) << "the shipped settings changed";
    WriteFile(dir + "/DATA/vantrel.var", vars.replace(at, c.from.size(), c.to));

    const ProcResult r =
        RunProcess({BuildPath("vantrel")}, dir, ReplayEnv(Dir() + "/idle.txt"), 60000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(m2dtest::FileExists(dir + "/gamelog.txt")) << kNoLog;
    const std::vector<std::string> lines = ReadLines(dir + "/gamelog.txt");
    const int fatal = IndexOf(lines, " !!!: Fatal error!");
    ASSERT_GE(fatal, 0);
    EXPECT_TRUE(ContainsLines(
        lines, {" !!!: Fatal error!", " !!!: Error type: Game.", " !!!: Error code: 0",
                " !!!: Error desc: " + c.error, " !!!: Error location: "}));
    // Every tag was loaded first; the screen was never set up.
    int lastTag = -1;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("   +: ", 0) == 0 &&
          lines[i].find(" resources with Tag = 8 loaded.") != std::string::npos)
        lastTag = static_cast<int>(i);
    EXPECT_GE(lastTag, 0);
    EXPECT_LT(lastTag, fatal);
    EXPECT_FALSE(ContainsLine(lines, "Loading highscore data..."));
    EXPECT_TRUE(EndsWith(lines, kLogFooter));
    EXPECT_TRUE(ContainsLines(
        ReadLines(dir + "/ehslog.txt"),
        {"Exception type: Game.", "Exception code: 0", "Exception desc: " + c.error}));
  }
}

TEST_F(GameDataTest, AReplayedGameSavesTheSameBestResultFromLooseFilesAndFromPacks) {
  CopyShippedData(Dir() + "/xml");
  ASSERT_NO_FATAL_FAILURE(PackShippedData(Dir() + "/work", Dir() + "/pak"));
  long clockFrames = 0;
  WriteFile(Dir() + "/game.txt", OneGame(424242, &clockFrames));
  const std::string expected = "Ann" + std::string(1, '\0') + FloatBytes(ClockAfter(clockFrames));

  for (const std::string mode : {"XML", "PAK"}) {
    SCOPED_TRACE(mode);
    const std::string dir = Dir() + "/" + Lower(mode);
    const ProcResult r =
        RunProcess({BuildPath("vantrel")}, dir, ReplayEnv(Dir() + "/game.txt"), 60000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.timedOut);
    ASSERT_TRUE(m2dtest::FileExists(dir + "/gamelog.txt")) << kNoLog;
    const std::vector<std::string> lines = ReadLines(dir + "/gamelog.txt");
    EXPECT_TRUE(ContainsLine(lines, "   =: Resources Subsystem operates in " + mode + " mode."));
    EXPECT_EQ(ProblemLines(lines), std::vector<std::string>{});
    // Start-up, the start button and the best-time dialog's OK.
    int loads = 0;
    for (const std::string& l : lines) loads += l == "Loading highscore data...";
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(ReadFile(dir + "/DATA/vths.dat"), expected);
  }
}
