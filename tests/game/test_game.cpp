// The game's code driven in-process on the headless engine: the clock's
// rounding and its text, the deal with its colour bands, the tile's and the
// board array's checks, the choice of display mode and the device it starts,
// start-up errors, and the best-result file with its display.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "cgame_element.h"
#include "cmorvane.h"
#include "gameinit_routine.h"
#include "highscore.h"
#include "m2dgui_cmorvanegui.h"
#include "test_support.h"

// The non-throwing allocation fails for objects of one size while a test
// asks for it (0: never); every other allocation goes to the usual operator.
namespace {
std::atomic<std::size_t> g_uFailNothrowSize{0};
}  // namespace
void* operator new(std::size_t fp_uSize, const std::nothrow_t&) noexcept {
  if (fp_uSize != 0 && fp_uSize == g_uFailNothrowSize.load()) return nullptr;
  try {
    return ::operator new(fp_uSize);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using m2dtest::ReadFile;
using m2dtest::ReadLines;
using m2dtest::WriteFile;

// The little-endian bytes of a float, as the best-result file holds them.
std::string FloatBytes(float fp_fValue) {
  std::uint32_t tmp_uBits = 0;
  std::memcpy(&tmp_uBits, &fp_fValue, sizeof(tmp_uBits));
  std::string tmp_str;
  for (int i = 0; i < 4; ++i) tmp_str.push_back(static_cast<char>((tmp_uBits >> (8 * i)) & 0xFF));
  return tmp_str;
}

std::string BestFile(const std::string& fp_strName, float fp_fTime) {
  return fp_strName + std::string(1, '\0') + FloatBytes(fp_fTime);
}

// The log lines written since fp_uFrom lines were there.
std::vector<std::string> LogSince(size_t fp_uFrom) {
  const std::vector<std::string> tmp_v = ReadLines("gamelog.txt");
  if (fp_uFrom >= tmp_v.size()) return {};
  return {tmp_v.begin() + static_cast<long>(fp_uFrom), tmp_v.end()};
}

// What fp_fn threw: a CEHSException as "type code description", a plain C
// string as "plain: text", anything else or nothing as such.
template <typename F>
std::string Thrown(F fp_fn) {
  try {
    fp_fn();
  } catch (const CEHSException& e) {
    return std::to_string(e.type) + " " + std::to_string(e.code) + " " + e.description;
  } catch (const char* s) {
    return std::string("plain: ") + s;
  } catch (...) {
    return "something else";
  }
  return "nothing";
}

// An engine on the headless stand-ins and, when asked, the graphics
// (recording device), input, scripts and the GUI manager the game's code
// talks to, with just the elements a test names.
class GameTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    m2dtest::TempDirTest::SetUp();
    ::setenv("M2D_HEADLESS", "1", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("M2D_REPLAY");
    ::unsetenv("M2D_RECORD");
    os::SelectBackendForTests(os::Backend::Headless);
    gfx::null::ResetProcessAdapter();
    ResetGameInitForTests();
    WriteFile("DATA/.keep", "");
  }

  void TearDown() override {
    if (g_pGUI != nullptr) ClearBoard();
    g_pGUI = nullptr;
    gui.reset();
    g_pM2D = nullptr;
    engine.reset();
    gfx::null::ResetProcessAdapter();
    g_bAppActive = 0;
    m2dtest::TempDirTest::TearDown();
  }

  void StartEngine() {
    engine = std::make_unique<CMorvane>();
    engine->Start("Game test", "1");
    g_pM2D = engine.get();
  }

  // The engine through its scripts, then the GUI manager with the elements
  // given as {class, ID, parent ID}.
  void StartGUI(const std::vector<std::vector<const char*>>& fp_vElements) {
    StartEngine();
    engine->RES_Init();
    engine->GFX_PreInit(800, 600);
    engine->GFX_Init(2, 0);
    engine->INP_Init();
    engine->SCR_Init();
    gui = std::make_unique<CMorvaneGUI>();
    g_pGUI = gui.get();
    for (const auto& e : fp_vElements) ASSERT_GE(gui->AddNewElement(e[0], e[1], e[2]), 0) << e[1];
  }

  bool Visible(const char* fp_pszElement) {
    return gui->GetElementParam(fp_pszElement, GUIPARAM_VISIBLE).GetBool();
  }
  std::string Text(const char* fp_pszElement) {
    return gui->GetElementParam(fp_pszElement, GUIPARAM_TEXT).GetString();
  }

  std::unique_ptr<CMorvane> engine;
  std::unique_ptr<CMorvaneGUI> gui;
};

// {==== The clock ============================================================

TEST(GameClock, RoundTimeKeepsWholeMillisecondsAndNeverEndsInZero) {
  const struct {
    float in, out;
  } cases[] = {
      {0.25f, 0.251f},    {12.3456f, 12.345f}, {0.0f, 0.001f},    {0.01f, 0.009f},
      {0.0095f, 0.009f},  {0.5f, 0.501f},      {1.2345f, 1.234f}, {1.0f, 1.001f},
      {0.0019f, 0.001f},  {0.123f, 0.123f},    {59.99f, 59.991f}, {0.0009f, 0.001f},
      {100.0f, 100.001f},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundTime(c.in), c.out) << "RoundTime(" << c.in << ")";
}

TEST(GameClock, RoundTimeOfValuesOutsideAnyClockStillGivesANumber) {
  const float inputs[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  for (float f : inputs) {
    const float r = RoundTime(f);
    EXPECT_TRUE(std::isfinite(r)) << "RoundTime(" << f << ") = " << r;
    EXPECT_FALSE(FormatTime(r).empty());
  }
  EXPECT_GT(RoundTime(std::numeric_limits<float>::infinity()), 1e15f);
}

TEST(GameClock, FormatTimeWritesWhatAStreamWrites) {
  const struct {
    float in;
    const char* out;
  } cases[] = {
      {12.341f, "12.341"},   {1234.567f, "1234.57"}, {1e7f, "1e+07"},     {1e-5f, "1e-05"},
      {0.0f, "0"},           {0.001f, "0.001"},      {0.5f, "0.5"},       {100000.0f, "100000"},
      {999999.0f, "999999"}, {1e6f, "1e+06"},        {0.0001f, "0.0001"}, {59.991f, "59.991"},
      {-2.5f, "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTime(c.in), c.out);

  // Every clock reading of the first ten minutes, against the stream itself.
  for (int ms = 0; ms < 600000; ms += 997) {
    const float t = RoundTime(static_cast<float>(ms) * 0.001f);
    std::ostringstream s;
    s << t;
    ASSERT_EQ(FormatTime(t), s.str()) << ms << " ms";
  }
}

// }====

// {==== The deal ==============================================================

TEST_F(GameTest, SetupBoardDealsEveryNumberOnceInItsBandWhereTheSeedPutsIt) {
  StartGUI({{"tile", "TILE_MW_TIME", "DESKTOP"}});
  // Cells that are not square, so a swapped width and height shows.
  boardX = 48.0f;
  boardY = 80.0f;
  cellWidth = 40.0f;
  cellHeight = 30.0f;
  const struct {
    int sizeX, sizeY;
    int lastOfBand1, lastOfBand2;  // types: 1 up to the first, 2 up to the second, then 3
  } cases[] = {
      {1, 1, 0, 0}, {3, 1, 1, 2}, {1, 3, 1, 2}, {5, 5, 8, 16}, {10, 10, 33, 66}, {4, 7, 9, 18},
  };
  unsigned seed = 12345;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sizeX) + "x" + std::to_string(c.sizeY));
    CXMLVar::AssignValue("sizex", std::to_string(c.sizeX).c_str());
    CXMLVar::AssignValue("sizey", std::to_string(c.sizeY).c_str());
    gui->SetElementParam("TILE_MW_TIME", GUIPARAM_VISIBLE, CGUIValue(false));
    // Left-overs of a finished game that the deal has to reset.
    nextNumber = 9;
    elapsedTime = 7.5f;
    gameState = GAMESTATE_IDLE;

    std::srand(++seed);
    SetupBoard();

    // Where the two draws per attempt put each number.
    const int n = c.sizeX * c.sizeY;
    std::vector<int> expected(static_cast<size_t>(n), 0);
    std::srand(seed);
    for (int number = 1; number <= n; ++number) {
      int i = 0, j = 0;
      do {
        i = std::rand() % c.sizeX;
        j = std::rand() % c.sizeY;
      } while (expected[static_cast<size_t>(i * c.sizeY + j)] != 0);
      expected[static_cast<size_t>(i * c.sizeY + j)] = number;
    }

    std::vector<int> seen(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < c.sizeX; ++i) {
      for (int j = 0; j < c.sizeY; ++j) {
        const CGameElement* t = board.At(i, j);
        ASSERT_NE(t, nullptr) << "cell " << i << "," << j;
        ASSERT_GE(t->number, 1);
        ASSERT_LE(t->number, n);
        ++seen[static_cast<size_t>(t->number)];
        EXPECT_EQ(t->number, expected[static_cast<size_t>(i * c.sizeY + j)]) << i << "," << j;
        const int band = t->number <= c.lastOfBand1 ? 1 : t->number <= c.lastOfBand2 ? 2 : 3;
        EXPECT_EQ(t->type, band) << "number " << t->number;
        EXPECT_EQ(t->x, 48.0f + 40.0f * static_cast<float>(i));
        EXPECT_EQ(t->y, 80.0f + 30.0f * static_cast<float>(j));
        EXPECT_EQ(t->state, GAMEELEMENT_INPLAY);
      }
    }
    for (int number = 1; number <= n; ++number)
      EXPECT_EQ(seen[static_cast<size_t>(number)], 1) << "number " << number;
    // The array is exactly the board: one step outside reads nothing.
    EXPECT_EQ(board.At(c.sizeX, 0), nullptr);
    EXPECT_EQ(board.At(0, c.sizeY), nullptr);
    EXPECT_EQ(board.At(-1, 0), nullptr);

    EXPECT_EQ(totalCount, n);
    EXPECT_EQ(nextNumber, 1);
    EXPECT_EQ(elapsedTime, 0.0f);
    EXPECT_EQ(gameState, GAMESTATE_PLAYING);
    EXPECT_EQ(boardActive, 1);
    EXPECT_TRUE(Visible("TILE_MW_TIME"));

    ClearBoard();
    for (int i = 0; i < c.sizeX; ++i)
      for (int j = 0; j < c.sizeY; ++j) EXPECT_EQ(board.At(i, j), nullptr);
  }
}

// A tile is refused when its corner lies above or left of the board, its
// number is outside the board's count or its type is not a band, in that
// order of checks; one whose type went bad later cannot be drawn.
TEST_F(GameTest, TilesOutsideTheBoardsRulesAreRefused) {
  StartEngine();
  CXMLVar::AssignValue("sizex", "3");
  CXMLVar::AssignValue("sizey", "2");
  boardX = 48.0f;
  boardY = 80.0f;
  const std::string kCoords = "2 0 Error in CGameElement::CGameElement: invalid element coords!";
  const std::string kNumber = "2 0 Error in CGameElement::CGameElement: invalid element number!";
  const std::string kType = "2 0 Error in CGameElement::CGameElement: invalid element type!";
  const struct {
    float x, y;
    std::int32_t number, type;
    std::string error;  // "" for a tile that is made
  } cases[] = {
      {48.0f, 80.0f, 1, 1, ""},          {224.0f, 168.0f, 6, 3, ""},
      {47.5f, 80.0f, 1, 1, kCoords},     {48.0f, 79.5f, 1, 1, kCoords},
      {47.0f, 79.0f, 0, 0, kCoords},     {48.0f, 80.0f, 0, 1, kNumber},
      {48.0f, 80.0f, 7, 2, kNumber},     {48.0f, 80.0f, -1, 0, kNumber},
      {48.0f, 80.0f, 2, 0, kType},       {48.0f, 80.0f, 2, 4, kType},
      {48.0f, 80.0f, 2, -1, kType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " number " +
                 std::to_string(c.number) + " type " + std::to_string(c.type));
    std::unique_ptr<CGameElement> tile;
    EXPECT_EQ(Thrown([&] { tile = std::make_unique<CGameElement>(c.x, c.y, c.number, c.type); }),
              c.error.empty() ? "nothing" : c.error);
    if (!c.error.empty()) continue;
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->x, c.x);
    EXPECT_EQ(tile->y, c.y);
    EXPECT_EQ(tile->number, c.number);
    EXPECT_EQ(tile->type, c.type);
    EXPECT_EQ(tile->state, GAMEELEMENT_INPLAY);
    for (std::int32_t bad : {0, 4, -7}) {
      tile->type = bad;
      EXPECT_EQ(Thrown([&] { tile->Redraw(); }),
                "2 0 Error in CGameElement::Redraw: invalid element type!")
          << "type " << bad;
    }
  }
}

// The board array before it is allocated throws its plain text, whether it
// never was or was released; once allocated, a write outside it is lost: no
// cell changes and the next read there gives the empty value again.
TEST_F(GameTest, TheBoardArrayRefusesAccessBeforeAllocationAndLosesWritesOutside) {
  const std::string kPlain = "plain: Error in T2DSafeArray<T, tOutOfBoundsValue>::At";
  TBoard never;
  EXPECT_EQ(Thrown([&] { never.At(0, 0); }), kPlain);
  never.Allocate(0, 5);
  EXPECT_EQ(Thrown([&] { never.At(0, 0); }), kPlain);
  board.Release();
  EXPECT_EQ(Thrown([&] { board.At(1, 1); }), kPlain);

  StartGUI({{"tile", "TILE_MW_TIME", "DESKTOP"}});
  CXMLVar::AssignValue("sizex", "3");
  CXMLVar::AssignValue("sizey", "2");
  boardX = 48.0f;
  boardY = 80.0f;
  cellWidth = 88.0f;
  cellHeight = 88.0f;
  std::srand(99);
  SetupBoard();
  CGameElement* cells[3][2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) cells[i][j] = board.At(i, j);

  CGameElement stray(48.0f, 80.0f, 1, 1);
  const struct {
    std::int32_t i, j;
  } outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {3, 2}, {INT32_MAX, INT32_MIN}, {-1, -1}};
  for (const auto& o : outside) {
    SCOPED_TRACE(std::to_string(o.i) + "," + std::to_string(o.j));
    board.At(o.i, o.j) = &stray;
    EXPECT_EQ(board.At(o.i, o.j), nullptr);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 2; ++j) EXPECT_EQ(board.At(i, j), cells[i][j]) << i << "," << j;
  }
  EXPECT_EQ(board.GetDim1(), 3);
  EXPECT_EQ(board.GetDim2(), 2);
}

// }====

// {==== Display modes =========================================================

// An adapter on a 1024x768 32-bit desktop offering 800x600 in the given
// formats only.
gfx::null::SAdapter AdapterWith(const std::vector<gfx::D3DFORMAT>& fp_vFormats) {
  gfx::null::SAdapter tmp_Adapter = gfx::null::DefaultAdapter();
  tmp_Adapter.modes.clear();
  for (gfx::D3DFORMAT f : fp_vFormats)
    tmp_Adapter.modes.push_back(gfx::D3DDISPLAYMODE{800, 600, 60, f});
  tmp_Adapter.modes.push_back(gfx::D3DDISPLAYMODE{1024, 768, 60, gfx::D3DFMT_X8R8G8B8});
  return tmp_Adapter;
}

TEST_F(GameTest, CheckVideoModesTakesThe32BitModeWhenThereIsOne) {
  // In this order the choice changes every time, so a mode that was merely
  // left over from the case before shows. The game's start-up then makes its
  // full-screen device in the chosen mode's format.
  const struct {
    const char* what;
    std::vector<gfx::D3DFORMAT> formats;
    int mode;
    gfx::D3DFORMAT started;
  } cases[] = {
      {"16 and 32 bits", {gfx::D3DFMT_R5G6B5, gfx::D3DFMT_X8R8G8B8}, 2, gfx::D3DFMT_X8R8G8B8},
      {"16 bits only", {gfx::D3DFMT_R5G6B5}, 1, gfx::D3DFMT_R5G6B5},
      {"32 bits only", {gfx::D3DFMT_X8R8G8B8}, 2, gfx::D3DFMT_X8R8G8B8},
      {"15 bits only", {gfx::D3DFMT_X1R5G5B5}, 1, gfx::D3DFMT_X1R5G5B5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gfx::null::SetProcessAdapter(AdapterWith(c.formats));
    StartEngine();
    engine->RES_Init();
    CheckVideoModes();
    EXPECT_EQ(GetDisplayMode(), c.mode);
    EXPECT_FALSE(IsQuitRequested());
    InitEngineAndGUI();
    const gfx::null::CNullDevice* device = gfx::null::AsNullDevice(engine->pD3DDevice);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->PresentParams().BackBufferFormat, c.started);
    EXPECT_EQ(device->PresentParams().BackBufferWidth, 800u);
    EXPECT_EQ(device->PresentParams().BackBufferHeight, 600u);
    EXPECT_FALSE(device->PresentParams().Windowed);
    delete g_pGUI;
    g_pGUI = nullptr;
    g_pM2D = nullptr;
    engine.reset();
  }
}

// Two start-up errors of the game's own: no engine to start the resources
// with, and no memory for the GUI manager.
TEST_F(GameTest, StartUpWithoutAnEngineOrAGUIManagerEndsInTheEnginesError) {
  g_pM2D = nullptr;
  EXPECT_EQ(Thrown([] { GameMain(nullptr); }),
            "1 0 Error in Engine_InitResourcesSubsystem: pM2D == NULL!");
  EXPECT_EQ(g_pGUI, nullptr);

  StartEngine();
  engine->RES_Init();
  CheckVideoModes();
  g_uFailNothrowSize = sizeof(CMorvaneGUI);
  const std::string thrown = Thrown([] { InitEngineAndGUI(); });
  g_uFailNothrowSize = 0;
  EXPECT_EQ(thrown, "1 0 Cannot create GUI Manager object!");
  EXPECT_EQ(g_pGUI, nullptr);
}

std::vector<std::string> s_vMessageBoxes;
void CaptureMessageBox(const char* fp_pszText, const char* fp_pszCaption) {
  s_vMessageBoxes.push_back(std::string(fp_pszCaption) + "|" + fp_pszText);
}

// The quit request it leaves behind is process-wide: CTest runs this case in
// a process of its own.
TEST_F(GameTest, WithoutAUsableModeTheGameSaysWhyAndEndsBeforeMakingItsWindow) {
  gfx::null::SetProcessAdapter(AdapterWith({}));
  engine = std::make_unique<CMorvane>();
  s_vMessageBoxes.clear();
  os::SetMessageBoxHook(&CaptureMessageBox);
  GameMain(engine.get());
  os::SetMessageBoxHook(nullptr);

  EXPECT_EQ(s_vMessageBoxes,
            std::vector<std::string>{"No video modes available!|No video modes available: your "
                                     "video card cannot handle 800x600x16bit resolution"});
  EXPECT_TRUE(IsQuitRequested());
  EXPECT_EQ(engine->hWnd, nullptr);
  EXPECT_EQ(engine->pD3DDevice, nullptr);
  EXPECT_EQ(engine->bGfxInitialized, 0);
  EXPECT_EQ(engine->bInpInitialized, 0);
  EXPECT_EQ(engine->bSfxInitialized, 0);
  EXPECT_EQ(engine->bScrInitialized, 0);
  EXPECT_EQ(g_pGUI, nullptr);
  const std::vector<std::string> lines = ReadLines("gamelog.txt");
  EXPECT_TRUE(m2dtest::ContainsLine(lines, "--==: Starting Vantrel v. 1.0"));
  EXPECT_FALSE(m2dtest::ContainsLine(lines, "Loading highscore data..."));
}

// }====

// {==== The best-result file ===================================================

const std::vector<std::vector<const char*>> kBestResultElements = {
    {"tile", "TILE_MW_BESTRESULT", "DESKTOP"},
    {"label", "L_MW_BESTRESULT_NAME", "TILE_MW_BESTRESULT"},
    {"label", "L_MW_BESTRESULT_TIME", "TILE_MW_BESTRESULT"},
};

TEST_F(GameTest, TheBestResultIsReadAndShownOrHiddenWhenThereIsNone) {
  StartGUI(kBestResultElements);
  const struct {
    const char* what;
    bool present;
    std::string bytes;
    bool loaded;
    std::string name;
    float time;
    const char* shownTime;
  } cases[] = {
      {"no file", false, "", false, "Unknown", 100000.0f, nullptr},
      {"Ann in 12.341 s", true, "Ann" + std::string(1, '\0') + FloatBytes(12.341f), true, "Ann",
       12.341f, "12.341"},
      {"bytes after the time", true, BestFile("J K", 100000.0f) + "xyz", true, "J K", 100000.0f,
       "100000"},
      {"one-letter name", true, BestFile("Z", 0.002f), true, "Z", 0.002f, "0.002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("DATA/vths.dat");
    if (c.present) WriteFile("DATA/vths.dat", c.bytes);
    bestName = "left over";
    bestTime = -1.0f;

    const size_t logged = ReadLines("gamelog.txt").size();
    EXPECT_EQ(LoadFile(), c.loaded);
    EXPECT_EQ(LogSince(logged), std::vector<std::string>{"Loading highscore data..."});
    EXPECT_EQ(bestName, c.name);
    EXPECT_EQ(bestTime, c.time);

    // The display, from the opposite state.
    gui->SetElementParam("TILE_MW_BESTRESULT", GUIPARAM_VISIBLE, CGUIValue(!c.loaded));
    gui->SetElementParam("L_MW_BESTRESULT_NAME", GUIPARAM_TEXT, CGUIValue("-"));
    gui->SetElementParam("L_MW_BESTRESULT_TIME", GUIPARAM_TEXT, CGUIValue("-"));
    UpdateBestResultDisplay();
    EXPECT_EQ(Visible("TILE_MW_BESTRESULT"), c.loaded);
    if (c.loaded) {
      EXPECT_EQ(Text("L_MW_BESTRESULT_NAME"), c.name);
      EXPECT_EQ(Text("L_MW_BESTRESULT_TIME"), c.shownTime);
    }
  }
}

TEST_F(GameTest, ABestResultFileThatCannotBeReadEndsTheGame) {
  StartGUI(kBestResultElements);
  const std::string kName = "Error in LoadFile: Invalid player name!";
  const std::string kTime = "Error in LoadFile: Invalid count time!";
  const std::string kOpen = "Can't open file vths.dat!";
  const struct {
    const char* what;
    std::string bytes;  // unused for the folder
    std::string error;
  } cases[] = {
      {"empty name", BestFile("", 12.341f), kName},
      {"empty file", "", kName},
      {"name without its zero byte", "Ann", kName},
      {"time 0", BestFile("Ann", 0.0f), kTime},
      {"time -0", BestFile("Ann", -0.0f), kTime},
      {"negative time", BestFile("Ann", -12.341f), kTime},
      {"NaN time", BestFile("Ann", std::numeric_limits<float>::quiet_NaN()), kTime},
      {"no time", std::string("Ann", 3) + '\0', kTime},
      {"half a time", (std::string("Ann", 3) + '\0') + FloatBytes(12.341f).substr(0, 2), kTime},
      {"a folder", "", kOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("DATA/vths.dat");
    if (c.error == kOpen)
      std::filesystem::create_directory("DATA/vths.dat");
    else
      WriteFile("DATA/vths.dat", c.bytes);
    try {
      UpdateBestResultDisplay();
      ADD_FAILURE() << "no exception";
    } catch (const CEHSException& e) {
      EXPECT_EQ(e.type, EHS_TYPE_GAME);
      EXPECT_EQ(e.code, 0);
      EXPECT_EQ(e.description, c.error);
    }
  }
}

TEST_F(GameTest, SaveFileWritesTheNameAZeroByteAndTheTime) {
  // Longest first: each save has to replace the whole file before it.
  const struct {
    std::string name;
    float time;
  } cases[] = {{"Bartholomew Q.", 1234.567f}, {"Ann", 12.341f}, {"x", 0.009f}};
  WriteFile("DATA/vths.dat", std::string(64, 'y'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bestName = c.name;
    bestTime = c.time;
    SaveFile();
    const std::string bytes = ReadFile("DATA/vths.dat");
    EXPECT_EQ(bytes.size(), c.name.size() + 5);
    EXPECT_EQ(bytes, c.name + std::string(1, '\0') + FloatBytes(c.time));
    // What was saved is what the next board reads.
    bestName.clear();
    bestTime = 0.0f;
    EXPECT_TRUE(LoadFile());
    EXPECT_EQ(bestName, c.name);
    EXPECT_EQ(bestTime, c.time);
  }
  // Nothing else is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("DATA"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".keep", "vths.dat"}));
}

// Runs SaveFile in a child process that may read ./DATA but not write into
// it, and returns what the child reports. Root ignores permission bits, so a
// child of root first gives up root for the unprivileged uid and gid 65534;
// it checks that the folder is then really read-only for it.
std::string SaveInAReadOnlyFolder() {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    auto report = [&](const std::string& fp_strText) {
      const ssize_t tmp_n = ::write(fds[1], fp_strText.data(), fp_strText.size());
      ::_exit(tmp_n == static_cast<ssize_t>(fp_strText.size()) ? 0 : 1);
    };
    if (::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
          ::setresuid(65534, 65534, 65534) != 0)
        report("cannot give up root");
    }
    if (::access("DATA/vths.dat", R_OK) != 0) report("cannot read the folder");
    if (::access("DATA", W_OK) == 0) report("the folder is still writable");
    try {
      SaveFile();
    } catch (const CEHSException& e) {
      report("thrown " + std::to_string(e.type) + " " + std::to_string(e.code) + " " +
             e.description);
    } catch (...) {
      report("thrown something else");
    }
    report("saved");
  }
  ::close(fds[1]);
  std::string tmp_strOut;
  char tmp_aBuf[256];
  for (ssize_t n; (n = ::read(fds[0], tmp_aBuf, sizeof(tmp_aBuf))) > 0;)
    tmp_strOut.append(tmp_aBuf, static_cast<size_t>(n));
  ::close(fds[0]);
  int tmp_iStatus = 0;
  ::waitpid(pid, &tmp_iStatus, 0);
  return tmp_strOut;
}

TEST_F(GameTest, SaveFileIntoAFolderThatCannotBeWrittenFailsAndKeepsTheOldResult) {
  const std::string old = BestFile("Ann", 12.341f);
  WriteFile("DATA/vths.dat", old);
  // The child reaches the folder through the test's own directory.
  ASSERT_EQ(::chmod(Dir().c_str(), 0755), 0);
  ASSERT_EQ(::chmod("DATA", 0555), 0);
  bestName = "Bob";
  bestTime = 9.001f;
  const std::string result = SaveInAReadOnlyFolder();
  ::chmod("DATA", 0755);
  EXPECT_EQ(result, "thrown 2 0 Can't writing file vths.dat!");
  EXPECT_EQ(ReadFile("DATA/vths.dat"), old);
}

// }====

}  // namespace
