// The manual output, for tests: BASS_Init with this device opens no device
// and starts no thread; the mixer renders only when the test asks, so a test
// can check the mixed frames themselves.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/audio/audio_source.h"

namespace audio {

constexpr int kAudioDeviceManual = -1000;

// Mixes fp_uFrames stereo frames into fp_pOut (interleaved left, right). While
// the output is paused (before BASS_Start, after BASS_Pause or BASS_Stop) it
// writes silence and time does not pass. False when the manual output is not
// the one open. A test may call it from a thread of its own, which then plays
// the part of the output's thread.
bool AudioManual_Render(float* fp_pOut, std::uint32_t fp_uFrames);
bool AudioManual_RenderS16(std::int16_t* fp_pOut, std::uint32_t fp_uFrames);

// How many blocks the open output's mixer has mixed (0 when none is open).
// A block that ends after another one ended has taken every request made
// before that: a test waits for two more than it read to know that what it
// asked for has reached the output's thread. Works with whichever output is
// open.
std::uint64_t AudioManual_BlocksMixed();

// A stream over a source the test made itself (one whose reading blocks,
// say), its frames at fp_uRate Hz; it is played and freed like any stream.
// Works with whichever output is open. 0 on failure, with the error code set.
std::uint32_t AudioManual_StreamCreate(std::unique_ptr<ISource> fp_pSource, std::uint32_t fp_uRate);

}  // namespace audio
