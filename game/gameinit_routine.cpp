// Game start-up: the engine's start, the termination callback, the resource
// catalogue, the display-mode check, the subsystems in their fixed order, the
// GUI manager, the module initialisation, the frame function and the
// clean-up.
#include "gameinit_routine.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Platform/os/os.h"
#include "cgame_element.h"
#include "cmorvane.h"
#include "cmorvane_gfx_types.h"
#include "game_actions.h"
#include "highscore.h"
#include "m2dgui_cmorvanegui.h"

static constexpr int kM2DFileID = 1023;

CMorvane* g_pM2D = nullptr;
CMorvaneGUI* g_pGUI = nullptr;

CXMLVarInt vtgameid("vtgameid");
CXMLVarInt sizex("sizex");
CXMLVarInt sizey("sizey");
CXMLVarFloat color1r("color1r"), color1g("color1g"), color1b("color1b");
CXMLVarFloat color2r("color2r"), color2g("color2g"), color2b("color2b");
CXMLVarFloat color3r("color3r"), color3g("color3g"), color3b("color3b");

CSmartID FNT_FONT1("FNT_FONT1", SMARTID_RES_DETECT);
CSmartID TEX_CURSOR("TEX_CURSOR", SMARTID_RES_DETECT);
CSmartID TEX_BG("TEX_BG", SMARTID_RES_DETECT);
CSmartID TEX_TILE("TEX_TILE", SMARTID_RES_DETECT);
CSmartID SND_PIECEMOVE("SND_PIECEMOVE", SMARTID_RES_DETECT);
CSmartID TEQ_STD2("TEQ_STD2", SMARTID_RES_DETECT);

namespace {

std::uint8_t s_bQuitRequested = 0;
std::int32_t s_iDisplayMode = 1;
float s_fFrameDelta = 0.0f;
std::uint8_t s_bShowFPS = 0;
// The frame the main loop runs: GameFrame, or a test's wrapper around it.
bool (*s_pfnFrame)() = nullptr;

// The game's data must say it is this game's.
constexpr int kGameDataID = 5;
constexpr int kResourceTags = 8;

// DirectInput key codes of the keys the frame reads.
constexpr std::int32_t kKeyF2 = 0x3C;
constexpr std::int32_t kKeyF9 = 0x43;

}  // namespace

std::string FormatTime(float fp_fSeconds) {
  // An output stream writes a float as "%g" would with its default precision
  // of six digits; formatted on the stack, because the clock is set every
  // frame.
  char tmp_szText[32];
  std::snprintf(tmp_szText, sizeof(tmp_szText), "%.6g", static_cast<double>(fp_fSeconds));
  return std::string(tmp_szText);
}

std::int32_t GetDisplayMode() { return s_iDisplayMode; }

void RequestQuit() {
  M2D_CHECKPOINT;
  s_bQuitRequested = 1;
}

bool IsQuitRequested() { return s_bQuitRequested != 0; }

void ResetGameInitForTests() {
  s_bQuitRequested = 0;
  s_iDisplayMode = 1;
  s_fFrameDelta = 0.0f;
  s_bShowFPS = 0;
  s_pfnFrame = nullptr;
}

void UseFrameForTests(bool (*fp_pFrame)()) { s_pfnFrame = fp_pFrame; }

void CheckVideoModes() {
  M2D_CHECKPOINT;
  g_pM2D->GFX_PreInit(800, 600);
  GfxCaps tmp_Caps{};
  g_pM2D->GFX_GetCaps(&tmp_Caps);
  if (tmp_Caps.Mode2.Valid) {
    s_iDisplayMode = 2;
  } else if (tmp_Caps.Mode1.Valid) {
    s_iDisplayMode = 1;
  } else {
    os::MessageBox(nullptr,
                   "No video modes available: your video card cannot handle 800x600x16bit resolution",
                   "No video modes available!", os::MB_OK);
    RequestQuit();
  }
}

void InitEngineAndGUI() {
  M2D_CHECKPOINT;
  g_pM2D->GFX_Init(s_iDisplayMode == 1 ? 1 : 2, 0);
  g_pM2D->INP_Init();
  g_pM2D->SFX_Init(44100);
  g_pM2D->SCR_Init();
  // Without exceptions, so that a failed allocation ends in the engine's own
  // error rather than a bare std::bad_alloc.
  g_pGUI = new (std::nothrow) CMorvaneGUI();
  if (g_pGUI == nullptr) M2D_THROW(EHS_TYPE_GENERAL, 0, "Cannot create GUI Manager object!");
}

void InitGameScreen() {
  M2D_CHECKPOINT;
  const GUIRECT tmp_Coords = g_pGUI->GetElementParam("FLX_MW_GAMEBOARD", GUIPARAM_COORDS).GetRect();
  boardX = tmp_Coords.x;
  boardY = tmp_Coords.y;
  cellWidth = tmp_Coords.width;
  cellHeight = tmp_Coords.height;
  g_pM2D->SFX_MusicPlay("MUS_GAME", 1, 3000);
  g_pGUI->SetElementParam("L_MW_TIME_TIME", GUIPARAM_TEXT, CGUIValue(FormatTime(elapsedTime)));
  UpdateBestResultDisplay();
}

void GameModInit() {
  M2D_CHECKPOINT;
  RegisterGameActions();
  for (int tmp_iTag = 1; tmp_iTag <= kResourceTags; ++tmp_iTag) g_pM2D->LoadResources(tmp_iTag);
  if (vtgameid.GetValue() != kGameDataID)
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in GameModInit: invalid resource ID!");
  // A board of more cells than a 32-bit count holds is as invalid as an
  // empty one: its tile numbers could not be counted.
  if (sizex.GetValue() < 1 || sizey.GetValue() < 1 ||
      static_cast<std::int64_t>(sizex.GetValue()) * sizey.GetValue() > INT32_MAX)
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in GameModInit(): invalid array size!");
  std::srand(os::GetTickCount());
  InitGameScreen();
  g_pGUI->ExecuteElementCommand("WND_DTP_MAINWINDOW", GUICMD_SHOW);
}

void GameMain(CMorvane* fp_pEngine) {
  M2D_CHECKPOINT;
  g_pM2D = fp_pEngine;
  if (g_pM2D != nullptr) {
    g_pM2D->Start("Vantrel", "v. 1.0");
    g_pM2D->RegisterCallback(&GameCleanup, 3);
  }
  Engine_InitResourcesSubsystem();
  if (!IsQuitRequested()) CheckVideoModes();
  if (!IsQuitRequested()) InitEngineAndGUI();
  if (!IsQuitRequested()) {
    GameModInit();
    RunMainLoop(s_pfnFrame != nullptr ? s_pfnFrame : &GameFrame);
  }
  GameCleanup();
}

void DrawFPSOverlay() {
  M2D_CHECKPOINT;
  char tmp_szFPS[16];
  std::snprintf(tmp_szFPS, sizeof(tmp_szFPS), "%d", static_cast<int>(g_pM2D->GetFPS()));
  g_pM2D->GFX_FontSet("FNT_FONT1");
  g_pM2D->GFX_FontDrawTextEx(tmp_szFPS, 690.0f, 20.0f, 0, 0, 1.0f, true, 0.5f, 0.0f, 0.0f);
  g_pM2D->GFX_FontDrawTextEx(FormatTime(g_pM2D->SFX_GetCPU()).c_str(), 690.0f, 40.0f, 0, 0, 1.0f,
                             true, 0.5f, 0.0f, 0.0f);
}

bool GameFrame() {
  M2D_CHECKPOINT;
  s_fFrameDelta = g_pM2D->GetTimerDelta();
  if (gameState != GAMESTATE_DIALOG && gameState != GAMESTATE_IDLE) {
    elapsedTime += s_fFrameDelta;
    g_pGUI->SetElementParam("L_MW_TIME_TIME", GUIPARAM_TEXT,
                            CGUIValue(FormatTime(RoundTime(elapsedTime))));
  }
  HandleBoardClick();
  g_pGUI->Update();
  RemoveHitElements();
  if (gameState != GAMESTATE_DIALOG && gameState != GAMESTATE_IDLE && IsPuzzleComplete())
    OnPuzzleComplete();
  if (g_pM2D->INP_KeyboardIsKeyClicked(kKeyF2)) s_bShowFPS = s_bShowFPS == 0 ? 1 : 0;

  g_pM2D->GFX_SceneBegin();
  g_pM2D->GFX_SceneClearScreen(0.0f, 0.0f, 0.0f);
  g_pGUI->Draw();
  DrawCursor();
  if (s_bShowFPS == 1) DrawFPSOverlay();
  g_pM2D->GFX_SceneEnd();
  g_pM2D->GFX_ScenePresent();
  if (g_pM2D->INP_KeyboardIsKeyClicked(kKeyF9)) g_pM2D->GFX_SceneMakeScreenshot();
  return true;
}

void GameCleanup() {
  M2D_CHECKPOINT;
  ClearBoard();
  if (g_pM2D != nullptr) g_pM2D->SFX_MusicStop(3000);
  if (g_pGUI != nullptr) {
    CMorvaneGUI* tmp_pGUI = g_pGUI;
    g_pGUI = nullptr;
    delete tmp_pGUI;
  }
}
