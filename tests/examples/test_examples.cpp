// The minimal example game as a person copying it would use it: its built
// data passes m2dcheck with the variables its code declares (and only with
// them), and the program, run headless over a copy of that data, follows a
// replay: clicks on "Click me" reach its Lua function, a click on "Quit" its
// native action, and either way it ends with status 0 and a log free of
// warnings and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "replaykit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using m2dtest::ContainsLine;
using m2dtest::ProcResult;
using m2dtest::RunProcess;
using replaykit::Point;
using replaykit::ReplayWriter;

const std::string kExampleDir = M2D_EXAMPLE_MINIMAL_DIR;

// The variables main.cpp declares, as the example's README passes them.
const std::vector<std::string> kVarArgs = {"--var",    "bg_red", "--var",
                                           "bg_green", "--var",  "bg_blue"};

// The centres of the two buttons of data/screen.gui.
constexpr Point kClickMe{400, 320};
constexpr Point kQuit{400, 392};

// What the script logs for the first and the second click.
const std::string kFirstClick = "Minimal: the button was clicked once";
const std::string kSecondClick = "Minimal: the button was clicked 2 times";

// A line that reports a problem, by the checker's rule: an entry of the
// failed or severe kind, or any line that calls itself a warning.
bool IsProblemLine(const std::string& fp_strLine) {
  if (fp_strLine.rfind(" !: ", 0) == 0 || fp_strLine.rfind(" !!!: ", 0) == 0) return true;
  std::string tmp_strLower(fp_strLine);
  std::transform(tmp_strLower.begin(), tmp_strLower.end(), tmp_strLower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tmp_strLower.find("warning") != std::string::npos;
}

class ExampleTest : public m2dtest::TempDirTest {
 protected:
  // A copy of the example's built DATA in a folder of this test's own.
  std::string GameDir() {
    const fs::path tmp_Dir = fs::path(Dir()) / "minimal";
    fs::create_directories(tmp_Dir);
    fs::copy(kExampleDir + "/DATA", tmp_Dir / "DATA", fs::copy_options::recursive);
    return tmp_Dir.string();
  }

  static ProcResult Check(const std::vector<std::string>& fp_vArgs, const std::string& fp_strDir) {
    std::vector<std::string> tmp_vArgv = {m2dtest::BuildPath("m2dcheck")};
    tmp_vArgv.insert(tmp_vArgv.end(), fp_vArgs.begin(), fp_vArgs.end());
    tmp_vArgv.push_back(fp_strDir);
    return RunProcess(tmp_vArgv, fp_strDir, {}, 60000);
  }

  // Plays the replay with the example headless; checks what every run must
  // show (status 0, no crash record, the log's footer, no problem line) and
  // returns the log.
  static std::vector<std::string> Play(const std::string& fp_strDir, const ReplayWriter& w) {
    const std::string tmp_strReplay = fp_strDir + "/session.m2dreplay";
    EXPECT_TRUE(w.Save(tmp_strReplay));
    const ProcResult r = RunProcess({kExampleDir + "/minimal"}, fp_strDir,
                                    {{"M2D_HEADLESS", "1"},
                                     {"M2D_REPLAY", tmp_strReplay},
                                     {"M2D_RECORD", "\x01unset"},
                                     {"SDL_AUDIODRIVER", "dummy"}},
                                    60000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(m2dtest::FileExists(fp_strDir + "/ehslog.txt"));
    const std::vector<std::string> tmp_vLog = m2dtest::ReadLines(fp_strDir + "/gamelog.txt");
    const std::vector<std::string>& kFooter = m2dtest::kLogFooter;
    EXPECT_TRUE(tmp_vLog.size() >= kFooter.size() &&
                std::equal(kFooter.begin(), kFooter.end(),
                           tmp_vLog.end() - static_cast<long>(kFooter.size())))
        << "the log does not end with its footer";
    for (const std::string& l : tmp_vLog) EXPECT_FALSE(IsProblemLine(l)) << l;
    return tmp_vLog;
  }
};

}  // namespace

TEST_F(ExampleTest, ItsDataPassesTheCheckerWithTheVariablesItsCodeDeclares) {
  const std::string dir = GameDir();
  const ProcResult ok = Check(kVarArgs, dir);
  EXPECT_EQ(ok.exitCode, 0) << ok.out << ok.err;
  EXPECT_NE(ok.out.find("resources (XML mode):"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("warnings in the log: none\n"), std::string::npos) << ok.out;
  EXPECT_NE(ok.out.find("result: OK, all 12 resources loaded"), std::string::npos) << ok.out;

  // Undeclared, each variable of minimal.var is a warning that fails the check.
  const ProcResult bare = Check({}, dir);
  EXPECT_EQ(bare.exitCode, 1) << bare.out;
  for (const char* v : {"bg_red", "bg_green", "bg_blue"})
    EXPECT_NE(bare.out.find(std::string(" !: Warning: unused xml variable: ") + v),
              std::string::npos)
        << bare.out;
}

TEST_F(ExampleTest, ClicksOnItsButtonRunTheScriptUntilTheReplayEnds) {
  const std::string dir = GameDir();
  ReplayWriter w(20, 1000);
  w.Wait(10);
  w.GlideTo(kClickMe, 5);
  w.Click(kClickMe);
  w.Wait(5);
  w.Click(kClickMe);
  w.Wait(10);
  const std::vector<std::string> log = Play(dir, w);
  EXPECT_TRUE(ContainsLine(log, kFirstClick));
  EXPECT_TRUE(ContainsLine(log, kSecondClick));
  EXPECT_EQ(std::count(log.begin(), log.end(), kFirstClick), 1);
}

TEST_F(ExampleTest, ItsQuitButtonEndsTheGameBeforeTheReplayDoes) {
  const std::string dir = GameDir();
  ReplayWriter w(20, 1000);
  w.Wait(10);
  w.Click(kQuit);
  // Had the game gone on, this click would be logged.
  w.Wait(20);
  w.Click(kClickMe);
  w.Wait(10);
  const std::vector<std::string> log = Play(dir, w);
  EXPECT_FALSE(ContainsLine(log, kFirstClick));
}
