// replaykit: writes replay files (M2D_REPLAY) that play the game without a
// person: fixed-length frames, one tick count, cursor moves, clicks, keys and
// typed text; and deals the game's boards from a seed to know where tiles lie.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace replaykit {

// DirectInput key codes the callers press.
inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyBackspace = 14;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyLeftShift = 42;
inline constexpr int kKeyF2 = 0x3C;
inline constexpr int kKeyF9 = 0x43;

// The activation message and its wParam: the state in the low word, the
// minimised flag in the high word.
inline constexpr std::uint32_t kMsgActivate = 0x0006;
inline constexpr std::uint64_t kActivateActive = 1;
inline constexpr std::uint64_t kActivateMinimized = 0x10000;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Builds a replay frame by frame. Every frame advances the clock by the same
// number of milliseconds and the tick count never changes, so the board the
// game deals is known in advance. Input state persists from frame to frame
// as the replay format says; only changes are written. Each operation below
// adds whole frames; Frames() is the number written so far, the index of the
// last one. The game's start-up takes frame 1 (it pumps messages once its
// window exists, before input is read): input put there is not seen.
class ReplayWriter {
 public:
  ReplayWriter(std::uint32_t fp_uFrameMs, std::uint32_t fp_uTick, std::uint32_t fp_uStartMs = 1000);

  long Frames() const { return frames_; }
  std::uint32_t FrameMs() const { return frameMs_; }

  void Wait(long fp_iFrames);
  // Whole frames, rounded to the nearest, at least one for any positive time.
  void WaitSeconds(double fp_dSeconds);

  // One frame with the cursor at p.
  void MoveTo(Point p);
  // The cursor travels in a straight line from where it is, arriving at p in
  // the last of fp_iFrames frames.
  void GlideTo(Point p, int fp_iFrames);

  // One frame with the cursor at p and the left button down; returns its index.
  long MouseDown(Point p);
  // One frame with the left button up.
  void MouseUp();
  // MouseDown then MouseUp: the game sees the click in the first frame and
  // the GUI's buttons fire on the release in the second. Returns the first.
  long Click(Point p);

  // The key down for one frame, up the next (with left shift held if asked).
  // Returns the index of the first.
  long Tap(int fp_iKey, bool fp_bShift = false);
  // The key held down for fp_iFrames frames (at least one), up the next.
  // Returns the index of the first.
  long Hold(int fp_iKey, long fp_iFrames);
  // Each character as a tap of its key on a US layout (capitals and the
  // shifted symbols with shift), fp_iPauseFrames empty frames after each.
  // Throws std::invalid_argument for a character that has no key here.
  void Type(std::string_view fp_Text, int fp_iPauseFrames = 0);
  // F9: the game saves screenshot<N>.bmp of that frame.
  void Screenshot() { Tap(kKeyF9); }

  // One frame that delivers a system message to the game's window (as the
  // window's own events would); returns its index.
  long Message(std::uint32_t fp_uMsg, std::uint64_t fp_uWParam, std::int64_t fp_iLParam);
  // The window minimised (it goes inactive; a full-screen device is lost
  // until it comes back), then restored and active again.
  long Minimize() { return Message(kMsgActivate, kActivateMinimized, 0); }
  long Restore() { return Message(kMsgActivate, kActivateActive, 0); }

  const std::string& Text() const { return text_; }
  bool Save(const std::string& fp_strPath) const;

 private:
  // Writes one frame with whatever input state differs from the last frame.
  void EmitFrame();

  std::uint32_t frameMs_;
  std::uint32_t tick_;
  std::uint32_t nowMs_;
  long frames_ = 0;
  std::string text_;

  // Input state wanted for the next frame, and as last written.
  Point cursor_{-1, -1};
  bool button_ = false;
  std::vector<int> keys_;
  Point writtenCursor_{-1, -1};
  bool writtenButton_ = false;
  std::vector<int> writtenKeys_;
  std::string messages_;  // "msg" lines of the next frame
};

// {==== Boards ===============================================================

struct Cell {
  int i = 0;  // column
  int j = 0;  // row
  friend bool operator==(const Cell&, const Cell&) = default;
};

// One dealt board: where each number lies.
class Board {
 public:
  Board(int fp_iSizeX, int fp_iSizeY);
  int SizeX() const { return sizeX_; }
  int SizeY() const { return sizeY_; }
  int Count() const { return sizeX_ * sizeY_; }
  Cell Where(int fp_iNumber) const { return cells_.at(static_cast<size_t>(fp_iNumber - 1)); }
  // 0 for a cell nobody was dealt to.
  int NumberAt(Cell c) const { return numbers_.at(static_cast<size_t>(c.i * sizeY_ + c.j)); }

 private:
  friend class BoardDealer;
  int sizeX_;
  int sizeY_;
  std::vector<Cell> cells_;
  std::vector<int> numbers_;
};

// Deals boards exactly as the game does: the generator is seeded once with
// the tick count, then each new board draws on from where the last one left
// off (for n = 1..N: i = rand() % sizex, j = rand() % sizey, again while that
// cell is taken). It uses this process's own rand(): nothing else may draw
// from it between the deals.
class BoardDealer {
 public:
  explicit BoardDealer(unsigned fp_uSeed);
  Board Deal(int fp_iSizeX, int fp_iSizeY);
};

// The screen position of the board: its top-left corner and one cell's size.
struct BoardGeometry {
  int x = 0;
  int y = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  Point CellCorner(Cell c) const { return {x + c.i * cellWidth, y + c.j * cellHeight}; }
  Point CellCentre(Cell c) const {
    return {x + c.i * cellWidth + cellWidth / 2, y + c.j * cellHeight + cellHeight / 2};
  }
};

// }====

// {==== The shipped game's screens =============================================

// Where the shipped data puts things, in back-buffer pixels: the 5 x 5 board,
// the main window's buttons, the help dialog's buttons and the OK button of
// the best-time dialog (the completion dialog's "Play again" lies under it
// too).
namespace shipped {

constexpr int kSize = 5;
constexpr BoardGeometry kBoard{48, 80, 88, 88};
constexpr Point kStart{652, 384}, kHelp{652, 448}, kExit{652, 512};
constexpr Point kHelpOk{548, 464}, kHelpNext{404, 464}, kHelpBack{228, 464};
constexpr Point kBestOk{400, 392};

}  // namespace shipped

// The bytes of a best-result file: the name, a zero byte, the time as a
// little-endian single.
std::string BestResultBytes(std::string_view fp_Name, float fp_fTime);

// }====

}  // namespace replaykit
