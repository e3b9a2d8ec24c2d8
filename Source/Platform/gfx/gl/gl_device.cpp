// The OpenGL device. Drawing goes to an off-screen target of the back
// buffer's size (two of them, flipped by Present, or one copied into the
// other for the copy swap effect); vertices are streamed into one ring
// buffer, each draw uploading only the range its indices reach, and the ring
// is orphaned when it wraps, so neither a draw nor a lock allocates. State
// changes only mark what must be sent again; the next draw picks the program
// built for the states that decide what a pixel computes (built once, on
// first use) and sends the rest as uniforms and OpenGL state, skipping what
// OpenGL already has. Textures keep the device's format with a matching
// OpenGL internal format.

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "Platform/gfx/gfx_formats.h"
#include "Platform/gfx/gl/gl_device.h"
#include "Platform/gfx/gl/gl_functions.h"
#include "Platform/gfx/gl/gl_internal.h"
#include "Platform/gfx/gl/gl_shaders.h"
#include "Platform/os/os_backend.h"

namespace gfx::gl {

namespace {

// Holds the text of the most recent failure set through SetLastErrorText. It is shared by every
// device, so a later failure replaces the text of an earlier one. LastErrorText returns a copy of
// it.
std::string g_LastError;
// Counts the draws issued through OpenGL: each BackendDraw call and each present that runs the
// present program. A present that only blits adds nothing. DrawCallCount reads it, and nothing
// here resets it.
std::uint64_t g_uDrawCalls = 0;

// Vertices the ring holds before it wraps: sixteen full batches.
constexpr UINT kRingVertices = 2000 * 16;
// Every vertex that is uploaded or captured is taken to be this many bytes. The attribute offsets
// set up in Init (0, 16, 20, 24 and 32) must fit inside it.
constexpr UINT kStride = kFVFPreTransformed2TexStride;
// The texture unit used for uploads, so the stages' bindings stay as they are.
constexpr GLenum kScratchUnit = GL_TEXTURE2;
// A marker that no cached name ever equals. Storing it in boundProgram_, boundTex_ or
// elementBuffer_ makes the next comparison fail, so the object is bound again.
constexpr GLuint kUnknownBinding = 0xFFFFFFFFu;

// State hooks set these bits; ApplyState consumes them on the next draw or clear and then clears
// all of them at once. kDirtyBinding also raises the texture, scissor, blend and raster bits,
// because binding again resets what those depend on.
enum : std::uint32_t {
  kDirtyBinding = 1u << 0,  // program, vertex array, target, viewport, samplers
  kDirtyTextures = 1u << 1,
  kDirtyStages = 1u << 2,
  kDirtySampler0 = 1u << 3,
  kDirtySampler1 = 1u << 4,
  kDirtyBlend = 1u << 5,
  kDirtyFog = 1u << 6,
  kDirtyRaster = 1u << 7,
  kDirtyAlphaTest = 1u << 8,
  kDirtyScissor = 1u << 9,
  kDirtyAll = 0xFFFFFFFFu,
};

// The arguments for a texture upload: the internal format, plus the client format and type that
// describe the device's bytes. The swizzle lists the source of R, G, B and A in turn. It is set as
// the texture's swizzle, so shaders read one- and two-channel layouts as if they were full RGBA.
struct SGLFormat {
  GLint internal;
  GLenum format;
  GLenum type;
  GLint swizzle[4];
};

// The OpenGL layout matching a device format: the same bits, so a texture
// holds exactly what its format can.
bool GLFormatOf(D3DFORMAT fp_Format, GLint fp_iRGB565, SGLFormat* fp_pOut) {
  // The identity swizzle, and a swizzle that reads alpha as 1. The second one is used for the X
  // formats, so their unused bits never show up as alpha.
  const GLint kRGBA[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
  const GLint kRGB1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
  auto tmp_Set = [fp_pOut](GLint fp_iInternal, GLenum fp_eFormat, GLenum fp_eType, const GLint* fp_pSwizzle) {
    fp_pOut->internal = fp_iInternal;
    fp_pOut->format = fp_eFormat;
    fp_pOut->type = fp_eType;
    std::memcpy(fp_pOut->swizzle, fp_pSwizzle, sizeof(fp_pOut->swizzle));
  };
  // The 16-bit formats with alpha or an unused bit use GL_BGRA with a _REV packed type. This puts
  // blue in the low bits and alpha or X in the top bits of the 16-bit word, as the device formats
  // store them. For example, A1R5G5B5 keeps alpha in bit 15 and red in bits 10 to 14.
  switch (fp_Format) {
    case D3DFMT_R5G6B5:
      tmp_Set(fp_iRGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGB1);
      return true;
    case D3DFMT_A1R5G5B5:
      tmp_Set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRGBA);
      return true;
    case D3DFMT_X1R5G5B5:
      tmp_Set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRGB1);
      return true;
    case D3DFMT_A4R4G4B4:
      tmp_Set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRGBA);
      return true;
    case D3DFMT_X4R4G4B4:
      tmp_Set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRGB1);
      return true;
    case D3DFMT_A8R8G8B8:
      tmp_Set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRGBA);
      return true;
    case D3DFMT_X8R8G8B8:
      tmp_Set(GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, kRGB1);
      return true;
    case D3DFMT_R8G8B8:
      tmp_Set(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, kRGB1);
      return true;
    // Only the alpha byte is stored, in the red channel; the swizzle moves it to alpha and reads
    // colour as zero.
    case D3DFMT_A8: {
      const GLint kA[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
      tmp_Set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kA);
      return true;
    }
    // The one luminance byte is copied into red, green and blue, and alpha reads as 1.
    case D3DFMT_L8: {
      const GLint kL[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
      tmp_Set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kL);
      return true;
    }
    // The low byte of each 16-bit texel is luminance and the high byte is alpha. Read as two
    // bytes, they land in red and green, and the swizzle spreads them from there.
    case D3DFMT_A8L8: {
      const GLint kLA[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
      tmp_Set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, kLA);
      return true;
    }
    // Any other format (DXT included) gets no layout. OnTextureCreated then fails with
    // D3DERR_INVALIDCALL, and OnTextureLevelWritten does nothing.
    default:
      return false;
  }
}

// Unknown values, including the two "both" factors, yield the fallback. Callers pass GL_ONE for
// the source and GL_ZERO for the destination, which together leave a pixel as drawn. ApplyState
// handles the "both" factors separately.
GLenum BlendFactor(DWORD fp_dwBlend, GLenum fp_eFallback) {
  switch (fp_dwBlend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_ONE:
      return GL_ONE;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
      return GL_SRC_ALPHA_SATURATE;
    default:
      return fp_eFallback;
  }
}

// Add is used for D3DBLENDOP_ADD and for any value not listed.
GLenum BlendEquation(DWORD fp_dwOp) {
  switch (fp_dwOp) {
    case D3DBLENDOP_SUBTRACT:
      return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
      return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
      return GL_MIN;
    case D3DBLENDOP_MAX:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}

// Mirror-once has no counterpart in OpenGL 3.3 and is clamped instead. Wrap and unknown values
// repeat.
GLenum WrapMode(DWORD fp_dwAddress) {
  switch (fp_dwAddress) {
    case D3DTADDRESS_MIRROR:
      return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_MIRRORONCE:
      return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
      return GL_CLAMP_TO_BORDER;
    default:
      return GL_REPEAT;
  }
}

// Triangle lists and any unknown type draw as separate triangles.
GLenum PrimitiveMode(D3DPRIMITIVETYPE fp_Type) {
  switch (fp_Type) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// Splits a packed ARGB colour into RGBA floats from 0 to 1. For example, 0x80FF0000 gives (1, 0,
// 0, 0.502).
void ColorOf(D3DCOLOR fp_Color, float* fp_pOut) {
  fp_pOut[0] = float((fp_Color >> 16) & 255u) / 255.0f;
  fp_pOut[1] = float((fp_Color >> 8) & 255u) / 255.0f;
  fp_pOut[2] = float(fp_Color & 255u) / 255.0f;
  fp_pOut[3] = float(fp_Color >> 24) / 255.0f;
}

// A float state's value, with what is not a finite number read as fp_fDefault.
float FloatState(DWORD fp_dwBits, float fp_fDefault) {
  // The state's 32 bits are reinterpreted as a float, not converted: 0x3F800000 reads as 1.0. NaN
  // and infinity fall back to the default, so they never reach a uniform or a sampler.
  const float tmp_f = std::bit_cast<float>(fp_dwBits);
  return std::isfinite(tmp_f) ? tmp_f : fp_fDefault;
}

// Tells whether a stage's colour or alpha operation samples its texture. ApplyStages uses this to
// stop the cascade at a stage that has no texture bound. D3DTA_SELECTMASK keeps only the
// argument's source, so modifier bits don't matter. The BLENDTEXTUREALPHA operations read the
// texture whatever their arguments are.
bool ReadsTexture(DWORD fp_dwOp, DWORD fp_dwArg1, DWORD fp_dwArg2) {
  auto tmp_IsTex = [](DWORD fp_dwArg) { return (fp_dwArg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
  switch (fp_dwOp) {
    case D3DTOP_DISABLE:
      return false;
    case D3DTOP_SELECTARG1:
      return tmp_IsTex(fp_dwArg1);
    case D3DTOP_SELECTARG2:
      return tmp_IsTex(fp_dwArg2);
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDTEXTUREALPHAPM:
      return true;
    default:
      return tmp_IsTex(fp_dwArg1) || tmp_IsTex(fp_dwArg2);
  }
}

class CGLDevice;
// The device whose context was last made current through this code. MakeCurrent skips the SDL call
// while it matches. Both the destructor and ForgetCurrentContext clear it.
CGLDevice* g_pCurrent = nullptr;

// The back end behind the device base class. The base class keeps all device state and calls the
// Backend and On hooks below. This class turns those calls into OpenGL work on the device's own
// context.
class CGLDevice final : public detail::CDeviceBase, public IGLDeviceTestAccess {
 public:
  CGLDevice(IDirect3D8* fp_pParent, HWND fp_hWindow, const D3DPRESENT_PARAMETERS& fp_rParams,
            const detail::SDeviceConfig& fp_rConfig)
      : CDeviceBase(fp_pParent, fp_hWindow, fp_rParams, fp_rConfig) {}

  // Must succeed before the device is used. CreateDevice releases the device when it fails.
  HRESULT Init(SDL_Window* fp_pWindow);

  // {==== Test access
  void CaptureNextPresent(std::vector<std::uint8_t>* fp_pPixels, int* fp_piWidth, int* fp_piHeight) override {
    // Only keeps the pointers. The next BackendPresent fills them from the window's drawable and
    // then forgets them, so they must stay valid until that present.
    capture_ = fp_pPixels;
    captureW_ = fp_piWidth;
    captureH_ = fp_piHeight;
  }
  // Every draw from now until the next BackendPresent is appended to the capture, which the
  // present then detaches.
  void CaptureFrameDraws(SDrawCapture* fp_pCapture) override {
    *fp_pCapture = SDrawCapture{};
    fp_pCapture->stride = kStride;
    fp_pCapture->targetWidth = targetW_;
    fp_pCapture->targetHeight = targetH_;
    drawCapture_ = fp_pCapture;
  }
  void ReadBackBuffer(std::vector<std::uint32_t>* fp_pPixels) override;
  std::string ContextVersion() override { return version_; }
  // }====

  // {==== Resource hooks
  HRESULT OnTextureCreated(detail::CTexture* fp_pTexture) override;
  void OnTextureDestroyed(detail::CTexture* fp_pTexture) override;
  void OnTextureLevelWritten(detail::CTexture* fp_pTexture, UINT fp_uLevel) override;
  HRESULT OnIndexBufferCreated(detail::CIndexBuffer* fp_pBuffer) override;
  void OnIndexBufferDestroyed(detail::CIndexBuffer* fp_pBuffer) override;
  void OnIndexBufferWritten(detail::CIndexBuffer* fp_pBuffer) override;
  // }====

 private:
  ~CGLDevice() override;

  // {==== Back-end hooks
  void BackendClear(const D3DRECT& fp_rRect, D3DCOLOR fp_Color) override;
  void BackendDraw(const detail::SDrawCall& fp_rCall) override;
  HRESULT BackendPresent() override;
  void BackendReadFront(BYTE* fp_pBits, UINT fp_uPitch) override;
  HRESULT BackendReset() override;
  void OnRenderStateChanged(DWORD fp_dwState) override;
  void OnStageStateChanged(DWORD fp_dwStage, DWORD fp_dwType) override;
  // Stages outside the blend stages are ignored. A bound or unbound texture can start or stop a
  // stage, so the stage key is marked along with the bindings.
  void OnTextureBound(DWORD fp_dwStage) override { dirty_ |= fp_dwStage < kBlendStages ? kDirtyTextures | kDirtyStages : 0u; }
  // The viewport only sets the scissor here. The clip-space scale follows the target's size, not
  // the viewport.
  void OnViewportChanged() override { dirty_ |= kDirtyScissor; }
  void OnGammaChanged() override { gammaDirty_ = true; }
  // }====

  bool MakeCurrent();
  HRESULT CreateTargets();
  void DestroyTargets();
  bool ApplyState();
  void ApplyStages();
  void ApplyFog();
  void ApplyAlphaTest();
  bool UseDrawProgram();
  void ApplySampler(DWORD fp_dwStage);
  void UploadGamma();
  void ReadTarget(GLuint fp_uFbo, BYTE* fp_pBits, size_t fp_uPitch);
  HRESULT CheckError(const char* fp_pszWhat);

  SGLFunctions gl_;
  SDL_GLContext context_ = nullptr;
  std::string version_;
  // The internal format used for R5G6B5. Init replaces it with GL_RGB5 when the probe texture is
  // refused.
  GLint rgb565_ = GL_RGB565;

  // The values of the drawing programs' uniforms: the scale to clip space,
  // the texture factor, the fog's end, 1 / range and density, the fog colour
  // and the alpha reference.
  struct SDrawUniforms {
    float scale[2];
    float factor[4];
    float fogParams[3];
    float fogColor[3];
    float alphaRef;
    bool operator==(const SDrawUniforms&) const = default;
  };
  // A drawing program, built the first time a draw needs its states; it
  // keeps the uniform values it was last sent, so a switch back to it sends
  // only what changed meanwhile.
  struct SDrawProgram {
    SDrawProgramKey key;
    GLuint program = 0;
    // Uniform locations, looked up once per program. A location of -1 (a uniform the shader does
    // not use) makes OpenGL ignore the matching Uniform call.
    GLint scale = -1, factor = -1, fogParams = -1, fogColor = -1, alphaRef = -1;
    SDrawUniforms sent{};
    bool sentValid = false;
  };
  // More states than this in use at once replace the oldest program.
  static constexpr int kMaxDrawPrograms = 32;
  // Filled in order up to kMaxDrawPrograms. After that, nextReplaced_ walks round the slots, so
  // the program built longest ago is deleted first.
  SDrawProgram programs_[kMaxDrawPrograms];
  int programCount_ = 0;
  int nextReplaced_ = 0;
  SDrawProgramKey key_;       // the states' key as last worked out
  SDrawUniforms uniforms_{};  // the uniform values the states ask for
  int program_ = -1;          // index of the program of key_, -1 until found
  // The program OpenGL has in use, as far as this code knows. kUnknownBinding forces the next
  // UseProgram.
  GLuint boundProgram_ = kUnknownBinding;
  GLuint presentProgram_ = 0;
  GLint uGammaOn_ = -1;

  GLuint vao_ = 0;
  GLuint presentVao_ = 0;
  // A stream buffer of ringCapacity_ vertices. ringCursor_ is the first free vertex; BackendDraw
  // writes at the cursor and then moves it past the vertices it wrote.
  GLuint ring_ = 0;
  UINT ringCapacity_ = 0;  // vertices
  UINT ringCursor_ = 0;

  GLuint targetTex_[2] = {};
  GLuint targetFbo_[2] = {};
  // Indices into targetTex_ and targetFbo_: drawing goes to back_, and presenting shows front_.
  int back_ = 0;
  int front_ = 1;
  // False for back buffer formats without alpha bits. Alpha writes are then masked and clears
  // write alpha 1.
  bool targetAlpha_ = true;
  UINT targetW_ = 0, targetH_ = 0;
  D3DFORMAT targetFormat_ = D3DFMT_UNKNOWN;

  // A 256 by 1 RGB16 texture holding the gamma ramp, read by the present program on unit 1.
  GLuint gammaTex_ = 0;
  bool gammaDirty_ = true;
  // One sampler object per stage, bound to texture units 0 and up. ApplySampler rewrites them from
  // the stage states.
  GLuint samplers_[kBlendStages] = {};
  GLuint presentSamplers_[2] = {};  // nearest, linear

  // Everything starts dirty, so the first draw sends all state.
  std::uint32_t dirty_ = kDirtyAll;
  // The texture name each unit holds, as far as this code knows. kUnknownBinding forces a bind.
  GLuint boundTex_[kBlendStages] = {kUnknownBinding, kUnknownBinding};
  // Part of vao_'s state, not global, which is why Init sets it to 0 when it creates vao_.
  GLuint elementBuffer_ = kUnknownBinding;

  void CaptureDraw(const detail::SDrawCall& fp_rCall);

  SDrawCapture* drawCapture_ = nullptr;
  std::vector<std::uint8_t>* capture_ = nullptr;
  int* captureW_ = nullptr;
  int* captureH_ = nullptr;
};

// {==== Life cycle ===========================================================

HRESULT CGLDevice::CheckError(const char* fp_pszWhat) {
  // Drains every queued error after the first, so a later check is not blamed for this one. An
  // out-of-memory error maps to D3DERR_OUTOFVIDEOMEMORY; every other error maps to a driver error.
  const GLenum tmp_eError = gl_.GetError();
  if (tmp_eError == GL_NO_ERROR) return D3D_OK;
  while (gl_.GetError() != GL_NO_ERROR) {
  }
  SetLastErrorText(std::string("OpenGL error ") + std::to_string(tmp_eError) + " " + fp_pszWhat);
  return tmp_eError == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_DRIVERINTERNALERROR;
}

HRESULT CGLDevice::Init(SDL_Window* fp_pWindow) {
  // The context attributes must be set before SDL_GL_CreateContext, which reads them.
  RequestCoreContext();
  context_ = SDL_GL_CreateContext(fp_pWindow);
  if (context_ == nullptr) {
    SetLastErrorText(std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError());
    return D3DERR_NOTAVAILABLE;
  }
  if (SDL_GL_MakeCurrent(fp_pWindow, context_) != 0) {
    SetLastErrorText(std::string("cannot make the OpenGL context current: ") + SDL_GetError());
    return D3DERR_NOTAVAILABLE;
  }
  g_pCurrent = this;
  const char* tmp_pszMissing = "";
  // The function pointers are loaded only once a context is current, since some platforms return
  // pointers that depend on the context.
  if (!gl_.Load(&tmp_pszMissing)) {
    SetLastErrorText(std::string("OpenGL function missing: ") + tmp_pszMissing);
    return D3DERR_NOTAVAILABLE;
  }
  GLint tmp_iMajor = 0, tmp_iMinor = 0;
  gl_.GetIntegerv(GL_MAJOR_VERSION, &tmp_iMajor);
  gl_.GetIntegerv(GL_MINOR_VERSION, &tmp_iMinor);
  const GLubyte* tmp_pVersion = gl_.GetString(GL_VERSION);
  version_ = tmp_pVersion != nullptr ? reinterpret_cast<const char*>(tmp_pVersion) : "";
  if (tmp_iMajor < 3 || (tmp_iMajor == 3 && tmp_iMinor < 3)) {
    SetLastErrorText("OpenGL 3.3 is needed, the context has " + version_);
    return D3DERR_NOTAVAILABLE;
  }
  // Errors left from context creation are drained, so the probe below sees only its own.
  while (gl_.GetError() != GL_NO_ERROR) {
  }

  // RGB565 is an internal format from OpenGL 4.1 on; older contexts get the
  // closest 3.3 one.
  {
    // A 1 by 1 texture with GL_RGB565 and no data tells whether the context accepts that internal
    // format. Any error switches rgb565_ to GL_RGB5 for textures and targets alike.
    GLuint tmp_uProbe = 0;
    gl_.GenTextures(1, &tmp_uProbe);
    gl_.ActiveTexture(kScratchUnit);
    gl_.BindTexture(GL_TEXTURE_2D, tmp_uProbe);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, 1, 1, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
    if (gl_.GetError() != GL_NO_ERROR) rgb565_ = GL_RGB5;
    gl_.DeleteTextures(1, &tmp_uProbe);
  }

  // The program of the initial states is built now, so that a context that
  // cannot compile the drawing shaders fails the device's creation.
  std::string tmp_Error;
  presentProgram_ = BuildProgram(gl_, kPresentVertexShader, kPresentFragmentShader, &tmp_Error);
  if (presentProgram_ == 0) {
    SetLastErrorText(tmp_Error);
    return D3DERR_DRIVERINTERNALERROR;
  }
  // These calls fill key_ and uniforms_ from the initial states, and UseDrawProgram compiles the
  // matching program. The clip-space scale is still zero here; ApplyState sets it before the first
  // draw sends it.
  ApplyStages();
  ApplyFog();
  ApplyAlphaTest();
  if (!UseDrawProgram()) return D3DERR_DRIVERINTERNALERROR;
  // Sampler uniforms can only be set on the program in use. The present program's units are fixed
  // once: unit 0 for the frame and unit 1 for the gamma ramp.
  gl_.UseProgram(presentProgram_);
  boundProgram_ = presentProgram_;
  gl_.Uniform1i(gl_.GetUniformLocation(presentProgram_, "uFrame"), 0);
  gl_.Uniform1i(gl_.GetUniformLocation(presentProgram_, "uGamma"), 1);
  uGammaOn_ = gl_.GetUniformLocation(presentProgram_, "uGammaOn");

  // The one vertex layout: x, y, z, rhw floats; diffuse and specular packed
  // ARGB (bytes B, G, R, A in memory); two (u, v) pairs.
  gl_.GenVertexArrays(1, &vao_);
  gl_.GenVertexArrays(1, &presentVao_);
  gl_.BindVertexArray(vao_);
  gl_.GenBuffers(1, &ring_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, ring_);
  // This initial size only grows, and only when BackendDraw gets a single call larger than it.
  ringCapacity_ = kRingVertices;
  gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(ringCapacity_) * kStride, nullptr, GL_STREAM_DRAW);
  for (GLuint i = 0; i < 5; ++i) gl_.EnableVertexAttribArray(i);
  gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(0));
  // GL_BGRA as the size takes the four bytes of a packed ARGB colour, stored B, G, R, A, and
  // delivers them to the shader as R, G, B, A, normalised to 0..1. Attribute 2 does the same for
  // specular.
  gl_.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<const void*>(16));
  gl_.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kStride, reinterpret_cast<const void*>(20));
  gl_.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(24));
  gl_.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(32));
  // A new vertex array has no element buffer, and the element binding belongs to vao_, so the
  // cache starts from 0.
  elementBuffer_ = 0;

  // The per-stage samplers keep OpenGL defaults until ApplySampler first runs. Both present
  // samplers clamp to the edge, so the scaled frame never wraps.
  gl_.GenSamplers(kBlendStages, samplers_);
  gl_.GenSamplers(2, presentSamplers_);
  for (int i = 0; i < 2; ++i) {
    const GLint tmp_iFilter = i == 0 ? GL_NEAREST : GL_LINEAR;
    gl_.SamplerParameteri(presentSamplers_[i], GL_TEXTURE_MIN_FILTER, tmp_iFilter);
    gl_.SamplerParameteri(presentSamplers_[i], GL_TEXTURE_MAG_FILTER, tmp_iFilter);
    gl_.SamplerParameteri(presentSamplers_[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.SamplerParameteri(presentSamplers_[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  // The ramp texture gets storage without data and is then filled by UploadGamma. A maximum level
  // of 0 makes it complete without mip levels.
  gl_.GenTextures(1, &gammaTex_);
  gl_.ActiveTexture(kScratchUnit);
  gl_.BindTexture(GL_TEXTURE_2D, gammaTex_);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, nullptr);
  UploadGamma();

  HRESULT tmp_hr = CreateTargets();
  if (tmp_hr != D3D_OK) return tmp_hr;
  // Full screen waits for the display's refresh (the default presentation
  // interval); a window presents at once.
  const bool tmp_bVsync = !PresentParams().Windowed &&
                          PresentParams().FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  // A windowed device always gets a swap interval of 0.
  SDL_GL_SetSwapInterval(tmp_bVsync ? 1 : 0);
  tmp_hr = CheckError("while setting up the device");
  // Init has bound its own program, buffers and scratch textures, so every cached binding is
  // distrusted.
  dirty_ = kDirtyAll;
  return tmp_hr;
}

// A device whose Init failed before creating a context owns nothing. When MakeCurrent fails, only
// the context itself is deleted.
CGLDevice::~CGLDevice() {
  if (context_ == nullptr) return;
  if (MakeCurrent()) {
    DestroyTargets();
    for (int i = 0; i < programCount_; ++i) gl_.DeleteProgram(programs_[i].program);
    if (presentProgram_ != 0) gl_.DeleteProgram(presentProgram_);
    if (ring_ != 0) gl_.DeleteBuffers(1, &ring_);
    if (vao_ != 0) gl_.DeleteVertexArrays(1, &vao_);
    if (presentVao_ != 0) gl_.DeleteVertexArrays(1, &presentVao_);
    if (samplers_[0] != 0) gl_.DeleteSamplers(kBlendStages, samplers_);
    if (presentSamplers_[0] != 0) gl_.DeleteSamplers(2, presentSamplers_);
    if (gammaTex_ != 0) gl_.DeleteTextures(1, &gammaTex_);
  }
  // A later device could otherwise match the stale pointer and skip making its own context
  // current.
  if (g_pCurrent == this) g_pCurrent = nullptr;
  SDL_GL_DeleteContext(context_);
}

// After a real switch, every cached binding and sent value belongs to the previous context.
// Marking everything dirty makes the next ApplyState send all of it again.
bool CGLDevice::MakeCurrent() {
  if (g_pCurrent == this) return true;
  SDL_Window* tmp_pWindow = os::GetSDLWindow(Window());
  if (tmp_pWindow == nullptr || context_ == nullptr || SDL_GL_MakeCurrent(tmp_pWindow, context_) != 0) return false;
  g_pCurrent = this;
  dirty_ = kDirtyAll;
  return true;
}

// Builds both targets at the current target size and back buffer format. 16-bit back buffers get a
// 16-bit internal format; everything else gets GL_RGBA8.
HRESULT CGLDevice::CreateTargets() {
  targetW_ = TargetWidth();
  targetH_ = TargetHeight();
  targetFormat_ = PresentParams().BackBufferFormat;
  // The back buffer keeps its format's precision; without alpha bits the
  // stored alpha stays 1 (writes to it are masked), as destination alpha
  // reads on such a buffer.
  GLint tmp_iInternal = GL_RGBA8;
  if (targetFormat_ == D3DFMT_R5G6B5) tmp_iInternal = rgb565_;
  if (targetFormat_ == D3DFMT_X1R5G5B5) tmp_iInternal = GL_RGB5_A1;
  targetAlpha_ = detail::FormatHasAlpha(targetFormat_);
  for (int i = 0; i < 2; ++i) {
    gl_.GenTextures(1, &targetTex_[i]);
    gl_.ActiveTexture(kScratchUnit);
    gl_.BindTexture(GL_TEXTURE_2D, targetTex_[i]);
    // A single level with nearest filtering makes the texture complete without mip levels. The
    // exact present path also samples it pixel for pixel.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.GenFramebuffers(1, &targetFbo_[i]);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, targetFbo_[i]);
    GLint tmp_iUse = tmp_iInternal;
    // The first try uses the format chosen above. When that framebuffer is incomplete, the second
    // try redefines the texture as GL_RGBA8.
    for (int tmp_iTry = 0; tmp_iTry < 2; ++tmp_iTry) {
      // An 8-bit target is laid out as B, G, R, A bytes, as windows are: a
      // copy into the window then needs no conversion.
      gl_.TexImage2D(GL_TEXTURE_2D, 0, tmp_iUse, GLsizei(targetW_), GLsizei(targetH_), 0,
                     tmp_iUse == GL_RGBA8 ? GL_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTex_[i], 0);
      if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
      tmp_iUse = GL_RGBA8;  // the one format every implementation renders to
    }
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      SetLastErrorText("the off-screen target cannot be rendered to");
      return D3DERR_NOTAVAILABLE;
    }
    // Scissor, colour mask and clear colour are set here and not taken from the device states, so
    // the whole target starts opaque black.
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  // The targets are new and the framebuffer binding has changed, so the drawing indices restart
  // and all state is sent again.
  back_ = 0;
  front_ = 1;
  dirty_ = kDirtyAll;
  return CheckError("while creating the off-screen target");
}

void CGLDevice::DestroyTargets() {
  for (int i = 0; i < 2; ++i) {
    if (targetFbo_[i] != 0) gl_.DeleteFramebuffers(1, &targetFbo_[i]);
    if (targetTex_[i] != 0) gl_.DeleteTextures(1, &targetTex_[i]);
    targetFbo_[i] = 0;
    targetTex_[i] = 0;
  }
}

// Targets are rebuilt only when the size or format changed; otherwise their contents survive the
// reset. Vsync, the gamma ramp and all state are set up again either way.
HRESULT CGLDevice::BackendReset() {
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  if (targetW_ != TargetWidth() || targetH_ != TargetHeight() || targetFormat_ != PresentParams().BackBufferFormat) {
    DestroyTargets();
    const HRESULT tmp_hr = CreateTargets();
    if (tmp_hr != D3D_OK) return tmp_hr;
  }
  const bool tmp_bVsync = !PresentParams().Windowed &&
                          PresentParams().FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  SDL_GL_SetSwapInterval(tmp_bVsync ? 1 : 0);
  gammaDirty_ = true;
  dirty_ = kDirtyAll;
  return D3D_OK;
}

// }====

// {==== Resources ============================================================

HRESULT CGLDevice::OnTextureCreated(detail::CTexture* fp_pTexture) {
  // Formats without an OpenGL layout are rejected before any OpenGL work is done. Each level is
  // then uploaded from the texture's own copy of its bits.
  SGLFormat tmp_Format{};
  if (!GLFormatOf(fp_pTexture->Format(), rgb565_, &tmp_Format)) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  GLuint tmp_uName = 0;
  gl_.GenTextures(1, &tmp_uName);
  gl_.ActiveTexture(kScratchUnit);
  gl_.BindTexture(GL_TEXTURE_2D, tmp_uName);
  // An alignment of 1 reads rows with no padding, so a 5-pixel R8G8B8 level is read as 15-byte
  // rows. Level bits must therefore be tightly packed.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (UINT i = 0; i < fp_pTexture->LevelCount(); ++i) {
    const detail::STextureLevel& tmp_rLevel = fp_pTexture->Level(i);
    gl_.TexImage2D(GL_TEXTURE_2D, GLint(i), tmp_Format.internal, GLsizei(tmp_rLevel.width),
                   GLsizei(tmp_rLevel.height), 0, tmp_Format.format, tmp_Format.type, fp_pTexture->LevelBits(i));
  }
  // The level range is limited to the levels uploaded, so the texture stays complete under mip
  // filtering with fewer levels than a full chain.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(fp_pTexture->LevelCount()) - 1);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, tmp_Format.swizzle[0]);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, tmp_Format.swizzle[1]);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, tmp_Format.swizzle[2]);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, tmp_Format.swizzle[3]);
  const HRESULT tmp_hr = CheckError("while creating a texture");
  // On an OpenGL error the name is deleted, and the handle stays 0, which every other hook treats
  // as no texture.
  if (tmp_hr != D3D_OK) {
    gl_.DeleteTextures(1, &tmp_uName);
    return tmp_hr;
  }
  // OpenGL names are never 0, so 0 in backendHandle reliably means nothing was created.
  fp_pTexture->backendHandle = tmp_uName;
  return D3D_OK;
}

// A deleted name can be handed out again by OpenGL. Clearing the cached entries makes a later
// texture with the same name bind anew.
void CGLDevice::OnTextureDestroyed(detail::CTexture* fp_pTexture) {
  const GLuint tmp_uName = static_cast<GLuint>(fp_pTexture->backendHandle);
  if (tmp_uName == 0 || !MakeCurrent()) return;
  gl_.DeleteTextures(1, &tmp_uName);
  for (GLuint& tmp_rBound : boundTex_) {
    if (tmp_rBound == tmp_uName) tmp_rBound = kUnknownBinding;
  }
}

// The whole level is sent again into the storage made at creation. Width, height and format cannot
// change here.
void CGLDevice::OnTextureLevelWritten(detail::CTexture* fp_pTexture, UINT fp_uLevel) {
  SGLFormat tmp_Format{};
  const GLuint tmp_uName = static_cast<GLuint>(fp_pTexture->backendHandle);
  if (tmp_uName == 0 || !GLFormatOf(fp_pTexture->Format(), rgb565_, &tmp_Format) || !MakeCurrent()) return;
  const detail::STextureLevel& tmp_rLevel = fp_pTexture->Level(fp_uLevel);
  gl_.ActiveTexture(kScratchUnit);
  gl_.BindTexture(GL_TEXTURE_2D, tmp_uName);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.TexSubImage2D(GL_TEXTURE_2D, GLint(fp_uLevel), 0, 0, GLsizei(tmp_rLevel.width), GLsizei(tmp_rLevel.height),
                    tmp_Format.format, tmp_Format.type, fp_pTexture->LevelBits(fp_uLevel));
}

// GL_COPY_WRITE_BUFFER is used for the upload because binding GL_ELEMENT_ARRAY_BUFFER would change
// vao_'s element binding behind elementBuffer_.
HRESULT CGLDevice::OnIndexBufferCreated(detail::CIndexBuffer* fp_pBuffer) {
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  GLuint tmp_uName = 0;
  gl_.GenBuffers(1, &tmp_uName);
  gl_.BindBuffer(GL_COPY_WRITE_BUFFER, tmp_uName);
  gl_.BufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(fp_pBuffer->Size()), fp_pBuffer->Data(), GL_STATIC_DRAW);
  const HRESULT tmp_hr = CheckError("while creating an index buffer");
  if (tmp_hr != D3D_OK) {
    gl_.DeleteBuffers(1, &tmp_uName);
    return tmp_hr;
  }
  fp_pBuffer->backendHandle = tmp_uName;
  return D3D_OK;
}

void CGLDevice::OnIndexBufferDestroyed(detail::CIndexBuffer* fp_pBuffer) {
  const GLuint tmp_uName = static_cast<GLuint>(fp_pBuffer->backendHandle);
  if (tmp_uName == 0 || !MakeCurrent()) return;
  gl_.DeleteBuffers(1, &tmp_uName);
  // The next indexed draw then binds its buffer again, even if OpenGL reuses the name.
  if (elementBuffer_ == tmp_uName) elementBuffer_ = kUnknownBinding;
}

void CGLDevice::OnIndexBufferWritten(detail::CIndexBuffer* fp_pBuffer) {
  const GLuint tmp_uName = static_cast<GLuint>(fp_pBuffer->backendHandle);
  if (tmp_uName == 0 || !MakeCurrent()) return;
  gl_.BindBuffer(GL_COPY_WRITE_BUFFER, tmp_uName);
  // Replaces the whole buffer from the index buffer's data; the size is fixed at creation.
  gl_.BufferSubData(GL_COPY_WRITE_BUFFER, 0, GLsizeiptr(fp_pBuffer->Size()), fp_pBuffer->Data());
}

// }====

// {==== State ================================================================

void CGLDevice::OnRenderStateChanged(DWORD fp_dwState) {
  // Maps each state to the group of OpenGL work it affects. The texture factor marks the stages
  // because ApplyStages also refreshes the factor uniform. Specular enable marks fog because
  // ApplyFog puts it in the program key.
  switch (fp_dwState) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
      dirty_ |= kDirtyBlend;
      break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_SPECULARENABLE:
      dirty_ |= kDirtyFog;
      break;
    case D3DRS_TEXTUREFACTOR:
      dirty_ |= kDirtyStages;
      break;
    case D3DRS_CULLMODE:
    case D3DRS_DITHERENABLE:
    case D3DRS_COLORWRITEENABLE:
      dirty_ |= kDirtyRaster;
      break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
      dirty_ |= kDirtyAlphaTest;
      break;
    default:
      break;  // no effect on pre-transformed drawing
  }
}

// Operations, arguments and the texture coordinate index change the program key. Filtering and
// addressing only touch one stage's sampler: stage 0 marks the first, and every other stage marks
// the second.
void CGLDevice::OnStageStateChanged(DWORD fp_dwStage, DWORD fp_dwType) {
  if (fp_dwStage >= kBlendStages) return;
  switch (fp_dwType) {
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
    case D3DTSS_TEXCOORDINDEX:
      dirty_ |= kDirtyStages;
      break;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_BORDERCOLOR:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
    case D3DTSS_MIPMAPLODBIAS:
    case D3DTSS_MAXMIPLEVEL:
      dirty_ |= fp_dwStage == 0 ? kDirtySampler0 : kDirtySampler1;
      break;
    default:
      break;
  }
}

// The cascade counts from stage 0. Stage 0 modulating a bound texture with diffuse, then stage 1
// disabled, gives one stage. If stage 0's texture is not bound, it gives zero stages.
void CGLDevice::ApplyStages() {
  // The cascade runs up to the first disabled stage; a stage that reads a
  // texture it does not have is disabled too (its output would be the
  // current colour anyway). Texture switches mark the stages too (a stage
  // may start or stop reading its texture).
  GLint tmp_iStages = 0;
  for (DWORD s = 0; s < kBlendStages; ++s) {
    const DWORD tmp_dwColorOp = StageState(s, D3DTSS_COLOROP);
    if (tmp_dwColorOp == D3DTOP_DISABLE) break;
    const DWORD tmp_dwAlphaOp = StageState(s, D3DTSS_ALPHAOP);
    const bool tmp_bTexture =
        ReadsTexture(tmp_dwColorOp, StageState(s, D3DTSS_COLORARG1), StageState(s, D3DTSS_COLORARG2)) ||
        ReadsTexture(tmp_dwAlphaOp, StageState(s, D3DTSS_ALPHAARG1), StageState(s, D3DTSS_ALPHAARG2));
    if (tmp_bTexture && BoundTexture(s) == nullptr) break;
    ++tmp_iStages;
  }
  // Only the stages that run are part of the key.
  key_.stages = tmp_iStages;
  for (DWORD s = 0; s < kBlendStages; ++s) {
    const bool tmp_bRuns = GLint(s) < tmp_iStages;
    // The six states from D3DTSS_COLOROP on are the colour and alpha operations and their
    // arguments, in order. The mask keeps each value within GLint's positive range. Stages that
    // don't run store 0, so states left over in them never create a separate program.
    for (DWORD i = 0; i < 6; ++i)
      key_.ops[s * 6 + i] = tmp_bRuns ? static_cast<GLint>(StageState(s, D3DTSS_COLOROP + i) & 0x7FFFFFFFu) : 0;
    // Only the low 16 bits select the coordinate pair. Index 1 takes the second (u, v) pair, and
    // every other index takes the first.
    key_.coord[s] = tmp_bRuns && (StageState(s, D3DTSS_TEXCOORDINDEX) & 0xFFFFu) == 1 ? 1 : 0;
  }
  ColorOf(RenderState(D3DRS_TEXTUREFACTOR), uniforms_.factor);
}

// Fog mode 0 means no fog. Mode 1 takes the factor from the vertex's specular alpha; modes 2 to 4
// are the linear, exp and exp2 table modes. For start 10 and end 110, the parameters are (110,
// 0.01, density). A zero range sends 0 instead of dividing by zero.
void CGLDevice::ApplyFog() {
  GLint tmp_iFog = 0;
  if (RenderState(D3DRS_FOGENABLE) != 0) {
    // Pre-transformed vertices bring their fog factor in the specular
    // alpha; a table mode computes it per pixel from z instead.
    switch (RenderState(D3DRS_FOGTABLEMODE)) {
      case D3DFOG_LINEAR:
        tmp_iFog = 2;
        break;
      case D3DFOG_EXP:
        tmp_iFog = 3;
        break;
      case D3DFOG_EXP2:
        tmp_iFog = 4;
        break;
      default:
        tmp_iFog = 1;
        break;
    }
  }
  const float tmp_fStart = FloatState(RenderState(D3DRS_FOGSTART), 0.0f);
  const float tmp_fEnd = FloatState(RenderState(D3DRS_FOGEND), 1.0f);
  const float tmp_fRange = tmp_fEnd - tmp_fStart;
  float tmp_aColor[4];
  ColorOf(RenderState(D3DRS_FOGCOLOR), tmp_aColor);
  key_.fog = tmp_iFog;
  key_.specular = RenderState(D3DRS_SPECULARENABLE) != 0 ? 1 : 0;
  uniforms_.fogParams[0] = tmp_fEnd;
  uniforms_.fogParams[1] = tmp_fRange != 0.0f ? 1.0f / tmp_fRange : 0.0f;
  uniforms_.fogParams[2] = FloatState(RenderState(D3DRS_FOGDENSITY), 1.0f);
  std::memcpy(uniforms_.fogColor, tmp_aColor, sizeof(uniforms_.fogColor));
}

void CGLDevice::ApplyAlphaTest() {
  // With the test disabled, or with a function outside NEVER..ALWAYS, the key holds 0. Only the
  // reference's low byte is kept, as a float from 0 to 255: 0x1FF gives 255.
  const DWORD tmp_dwFunc = RenderState(D3DRS_ALPHATESTENABLE) != 0 ? RenderState(D3DRS_ALPHAFUNC) : 0u;
  key_.alphaFunc = tmp_dwFunc >= D3DCMP_NEVER && tmp_dwFunc <= D3DCMP_ALWAYS ? GLint(tmp_dwFunc) : 0;
  uniforms_.alphaRef = float(RenderState(D3DRS_ALPHAREF) & 0xFFu);
}

// Finds (or builds) the program of key_, makes it current and sends the
// uniform values it does not have yet. False when it cannot be built.
bool CGLDevice::UseDrawProgram() {
  // The program found last is reused while its key still matches. Otherwise the cache is searched
  // linearly.
  if (program_ < 0 || !(programs_[program_].key == key_)) {
    program_ = -1;
    for (int i = 0; i < programCount_; ++i) {
      if (programs_[i].key == key_) {
        program_ = i;
        break;
      }
    }
  }
  // When the shader does not compile, program_ stays -1 and the cache is left as it was.
  if (program_ < 0) {
    std::string tmp_Error;
    const GLuint p = BuildProgram(gl_, kDrawVertexShader, DrawFragmentShader(key_).c_str(), &tmp_Error);
    if (p == 0) {
      SetLastErrorText(tmp_Error);
      return false;
    }
    // While the cache has room, the program takes the next free slot. Once it is full, the slot at
    // nextReplaced_ is overwritten. If the deleted program was in use, the binding cache is reset.
    int tmp_iSlot = programCount_;
    if (programCount_ < kMaxDrawPrograms) {
      ++programCount_;
    } else {
      tmp_iSlot = nextReplaced_;
      nextReplaced_ = (nextReplaced_ + 1) % kMaxDrawPrograms;
      if (boundProgram_ == programs_[tmp_iSlot].program) boundProgram_ = kUnknownBinding;
      gl_.DeleteProgram(programs_[tmp_iSlot].program);
    }
    SDrawProgram& d = programs_[tmp_iSlot];
    // The slot is reset, so the replaced program's sent values cannot suppress uploads to the new
    // one.
    d = SDrawProgram{};
    d.key = key_;
    d.program = p;
    d.scale = gl_.GetUniformLocation(p, "uScale");
    d.factor = gl_.GetUniformLocation(p, "uFactor");
    d.fogParams = gl_.GetUniformLocation(p, "uFogParams");
    d.fogColor = gl_.GetUniformLocation(p, "uFogColor");
    d.alphaRef = gl_.GetUniformLocation(p, "uAlphaRef");
    // Sampler uniforms are set on the program in use, so it is made current before they are sent.
    // Every drawing program reads stage 0 on unit 0 and stage 1 on unit 1.
    gl_.UseProgram(p);
    boundProgram_ = p;
    gl_.Uniform1i(gl_.GetUniformLocation(p, "uTex0"), 0);
    gl_.Uniform1i(gl_.GetUniformLocation(p, "uTex1"), 1);
    program_ = tmp_iSlot;
  }
  SDrawProgram& d = programs_[program_];
  if (boundProgram_ != d.program) {
    gl_.UseProgram(d.program);
    boundProgram_ = d.program;
  }
  // Nothing changed since this program last received values, so no Uniform call is made.
  if (d.sentValid && d.sent == uniforms_) return true;
  const SDrawUniforms& u = uniforms_;
  const bool v = d.sentValid;
  // The comparison is bitwise. 0.0 and -0.0 count as different, and an unchanged NaN counts as
  // equal.
  auto tmp_Differs = [](const float* a, const float* b, size_t n) { return std::memcmp(a, b, n * sizeof(float)) != 0; };
  if (!v || tmp_Differs(u.scale, d.sent.scale, 2)) gl_.Uniform2f(d.scale, u.scale[0], u.scale[1]);
  if (!v || tmp_Differs(u.factor, d.sent.factor, 4))
    gl_.Uniform4f(d.factor, u.factor[0], u.factor[1], u.factor[2], u.factor[3]);
  if (!v || tmp_Differs(u.fogParams, d.sent.fogParams, 3))
    gl_.Uniform3f(d.fogParams, u.fogParams[0], u.fogParams[1], u.fogParams[2]);
  if (!v || tmp_Differs(u.fogColor, d.sent.fogColor, 3))
    gl_.Uniform3f(d.fogColor, u.fogColor[0], u.fogColor[1], u.fogColor[2]);
  if (!v || u.alphaRef != d.sent.alphaRef) gl_.Uniform1f(d.alphaRef, u.alphaRef);
  d.sent = u;
  d.sentValid = true;
  return true;
}

// Examples: a LINEAR min filter with mip filter POINT becomes GL_LINEAR_MIPMAP_NEAREST. With mip
// filter NONE it becomes GL_LINEAR, which samples the top level only. Any filter value from LINEAR
// up counts as linear.
void CGLDevice::ApplySampler(DWORD fp_dwStage) {
  const GLuint s = samplers_[fp_dwStage];
  gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(WrapMode(StageState(fp_dwStage, D3DTSS_ADDRESSU))));
  gl_.SamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(WrapMode(StageState(fp_dwStage, D3DTSS_ADDRESSV))));
  float tmp_aBorder[4];
  ColorOf(StageState(fp_dwStage, D3DTSS_BORDERCOLOR), tmp_aBorder);
  gl_.SamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, tmp_aBorder);
  // NONE magnifies and minifies like POINT; the mip filter NONE keeps to the
  // top level.
  const bool tmp_bMagLinear = StageState(fp_dwStage, D3DTSS_MAGFILTER) >= D3DTEXF_LINEAR;
  const bool tmp_bMinLinear = StageState(fp_dwStage, D3DTSS_MINFILTER) >= D3DTEXF_LINEAR;
  const DWORD tmp_dwMip = StageState(fp_dwStage, D3DTSS_MIPFILTER);
  GLint tmp_iMin = tmp_bMinLinear ? GL_LINEAR : GL_NEAREST;
  if (tmp_dwMip == D3DTEXF_POINT) tmp_iMin = tmp_bMinLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (tmp_dwMip >= D3DTEXF_LINEAR) tmp_iMin = tmp_bMinLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  gl_.SamplerParameteri(s, GL_TEXTURE_MIN_FILTER, tmp_iMin);
  gl_.SamplerParameteri(s, GL_TEXTURE_MAG_FILTER, tmp_bMagLinear ? GL_LINEAR : GL_NEAREST);
  // The bias is limited to ±16.
  const float tmp_fBias = std::clamp(FloatState(StageState(fp_dwStage, D3DTSS_MIPMAPLODBIAS), 0.0f), -16.0f, 16.0f);
  gl_.SamplerParameterf(s, GL_TEXTURE_LOD_BIAS, tmp_fBias);
  // The device's maximum mip level is the largest level a sample may use, which is OpenGL's
  // minimum LOD. It is capped at 1000.
  gl_.SamplerParameterf(s, GL_TEXTURE_MIN_LOD, float(std::min<DWORD>(StageState(fp_dwStage, D3DTSS_MAXMIPLEVEL), 1000)));
}

// With nothing dirty, the answer is just whether the last program lookup succeeded. Whether the
// program must be chosen again is decided before the flags are cleared.
bool CGLDevice::ApplyState() {
  if (dirty_ == 0) return program_ >= 0;
  const bool tmp_bProgram = (dirty_ & (kDirtyBinding | kDirtyStages | kDirtyFog | kDirtyAlphaTest)) != 0;
  // Runs after MakeCurrent, a read-back, a present or new targets. It binds the drawing vertex
  // array, the ring, the back target and the samplers again. The clip-space scale is 2 / size: a
  // 640-pixel-wide target gives 0.003125.
  if ((dirty_ & kDirtyBinding) != 0) {
    boundProgram_ = kUnknownBinding;
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, ring_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, targetFbo_[back_]);
    gl_.Viewport(0, 0, GLsizei(targetW_), GLsizei(targetH_));
    gl_.Enable(GL_SCISSOR_TEST);
    uniforms_.scale[0] = 2.0f / float(targetW_);
    uniforms_.scale[1] = 2.0f / float(targetH_);
    for (GLuint i = 0; i < kBlendStages; ++i) {
      gl_.BindSampler(i, samplers_[i]);
      boundTex_[i] = kUnknownBinding;
    }
    dirty_ |= kDirtyTextures | kDirtyScissor | kDirtyBlend | kDirtyRaster;
  }
  // Each unit is compared with the cache and bound only when its name differs. A stage without a
  // texture binds 0.
  if ((dirty_ & kDirtyTextures) != 0) {
    for (DWORD s = 0; s < kBlendStages; ++s) {
      const detail::CTexture* tmp_pTexture = BoundTexture(s);
      const GLuint tmp_uName = tmp_pTexture != nullptr ? static_cast<GLuint>(tmp_pTexture->backendHandle) : 0;
      if (boundTex_[s] != tmp_uName) {
        gl_.ActiveTexture(GL_TEXTURE0 + s);
        gl_.BindTexture(GL_TEXTURE_2D, tmp_uName);
        boundTex_[s] = tmp_uName;
      }
    }
  }
  if ((dirty_ & kDirtyScissor) != 0) {
    const D3DVIEWPORT8& v = Viewport();
    // The viewport's top-left origin is turned into OpenGL's bottom-left one. With a
    // 480-pixel-high target, a viewport at Y 100 with height 200 starts at 180.
    gl_.Scissor(GLint(v.X), GLint(targetH_) - GLint(v.Y + v.Height), GLsizei(v.Width), GLsizei(v.Height));
  }
  // ApplyStages, ApplyFog and ApplyAlphaTest must run before UseDrawProgram, since they fill the
  // key_ and uniforms_ it reads.
  if ((dirty_ & kDirtyStages) != 0) ApplyStages();
  if ((dirty_ & kDirtySampler0) != 0) ApplySampler(0);
  if ((dirty_ & kDirtySampler1) != 0) ApplySampler(1);
  if ((dirty_ & kDirtyBlend) != 0) {
    if (RenderState(D3DRS_ALPHABLENDENABLE) != 0) {
      gl_.Enable(GL_BLEND);
    } else {
      gl_.Disable(GL_BLEND);
    }
    const DWORD tmp_dwSrc = RenderState(D3DRS_SRCBLEND);
    GLenum tmp_eSrc = BlendFactor(tmp_dwSrc, GL_ONE);
    GLenum tmp_eDst = BlendFactor(RenderState(D3DRS_DESTBLEND), GL_ZERO);
    // The "both" factors set the destination from the source.
    if (tmp_dwSrc == D3DBLEND_BOTHSRCALPHA) {
      tmp_eSrc = GL_SRC_ALPHA;
      tmp_eDst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (tmp_dwSrc == D3DBLEND_BOTHINVSRCALPHA) {
      tmp_eSrc = GL_ONE_MINUS_SRC_ALPHA;
      tmp_eDst = GL_SRC_ALPHA;
    }
    gl_.BlendFunc(tmp_eSrc, tmp_eDst);
    gl_.BlendEquation(BlendEquation(RenderState(D3DRS_BLENDOP)));
  }
  if ((dirty_ & kDirtyFog) != 0) ApplyFog();
  if ((dirty_ & kDirtyRaster) != 0) {
    // Clockwise on the screen is counter-clockwise once y points up, so the
    // device's clockwise triangles are OpenGL's back faces.
    switch (RenderState(D3DRS_CULLMODE)) {
      case D3DCULL_NONE:
        gl_.Disable(GL_CULL_FACE);
        break;
      case D3DCULL_CW:
        gl_.Enable(GL_CULL_FACE);
        gl_.CullFace(GL_BACK);
        break;
      default:
        gl_.Enable(GL_CULL_FACE);
        gl_.CullFace(GL_FRONT);
        break;
    }
    // The front face is set each time, so only the cull mode decides what is culled.
    gl_.FrontFace(GL_CCW);
    if (RenderState(D3DRS_DITHERENABLE) != 0) {
      gl_.Enable(GL_DITHER);
    } else {
      gl_.Disable(GL_DITHER);
    }
    const DWORD tmp_dwMask = RenderState(D3DRS_COLORWRITEENABLE);
    gl_.ColorMask((tmp_dwMask & D3DCOLORWRITEENABLE_RED) != 0, (tmp_dwMask & D3DCOLORWRITEENABLE_GREEN) != 0,
                  (tmp_dwMask & D3DCOLORWRITEENABLE_BLUE) != 0,
                  targetAlpha_ && (tmp_dwMask & D3DCOLORWRITEENABLE_ALPHA) != 0);
  }
  if ((dirty_ & kDirtyAlphaTest) != 0) ApplyAlphaTest();
  // The flags are cleared before the program is chosen. When no program can be built, later calls
  // with unchanged states return false straight away, without trying to build again.
  dirty_ = 0;
  if (tmp_bProgram && !UseDrawProgram()) program_ = -1;
  return program_ >= 0;
}

// }====

// {==== Drawing ==============================================================

void CGLDevice::BackendClear(const D3DRECT& fp_rRect, D3DCOLOR fp_Color) {
  // ApplyState binds the back target and turns the scissor test on, which then limits the clear to
  // the rectangle. With a 480-pixel-high target, a rectangle from y 0 to 100 becomes a scissor at
  // 380, 100 high. The mask is opened fully, so all channels are cleared, and the scissor and mask
  // are marked for restoring.
  if (!MakeCurrent()) return;
  ApplyState();
  float c[4];
  ColorOf(fp_Color, c);
  gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.Scissor(fp_rRect.x1, GLint(targetH_) - fp_rRect.y2, fp_rRect.x2 - fp_rRect.x1, fp_rRect.y2 - fp_rRect.y1);
  gl_.ClearColor(c[0], c[1], c[2], targetAlpha_ ? c[3] : 1.0f);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  dirty_ |= kDirtyScissor | kDirtyRaster;
}

void CGLDevice::BackendDraw(const detail::SDrawCall& fp_rCall) {
  if (!MakeCurrent()) return;
  // Without a program for its states (the compiler refused it) a draw
  // draws nothing.
  if (!ApplyState()) return;
  // Only the vertices the call reaches go to the ring; when they do not fit
  // behind what is there, the ring's storage is orphaned (the driver keeps
  // the old one until the draws reading it are done) and filling restarts.
  const UINT tmp_uCount = fp_rCall.lastVertex - fp_rCall.firstVertex + 1;
  // A call larger than the ring gets storage of exactly its size. The capacity never shrinks
  // afterwards.
  if (tmp_uCount > ringCapacity_) {
    ringCapacity_ = tmp_uCount;
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(ringCapacity_) * kStride, nullptr, GL_STREAM_DRAW);
    ringCursor_ = 0;
  } else if (ringCursor_ + tmp_uCount > ringCapacity_) {
    gl_.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(ringCapacity_) * kStride, nullptr, GL_STREAM_DRAW);
    ringCursor_ = 0;
  }
  // The call's first vertex lands at ringCursor_. Both draw paths below start reading there.
  gl_.BufferSubData(GL_ARRAY_BUFFER, GLintptr(ringCursor_) * kStride, GLsizeiptr(tmp_uCount) * kStride,
                    fp_rCall.stream->Data() + size_t(fp_rCall.firstVertex) * kStride);
  const GLenum tmp_eMode = PrimitiveMode(fp_rCall.type);
  // The element binding belongs to vao_, which ApplyState has bound. The cache is compared against
  // that.
  if (fp_rCall.indexed) {
    const GLuint tmp_uIndices = static_cast<GLuint>(fp_rCall.indices->backendHandle);
    if (elementBuffer_ != tmp_uIndices) {
      gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, tmp_uIndices);
      elementBuffer_ = tmp_uIndices;
    }
    // The index buffer's offset is in bytes. For example, start index 30 with 2-byte indices
    // begins at byte 60.
    const UINT tmp_uIndexSize = fp_rCall.indices->IndexSize();
    // Index i reads stream vertex i + base, which now sits at
    // cursor + (i + base - firstVertex) = cursor + i - minIndex.
    gl_.DrawElementsBaseVertex(tmp_eMode, GLsizei(fp_rCall.elementCount),
                               tmp_uIndexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(std::uintptr_t(fp_rCall.startIndex) * tmp_uIndexSize),
                               GLint(ringCursor_) - GLint(fp_rCall.minIndex));
  } else {
    gl_.DrawArrays(tmp_eMode, GLint(ringCursor_), GLsizei(fp_rCall.elementCount));
  }
  ++g_uDrawCalls;
  // The cursor moves by the vertices uploaded, not by the count drawn.
  ringCursor_ += tmp_uCount;
  if (drawCapture_ != nullptr) CaptureDraw(fp_rCall);
}

// Flattens the call into a triangle list of raw vertex copies, using the same index and base
// vertex rules as the draw. d.firstVertex is where its vertices begin in the shared vertex array.
void CGLDevice::CaptureDraw(const detail::SDrawCall& fp_rCall) {
  SDrawCapture& c = *drawCapture_;
  SCapturedDraw d;
  d.firstVertex = static_cast<std::uint32_t>(c.vertices.size() / kStride);
  // The element positions of the call, as triangles.
  auto tmp_Vertex = [&](UINT fp_uElement) {
    const UINT tmp_uVertex = fp_rCall.indexed
                                 ? fp_rCall.indices->IndexAt(fp_rCall.startIndex + fp_uElement) + fp_rCall.baseVertexIndex
                                 : fp_rCall.startVertex + fp_uElement;
    const std::uint8_t* p = fp_rCall.stream->Data() + size_t(tmp_uVertex) * kStride;
    c.vertices.insert(c.vertices.end(), p, p + kStride);
    ++d.vertexCount;
  };
  for (UINT t = 0; t < fp_rCall.primitiveCount; ++t) {
    switch (fp_rCall.type) {
      case D3DPT_TRIANGLELIST:
        for (UINT k = 0; k < 3; ++k) tmp_Vertex(t * 3 + k);
        break;
      case D3DPT_TRIANGLESTRIP:
        // Odd triangles of a strip swap their last two vertices to keep the winding. Triangle 0
        // takes 0, 1, 2 and triangle 1 takes 1, 3, 2.
        tmp_Vertex(t);
        tmp_Vertex(t + 1 + (t & 1));
        tmp_Vertex(t + 2 - (t & 1));
        break;
      case D3DPT_TRIANGLEFAN:
        tmp_Vertex(0);
        tmp_Vertex(t + 1);
        tmp_Vertex(t + 2);
        break;
      default:
        break;  // points and lines are not part of a captured frame
    }
  }
  // The recorded texture is stage 0's OpenGL name, or 0 when no stage runs.
  d.texture = key_.stages > 0 ? boundTex_[0] : 0;
  d.blend = RenderState(D3DRS_ALPHABLENDENABLE) != 0;
  d.srcBlend = BlendFactor(RenderState(D3DRS_SRCBLEND), GL_ONE);
  d.dstBlend = BlendFactor(RenderState(D3DRS_DESTBLEND), GL_ZERO);
  d.blendEquation = BlendEquation(RenderState(D3DRS_BLENDOP));
  const bool tmp_bMin = StageState(0, D3DTSS_MINFILTER) >= D3DTEXF_LINEAR;
  const DWORD tmp_dwMip = StageState(0, D3DTSS_MIPFILTER);
  // Follows ApplySampler's mapping of stage 0's filters, recorded as OpenGL enums.
  d.minFilter = tmp_dwMip == D3DTEXF_NONE    ? (tmp_bMin ? GL_LINEAR : GL_NEAREST)
                : tmp_dwMip == D3DTEXF_POINT ? (tmp_bMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                             : (tmp_bMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
  d.magFilter = StageState(0, D3DTSS_MAGFILTER) >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
  c.draws.push_back(d);
}

// The three 256-entry ramps are interleaved into RGB triples of 16-bit words. An alignment of 2
// matches those words.
void CGLDevice::UploadGamma() {
  WORD tmp_aTexels[256 * 3];
  const D3DGAMMARAMP& r = GammaRamp();
  for (int i = 0; i < 256; ++i) {
    tmp_aTexels[i * 3 + 0] = r.red[i];
    tmp_aTexels[i * 3 + 1] = r.green[i];
    tmp_aTexels[i * 3 + 2] = r.blue[i];
  }
  gl_.ActiveTexture(kScratchUnit);
  gl_.BindTexture(GL_TEXTURE_2D, gammaTex_);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 2);
  gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGB, GL_UNSIGNED_SHORT, tmp_aTexels);
  gammaDirty_ = false;
}

// A copy swap effect blits the back target into the front one, so the back target keeps its
// picture. Any other swap effect flips the indices, and drawing continues on the older frame.
HRESULT CGLDevice::BackendPresent() {
  SDL_Window* tmp_pWindow = os::GetSDLWindow(Window());
  if (tmp_pWindow == nullptr || !MakeCurrent()) return D3DERR_INVALIDCALL;
  // The image just drawn becomes the front buffer.
  const D3DSWAPEFFECT tmp_Swap = PresentParams().SwapEffect;
  if (tmp_Swap == D3DSWAPEFFECT_COPY || tmp_Swap == D3DSWAPEFFECT_COPY_VSYNC) {
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_[back_]);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFbo_[front_]);
    gl_.BlitFramebuffer(0, 0, GLint(targetW_), GLint(targetH_), 0, 0, GLint(targetW_), GLint(targetH_),
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else {
    std::swap(back_, front_);
  }
  if (gammaDirty_) UploadGamma();

  int tmp_iWinW = 0, tmp_iWinH = 0, tmp_iDrawW = 0, tmp_iDrawH = 0;
  // The drawable can be finer than the window on high-density displays. For example, an 800-pixel
  // window with a 1600-pixel drawable scales the placement by 2.
  SDL_GetWindowSize(tmp_pWindow, &tmp_iWinW, &tmp_iWinH);
  SDL_GL_GetDrawableSize(tmp_pWindow, &tmp_iDrawW, &tmp_iDrawH);
  if (tmp_iDrawW > 0 && tmp_iDrawH > 0 && tmp_iWinW > 0 && tmp_iWinH > 0) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The back buffer scaled into the window with its aspect kept (the os
    // stand-in says where, in window pixels; the drawable may be finer).
    const RECT tmp_Rect = os::GetBackBufferViewport(Window(), int(targetW_), int(targetH_));
    const double tmp_dSX = double(tmp_iDrawW) / tmp_iWinW;
    const double tmp_dSY = double(tmp_iDrawH) / tmp_iWinH;
    const GLint tmp_iX = GLint(std::lround(tmp_Rect.left * tmp_dSX));
    const GLint tmp_iY = GLint(std::lround(tmp_Rect.top * tmp_dSY));
    const GLsizei tmp_iW = GLsizei(std::lround((tmp_Rect.right - tmp_Rect.left) * tmp_dSX));
    const GLsizei tmp_iH = GLsizei(std::lround((tmp_Rect.bottom - tmp_Rect.top) * tmp_dSY));
    // The rectangle's top-left y is turned into OpenGL's bottom-left one. For example, drawable
    // height 1200, y 100 and height 1000 give 100.
    const GLint tmp_iBottom = tmp_iDrawH - (tmp_iY + tmp_iH);
    // The bars around the picture are black; a picture that fills the
    // window leaves nothing to clear.
    if (tmp_iX > 0 || tmp_iY > 0 || tmp_iW < tmp_iDrawW || tmp_iH < tmp_iDrawH) {
      gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    // The ramp works in full screen only: a window shows the image as drawn.
    const bool tmp_bGamma = !PresentParams().Windowed && !IsGammaIdentity();
    const bool tmp_bExact = UINT(tmp_iW) == targetW_ && UINT(tmp_iH) == targetH_;
    if (tmp_iW > 0 && tmp_iH > 0 && tmp_bExact && !tmp_bGamma) {
      // Shown as drawn, pixel for pixel: a copy, not a pass over the pixels.
      gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_[front_]);
      gl_.BlitFramebuffer(0, 0, GLint(targetW_), GLint(targetH_), tmp_iX, tmp_iBottom, tmp_iX + tmp_iW,
                          tmp_iBottom + tmp_iH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    } else if (tmp_iW > 0 && tmp_iH > 0) {
      gl_.Viewport(tmp_iX, tmp_iBottom, tmp_iW, tmp_iH);
      gl_.UseProgram(presentProgram_);
      gl_.BindVertexArray(presentVao_);
      gl_.ActiveTexture(GL_TEXTURE0);
      gl_.BindTexture(GL_TEXTURE_2D, targetTex_[front_]);
      gl_.BindSampler(0, presentSamplers_[tmp_bExact ? 0 : 1]);
      gl_.ActiveTexture(GL_TEXTURE1);
      gl_.BindTexture(GL_TEXTURE_2D, gammaTex_);
      gl_.BindSampler(1, presentSamplers_[0]);
      gl_.Uniform1i(uGammaOn_, tmp_bGamma ? 1 : 0);
      // presentVao_ has no attribute arrays enabled, so the three vertices take their positions
      // from the vertex shader alone.
      gl_.DrawArrays(GL_TRIANGLES, 0, 3);
      ++g_uDrawCalls;
    }
    // OpenGL rows run bottom-up, so the first row read is the drawable's top row. The capture is
    // stored top-down in RGBA order.
    if (capture_ != nullptr) {
      capture_->assign(size_t(tmp_iDrawW) * tmp_iDrawH * 4, 0);
      gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
      const size_t tmp_uRow = size_t(tmp_iDrawW) * 4;
      for (int y = 0; y < tmp_iDrawH; ++y) {
        gl_.ReadPixels(0, tmp_iDrawH - 1 - y, tmp_iDrawW, 1, GL_RGBA, GL_UNSIGNED_BYTE, capture_->data() + y * tmp_uRow);
      }
      if (captureW_ != nullptr) *captureW_ = tmp_iDrawW;
      if (captureH_ != nullptr) *captureH_ = tmp_iDrawH;
      capture_ = nullptr;
    }
  }
  // The present has bound the window, its own program, vertex array, textures and samplers. The
  // next draw must therefore set everything again, and the draw capture ends with the frame.
  SDL_GL_SwapWindow(tmp_pWindow);
  drawCapture_ = nullptr;
  dirty_ = kDirtyAll;
  return D3D_OK;
}

// Rows are read from the bottom up, so the caller gets them top-down, as B, G, R, A bytes at the
// caller's pitch. The read framebuffer binding changes, so bindings are marked for the next draw.
void CGLDevice::ReadTarget(GLuint fp_uFbo, BYTE* fp_pBits, size_t fp_uPitch) {
  gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fp_uFbo);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
  for (UINT y = 0; y < targetH_; ++y) {
    gl_.ReadPixels(0, GLint(targetH_ - 1 - y), GLsizei(targetW_), 1, GL_BGRA, GL_UNSIGNED_BYTE,
                   fp_pBits + size_t(y) * fp_uPitch);
  }
  dirty_ |= kDirtyBinding;
}

void CGLDevice::BackendReadFront(BYTE* fp_pBits, UINT fp_uPitch) {
  if (!MakeCurrent()) return;
  ReadTarget(targetFbo_[front_], fp_pBits, fp_uPitch);
  // What is on screen is opaque.
  for (UINT y = 0; y < targetH_; ++y) {
    BYTE* tmp_pRow = fp_pBits + size_t(y) * fp_uPitch;
    for (UINT x = 0; x < targetW_; ++x) tmp_pRow[x * 4 + 3] = 0xFF;
  }
}

void CGLDevice::ReadBackBuffer(std::vector<std::uint32_t>* fp_pPixels) {
  // The pixels are sized and zeroed first, so the caller gets a black image when the context
  // cannot be made current.
  fp_pPixels->assign(size_t(targetW_) * targetH_, 0);
  if (!MakeCurrent()) return;
  // B, G, R, A bytes read as one 32-bit word give 0xAARRGGBB on a little-endian machine.
  ReadTarget(targetFbo_[back_], reinterpret_cast<BYTE*>(fp_pPixels->data()), size_t(targetW_) * 4);
}

// }====

}  // namespace

// {==== Shared with the Direct3D object ======================================

void RequestCoreContext() {
  // A 3.3 core profile with double buffering. Init then checks the version the context actually
  // has.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

HRESULT CreateDevice(IDirect3D8* fp_pParent, HWND fp_hWindow, SDL_Window* fp_pWindow,
                     const D3DPRESENT_PARAMETERS& fp_rParams, const detail::SDeviceConfig& fp_rConfig,
                     IDirect3DDevice8** fp_ppDevice) {
  // A failed device is released rather than deleted, since its destructor is private. Release lets
  // the destructor free whatever Init created.
  CGLDevice* tmp_pDevice = new CGLDevice(fp_pParent, fp_hWindow, fp_rParams, fp_rConfig);
  const HRESULT tmp_hr = tmp_pDevice->Init(fp_pWindow);
  if (tmp_hr != D3D_OK) {
    tmp_pDevice->Release();
    return tmp_hr;
  }
  *fp_ppDevice = tmp_pDevice;
  return D3D_OK;
}

// Makes the next MakeCurrent of any device call SDL and mark all its state dirty.
void ForgetCurrentContext() { g_pCurrent = nullptr; }

void SetLastErrorText(const std::string& fp_rText) { g_LastError = fp_rText; }

std::string LastErrorText() { return g_LastError; }

std::uint64_t DrawCallCount() { return g_uDrawCalls; }

// Returns null for a device from any other back end.
IGLDeviceTestAccess* AsGLDevice(IDirect3DDevice8* fp_pDevice) { return dynamic_cast<CGLDevice*>(fp_pDevice); }

// }====

}  // namespace gfx::gl
