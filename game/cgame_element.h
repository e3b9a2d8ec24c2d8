// The board: one tile (CGameElement), the bounds-checked board array
// (T2DSafeArray), the board state, and the rules: dealing a shuffled board,
// the click on a tile, removing hit tiles, completion, the clock's rounding,
// and drawing the tiles and the mouse cursor.
#pragma once

#include <cstdint>

// Tile states.
constexpr std::int32_t GAMEELEMENT_INPLAY = 101;
constexpr std::int32_t GAMEELEMENT_HIT = 102;

// Game states.
constexpr std::int32_t GAMESTATE_PLAYING = 1;
constexpr std::int32_t GAMESTATE_DIALOG = 3;
constexpr std::int32_t GAMESTATE_IDLE = 4;

class CGameElement {
 public:
  // Throws (type Game) when the corner lies above or left of the board, the
  // number is outside 1 to sizex * sizey or the type outside 1 to 3.
  CGameElement(float fp_fX, float fp_fY, std::int32_t fp_iNumber, std::int32_t fp_iType);

  // The tile quad tinted with its band's colour, then its number.
  void Redraw();
  bool IsHit() const { return state == GAMEELEMENT_HIT; }

  float x;
  float y;
  std::int32_t number;
  std::int32_t state;
  std::int32_t type;
};

// A two-dimensional array whose reads and writes outside its bounds go to a
// spare slot holding tOutOfBoundsValue: a read gives that value, a write is
// lost. Access before anything is allocated throws a plain C string.
template <typename T, T tOutOfBoundsValue>
class T2DSafeArray {
 public:
  T2DSafeArray() = default;
  ~T2DSafeArray() { Release(); }
  T2DSafeArray(const T2DSafeArray&) = delete;
  T2DSafeArray& operator=(const T2DSafeArray&) = delete;

  // fp_iDim1 x fp_iDim2 slots, both above 0; the previous storage is freed
  // first. Other sizes leave the array empty.
  void Allocate(std::int32_t fp_iDim1, std::int32_t fp_iDim2) {
    Release();
    if (fp_iDim1 <= 0 || fp_iDim2 <= 0) return;
    rows = new T*[fp_iDim1];
    for (std::int32_t i = 0; i < fp_iDim1; ++i) rows[i] = nullptr;
    dim1 = fp_iDim1;
    try {
      for (std::int32_t i = 0; i < fp_iDim1; ++i) rows[i] = new T[fp_iDim2]();
    } catch (...) {
      dim2 = 0;
      Release();
      throw;
    }
    dim2 = fp_iDim2;
  }

  T& At(std::int32_t i, std::int32_t j) {
    if (rows == nullptr) throw "Error in T2DSafeArray<T, tOutOfBoundsValue>::At";
    if (i < 0 || j < 0 || i >= dim1 || j >= dim2) {
      outOfBounds = tOutOfBoundsValue;
      return outOfBounds;
    }
    return rows[i][j];
  }

  void Release() {
    if (rows != nullptr) {
      for (std::int32_t i = 0; i < dim1; ++i) delete[] rows[i];
      delete[] rows;
    }
    rows = nullptr;
    dim1 = 0;
    dim2 = 0;
  }

  std::int32_t GetDim1() const { return dim1; }
  std::int32_t GetDim2() const { return dim2; }
  bool IsAllocated() const { return rows != nullptr; }

 private:
  std::int32_t dim1 = 0;
  std::int32_t dim2 = 0;
  T outOfBounds = tOutOfBoundsValue;
  T** rows = nullptr;
};

using TBoard = T2DSafeArray<CGameElement*, nullptr>;

// Board state.
extern TBoard board;
extern float boardX, boardY, cellWidth, cellHeight;
extern std::int32_t totalCount;
extern std::int32_t nextNumber;
extern std::uint8_t boardActive;
extern float elapsedTime;
extern std::int32_t gameState;
extern float cursorX, cursorY;

void NewGame();
void SetupBoard();
void ClearBoard();
void HandleBoardClick();
void RemoveHitElements();
bool IsPuzzleComplete();
void DrawBoard();
void DrawCursor();
// The time truncated to whole milliseconds (computed in double precision);
// a multiple of 10 ms gets one more, so the third decimal is never 0.
float RoundTime(float fp_fSeconds);
// The colour band of tile fp_iNumber when every band holds fp_iBand numbers:
// 1 up to fp_iBand, 2 up to twice that, 3 for the rest.
std::int32_t BandOfNumber(std::int32_t fp_iNumber, std::int32_t fp_iBand);
