// The fuzz targets' shared harness: working directory, DATA folder, engine
// sessions and the finding rule (see fuzz_common.h).
#include "fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Platform/audio/audio_manual.h"
#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "m2dgui_cmorvanegui.h"
#include "mrv_window.h"

namespace m2dfuzz {

namespace {

// Prints the exception's text and code to stderr and then aborts, so the fuzzer records the input
// as a crash instead of an ordinary rejection.
void Finding(const CEHSException& e) {
  std::fprintf(stderr, "m2dfuzz: a fault became the engine's exception: %s (code 0x%08X)\n",
               e.description.c_str(), static_cast<unsigned>(e.code));
  std::abort();
}

// Builds an 18-byte header followed by fp_iSize × fp_iSize texels of four 0xFF bytes each. Width
// and height are each stored in one byte, so sizes above 255 wrap. SolidTGA(4) gives 18 + 64 = 82
// bytes.
std::string SolidTGA(int fp_iSize) {
  std::string tmp_str(18, '\0');
  tmp_str[2] = 2;
  tmp_str[12] = static_cast<char>(fp_iSize);
  tmp_str[14] = static_cast<char>(fp_iSize);
  tmp_str[16] = 32;
  tmp_str[17] = 0x28;
  tmp_str.append(static_cast<size_t>(fp_iSize * fp_iSize * 4), '\xFF');
  return tmp_str;
}

// TEQ_FUZZ in this pack is the technique that FontDesc names, and TP_FUZZ in ContextResources is
// the pack's own ID.
const char* const kTechPack =
    "<techniquespack>\n"
    "  <t id=\"TEQ_FUZZ\" tag=\"1\" alphablending=\"ON\" absrc=\"SRCALPHA\" abdest=\"INVSRCALPHA\"\n"
    "     s0_colorop=\"MODULATE\" s0_colorarg1=\"TEXTURE\" s0_colorarg2=\"DIFFUSE\"\n"
    "     s0_alphaop=\"MODULATE\" s0_alphaarg1=\"TEXTURE\" s0_alphaarg2=\"DIFFUSE\"\n"
    "     s1_colorop=\"DISABLE\" s1_alphaop=\"DISABLE\" dynlightmode=\"DISABLED\"/>\n"
    "</techniquespack>\n";

std::string FontDesc() {
  std::ostringstream s;
  s << "<fontdesc id=\"FNT_FUZZ\" textureid=\"TEX_FUZZ\" techniqueid=\"TEQ_FUZZ\" "
       "techpackid=\"TP_FUZZ\" cellsize=\"1\" tag=\"1\"";
  // Writes one cs attribute for each character code from 0 to 255, every one 0.5.
  for (int i = 0; i < 256; ++i) s << " cs" << i << "=\"0.5\"";
  s << "/>\n";
  return s.str();
}

}  // namespace

// Runs once per process. It makes a fresh temporary directory and moves into it, so the engine's
// ./DATA, its logs and the crash record land there; if either step fails, it aborts.
void Init() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  const char* tmp_pszBase = std::getenv("TMPDIR");
  std::string tmp_strTemplate =
      std::string(tmp_pszBase != nullptr && *tmp_pszBase != '\0' ? tmp_pszBase : "/tmp") +
      "/m2dfuzz.XXXXXX";
  if (::mkdtemp(tmp_strTemplate.data()) == nullptr || ::chdir(tmp_strTemplate.c_str()) != 0) {
    std::perror("m2dfuzz: temporary directory");
    std::abort();
  }
  ::setenv("M2D_HEADLESS", "1", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("M2D_RECORD");
  ::unsetenv("M2D_REPLAY");
  os::SelectBackendForTests(os::Backend::Headless);
  std::filesystem::create_directories("DATA");
}

// Only a CEHSException of type EHS_TYPE_WIN32 counts as a finding. Other engine exceptions and
// thrown C strings are swallowed as normal outcomes for bad data, and any other exception type
// propagates.
void Guard(const std::function<void()>& fp_fn) {
  try {
    fp_fn();
  } catch (const CEHSException& e) {
    if (e.type == EHS_TYPE_WIN32) Finding(e);
  } catch (const char*) {
  }
}

void WriteFile(const std::string& fp_strPath, const void* fp_pData, std::size_t fp_uSize) {
  std::FILE* tmp_pFile = std::fopen(fp_strPath.c_str(), "wb");
  // Aborts when the file can't be opened. A zero size still creates or truncates the file, leaving
  // it empty.
  if (tmp_pFile == nullptr) {
    std::perror(fp_strPath.c_str());
    std::abort();
  }
  if (fp_uSize > 0) std::fwrite(fp_pData, 1, fp_uSize, tmp_pFile);
  std::fclose(tmp_pFile);
}

void WriteFile(const std::string& fp_strPath, const std::string& fp_strBytes) {
  WriteFile(fp_strPath, fp_strBytes.data(), fp_strBytes.size());
}

// The descriptor is written only on the first call; later calls return at once and ignore their
// list.
void InitOnce(const std::vector<SRes>& fp_vRes) {
  static bool s_bReady = false;
  if (s_bReady) return;
  s_bReady = true;
  Init();
  WriteDescriptor(fp_vRes);
}

void WriteDescriptor(const std::vector<SRes>& fp_vRes) {
  std::error_code tmp_Error;
  // DATA is deleted first, so any file written there before this call is lost. Resource files must
  // be written after it.
  std::filesystem::remove_all("DATA", tmp_Error);
  std::filesystem::create_directories("DATA");
  std::string tmp_strXml = "<respack>\n";
  for (const SRes& r : fp_vRes) {
    tmp_strXml += "  <res id=\"" + r.id + "\" typeid=\"" + r.type + "\" filename=\"" + r.file +
                  "\" tag=\"" + std::to_string(r.tag) + "\" data1=\"" + std::to_string(r.data1) +
                  "\" data2=\"" + std::to_string(r.data2) + "\" data3=\"" +
                  std::to_string(r.data3) + "\"/>\n";
  }
  tmp_strXml += "</respack>\n";
  WriteFile("DATA/res.xml", tmp_strXml);
}

std::vector<SRes> ContextResources() {
  WriteFile("DATA/ctx_tech.tp", kTechPack);
  WriteFile("DATA/ctx_tex.tga", SolidTGA(4));
  WriteFile("DATA/ctx_font.fnt", FontDesc());
  // All three entries carry tag 1, so LoadResources(1) loads them together, and the font's
  // textureid, techniqueid and techpackid refer to these IDs.
  return {SRes{"TP_FUZZ", "TECHNIQUE", "ctx_tech.tp", 1, 0, 0, 0},
          SRes{"TEX_FUZZ", "TEXTURE", "ctx_tex.tga", 1, 4, 1, 0},
          SRes{"FNT_FUZZ", "FONT", "ctx_font.fnt", 1, 0, 0, 0}};
}

// fp_uParts picks the subsystems by bit, and a nonzero fp_iContextTag loads that tag's resources
// after start-up. The body runs only when every start-up step finished without a throw.
void RunSession(unsigned fp_uParts, int fp_iContextTag,
                const std::function<void(CMorvane*, CMorvaneGUI*)>& fp_fnBody) {
  std::unique_ptr<CMorvane> tmp_pEngine;
  std::unique_ptr<CMorvaneGUI> tmp_pGUI;
  bool tmp_bStarted = false;
  Guard([&] {
    // The recording device with textures of at most 256 texels a side: data
    // may ask for the largest texture the device allows, and scaling and
    // converting one of 1024 x 1024 with its mip levels takes longer than the
    // hang limit under the sanitizers and the coverage instrumentation. The
    // code paths are the same at any size.
    gfx::null::SAdapter tmp_Adapter = gfx::null::DefaultAdapter();
    tmp_Adapter.caps.MaxTextureWidth = 256;
    tmp_Adapter.caps.MaxTextureHeight = 256;
    gfx::null::SetProcessAdapter(tmp_Adapter);
    tmp_pEngine = std::make_unique<CMorvane>();
    tmp_pEngine->Start("Fuzz", "1");
    tmp_pEngine->RES_Init();
    if (fp_uParts & kGraphics) {
      tmp_pEngine->GFX_PreInit(800, 600);
      tmp_pEngine->GFX_Init(2, 0);
    }
    if (fp_uParts & kInput) tmp_pEngine->INP_Init();
    if (fp_uParts & kSound) {
      // Selects the manual audio device, whose output RenderAudio pulls through
      // AudioManual_Render.
      tmp_pEngine->sfxOutputDevice = audio::kAudioDeviceManual;
      tmp_pEngine->SFX_Init(44100);
    }
    if (fp_uParts & kScripts) tmp_pEngine->SCR_Init();
    if (fp_uParts & kGUI) tmp_pGUI = std::make_unique<CMorvaneGUI>();
    if (fp_iContextTag != 0) tmp_pEngine->LoadResources(fp_iContextTag);
    tmp_bStarted = true;
  });
  // Start-up reads the fuzzed DATA folder too (an empty resource file fails
  // it), so a failed start is an ordinary outcome; it is said once, since a
  // harness that never starts would fuzz nothing.
  static bool s_bSaid = false;
  if (!tmp_bStarted && !s_bSaid) {
    s_bSaid = true;
    std::fprintf(stderr, "m2dfuzz: an engine start-up failed (normal for some inputs)\n");
  }
  if (tmp_bStarted) Guard([&] { fp_fnBody(tmp_pEngine.get(), tmp_pGUI.get()); });
  // The GUI is destroyed before the engine, each in its own Guard, so a throw while tearing down
  // the GUI still lets the engine be destroyed.
  Guard([&] { tmp_pGUI.reset(); });
  Guard([&] { tmp_pEngine.reset(); });
  gfx::null::ResetProcessAdapter();
  // This process-wide flag is cleared so the next session starts from the same state.
  g_bAppActive = 0;
}

void RenderAudio(std::uint32_t fp_uFrames) {
  // The buffer holds two floats per frame: 512 frames need 1024 floats.
  std::vector<float> tmp_vOut(static_cast<size_t>(fp_uFrames) * 2);
  audio::AudioManual_Render(tmp_vOut.data(), fp_uFrames);
}

}  // namespace m2dfuzz
