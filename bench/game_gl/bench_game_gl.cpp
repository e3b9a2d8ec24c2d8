// The game's frame on the OpenGL device, measured against its floor.
//
// Each run is a child process of this program: it copies the shipped data to
// a temporary folder, sets the board to 10 x 10 through the game's variables,
// and runs the real game in process on the OpenGL device with a replay that
// starts a board and keeps the cursor moving over it. At the end of the
// warm-up one frame's draws are captured (vertices, textures, blending) and
// the floor is built from them in an OpenGL context of its own on the same
// window: the same quads with the same textures (one texture array) and
// blending, in as few draw calls as the blending allows, with a minimal
// shader, straight into the window, presented the same way. Then the game's
// timed frames and the floor's alternate in chunks of a hundred, so both
// meet the same machine: a host that slows down halfway through a run slows
// both alike. Timed: wall between frame starts (the floor's chunks taken
// out of the game's), process CPU of every thread, OpenGL draw calls.
//
// Two environments: an Xvfb server this program starts on a free display
// (swap interval 0), and SDL's offscreen driver, where a swap does not wait
// for the rendering, so a glFinish follows every present (game and floor
// alike). Five runs each; the figures are the medians. Without an OpenGL
// context the environment is skipped with a message and no result lines.
//
//   bench_game_gl [--frames N] [--warmup N] [--runs N] [--env both|xvfb|offscreen]
//
// M2D_BENCH_KEEP=1 keeps each run's folder (the game's log) and names it.

#include <SDL.h>
#include <GL/glcorearb.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/gfx/gl/gl_device.h"
#include "Platform/os/os.h"
#include "cgame_element.h"
#include "cmorvane.h"
#include "gameinit_routine.h"
#include "mrv_window.h"
#include "replaykit.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kGoalRatio = 1.15;
constexpr int kBoardSize = 10;
constexpr std::uint32_t kFrameMs = 16;
constexpr unsigned kSeed = 4242;
// Frames before the timed ones: the main window settles, the start button is
// clicked, the board is dealt.
constexpr long kSettleFrames = 20;

struct SOptions {
  long frames = 3000;
  long warmup = 300;
  int runs = 5;
  std::string env = "both";
};

// {==== Figures of one run ===================================================

struct SRun {
  double wallMs = 0, cpuMs = 0, p50Ms = 0, p99Ms = 0, drawCalls = 0;
  double floorWallMs = 0, floorCpuMs = 0, floorP50Ms = 0, floorP99Ms = 0, floorDrawCalls = 0;
  long quads = 0, textures = 0;
  int windowW = 0, windowH = 0;
  bool playing = false;
};

double Percentile(std::vector<double> v, double fp_dQ) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(fp_dQ * static_cast<double>(v.size())));
  return v[i];
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// }====

// {==== OpenGL for the floor ==================================================

#define BENCH_GL_FUNCTIONS(X)                              \
  X(PFNGLGETERRORPROC, GetError)                           \
  X(PFNGLFINISHPROC, Finish)                               \
  X(PFNGLENABLEPROC, Enable)                               \
  X(PFNGLDISABLEPROC, Disable)                             \
  X(PFNGLVIEWPORTPROC, Viewport)                           \
  X(PFNGLCLEARCOLORPROC, ClearColor)                       \
  X(PFNGLCLEARPROC, Clear)                                 \
  X(PFNGLCOLORMASKPROC, ColorMask)                         \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                         \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation)                 \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                     \
  X(PFNGLGENTEXTURESPROC, GenTextures)                     \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)               \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                 \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                 \
  X(PFNGLGETTEXPARAMETERIVPROC, GetTexParameteriv)         \
  X(PFNGLGETTEXLEVELPARAMETERIVPROC, GetTexLevelParameteriv) \
  X(PFNGLGETTEXIMAGEPROC, GetTexImage)                     \
  X(PFNGLTEXIMAGE3DPROC, TexImage3D)                       \
  X(PFNGLTEXSUBIMAGE3DPROC, TexSubImage3D)                 \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)               \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                     \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                       \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                 \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                       \
  X(PFNGLBUFFERDATAPROC, BufferData)                       \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                 \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)             \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)       \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)             \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)     \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)             \
  X(PFNGLCREATESHADERPROC, CreateShader)                   \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                   \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                 \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                     \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)           \
  X(PFNGLDELETESHADERPROC, DeleteShader)                   \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                 \
  X(PFNGLATTACHSHADERPROC, AttachShader)                   \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                     \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                   \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                 \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                       \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)       \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                         \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                         \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)

struct SGL {
#define BENCH_GL_MEMBER(type, name) type name = nullptr;
  BENCH_GL_FUNCTIONS(BENCH_GL_MEMBER)
#undef BENCH_GL_MEMBER
  bool Load() {
    bool ok = true;
#define BENCH_GL_LOAD(type, name)                                               \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));             \
  ok = ok && name != nullptr;
    BENCH_GL_FUNCTIONS(BENCH_GL_LOAD)
#undef BENCH_GL_LOAD
    return ok;
  }
};

const char* const kFloorVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec3 aTex;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
out vec3 vTex;
out vec4 vColor;
void main() {
  gl_Position = vec4((aPos.x + 0.5) * uScale.x - 1.0, 1.0 - (aPos.y + 0.5) * uScale.y, 0.0, 1.0);
  vTex = aTex;
  vColor = aColor;
}
)";

const char* const kFloorFragment = R"(#version 330 core
in vec3 vTex;
in vec4 vColor;
uniform sampler2DArray uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vTex) * vColor; }
)";

GLuint Compile(const SGL& gl, GLenum fp_eType, const char* fp_pszSource) {
  const GLuint s = gl.CreateShader(fp_eType);
  gl.ShaderSource(s, 1, &fp_pszSource, nullptr);
  gl.CompileShader(s);
  GLint ok = 0;
  gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[1024] = {};
    gl.GetShaderInfoLog(s, sizeof(log), nullptr, log);
    std::fprintf(stderr, "floor shader: %s\n", log);
  }
  return s;
}

// The floor's vertex: screen position, texture array coordinates, colour.
struct SFloorVertex {
  float x, y, u, v, layer;
  std::uint32_t color;
};

// A batch of the floor: a run of draws with the same blending.
struct SFloorBatch {
  GLint first = 0;
  GLsizei count = 0;
  bool blend = false;
  GLenum src = GL_ONE, dst = GL_ZERO, equation = GL_FUNC_ADD;
};

// The captured frame redrawn with one texture array: each distinct texture's
// top level (swizzled to RGBA as its sampler would see it) becomes a layer of
// the largest size, coordinates scaled to match; untextured draws read a
// white layer. Mipmaps are built when the game's draws used them.
class CFloor {
 public:
  CFloor() = default;
  CFloor(const CFloor&) = delete;
  CFloor& operator=(const CFloor&) = delete;

  // Reads the captured textures in the game's context (the current one), then
  // makes the floor's own context and everything in it; the game's context
  // is current again on return.
  bool Build(const gfx::gl::SDrawCapture& fp_rCapture, SDL_Window* fp_pWindow, bool fp_bFinish) {
    window_ = fp_pWindow;
    finish_ = fp_bFinish;
    gameContext_ = SDL_GL_GetCurrentContext();
    if (gameContext_ == nullptr || !gl_.Load()) return false;
    while (gl_.GetError() != GL_NO_ERROR) {
    }
    width_ = fp_rCapture.targetWidth;
    height_ = fp_rCapture.targetHeight;
    // The layers.
    std::map<std::uint32_t, int> tmp_Layers;
    std::vector<std::vector<std::uint8_t>> tmp_Pixels;
    std::vector<std::pair<int, int>> tmp_Sizes;
    GLint tmp_iMin = GL_LINEAR, tmp_iMag = GL_LINEAR;
    int W = 1, H = 1;
    tmp_Pixels.emplace_back(4, 255);  // layer 0: white, for untextured draws
    tmp_Sizes.emplace_back(1, 1);
    gl_.ActiveTexture(GL_TEXTURE0);
    for (const gfx::gl::SCapturedDraw& d : fp_rCapture.draws) {
      if (d.texture == 0) continue;
      tmp_iMin = d.minFilter;
      tmp_iMag = d.magFilter;
      if (tmp_Layers.count(d.texture) != 0) continue;
      tmp_Layers[d.texture] = static_cast<int>(tmp_Pixels.size());
      gl_.BindTexture(GL_TEXTURE_2D, d.texture);
      GLint w = 0, h = 0, sw[4] = {};
      gl_.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
      gl_.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
      gl_.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, sw);
      std::vector<std::uint8_t> raw(static_cast<size_t>(w) * h * 4), px(raw.size());
      gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
      gl_.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
      for (size_t i = 0; i < raw.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
          const GLint s = sw[c];
          px[i + c] = s == GL_ZERO ? 0 : s == GL_ONE ? 255 : raw[i + static_cast<size_t>(s - GL_RED)];
        }
      }
      tmp_Pixels.push_back(std::move(px));
      tmp_Sizes.emplace_back(w, h);
      W = std::max(W, static_cast<int>(w));
      H = std::max(H, static_cast<int>(h));
    }
    textures_ = static_cast<long>(tmp_Layers.size());

    // Everything else lives in the floor's context, so the game's device
    // finds its own state untouched whenever it draws again.
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) return false;
    SDL_GL_SetSwapInterval(0);
    const bool tmp_bBuilt = BuildInOwnContext(fp_rCapture, tmp_Layers, tmp_Pixels, tmp_Sizes, W, H, tmp_iMin, tmp_iMag);
    Leave();
    return tmp_bBuilt;
  }

  ~CFloor() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  }

  // Switches the window to the floor's context, and back to the game's.
  void Enter() { SDL_GL_MakeCurrent(window_, context_); }
  void Leave() { SDL_GL_MakeCurrent(window_, gameContext_); }

 private:
  bool BuildInOwnContext(const gfx::gl::SDrawCapture& fp_rCapture, std::map<std::uint32_t, int>& tmp_Layers,
                         const std::vector<std::vector<std::uint8_t>>& tmp_Pixels,
                         const std::vector<std::pair<int, int>>& tmp_Sizes, int W, int H, GLint tmp_iMin,
                         GLint tmp_iMag) {
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.GenTextures(1, &array_);
    gl_.BindTexture(GL_TEXTURE_2D_ARRAY, array_);
    gl_.TexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, W, H, GLsizei(tmp_Pixels.size()), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < tmp_Pixels.size(); ++i)
      gl_.TexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, GLint(i), tmp_Sizes[i].first, tmp_Sizes[i].second, 1,
                        GL_RGBA, GL_UNSIGNED_BYTE, tmp_Pixels[i].data());
    const bool tmp_bMips = tmp_iMin != GL_LINEAR && tmp_iMin != GL_NEAREST;
    if (tmp_bMips) gl_.GenerateMipmap(GL_TEXTURE_2D_ARRAY);
    gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, tmp_iMin);
    gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, tmp_iMag);
    gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!tmp_bMips) gl_.TexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);

    // The vertices, and the batches: consecutive draws with the same blending.
    const std::uint32_t S = fp_rCapture.stride;
    for (const gfx::gl::SCapturedDraw& d : fp_rCapture.draws) {
      const int tmp_iLayer = d.texture != 0 ? tmp_Layers[d.texture] : 0;
      const float su = float(tmp_Sizes[size_t(tmp_iLayer)].first) / float(W);
      const float sv = float(tmp_Sizes[size_t(tmp_iLayer)].second) / float(H);
      for (std::uint32_t k = 0; k < d.vertexCount; ++k) {
        const std::uint8_t* p = fp_rCapture.vertices.data() + size_t(d.firstVertex + k) * S;
        float f[4], uv[2];
        std::uint32_t c = 0;
        std::memcpy(f, p, sizeof(f));
        std::memcpy(&c, p + 16, 4);
        std::memcpy(uv, p + 24, sizeof(uv));
        vertices_.push_back({f[0], f[1], uv[0] * su, uv[1] * sv, float(tmp_iLayer), c});
      }
      const bool tmp_bSame = !batches_.empty() && batches_.back().blend == d.blend &&
                             (!d.blend || (batches_.back().src == d.srcBlend && batches_.back().dst == d.dstBlend &&
                                           batches_.back().equation == d.blendEquation));
      if (!tmp_bSame) {
        SFloorBatch b;
        b.first = GLint(vertices_.size() - d.vertexCount);
        b.blend = d.blend;
        b.src = d.srcBlend;
        b.dst = d.dstBlend;
        b.equation = d.blendEquation;
        batches_.push_back(b);
      }
      batches_.back().count += GLsizei(d.vertexCount);
    }
    quads_ = static_cast<long>(vertices_.size() / 6);

    const GLuint vs = Compile(gl_, GL_VERTEX_SHADER, kFloorVertex);
    const GLuint fs = Compile(gl_, GL_FRAGMENT_SHADER, kFloorFragment);
    program_ = gl_.CreateProgram();
    gl_.AttachShader(program_, vs);
    gl_.AttachShader(program_, fs);
    gl_.LinkProgram(program_);
    gl_.DeleteShader(vs);
    gl_.DeleteShader(fs);
    GLint ok = 0;
    gl_.GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == 0) return false;
    gl_.UseProgram(program_);
    gl_.Uniform1i(gl_.GetUniformLocation(program_, "uTex"), 0);
    gl_.Uniform2f(gl_.GetUniformLocation(program_, "uScale"), 2.0f / float(width_), 2.0f / float(height_));
    gl_.GenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
    gl_.GenBuffers(1, &buffer_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(SFloorVertex)), nullptr, GL_STREAM_DRAW);
    const GLsizei tmp_iStride = sizeof(SFloorVertex);
    for (GLuint i = 0; i < 3; ++i) gl_.EnableVertexAttribArray(i);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, tmp_iStride, reinterpret_cast<const void*>(0));
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, tmp_iStride, reinterpret_cast<const void*>(8));
    gl_.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, tmp_iStride, reinterpret_cast<const void*>(20));
    gl_.BindSampler(0, 0);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_DITHER);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The picture where the game shows it: the largest rectangle of the
    // back buffer's shape that fits the window, centred (the quads scale
    // with it when the window is larger).
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    long vw = dw, vh = dh;
    if (long(dw) * height_ <= long(dh) * width_)
      vh = (long(dw) * height_ + width_ / 2) / width_;
    else
      vw = (long(dh) * width_ + height_ / 2) / height_;
    gl_.Viewport(GLint((dw - vw) / 2), GLint((dh - vh) / 2), GLsizei(vw), GLsizei(vh));
    windowW_ = dw;
    windowH_ = dh;
    return gl_.GetError() == GL_NO_ERROR;
  }

 public:

  // One floor frame: clear, the vertices sent again, the batches, present.
  void Frame() {
    gl_.Clear(GL_COLOR_BUFFER_BIT);
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices_.size() * sizeof(SFloorVertex)), vertices_.data());
    for (const SFloorBatch& b : batches_) {
      if (b.blend) {
        gl_.Enable(GL_BLEND);
        gl_.BlendFunc(b.src, b.dst);
        gl_.BlendEquation(b.equation);
      } else {
        gl_.Disable(GL_BLEND);
      }
      gl_.DrawArrays(GL_TRIANGLES, b.first, b.count);
    }
    SDL_GL_SwapWindow(window_);
    if (finish_) gl_.Finish();
  }

  size_t Batches() const { return batches_.size(); }
  int WindowWidth() const { return windowW_; }
  int WindowHeight() const { return windowH_; }
  long Quads() const { return quads_; }
  long Textures() const { return textures_; }

 private:
  SGL gl_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gameContext_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool finish_ = false;
  std::uint32_t width_ = 0, height_ = 0;
  int windowW_ = 0, windowH_ = 0;
  GLuint array_ = 0, program_ = 0, vao_ = 0, buffer_ = 0;
  std::vector<SFloorVertex> vertices_;
  std::vector<SFloorBatch> batches_;
  long quads_ = 0, textures_ = 0;
};

// }====

// {==== The child: one run of the game and the floor ==========================

struct SChild {
  long warmup = 0, frames = 0;
  bool finish = false;
  long frame = 0;  // frames of the game run so far
  PFNGLFINISHPROC glFinish = nullptr;
  std::vector<double> periods;
  double lastStart = 0, cpuStart = 0, wallStart = 0;
  std::uint64_t drawsStart = 0;
  std::unique_ptr<CFloor> floor;
  std::vector<double> floorPeriods;
  double floorWall = 0, floorCpu = 0;  // the floor's chunks within the game's timed span
  double floorSinceLast = 0;           // wall of a chunk run since the last game frame started
  SRun run;
  bool floorFailed = false;
};
SChild g_Child;

// Game frames between the floor's chunks, and floor frames in a chunk.
long ChunkFrames(long fp_iFrames) { return std::clamp(fp_iFrames / 10, 1L, 100L); }

// fp_iFrames floor frames in the floor's context; each frame timed from the
// end of the one before. The whole chunk's wall and process CPU (the context
// switches included) are taken out of the game's figures.
void FloorChunk(long fp_iFrames, bool fp_bTimed) {
  SChild& c = g_Child;
  const double tmp_dWall = NowMs();
  const double tmp_dCpu = ProcessCpuMs();
  c.floor->Enter();
  double tmp_dLast = NowMs();
  for (long i = 0; i < fp_iFrames; ++i) {
    c.floor->Frame();
    const double t = NowMs();
    if (fp_bTimed) c.floorPeriods.push_back(t - tmp_dLast);
    tmp_dLast = t;
  }
  c.floor->Leave();
  if (!fp_bTimed) return;
  const double tmp_dChunk = NowMs() - tmp_dWall;
  c.floorWall += tmp_dChunk;
  c.floorCpu += ProcessCpuMs() - tmp_dCpu;
  c.floorSinceLast += tmp_dChunk;
}

bool BenchFrame() {
  SChild& c = g_Child;
  ++c.frame;
  if (c.frame == 1) {
    // Presents must not wait for a display refresh.
    SDL_GL_SetSwapInterval(0);
    c.glFinish = reinterpret_cast<PFNGLFINISHPROC>(SDL_GL_GetProcAddress("glFinish"));
  }
  const long tmp_iTimedFrom = kSettleFrames + c.warmup;
  const long tmp_iTimedTo = tmp_iTimedFrom + c.frames;
  const long tmp_iCapture = tmp_iTimedFrom - 1;
  const long tmp_iChunk = ChunkFrames(c.frames);
  const double tmp_dStart = NowMs();
  if (c.frame == tmp_iTimedFrom) {
    c.run.playing = gameState == GAMESTATE_PLAYING;
    c.periods.reserve(size_t(c.frames));
    c.floorPeriods.reserve(size_t(c.frames + tmp_iChunk));
    c.cpuStart = ProcessCpuMs();
    c.wallStart = tmp_dStart;
    c.drawsStart = gfx::gl::DrawCallCount();
  } else if (c.frame > tmp_iTimedFrom && c.frame <= tmp_iTimedTo) {
    c.periods.push_back(tmp_dStart - c.lastStart - c.floorSinceLast);
    c.floorSinceLast = 0;
    if (c.frame == tmp_iTimedTo) {
      const double n = double(c.frames);
      c.run.wallMs = (tmp_dStart - c.wallStart - c.floorWall) / n;
      c.run.cpuMs = (ProcessCpuMs() - c.cpuStart - c.floorCpu) / n;
      c.run.p50Ms = Percentile(c.periods, 0.50);
      c.run.p99Ms = Percentile(c.periods, 0.99);
      c.run.drawCalls = double(gfx::gl::DrawCallCount() - c.drawsStart) / n;
      const double m = double(c.floorPeriods.size());
      if (m > 0) {
        double tmp_dSum = 0;
        for (const double d : c.floorPeriods) tmp_dSum += d;
        c.run.floorWallMs = tmp_dSum / m;
        c.run.floorCpuMs = c.floorCpu / m;
        c.run.floorP50Ms = Percentile(c.floorPeriods, 0.50);
        c.run.floorP99Ms = Percentile(c.floorPeriods, 0.99);
      }
      c.floor.reset();
      return false;  // the run ends here
    }
  }
  c.lastStart = tmp_dStart;

  gfx::gl::IGLDeviceTestAccess* tmp_pAccess = gfx::gl::AsGLDevice(g_pM2D->pD3DDevice);
  gfx::gl::SDrawCapture tmp_Capture;
  if (c.frame == tmp_iCapture && tmp_pAccess != nullptr) tmp_pAccess->CaptureFrameDraws(&tmp_Capture);
  const bool tmp_bGo = GameFrame();
  if (c.finish && c.glFinish != nullptr) c.glFinish();

  if (c.frame == tmp_iCapture) {
    // The floor, built from this frame, and warmed up as long as the game.
    c.floor = std::make_unique<CFloor>();
    if (tmp_pAccess == nullptr || tmp_Capture.draws.empty() ||
        !c.floor->Build(tmp_Capture, SDL_GL_GetCurrentWindow(), c.finish)) {
      c.floorFailed = true;
      c.floor.reset();
      return false;
    }
    c.run.quads = c.floor->Quads();
    c.run.textures = c.floor->Textures();
    c.run.windowW = c.floor->WindowWidth();
    c.run.windowH = c.floor->WindowHeight();
    c.run.floorDrawCalls = double(c.floor->Batches());
    FloorChunk(c.warmup, false);
  } else if (c.frame >= tmp_iTimedFrom && c.frame < tmp_iTimedTo &&
             (c.frame - tmp_iTimedFrom) % tmp_iChunk == tmp_iChunk / 2) {
    FloorChunk(tmp_iChunk, true);
  }
  return tmp_bGo;
}

// The replay: the start button clicked once the main window has settled, then
// the cursor gliding between spots on the board for as long as the run lasts.
std::string WriteReplay(const std::string& fp_strDir, long fp_iFrames) {
  using namespace replaykit::shipped;
  replaykit::ReplayWriter w(kFrameMs, kSeed);
  w.Wait(kSettleFrames / 2);
  w.Click(kStart);
  const replaykit::Point tmp_aSpots[] = {{100, 130}, {520, 560}, {300, 200}, {90, 520}, {560, 110}, {400, 400}};
  int i = 0;
  while (w.Frames() < fp_iFrames) w.GlideTo(tmp_aSpots[i++ % 6], 45);
  const std::string tmp_strPath = fp_strDir + "/bench.m2dreplay";
  w.Save(tmp_strPath);
  return tmp_strPath;
}

// Every value of the attribute fp_pszName="digits" in fp_rText set to fp_iValue.
void SetNumberAttribute(std::string& fp_rText, const char* fp_pszName, int fp_iValue) {
  const std::string tmp_strKey = std::string(fp_pszName) + "=\"";
  for (size_t tmp_uAt = fp_rText.find(tmp_strKey); tmp_uAt != std::string::npos;
       tmp_uAt = fp_rText.find(tmp_strKey, tmp_uAt + 1)) {
    const size_t tmp_uFirst = tmp_uAt + tmp_strKey.size();
    size_t tmp_uEnd = tmp_uFirst;
    while (tmp_uEnd < fp_rText.size() && fp_rText[tmp_uEnd] >= '0' && fp_rText[tmp_uEnd] <= '9') ++tmp_uEnd;
    if (tmp_uEnd == tmp_uFirst || tmp_uEnd >= fp_rText.size() || fp_rText[tmp_uEnd] != '"') continue;
    fp_rText.replace(tmp_uFirst, tmp_uEnd - tmp_uFirst, std::to_string(fp_iValue));
  }
}

// The shipped data in a folder of its own, with the board set to 10 x 10.
bool PrepareData(const std::string& fp_strDir) {
  fs::copy(M2D_GAME_DATA_DIR, fp_strDir + "/DATA", fs::copy_options::recursive);
  fs::remove(fp_strDir + "/DATA/vths.dat");
  for (const fs::directory_entry& e : fs::directory_iterator(fp_strDir + "/DATA")) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (text.find("sizex=\"") == std::string::npos) continue;
    SetNumberAttribute(text, "sizex", kBoardSize);
    SetNumberAttribute(text, "sizey", kBoardSize);
    std::ofstream(e.path(), std::ios::trunc) << text;
    return true;
  }
  return false;
}

int ChildMain(const std::string& fp_strOut, long fp_iFrames, long fp_iWarmup, bool fp_bFinish) {
  char tmp_szDir[] = "/tmp/m2d-bench-gl-XXXXXX";
  if (mkdtemp(tmp_szDir) == nullptr) return 2;
  const std::string tmp_strDir = tmp_szDir;
  if (!PrepareData(tmp_strDir)) {
    std::fprintf(stderr, "no board size in the game's variables\n");
    return 2;
  }
  const long tmp_iTotal = kSettleFrames + 2 * fp_iWarmup + 2 * fp_iFrames + 100;
  const std::string tmp_strReplay = WriteReplay(tmp_strDir, tmp_iTotal);
  ::setenv("M2D_REPLAY", tmp_strReplay.c_str(), 1);
  ::unsetenv("M2D_RECORD");
  ::unsetenv("M2D_HEADLESS");
  if (::chdir(tmp_strDir.c_str()) != 0) return 2;
  g_Child.frames = fp_iFrames;
  g_Child.warmup = fp_iWarmup;
  g_Child.finish = fp_bFinish;
  UseFrameForTests(&BenchFrame);
  const bool tmp_bFatal = M2D_RunProtected(os::GetModuleHandle(), &GameMain);
  const SRun& r = g_Child.run;
  int tmp_iResult = 0;
  if (tmp_bFatal || g_Child.floorFailed || r.wallMs <= 0.0 || r.floorWallMs <= 0.0) {
    std::ifstream log(tmp_strDir + "/gamelog.txt");
    std::stringstream ss;
    ss << log.rdbuf();
    std::fprintf(stderr, "run failed (fatal %d, floor %s); log:\n%s\n", int(tmp_bFatal),
                 g_Child.floorFailed ? "failed" : "ok", ss.str().c_str());
    tmp_iResult = 3;
  } else {
    std::ofstream out(fp_strOut);
    out << r.wallMs << ' ' << r.cpuMs << ' ' << r.p50Ms << ' ' << r.p99Ms << ' ' << r.drawCalls << ' '
        << r.floorWallMs << ' ' << r.floorCpuMs << ' ' << r.floorP50Ms << ' ' << r.floorP99Ms << ' '
        << r.floorDrawCalls << ' ' << r.quads << ' ' << r.textures << ' ' << int(r.playing) << ' ' << r.windowW
        << ' ' << r.windowH << '\n';
  }
  // M2D_BENCH_KEEP=1 keeps the run's folder (log, data) for inspection.
  const char* tmp_pszKeep = std::getenv("M2D_BENCH_KEEP");
  if (tmp_pszKeep != nullptr && std::strcmp(tmp_pszKeep, "1") == 0)
    std::fprintf(stderr, "kept %s\n", tmp_strDir.c_str());
  else
    fs::remove_all(tmp_strDir);
  return tmp_iResult;
}

// Whether an OpenGL 3.3 core context can be made here: 0 yes, 1 no.
int ProbeMain() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext c = w != nullptr ? SDL_GL_CreateContext(w) : nullptr;
  const bool ok = c != nullptr;
  if (!ok) std::fprintf(stderr, "%s\n", SDL_GetError());
  if (c != nullptr) SDL_GL_DeleteContext(c);
  if (w != nullptr) SDL_DestroyWindow(w);
  SDL_Quit();
  return ok ? 0 : 1;
}

// }====

// {==== The parent ============================================================

std::string g_strSelf;

// Runs this program with fp_vArgs and fp_vEnv added to the environment; the
// exit code, or -1 when it could not start or did not exit.
int RunSelf(const std::vector<std::string>& fp_vArgs, const std::vector<std::string>& fp_vEnv) {
  std::vector<std::string> tmp_vArgv{g_strSelf};
  tmp_vArgv.insert(tmp_vArgv.end(), fp_vArgs.begin(), fp_vArgs.end());
  std::vector<char*> argv;
  for (std::string& s : tmp_vArgv) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> tmp_vEnv;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string s = *e;
    const std::string key = s.substr(0, s.find('='));
    const bool replaced = std::any_of(fp_vEnv.begin(), fp_vEnv.end(),
                                      [&](const std::string& n) { return n.substr(0, n.find('=')) == key; });
    if (!replaced) tmp_vEnv.push_back(s);
  }
  tmp_vEnv.insert(tmp_vEnv.end(), fp_vEnv.begin(), fp_vEnv.end());
  std::vector<char*> envp;
  for (std::string& s : tmp_vEnv) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, g_strSelf.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// An Xvfb server on the first free display from :97, 800 x 600 so that the
// game's full-screen window has the back buffer's size; 0 when none starts.
pid_t StartXvfb(std::string* fp_pDisplay) {
  for (int n = 97; n < 140; ++n) {
    if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
      continue;
    const std::string tmp_strDisplay = ":" + std::to_string(n);
    std::string a0 = "Xvfb", a1 = tmp_strDisplay, a2 = "-screen", a3 = "0", a4 = "800x600x24", a5 = "-nolisten",
                a6 = "tcp";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), a6.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return 0;
    for (int i = 0; i < 100; ++i) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
        *fp_pDisplay = tmp_strDisplay;
        return pid;
      }
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;  // it exited: display taken meanwhile
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return 0;
}

void Result(const std::string& fp_strMeasure, double fp_dValue, const char* fp_pszUnit, const std::string& fp_strGoal,
            const std::string& fp_strMet, int fp_iDecimals = 2) {
  std::printf("RESULT\t%s\t%.*f\t%s\t%s\t%s\n", fp_strMeasure.c_str(), fp_iDecimals, fp_dValue, fp_pszUnit,
              fp_strGoal.c_str(), fp_strMet.c_str());
}

// Five runs in one environment, each figure's median reported.
void RunEnvironment(const SOptions& o, const std::string& fp_strName, const std::vector<std::string>& fp_vEnv,
                    bool fp_bFinish) {
  if (RunSelf({"--probe"}, fp_vEnv) != 0) {
    std::printf("%s: no OpenGL 3.3 context can be made here; skipped\n", fp_strName.c_str());
    return;
  }
  std::vector<SRun> runs;
  char tmp_szOut[] = "/tmp/m2d-bench-gl-result-XXXXXX";
  const int fd = mkstemp(tmp_szOut);
  if (fd < 0) return;
  ::close(fd);
  for (int i = 0; i < o.runs; ++i) {
    const int rc = RunSelf({"--child", tmp_szOut, std::to_string(o.frames), std::to_string(o.warmup),
                            fp_bFinish ? "finish" : "nofinish"},
                           fp_vEnv);
    SRun r;
    int playing = 0;
    std::ifstream in(tmp_szOut);
    if (rc != 0 || !(in >> r.wallMs >> r.cpuMs >> r.p50Ms >> r.p99Ms >> r.drawCalls >> r.floorWallMs >>
                     r.floorCpuMs >> r.floorP50Ms >> r.floorP99Ms >> r.floorDrawCalls >> r.quads >> r.textures >>
                     playing >> r.windowW >> r.windowH)) {
      std::printf("%s: run %d failed (exit %d)\n", fp_strName.c_str(), i + 1, rc);
      continue;
    }
    r.playing = playing != 0;
    std::printf("%s run %d: game %.3f ms wall, %.3f ms CPU, p50 %.3f, p99 %.3f, %.1f draws | floor %.3f ms wall, "
                "%.3f ms CPU, p50 %.3f, p99 %.3f, %.0f draws | ratio %.3f | %ld quads, %ld textures, window %dx%d%s\n",
                fp_strName.c_str(), i + 1, r.wallMs, r.cpuMs, r.p50Ms, r.p99Ms, r.drawCalls, r.floorWallMs,
                r.floorCpuMs, r.floorP50Ms, r.floorP99Ms, r.floorDrawCalls, r.wallMs / r.floorWallMs, r.quads,
                r.textures, r.windowW, r.windowH, r.playing ? "" : " (board not in play!)");
    std::fflush(stdout);
    runs.push_back(r);
    std::ofstream(tmp_szOut, std::ios::trunc).close();
  }
  fs::remove(tmp_szOut);
  if (runs.empty()) return;
  auto M = [&](double SRun::*f) {
    std::vector<double> v;
    for (const SRun& r : runs) v.push_back(r.*f);
    return Median(v);
  };
  std::vector<double> tmp_vRatios;
  for (const SRun& r : runs) tmp_vRatios.push_back(r.wallMs / r.floorWallMs);
  const double tmp_dRatio = Median(tmp_vRatios);
  const std::string n = " (OpenGL, " + fp_strName + ")";
  std::printf("%s: medians of %zu runs of %ld frames after %ld warm-up frames\n", fp_strName.c_str(), runs.size(),
              o.frames, o.warmup);
  Result("game frame rate" + n, 1000.0 / M(&SRun::wallMs), "fps", "-", "-", 1);
  Result("game frame wall" + n, M(&SRun::wallMs), "ms/frame", "-", "-", 3);
  Result("game frame CPU" + n, M(&SRun::cpuMs), "ms/frame", "-", "-", 3);
  Result("game frame p50" + n, M(&SRun::p50Ms), "ms", "-", "-", 3);
  Result("game frame p99" + n, M(&SRun::p99Ms), "ms", "-", "-", 3);
  Result("game frame draw calls" + n, M(&SRun::drawCalls), "calls/frame", "-", "-", 1);
  Result("floor wall" + n, M(&SRun::floorWallMs), "ms/frame", "-", "-", 3);
  Result("floor CPU" + n, M(&SRun::floorCpuMs), "ms/frame", "-", "-", 3);
  Result("floor draw calls" + n, M(&SRun::floorDrawCalls), "calls/frame", "-", "-", 0);
  char tmp_szGoal[16];
  std::snprintf(tmp_szGoal, sizeof(tmp_szGoal), "<= %.2f", kGoalRatio);
  Result("game frame / floor, wall" + n, tmp_dRatio, "x", tmp_szGoal, tmp_dRatio <= kGoalRatio ? "yes" : "no", 3);
  // The same in process CPU: steadier than wall time on a machine that
  // other work shares.
  std::vector<double> tmp_vCpuRatios;
  for (const SRun& r : runs) tmp_vCpuRatios.push_back(r.cpuMs / r.floorCpuMs);
  Result("game frame / floor, CPU" + n, Median(tmp_vCpuRatios), "x", "-", "-", 3);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  g_strSelf = fs::canonical("/proc/self/exe").string();
  if (argc >= 2 && std::strcmp(argv[1], "--probe") == 0) return ProbeMain();
  if (argc >= 6 && std::strcmp(argv[1], "--child") == 0)
    return ChildMain(argv[2], std::atol(argv[3]), std::atol(argv[4]), std::strcmp(argv[5], "finish") == 0);
  SOptions o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    if (k == "--frames") o.frames = std::max(10L, std::atol(argv[i + 1]));
    else if (k == "--warmup") o.warmup = std::max(1L, std::atol(argv[i + 1]));
    else if (k == "--runs") o.runs = std::max(1, std::atoi(argv[i + 1]));
    else if (k == "--env") o.env = argv[i + 1];
  }
  const std::vector<std::string> tmp_vCommon{"SDL_AUDIODRIVER=dummy", "M2D_HEADLESS=", "M2D_RECORD="};
  if (o.env == "both" || o.env == "xvfb") {
    std::string tmp_strDisplay;
    const pid_t tmp_iXvfb = StartXvfb(&tmp_strDisplay);
    if (tmp_iXvfb == 0) {
      std::printf("Xvfb: no server could be started; skipped\n");
    } else {
      std::vector<std::string> e = tmp_vCommon;
      e.push_back("DISPLAY=" + tmp_strDisplay);
      e.push_back("SDL_VIDEODRIVER=x11");
      RunEnvironment(o, "Xvfb", e, false);
      kill(tmp_iXvfb, SIGTERM);
      waitpid(tmp_iXvfb, nullptr, 0);
    }
  }
  if (o.env == "both" || o.env == "offscreen") {
    std::vector<std::string> e = tmp_vCommon;
    e.push_back("SDL_VIDEODRIVER=offscreen");
    RunEnvironment(o, "offscreen", e, true);
  }
  return 0;
}
