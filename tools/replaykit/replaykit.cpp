// replaykit: the replay writer (frames, readings, input records) and the
// board dealer that repeats the game's placement loop.
#include "replaykit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace replaykit {

namespace {

// One entry of the typing table: the character, the key code that types it, and whether left shift
// must be held with it.
struct SCharKey {
  char c;
  int code;
  bool shift;
};

// The characters a replay can type, with their DirectInput codes on a US
// layout: what the engine's text entry turns back into the same characters.
constexpr SCharKey kCharKeys[] = {
    {'a', 30, false}, {'b', 48, false}, {'c', 46, false}, {'d', 32, false}, {'e', 18, false},
    {'f', 33, false}, {'g', 34, false}, {'h', 35, false}, {'i', 23, false}, {'j', 36, false},
    {'k', 37, false}, {'l', 38, false}, {'m', 50, false}, {'n', 49, false}, {'o', 24, false},
    {'p', 25, false}, {'q', 16, false}, {'r', 19, false}, {'s', 31, false}, {'t', 20, false},
    {'u', 22, false}, {'v', 47, false}, {'w', 17, false}, {'x', 45, false}, {'y', 21, false},
    {'z', 44, false}, {'1', 2, false},  {'2', 3, false},  {'3', 4, false},  {'4', 5, false},
    {'5', 6, false},  {'6', 7, false},  {'7', 8, false},  {'8', 9, false},  {'9', 10, false},
    {'0', 11, false}, {'-', 12, false}, {'_', 12, true},  {'.', 52, false}, {' ', 57, false},
    {'!', 2, true},   {'?', 53, true},
};

// Folds a capital to lower case to find its entry, then keeps the character as given and adds
// shift. For example, 'A' finds {'a', 30, false} and returns code 30 with shift. Any character not
// in the table, such as '@', throws.
SCharKey KeyOf(char fp_c) {
  const bool tmp_bUpper = fp_c >= 'A' && fp_c <= 'Z';
  const char tmp_cLookup = tmp_bUpper ? static_cast<char>(fp_c - 'A' + 'a') : fp_c;
  for (const SCharKey& k : kCharKeys) {
    if (k.c == tmp_cLookup) return {fp_c, k.code, k.shift || tmp_bUpper};
  }
  throw std::invalid_argument(std::string("replaykit: no key types '") + fp_c + "'");
}

}  // namespace

// {==== ReplayWriter =========================================================

ReplayWriter::ReplayWriter(std::uint32_t fp_uFrameMs, std::uint32_t fp_uTick,
                           std::uint32_t fp_uStartMs)
    : frameMs_(fp_uFrameMs), tick_(fp_uTick), nowMs_(fp_uStartMs) {
  // The format line, then the start time and tick count; with the defaults and a tick of 7 this
  // reads "init 1000 7".
  text_ = "m2dreplay 1\ninit ";
  text_ += std::to_string(nowMs_);
  text_ += ' ';
  text_ += std::to_string(fp_uTick);
  text_ += '\n';
}

// The clock advances before the frame is written, so frame 1 carries start plus one frame length.
// Time and tick go out in every frame; cursor, button and keys go out only when they differ from
// the last written values. Queued messages come last.
void ReplayWriter::EmitFrame() {
  nowMs_ += frameMs_;
  ++frames_;
  // Appended piece by piece: g++ 12 warns falsely about "literal + string".
  auto tmp_Number = [this](long fp_iValue) {
    text_ += ' ';
    text_ += std::to_string(fp_iValue);
  };
  text_ += "frame\ntime";
  tmp_Number(static_cast<long>(nowMs_));
  // The tick count in every frame: a frame without one repeats the last
  // reading the program took, and the game takes its first (the board's
  // seed) only after its start-up has already begun the first frame.
  text_ += "\ntick";
  tmp_Number(static_cast<long>(tick_));
  text_ += '\n';
  // Both the wanted and the written cursor start at (-1, -1), so no cursor line appears until the
  // first move.
  if (cursor_.x != writtenCursor_.x || cursor_.y != writtenCursor_.y) {
    text_ += "cursor";
    tmp_Number(cursor_.x);
    tmp_Number(cursor_.y);
    text_ += '\n';
    writtenCursor_ = cursor_;
  }
  if (button_ != writtenButton_) {
    text_ += button_ ? "mouse 0 0 0 1\n" : "mouse 0 0 0\n";
    writtenButton_ = button_;
  }
  // The whole list is compared, order included. Releasing every key writes a bare "keys" line with
  // no codes.
  if (keys_ != writtenKeys_) {
    text_ += "keys";
    for (int k : keys_) tmp_Number(k);
    text_ += '\n';
    writtenKeys_ = keys_;
  }
  // Messages queued by Message belong to this frame only, so they are dropped from the queue once
  // written.
  text_ += messages_;
  messages_.clear();
}

void ReplayWriter::Wait(long fp_iFrames) {
  for (long i = 0; i < fp_iFrames; ++i) EmitFrame();
}

// With 16 ms frames, 0.5 s gives lround(31.25) = 31 frames. A time of 0.001 s rounds to 0, which
// max raises to 1.
void ReplayWriter::WaitSeconds(double fp_dSeconds) {
  if (fp_dSeconds <= 0.0) return;
  const long tmp_iFrames = std::lround(fp_dSeconds * 1000.0 / static_cast<double>(frameMs_));
  Wait(std::max(1L, tmp_iFrames));
}

void ReplayWriter::MoveTo(Point p) {
  cursor_ = p;
  EmitFrame();
}

void ReplayWriter::GlideTo(Point p, int fp_iFrames) {
  // From outside the window (no cursor yet) there is no path to follow.
  const Point tmp_From = cursor_.x < 0 && cursor_.y < 0 ? p : cursor_;
  for (int f = 1; f <= fp_iFrames; ++f) {
    // Eased, so the cursor slows down as it reaches the target as a hand does.
    const double t = static_cast<double>(f) / fp_iFrames;
    // This is smoothstep: e is 0.5 at t = 0.5 and exactly 1 at t = 1, so the last frame sits on p.
    // Zero or fewer frames write nothing.
    const double e = t * t * (3.0 - 2.0 * t);
    MoveTo({tmp_From.x + static_cast<int>(std::lround((p.x - tmp_From.x) * e)),
            tmp_From.y + static_cast<int>(std::lround((p.y - tmp_From.y) * e))});
  }
}

// frames_ already counts the frame just written, so it is that frame's index.
long ReplayWriter::MouseDown(Point p) {
  cursor_ = p;
  button_ = true;
  EmitFrame();
  return frames_;
}

void ReplayWriter::MouseUp() {
  button_ = false;
  EmitFrame();
}

long ReplayWriter::Click(Point p) {
  const long tmp_iDown = MouseDown(p);
  MouseUp();
  return tmp_iDown;
}

// Any keys still held are dropped. Shift is listed before the key in the same frame.
long ReplayWriter::Tap(int fp_iKey, bool fp_bShift) {
  keys_.clear();
  if (fp_bShift) keys_.push_back(kKeyLeftShift);
  keys_.push_back(fp_iKey);
  EmitFrame();
  const long tmp_iDown = frames_;
  keys_.clear();
  EmitFrame();
  return tmp_iDown;
}

long ReplayWriter::Hold(int fp_iKey, long fp_iFrames) {
  keys_.clear();
  keys_.push_back(fp_iKey);
  EmitFrame();
  const long tmp_iDown = frames_;
  // The first frame plus fp_iFrames - 1 waits gives fp_iFrames frames down. A count of zero or
  // less makes Wait do nothing, leaving one frame down.
  Wait(fp_iFrames - 1);
  keys_.clear();
  EmitFrame();
  return tmp_iDown;
}

// Each character costs two frames plus the pause. A character with no key throws after the earlier
// characters are already written.
void ReplayWriter::Type(std::string_view fp_Text, int fp_iPauseFrames) {
  for (char c : fp_Text) {
    const SCharKey k = KeyOf(c);
    Tap(k.code, k.shift);
    Wait(fp_iPauseFrames);
  }
}

long ReplayWriter::Message(std::uint32_t fp_uMsg, std::uint64_t fp_uWParam,
                           std::int64_t fp_iLParam) {
  messages_ += "msg ";
  messages_ += std::to_string(fp_uMsg);
  messages_ += ' ';
  messages_ += std::to_string(fp_uWParam);
  messages_ += ' ';
  messages_ += std::to_string(fp_iLParam);
  messages_ += '\n';
  EmitFrame();
  return frames_;
}

// The stream state is read after close, so a failed open, write or close returns false.
bool ReplayWriter::Save(const std::string& fp_strPath) const {
  std::ofstream tmp_File(fp_strPath, std::ios::binary | std::ios::trunc);
  tmp_File << text_;
  tmp_File.close();
  return static_cast<bool>(tmp_File);
}

// }====

// {==== Boards ===============================================================

Board::Board(int fp_iSizeX, int fp_iSizeY)
    : sizeX_(fp_iSizeX),
      sizeY_(fp_iSizeY),
      cells_(static_cast<size_t>(fp_iSizeX * fp_iSizeY)),
      numbers_(static_cast<size_t>(fp_iSizeX * fp_iSizeY), 0) {}

// Seeds the process-wide generator that Deal draws from.
BoardDealer::BoardDealer(unsigned fp_uSeed) { std::srand(fp_uSeed); }

Board BoardDealer::Deal(int fp_iSizeX, int fp_iSizeY) {
  if (fp_iSizeX < 1 || fp_iSizeY < 1) throw std::invalid_argument("replaykit: empty board");
  Board tmp_Board(fp_iSizeX, fp_iSizeY);
  // The loop places numbers 1..N at random empty cells, retrying on taken cells. While n <= N at
  // least one cell is still empty, so the retry loop always ends.
  for (int n = 1; n <= tmp_Board.Count(); ++n) {
    Cell c;
    do {
      c.i = std::rand() % fp_iSizeX;
      c.j = std::rand() % fp_iSizeY;
    } while (tmp_Board.NumberAt(c) != 0);
    // The same column-major index as NumberAt uses: on a 5 x 5 board, cell (2, 3) is at 2 * 5 + 3
    // = 13.
    tmp_Board.numbers_[static_cast<size_t>(c.i * fp_iSizeY + c.j)] = n;
    tmp_Board.cells_[static_cast<size_t>(n - 1)] = c;
  }
  return tmp_Board;
}

// }====

// {==== The best-result file ===============================================

std::string BestResultBytes(std::string_view fp_Name, float fp_fTime) {
  std::string tmp_str(fp_Name);
  tmp_str.push_back('\0');
  std::uint32_t tmp_uBits = 0;
  // The float's bits are pushed least significant byte first whatever the host order. For example,
  // the name "Ann" yields 3 + 1 + 4 = 8 bytes.
  std::memcpy(&tmp_uBits, &fp_fTime, sizeof(tmp_uBits));
  for (int i = 0; i < 4; ++i) tmp_str.push_back(static_cast<char>((tmp_uBits >> (8 * i)) & 0xFFu));
  return tmp_str;
}

// }====

}  // namespace replaykit
