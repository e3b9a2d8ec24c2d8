// The mkpak tool, run as a process: the exact pack layout, a folder packed
// and then catalogued and loaded by the engine in PAK mode, unpacked back into
// an equivalent XML-mode folder, and the errors for bad input.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cmorvane.h"
#include "cmorvane_res_cres.h"
#include "cmorvane_utils_cxmlvar.h"
#include "cmorvane_utils_xml.h"
#include "test_support.h"

using m2dtest::ReadFile;
using m2dtest::RunProcess;
using m2dtest::WriteFile;

namespace fs = std::filesystem;

namespace {

// One loader call as seen by RecordLoadRes; the bytes are copied into a std::string, so they stay
// readable after the engine frees or unloads its buffer.
struct SCall {
  std::string id;
  std::string bytes;
  int tag, data1, data2, data3;
};
// Shared by RecordLoadRes and the assertions, in call order; MkpakTest::SetUp empties it, so each
// test sees only its own calls.
std::vector<SCall> g_vCalls;

// Has the handler signature passed to RegisterLoadRes, and is also called by hand for types whose
// real loaders cannot run here. Exactly size bytes are kept, so the NUL and CR LF inside kPng
// survive.
void RecordLoadRes(const char* data, int size, const char* strID, int tag, int data1, int data2,
                   int data3) {
  g_vCalls.push_back({strID, std::string(data, static_cast<size_t>(size)), tag, data1, data2, data3});
}

// Runs the built mkpak with fp_vArgs after the program path, in fp_strCwd, and returns its exit
// code and output.
m2dtest::ProcResult Mkpak(const std::vector<std::string>& fp_vArgs, const std::string& fp_strCwd) {
  std::vector<std::string> tmp_vArgv = {m2dtest::BuildPath("mkpak")};
  tmp_vArgv.insert(tmp_vArgv.end(), fp_vArgs.begin(), fp_vArgs.end());
  return RunProcess(tmp_vArgv, fp_strCwd);
}

// XORs every byte with the same mask, so applying it twice gives the input back; it builds the
// expected scrambled form of XML data in a pack.
std::string Xor(const std::string& fp_str) {
  std::string tmp_str(fp_str);
  for (char& c : tmp_str) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xB3);
  return tmp_str;
}

// Drops the CR of each CR LF pair only; a lone CR stays, so "a\r\nb\r" becomes "a\nb\r".
std::string NoCRLF(const std::string& fp_str) {
  std::string tmp_str;
  for (size_t i = 0; i < fp_str.size(); ++i) {
    if (fp_str[i] == '\r' && i + 1 < fp_str.size() && fp_str[i + 1] == '\n') continue;
    tmp_str.push_back(fp_str[i]);
  }
  return tmp_str;
}

// Little-endian, low byte first: Int32(258) gives 02 01 00 00, and -3 goes through uint32 to FD FF
// FF FF.
std::string Int32(std::int32_t fp_i) {
  std::string tmp_str;
  for (int i = 0; i < 4; ++i) tmp_str.push_back(static_cast<char>((static_cast<std::uint32_t>(fp_i) >> (8 * i)) & 0xFF));
  return tmp_str;
}

// Relative paths with forward slashes, regular files only (folders are not listed), sorted so a
// comparison does not depend on iteration order.
std::vector<std::string> FilesUnder(const std::string& fp_strDir) {
  std::vector<std::string> tmp_v;
  for (const auto& e : fs::recursive_directory_iterator(fp_strDir))
    if (e.is_regular_file()) tmp_v.push_back(fs::relative(e.path(), fp_strDir).generic_string());
  std::sort(tmp_v.begin(), tmp_v.end());
  return tmp_v;
}

// A source folder with two descriptors: binary bytes with NUL and CR LF kept
// as they are, XML with CR LF line ends, a script with CR LF (not XML, so
// untouched), a loose file in a subfolder, numbers in every field.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\r\nmore";
// Given as XMLDATA, so it is expected back without its CRs.
const std::string kVars = "<xmldata>\r\n  <v mkpaktestvar=\"17\"/>\r\n</xmldata>\r\n";
const std::string kScript = "-- a script\r\nx = 1\r\n";
const std::string kGui = "<desktop>\r\n  <window id=\"WND_A\"/>\r\n</desktop>\r\n";

// The descriptor names img\A.png with a backslash while the file is at img/A.png, and SCR_S's
// data1 does not fit an int32; second.xml gives no data fields, so they default.
void WriteSourceFolder(const std::string& fp_strDir) {
  WriteFile(fp_strDir + "/main.xml",
            "<?xml version=\"1.0\"?>\r\n<respack>\r\n"
            "  <texture id=\"TEX_A\" typeid=\"TEXTURE\" filename=\"img\\A.png\" tag=\"1\" data1=\"2\" data2=\"-3\" data3=\"4\"/>\r\n"
            "  <vars id=\"XML_V\" typeid=\"XMLDATA\" filename=\"vars.dat\" tag=\"2\"/>\r\n"
            "  <script id=\"SCR_S\" typeid=\"SCRIPT\" filename=\"s.lua\" tag=\"3\" data1=\"99999999999\"/>\r\n"
            "</respack>\r\n");
  WriteFile(fp_strDir + "/second.xml",
            "<respack><gui id=\"GUI_D\" typeid=\"GUIDATA\" filename=\"gui/d.txt\" tag=\"4\"/></respack>");
  WriteFile(fp_strDir + "/img/A.png", kPng);
  WriteFile(fp_strDir + "/vars.dat", kVars);
  WriteFile(fp_strDir + "/s.lua", kScript);
  WriteFile(fp_strDir + "/gui/d.txt", kGui);
}

// Each test starts with no recorded loader calls, after the base fixture's own setup.
class MkpakTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    m2dtest::TempDirTest::SetUp();
    g_vCalls.clear();
  }
};

}  // namespace

// Checks the .pak layout: an int32 entry count, then per entry the ID and type ID as
// NUL-terminated strings and six int32s (offset, size, tag, data1, data2, data3), then the data.
TEST_F(MkpakTest, PackLayoutIsDirectoryThenScrambledBytes) {
  WriteFile("src/p.xml", "<respack><r id=\"X\" typeid=\"XMLDATA\" filename=\"a.txt\" tag=\"5\" data1=\"6\" data2=\"7\" data3=\"8\"/>"
                         "<r id=\"B\" typeid=\"BLOB\" filename=\"b.bin\"/></respack>");
  WriteFile("src/a.txt", "<a/>");
  WriteFile("src/b.bin", "\r\n");
  const m2dtest::ProcResult r = Mkpak({"pack", "src", "out"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FilesUnder("out"), (std::vector<std::string>{"p.pak"}));
  // Offset of the first data. 4 bytes of count, entry X is 2 + 8 + 24 = 34 and entry B is 2 + 5 +
  // 24 = 31, so 69; B's data follows the 4 bytes of "<a/>" at 73.
  const std::int32_t tmp_iData = 4 + (2 + 8 + 24) + (2 + 5 + 24);
  // XMLDATA bytes are scrambled, while BLOB bytes, CR LF included, are stored as they are; B's
  // data fields default to 0.
  const std::string tmp_strExpected = Int32(2) + std::string("X\0XMLDATA\0", 10) + Int32(tmp_iData) +
                                      Int32(4) + Int32(5) + Int32(6) + Int32(7) + Int32(8) +
                                      std::string("B\0BLOB\0", 7) + Int32(tmp_iData + 4) + Int32(2) +
                                      Int32(0) + Int32(0) + Int32(0) + Int32(0) +
                                      Xor("<a/>") + "\r\n";
  EXPECT_EQ(ReadFile("out/p.pak"), tmp_strExpected);
}

TEST_F(MkpakTest, PackedFolderLoadsThroughTheEngineAndUnpacksToAnEquivalentFolder) {
  WriteSourceFolder("src");
  m2dtest::ProcResult r = Mkpak({"pack", "src", "game/DATA"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FilesUnder("game/DATA"), (std::vector<std::string>{"main.pak", "second.pak"}));

  // The value is checked at 152, after the engine is gone, so the variable must outlive the engine
  // scope; loading XML_V is what sets it to 17.
  static CXMLVarInt s_Var("mkpaktestvar");
  // The engine runs in game, where DATA now holds only packs; the asserts below require that this
  // puts it in PAK mode with XML encryption on.
  fs::current_path("game");
  {
    CMorvane tmp_Engine;
    tmp_Engine.RES_Init();
    ASSERT_EQ(tmp_Engine.RES_GetMode(), RES_MODE_PAK);
    ASSERT_EQ(tmp_Engine.bXMLEncryptMode, 1);
    // TEXTURE and SCRIPT are standard types whose loaders need graphics and
    // scripts; what they would be handed is read from the records instead.
    for (const char* tmp_pszID : {"TEX_A", "SCR_S"}) {
      // FindItem gives an index that GetItem resolves; null means the ID was not catalogued from
      // the packs.
      CM2DResource* tmp_pRes =
          tmp_Engine.RES_GetManager()->GetItem(tmp_Engine.RES_GetManager()->FindItem(tmp_pszID));
      ASSERT_NE(tmp_pRes, nullptr) << tmp_pszID;
      // Data is recorded between DataLoad and DataUnLoad because the buffer is only valid while
      // loaded.
      tmp_pRes->DataLoad();
      RecordLoadRes(tmp_pRes->GetData(), tmp_pRes->GetSize(), tmp_pszID, tmp_pRes->GetTag(),
                    tmp_pRes->GetData1(), tmp_pRes->GetData2(), tmp_pRes->GetData3());
      tmp_pRes->DataUnLoad();
    }
    // Only GUIDATA gets the handler; XML_V goes through the engine's own XMLDATA handling, so it
    // adds no entry to g_vCalls.
    tmp_Engine.RegisterLoadRes(&RecordLoadRes, "GUIDATA");
    tmp_Engine.LoadResource("XML_V");
    tmp_Engine.LoadResource("GUI_D");
  }
  fs::current_path(Dir());
  EXPECT_EQ(s_Var.GetValue(), 17);
  // Two calls made by hand plus GUI_D's through the handler.
  ASSERT_EQ(g_vCalls.size(), 3u);
  EXPECT_EQ(g_vCalls[0].id, "TEX_A");
  EXPECT_EQ(g_vCalls[0].bytes, kPng);
  EXPECT_EQ(g_vCalls[0].tag, 1);
  EXPECT_EQ(g_vCalls[0].data1, 2);
  EXPECT_EQ(g_vCalls[0].data2, -3);
  EXPECT_EQ(g_vCalls[0].data3, 4);
  EXPECT_EQ(g_vCalls[1].id, "SCR_S");
  EXPECT_EQ(g_vCalls[1].bytes, kScript);
  // 99999999999 comes out clamped to the int32 maximum.
  EXPECT_EQ(g_vCalls[1].data1, 2147483647);
  EXPECT_EQ(g_vCalls[2].id, "GUI_D");
  EXPECT_EQ(g_vCalls[2].tag, 4);
  // The handler gets GUI data still scrambled, with CRs already removed at pack time.
  EXPECT_EQ(g_vCalls[2].bytes, Xor(NoCRLF(kGui)));
  CXMLDocument tmp_Doc;
  // With the last argument true, the still-scrambled buffer parses into the original tree, which
  // the next checks show.
  tmp_Doc.LoadFromBuffer(g_vCalls[2].bytes.data(), static_cast<int>(g_vCalls[2].bytes.size()), true);
  tmp_Doc.Parse();
  ASSERT_STREQ(tmp_Doc.GetRoot()->GetName(), "desktop");
  EXPECT_STREQ(tmp_Doc.GetRoot()->GetChild(0)->GetAttribute("id"), "WND_A");

  // Back to XML mode.
  r = Mkpak({"unpack", "game/DATA", "back/DATA"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Unpack writes one descriptor per pack and a folder of the same name with files named by ID;
  // XML types get .xml whatever their source name was.
  EXPECT_EQ(FilesUnder("back/DATA"),
            (std::vector<std::string>{"main.xml", "main/SCR_S.lua", "main/TEX_A.png", "main/XML_V.xml",
                                      "second.xml", "second/GUI_D.xml"}));
  EXPECT_EQ(ReadFile("back/DATA/main/TEX_A.png"), kPng);
  // XML data comes back unscrambled but without CRs; the PNG and the script come back byte for
  // byte.
  EXPECT_EQ(ReadFile("back/DATA/main/XML_V.xml"), NoCRLF(kVars));
  EXPECT_EQ(ReadFile("back/DATA/main/SCR_S.lua"), kScript);
  EXPECT_EQ(ReadFile("back/DATA/second/GUI_D.xml"), NoCRLF(kGui));

  CXMLDocument tmp_Desc;
  tmp_Desc.LoadFromFile("back/DATA/main.xml", false);
  tmp_Desc.Parse();
  CXMLNode* tmp_pRoot = tmp_Desc.GetRoot();
  ASSERT_STREQ(tmp_pRoot->GetName(), "respack");
  ASSERT_EQ(tmp_pRoot->GetChildCount(), 3);
  // The filename is rewritten to the unpacked location, and numbers are written back as text.
  const std::map<std::string, std::string> tmp_mExpected = {
      {"id", "TEX_A"}, {"typeid", "TEXTURE"}, {"filename", "main/TEX_A.png"},
      {"tag", "1"},    {"data1", "2"},        {"data2", "-3"}, {"data3", "4"}};
  for (const auto& [name, value] : tmp_mExpected)
    EXPECT_EQ(std::string(tmp_pRoot->GetChild(0)->GetAttribute(name.c_str())), value) << name;
  EXPECT_STREQ(tmp_pRoot->GetChild(2)->GetAttribute("data1"), "2147483647");

  // The unpacked folder is a working XML-mode folder, and packing it again
  // gives the same packs byte for byte.
  r = Mkpak({"pack", "back/DATA", "again"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile("again/main.pak"), ReadFile("game/DATA/main.pak"));
  EXPECT_EQ(ReadFile("again/second.pak"), ReadFile("game/DATA/second.pak"));
}

TEST_F(MkpakTest, BadInputIsRefusedWithExitStatusOneAndNoOutput) {
  const std::string tmp_strGood = "<respack><r id=\"A\" typeid=\"BLOB\" filename=\"a.bin\"/></respack>";
  // The count claims 2 entries but the bytes stop 16 bytes into the first entry's 24 bytes of
  // numbers, so no entry is complete.
  std::string tmp_strTruncated = Int32(2) + std::string("A\0BLOB\0", 7) + Int32(0) + Int32(4);
  // The whole file is 4 + 7 + 24 = 35 bytes, and data at offset 20 with size 100 runs past it.
  std::string tmp_strOutside = Int32(1) + std::string("A\0BLOB\0", 7) + Int32(20) + Int32(100) +
                               Int32(0) + Int32(0) + Int32(0) + Int32(0);
  // A well-formed pack: its one byte "x" sits at offset 35, right after the directory; two copies
  // give the duplicate ID case.
  const std::string tmp_strPakA = Int32(1) + std::string("A\0BLOB\0", 7) + Int32(35) + Int32(1) +
                                  Int32(0) + Int32(0) + Int32(0) + Int32(0) + "x";
  struct {
    const char* name;
    const char* command;
    std::vector<std::pair<std::string, std::string>> files;
    std::string error;
  } const cases[] = {
      {"no source folder", "pack", {}, "no such folder: src"},
      {"no descriptors", "pack", {{"src/a.bin", "x"}}, "no resource pack descriptors (*.xml) in src"},
      {"wrong root", "pack", {{"src/p.xml", "<resources/>"}}, "not a resource pack descriptor"},
      {"duplicate id", "pack",
       {{"src/p.xml", tmp_strGood}, {"src/q.xml", tmp_strGood}, {"src/a.bin", "x"}}, "duplicate id A"},
      {"missing file", "pack", {{"src/p.xml", tmp_strGood}}, "cannot read file a.bin"},
      {"empty file", "pack", {{"src/p.xml", tmp_strGood}, {"src/a.bin", ""}}, "file is empty: a.bin"},
      {"no id", "pack", {{"src/p.xml", "<respack><r typeid=\"T\" filename=\"a.bin\"/></respack>"}}, "no id"},
      {"no typeid", "pack", {{"src/p.xml", "<respack><r id=\"A\" filename=\"a.bin\"/></respack>"}}, "no typeid"},
      {"no packs", "unpack", {{"src/p.xml", tmp_strGood}}, "no pack files (*.pak) in src"},
      {"truncated pack", "unpack", {{"src/p.pak", tmp_strTruncated}}, "ends inside its directory (0 of 2 entries)"},
      {"data outside the pack", "unpack", {{"src/p.pak", tmp_strOutside}}, "data lies outside the file"},
      {"duplicate id in packs", "unpack", {{"src/p.pak", tmp_strPakA}, {"src/q.pak", tmp_strPakA}},
       "duplicate id A"},
  };
  // Each case starts from an empty src; "out" must never appear, so a failure leaves no partial
  // output.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("src");
    for (const auto& [path, bytes] : c.files) WriteFile(path, bytes);
    const m2dtest::ProcResult r = Mkpak({c.command, "src", "out"}, Dir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("mkpak: error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("out"));
  }
  // Usage errors (no arguments, an unknown command) exit with 2, apart from the 1 used for bad
  // input.
  EXPECT_EQ(Mkpak({}, Dir()).exitCode, 2);
  EXPECT_EQ(Mkpak({"squash", "src", "out"}, Dir()).exitCode, 2);
}

TEST_F(MkpakTest, PackingAgainRemovesTheEarlierPacksSoNoStaleOneIsCatalogued) {
  // The first run packs a.xml and c.xml. Then a.xml goes and b.xml lists its
  // ID with new bytes: a stale a.pak would be catalogued first and win.
  WriteFile("src/a.xml", "<respack><r id=\"X\" typeid=\"BLOB\" filename=\"old.bin\"/></respack>");
  WriteFile("src/c.xml", "<respack><r id=\"Y\" typeid=\"BLOB\" filename=\"y.bin\"/></respack>");
  WriteFile("src/old.bin", "old");
  WriteFile("src/y.bin", "y");
  m2dtest::ProcResult r = Mkpak({"pack", "src", "game/DATA"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(FilesUnder("game/DATA"), (std::vector<std::string>{"a.pak", "c.pak"}));
  // A stale a.pak would be catalogued before b.pak and give X the old bytes.
  fs::remove("src/a.xml");
  WriteFile("src/b.xml", "<respack><r id=\"X\" typeid=\"BLOB\" filename=\"new.bin\"/></respack>");
  WriteFile("src/new.bin", "new");
  r = Mkpak({"pack", "src", "game/DATA"}, Dir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FilesUnder("game/DATA"), (std::vector<std::string>{"b.pak", "c.pak"}));

  fs::current_path("game");
  {
    CMorvane tmp_Engine;
    tmp_Engine.RES_Init();
    tmp_Engine.RegisterLoadRes(&RecordLoadRes, "BLOB");
    // Loading everything shows which bytes X got and that only b.pak and c.pak are read.
    tmp_Engine.LoadResources(0);
  }
  fs::current_path(Dir());
  ASSERT_EQ(g_vCalls.size(), 2u);
  EXPECT_EQ(g_vCalls[0].id + "=" + g_vCalls[0].bytes, "X=new");
  EXPECT_EQ(g_vCalls[1].id + "=" + g_vCalls[1].bytes, "Y=y");
}

TEST_F(MkpakTest, ADestinationHoldingAnythingElseIsRefusedUntouched) {
  WriteFile("src/p.xml", "<respack><r id=\"A\" typeid=\"BLOB\" filename=\"a.bin\"/></respack>");
  WriteFile("src/a.bin", "x");
  ASSERT_EQ(Mkpak({"pack", "src", "packs"}, Dir()).exitCode, 0);
  // Every file under fp_strPath (or the file itself) with its bytes.
  auto Snapshot = [](const std::string& fp_strPath) {
    std::map<std::string, std::string> tmp_m;
    if (fs::is_regular_file(fp_strPath)) tmp_m[fp_strPath] = ReadFile(fp_strPath);
    if (fs::is_directory(fp_strPath))
      for (const auto& e : fs::recursive_directory_iterator(fp_strPath))
        tmp_m[e.path().string()] = e.is_regular_file() ? ReadFile(e.path().string()) : "<folder>";
    return tmp_m;
  };
  // For pack the destination may hold only .pak files, and other files or folders refuse it even
  // next to packs; for unpack it must be empty.
  const struct {
    const char* name;
    const char* command;
    std::vector<std::pair<std::string, std::string>> files;
    std::string error;
  } cases[] = {
      {"a note", "pack", {{"out/notes.txt", "n"}}, "out holds files other than packs (notes.txt)"},
      {"a descriptor", "pack", {{"out/main.xml", "<respack/>"}}, "(main.xml)"},
      {"packs and a best result", "pack", {{"out/old.pak", "old"}, {"out/vths.dat", "v"}}, "(vths.dat)"},
      {"a folder", "pack", {{"out/sub/old.pak", "old"}}, "(sub)"},
      {"a file", "pack", {{"out", "x"}}, "not a folder: out"},
      {"an earlier descriptor", "unpack", {{"out/old.xml", "<respack/>"}}, "out is not empty (old.xml)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("out");
    for (const auto& [path, bytes] : c.files) WriteFile(path, bytes);
    const auto tmp_mBefore = Snapshot("out");
    const m2dtest::ProcResult r =
        Mkpak({c.command, std::string(c.command) == "pack" ? "src" : "packs", "out"}, Dir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("mkpak: error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(Snapshot("out"), tmp_mBefore);
  }
  // An existing empty folder is as good as a new one.
  fs::remove_all("out");
  fs::create_directories("out");
  EXPECT_EQ(Mkpak({"unpack", "packs", "out"}, Dir()).exitCode, 0);
  fs::remove_all("out");
  fs::create_directories("out");
  EXPECT_EQ(Mkpak({"pack", "src", "out"}, Dir()).exitCode, 0);
  EXPECT_EQ(FilesUnder("out"), (std::vector<std::string>{"p.pak"}));
}
