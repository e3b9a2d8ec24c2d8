// The data checker run as a separate process over DATA folders of graphics,
// sound and script resources written here: what it logs while loading good
// data, and the fatal report it leaves for bad data.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/audio/audio.h"
#include "audio_test_data.h"
#include "test_support.h"

using m2dtest::BuildPath;
using m2dtest::ContainsLine;
using m2dtest::ContainsLines;
using m2dtest::ProcResult;
using m2dtest::ReadLines;
using m2dtest::RunProcess;
using m2dtest::WriteFile;

namespace {

using Lines = std::vector<std::string>;

// The log's separator line; kFooter and the expected reports use this exact text, so any change in
// its width or characters breaks every comparison that includes it.
const std::string kSep1 = "|---------------------------------------------------|";
// Closing block that every checker run must leave as the last lines of gamelog.txt. EndsWith
// checks it after clean runs and after fatal ones, and the empty strings at both ends are part of
// the match.
const Lines kFooter = {"", kSep1, kSep1, "--==: End of log.", kSep1, kSep1, ""};

// One entry of a resource descriptor.
struct SRes {
  // These three become the id, typeid and filename attributes of one res element written by
  // WriteData.
  std::string id, type, file;
  // Written as decimal attributes and zero by default, so entries with fewer initialisers get 0.
  // In the audio failure cases, a SOUND with data1 0 is expected to fail as a sample and one with
  // data1 1 as a stream.
  int data1 = 0, data2 = 0, data3 = 0;
};

// DATA/main.xml listing fp_vRes in this order, plus the files fp_mFiles
// (names relative to DATA/).
void WriteData(const std::string& fp_strDir, const std::vector<SRes>& fp_vRes,
               const std::map<std::string, std::string>& fp_mFiles) {
  // Entries are written in vector order, which the expected loading logs depend on, since the
  // checker loads the catalogue in that order. Every entry gets the fixed tag attribute.
  std::string tmp_strXml = "<respack>\n";
  for (const SRes& r : fp_vRes)
    tmp_strXml += "  <res id=\"" + r.id + "\" typeid=\"" + r.type + "\" filename=\"" + r.file +
                  "\" tag=\"1\" data1=\"" + std::to_string(r.data1) + "\" data2=\"" +
                  std::to_string(r.data2) + "\" data3=\"" + std::to_string(r.data3) + "\"/>\n";
  tmp_strXml += "</respack>\n";
  // The catalogue always goes to DATA/main.xml under fp_strDir, and each resource file goes beside
  // it, named by its map key.
  WriteFile(fp_strDir + "/DATA/main.xml", tmp_strXml);
  // The map is walked in key order, but writing order does not matter because only main.xml
  // decides loading order.
  for (const auto& [name, bytes] : fp_mFiles) WriteFile(fp_strDir + "/DATA/" + name, bytes);
}

// Little-endian 32-bit write: 0x12345678 appends the bytes 78 56 34 12.
void Put32(std::string& fp_s, std::uint32_t fp_u) {
  for (int i = 0; i < 4; ++i) fp_s += static_cast<char>((fp_u >> (8 * i)) & 0xFF);
}
// Little-endian 16-bit write that keeps only the low two bytes; 24 appends 0x18 0x00.
void Put16(std::string& fp_s, std::uint32_t fp_u) {
  fp_s += static_cast<char>(fp_u & 0xFF);
  fp_s += static_cast<char>((fp_u >> 8) & 0xFF);
}

// A 24-bit uncompressed BMP of fp_iSize x fp_iSize pixels in two colours
// (checkered by 8-pixel cells).
std::string CheckerBMP(int fp_iSize) {
  // Three bytes per pixel for 24-bit BMP, so size 64 gives 192 bytes of pixels per row.
  const std::uint32_t tmp_uRow = static_cast<std::uint32_t>(fp_iSize) * 3u;
  // Rounds each row up to a multiple of four bytes, as BMP rows require; a width of 10 would give
  // 30, padded to 32.
  const std::uint32_t tmp_uPadded = (tmp_uRow + 3u) & ~3u;
  // Total pixel bytes for all rows; 64x64 gives 192 * 64 = 12288.
  const std::uint32_t tmp_uPixels = tmp_uPadded * static_cast<std::uint32_t>(fp_iSize);
  std::string tmp_s = "BM";
  // Whole file size, made of the 54 header bytes plus pixel data, so 64x64 gives 12342.
  Put32(tmp_s, 54 + tmp_uPixels);
  // Reserved field of the file header, always zero.
  Put32(tmp_s, 0);
  // Pixel data starts right after the 14-byte file header and the 40-byte info header.
  Put32(tmp_s, 54);
  // Info header size of 40 bytes, the plain BITMAPINFOHEADER layout.
  Put32(tmp_s, 40);
  // Width and a positive height; a positive height means rows are stored bottom-up, which the
  // symmetric checker pattern makes irrelevant here.
  Put32(tmp_s, static_cast<std::uint32_t>(fp_iSize));
  Put32(tmp_s, static_cast<std::uint32_t>(fp_iSize));
  // One colour plane and 24 bits per pixel, with no palette.
  Put16(tmp_s, 1);
  Put16(tmp_s, 24);
  // Compression 0 means the pixels are stored uncompressed.
  Put32(tmp_s, 0);
  // Size of the pixel data, matching the bytes appended below.
  Put32(tmp_s, tmp_uPixels);
  // Horizontal and vertical resolution in pixels per metre, a field loaders do not need for
  // drawing.
  Put32(tmp_s, 2835);
  Put32(tmp_s, 2835);
  // No palette entries and no important colours, as 24-bit images use none.
  Put32(tmp_s, 0);
  Put32(tmp_s, 0);
  for (int y = 0; y < fp_iSize; ++y) {
    for (int x = 0; x < fp_iSize; ++x) {
      // Cells are 8 pixels wide: x 0..7 with y 0..7 is light, and x 8 with y 0 is dark.
      const bool tmp_bLight = ((x / 8) + (y / 8)) % 2 == 0;
      // Each pixel is stored blue, green, red, which is the byte order BMP uses.
      tmp_s += static_cast<char>(tmp_bLight ? 0xF0 : 0x20);  // blue
      tmp_s += static_cast<char>(tmp_bLight ? 0xE0 : 0x40);  // green
      tmp_s += static_cast<char>(tmp_bLight ? 0xD0 : 0x60);  // red
    }
    // Pads each row with zero bytes. For the sizes used here (32, 64, 128) rows are already
    // multiples of four, so nothing is added.
    tmp_s.append(tmp_uPadded - tmp_uRow, '\0');
  }
  return tmp_s;
}

// Two techniques: TEQ_FONT (blending, stages, filters) and TEQ_ALPHA.
std::string TechPack() {
  // Root element techniquespack with two techniques, which the logs expect as "2 techniques
  // loaded". TEQ_FONT is the one FontDesc names, and TEQ_ALPHA is the one the script demands.
  return "<techniquespack>\n"
         "  <t id=\"TEQ_FONT\" tag=\"1\" alphablending=\"ON\" absrc=\"SRCALPHA\""
         " abdest=\"INVSRCALPHA\" s0_colorop=\"MODULATE\" s0_colorarg1=\"TEXTURE\""
         " s0_colorarg2=\"DIFFUSE\" s0_alphaop=\"MODULATE\" s0_alphaarg1=\"TEXTURE\""
         " s0_alphaarg2=\"DIFFUSE\" s0_address=\"CLAMP\" s1_colorop=\"DISABLE\""
         " s0_minfilter=\"LINEAR\" s0_magfilter=\"LINEAR\" s0_mipfilter=\"NONE\"/>\n"
         "  <t id=\"TEQ_ALPHA\" tag=\"1\" alphablending=\"OFF\"/>\n"
         "</techniquespack>\n";
}

// A font description with every width 10 except those in fp_mWidths, and
// without "cs" + fp_iSkip.
std::string FontDesc(const std::string& fp_strRoot, const std::string& fp_strTexture,
                     const std::map<int, std::string>& fp_mWidths = {}, int fp_iSkip = -1) {
  // The root name is a parameter so the fontroot case can use a wrong one. The attributes tie the
  // font to a texture id and to TEQ_FONT inside TECH_PACK, both of which must be in the catalogue
  // for the font to load.
  std::string tmp_s = "<" + fp_strRoot + " id=\"FNT_MAIN\" textureid=\"" + fp_strTexture +
                      "\" techniqueid=\"TEQ_FONT\" techpackid=\"TECH_PACK\" cellsize=\"16\""
                      " color0r=\"1\" color0g=\"1\" color0b=\"1\" color2r=\"0.5\" tag=\"1\"";
  // Writes the attributes cs0 through cs255. The default fp_iSkip of -1 matches no c, so all 256
  // are written; the fontwidth case skips 200 and expects "Invalid character length!".
  for (int c = 0; c < 256; ++c) {
    if (c == fp_iSkip) continue;
    const auto it = fp_mWidths.find(c);
    // A width from fp_mWidths replaces the default "10" as it stands, because the map holds
    // strings.
    tmp_s += " cs" + std::to_string(c) + "=\"" + (it != fp_mWidths.end() ? it->second : "10") +
             "\"";
  }
  // Closes the element as self-closing, so the description is one element with attributes only.
  return tmp_s + "/>\n";
}

// The graphics resources of a folder, the font first so that it loads its
// texture and its technique pack on demand.
const std::vector<SRes> kGfxRes = {
    {"TEX_SPLASH", "TEXTURE", "splash.bmp", 4, 1, 0},
    {"FNT_MAIN", "FONT", "font.dat"},
    {"TECH_PACK", "TECHNIQUE", "techs.dat"},
    {"TEX_FONT", "TEXTURE", "font.bmp", 2, 1, 0},
};

// File contents keyed by the names in kGfxRes: a 64-pixel splash, a 128-pixel font texture, the
// technique pack, and a font description naming TEX_FONT.
std::map<std::string, std::string> GfxFiles() {
  return {{"splash.bmp", CheckerBMP(64)},
          {"font.bmp", CheckerBMP(128)},
          {"techs.dat", TechPack()},
          {"font.dat", FontDesc("fontdesc", "TEX_FONT")}};
}

// Both SOUND files get these same bytes, built by the audiotest helpers at audiotest::kRate.
std::string ShortSine() {
  return audiotest::Wav(audiotest::Sine(441, audiotest::kRate, 0.1f, 0.5f, 1), 1, audiotest::kRate);
}

// The sound resources of a folder, the playlist before the music it names.
const std::vector<SRes> kSfxRes = {
    {"SND_CLICK", "SOUND", "click.wav", 0, 2, 0},
    {"SND_LOOP", "SOUND", "loop.wav", 1, 1, 1},
    {"PL_MAIN", "PLAYLIST", "playlist.dat"},
    {"MUS_A", "MUSIC", "a.mod", 1},
    {"MUS_B", "MUSIC", "b.mod", 0},
};

// The playlist names MUS_A, then MUS_NONE, which is not in kSfxRes, then MUS_B. The loading test
// expects the missing entry to be skipped, leaving 2 entries.
std::map<std::string, std::string> SfxFiles() {
  return {{"click.wav", ShortSine()},
          {"loop.wav", ShortSine()},
          {"a.mod", audiotest::Mod(true)},
          {"b.mod", audiotest::Mod(false)},
          {"playlist.dat",
           "<playlist id=\"PL_MAIN\" tag=\"3\">\n"
           "  <entry id=\"MUS_A\"/>\n  <entry id=\"MUS_NONE\"/>\n  <entry id=\"MUS_B\"/>\n"
           "</playlist>\n"}};
}

// Runs the built m2dcheck with the folder both as its argument and as its working directory; the
// tests then read gamelog.txt and ehslog.txt from that folder. The replay and recording variables
// are passed explicitly so the caller's environment does not decide them.
ProcResult RunChecker(const std::string& fp_strDir) {
  return RunProcess({BuildPath("m2dcheck"), fp_strDir}, fp_strDir,
                    {{"M2D_REPLAY", "\x01unset"}, {"M2D_RECORD", "\x01unset"}}, 60000);
}

// The lines that follow fp_strFirst (inclusive) up to the end of the log.
Lines From(const Lines& fp_vLines, const std::string& fp_strFirst) {
  // Returns from the first exact match to the end. If fp_strFirst never appears the result is
  // empty, so EXPECT_FALSE checks on it pass vacuously while EXPECT_TRUE checks fail.
  for (size_t i = 0; i < fp_vLines.size(); ++i)
    if (fp_vLines[i] == fp_strFirst) return Lines(fp_vLines.begin() + static_cast<long>(i), fp_vLines.end());
  return {};
}

bool EndsWith(const Lines& fp_vLines, const Lines& fp_vEnd) {
  return fp_vLines.size() >= fp_vEnd.size() &&
         Lines(fp_vLines.end() - static_cast<long>(fp_vEnd.size()), fp_vLines.end()) == fp_vEnd;
}

// The five-line fatal block as the log writes it, with the code in decimal. The location line is
// given only as its prefix.
Lines FatalReport(const std::string& fp_strType, int fp_iCode, const std::string& fp_strDesc) {
  return {" !!!: Fatal error!", " !!!: Error type: " + fp_strType,
          " !!!: Error code: " + std::to_string(fp_iCode), " !!!: Error desc: " + fp_strDesc,
          " !!!: Error location: "};
}

// A folder that must fail: the checker exits 1, the log holds the fatal
// report and ends with the footer, and the crash record is written.
struct SFailCase {
  // Used both as the subfolder name and as the trace label, so names must differ within a test or
  // cases would overwrite each other's folders.
  const char* name;
  std::vector<SRes> res;
  std::map<std::string, std::string> files;
  // Type, code and description are expected twice: in the fatal block of gamelog.txt and in the
  // Exception lines of ehslog.txt.
  std::string type;
  int code;
  std::string desc;
};

void ExpectFailure(const std::string& fp_strDir, const SFailCase& fp_rCase) {
  // Every failure reported from this call is labelled with the case name.
  SCOPED_TRACE(fp_rCase.name);
  // Each case gets its own folder under fp_strDir, so its logs survive for later checks such as
  // the fonttexture and kGlue reads.
  const std::string tmp_strDir = fp_strDir + "/" + fp_rCase.name;
  WriteData(tmp_strDir, fp_rCase.res, fp_rCase.files);
  const ProcResult r = RunChecker(tmp_strDir);
  // EXPECT rather than ASSERT, so the log checks still run after a timeout or a wrong exit code.
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const Lines tmp_vLog = ReadLines(tmp_strDir + "/gamelog.txt");
  // On mismatch, the whole log is printed to show which report was actually written.
  EXPECT_TRUE(ContainsLines(tmp_vLog, FatalReport(fp_rCase.type, fp_rCase.code, fp_rCase.desc)))
      << m2dtest::ReadFile(tmp_strDir + "/gamelog.txt");
  // Even a fatal run must close the log with the footer.
  EXPECT_TRUE(EndsWith(tmp_vLog, kFooter));
  // The crash record repeats the same type, code and description with its own prefixes.
  EXPECT_TRUE(ContainsLines(ReadLines(tmp_strDir + "/ehslog.txt"),
                            {"Exception type: " + fp_rCase.type,
                             "Exception code: " + std::to_string(fp_rCase.code),
                             "Exception desc: " + fp_rCase.desc}));
}

// Provides Dir(), the temporary folder each test writes its DATA tree into.
class BlackBoxDataTest : public m2dtest::TempDirTest {};

}  // namespace

// {==== Graphics ============================================================

TEST_F(BlackBoxDataTest, GraphicsFolderLoadsWithTheAdapterReportAndTheLoaderLines) {
  WriteData(Dir(), kGfxRes, GfxFiles());
  // The checker runs over the folder as a separate process, with no in-process state shared with
  // the test.
  const ProcResult r = RunChecker(Dir());
  // The font looks its texture and technique up before it loads them on
  // demand; the failed lookups are logged, so the checker names them and
  // fails although everything loads.
  ASSERT_EQ(r.exitCode, 1) << r.err << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  // Warnings are expected on the checker's standard output as well, each preceded by ": " and
  // ended by a newline.
  EXPECT_NE(r.out.find(": !: Cannot find iID of texture with strID = TEX_FONT\n"), std::string::npos)
      << r.out;
  const Lines tmp_vLog = ReadLines(Dir() + "/gamelog.txt");

  // The headless adapter: no PCI IDs (so no rating), 800x600 at 16 and 32
  // bits, a 1024x768 desktop.
  const Lines tmp_vTexFormats = {"          Texture Formats:",
                                 "               TextureFormat01: D3DFMT_R5G6B5",
                                 "               TextureFormat02: D3DFMT_A4R4G4B4",
                                 "               TextureFormat03: D3DFMT_A8R8G8B8",
                                 "               TextureFormat04: D3DFMT_A8R8G8B8"};
  // Expected adapter report, in order from the separator through the empty line after format
  // enumeration; the mode blocks are appended to it below.
  Lines tmp_vReport = {kSep1,
                       "--==: Preinitializing Graphics Subsystem...",
                       "   +: Direct3D object created.",
                       "  -=: Getting videoadapter capabilities...",
                       "     Videocard: Morvane2D recording device",
                       "       VendorID: 0",
                       "       DeviceID: 0",
                       "       Rating: Unknown",
                       "",
                       "   =: Enumerating videomodes...",
                       "   +: Done.",
                       "   =: Enumerating texture formats...",
                       "   +: Done.",
                       ""};
  // The three modes the headless adapter lists, 800x600 twice and 1024x768 once.
  const struct {
    const char* name;
    const char* format;
    const char* width;
    const char* height;
  } kModes[] = {{"Mode1", "D3DFMT_R5G6B5", "800", "600"},
                {"Mode2", "D3DFMT_X8R8G8B8", "800", "600"},
                {"Mode3", "D3DFMT_X8R8G8B8", "1024", "768"}};
  // Appends each mode's display block followed by its texture formats and an empty line, in the
  // order the log writes them.
  for (const auto& m : kModes) {
    tmp_vReport.insert(tmp_vReport.end(),
                       {std::string("     ") + m.name + ":", "          Display Mode:",
                        std::string("               Surface format: ") + m.format,
                        std::string("                        Width: ") + m.width,
                        std::string("                       Height: ") + m.height,
                        "                 Refresh Rate: 60"});
    // Every mode is expected to list the same four texture formats.
    tmp_vReport.insert(tmp_vReport.end(), tmp_vTexFormats.begin(), tmp_vTexFormats.end());
    tmp_vReport.push_back("");
  }
  // After all modes, one validity line per mode, numbered from 1.
  tmp_vReport.insert(tmp_vReport.end(),
                     {"", "          Display Mode 1 is valid.", "          Display Mode 2 is valid.",
                      "          Display Mode 3 is valid.", "", ""});
  // Prints the log on failure, because the expected block is long.
  EXPECT_TRUE(ContainsLines(tmp_vLog, tmp_vReport)) << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  // The texture size limits the adapter reports.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"     MaxTextureWidth         = 4096",
                                       "     MaxTextureHeight        = 4096"}));

  // The catalogue is loaded in order: the font asks for its texture and its
  // technique pack, which therefore load inside the font's lines; loading
  // them again later gives nothing new.
  const Lines tmp_vLoading = {
      "  -=: Loading resources with Tag = 0",
      "",
      "",
      "   =: Loading texture from memory. ID = TEX_SPLASH",
      "   =: Done.",
      "",
      "",
      "  -=: Loading font description from memory...",
      " !: Cannot find iID of texture with strID = TEX_FONT",
      "",
      "   =: Loading texture from memory. ID = TEX_FONT",
      "   =: Done.",
      "",
      " !: Cannot find iID of technique with strID = TEQ_FONT",
      "",
      "  -=: Processing techniques pack...",
      "   +: 2 techniques loaded.",
      "",
      "   +: Done.",
      "",
      "",
      "  -=: Processing techniques pack...",
      "   +: 0 techniques loaded.",
      "",
      "",
      "   +: 4 resources with Tag = 0 loaded.",
      "",
  };
  // Checks the whole tag-0 loading sequence as one contiguous block.
  EXPECT_TRUE(ContainsLines(tmp_vLog, tmp_vLoading)) << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   =: Destroying Fonts Manager...", "   +: Done."}));
  EXPECT_TRUE(EndsWith(tmp_vLog, kFooter));
  // Warnings alone make the exit code 1 but write no crash record.
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/ehslog.txt"));
}

TEST_F(BlackBoxDataTest, BrokenGraphicsDataEndsTheCheckWithTheLoadersError) {
  // A catalogue with only the technique pack, for the two technique failures.
  const std::vector<SRes> kTech = {{"TECH_PACK", "TECHNIQUE", "techs.dat"}};
  // The font comes first so it demands its texture and pack, and a broken description fails before
  // those load on their own.
  const std::vector<SRes> kFont = {{"FNT_MAIN", "FONT", "font.dat"},
                                   {"TECH_PACK", "TECHNIQUE", "techs.dat"},
                                   {"TEX_FONT", "TEXTURE", "font.bmp"}};
  // Only the font description varies; the pack and 32-pixel texture are valid, so each font
  // failure comes from the description.
  auto FontFiles = [](const std::string& fp_strDesc) {
    return std::map<std::string, std::string>{
        {"font.dat", fp_strDesc}, {"techs.dat", TechPack()}, {"font.bmp", CheckerBMP(32)}};
  };
  // techroot uses a wrong root name, techid has a technique without an id, fontroot a wrong font
  // root, fontwidth lacks cs200, fonttexture names a texture absent from the catalogue, and
  // texture gives 300 junk bytes as a BMP.
  const SFailCase kCases[] = {
      {"techroot", kTech, {{"techs.dat", "<techniques><t id=\"TEQ_A\"/></techniques>"}},
       "General.", 0, "Wrong XML root node name: must be techniquespack!"},
      {"techid", kTech,
       {{"techs.dat", "<techniquespack><t id=\"TEQ_A\"/><t tag=\"1\"/></techniquespack>"}},
       "General.", 0, "Ivanlid technique ID!"},
      {"fontroot", kFont, FontFiles(FontDesc("font", "TEX_FONT")), "Game.", 0,
       "XML file doesn't contain font description!"},
      {"fontwidth", kFont, FontFiles(FontDesc("fontdesc", "TEX_FONT", {}, 200)), "General.", 0,
       "Invalid character length!"},
      {"fonttexture", kFont, FontFiles(FontDesc("fontdesc", "TEX_NONE")), "General.", 0,
       "Cannot load font texture!"},
      {"texture", {{"TEX_BAD", "TEXTURE", "bad.bmp"}},
       {{"bad.bmp", audiotest::Junk(300, 3)}}, "General.", 0, "Cannot create texture object!"},
  };
  // Each case writes and checks its own subfolder, so the fonttexture log can still be read
  // afterwards.
  for (const SFailCase& c : kCases) ExpectFailure(Dir(), c);
  // The missing font texture was looked for in the catalogue first.
  EXPECT_TRUE(ContainsLines(ReadLines(Dir() + "/fonttexture/gamelog.txt"),
                            {" !: Cannot find iID of texture with strID = TEX_NONE", "",
                             " !: Cannot find resource with ID = TEX_NONE",
                             " !: Cannot find iID of texture with strID = TEX_NONE"}));
}

// The XML reader's own error is plain text, whichever loader meets it: the
// top level logs it as one severe line and writes no crash record.
TEST_F(BlackBoxDataTest, AnEmptyXMLResourceEndsTheCheckWithThePlainReadersError) {
  // The same two carriage returns are fed to each XML-based resource type, and every one is
  // expected to report the reader's empty-buffer error.
  for (const char* tmp_pszType : {"TECHNIQUE", "FONT", "GUIDATA", "GUIENUMDATA", "GUISTYLEDATA"}) {
    SCOPED_TRACE(tmp_pszType);
    // One folder per type keeps each run's logs apart.
    const std::string tmp_strDir = Dir() + "/" + tmp_pszType;
    // A one-entry catalogue, so the empty file is the only thing loaded.
    WriteData(tmp_strDir, {{"XML_EMPTY", tmp_pszType, "empty.dat"}}, {{"empty.dat", "\r\r"}});
    const ProcResult r = RunChecker(tmp_strDir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const Lines tmp_vLog = ReadLines(tmp_strDir + "/gamelog.txt");
    EXPECT_TRUE(ContainsLine(tmp_vLog, " !!!: XMLERROR: buffer is empty."))
        << m2dtest::ReadFile(tmp_strDir + "/gamelog.txt");
    // No fatal block, unlike the ExpectFailure cases, because this error is plain text.
    EXPECT_FALSE(ContainsLine(tmp_vLog, " !!!: Fatal error!"));
    EXPECT_TRUE(EndsWith(tmp_vLog, kFooter));
    // Plain-text errors leave no crash record.
    EXPECT_FALSE(m2dtest::FileExists(tmp_strDir + "/ehslog.txt"));
  }
}

// A texture set on a stage cannot be unloaded: the texture manager's
// refusal is plain text too, so a script that tries ends the check with one
// severe line and no crash record.
TEST_F(BlackBoxDataTest, UnloadingATextureInUseEndsTheCheckWithTheManagersPlainText) {
  // The catalogue loads TEX_SPLASH; the script then sets it on stage 0 and tries to unload it by
  // id.
  WriteData(Dir(),
            {{"TEX_SPLASH", "TEXTURE", "splash.bmp", 4, 1, 0}, {"SCR_UNLOAD", "SCRIPT", "unload.lua"}},
            {{"splash.bmp", CheckerBMP(64)},
             {"unload.lua", "M2D_GFX_TexSet(\"TEX_SPLASH\", 0)\nM2D_GFX_TexUnloadByID(\"TEX_SPLASH\")\n"}});
  const ProcResult r = RunChecker(Dir());
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const Lines tmp_vLog = ReadLines(Dir() + "/gamelog.txt");
  // Collects only the severe lines; rfind with position 0 tests the " !!!:" prefix.
  Lines tmp_vSevere;
  for (const std::string& l : tmp_vLog)
    if (l.rfind(" !!!:", 0) == 0) tmp_vSevere.push_back(l);
  // Exactly one severe line is expected, so any other severe line fails the test.
  EXPECT_EQ(tmp_vSevere, Lines{" !!!: Unreleased object references left!"})
      << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  EXPECT_TRUE(EndsWith(tmp_vLog, kFooter));
  EXPECT_FALSE(m2dtest::FileExists(Dir() + "/ehslog.txt"));
}

// }====

// {==== Sound ===============================================================

TEST_F(BlackBoxDataTest, SoundFolderLoadsSoundsMusicAndThePlaylistWithItsMusic) {
  // Catalogue order puts both sounds first, then the playlist, then the two music resources it
  // names.
  WriteData(Dir(), kSfxRes, SfxFiles());
  const ProcResult r = RunChecker(Dir());
  // Everything loads, but the playlist names a resource that does not exist:
  // the checker names the logged line and fails.
  ASSERT_EQ(r.exitCode, 1) << r.err << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  // The missing playlist entry is the warning that makes the checker exit with 1.
  EXPECT_NE(r.out.find(": !: Cannot find resource with ID = MUS_NONE\n"), std::string::npos) << r.out;
  const Lines tmp_vLog = ReadLines(Dir() + "/gamelog.txt");
  // The headless audio backend must not be treated as missing.
  EXPECT_FALSE(ContainsLine(tmp_vLog, " !: No sound card available!"));
  // Subsystem start-up block for the three audio managers.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"--==: Initializing Sound and Music Subsystem...", "",
                                       "   =: Creating Sounds Manager...", "", "   +: Done.", "",
                                       "   =: Creating Music Manager...", "", "   +: Done.", "",
                                       "   =: Creating Playlists Manager...", "", "   +: Done.",
                                       "   +: Done.", kSep1, ""}));
  // The playlist loads the music it names on demand and skips the entry
  // that names no resource; the music resources then load nothing new.
  const Lines tmp_vLoading = {
      "  -=: Loading resources with Tag = 0",
      "",
      "",
      "  -=: Loading sound: SND_CLICK",
      "   +: Done.",
      "",
      "",
      "  -=: Loading sound: SND_LOOP",
      "   +: Done.",
      "",
      "",
      "  -=: Processing playlist file...",
      " !: Cannot find iID of music with strID = MUS_A",
      "",
      "  -=: Loading music: MUS_A",
      "   +: Done.",
      "",
      " !: Cannot find iID of music with strID = MUS_NONE",
      "",
      " !: Cannot find resource with ID = MUS_NONE",
      " !: Cannot find iID of music with strID = MUS_NONE",
      " !: Cannot find iID of music with strID = MUS_B",
      "",
      "  -=: Loading music: MUS_B",
      "   +: Done.",
      "",
      "   =: New playlist contains 2 entries.",
      "   +: Done.",
      "",
      "",
      "   +: 5 resources with Tag = 0 loaded.",
      "",
  };
  EXPECT_TRUE(ContainsLines(tmp_vLog, tmp_vLoading)) << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  // Teardown is expected in the same order as creation: sounds, music, then playlists.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   =: Destroying Sounds Manager...", "   +: Done.",
                                       "   =: Destroying Music Manager...", "   +: Done.",
                                       "   =: Destroying Playlists Manager...", "   +: Done."}));
  EXPECT_TRUE(EndsWith(tmp_vLog, kFooter));
}

TEST_F(BlackBoxDataTest, BadAudioDataEndsTheCheckWithTheLibrarysReason) {
  // One junk buffer is shared by all three audio cases, so each failure depends only on the
  // resource type and data1.
  const std::string tmp_strJunk = audiotest::Junk(4000, 11);
  // sample and stream differ only in data1, and module uses MUSIC. All three expect the audio
  // library's format error code. The playlist case uses a wrong root and expects "Game." with code
  // 0.
  const SFailCase kCases[] = {
      {"sample", {{"SND_BAD", "SOUND", "bad.wav", 0, 1, 0}}, {{"bad.wav", tmp_strJunk}},
       "General.", audio::BASS_ERROR_FORMAT, "Cannot load sample!"},
      {"stream", {{"SND_BAD", "SOUND", "bad.wav", 1, 1, 0}}, {{"bad.wav", tmp_strJunk}},
       "General.", audio::BASS_ERROR_FORMAT, "Cannot create stream!"},
      {"module", {{"MUS_BAD", "MUSIC", "bad.mod", 1}}, {{"bad.mod", tmp_strJunk}}, "General.",
       audio::BASS_ERROR_FORMAT, "Cannot load music!"},
      {"playlist", {{"PL_BAD", "PLAYLIST", "pl.dat"}},
       {{"pl.dat", "<songs id=\"PL_BAD\"><e id=\"MUS_A\"/></songs>"}}, "Game.", 0,
       "XML file doesn't contain playlist data!"},
  };
  for (const SFailCase& c : kCases) ExpectFailure(Dir(), c);
}

// }====

// {==== Scripts =============================================================

TEST_F(BlackBoxDataTest, ScriptComputesValuesThroughTheEngineAPIAndLogsThem) {
  // The script entry comes first, then 4 graphics and 5 sound entries, 10 in all, matching the
  // final "10 resources" line.
  std::vector<SRes> tmp_vRes = {{"SCR_MAIN", "SCRIPT", "main.lua"}};
  tmp_vRes.insert(tmp_vRes.end(), kGfxRes.begin(), kGfxRes.end());
  tmp_vRes.insert(tmp_vRes.end(), kSfxRes.begin(), kSfxRes.end());
  // The file names of the two maps are disjoint, so merge moves every SfxFiles entry into
  // tmp_mFiles.
  std::map<std::string, std::string> tmp_mFiles = GfxFiles();
  tmp_mFiles.merge(SfxFiles());
  // The script runs first, so every demand loads its resource.
  tmp_mFiles["main.lua"] =
      "local tex = M2DUTIL_DemandTexture(\"TEX_FONT\")\n"
      "M2D_LOG_AddEntry(\"tex=\" .. tex)\n"
      "M2D_LOG_AddEntry(\"tex again=\" .. M2DUTIL_DemandTexture(\"TEX_FONT\"))\n"
      "M2D_LOG_AddEntry(\"splash=\" .. M2DUTIL_DemandTexture(\"TEX_SPLASH\"))\n"
      "M2D_LOG_AddEntry(\"teq=\" .. M2DUTIL_DemandTechnique(\"TEQ_ALPHA\", \"TECH_PACK\"))\n"
      "M2D_LOG_AddEntry(\"font=\" .. M2DUTIL_DemandFont(\"FNT_MAIN\"))\n"
      "M2D_LOG_AddEntry(\"snd=\" .. M2DUTIL_DemandSound(\"SND_LOOP\"))\n"
      "M2D_LOG_AddEntry(\"mus=\" .. M2DUTIL_DemandMusic(\"MUS_B\"))\n"
      "M2D_LOG_AddEntry(\"pl=\" .. M2DUTIL_DemandPlaylist(\"PL_MAIN\"))\n"
      "M2D_LOG_AddEntry(\"key=\" .. tostring(M2D_INP_KeyboardIsKeyPressed(30)))\n"
      "M2D_LOG_AddEntry(\"status=\" .. M2D_SFX_SoundGetStatus(\"SND_LOOP\"))\n"
      "M2D_GFX_FontSet(\"FNT_MAIN\")\n"
      "M2D_GFX_TechApply(\"TEQ_ALPHA\")\n"
      "M2D_GFX_TexSet(tex, 1)\n"
      "M2D_GFX_TexSetNoTexture(1)\n"
      "M2D_LOG_AddEntry(\"floor=\" .. math.floor(7.9) .. \" max=\" .. math.max(2, 5.5))\n";
  WriteData(Dir(), tmp_vRes, tmp_mFiles);
  // The script runs before the rest of the catalogue, so each of its demands finds its resource
  // unloaded.
  const ProcResult r = RunChecker(Dir());
  // Everything loads; the demands' failed lookups before loading are logged,
  // so the checker names them and fails.
  ASSERT_EQ(r.exitCode, 1) << r.err << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  // Standard output names one of the failed lookups the demands left.
  EXPECT_NE(r.out.find(": !: Cannot find iID of sound with strID = SND_LOOP\n"), std::string::npos)
      << r.out;
  const Lines tmp_vLog = ReadLines(Dir() + "/gamelog.txt");

  // A demand of an unloaded resource leaves the lookup's warning and the
  // loader's lines; a second demand logs nothing.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   =: Loading script from buffer: SCR_MAIN",
                                       " !: Cannot find iID of texture with strID = TEX_FONT", "",
                                       "   =: Loading texture from memory. ID = TEX_FONT",
                                       "   =: Done.", "", "tex=0", "tex again=0"}))
      << m2dtest::ReadFile(Dir() + "/gamelog.txt");
  // Ids follow load order within each manager: TEX_FONT, loaded first, is 0, and TEX_SPLASH,
  // loaded second, is 1. TEQ_ALPHA, second in the pack, is 1.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   =: Done.", "", "splash=1"}));
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   +: 2 techniques loaded.", "", "teq=1"}));
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   +: Done.", "", "font=0"}));
  EXPECT_TRUE(ContainsLines(tmp_vLog, {" !: Cannot find iID of sound with strID = SND_LOOP", "",
                                       "  -=: Loading sound: SND_LOOP", "   +: Done.", "",
                                       "snd=0"}));
  // MUS_B is demanded directly, so it loads as music id 0 before the playlist asks for it.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"  -=: Loading music: MUS_B", "   +: Done.", "", "mus=0"}));
  // The playlist finds MUS_B loaded already and loads MUS_A after it.
  EXPECT_TRUE(ContainsLines(tmp_vLog, {"   =: New playlist contains 2 entries.", "   +: Done.", "",
                                       "pl=0", "key=false", "status=0", "floor=7 max=5.5", "   +: Done.",
                                       ""}));
  // Loading the catalogue afterwards adds only the second sound and reruns
  // nothing else but the technique pack (which finds both techniques loaded).
  const Lines tmp_vAfter = From(tmp_vLog, "floor=7 max=5.5");
  // SND_CLICK is the only resource the script did not demand, directly or through the playlist.
  EXPECT_TRUE(ContainsLines(tmp_vAfter, {"  -=: Loading sound: SND_CLICK"}));
  // The pack is processed again, but both techniques already exist, so none are added.
  EXPECT_TRUE(ContainsLine(tmp_vAfter, "   +: 0 techniques loaded."));
  EXPECT_FALSE(ContainsLine(tmp_vAfter, "   =: Loading texture from memory. ID = TEX_FONT"));
  EXPECT_FALSE(ContainsLine(tmp_vAfter, "  -=: Loading music: MUS_A"));
  // 1 script + 4 graphics + 5 sound entries gives 10.
  EXPECT_TRUE(ContainsLine(tmp_vAfter, "   +: 10 resources with Tag = 0 loaded."));
  EXPECT_TRUE(EndsWith(tmp_vLog, kFooter));
}

TEST_F(BlackBoxDataTest, FailingScriptsGiveTheErrorReportOfLuaOrOfTheEngine) {
  // Wraps script text as the single file bad.lua.
  auto Script = [](const std::string& fp_strText) {
    return std::map<std::string, std::string>{{"bad.lua", fp_strText}};
  };
  // Every case uses the same one-script catalogue, so only the text changes.
  const std::vector<SRes> kRes = {{"SCR_BAD", "SCRIPT", "bad.lua"}};
  // The syntax case expects code 3 and errors raised while running expect 2, Lua's status codes
  // for those errors. Glue errors use "Game." with code 0 and the 1-based index of the bad
  // argument, so sfxargs reports index 2.
  const SFailCase kCases[] = {
      {"syntax", kRes, Script("x = ("), "Lua.", 3,
       "[string \"SCR_BAD\"]:1: unexpected symbol near '<eof>'"},
      {"runtime", kRes, Script("local a = 1\nerror(\"boom\")\n"), "Lua.", 2,
       "[string \"SCR_BAD\"]:2: boom"},
      {"nostringlib", kRes, Script("M2D_LOG_AddEntry(string.len(\"abc\"))"), "Lua.", 2,
       "[string \"SCR_BAD\"]:1: attempt to index global 'string' (a nil value)"},
      {"glueargs", kRes, Script("M2D_RES_LoadResource()"), "Game.", 0,
       "Error in glue function: glue_M2D_RES_LoadResource.Invalid argument type. Index = 1"},
      {"demand", kRes, Script("M2DUTIL_DemandTexture(\"TEX_NONE\")"), "Game.", 0,
       "Invalid texture demand. ID = TEX_NONE"},
      {"logargs", kRes, Script("M2D_LOG_AddEntry()"), "Game.", 0,
       "Error in glue function: glue_M2D_LOG_AddEntry.Invalid argument type. Index = 1"},
      {"inpargs", kRes, Script("M2D_INP_KeyboardIsKeyPressed({})"), "Game.", 0,
       "Error in glue function: glue_M2D_INP_KeyboardIsKeyPressed.Invalid argument type. Index = 1"},
      {"sfxargs", kRes, Script("M2D_SFX_SoundPlay(\"SND_A\", {})"), "Game.", 0,
       "Error in glue function: glue_M2D_SFX_SoundPlay.Invalid argument type. Index = 2"},
  };
  // Each case gets its own folder, which the kGlue loop below reads again.
  for (const SFailCase& c : kCases) ExpectFailure(Dir(), c);
  // Lines the script wrote before it failed stay in the log.
  const std::string tmp_strDir = Dir() + "/late";
  // late is run separately because its folder is also checked for the line the script logged
  // before failing.
  ExpectFailure(Dir(), {"late", kRes,
                        Script("M2D_LOG_AddEntry(\"before\")\nM2D_GFX_FontSet(\"FNT_NONE\")\n"),
                        "Game.", 0, "Cannot set current font: invalid ID. strID = FNT_NONE"});
  EXPECT_TRUE(ContainsLines(ReadLines(tmp_strDir + "/gamelog.txt"),
                            {"   =: Loading script from buffer: SCR_BAD", "before"}));
  // The crash record's last checkpoint is the failing script function's
  // glue module, whether the error came from its arguments or from the
  // engine below it: log 146, graphics 147, input 148, sound 149,
  // resources 150, utilities 151.
  const struct {
    // Maps each case folder to the FileID line expected right after "Last checkpoint:" in its
    // crash record.
    const char* name;
    const char* fileID;
  } kGlue[] = {{"logargs", "   FileID: 146"}, {"late", "   FileID: 147"},
               {"inpargs", "   FileID: 148"}, {"sfxargs", "   FileID: 149"},
               {"glueargs", "   FileID: 150"}, {"demand", "   FileID: 151"}};
  // Reads folders written by the earlier ExpectFailure calls, so this loop must stay after them.
  for (const auto& c : kGlue) {
    SCOPED_TRACE(c.name);
    const Lines tmp_vRecord = ReadLines(Dir() + "/" + c.name + "/ehslog.txt");
    EXPECT_TRUE(ContainsLines(tmp_vRecord, {"Last checkpoint:", c.fileID}))
        << m2dtest::ReadFile(Dir() + "/" + c.name + "/ehslog.txt");
  }
}

// }====
