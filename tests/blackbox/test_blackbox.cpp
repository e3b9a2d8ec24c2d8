// Black-box runs: the game headless over the shipped data and over a broken
// DATA folder, the data checker over small folders, the single-instance rule,
// and the fatal-error report, crash record and orderly shut-down of a probe
// that fails on purpose.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include <string>
#include <vector>

#include "test_support.h"

using m2dtest::BuildPath;
using m2dtest::ContainsLine;
using m2dtest::ContainsLines;
using m2dtest::ProcResult;
using m2dtest::ReadLines;
using m2dtest::RunProcess;
using m2dtest::WriteFile;

namespace {

// A reference to the support library's separator, so these tests match the log's first separator
// with whatever text m2dtest holds; kSep3 is the frame of the fatal report and sits directly above
// " !!!: Fatal error!".
const std::string& kSep1 = m2dtest::kLogSeparator;
const std::string kSep3 = "|:::::::::::::::::::::::::::::::::::::::::::::::::::|";

using m2dtest::kLogFooter;

// Every headless run gets M2D_HEADLESS=1 and one fixed marker value for both M2D_REPLAY and
// M2D_RECORD; a test that wants a replay copies this map and overwrites M2D_REPLAY, as the
// start-up replay test does.
std::map<std::string, std::string> HeadlessEnv() {
  return {{"M2D_HEADLESS", "1"}, {"M2D_REPLAY", "\x01unset"}, {"M2D_RECORD", "\x01unset"}};
}

// A copy of the shipped data as fp_strDir/DATA (the game needs all of it to
// reach its frame loop), without a best result left in the build folder.
void CopyShippedData(const std::string& fp_strDir) {
  namespace fs = std::filesystem;
  // create_directories comes first because a recursive fs::copy makes the DATA folder itself but
  // not missing parents above it.
  fs::create_directories(fp_strDir);
  fs::copy(M2D_DATA_DIR, fp_strDir + "/DATA", fs::copy_options::recursive);
  // Only the top level of the copied DATA is scanned; the name is lowered first so any spelling of
  // vths.dat is caught, and remove_all works whether the entry is a file or a folder.
  for (const auto& e : fs::directory_iterator(fp_strDir + "/DATA")) {
    std::string tmp_strName = e.path().filename().string();
    for (char& c : tmp_strName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (tmp_strName == "vths.dat") fs::remove_all(e.path());
  }
}

// The names of the shipped descriptors.
std::vector<std::string> ShippedDescriptors() {
  std::vector<std::string> tmp_v;
  // Only top-level entries with the exact extension ".xml" count; sorting keeps the per-descriptor
  // failure messages in a stable order.
  for (const auto& e : std::filesystem::directory_iterator(M2D_DATA_DIR))
    if (e.path().extension() == ".xml") tmp_v.push_back(e.path().filename().string());
  std::sort(tmp_v.begin(), tmp_v.end());
  return tmp_v;
}

// The game logs this while it sets up its main screen, just before the
// frame loop starts.
const char* const kScreenSetUp = "Loading highscore data...";

// One descriptor cataloguing XML_SETTINGS with tag 1 plus its data file; the probe's resgone mode
// deletes exactly this settings.dat, and the checker test loads the pair as a passing folder.
void WriteGoodData(const std::string& fp_strDir) {
  WriteFile(fp_strDir + "/DATA/main.xml",
            "<respack>\n"
            "  <res id=\"XML_SETTINGS\" typeid=\"XMLDATA\" filename=\"settings.dat\" tag=\"1\"/>\n"
            "</respack>\n");
  WriteFile(fp_strDir + "/DATA/settings.dat", "<xmldata><v sizex=\"3\"/></xmldata>\n");
}

// True when the last fp_vEnd.size() lines equal fp_vEnd in order; an empty fp_vEnd always matches,
// and a shorter log returns false before the iterator could step before begin().
bool EndsWith(const std::vector<std::string>& fp_vLines, const std::vector<std::string>& fp_vEnd) {
  if (fp_vLines.size() < fp_vEnd.size()) return false;
  return std::equal(fp_vEnd.begin(), fp_vEnd.end(), fp_vLines.end() - static_cast<long>(fp_vEnd.size()));
}

// Index of the first exactly equal line, or -1; callers compare two indices to check order, such
// as the clean-up before the deinitialisation.
int IndexOf(const std::vector<std::string>& fp_vLines, const std::string& fp_strLine) {
  for (size_t i = 0; i < fp_vLines.size(); ++i)
    if (fp_vLines[i] == fp_strLine) return static_cast<int>(i);
  return -1;
}

// Dir() is the test's temporary folder; each run below works in it or in a subfolder of it, so
// logs of different runs do not mix.
class BlackBoxTest : public m2dtest::TempDirTest {};

}  // namespace

// SIGTERM to a running game must lead to the orderly shut-down: exit status 0, the footer, and no
// fatal report or crash record.
TEST_F(BlackBoxTest, HeadlessGameCataloguesItsDataAndShutsDownInOrderOnSigterm) {
  CopyShippedData(Dir());
  // The game runs in the background while its log is polled, first for the resources line and then
  // for kScreenSetUp.
  m2dtest::ChildProcess game = m2dtest::StartProcess({BuildPath("vantrel")}, Dir(), HeadlessEnv());
  ASSERT_TRUE(m2dtest::WaitForFileText(Dir() + "/gamelog.txt",
                                       "Resources Subsystem operates in XML mode."));
  // Give the game time to reach its frame loop, then ask it to stop.
  ASSERT_TRUE(m2dtest::WaitForFileText(Dir() + "/gamelog.txt", kScreenSetUp));
  ::usleep(300000);
  ::kill(game.pid, SIGTERM);
  // Bounded at 20000 ms; timedOut would mean the game ignored SIGTERM or hung while shutting down.
  ProcResult r = m2dtest::WaitProcess(game, 20000);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = ReadLines(Dir() + "/gamelog.txt");
  // The start banner as a block: two empty lines, the separator, then the game and engine version
  // lines.
  EXPECT_TRUE(ContainsLines(lines, {"", "", kSep1, "--==: Starting Vantrel v. 1.0",
                                    "--==: Powered by Morvane2D Engine v.1.0"}));
  EXPECT_TRUE(ContainsLine(lines, "   +: Callback function for termination registered."));
  const std::vector<std::string> descriptors = ShippedDescriptors();
  ASSERT_FALSE(descriptors.empty());
  // The expected count comes from the shipped folder, e.g. three .xml descriptors must give "   +:
  // 3 resource packs found.", and each must be named with its ./DATA/ path.
  EXPECT_TRUE(ContainsLine(lines, "   +: " + std::to_string(descriptors.size()) +
                                      " resource packs found."));
  for (const std::string& d : descriptors)
    EXPECT_TRUE(ContainsLine(lines, "   =: Processing ResPack: ./DATA/" + d)) << d;
  EXPECT_TRUE(ContainsLine(lines, "--==: Deinitializing Resources Subsystem..."));
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
  EXPECT_FALSE(ContainsLine(lines, " !!!: Fatal error!"));
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/ehslog.txt"));
}

// A replay that ends before the frame loop (no frame after its start, or a
// file that cannot be read as a replay) still ends the run: the quit it
// asks for during the start-up is not lost.
TEST_F(BlackBoxTest, AReplayEndingDuringTheStartUpEndsTheGame) {
  // Three replays that never reach a frame: a header and init line only, an empty file, and a lone
  // frame line without a header.
  const std::pair<const char*, const char*> kReplays[] = {
      {"no frame", "m2dreplay 1\ninit 1000 20240611\n"},
      {"empty file", ""},
      {"not a replay", "frame\n"},
  };
  int tmp_iRun = 0;
  for (const auto& [label, text] : kReplays) {
    SCOPED_TRACE(label);
    // run1, run2 and run3 keep each replay's data copy and log apart.
    const std::string tmp_strDir = Dir() + "/run" + std::to_string(++tmp_iRun);
    CopyShippedData(tmp_strDir);
    WriteFile(tmp_strDir + "/run.m2dreplay", text);
    std::map<std::string, std::string> tmp_Env = HeadlessEnv();
    tmp_Env["M2D_REPLAY"] = tmp_strDir + "/run.m2dreplay";
    // RunProcess blocks until exit or 30000 ms; exit 0 with the footer means the quit asked for
    // during start-up ended the run normally.
    ProcResult r = RunProcess({BuildPath("vantrel")}, tmp_strDir, tmp_Env, 30000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = ReadLines(tmp_strDir + "/gamelog.txt");
    EXPECT_TRUE(EndsWith(lines, kLogFooter));
    EXPECT_FALSE(ContainsLine(lines, " !!!: Fatal error!"));
  }
}

TEST_F(BlackBoxTest, SecondInstanceExitsAtOnceWithoutALog) {
  // Separate folders, so the second's missing gamelog.txt cannot be masked by the first's log and
  // the single-instance rule is seen to cross folders.
  CopyShippedData(Dir() + "/first");
  CopyShippedData(Dir() + "/second");
  m2dtest::ChildProcess first =
      m2dtest::StartProcess({BuildPath("vantrel")}, Dir() + "/first", HeadlessEnv());
  // The first one is playing (in its frame loop) when the second starts.
  ASSERT_TRUE(m2dtest::WaitForFileText(Dir() + "/first/gamelog.txt", kScreenSetUp));
  // Runs to completion while the first is still alive; exit 0 and no log file mean it stopped
  // before any logging.
  ProcResult second = RunProcess({BuildPath("vantrel")}, Dir() + "/second", HeadlessEnv(), 20000);
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/second/gamelog.txt"));
  ::kill(first.pid, SIGTERM);
  // The first is stopped only after the second has finished, and must still shut down in order.
  ProcResult r = m2dtest::WaitProcess(first, 20000);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> lines = ReadLines(Dir() + "/first/gamelog.txt");
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
  EXPECT_FALSE(ContainsLine(lines, " !!!: Fatal error!"));
}

TEST_F(BlackBoxTest, BadDataEndsTheGameWithTheFatalReportAndTheCrashRecord) {
  // Only a descriptor with the wrong root element and no data; the Game error with code 0 is
  // caught at the top level, which still exits 0.
  WriteFile(Dir() + "/DATA/main.xml", "<notrespack/>");
  ProcResult r = RunProcess({BuildPath("vantrel")}, Dir(), HeadlessEnv(), 20000);
  EXPECT_EQ(r.exitCode, 0);
  std::vector<std::string> lines = ReadLines(Dir() + "/gamelog.txt");
  const int report = IndexOf(lines, " !!!: Fatal error!");
  // At least three lines must precede the report; this also stops a -1 from IndexOf before
  // lines[report - 1] is read, which must be the kSep3 frame.
  ASSERT_GE(report, 3);
  EXPECT_EQ(lines[static_cast<size_t>(report - 1)], kSep3);
  EXPECT_TRUE(ContainsLines(lines, {" !!!: Fatal error!", " !!!: Error type: Game.",
                                    " !!!: Error code: 0",
                                    " !!!: Error desc: Wrong XML ResPack descriptor: ./DATA/main.xml",
                                    " !!!: Error location: "}));
  EXPECT_TRUE(ContainsLine(lines, " !!!: Last called Lua function name: "));
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
  // ehslog.txt is the crash record; it repeats type, code and description with "Exception" in
  // place of " !!!: Error".
  std::vector<std::string> ehs = ReadLines(Dir() + "/ehslog.txt");
  EXPECT_TRUE(ContainsLines(ehs, {"Exception type: Game.", "Exception code: 0",
                                  "Exception desc: Wrong XML ResPack descriptor: ./DATA/main.xml"}));
}

TEST_F(BlackBoxTest, CheckerLoadsAGoodFolderAndExitsZero) {
  // The folder name holds a space, so the path must reach m2dcheck as one argument; the log is
  // written inside that folder.
  WriteGoodData(Dir() + "/data folder");
  ProcResult r = RunProcess({BuildPath("m2dcheck"), Dir() + "/data folder"}, Dir(), {}, 20000);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> lines = ReadLines(Dir() + "/data folder/gamelog.txt");
  EXPECT_TRUE(ContainsLine(lines, "--==: Starting m2dcheck v. 1.0"));
  // The checker loads with Tag = 0 although the resource is declared with tag 1, and counts the
  // one resource.
  EXPECT_TRUE(ContainsLine(lines, "  -=: Loading resources with Tag = 0"));
  EXPECT_TRUE(ContainsLine(lines, "   +: 1 resources with Tag = 0 loaded."));
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
}

TEST_F(BlackBoxTest, CheckerReportsAMissingFileAndExitsOne) {
  // The texture is declared but a.png is never written, which must give exit 1 and a crash record.
  WriteFile(Dir() + "/DATA/main.xml",
            "<respack><r id=\"TEX_A\" typeid=\"TEXTURE\" filename=\"a.png\" tag=\"1\"/></respack>");
  ProcResult r = RunProcess({BuildPath("m2dcheck"), Dir()}, Dir(), {}, 20000);
  EXPECT_EQ(r.exitCode, 1);
  std::vector<std::string> lines = ReadLines(Dir() + "/gamelog.txt");
  EXPECT_TRUE(ContainsLine(
      lines, " !!!: Error desc: Cannot find file declared in ResPack. Filename = a.png"));
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
  EXPECT_TRUE(m2dtest::FileExists(Dir() + "/ehslog.txt"));
}

// Resources that fail to load after the catalogue was built reach the top
// level with the engine's text, not a crash: the data file removed in between,
// and a declared size the process cannot allocate (a sparse file of 1.5 GB
// under an address-space limit of 1 GB).
TEST_F(BlackBoxTest, ResourceDataThatCannotBeLoadedIsReportedAtTheTopLevel) {
  {
    // The block keeps this run's r and lines apart from the huge-file run and lets it run even
    // where the sanitizer skip below stops the rest.
    WriteGoodData(Dir() + "/gone");
    // The probe builds the catalogue, deletes settings.dat, then loads tag 1; the General error
    // must still be followed by the registered clean-up and the footer.
    const ProcResult r = RunProcess({M2D_CRASHPROBE, "resgone"}, Dir() + "/gone", HeadlessEnv(), 20000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = ReadLines(Dir() + "/gone/gamelog.txt");
    EXPECT_TRUE(ContainsLines(lines, {" !!!: Error type: General.", " !!!: Error code: 0",
                                      " !!!: Error desc: Cannot read resource data. ID = XML_SETTINGS"}));
    EXPECT_TRUE(ContainsLine(lines, "PROBE CLEANUP"));
    EXPECT_TRUE(EndsWith(lines, kLogFooter));
    EXPECT_TRUE(ContainsLine(ReadLines(Dir() + "/gone/ehslog.txt"),
                             "Exception desc: Cannot read resource data. ID = XML_SETTINGS"));
  }
  // The skip comes after the resgone checks, so only the address-space part is left out.
  if (m2dtest::kSanitized) GTEST_SKIP() << "the sanitizers need more address space than the limit";
  const std::string dir = Dir() + "/huge";
  WriteFile(dir + "/DATA/main.xml",
            "<respack><r id=\"XML_HUGE\" typeid=\"XMLDATA\" filename=\"huge.dat\" tag=\"1\"/></respack>");
  // An empty file grown by resize_file to 1536 << 20 = 1,610,612,736 bytes, which the file system
  // can keep sparse, so 1.5 GiB is never actually written.
  WriteFile(dir + "/DATA/huge.dat", "");
  std::filesystem::resize_file(dir + "/DATA/huge.dat", 1536ull << 20);
  // ulimit -v counts kilobytes, so 1048576 is 1 GiB of address space, below the 1.5 GiB buffer;
  // with sh -c the next two arguments become $0 and $1, and exec makes m2dcheck's status the
  // result.
  const ProcResult r = RunProcess(
      {"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$0\" \"$1\"", BuildPath("m2dcheck"), dir}, dir, {},
      20000);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  const std::vector<std::string> lines = ReadLines(dir + "/gamelog.txt");
  // The failed allocation must surface as the engine's message with exit 1, not as the process
  // being killed by the limit.
  EXPECT_TRUE(ContainsLine(lines, " !!!: Error desc: Cannot create resource data buffer!"));
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
}

TEST_F(BlackBoxTest, CheckerUsage) {
  // The first vector is spelled out so the braced list deduces vectors; the bad command lines are
  // a folder that does not exist, two folders, and an unknown option.
  for (const std::vector<std::string>& tmp_vArgs :
       {std::vector<std::string>{Dir() + "/absent"}, {Dir(), Dir()}, {"--verbose"}}) {
    std::vector<std::string> tmp_vArgv = {BuildPath("m2dcheck")};
    tmp_vArgv.insert(tmp_vArgv.end(), tmp_vArgs.begin(), tmp_vArgs.end());
    const ProcResult r = RunProcess(tmp_vArgv, Dir());
    // tmp_vArgs.back() names the failing case in the message.
    EXPECT_EQ(r.exitCode, 2) << tmp_vArgs.back();
    EXPECT_FALSE(m2dtest::FileExists(Dir() + "/gamelog.txt"));
  }
  for (const char* tmp_pszHelp : {"--help", "-h"}) {
    const ProcResult r = RunProcess({BuildPath("m2dcheck"), tmp_pszHelp}, Dir());
    EXPECT_EQ(r.exitCode, 0);
    // rfind at position 0 is a starts-with test: the help text must begin with the usage line.
    EXPECT_EQ(r.out.rfind("usage: m2dcheck [--var NAME]... [DIR]", 0), 0u) << r.out;
  }
  // Neither bad usage nor help may create a log in the current folder.
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/gamelog.txt"));
}

namespace {

// One probe mode with the consecutive log lines its report must hold; processorFault adds the
// checks that the report and crash record point at the probe's checkpoint.
struct FaultCase {
  const char* mode;
  bool processorFault;
  std::vector<std::string> report;  // consecutive lines expected in the log
};

void RunProbe(const std::string& fp_strDir, const FaultCase& fp_rCase) {
  SCOPED_TRACE(fp_rCase.mode);
  // These failures must be caught by the top-level handlers, so exit 0 is expected here, unlike
  // the last-resort cases, which exit 1.
  ProcResult r = RunProcess({M2D_CRASHPROBE, fp_rCase.mode}, fp_strDir, HeadlessEnv(), 20000);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Fail() is followed by the "result" print only if it returns, so any "result" on stdout means
  // the failure did not happen.
  EXPECT_EQ(r.out.find("result"), std::string::npos) << "the failure must not return";
  const size_t at = r.out.find("checkpoint ");
  ASSERT_NE(at, std::string::npos);
  // "checkpoint " is 11 characters, so substr(at + 11) starts at the number; stoi stops at the
  // newline, e.g. "checkpoint 52\n" gives "52".
  const std::string cpLine = std::to_string(std::stoi(r.out.substr(at + 11)));
  std::vector<std::string> lines = ReadLines(fp_strDir + "/gamelog.txt");
  EXPECT_TRUE(ContainsLines(lines, fp_rCase.report));
  // FileID 999 is the probe's kM2DFileID; the crash record's own File and Line stay empty and 0,
  // and the position comes from the last checkpoint.
  if (fp_rCase.processorFault) {
    EXPECT_TRUE(ContainsLines(lines, {" !!!: Error location: ", " !!!:    FileID: 999",
                                      " !!!:    Line: " + cpLine}));
    std::vector<std::string> ehs = ReadLines(fp_strDir + "/ehslog.txt");
    EXPECT_TRUE(ContainsLines(ehs, {"File: ", "Line: 0", "Last checkpoint:", "   FileID: 999",
                                    "   Line:   " + cpLine}));
  }
  // The clean-up runs once, as the termination callback, before the subsystems stop.
  int cleanups = 0;
  // Each exact "PROBE CLEANUP" line adds 1 through the bool, so a clean-up run twice is caught.
  for (const auto& l : lines) cleanups += l == "PROBE CLEANUP";
  EXPECT_EQ(cleanups, 1);
  const int cleanup = IndexOf(lines, "PROBE CLEANUP");
  const int deinit = IndexOf(lines, "--==: Deinitializing Resources Subsystem...");
  EXPECT_GE(cleanup, 0);
  // deinit above a non-negative cleanup also proves the deinit line exists.
  EXPECT_GT(deinit, cleanup);
  EXPECT_TRUE(EndsWith(lines, kLogFooter));
}

}  // namespace

// Integer division by zero and a write through a null pointer are processor faults, each with the
// code and text listed for it.
TEST_F(BlackBoxTest, ProcessorFaultsGiveTheCrashRecordAndTheCheckpoint) {
  if (m2dtest::kSanitized) GTEST_SKIP() << "faults on purpose";
  const FaultCase cases[] = {
      {"intdiv", true,
       {" !!!: Fatal error!", " !!!: Error type: Win32.", " !!!: Error code: -1073741676",
        " !!!: Error desc: Divide by zero (int).", " !!!: Error location: "}},
      {"nullwrite", true,
       {" !!!: Fatal error!", " !!!: Error type: Win32.", " !!!: Error code: -1073741819",
        " !!!: Error desc: Access violation.", " !!!: Error location: "}},
  };
  for (const FaultCase& c : cases) {
    const std::string dir = Dir() + "/" + c.mode;
    // Writing an empty keep file creates the per-mode folder the probe runs and logs in.
    WriteFile(dir + "/keep", "");
    RunProbe(dir, c);
    std::vector<std::string> ehs = ReadLines(dir + "/ehslog.txt");
    EXPECT_TRUE(ContainsLine(ehs, "Exception type: Win32."));
  }
}

TEST_F(BlackBoxTest, OtherExceptionsReachTheTopLevelHandlers) {
  // An engine exception, a thrown string literal and a thrown int: the string's own text becomes
  // the report line, and the int gives only the unknown-type line.
  const FaultCase cases[] = {
      {"game", false,
       {" !!!: Error type: Game.", " !!!: Error code: 7", " !!!: Error desc: Invalid probe request!",
        " !!!: Error location: "}},
      {"string", false, {" !!!: Error in T2DSafeArray<T, tOutOfBoundsValue>::At"}},
      {"unknown", false, {" !!!: EXCEPTION OF UNKNOWN TYPE!"}},
  };
  for (const FaultCase& c : cases) {
    const std::string dir = Dir() + "/" + c.mode;
    WriteFile(dir + "/keep", "");
    RunProbe(dir, c);
    // Only an engine exception leaves a crash record.
    EXPECT_EQ(m2dtest::FileExists(dir + "/ehslog.txt"), std::string(c.mode) == "game");
  }
}

// Failures the top-level handler cannot catch end in the last resort: the
// crash record with the checkpoint, the fatal report and the log's footer are
// written without the heap, and the process ends at once with status 1 (no
// clean-up, no hang). heaplock leaves the fault handler waiting for an
// allocator lock that is never released; its watchdog ends the wait.
TEST_F(BlackBoxTest, FailuresOutsideTheTopLevelEndInTheLastResortRecord) {
  if (m2dtest::kSanitized) GTEST_SKIP() << "faults on purpose";
  // record holds crash-record lines in their order; location holds the report lines that follow
  // "Error location: ".
  struct LastResortCase {
    const char* mode;
    std::vector<std::string> record;  // crash record lines after the date and time
    std::vector<std::string> location;  // the report's lines after "Error location: "
  };
  const std::vector<std::string> kAccessViolation = {
      "Exception type: Win32.", "Exception code: -1073741819", "Exception desc: Access violation.",
      "File: ", "Line: 0"};
  const LastResortCase cases[] = {
      {"dtorfault", kAccessViolation, {" !!!:    FileID: 999"}},
      {"nestedfault", kAccessViolation, {" !!!:    FileID: 999"}},
      {"heaplock", kAccessViolation, {" !!!:    FileID: 999"}},
      {"noexceptthrow",
       {"Exception type: Game.", "Exception code: 8",
        "Exception desc: Thrown where nothing may be thrown!",
        "File: tests/blackbox/crashprobe.cpp"},
       {" !!!:    File: tests/blackbox/crashprobe.cpp"}},
      {"terminate",
       {"Exception type: Unknown.", "Exception code: 0",
        "Exception desc: EXCEPTION OF UNKNOWN TYPE!", "File: ", "Line: 0"},
       {" !!!:    File: ", " !!!:    Line: 0"}},
  };
  for (const LastResortCase& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string dir = Dir() + "/" + c.mode;
    WriteFile(dir + "/keep", "");
    // Exit 1 without a timeout shows the last resort ended the process at once; for heaplock this
    // rests on the watchdog ending the wait for the lock.
    const ProcResult r = RunProcess({M2D_CRASHPROBE, c.mode}, dir, HeadlessEnv(), 20000);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out.find("result"), std::string::npos);
    const size_t at = r.out.find("checkpoint ");
    ASSERT_NE(at, std::string::npos);
    const std::string cpLine = std::to_string(std::stoi(r.out.substr(at + 11)));

    const std::vector<std::string> ehs = ReadLines(dir + "/ehslog.txt");
    ASSERT_GE(ehs.size(), 5u);
    // The record opens with three empty lines and a "Date: " line; the lines after that are
    // matched against the case.
    EXPECT_TRUE(ehs[0].empty() && ehs[1].empty() && ehs[2].empty());
    EXPECT_EQ(ehs[3].rfind("Date: ", 0), 0u);
    EXPECT_TRUE(ContainsLines(ehs, c.record));
    EXPECT_TRUE(ContainsLines(ehs, {"Last checkpoint:", "   FileID: 999", "   Line:   " + cpLine}));

    const std::vector<std::string> lines = ReadLines(dir + "/gamelog.txt");
    // The report is rebuilt from the record by dropping its 16-character prefix, e.g. "Exception
    // type: Win32." gives " !!!: Error type: Win32."; "Exception code: " and "Exception desc: "
    // are 16 characters too.
    std::vector<std::string> report = {kSep3, " !!!: Fatal error!",
                                       " !!!: Error type: " + c.record[0].substr(16),
                                       " !!!: Error code: " + c.record[1].substr(16),
                                       " !!!: Error desc: " + c.record[2].substr(16),
                                       " !!!: Error location: "};
    report.insert(report.end(), c.location.begin(), c.location.end());
    EXPECT_TRUE(ContainsLines(lines, report));
    // Only the cases located by checkpoint also show its line number in the log.
    if (c.location[0] == " !!!:    FileID: 999") {
      EXPECT_TRUE(ContainsLines(lines, {" !!!:    FileID: 999", " !!!:    Line: " + cpLine}));
    }
    // The report closes with the Lua line and a second kSep3 frame.
    EXPECT_TRUE(ContainsLines(lines, {" !!!: Last called Lua function name: ", kSep3}));
    EXPECT_TRUE(EndsWith(lines, kLogFooter));
    // No orderly shut-down: the state it would run on is not to be trusted.
    EXPECT_FALSE(ContainsLine(lines, "PROBE CLEANUP"));
  }
}
