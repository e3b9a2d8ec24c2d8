// The OpenGL back end of the device: an OpenGL 3.3 (or later) core context
// on the game window, drawing into an off-screen target of the back buffer's
// size with shader programs built for the fixed-function states the engine
// sets; Present copies the target into the window when it fits exactly and
// no gamma ramp applies, else scales it in (letterboxed) through the ramp
// (full screen only). The window comes from the os stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/gfx/d3d8.h"

namespace gfx::gl {

// The Direct3D object of this back end, or null when the os stand-in has no
// display. The adapter (its name, the largest texture) is probed with a
// hidden window and context the first time it is asked.
IDirect3D8* CreateDirect3D();

// What the last failure of this back end was about ("" when none), for
// diagnostics: the device's results only carry a code.
std::string LastErrorText();

// How many draw calls the OpenGL devices of this process have sent to OpenGL
// so far, the pass that shows the back buffer in the window included. A plain
// counter, for benchmarks to read between frames.
std::uint64_t DrawCallCount();

// One draw call of a captured frame: its vertices as a triangle list, the
// texture its first stage read (0 when no stage read one) and the blending
// and filtering it was drawn with (OpenGL enums).
struct SCapturedDraw {
  std::uint32_t firstVertex = 0;  // into SDrawCapture::vertices, in vertices
  std::uint32_t vertexCount = 0;
  std::uint32_t texture = 0;
  bool blend = false;
  std::uint32_t srcBlend = 0, dstBlend = 0, blendEquation = 0;
  std::int32_t minFilter = 0, magFilter = 0;
};

// The draws of one frame with their vertices in the device's pre-transformed
// layout (x, y, z, rhw floats; diffuse, specular ARGB; two u, v pairs).
struct SDrawCapture {
  std::uint32_t stride = 0;
  std::uint32_t targetWidth = 0, targetHeight = 0;
  std::vector<std::uint8_t> vertices;
  std::vector<SCapturedDraw> draws;
};

// Test access to a device of this back end.
class IGLDeviceTestAccess {
 public:
  // At the next successful Present, the window's pixels as drawn (after
  // scaling and the gamma ramp) are copied to *fp_pPixels as RGBA bytes, top
  // row first, with their size in *fp_piWidth and *fp_piHeight.
  virtual void CaptureNextPresent(std::vector<std::uint8_t>* fp_pPixels, int* fp_piWidth, int* fp_piHeight) = 0;
  // The draw calls from now until the next successful Present are recorded
  // into *fp_pCapture (emptied first).
  virtual void CaptureFrameDraws(SDrawCapture* fp_pCapture) = 0;
  // The back buffer as drawn so far, ARGB, top row first.
  virtual void ReadBackBuffer(std::vector<std::uint32_t>* fp_pPixels) = 0;
  // The OpenGL version string of the context.
  virtual std::string ContextVersion() = 0;

 protected:
  ~IGLDeviceTestAccess() = default;
};

// The test access of an OpenGL device, or null for another back end's device.
IGLDeviceTestAccess* AsGLDevice(IDirect3DDevice8* fp_pDevice);

}  // namespace gfx::gl
