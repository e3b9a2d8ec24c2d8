// m2dcheck [--var NAME]... [DIR]: checks a data folder the way the game would
// load it. It changes into DIR (default: the current folder), starts the
// engine headless with the game's XML variables declared (and any given with
// --var), catalogues and loads every resource, shuts down and leaves
// DIR/gamelog.txt (and, after a fatal error, DIR/ehslog.txt). Then it reads
// that log back and prints a summary: the catalogue per type ID, how many
// resources loaded, and every problem line.
//
// Exit status 0 only when DIR holds a DATA folder (any case) with at least one
// catalogued resource, every catalogued resource was loaded, and the log holds
// no problem line; 1 otherwise (a fatal error included); 2 for bad usage.
//
// m2dcheck --api [FILE]: prints the script API reference made from the
// registration tables (script_api_doc.h), or writes it into FILE.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/os/os.h"
#include "cmorvane.h"
#include "cmorvane_gfx_types.h"
#include "cmorvane_res_cres.h"
#include "cmorvane_utils_cxmlvar.h"
#include "m2dgui_cmorvanegui.h"
#include "mrv_window.h"
#include "script_api_doc.h"

namespace {

CMorvane* s_pEngine = nullptr;
CMorvaneGUI* s_pGUI = nullptr;

// What the run got to, noted while the engine is alive: the catalogue is
// gone once the engine has shut down.
enum class EStage { kNotStarted, kCatalogued, kLoaded };
EStage s_Stage = EStage::kNotStarted;
int s_iResMode = RES_MODE_NONE;
std::map<std::string, int> s_mCatalogue;  // type ID -> number of resources
int s_iCatalogued = 0;

void NoteCatalogue() {
  if (s_pEngine == nullptr) return;
  TItemsManager<CM2DResource>* tmp_pManager = s_pEngine->RES_GetManager();
  if (tmp_pManager == nullptr) return;
  s_iResMode = s_pEngine->RES_GetMode();
  s_mCatalogue.clear();
  s_iCatalogued = 0;
  for (int i = 0; i < tmp_pManager->GetCount(); ++i) {
    const CM2DResource* tmp_pRes = tmp_pManager->GetItem(i);
    if (tmp_pRes == nullptr) continue;
    ++s_mCatalogue[tmp_pRes->GetTypeID()];
    ++s_iCatalogued;
  }
}

// Also the engine's termination callback: after a fatal error it runs before
// the subsystems stop, so the catalogue read so far is still there.
void DestroyGUI() {
  NoteCatalogue();
  CMorvaneGUI* tmp_pGUI = s_pGUI;
  s_pGUI = nullptr;
  delete tmp_pGUI;
}

// The game's start-up order, headless: resources, graphics on the recording
// device, input on the scripted device, sound on SDL's dummy driver, scripts
// and the GUI; then every catalogued resource is loaded.
void CheckMain(CMorvane* fp_pEngine) {
  s_pEngine = fp_pEngine;
  fp_pEngine->Start("m2dcheck", "v. 1.0");
  fp_pEngine->RegisterCallback(&DestroyGUI, 3);
  fp_pEngine->RES_Init();
  s_Stage = EStage::kCatalogued;
  fp_pEngine->GFX_PreInit(800, 600);
  GfxCaps tmp_Caps{};
  fp_pEngine->GFX_GetCaps(&tmp_Caps);
  fp_pEngine->GFX_Init(tmp_Caps.Mode2.Valid ? 2 : 1, 0);
  fp_pEngine->INP_Init();
  fp_pEngine->SFX_Init(44100);
  fp_pEngine->SCR_Init();
  s_pGUI = new CMorvaneGUI();
  fp_pEngine->LoadResources(0);
  s_Stage = EStage::kLoaded;
  DestroyGUI();
  s_pEngine = nullptr;
}

// {==== Reading the log =======================================================

// A line of the log that reports a problem: an entry of the kind "failed"
// (" !: ", which the engine also uses for its warnings: unused XML variables,
// missing IDs, duplicated fonts or playlists, resources not found, truncated
// packs) or "severe" (" !!!: ", the fatal-error report), and any line that
// calls itself a warning whatever its kind (scripts log text without a kind).
bool IsProblemLine(const std::string& fp_strLine) {
  if (fp_strLine.rfind(" !: ", 0) == 0 || fp_strLine.rfind(" !!!: ", 0) == 0) return true;
  std::string tmp_strLower(fp_strLine);
  for (char& c : tmp_strLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tmp_strLower.find("warning") != std::string::npos;
}

struct SLogLine {
  int number = 0;
  std::string text;
};

// The problem lines of the log with their line numbers; false when there is
// no log to read.
bool ReadProblemLines(const char* fp_pszPath, std::vector<SLogLine>* fp_pLines,
                      bool* fp_pbComplete) {
  std::ifstream tmp_File(fp_pszPath, std::ios::binary);
  if (!tmp_File) return false;
  std::string tmp_strLine;
  int tmp_iNumber = 0;
  *fp_pbComplete = false;
  while (std::getline(tmp_File, tmp_strLine)) {
    ++tmp_iNumber;
    if (!tmp_strLine.empty() && tmp_strLine.back() == '\r') tmp_strLine.pop_back();
    if (tmp_strLine == "--==: End of log.") *fp_pbComplete = true;
    if (IsProblemLine(tmp_strLine)) fp_pLines->push_back({tmp_iNumber, tmp_strLine});
  }
  return true;
}

// }====

// {==== Summary ===============================================================

// The standard type IDs in the order the engine registers them, then the
// GUI's; any other type ID follows in name order.
const char* const kTypeOrder[] = {"TEXTURE", "TECHNIQUE",   "FONT",        "SOUND",
                                  "MUSIC",   "PLAYLIST",    "SCRIPT",      "XMLDATA",
                                  "GUIDATA", "GUIENUMDATA", "GUISTYLEDATA"};

void PrintCatalogue() {
  const char* tmp_pszMode = s_iResMode == RES_MODE_XML   ? "XML mode"
                            : s_iResMode == RES_MODE_PAK ? "PAK mode"
                                                         : "no data";
  std::printf("resources (%s):\n", tmp_pszMode);
  std::map<std::string, int> tmp_mRest = s_mCatalogue;
  for (const char* tmp_pszType : kTypeOrder) {
    const auto tmp_it = tmp_mRest.find(tmp_pszType);
    if (tmp_it == tmp_mRest.end()) continue;
    std::printf("  %-14s %5d\n", tmp_it->first.c_str(), tmp_it->second);
    tmp_mRest.erase(tmp_it);
  }
  for (const auto& [type, count] : tmp_mRest) std::printf("  %-14s %5d\n", type.c_str(), count);
  std::printf("  %-14s %5d\n", "total", s_iCatalogued);
  if (s_Stage == EStage::kLoaded) {
    std::printf("loaded: %d of %d\n", s_iCatalogued, s_iCatalogued);
  } else if (s_Stage == EStage::kCatalogued) {
    std::printf("loaded: not all of %d (a fatal error stopped the check)\n", s_iCatalogued);
  } else {
    std::printf(
        "loaded: none (a fatal error stopped the check before the catalogue was complete)\n");
  }
}

// }====

// {==== Command line ==========================================================

const char* const kSynopsis =
    "usage: m2dcheck [--var NAME]... [DIR]\n"
    "       m2dcheck --api [FILE]\n"
    "       m2dcheck --help\n";

void PrintHelp() {
  std::printf(
      "%s"
      "\n"
      "Checks a game's data folder the way the engine loads it: enters DIR (default:\n"
      "the current folder), which holds the data folder DATA (any case), starts the\n"
      "engine headless with graphics, input, sound, scripts and the GUI, catalogues\n"
      "and loads every resource, shuts down, and reads back the log it wrote. It\n"
      "prints the resources per type ID, how many loaded and every warning or\n"
      "failure line of the log.\n"
      "\n"
      "Modes:\n"
      "  [DIR]           check DIR/DATA: XML mode (descriptors *.xml and loose files)\n"
      "                  or PAK mode (packs *.pak)\n"
      "  --api [FILE]    print the script API (every Lua function the engine and the\n"
      "                  GUI register: arguments, results, what it does) as Markdown;\n"
      "                  with FILE, replace the block between its script-api marker\n"
      "                  lines instead and keep the rest of FILE\n"
      "  --help, -h      print this help\n"
      "\n"
      "Options:\n"
      "  --var NAME      declare the XML variable NAME, as the game's code does, so\n"
      "                  that an XMLDATA attribute NAME is not reported as an unused\n"
      "                  variable; repeat it for each variable (Vantrel's own\n"
      "                  variables are always declared)\n"
      "  --              end of options: the next argument is DIR even if it begins\n"
      "                  with \"-\"\n"
      "\n"
      "Files, in DIR:\n"
      "  gamelog.txt     the engine's log of the check, written anew by every run\n"
      "  ehslog.txt      the crash record, appended to after a fatal error\n"
      "\n"
      "Environment:\n"
      "  M2D_HEADLESS    set to 1 by m2dcheck: no window, no GPU, no sound card\n"
      "  SDL_AUDIODRIVER the sound driver; m2dcheck sets \"dummy\" when it is unset\n"
      "  M2D_REPLAY, M2D_RECORD\n"
      "                  removed by m2dcheck: a check plays and records no session\n"
      "\n"
      "Exit status:\n"
      "  0  the check passed: DATA holds resources, all of them loaded, and the log\n"
      "     holds no warning or failure (--api: the reference was printed or written)\n"
      "  1  the check failed: no DATA folder, no resources, a fatal error, or a\n"
      "     warning or failure in the log (--api: FILE could not be read, has no\n"
      "     markers, or could not be written)\n"
      "  2  bad usage: an unknown option, a missing or extra argument, or a DIR that\n"
      "     cannot be entered\n",
      kSynopsis);
}

int UsageError(const std::string& fp_strProblem) {
  std::fprintf(stderr, "m2dcheck: %s\n%sTry \"m2dcheck --help\" for more.\n", fp_strProblem.c_str(),
               kSynopsis);
  return 2;
}

int RunAPI(int argc, char** argv) {
  // argv[1] is "--api".
  if (argc > 3) return UsageError(std::string("unexpected argument: ") + argv[3]);
  try {
    if (argc == 2) {
      std::fputs(m2dcheck::ScriptAPIMarkdown().c_str(), stdout);
      return 0;
    }
    bool tmp_bChanged = false;
    std::string tmp_strError;
    if (!m2dcheck::UpdateScriptAPIFile(argv[2], &tmp_bChanged, &tmp_strError)) {
      std::fprintf(stderr, "m2dcheck: %s\n", tmp_strError.c_str());
      return 1;
    }
    std::printf("m2dcheck: %s %s\n", argv[2], tmp_bChanged ? "updated" : "is up to date");
    return 0;
  } catch (const std::exception& e) {
    // A registration entry whose argument names do not fit its format.
    std::fprintf(stderr, "m2dcheck: the script API table is inconsistent: %s\n", e.what());
    return 1;
  }
}

// The variables given with --var: declared for the whole run, as the game's
// own are, and kept until the process ends.
std::vector<std::unique_ptr<CXMLVarFloat>> s_vExtraVars;

void DeclareVariable(const std::string& fp_strName) {
  const CXMLVar::XMLVarsMap* tmp_pMap = CXMLVar::GetXMLVarsMap();
  if (tmp_pMap != nullptr && tmp_pMap->find(fp_strName) != tmp_pMap->end()) return;
  s_vExtraVars.push_back(std::make_unique<CXMLVarFloat>(fp_strName.c_str()));
}

// }====

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintHelp();
      return 0;
    }
  }
  if (argc >= 2 && std::strcmp(argv[1], "--api") == 0) return RunAPI(argc, argv);

  const char* tmp_pszFolder = nullptr;
  std::vector<std::string> tmp_vVars;
  bool tmp_bOptions = true;
  for (int i = 1; i < argc; ++i) {
    const std::string tmp_strArg = argv[i];
    if (tmp_bOptions && tmp_strArg == "--") {
      tmp_bOptions = false;
    } else if (tmp_bOptions && (tmp_strArg == "--var" || tmp_strArg.rfind("--var=", 0) == 0)) {
      std::string tmp_strName;
      if (tmp_strArg == "--var") {
        if (i + 1 >= argc) return UsageError("--var needs a variable name");
        tmp_strName = argv[++i];
      } else {
        tmp_strName = tmp_strArg.substr(6);
      }
      if (tmp_strName.empty()) return UsageError("--var needs a variable name");
      tmp_vVars.push_back(tmp_strName);
    } else if (tmp_bOptions && tmp_strArg.size() > 1 && tmp_strArg[0] == '-') {
      // A folder whose name starts with "-" is given after "--" or as "./-name".
      return UsageError("unknown option: " + tmp_strArg);
    } else if (tmp_pszFolder != nullptr) {
      return UsageError("more than one folder: " + tmp_strArg);
    } else {
      tmp_pszFolder = argv[i];
    }
  }
  if (tmp_pszFolder == nullptr) tmp_pszFolder = ".";
  if (::chdir(tmp_pszFolder) != 0) {
    std::fprintf(stderr, "m2dcheck: cannot enter folder %s\n", tmp_pszFolder);
    return 2;
  }
  for (const std::string& tmp_strName : tmp_vVars) DeclareVariable(tmp_strName);
  std::error_code tmp_Error;
  const std::string tmp_strFolder = std::filesystem::current_path(tmp_Error).string();
  const std::string tmp_strLog = tmp_strFolder + "/gamelog.txt";
  // The engine finds its data folder in any case; so does this check.
  const bool tmp_bHasData = std::filesystem::is_directory(os::ResolvePath("./DATA"), tmp_Error);

  // The checker never opens a window or a sound card; SDL's dummy audio
  // driver still decodes everything.
  ::setenv("M2D_HEADLESS", "1", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::unsetenv("M2D_REPLAY");
  ::unsetenv("M2D_RECORD");
  const bool tmp_bFatal = M2D_RunProtected(os::GetModuleHandle(), &CheckMain);

  std::vector<std::string> tmp_vProblems;
  if (!tmp_bHasData)
    tmp_vProblems.push_back("no DATA folder in " + tmp_strFolder);
  else if (s_Stage != EStage::kNotStarted && s_iCatalogued == 0)
    tmp_vProblems.push_back("the DATA folder holds no catalogued resource");
  if (tmp_bFatal) tmp_vProblems.push_back("a fatal error stopped the check");
  std::vector<SLogLine> tmp_vLines;
  bool tmp_bComplete = false;
  if (!ReadProblemLines("gamelog.txt", &tmp_vLines, &tmp_bComplete))
    tmp_vProblems.push_back("no log was written: " + tmp_strLog);
  else if (!tmp_bComplete)
    tmp_vProblems.push_back("the log does not end with the engine's footer: " + tmp_strLog);

  std::printf("m2dcheck: %s\n", tmp_strFolder.c_str());
  PrintCatalogue();
  if (tmp_vLines.empty()) {
    std::printf("warnings in the log: none\n");
  } else {
    std::printf("warnings in the log: %zu\n", tmp_vLines.size());
    for (const SLogLine& tmp_rLine : tmp_vLines)
      std::printf("  gamelog.txt:%d:%s\n", tmp_rLine.number, tmp_rLine.text.c_str());
  }
  for (const std::string& tmp_strProblem : tmp_vProblems)
    std::printf("problem: %s\n", tmp_strProblem.c_str());

  if (tmp_vProblems.empty() && tmp_vLines.empty()) {
    std::printf("result: OK, all %d resources loaded\n", s_iCatalogued);
    return 0;
  }
  std::printf("result: FAILED, see the log %s\n", tmp_strLog.c_str());
  return 1;
}
