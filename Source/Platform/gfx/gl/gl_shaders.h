// The shader programs of the OpenGL device: the drawing ones, each built for
// one combination of the fixed-function states that decide what a pixel
// computes, and the one that shows the back buffer in the window through the
// gamma ramp.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/gfx/gl/gl_functions.h"

namespace gfx::gl {

// The states a drawing program is built for. Operations and arguments of
// stages past kStages, and coordinate sets of stages that do not run, are 0,
// so states that draw alike share a program.
struct SDrawProgramKey {
  std::int32_t stages = 0;  // stages that run, 0 to 2
  std::int32_t ops[12] = {};  // per stage: colour op, arg 1, arg 2, alpha op, arg 1, arg 2
  std::int32_t coord[2] = {};  // texture coordinate set of each stage, 0 or 1
  std::int32_t fog = 0;        // 0 off, 1 vertex, 2 linear, 3 exp, 4 exp2
  std::int32_t specular = 0;   // 1 when specular is added
  std::int32_t alphaFunc = 0;  // comparison function, 0 when the alpha test is off
  bool operator==(const SDrawProgramKey&) const = default;
};

extern const char* const kDrawVertexShader;
// The drawing fragment shader for the states of fp_rKey.
std::string DrawFragmentShader(const SDrawProgramKey& fp_rKey);
extern const char* const kPresentVertexShader;
extern const char* const kPresentFragmentShader;

// Compiles and links a program; 0 (with the compiler's words in *fp_pError)
// on failure.
GLuint BuildProgram(const SGLFunctions& fp_rGL, const char* fp_pszVertex, const char* fp_pszFragment,
                    std::string* fp_pError);

}  // namespace gfx::gl
