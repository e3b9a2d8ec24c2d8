// Writes the soak's replay: many whole games of the shipped game in a row.
// The boards are dealt as the game deals them, every tile is clicked in
// order, and the dialog at the end of each board is answered: a name is
// typed and OK pressed, at a spot that is also the completion dialog's
// "Play again", so either dialog deals the next board.
//
//   soak_replay <boards> <file>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "replaykit.h"

namespace {

using replaykit::Board;
using replaykit::BoardDealer;
using replaykit::BoardGeometry;
using replaykit::Point;
using replaykit::ReplayWriter;

constexpr std::uint32_t kFrameMs = 10;
constexpr unsigned kSeed = 31337;
using namespace replaykit::shipped;
constexpr Point kOkOrPlayAgain = kBestOk;
// The main window settles, a dialog slides in and takes clicks once shown.
constexpr long kSettleFrames = 20;
constexpr long kDialogFrames = 50;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: soak_replay <boards> <file>\n");
    return 2;
  }
  const long tmp_iBoards = std::strtol(argv[1], nullptr, 10);
  if (tmp_iBoards < 1) return 2;
  BoardDealer tmp_oDealer(kSeed);
  ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames);
  w.Click(kStart);
  for (long b = 0; b < tmp_iBoards; ++b) {
    const Board tmp_oBoard = tmp_oDealer.Deal(kSize, kSize);
    // Some boards quicker than others, so new best times come now and then.
    const long tmp_iGap = b % 7 == 0 ? 0 : 1 + b % 3;
    for (int n = 1; n <= tmp_oBoard.Count(); ++n) {
      w.Wait(tmp_iGap);
      w.Click(kBoard.CellCentre(tmp_oBoard.Where(n)));
    }
    w.Wait(kDialogFrames);
    w.Type("Soak");
    w.Click(kOkOrPlayAgain);
  }
  w.Wait(20);
  if (!w.Save(argv[2])) {
    std::fprintf(stderr, "soak_replay: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%ld\n", w.Frames());
  return 0;
}
