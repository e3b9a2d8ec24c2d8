// The shared part of the fuzz targets: a private working directory, the
// engine started headless on the recording device for every input and shut
// down after it, the DATA folder the resource subsystem reads, and the rule
// that separates an expected failure from a finding.
//
// Bad data must end as the engine's exception (CEHSException) or a reader's
// plain-text error (const char*). Both are caught here and the input counts as
// handled. Anything else escapes to libFuzzer: a sanitizer report, a signal,
// another exception type. A fault that the engine's translator turned into its
// exception (type Win32) is a crash too, and aborts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmorvane.h"

class CMorvaneGUI;

namespace m2dfuzz {

// Once per process: a fresh temporary working directory (the engine writes
// gamelog.txt there), headless back ends, SDL's dummy audio driver.
void Init();

// Runs fp_fn; engine exceptions and plain-text errors are swallowed.
void Guard(const std::function<void()>& fp_fn);

void WriteFile(const std::string& fp_strPath, const void* fp_pData, std::size_t fp_uSize);
void WriteFile(const std::string& fp_strPath, const std::string& fp_strBytes);

// One resource line of the descriptor DATA/res.xml.
struct SRes {
  std::string id, type, file;
  int tag = 1;
  int data1 = 0, data2 = 0, data3 = 0;
};
// Empties DATA/ and writes a descriptor listing fp_vRes.
void WriteDescriptor(const std::vector<SRes>& fp_vRes);
// Init() and WriteDescriptor(fp_vRes), the first time only: the set-up of a
// target whose descriptor is the same for every input.
void InitOnce(const std::vector<SRes>& fp_vRes);

// A technique pack with "TEQ_FUZZ", a 4x4 texture "TEX_FUZZ" (TGA) and a font
// "FNT_FUZZ" over them: what GUI data and scripts name. Tag 1.
std::vector<SRes> ContextResources();

// What a session starts beside the engine core and the resources.
enum : unsigned {
  kGraphics = 1,  // graphics on the recording device, 800x600
  kInput = 2,     // the keyboard and mouse (needs kGraphics)
  kSound = 4,     // sound on the library's manual output
  kScripts = 8,
  kGUI = 16,      // the GUI manager with the standard classes (needs the others)
};

// One engine session: starts what fp_uParts asks for, loads the resources
// with tag fp_iContextTag when not 0, runs fp_fnBody, and shuts everything
// down in order. Each stage is guarded on its own, so a failure in the body
// still shuts down what was started.
void RunSession(unsigned fp_uParts, int fp_iContextTag,
                const std::function<void(CMorvane*, CMorvaneGUI*)>& fp_fnBody);

// Mixes fp_uFrames frames on the manual audio output (streams and modules
// decode while they play).
void RenderAudio(std::uint32_t fp_uFrames);

}  // namespace m2dfuzz
