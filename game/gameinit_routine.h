// The game's spine: the entry function the engine's WinMain calls, the
// start-up order, the module initialisation with the game's data variables
// and resource IDs, the frame function and the clean-up.
#pragma once

#include <cstdint>
#include <string>

#include "cmorvane_utils_csmartid.h"
#include "cmorvane_utils_cxmlvar.h"

class CMorvane;
class CMorvaneGUI;

void GameMain(CMorvane* fp_pEngine);
void RequestQuit();
bool IsQuitRequested();
// Back to the state of a fresh start (no quit asked for, the first display
// mode, no frame time): for tests that start the game many times in one
// process.
void ResetGameInitForTests();
// GameMain's loop runs fp_pFrame instead of GameFrame (a test's wrapper that
// calls GameFrame); ResetGameInitForTests goes back to GameFrame.
void UseFrameForTests(bool (*fp_pFrame)());
void GameCleanup();
bool GameFrame();
void GameModInit();
void InitGameScreen();
void Engine_InitResourcesSubsystem();
void RunMainLoop(bool (*fp_pFrame)());
void CheckVideoModes();
void InitEngineAndGUI();
void DrawFPSOverlay();

// The text a standard output stream writes for the value with its default
// formatting: six significant digits, no trailing zeros, fixed or exponent
// notation as the value needs ("12.341", "1234.57", "1e+06").
std::string FormatTime(float fp_fSeconds);

// The display mode chosen by CheckVideoModes: 1 (16-bit) or 2 (32-bit).
std::int32_t GetDisplayMode();

extern CMorvane* g_pM2D;
extern CMorvaneGUI* g_pGUI;

// The game's settings, filled from its XMLDATA resources.
extern CXMLVarInt vtgameid;
extern CXMLVarInt sizex;
extern CXMLVarInt sizey;
extern CXMLVarFloat color1r, color1g, color1b;
extern CXMLVarFloat color2r, color2g, color2b;
extern CXMLVarFloat color3r, color3g, color3b;

// The resources the game's code draws and plays by handle.
extern CSmartID FNT_FONT1;
extern CSmartID TEX_CURSOR;
extern CSmartID TEX_BG;
extern CSmartID TEX_TILE;
extern CSmartID SND_PIECEMOVE;
extern CSmartID TEQ_STD2;
