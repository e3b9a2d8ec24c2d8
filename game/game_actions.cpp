// The actions of the game's screens, registered by name for the GUI data to
// bind: the main window's start, help and exit buttons and its board, the
// completion, best-time and help dialogs. Every element command here runs
// at once (no delay).
#include "game_actions.h"

#include "cgame_element.h"
#include "cmorvane.h"
#include "gameinit_routine.h"
#include "highscore.h"
#include "m2dgui_cmorvanegui.h"

static constexpr int kM2DFileID = 1015;

namespace {

void MainWindowOnShow() { M2D_CHECKPOINT; }

void StartOnPress() {
  M2D_CHECKPOINT;
  NewGame();
}

void HelpOnPress() {
  M2D_CHECKPOINT;
  g_pGUI->ExecuteElementCommand("WND_DTP_MAINWINDOW", GUICMD_DISABLE);
  g_pGUI->ExecuteElementCommand("WND_DTP_HELP", GUICMD_SHOW);
}

void ExitOnPress() {
  M2D_CHECKPOINT;
  RequestQuit();
}

void BoardOnRedraw() {
  M2D_CHECKPOINT;
  DrawBoard();
}

// The completion and help dialogs: a shown dialog stops the clock.
void DialogOnShow() {
  M2D_CHECKPOINT;
  gameState = GAMESTATE_DIALOG;
}

void CompleteOkOnPress() {
  M2D_CHECKPOINT;
  g_pGUI->ExecuteElementCommand("WND_DTP_COMPLETE", GUICMD_HIDE);
  g_pGUI->ExecuteElementCommand("WND_DTP_MAINWINDOW", GUICMD_ENABLE);
  NewGame();
}

// The best time cannot be accepted with an empty name.
void UpdateHighscoreOkButton() {
  M2D_CHECKPOINT;
  const bool tmp_bHasName = !g_pGUI->GetElementParam("TBX_HS_NAME", GUIPARAM_TEXT).GetString().empty();
  g_pGUI->ExecuteElementCommand("BTN_HS_OK", tmp_bHasName ? GUICMD_ENABLE : GUICMD_DISABLE);
}

void HighscoreOnShow() {
  M2D_CHECKPOINT;
  UpdateHighscoreOkButton();
  gameState = GAMESTATE_DIALOG;
}

void HighscoreOkOnPress() {
  M2D_CHECKPOINT;
  g_pGUI->ExecuteElementCommand("WND_DTP_HIGHSCORE", GUICMD_HIDE);
  g_pGUI->ExecuteElementCommand("WND_DTP_MAINWINDOW", GUICMD_ENABLE);
  bestName = g_pGUI->GetElementParam("TBX_HS_NAME", GUIPARAM_TEXT).GetString();
  bestTime = elapsedTime;
  SaveFile();
  NewGame();
}

void HelpOkOnPress() {
  M2D_CHECKPOINT;
  g_pGUI->ExecuteElementCommand("WND_DTP_HELP", GUICMD_HIDE);
  g_pGUI->ExecuteElementCommand("WND_DTP_MAINWINDOW", GUICMD_ENABLE);
  gameState = boardActive == 1 ? GAMESTATE_PLAYING : GAMESTATE_IDLE;
}

}  // namespace

void RegisterGameActions() {
  M2D_CHECKPOINT;
  g_pGUI->RegisterAction(&MainWindowOnShow, "WND_DTP_MAINWINDOW_ONSHOW");
  g_pGUI->RegisterAction(&StartOnPress, "BTN_MW_START_ONPRESS");
  g_pGUI->RegisterAction(&HelpOnPress, "BTN_MW_HELP_ONPRESS");
  g_pGUI->RegisterAction(&ExitOnPress, "BTN_MW_EXIT_ONPRESS");
  g_pGUI->RegisterAction(&BoardOnRedraw, "FLX_MW_GAMEBOARD_ONREDRAW");
  g_pGUI->RegisterAction(&DialogOnShow, "WND_DTP_COMPLETE_ONSHOW");
  g_pGUI->RegisterAction(&CompleteOkOnPress, "BTN_CMP_OK_ONPRESS");
  g_pGUI->RegisterAction(&HighscoreOnShow, "WND_DTP_HIGHSCORE_ONSHOW");
  g_pGUI->RegisterAction(&HighscoreOkOnPress, "BTN_HS_OK_ONPRESS");
  g_pGUI->RegisterAction(&UpdateHighscoreOkButton, "TBX_HS_NAME_ONINPUT");
  g_pGUI->RegisterAction(&DialogOnShow, "WND_DTP_HELP_ONSHOW");
  g_pGUI->RegisterAction(&HelpOkOnPress, "BTN_HLP_OK_ONPRESS");
}

void OnPuzzleComplete() {
  M2D_CHECKPOINT;
  elapsedTime = RoundTime(elapsedTime);
  g_pGUI->ExecuteElementCommand("WND_DTP_MAINWINDOW", GUICMD_DISABLE);
  if (bestTime <= elapsedTime)
    g_pGUI->ExecuteElementCommand("WND_DTP_COMPLETE", GUICMD_SHOW);
  else
    g_pGUI->ExecuteElementCommand("WND_DTP_HIGHSCORE", GUICMD_SHOW);
}
