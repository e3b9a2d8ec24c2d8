// The music's instruments, synthesised: a detuned soft pad, an FM
// electric-piano pluck, a round bass, a mallet bell and a filtered-noise
// shaker, each tuned to the tracker's note table and given its envelope.
#pragma once

#include "xm_writer.h"

namespace music {

// Length in frames of one cycle of a sample that is in tune when its
// relative note is fp_iRelativeNote and its finetune 0. Pitched samples are
// synthesised with exactly this cycle: finetune is applied by the player in
// sixteenths of a semitone only, too coarse to correct a sample by.
double CycleFrames(int fp_iRelativeNote);

// Sets the relative note of a sample whose waveform repeats every
// fp_dFramesPerCycle frames, so every note sounds at its equal-tempered
// pitch (A-4 = 440 Hz). Throws std::logic_error when that cycle is not one
// CycleFrames gives (more than 0.2 cent away).
void Tune(xm::Sample& fp_oSample, double fp_dFramesPerCycle);

xm::Instrument MakePad();
xm::Instrument MakePluck();
xm::Instrument MakeBass();
xm::Instrument MakeBell();
// Unpitched: meant to be played at C-5 only, where it runs at about 44.6 kHz.
xm::Instrument MakeShaker();

}  // namespace music
