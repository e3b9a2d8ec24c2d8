// What the tests of the engine on the OpenGL device share: the engine's own
// screenshot of its last frame, decoded, and a window that keeps the GL
// driver loaded for the whole process. Only executables that link the engine
// use it.
#pragma once

#include "pixels.h"

class CMorvane;

namespace m2dtest {

// Takes the engine's screenshot of the last presented frame and decodes the
// file it wrote in the current directory; empty when there is none.
SPixels Shot(CMorvane& fp_rEngine);

// SDL unloads the GL driver when its last GL window goes, and Mesa's EGL
// leaves its state behind when unloaded (LeakSanitizer reports it). The
// device's adapter probe makes and destroys a window of its own before the
// engine's window exists, so a window kept for the whole process holds the
// driver loaded. Call it before starting the engine's graphics.
void KeepGLLoaded();

}  // namespace m2dtest
