// The game's music as a complete tracker module: instruments, patterns and
// order list of a calm D dorian piece at 84 BPM that loops to its start.
#pragma once

#include "xm_writer.h"

namespace music {

xm::Module ComposeSong();

}  // namespace music
