// The board and its rules: dealing the numbered tiles into random cells,
// the click on the expected tile, removing hit tiles at the end of the frame,
// completion, the clock's rounding, and drawing the tiles and the cursor.
#include "cgame_element.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "cmorvane.h"
#include "game_actions.h"
#include "gameinit_routine.h"
#include "highscore.h"
#include "m2dgui_cmorvanegui.h"

static constexpr int kM2DFileID = 1010;

TBoard board;
float boardX = 0.0f;
float boardY = 0.0f;
float cellWidth = 0.0f;
float cellHeight = 0.0f;
std::int32_t totalCount = 0;
std::int32_t nextNumber = 1;
std::uint8_t boardActive = 0;
float elapsedTime = 0.0f;
std::int32_t gameState = GAMESTATE_IDLE;
float cursorX = 100.0f;
float cursorY = 100.0f;

namespace {

// Where a tile's number starts, as fractions of the cell: one digit further
// right than two, so both look centred.
constexpr float kNumberShiftX1 = 0.38461539f;
constexpr float kNumberShiftX2 = 0.23255813f;
constexpr float kNumberShiftY = 0.29411763f;
constexpr float kNumberScale = 0.8f;

// The mouse button that clicks tiles (the primary one).
constexpr std::int32_t kPrimaryButton = 1;

}  // namespace

// {==== CGameElement ==========================================================

CGameElement::CGameElement(float fp_fX, float fp_fY, std::int32_t fp_iNumber,
                           std::int32_t fp_iType) {
  M2D_CHECKPOINT;
  if (fp_fX < boardX || fp_fY < boardY)
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in CGameElement::CGameElement: invalid element coords!");
  // The board's size in 64 bits: the product of two sizes from data may not
  // fit in 32.
  const std::int64_t tmp_iMax =
      static_cast<std::int64_t>(sizex.GetValue()) * static_cast<std::int64_t>(sizey.GetValue());
  if (fp_iNumber < 1 || fp_iNumber > tmp_iMax)
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in CGameElement::CGameElement: invalid element number!");
  if (fp_iType < 1 || fp_iType > 3)
    M2D_THROW(EHS_TYPE_GAME, 0, "Error in CGameElement::CGameElement: invalid element type!");
  x = fp_fX;
  y = fp_fY;
  number = fp_iNumber;
  type = fp_iType;
  state = GAMEELEMENT_INPLAY;
}

void CGameElement::Redraw() {
  M2D_CHECKPOINT;
  float tmp_fR = 0.0f, tmp_fG = 0.0f, tmp_fB = 0.0f;
  switch (type) {
    case 1:
      tmp_fR = color1r.GetValue(), tmp_fG = color1g.GetValue(), tmp_fB = color1b.GetValue();
      break;
    case 2:
      tmp_fR = color2r.GetValue(), tmp_fG = color2g.GetValue(), tmp_fB = color2b.GetValue();
      break;
    case 3:
      tmp_fR = color3r.GetValue(), tmp_fG = color3g.GetValue(), tmp_fB = color3b.GetValue();
      break;
    default:
      M2D_THROW(EHS_TYPE_GAME, 0, "Error in CGameElement::Redraw: invalid element type!");
  }
  g_pM2D->GFX_VQuadSetColor(tmp_fR, tmp_fG, tmp_fB, 1.0f);
  g_pM2D->GFX_VQuadSetPos(x, y, cellWidth, cellHeight, 0.5f);
  g_pM2D->GFX_VQuadSetTexCoords(1, 0.0f, 0.0f, 1.0f, 1.0f);
  g_pM2D->GFX_TechApply(TEQ_STD2);
  g_pM2D->GFX_TexSet(TEX_TILE, 0);
  g_pM2D->GFX_SceneRender();

  // The number's text on the stack: drawing runs every frame and must not
  // allocate.
  char tmp_szNumber[16];
  std::snprintf(tmp_szNumber, sizeof(tmp_szNumber), "%d", static_cast<int>(number));
  const float tmp_fShiftX = (number >= 1 && number <= 9) ? kNumberShiftX1 : kNumberShiftX2;
  // By name: a font missing from the data is reported as such, where its
  // handle (-1) would quietly draw with whatever font is first.
  g_pM2D->GFX_FontSet("FNT_FONT1");
  g_pM2D->GFX_FontDrawTextEx(tmp_szNumber, x + cellWidth * tmp_fShiftX,
                             y + cellHeight * kNumberShiftY, 0, 0, 1.0f, true, kNumberScale, 0.0f,
                             0.0f);
}

// }====

// {==== The rules =============================================================

std::int32_t BandOfNumber(std::int32_t fp_iNumber, std::int32_t fp_iBand) {
  if (fp_iNumber <= fp_iBand) return 1;
  if (static_cast<std::int64_t>(fp_iNumber) <= 2 * static_cast<std::int64_t>(fp_iBand)) return 2;
  return 3;
}

void NewGame() {
  M2D_CHECKPOINT;
  ClearBoard();
  UpdateBestResultDisplay();
  SetupBoard();
  g_pGUI->SetElementParam("L_MW_TIME_TIME", GUIPARAM_TEXT,
                          CGUIValue(FormatTime(RoundTime(elapsedTime))));
}

void SetupBoard() {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iSizeX = sizex.GetValue();
  const std::int32_t tmp_iSizeY = sizey.GetValue();
  if (tmp_iSizeX > 0 && tmp_iSizeY > 0) board.Allocate(tmp_iSizeX, tmp_iSizeY);
  for (std::int32_t i = 0; i < tmp_iSizeX; ++i)
    for (std::int32_t j = 0; j < tmp_iSizeY; ++j) board.At(i, j) = nullptr;

  // The start-up refuses boards of more than 2^31 - 1 cells, so the product
  // fits; the band is a third of it, rounded down, taken through the same
  // single-precision constant as always so existing boards deal the same.
  totalCount = tmp_iSizeX * tmp_iSizeY;
  const std::int32_t tmp_iBand = static_cast<std::int32_t>(static_cast<float>(totalCount) *
                                                           0.33333334f);
  for (std::int32_t n = 1; n <= totalCount; ++n) {
    std::int32_t i = 0;
    std::int32_t j = 0;
    do {
      i = std::rand() % tmp_iSizeX;
      j = std::rand() % tmp_iSizeY;
    } while (board.At(i, j) != nullptr);
    board.At(i, j) = new CGameElement(boardX + static_cast<float>(i) * cellWidth,
                                      boardY + static_cast<float>(j) * cellHeight, n,
                                      BandOfNumber(n, tmp_iBand));
  }
  nextNumber = 1;
  boardActive = 1;
  elapsedTime = 0.0f;
  gameState = GAMESTATE_PLAYING;
  g_pGUI->SetElementParam("TILE_MW_TIME", GUIPARAM_VISIBLE, CGUIValue(true));
}

void HandleBoardClick() {
  M2D_CHECKPOINT;
  std::int32_t tmp_iX = 0;
  std::int32_t tmp_iY = 0;
  g_pM2D->INP_MouseGetCursorPos(&tmp_iX, &tmp_iY);
  cursorX = static_cast<float>(tmp_iX);
  cursorY = static_cast<float>(tmp_iY);
  if (!g_pM2D->INP_MouseIsKeyClicked(kPrimaryButton) || boardActive != 1 ||
      gameState == GAMESTATE_DIALOG || gameState == GAMESTATE_IDLE)
    return;
  const float tmp_fX = (cursorX - boardX) / cellWidth;
  const float tmp_fY = (cursorY - boardY) / cellHeight;
  // Written so that a NaN (a cell size of 0 in the data) counts as outside:
  // converting it to a cell index would be undefined.
  if (!(tmp_fX >= 0.0f && tmp_fX < static_cast<float>(sizex.GetValue()) && tmp_fY >= 0.0f &&
        tmp_fY < static_cast<float>(sizey.GetValue())))
    return;
  CGameElement* tmp_pTile =
      board.At(static_cast<std::int32_t>(tmp_fX), static_cast<std::int32_t>(tmp_fY));
  if (tmp_pTile == nullptr || tmp_pTile->number != nextNumber) return;
  tmp_pTile->state = GAMEELEMENT_HIT;
  ++nextNumber;
  g_pM2D->SFX_SoundPlay(SND_PIECEMOVE, 0, -1, -1, -101);
}

void RemoveHitElements() {
  M2D_CHECKPOINT;
  if (gameState == GAMESTATE_DIALOG || gameState == GAMESTATE_IDLE) return;
  for (std::int32_t i = 0; i < sizex.GetValue(); ++i) {
    for (std::int32_t j = 0; j < sizey.GetValue(); ++j) {
      CGameElement*& tmp_rCell = board.At(i, j);
      if (tmp_rCell != nullptr && tmp_rCell->IsHit()) {
        delete tmp_rCell;
        tmp_rCell = nullptr;
      }
    }
  }
}

bool IsPuzzleComplete() { return nextNumber > totalCount; }

void ClearBoard() {
  M2D_CHECKPOINT;
  if (boardActive != 1 || sizex.GetValue() <= 0) return;
  for (std::int32_t i = 0; i < sizex.GetValue(); ++i) {
    for (std::int32_t j = 0; j < sizey.GetValue(); ++j) {
      CGameElement*& tmp_rCell = board.At(i, j);
      delete tmp_rCell;
      tmp_rCell = nullptr;
    }
  }
}

float RoundTime(float fp_fSeconds) {
  // Milliseconds in double precision, truncated toward zero; saturated so
  // that no float reaching here (huge, infinite, NaN) converts out of range.
  const double tmp_dMs = static_cast<double>(fp_fSeconds) * 1000.0;
  std::int64_t tmp_iMs = 0;
  if (tmp_dMs >= 9.2e18)
    tmp_iMs = INT64_MAX / 10 * 10;
  else if (tmp_dMs <= -9.2e18)
    tmp_iMs = INT64_MIN / 10 * 10;
  else if (tmp_dMs == tmp_dMs)
    tmp_iMs = static_cast<std::int64_t>(tmp_dMs);
  if (tmp_iMs % 10 == 0) tmp_iMs += 1;
  return static_cast<float>(static_cast<double>(tmp_iMs) * 0.001);
}

void DrawBoard() {
  M2D_CHECKPOINT;
  if (gameState == GAMESTATE_IDLE || boardActive == 0) return;
  for (std::int32_t i = 0; i < sizex.GetValue(); ++i) {
    for (std::int32_t j = 0; j < sizey.GetValue(); ++j) {
      CGameElement* tmp_pTile = board.At(i, j);
      if (tmp_pTile != nullptr) tmp_pTile->Redraw();
    }
  }
}

void DrawCursor() {
  M2D_CHECKPOINT;
  g_pM2D->GFX_VQuadSetColor(1.0f, 1.0f, 1.0f, 1.0f);
  g_pM2D->GFX_VQuadSetPos(cursorX, cursorY, 32.0f, 32.0f, 0.5f);
  g_pM2D->GFX_VQuadSetTexCoords(1, 0.0f, 0.0f, 1.0f, 1.0f);
  g_pM2D->GFX_TexSet(TEX_CURSOR, 0);
  g_pM2D->GFX_TechApply(TEQ_STD2);
  g_pM2D->GFX_SceneRender();
}

// }====
