// The real game drawn by the OpenGL device under SDL's offscreen driver: a
// replay deals a board, clears its first two tiles, rests the cursor on the
// third and presses F9; the screenshot shows every other tile in its band's
// colour with its number, the two cells empty and the cursor over the board.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pixels.h"
#include "replaykit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using replaykit::Board;
using replaykit::BoardDealer;
using replaykit::BoardGeometry;
using replaykit::Point;
using replaykit::ReplayWriter;
using m2dtest::Channel;
using m2dtest::Near;
using m2dtest::PackRGB;
using m2dtest::SPixels;

constexpr std::uint32_t kFrameMs = 20;
constexpr unsigned kSeed = 777;
using namespace replaykit::shipped;

// Where a tile is sampled for its colour, away from its number and its rim,
// and the box its number is drawn in (relative to the cell's corner).
constexpr Point kBodySpot{44, 74};
constexpr int kNumberLeft = 16, kNumberRight = 72, kNumberTop = 24, kNumberBottom = 66;
// Two-digit numbers start further left than one-digit ones reach.
constexpr int kSecondDigitLeft = 16, kSecondDigitRight = 28;
// The cursor's tip on the third tile: low on its left side, where the arrow
// covers neither the number nor the colour sample.
constexpr Point kCursorInCell{4, 60};

bool NearWhite(std::uint32_t c) { return Channel(c, 16) >= 200 && Channel(c, 8) >= 200 && Channel(c, 0) >= 200; }

// An image of the game's data as RGBA bytes, top row first.
struct SArt {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const { return &rgba[static_cast<size_t>((y * width + x) * 4)]; }
};

SArt ReadPNG(const std::string& fp_strPath) {
  SArt a;
  int n = 0;
  unsigned char* p = stbi_load(fp_strPath.c_str(), &a.width, &a.height, &n, 4);
  if (p == nullptr) return SArt{};
  a.rgba.assign(p, p + static_cast<size_t>(a.width * a.height * 4));
  stbi_image_free(p);
  return a;
}

// The value of a float attribute in the game's settings file ("name="v"").
float SettingOf(const std::string& fp_strText, const std::string& fp_strName) {
  const std::string tmp_strKey = fp_strName + "=\"";
  const size_t at = fp_strText.find(tmp_strKey);
  if (at == std::string::npos) return -1.0f;
  return std::strtof(fp_strText.c_str() + at + tmp_strKey.size(), nullptr);
}

int CountNearWhite(const SPixels& s, Point fp_Corner, int x0, int x1, int y0, int y1) {
  int tmp_iCount = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) tmp_iCount += NearWhite(s.At(fp_Corner.x + x, fp_Corner.y + y));
  return tmp_iCount;
}

// The settings' band colours and the tile art's grey where tiles are sampled.
struct SBandColours {
  std::map<int, std::vector<float>> bands;
  float shade = 0.0f;
};

SBandColours ReadBandColours(const std::string& fp_strData) {
  SBandColours c;
  const std::string tmp_strVars = m2dtest::ReadFile(fp_strData + "/vantrel.var");
  for (int b = 1; b <= 3; ++b)
    for (const char* ch : {"r", "g", "b"})
      c.bands[b].push_back(SettingOf(tmp_strVars, "color" + std::to_string(b) + ch));
  const SArt tile = ReadPNG(fp_strData + "/tile.png");
  if (tile.width == 0) return c;
  // The tile art's grey at the sample spot, averaged over the texels the
  // shrunk texture blends there.
  const float u = (static_cast<float>(kBodySpot.x) + 0.5f) / 88.0f * static_cast<float>(tile.width);
  const float v = (static_cast<float>(kBodySpot.y) + 0.5f) / 88.0f * static_cast<float>(tile.height);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) c.shade += tile.At(static_cast<int>(u) + dx, static_cast<int>(v) + dy)[0];
  c.shade /= 9.0f * 255.0f;
  return c;
}

// Every tile above fp_iCleared in its band's colour with its number drawn;
// the cleared ones show the dark board.
void ExpectTilesDrawn(const SPixels& shot, const Board& board, int fp_iCleared, const SBandColours& fp_Colours) {
  ASSERT_GT(fp_Colours.shade, 0.0f);
  for (int n = 1; n <= board.Count(); ++n) {
    SCOPED_TRACE("tile " + std::to_string(n));
    const Point c = kBoard.CellCorner(board.Where(n));
    const std::uint32_t tmp_Got = shot.At(c.x + kBodySpot.x, c.y + kBodySpot.y);
    const int tmp_iWhite = CountNearWhite(shot, c, kNumberLeft, kNumberRight, kNumberTop, kNumberBottom);
    if (n <= fp_iCleared) {
      // Cleared: the dark board shows through, nothing drawn on it.
      EXPECT_LT(std::max({Channel(tmp_Got, 16), Channel(tmp_Got, 8), Channel(tmp_Got, 0)}), 48);
      EXPECT_EQ(tmp_iWhite, 0);
      continue;
    }
    const int band = n <= 8 ? 1 : n <= 16 ? 2 : 3;
    const std::vector<float>& k = fp_Colours.bands.at(band);
    auto tmp_Level = [&](float fp_f) { return static_cast<int>(fp_f * fp_Colours.shade * 255.0f + 0.5f); };
    EXPECT_TRUE(Near(tmp_Got, PackRGB(tmp_Level(k[0]), tmp_Level(k[1]), tmp_Level(k[2])), 8)) << "band " << band;
    EXPECT_GE(tmp_iWhite, 40) << "no number drawn";
    const int tmp_iLeft = CountNearWhite(shot, c, kSecondDigitLeft, kSecondDigitRight, kNumberTop, kNumberBottom);
    if (n < 10)
      EXPECT_EQ(tmp_iLeft, 0) << "a one-digit number starts further right";
    else
      EXPECT_GT(tmp_iLeft, 0) << "a two-digit number starts further left";
  }
}

class GameGLTest : public m2dtest::TempDirTest {
 protected:
  // A fresh copy of the game's data in a folder of its own; returns the folder.
  std::string GameDir() {
    const std::string dir = Dir() + "/game";
    fs::create_directories(dir);
    fs::copy(M2D_GAME_DATA_DIR, dir + "/DATA", fs::copy_options::recursive);
    fs::remove(dir + "/DATA/vths.dat");
    return dir;
  }
  // Runs the game full screen on the OpenGL device under the offscreen driver.
  static m2dtest::ProcResult RunGame(const std::string& dir, const std::string& fp_strReplay) {
    return m2dtest::RunProcess({m2dtest::BuildPath("vantrel")}, dir,
                               {{"SDL_VIDEODRIVER", "offscreen"},
                                {"SDL_AUDIODRIVER", "dummy"},
                                {"M2D_HEADLESS", "\x01unset"},
                                {"M2D_RECORD", "\x01unset"},
                                {"M2D_REPLAY", fp_strReplay}},
                               150000);
  }
  static bool NoContext(const std::string& dir, const std::string& fp_strLog) {
    return !m2dtest::FileExists(dir + "/screenshot1.bmp") &&
           fp_strLog.find("Error desc: Cannot get videoadapter identifier") != std::string::npos;
  }
};

}  // namespace

TEST_F(GameGLTest, TheBoardIsDrawnInItsBandsWithNumbersAndTheCursorOnTop) {
  const std::string dir = GameDir();

  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);
  const Point tmp_Cursor{kBoard.CellCorner(board.Where(3)).x + kCursorInCell.x,
                         kBoard.CellCorner(board.Where(3)).y + kCursorInCell.y};
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(10);
  w.Click(kStart);
  w.Wait(2);
  w.Click(kBoard.CellCentre(board.Where(1)));
  w.Click(kBoard.CellCentre(board.Where(2)));
  w.MoveTo(tmp_Cursor);
  w.Wait(2);
  w.Screenshot();
  w.Wait(2);
  ASSERT_TRUE(w.Save(dir + "/shot.m2dreplay"));

  const m2dtest::ProcResult r = RunGame(dir, dir + "/shot.m2dreplay");
  ASSERT_FALSE(r.timedOut);
  const std::string tmp_strLog = m2dtest::ReadFile(dir + "/gamelog.txt");
  if (NoContext(dir, tmp_strLog))
    GTEST_SKIP() << "no OpenGL 3.3 context here: the device's adapter probe failed";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tmp_strLog.find(" !!!:"), std::string::npos) << tmp_strLog;
  const SPixels shot = m2dtest::ReadBMP(dir + "/screenshot1.bmp");
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 600);

  ExpectTilesDrawn(shot, board, 2, ReadBandColours(dir + "/DATA"));
  const SArt cursor = ReadPNG(dir + "/DATA/cursor.png");
  ASSERT_EQ(cursor.width, 32);
  ASSERT_EQ(cursor.height, 32);

  // The cursor over tile 3: its art's opaque white and dark outline texels
  // appear as they are, not covered by the tile drawn before it.
  int tmp_iWhiteSeen = 0, tmp_iInkSeen = 0, tmp_iWrong = 0;
  std::string tmp_strFirstWrong;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const unsigned char* t = cursor.At(x, y);
      if (t[3] != 255) continue;
      const bool tmp_bWhite = t[0] >= 240 && t[1] >= 240 && t[2] >= 240;
      const bool tmp_bInk = t[0] <= 48 && t[1] <= 48 && t[2] <= 48;
      if (!tmp_bWhite && !tmp_bInk) continue;
      (tmp_bWhite ? tmp_iWhiteSeen : tmp_iInkSeen) += 1;
      const ::testing::AssertionResult tmp_Near =
          Near(shot.At(tmp_Cursor.x + x, tmp_Cursor.y + y), PackRGB(t[0], t[1], t[2]), 8);
      if (!tmp_Near && tmp_iWrong++ == 0)
        tmp_strFirstWrong = "texel " + std::to_string(x) + "," + std::to_string(y) + ": " + tmp_Near.message();
    }
  EXPECT_GE(tmp_iWhiteSeen, 20);
  EXPECT_GE(tmp_iInkSeen, 10);
  EXPECT_EQ(tmp_iWrong, 0) << "cursor pixels not as drawn, first " << tmp_strFirstWrong;
}

// Minimising the full-screen game loses the device: while minimised the game
// waits, and once restored the engine resets the device, which keeps the
// managed textures; the board is drawn again as before, and the game goes on
// to take its clicks.
TEST_F(GameGLTest, ADeviceLostOnMinimiseIsResetAndTheBoardDrawnAgain) {
  const std::string dir = GameDir();
  BoardDealer dealer(kSeed);
  const Board board = dealer.Deal(kSize, kSize);
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(10);
  w.Click(kStart);
  w.Wait(2);
  w.Click(kBoard.CellCentre(board.Where(1)));
  w.Wait(2);
  w.Minimize();
  w.Wait(10);
  w.Restore();
  w.Wait(5);
  // Input goes on after the reset: the next tile is taken.
  w.Click(kBoard.CellCentre(board.Where(2)));
  w.MoveTo({kStart.x, 560});  // off the board
  w.Wait(2);
  w.Screenshot();
  w.Wait(2);
  ASSERT_TRUE(w.Save(dir + "/lost.m2dreplay"));

  const m2dtest::ProcResult r = RunGame(dir, dir + "/lost.m2dreplay");
  ASSERT_FALSE(r.timedOut);
  const std::string tmp_strLog = m2dtest::ReadFile(dir + "/gamelog.txt");
  if (NoContext(dir, tmp_strLog))
    GTEST_SKIP() << "no OpenGL 3.3 context here: the device's adapter probe failed";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tmp_strLog.find(" !!!:"), std::string::npos) << tmp_strLog;
  // The reset ran once and succeeded.
  const size_t tmp_uReset = tmp_strLog.find("D3DDevice is lost. Trying to reset...");
  ASSERT_NE(tmp_uReset, std::string::npos) << tmp_strLog;
  EXPECT_EQ(tmp_strLog.find("D3DDevice is lost. Trying to reset...", tmp_uReset + 1), std::string::npos);
  const size_t tmp_uNext = tmp_strLog.find('\n', tmp_uReset);
  ASSERT_NE(tmp_uNext, std::string::npos);
  EXPECT_NE(tmp_strLog.substr(tmp_uNext, 200).find("Done."), std::string::npos) << tmp_strLog.substr(tmp_uReset, 300);

  const SPixels shot = m2dtest::ReadBMP(dir + "/screenshot1.bmp");
  ASSERT_EQ(shot.width, 800);
  ASSERT_EQ(shot.height, 600);
  ExpectTilesDrawn(shot, board, 2, ReadBandColours(dir + "/DATA"));
}
