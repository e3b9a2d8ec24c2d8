// The best result file ".\data\vths.dat" and its display on the main screen.
// The file is the name's bytes, a zero byte and the time as a little-endian
// IEEE-754 single; there is no header. It is re-read before every board.
#include "highscore.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Platform/os/os.h"
#include "cmorvane.h"
#include "gameinit_routine.h"
#include "m2dgui_cmorvanegui.h"

static constexpr int kM2DFileID = 1020;

std::string bestName;
float bestTime = 0.0f;

namespace {

const char* const kBestResultPath = ".\\data\\vths.dat";

// Closes the file however the reading ends.
struct SFileCloser {
  std::FILE* pFile;
  ~SFileCloser() {
    if (pFile != nullptr) std::fclose(pFile);
  }
};

float FloatFromLittleEndian(const unsigned char* fp_pBytes) {
  const std::uint32_t tmp_uBits = static_cast<std::uint32_t>(fp_pBytes[0]) |
                                  static_cast<std::uint32_t>(fp_pBytes[1]) << 8 |
                                  static_cast<std::uint32_t>(fp_pBytes[2]) << 16 |
                                  static_cast<std::uint32_t>(fp_pBytes[3]) << 24;
  float tmp_fValue = 0.0f;
  std::memcpy(&tmp_fValue, &tmp_uBits, sizeof(tmp_fValue));
  return tmp_fValue;
}

void FloatToLittleEndian(float fp_fValue, unsigned char* fp_pBytes) {
  std::uint32_t tmp_uBits = 0;
  std::memcpy(&tmp_uBits, &fp_fValue, sizeof(tmp_uBits));
  for (int i = 0; i < 4; ++i) fp_pBytes[i] = static_cast<unsigned char>(tmp_uBits >> (8 * i));
}

}  // namespace

bool LoadFile() {
  M2D_CHECKPOINT;
  CMorvane::LogAddLine("Loading highscore data...");
  if (!os::FileExists(kBestResultPath)) {
    bestName = "Unknown";
    bestTime = 100000.0f;
    return false;
  }
  const std::string tmp_strPath = os::ResolvePath(kBestResultPath);
  // Only a regular file holds a best result; a folder of that name cannot be
  // read as one.
  struct stat tmp_Stat {};
  SFileCloser tmp_File{nullptr};
  if (::stat(tmp_strPath.c_str(), &tmp_Stat) == 0 && S_ISREG(tmp_Stat.st_mode))
    tmp_File.pFile = std::fopen(tmp_strPath.c_str(), "rb");
  if (tmp_File.pFile == nullptr) M2D_THROW(EHS_TYPE_GAME, 0, "Can't open file vths.dat!");

  // The name ends at the first zero byte; a file that ends before it holds
  // no valid name.
  std::string tmp_strName;
  bool tmp_bTerminated = false;
  for (int c = std::fgetc(tmp_File.pFile); c != EOF; c = std::fgetc(tmp_File.pFile)) {
    if (c == 0) {
      tmp_bTerminated = true;
      break;
    }
    tmp_strName.push_back(static_cast<char>(c));
  }
  if (tmp_strName.empty() || !tmp_bTerminated)
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in LoadFile: Invalid player name!");
  bestName = tmp_strName;

  // Four bytes of time; fewer is as invalid as a time not above 0 (NaN
  // included).
  unsigned char tmp_aBytes[4] = {0, 0, 0, 0};
  const std::size_t tmp_uRead = std::fread(tmp_aBytes, 1, sizeof(tmp_aBytes), tmp_File.pFile);
  const float tmp_fTime = FloatFromLittleEndian(tmp_aBytes);
  if (tmp_uRead != sizeof(tmp_aBytes) || !(tmp_fTime > 0.0f))
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in LoadFile: Invalid count time!");
  bestTime = tmp_fTime;
  return true;
}

void SaveFile() {
  M2D_CHECKPOINT;
  // The new result goes to a temporary file that replaces the old one only
  // once it is complete, so a failed or interrupted write never costs the
  // best result already kept.
  const std::string tmp_strPath = os::ResolvePath(kBestResultPath);
  const std::string tmp_strTemp = tmp_strPath + ".new";
  std::FILE* tmp_pFile = std::fopen(tmp_strTemp.c_str(), "wb");
  if (tmp_pFile == nullptr) M2D_THROW(EHS_TYPE_GAME, 0, "Can't writing file vths.dat!");
  unsigned char tmp_aTime[4];
  FloatToLittleEndian(bestTime, tmp_aTime);
  bool tmp_bOk = std::fwrite(bestName.data(), 1, bestName.size(), tmp_pFile) == bestName.size();
  tmp_bOk = tmp_bOk && std::fputc(0, tmp_pFile) == 0;
  tmp_bOk = tmp_bOk && std::fwrite(tmp_aTime, 1, sizeof(tmp_aTime), tmp_pFile) == sizeof(tmp_aTime);
  tmp_bOk = std::fclose(tmp_pFile) == 0 && tmp_bOk;
  tmp_bOk = tmp_bOk && std::rename(tmp_strTemp.c_str(), tmp_strPath.c_str()) == 0;
  if (!tmp_bOk) {
    std::remove(tmp_strTemp.c_str());
    M2D_THROW(EHS_TYPE_GAME, 0, "Can't writing file vths.dat!");
  }
}

void UpdateBestResultDisplay() {
  M2D_CHECKPOINT;
  if (!LoadFile()) {
    g_pGUI->ExecuteElementCommand("TILE_MW_BESTRESULT", GUICMD_HIDE);
    return;
  }
  g_pGUI->ExecuteElementCommand("TILE_MW_BESTRESULT", GUICMD_SHOW);
  g_pGUI->SetElementParam("L_MW_BESTRESULT_NAME", GUIPARAM_TEXT, CGUIValue(bestName));
  g_pGUI->SetElementParam("L_MW_BESTRESULT_TIME", GUIPARAM_TEXT, CGUIValue(FormatTime(bestTime)));
}
