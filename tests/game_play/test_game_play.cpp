// The shipped game run in this process on the headless engine (recording
// device, replayed input and clock), driven by replays through its own entry
// function. After every frame a probe looks at what the frame drew and at
// the GUI's elements: the frame-rate overlay that F2 toggles, and what the
// shipped screens' script does (help pages, the hint on the empty board, the
// texts of the end-of-board dialogs), the best-time dialog's OK after one
// typed character and the best result shown again after a restart.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "Platform/os/os_replay.h"
#include "cgame_element.h"
#include "cmorvane.h"
#include "cmorvane_gfx_types.h"
#include "gameinit_routine.h"
#include "m2dgui_cmorvanegui.h"
#include "m2dgui_stdclass_window.h"
#include "mrv_window.h"
#include "replaykit.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using replaykit::Board;
using replaykit::BoardDealer;
using replaykit::Point;
using replaykit::ReplayWriter;
using namespace replaykit::shipped;

constexpr std::uint32_t kFrameMs = 10;
constexpr unsigned kSeed = 4242;
// Frames before the first click, and for a dialog to slide in.
constexpr long kSettleFrames = 20;
constexpr long kDialogFrames = 50;
// The completion dialog's "Play again", clear of the best-time dialog's OK.
constexpr Point kPlayAgainOnly{400, 365};

// {==== The probe =============================================================

// Called after each frame with the frame's index.
std::function<void(long)> g_Probe;
// The top-left corners of the quads the current frame drew.
struct SCorner {
  float x, y;
};
std::vector<SCorner> g_vDrawn;

void CaptureDraws(const gfx::null::CNullDevice&, const gfx::null::SDrawCall& fp_rCall) {
  const std::uint8_t* tmp_pBytes = fp_rCall.stream->Data();
  for (std::uint32_t q = 0; q < fp_rCall.primitiveCount / 2; ++q) {
    M2DVERTEX v;
    std::memcpy(&v, tmp_pBytes + static_cast<size_t>(q) * 4 * sizeof(M2DVERTEX), sizeof(v));
    // The engine shifts positions by half a pixel onto pixel centres.
    g_vDrawn.push_back({v.x + 0.5f, v.y + 0.5f});
  }
}

bool ProbedFrame() {
  gfx::null::CNullDevice* tmp_pDevice = gfx::null::AsNullDevice(g_pM2D->pD3DDevice);
  if (tmp_pDevice != nullptr) tmp_pDevice->SetDrawHook(&CaptureDraws);
  const bool tmp_bResult = GameFrame();
  if (g_Probe) g_Probe(os::replay::CurrentFrame());
  g_vDrawn.clear();
  return tmp_bResult;
}

// }====

// {==== Reading the GUI ========================================================

std::string Text(const char* fp_pszElement) {
  return g_pGUI->GetElementParam(fp_pszElement, GUIPARAM_TEXT).GetString();
}
bool Visible(const char* fp_pszElement) {
  return g_pGUI->GetElementParam(fp_pszElement, GUIPARAM_VISIBLE).GetBool();
}
// A window is up once it has slid in.
bool Shown(const char* fp_pszWindow) {
  const auto* tmp_pWindow =
      dynamic_cast<const CGUIWindow*>(g_pGUI->GetElement(g_pGUI->GetElementID(fp_pszWindow)));
  return tmp_pWindow != nullptr && tmp_pWindow->windowState == GUIWINDOW_SHOWN;
}
bool Enabled(const char* fp_pszElement) {
  return g_pGUI->GetElementParam(fp_pszElement, GUIPARAM_ENABLED).GetBool();
}

// The help window's page as the script shows it: which page tile is visible,
// the page label, and whether Back and Next can be pressed.
std::string HelpPage() {
  return std::string(Visible("TILE_HLP_PAGE1") ? "page1 " : "") +
         (Visible("TILE_HLP_PAGE2") ? "page2 " : "") + "\"" + Text("L_HLP_PAGE") + "\"" +
         (Enabled("BTN_HLP_PREV") ? " back" : "") + (Enabled("BTN_HLP_NEXT") ? " next" : "");
}

// }====

class GamePlayTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    m2dtest::TempDirTest::SetUp();
    ::setenv("M2D_HEADLESS", "1", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::unsetenv("M2D_RECORD");
    os::SelectBackendForTests(os::Backend::Headless);
    gfx::null::ResetProcessAdapter();
    fs::copy(M2D_GAME_DATA_DIR, fs::path(Dir()) / "DATA", fs::copy_options::recursive);
    fs::remove(fs::path(Dir()) / "DATA" / "vths.dat");
    fs::remove(fs::path(Dir()) / "DATA" / "vths.dat.new");
  }

  void TearDown() override {
    g_Probe = nullptr;
    ::unsetenv("M2D_REPLAY");
    m2dtest::TempDirTest::TearDown();
  }

  // Plays the replay through the game's entry function as a fresh start of
  // the game would: the board's state as a new process has it, no quit asked
  // for, the probe in the frame loop. Checks (at the frames they are keyed
  // to) run after those frames; every one of them must have run.
  void Play(const ReplayWriter& w, const std::map<long, std::function<void()>>& fp_mChecks) {
    const std::string tmp_strReplay = Dir() + "/session.m2dreplay";
    ASSERT_TRUE(w.Save(tmp_strReplay));
    ::setenv("M2D_REPLAY", tmp_strReplay.c_str(), 1);
    os::replay::ResetForTests();
    board.Release();
    totalCount = 0;
    nextNumber = 1;
    boardActive = 0;
    elapsedTime = 0.0f;
    gameState = GAMESTATE_IDLE;
    ResetGameInitForTests();
    UseFrameForTests(&ProbedFrame);
    std::map<long, bool> tmp_mRan;
    g_Probe = [&](long fp_iFrame) {
      const auto it = fp_mChecks.find(fp_iFrame);
      if (it == fp_mChecks.end()) return;
      SCOPED_TRACE("frame " + std::to_string(fp_iFrame));
      it->second();
      tmp_mRan[fp_iFrame] = true;
    };
    const bool tmp_bFatal = M2D_RunProtected(os::GetModuleHandle(), &GameMain);
    g_Probe = nullptr;
    ResetGameInitForTests();
    ASSERT_FALSE(tmp_bFatal) << m2dtest::ReadFile("gamelog.txt");
    for (const auto& c : fp_mChecks) EXPECT_TRUE(tmp_mRan[c.first]) << "frame " << c.first << " never ran";
  }
};

}  // namespace

// F2 acts on the frame it goes down in: held for many frames it shows the
// overlay once and leaves it; a second press hides it, a third shows it
// again. What is drawn says so: the frame rate and the mixer's load at
// (690, 20) and (690, 40), drawn by no other part of the screen.
TEST_F(GamePlayTest, F2ShowsAndHidesTheFrameRateOnEachPressNotWhileHeld) {
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  const long held = w.Hold(replaykit::kKeyF2, 15);
  w.Wait(10);
  const long second = w.Tap(replaykit::kKeyF2);
  w.Wait(10);
  const long third = w.Tap(replaykit::kKeyF2);
  w.Wait(10);
  const long last = w.Frames();

  // Frames whose drawing holds the overlay's two lines.
  std::vector<long> shown;
  std::map<long, std::function<void()>> checks;
  for (long f = 2; f <= last; ++f) {
    checks[f] = [&shown, f] {
      bool tmp_bFirst = false, tmp_bSecond = false;
      for (const SCorner& c : g_vDrawn) {
        if (c.x >= 689.0f && c.x < 700.0f && c.y >= 19.0f && c.y < 23.0f) tmp_bFirst = true;
        if (c.x >= 689.0f && c.x < 700.0f && c.y >= 39.0f && c.y < 43.0f) tmp_bSecond = true;
      }
      EXPECT_EQ(tmp_bFirst, tmp_bSecond);
      if (tmp_bFirst) shown.push_back(f);
    };
  }
  Play(w, checks);

  std::vector<long> expected;
  for (long f = held; f < second; ++f) expected.push_back(f);
  for (long f = third; f <= last; ++f) expected.push_back(f);
  EXPECT_EQ(shown, expected);
}

// The shipped script's effects, read from the elements it changes: the help
// window's pages turned by Next and Back, its page label, Back and Next
// dimmed at the ends (and doing nothing there); the hint on the empty board
// gone once a board is dealt; the best-time dialog's time, its OK enabled by
// one typed character and the name saved; the completion dialog's time and
// best result. A restart then shows the saved best result on the main screen.
TEST_F(GamePlayTest, TheScreensScriptTurnsHelpPagesAndFillsTheDialogs) {
  BoardDealer dealer(kSeed);
  const Board first = dealer.Deal(kSize, kSize);
  const Board second = dealer.Deal(kSize, kSize);
  auto PlayBoard = [](ReplayWriter& w, const Board& b, long fp_iGap) {
    for (int n = 1; n <= b.Count(); ++n) {
      w.Wait(fp_iGap);
      w.Click(kBoard.CellCentre(b.Where(n)));
    }
  };
  const std::string kPage1 = "page1 \"1 / 2\" next";
  const std::string kPage2 = "page2 \"2 / 2\" back";
  std::map<long, std::function<void()>> checks;
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  checks[w.Frames()] = [&] {
    EXPECT_TRUE(Visible("L_MW_HINT"));
    EXPECT_FALSE(Visible("TILE_MW_BESTRESULT"));
    EXPECT_EQ(HelpPage(), kPage1);
  };
  w.Click(kHelp);
  w.Wait(kDialogFrames);
  checks[w.Frames()] = [&] {
    EXPECT_TRUE(Shown("WND_DTP_HELP"));
    EXPECT_EQ(HelpPage(), kPage1);
  };
  // Next, Next again at the last page, Back, Back again at the first.
  const struct {
    Point button;
    const std::string& page;
  } kTurns[] = {{kHelpNext, kPage2}, {kHelpNext, kPage2}, {kHelpBack, kPage1}, {kHelpBack, kPage1}};
  for (const auto& t : kTurns) {
    w.Click(t.button);
    w.Wait(2);
    checks[w.Frames()] = [&] { EXPECT_EQ(HelpPage(), t.page); };
  }
  w.Click(kHelpNext);
  w.Click(kHelpOk);
  w.Wait(30);
  // Help opened again shows the page it was left on.
  w.Click(kHelp);
  w.Wait(kDialogFrames);
  checks[w.Frames()] = [&] { EXPECT_EQ(HelpPage(), kPage2); };
  w.Click(kHelpOk);
  w.Wait(30);
  checks[w.Frames()] = [&] { EXPECT_TRUE(Visible("L_MW_HINT")); };

  w.Click(kStart);
  w.Wait(2);
  checks[w.Frames()] = [&] { EXPECT_FALSE(Visible("L_MW_HINT")); };
  PlayBoard(w, first, 0);
  w.Wait(kDialogFrames);
  std::string firstTime;
  checks[w.Frames()] = [&] {
    EXPECT_TRUE(Shown("WND_DTP_HIGHSCORE"));
    firstTime = Text("L_MW_TIME_TIME");
    EXPECT_EQ(Text("L_HS_TIME"), firstTime);
    EXPECT_FALSE(Enabled("BTN_HS_OK"));
  };
  w.Type("Z");
  w.Wait(2);
  checks[w.Frames()] = [&] {
    EXPECT_EQ(Text("TBX_HS_NAME"), "Z");
    EXPECT_TRUE(Enabled("BTN_HS_OK"));
  };
  w.Click(kBestOk);
  w.Wait(kDialogFrames);
  checks[w.Frames()] = [&] {
    EXPECT_FALSE(Shown("WND_DTP_HIGHSCORE"));
    EXPECT_EQ(gameState, GAMESTATE_PLAYING);
  };

  // OK dealt the second board: cleared more slowly, it ends in the
  // completion dialog, which repeats the time and names the best.
  PlayBoard(w, second, 2);
  w.Wait(kDialogFrames);
  checks[w.Frames()] = [&] {
    EXPECT_TRUE(Shown("WND_DTP_COMPLETE"));
    EXPECT_FALSE(Shown("WND_DTP_HIGHSCORE"));
    EXPECT_EQ(Text("L_CMP_TIME"), Text("L_MW_TIME_TIME"));
    EXPECT_NE(Text("L_CMP_TIME"), firstTime);
    EXPECT_EQ(Text("L_CMP_BEST"), "Best: " + firstTime + "  by Z");
  };
  w.Click(kPlayAgainOnly);
  w.Wait(10);
  Play(w, checks);

  // The name and the time the dialog showed are what was saved.
  const std::string saved = m2dtest::ReadFile("DATA/vths.dat");
  ASSERT_EQ(saved.size(), 6u);
  EXPECT_EQ(saved.substr(0, 2), std::string("Z\0", 2));
  float savedTime = 0.0f;
  std::memcpy(&savedTime, saved.data() + 2, sizeof(savedTime));
  EXPECT_EQ(FormatTime(savedTime), firstTime);

  // The game started again: the main screen shows the best result at once.
  ReplayWriter restart(kFrameMs, kSeed + 1);
  restart.Wait(kSettleFrames);
  Play(restart, {{kSettleFrames, [&] {
                    EXPECT_TRUE(Visible("TILE_MW_BESTRESULT"));
                    EXPECT_EQ(Text("L_MW_BESTRESULT_NAME"), "Z");
                    EXPECT_EQ(Text("L_MW_BESTRESULT_TIME"), firstTime);
                  }}});
}
