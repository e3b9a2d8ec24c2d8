// The data checker's verdict over DATA folders written here: a good folder
// passes with its catalogue counted by type, from a folder argument or from
// the current folder; every folder with one problem (no data, a warning or a
// failure in the log, a fatal error) exits 1 and names the problem, with
// warnings quoted as the log holds them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

using m2dtest::BuildPath;
using m2dtest::ContainsLine;
using m2dtest::ProcResult;
using m2dtest::ReadLines;
using m2dtest::RunProcess;
using m2dtest::WriteFile;

namespace {

// One catalogue entry: id, type, file name, and bytes, the file's whole content.
struct SRes {
  std::string id, type, file, bytes;
};

// fp_strDir/<fp_strData>/main.xml cataloguing fp_vRes in order, and their files.
void WriteData(const std::string& fp_strDir, const std::vector<SRes>& fp_vRes,
               const std::string& fp_strData = "DATA") {
  // Every entry gets tag 1; an empty fp_vRes still writes a main.xml whose respack lists nothing.
  std::string tmp_strXml = "<respack>\n";
  for (const SRes& r : fp_vRes) {
    tmp_strXml += "  <res id=\"" + r.id + "\" typeid=\"" + r.type + "\" filename=\"" + r.file +
                  "\" tag=\"1\"/>\n";
    // Each file goes beside main.xml in the data folder under its declared name.
    WriteFile(fp_strDir + "/" + fp_strData + "/" + r.file, r.bytes);
  }
  WriteFile(fp_strDir + "/" + fp_strData + "/main.xml", tmp_strXml + "</respack>\n");
}

// m2dcheck with the given arguments in fp_strCwd, without M2D_HEADLESS, bounded at 60000 ms.
ProcResult Check(const std::vector<std::string>& fp_vArgs, const std::string& fp_strCwd) {
  std::vector<std::string> tmp_vArgv = {BuildPath("m2dcheck")};
  tmp_vArgv.insert(tmp_vArgv.end(), fp_vArgs.begin(), fp_vArgs.end());
  return RunProcess(tmp_vArgv, fp_strCwd,
                    {{"M2D_REPLAY", "\x01unset"}, {"M2D_RECORD", "\x01unset"}}, 60000);
}

// The summary's catalogue: its indented "NAME count" lines.
std::map<std::string, int> Catalogue(const std::string& fp_strOut) {
  std::map<std::string, int> tmp_m;
  std::istringstream tmp_In(fp_strOut);
  // Only lines starting with two spaces whose first two words parse as a name and a count, e.g. "
  // SCRIPT 2" gives {"SCRIPT", 2}; %63s keeps the name inside tmp_szName, and a repeated name
  // overwrites.
  for (std::string tmp_strLine; std::getline(tmp_In, tmp_strLine);) {
    char tmp_szName[64];
    int tmp_iCount = 0;
    if (tmp_strLine.rfind("  ", 0) == 0 &&
        std::sscanf(tmp_strLine.c_str(), "%63s %d", tmp_szName, &tmp_iCount) == 2)
      tmp_m[tmp_szName] = tmp_iCount;
  }
  return tmp_m;
}

// Valid resources shared by the cases: a technique pack holding TEQ_A, an XML settings file, and a
// playlist whose own id is PL_A.
const SRes kTechniques = {"TECH_PACK", "TECHNIQUE", "techs.dat",
                          "<techniquespack><t id=\"TEQ_A\" tag=\"1\" alphablending=\"OFF\"/>"
                          "</techniquespack>"};
const SRes kSettings = {"XML_SETTINGS", "XMLDATA", "settings.dat",
                        "<xmldata><board sizex=\"5\" sizey=\"4\"/></xmldata>"};
const SRes kPlaylist = {"PL_A", "PLAYLIST", "pl.dat", "<playlist id=\"PL_A\" tag=\"1\"/>"};

// Little-endian, low byte first, whatever the host order: Int32(41) gives the bytes 41, 0, 0, 0.
std::string Int32(std::int32_t fp_i) {
  std::string tmp_str;
  for (int i = 0; i < 4; ++i)
    tmp_str.push_back(static_cast<char>((static_cast<std::uint32_t>(fp_i) >> (8 * i)) & 0xFF));
  return tmp_str;
}

class BlackBoxCheckerTest : public m2dtest::TempDirTest {};

}  // namespace

TEST_F(BlackBoxCheckerTest, AGoodFolderPassesWithItsCatalogueCountedByType) {
  // The data folder's name in another case is the same folder to the engine.
  WriteData(Dir(),
            {kTechniques,
             kSettings,
             kPlaylist,
             {"SCR_A", "SCRIPT", "a.lua", "x = 1"},
             {"SCR_B", "SCRIPT", "b.lua", "M2D_LOG_AddEntry('checked')"}},
            "data");
  // An empty working folder for the folder-argument run; it must still hold no gamelog.txt at the
  // end.
  fs::create_directories(Dir() + "/elsewhere");
  // Two scripts and one of each other type, five in all, matching "loaded: 5 of 5".
  const std::map<std::string, int> tmp_mExpected = {
      {"TECHNIQUE", 1}, {"PLAYLIST", 1}, {"SCRIPT", 2}, {"XMLDATA", 1}, {"total", 5}};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string cwd;
  } kRuns[] = {{"folder argument", {Dir()}, Dir() + "/elsewhere"}, {"current folder", {}, Dir()}};
  for (const auto& run : kRuns) {
    SCOPED_TRACE(run.name);
    // Both runs log into the same gamelog.txt, so removing it first keeps the second run from
    // passing on the first run's lines.
    fs::remove(Dir() + "/gamelog.txt");
    const ProcResult r = Check(run.args, run.cwd);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Catalogue(r.out), tmp_mExpected) << r.out;
    EXPECT_NE(r.out.find("loaded: 5 of 5\n"), std::string::npos) << r.out;
    const std::vector<std::string> tmp_vLog = ReadLines(Dir() + "/gamelog.txt");
    EXPECT_TRUE(ContainsLine(tmp_vLog, "   +: 5 resources with Tag = 0 loaded."));
    // "checked" comes from b.lua's M2D_LOG_AddEntry, proving the script ran.
    EXPECT_TRUE(ContainsLine(tmp_vLog, "checked"));
  }
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/elsewhere/gamelog.txt"));
}

TEST_F(BlackBoxCheckerTest, EveryProblemFailsTheCheckAndIsNamedInTheSummary) {
  // A pack whose directory announces two entries but ends after the first.
  const std::string kScript = "x = 1";
  // 41 is 4 count bytes plus 13 name bytes plus six 4-byte fields, the offset at which kScript
  // starts; 5 is kScript's length, and the count says 2 while only one entry follows.
  const std::string tmp_strTruncated = Int32(2) + std::string("SCR_A\0SCRIPT\0", 13) +
                                       Int32(4 + 13 + 24) + Int32(5) + Int32(1) + Int32(0) +
                                       Int32(0) + Int32(0) + kScript;
  const struct {
    const char* name;
    std::function<void(const std::string&)> write;
    std::string logLine;              // the warning, quoted from the log ("" for none)
    std::vector<std::string> output;  // further text the summary must hold
  } kCases[] = {
      {"no DATA folder",
       [](const std::string& d) { fs::create_directories(d); },
       " !: No resources were found!",
       {"problem: no DATA folder in "}},
      {"empty DATA folder",
       [](const std::string& d) { fs::create_directories(d + "/DATA"); },
       " !: No resources were found!",
       {"problem: the DATA folder holds no catalogued resource"}},
      {"descriptor listing nothing",
       [](const std::string& d) { WriteData(d, {}); },
       "",
       {"problem: the DATA folder holds no catalogued resource"}},
      {"unused XML variable",
       [](const std::string& d) {
         // The log warns about speed, yet the load completes 1 of 1; the warning alone must fail
         // the check.
         WriteData(
             d, {{"XML_S", "XMLDATA", "s.dat", "<xmldata><v sizex=\"5\" speed=\"3\"/></xmldata>"}});
       },
       " !: Warning: unused xml variable: speed",
       {"loaded: 1 of 1"}},
      {"playlist naming a missing resource",
       [](const std::string& d) {
         WriteData(d, {{"PL_A", "PLAYLIST", "pl.dat",
                        "<playlist id=\"PL_A\"><e id=\"MUS_NONE\"/></playlist>"}});
       },
       " !: Cannot find resource with ID = MUS_NONE",
       {}},
      {"duplicated playlist",
       [](const std::string& d) {
         // Two resources with the same playlist content, both declaring id PL_A, must give the
         // duplicate warning.
         WriteData(d, {kPlaylist, {"PL_B", "PLAYLIST", "pl2.dat", kPlaylist.bytes}});
       },
       " !: Warning: Dublicated playlist!",
       {}},
      {"duplicated font",
       [](const std::string& d) {
         // The font names TEX_A, TEQ_A and TECH_PACK, all written in this folder, and 256 cell
         // widths cs0 to cs255 of 8; FNT_A and FNT_B get identical text.
         std::string tmp_strFont =
             "<fontdesc id=\"FNT_X\" textureid=\"TEX_A\" techniqueid=\"TEQ_A\""
             " techpackid=\"TECH_PACK\" cellsize=\"16\" tag=\"1\"";
         for (int c = 0; c < 256; ++c) tmp_strFont += " cs" + std::to_string(c) + "=\"8\"";
         tmp_strFont += "/>";
         // a.ppm is a 2×2 binary PPM, so 2×2×3 = 12 pixel bytes follow its header.
         WriteData(d, {kTechniques,
                       {"TEX_A", "TEXTURE", "a.ppm", "P6\n2 2\n255\n" + std::string(12, '\x7f')},
                       {"FNT_A", "FONT", "f1.dat", tmp_strFont},
                       {"FNT_B", "FONT", "f2.dat", tmp_strFont}});
       },
       " !: Warning: Dublicated font!",
       {"loaded: 4 of 4"}},
      {"truncated pack",
       [&](const std::string& d) { WriteFile(d + "/DATA/a.pak", tmp_strTruncated); },
       " !: Warning: ResPack ends inside its directory! Entries read = 1",
       {"resources (PAK mode)"}},
      {"script logging a warning",
       [](const std::string& d) {
         WriteData(d, {{"SCR_W", "SCRIPT", "w.lua",
                        "M2D_LOG_AddEntry('Warning: board larger than the screen')"}});
       },
       "Warning: board larger than the screen",
       {}},
      {"file missing",
       [](const std::string& d) {
         WriteFile(d + "/DATA/main.xml",
                   "<respack><r id=\"TEX_A\" typeid=\"TEXTURE\" filename=\"a.png\" "
                   "tag=\"1\"/></respack>");
       },
       " !!!: Error desc: Cannot find file declared in ResPack. Filename = a.png",
       {"problem: a fatal error stopped the check", "loaded: none"}},
      {"fatal error while loading",
       [](const std::string& d) {
         // XML_BAD's root element is not xmldata, so loading stops short of the two resources:
         // "loaded: not all of 2".
         WriteData(d, {kSettings, {"XML_BAD", "XMLDATA", "bad.dat", "<data x=\"1\"/>"}});
       },
       " !!!: Error desc: Error in loading XMLData: invalid root node name!",
       {"problem: a fatal error stopped the check", "loaded: not all of 2"}},
  };
  // Each case gets its own folder named after it, spaces included, and the checker runs from Dir()
  // with that folder as argument.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string tmp_strDir = Dir() + "/" + c.name;
    c.write(tmp_strDir);
    const ProcResult r = Check({tmp_strDir}, Dir());
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    // A case with a log line also needs that line quoted whole in the summary, after a colon and
    // ending its line.
    if (!c.logLine.empty()) {
      EXPECT_TRUE(ContainsLine(ReadLines(tmp_strDir + "/gamelog.txt"), c.logLine));
      // Quoted whole, after the log's name and the line number.
      EXPECT_NE(r.out.find(":" + c.logLine + "\n"), std::string::npos) << r.out;
    }
    for (const std::string& tmp_strText : c.output)
      EXPECT_NE(r.out.find(tmp_strText), std::string::npos) << tmp_strText << "\n" << r.out;
    // fs::canonical needs the folder to exist, which every write lambda ensures; the summary must
    // name the log by this resolved path.
    EXPECT_NE(r.out.find("result: FAILED, see the log " + fs::canonical(tmp_strDir).string() +
                         "/gamelog.txt\n"),
              std::string::npos)
        << r.out;
  }
}
