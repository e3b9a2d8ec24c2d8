// gen_demo OUT: writes the demo replay that ./scripts/play runs without a
// display: one whole game played at a person's pace, with screenshots of the
// main screen, the board in play, the best-time dialog and the new board.
#include <cstdio>

#include "replaykit.h"

namespace {

using replaykit::Board;
using replaykit::BoardDealer;
using replaykit::BoardGeometry;
using replaykit::Cell;
using replaykit::Point;
using replaykit::ReplayWriter;

// 50 frames a second, as a monitor would show it.
constexpr std::uint32_t kFrameMs = 20;
// The tick count the game seeds its board with; any value deals a full board.
constexpr std::uint32_t kSeed = 20240611;

// The shipped main screen: the 5 x 5 board of 88-pixel cells at (48, 80) and
// the Start button's centre.
constexpr BoardGeometry kBoard{48, 80, 88, 88};
constexpr int kSize = 5;
constexpr Point kStart{652, 384};
// Where the OK buttons of the best-time dialog (y 376..424) and of the
// completion dialog (y 360..408) overlap: the demo ends the same way when a
// faster time is already stored and the completion dialog opens instead.
constexpr Point kDialogOk{400, 392};

// A small deterministic wobble so the cursor does not land on every cell's
// exact centre, and the pace varies a little from tile to tile.
int Wobble(int n, int fp_iSalt, int fp_iRange) {
  const unsigned h = static_cast<unsigned>(n) * 2654435761u + static_cast<unsigned>(fp_iSalt) * 40503u;
  return static_cast<int>((h >> 16) % static_cast<unsigned>(2 * fp_iRange + 1)) - fp_iRange;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_demo <output .m2dreplay>\n");
    return 2;
  }
  BoardDealer tmp_Dealer(kSeed);
  const Board tmp_Board = tmp_Dealer.Deal(kSize, kSize);

  ReplayWriter w(kFrameMs, kSeed);
  // The main screen as the game opens, the cursor resting beside the board
  // (input from the second frame on: the first goes by in the start-up).
  w.Wait(1);
  w.MoveTo({620, 200});
  w.WaitSeconds(1.0);
  w.Screenshot();
  w.WaitSeconds(0.3);

  w.GlideTo(kStart, 20);
  w.WaitSeconds(0.15);
  w.Click(kStart);
  w.WaitSeconds(0.4);

  // Every tile in order: a glide of 0.26 to 0.38 s, a short aim, the click.
  for (int n = 1; n <= tmp_Board.Count(); ++n) {
    const Point c = kBoard.CellCentre(tmp_Board.Where(n));
    const Point p{c.x + Wobble(n, 1, 14), c.y + Wobble(n, 2, 14)};
    w.GlideTo(p, 16 + Wobble(n, 3, 3));
    w.Wait(2 + Wobble(n, 4, 1));
    w.Click(p);
    if (n == 12) w.Screenshot();
  }

  // The best-time dialog slides in; the name is typed into its box.
  w.WaitSeconds(0.6);
  w.Screenshot();
  w.WaitSeconds(0.4);
  w.Type("Demo", 6);
  w.WaitSeconds(0.4);
  w.Screenshot();
  w.GlideTo(kDialogOk, 20);
  w.WaitSeconds(0.15);
  w.Click(kDialogOk);

  // The next board, with the best result shown beside it; then the replay
  // ends, which quits the game.
  w.GlideTo({720, 568}, 20);
  w.WaitSeconds(0.8);
  w.Screenshot();
  w.WaitSeconds(0.3);

  if (!w.Save(argv[1])) {
    std::fprintf(stderr, "gen_demo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
