// m2dcheck and mkpak as a user meets them: "--help" (and "-h") prints every
// mode, option and exit status on stdout with status 0; a bad command line
// prints the usage on stderr with status 2 and runs nothing; the manual pages
// render without a warning, with every section and every option the help
// names; and docs/script-api.md holds exactly the reference "m2dcheck --api"
// makes, which "m2dcheck --api FILE" writes into a page between its markers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using m2dtest::ProcResult;
using m2dtest::ReadFile;
using m2dtest::RunProcess;
using m2dtest::WriteFile;

ProcResult Tool(const std::string& fp_strTool, const std::vector<std::string>& fp_vArgs,
                const std::string& fp_strCwd) {
  std::vector<std::string> tmp_vArgv = {m2dtest::BuildPath(fp_strTool)};
  tmp_vArgv.insert(tmp_vArgv.end(), fp_vArgs.begin(), fp_vArgs.end());
  return RunProcess(tmp_vArgv, fp_strCwd, {}, 30000);
}

// The long options a text names ("--api", "--var", ...): "--" and a lower-case
// letter, then letters and hyphens. (A plain scan: std::regex trips g++'s
// maybe-uninitialized warning in the sanitizer build.)
std::set<std::string> LongOptions(const std::string& fp_strText) {
  std::set<std::string> tmp_set;
  auto tmp_IsLower = [](char c) { return c >= 'a' && c <= 'z'; };
  for (size_t p = fp_strText.find("--"); p != std::string::npos; p = fp_strText.find("--", p + 1)) {
    size_t e = p + 2;
    if (e >= fp_strText.size() || !tmp_IsLower(fp_strText[e])) continue;
    while (e < fp_strText.size() && (tmp_IsLower(fp_strText[e]) || fp_strText[e] == '-')) ++e;
    tmp_set.insert(fp_strText.substr(p, e - p));
    p = e - 1;
  }
  return tmp_set;
}

struct SToolHelp {
  const char* tool;
  std::vector<std::string> mentions;  // modes, options, files, variables
};
const SToolHelp kHelp[] = {
    {"m2dcheck",
     {"usage: m2dcheck [--var NAME]... [DIR]", "m2dcheck --api [FILE]", "--var NAME", "--help",
      "-h", "gamelog.txt", "ehslog.txt", "M2D_HEADLESS", "SDL_AUDIODRIVER", "Exit status:", "  0  ",
      "  1  ", "  2  "}},
    {"mkpak",
     {"usage: mkpak pack SRC DST", "mkpak unpack SRC DST", "pack SRC DST", "unpack SRC DST",
      "--help", "-h", "Exit status:", "  0  ", "  1  ", "  2  "}},
};

class ToolsCliTest : public m2dtest::TempDirTest {};

}  // namespace

TEST_F(ToolsCliTest, HelpNamesEveryModeOptionAndExitStatus) {
  for (const SToolHelp& h : kHelp) {
    for (const char* flag : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(h.tool) + " " + flag);
      const ProcResult r = Tool(h.tool, {flag}, Dir());
      EXPECT_EQ(r.exitCode, 0);
      EXPECT_EQ(r.err, "");
      for (const std::string& m : h.mentions)
        EXPECT_NE(r.out.find(m), std::string::npos) << "no \"" << m << "\" in:\n" << r.out;
    }
  }
  // Help wins over whatever else the command line holds, and does nothing else.
  const ProcResult r = Tool("m2dcheck", {"nowhere", "--help"}, Dir());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/gamelog.txt"));
}

TEST_F(ToolsCliTest, ABadCommandLineIsAUsageErrorOnStderr) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    const char* named;  // what the error line names
  };
  const Case kCases[] = {
      {"m2dcheck", {"--bogus"}, "unknown option: --bogus"},
      {"m2dcheck", {"-x", "."}, "unknown option: -x"},
      {"m2dcheck", {"--var"}, "--var needs a variable name"},
      {"m2dcheck", {"--var="}, "--var needs a variable name"},
      {"m2dcheck", {".", "."}, "more than one folder: ."},
      {"m2dcheck", {"--api", "a", "b"}, "unexpected argument: b"},
      {"mkpak", {"--bogus"}, "unknown option: --bogus"},
      {"mkpak", {"pack", "-f", "a", "b"}, "unknown option: -f"},
      {"mkpak", {}, "no command"},
      {"mkpak", {"squash", "a", "b"}, "unknown command: squash"},
      {"mkpak", {"pack", "a"}, "pack takes two folders, SRC and DST"},
      {"mkpak", {"unpack", "a", "b", "c"}, "unpack takes two folders, SRC and DST"},
  };
  for (const Case& c : kCases) {
    std::string tmp_strLine = c.tool;
    for (const std::string& a : c.args) tmp_strLine += " " + a;
    SCOPED_TRACE(tmp_strLine);
    const ProcResult r = Tool(c.tool, c.args, Dir());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string(c.tool) + ": " + c.named + "\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(std::string("usage: ") + c.tool), std::string::npos) << r.err;
  }
  // No check ran: it would have left its log in the current folder.
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/gamelog.txt"));
}

TEST_F(ToolsCliTest, ManualPagesRenderWithEverySectionAndEveryOptionOfTheHelp) {
  for (const char* tool : {"m2dcheck", "mkpak"}) {
    SCOPED_TRACE(tool);
    const std::string tmp_strPage =
        std::string(M2D_SOURCE_DIR) + "/tools/" + tool + "/" + tool + ".1";
    // man's own formatter, plain ASCII at a fixed width; groff's warnings on.
    const ProcResult r = RunProcess({"/usr/bin/man", "--warnings", "-l", tmp_strPage}, Dir(),
                                    {{"LC_ALL", "C"},
                                     {"MANWIDTH", "80"},
                                     {"MANPAGER", "cat"},
                                     {"PAGER", "cat"},
                                     {"MAN_KEEP_FORMATTING", "\x01unset"}},
                                    30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* s : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES",
                          "EXAMPLES", "SEE ALSO"})
      EXPECT_NE(r.out.find(std::string("\n") + s + "\n"), std::string::npos) << s;
    const std::set<std::string> tmp_setPage = LongOptions(r.out);
    const std::set<std::string> tmp_setHelp = LongOptions(Tool(tool, {"--help"}, Dir()).out);
    EXPECT_TRUE(tmp_setHelp.count("--help"));
    for (const std::string& o : tmp_setHelp)
      EXPECT_TRUE(tmp_setPage.count(o)) << o << " is in the help but not in the manual page";
  }
}

TEST_F(ToolsCliTest, TheScriptAPIPageHoldsTheReferenceMadeFromTheRegistrationTables) {
  const ProcResult r = Tool("m2dcheck", {"--api"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string tmp_strPage = ReadFile(std::string(M2D_SOURCE_DIR) + "/docs/script-api.md");
  const std::string kBegin = "<!-- script-api: begin";
  const std::string kEnd = "<!-- script-api: end -->\n";
  const size_t b = tmp_strPage.find(kBegin);
  const size_t e = tmp_strPage.find(kEnd, b == std::string::npos ? 0 : b);
  ASSERT_NE(b, std::string::npos) << "docs/script-api.md has no begin marker";
  ASSERT_NE(e, std::string::npos) << "docs/script-api.md has no end marker";
  EXPECT_TRUE(tmp_strPage.substr(b, e + kEnd.size() - b) == r.out)
      << "docs/script-api.md differs from the registration tables; regenerate it from the "
         "source folder with: build/m2dcheck --api docs/script-api.md";
  // Every registered function has its row.
  for (const char* f : {"`M2D_SYS_TimerGetDelta`", "`M2DUTIL_DemandPlaylist`",
                        "`M2DGUI_AddNewElement`", "`M2DGUI_SetCurTip`"})
    EXPECT_NE(r.out.find(std::string("| ") + f + " |"), std::string::npos) << f;
}

TEST_F(ToolsCliTest, ApiWithAFileRewritesOnlyTheBlockBetweenItsMarkers) {
  const std::string tmp_strReference = Tool("m2dcheck", {"--api"}, Dir()).out;
  const std::string tmp_strFile = Dir() + "/page.md";
  const size_t tmp_uEndLine = tmp_strReference.rfind("<!--");
  const std::string tmp_strBegin = tmp_strReference.substr(0, tmp_strReference.find('\n') + 1);
  const std::string tmp_strEnd = tmp_strReference.substr(tmp_uEndLine);
  WriteFile(tmp_strFile,
            "# Title\n\nintro\n" + tmp_strBegin + "| stale | row |\n" + tmp_strEnd + "\nafter\n");

  ProcResult r = Tool("m2dcheck", {"--api", tmp_strFile}, Dir());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "m2dcheck: " + tmp_strFile + " updated\n");
  EXPECT_EQ(ReadFile(tmp_strFile), "# Title\n\nintro\n" + tmp_strReference + "\nafter\n");
  r = Tool("m2dcheck", {"--api", tmp_strFile}, Dir());
  EXPECT_EQ(r.out, "m2dcheck: " + tmp_strFile + " is up to date\n");

  // Without its markers, or missing, a file is refused and left as it was.
  WriteFile(tmp_strFile, "no markers\n");
  r = Tool("m2dcheck", {"--api", tmp_strFile}, Dir());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("holds no line"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(tmp_strFile), "no markers\n");
  EXPECT_EQ(Tool("m2dcheck", {"--api", Dir() + "/absent.md"}, Dir()).exitCode, 1);
}
