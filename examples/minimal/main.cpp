// The minimal Morvane2D game: one screen with a label and two buttons. "Click
// me" runs a Lua function (DATA/screen.lua) that changes the label; "Quit"
// runs a native action registered here. Copy this folder to start a game.
//
// Run it from the folder that holds its DATA/ (build/examples/minimal): the
// engine reads ./DATA/ and writes gamelog.txt (and, after a fatal error,
// ehslog.txt) there. M2D_HEADLESS=1 runs it without a window, GPU or sound
// card; M2D_REPLAY=file plays a recorded session and quits at its end.
#include <cstdint>

#include "Platform/os/os.h"
#include "cmorvane.h"
#include "cmorvane_gfx_types.h"
#include "cmorvane_utils_csmartid.h"
#include "cmorvane_utils_cxmlvar.h"
#include "m2dgui_cmorvanegui.h"
#include "mrv_window.h"

// Every function of the engine, the GUI and a game starts with a checkpoint
// (M2D_CHECKPOINT): this file's number and the line, which the crash record
// names after a fatal error. Each source file of a game has its own number.
static constexpr int kM2DFileID = 2001;

namespace {

CMorvane* g_pEngine = nullptr;
CMorvaneGUI* g_pGUI = nullptr;
bool g_bQuit = false;

// The game's settings: XML variables, filled when the XMLDATA resource
// (DATA/minimal.var) is loaded. An attribute there that names no declared
// variable is logged as a warning ("m2dcheck --var NAME" declares them for
// a check of the data).
CXMLVarFloat bg_red("bg_red");
CXMLVarFloat bg_green("bg_green");
CXMLVarFloat bg_blue("bg_blue");

// Resources the code draws by handle: a CSmartID learns its resource's
// integer ID when the resource is loaded, so drawing needs no lookup.
CSmartID TEX_CURSOR("TEX_CURSOR", SMARTID_RES_DETECT);
CSmartID TEQ_GUI("TEQ_GUI", SMARTID_RES_DETECT);

// The resource tags of DATA/minimal.xml, loaded in this order.
constexpr int kResourceTags = 3;

// Keys are read by their DirectInput key codes: F9 saves a screenshot.
constexpr std::int32_t kKeyF9 = 0x43;

// The native action of the Quit button (on_press="MINIMAL_QUIT").
void QuitAction() {
  M2D_CHECKPOINT;
  g_bQuit = true;
}

// The termination callback: after a fatal error the engine calls it before
// it stops its subsystems; at a normal end GameMain calls it itself.
void Cleanup() {
  M2D_CHECKPOINT;
  CMorvaneGUI* tmp_pGUI = g_pGUI;
  g_pGUI = nullptr;
  delete tmp_pGUI;
}

// The engine hides the system's cursor over the window: the game draws its
// own, one textured quad at the cursor's position.
void DrawCursor() {
  M2D_CHECKPOINT;
  std::int32_t tmp_iX = 0;
  std::int32_t tmp_iY = 0;
  g_pEngine->INP_MouseGetCursorPos(&tmp_iX, &tmp_iY);
  g_pEngine->GFX_VQuadSetColor(1.0f, 1.0f, 1.0f, 1.0f);
  g_pEngine->GFX_VQuadSetPos(static_cast<float>(tmp_iX), static_cast<float>(tmp_iY), 32.0f, 32.0f);
  g_pEngine->GFX_VQuadSetTexCoords(1, 0.0f, 0.0f, 1.0f, 1.0f);
  g_pEngine->GFX_TexSet(TEX_CURSOR, 0);
  g_pEngine->GFX_TechApply(TEQ_GUI);
  g_pEngine->GFX_SceneRender();
}

// One frame: the GUI takes this frame's input (and runs the actions it
// sets off), then everything is drawn. A frame in which nothing happens
// allocates no memory, writes no log line and opens no file: keep it so.
void Frame() {
  M2D_CHECKPOINT;
  g_pGUI->Update();
  g_pEngine->GFX_SceneBegin();
  g_pEngine->GFX_SceneClearScreen(bg_red.GetValue(), bg_green.GetValue(), bg_blue.GetValue());
  g_pGUI->Draw();
  DrawCursor();
  g_pEngine->GFX_SceneEnd();
  g_pEngine->GFX_ScenePresent();
  // screenshotN.bmp in the current folder, of the frame just shown.
  if (g_pEngine->INP_KeyboardIsKeyClicked(kKeyF9)) g_pEngine->GFX_SceneMakeScreenshot();
}

// The game, called by the engine's entry (WinMain) with the engine object.
// An engine error anywhere in it reaches WinMain, which writes the report to
// the log and the crash record, calls Cleanup and shuts the engine down.
void GameMain(CMorvane* fp_pEngine) {
  M2D_CHECKPOINT;
  g_pEngine = fp_pEngine;

  // 1. Start: the log's header names the game.
  g_pEngine->Start("Minimal", "v. 1.0");
  g_pEngine->RegisterCallback(&Cleanup, 3);

  // 2. Resources: catalogue ./DATA (descriptors or packs); nothing loads yet.
  g_pEngine->RES_Init();

  // 3. Graphics at 800 x 600: 32-bit when the adapter has it, else 16-bit.
  g_pEngine->GFX_PreInit(800, 600);
  GfxCaps tmp_Caps{};
  g_pEngine->GFX_GetCaps(&tmp_Caps);
  if (!tmp_Caps.Mode2.Valid && !tmp_Caps.Mode1.Valid)
    M2D_THROW(EHS_TYPE_GAME, 0, "No 800x600 display mode!");
  g_pEngine->GFX_Init(tmp_Caps.Mode2.Valid ? 2 : 1, 0);

  // 4. Input, sound (44100 Hz; without a sound card the game runs silent)
  //    and scripts (the engine's Lua functions are registered here).
  g_pEngine->INP_Init();
  g_pEngine->SFX_Init(44100);
  g_pEngine->SCR_Init();

  // 5. The GUI: registers the GUI resource types and its Lua functions.
  //    Native actions are registered before the screens that name them load.
  g_pGUI = new CMorvaneGUI();
  g_pGUI->RegisterAction(&QuitAction, "MINIMAL_QUIT");

  // 6. Load the resources, tag by tag: the art, the settings, the screen.
  for (int tmp_iTag = 1; tmp_iTag <= kResourceTags; ++tmp_iTag) g_pEngine->LoadResources(tmp_iTag);

  // 7. Show the screen (windows start hidden).
  g_pGUI->ExecuteElementCommand("WND_MAIN", GUICMD_SHOW);

  // 8. The frame loop. UpdateAllSystems pumps the window's messages and
  //    updates the timer, input and sound: -1 means quit (the window was
  //    closed, SIGTERM, the end of a replay), 0 that no frame is to run
  //    (the window is inactive or the device lost).
  while (!g_bQuit) {
    const int tmp_iUpdate = g_pEngine->UpdateAllSystems();
    if (tmp_iUpdate == -1) break;
    if (tmp_iUpdate == 0) {
      os::WaitMessage();
      continue;
    }
    Frame();
  }

  // 9. Clean up what the game made; the engine shuts itself down.
  Cleanup();
}

}  // namespace

int main() {
  return WinMain(os::GetModuleHandle(), nullptr, "", os::SW_SHOW, &GameMain);
}
