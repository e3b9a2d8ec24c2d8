// The recording device and its scripted Direct3D object: calls are kept as
// events, Clear fills a colour buffer, Present turns it into the front
// buffer; the adapter answers from an SAdapter.

#include "Platform/gfx/null/null_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/gfx/gfx_formats.h"

namespace gfx::null {

namespace {

// The most recently constructed null device, or null. A destructor clears it only while it still
// points at that device, so destroying an older device leaves a newer one in place, and destroying
// the newest does not bring back an older one.
CNullDevice* g_pLastDevice = nullptr;

// The adapter of the process is a function-local static, so DefaultAdapter runs on the first call
// that reaches it. SetProcessAdapter and ResetProcessAdapter overwrite it in place.
SAdapter& ProcessAdapterStorage() {
  static SAdapter s_Adapter = DefaultAdapter();
  return s_Adapter;
}

}  // namespace

// {==== Adapter ==============================================================

SAdapter DefaultAdapter() {
  // The default adapter offers three modes at 60 Hz and four display formats. Its texture formats
  // and caps come from the shared detail helpers.
  SAdapter tmp_Adapter;
  tmp_Adapter.modes = {
      D3DDISPLAYMODE{800, 600, 60, D3DFMT_R5G6B5},
      D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8},
      D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8},
  };
  tmp_Adapter.displayFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  tmp_Adapter.textureFormats = detail::HeldTextureFormats();
  tmp_Adapter.caps = detail::MakeCaps(4096, false);
  return tmp_Adapter;
}

void SetProcessAdapter(const SAdapter& fp_rAdapter) { ProcessAdapterStorage() = fp_rAdapter; }
void ResetProcessAdapter() { ProcessAdapterStorage() = DefaultAdapter(); }
// Returns a copy, so a later SetProcessAdapter does not change an adapter a caller already holds.
SAdapter ProcessAdapter() { return ProcessAdapterStorage(); }

namespace {

// Answers every query from its own copy of the SAdapter, taken at construction, so later changes
// to the process adapter do not reach an existing object. Only adapter 0 exists: other indices get
// D3DERR_INVALIDCALL, or a mode count of 0.
class CNullDirect3D final : public detail::TRefCounted<IDirect3D8> {
 public:
  explicit CNullDirect3D(const SAdapter& fp_rAdapter) : adapter_(fp_rAdapter) {}

  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(UINT fp_uAdapter, DWORD, D3DADAPTER_IDENTIFIER8* fp_pIdentifier) override {
    if (fp_uAdapter != 0 || fp_pIdentifier == nullptr) return D3DERR_INVALIDCALL;
    // A scripted failure is returned before anything is written to the identifier.
    if (adapter_.identifierResult != D3D_OK) return adapter_.identifierResult;
    std::memset(fp_pIdentifier, 0, sizeof(*fp_pIdentifier));
    // The identifier is zeroed first and each string is copied up to one byte short of its field,
    // so the text always ends in a NUL even when the scripted string is longer and is cut.
    const size_t tmp_uMax = MAX_DEVICE_IDENTIFIER_STRING - 1;
    std::memcpy(fp_pIdentifier->Driver, adapter_.driver.data(), std::min(adapter_.driver.size(), tmp_uMax));
    std::memcpy(fp_pIdentifier->Description, adapter_.description.data(),
                std::min(adapter_.description.size(), tmp_uMax));
    fp_pIdentifier->VendorId = adapter_.vendorId;
    fp_pIdentifier->DeviceId = adapter_.deviceId;
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT fp_uAdapter) override {
    return fp_uAdapter == 0 ? static_cast<UINT>(adapter_.modes.size()) : 0;
  }

  HRESULT EnumAdapterModes(UINT fp_uAdapter, UINT fp_uMode, D3DDISPLAYMODE* fp_pMode) override {
    if (fp_uAdapter != 0 || fp_pMode == nullptr || fp_uMode >= adapter_.modes.size()) return D3DERR_INVALIDCALL;
    *fp_pMode = adapter_.modes[fp_uMode];
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT fp_uAdapter, D3DDISPLAYMODE* fp_pMode) override {
    if (fp_uAdapter != 0 || fp_pMode == nullptr) return D3DERR_INVALIDCALL;
    *fp_pMode = adapter_.desktop;
    return D3D_OK;
  }

  HRESULT CheckDeviceFormat(UINT fp_uAdapter, D3DDEVTYPE fp_DeviceType, D3DFORMAT fp_AdapterFormat, DWORD fp_dwUsage,
                            D3DRESOURCETYPE fp_RType, D3DFORMAT fp_CheckFormat) override {
    // The checks run in a fixed order. A wrong adapter index is an invalid call, while a wrong
    // device type, a display format the adapter lacks or a render-target or depth-stencil usage is
    // not available, whatever format is asked.
    if (fp_uAdapter != 0) return D3DERR_INVALIDCALL;
    if (fp_DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    if (!Contains(adapter_.displayFormats, fp_AdapterFormat)) return D3DERR_NOTAVAILABLE;
    if ((fp_dwUsage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0) return D3DERR_NOTAVAILABLE;
    switch (fp_RType) {
      case D3DRTYPE_TEXTURE:
      case D3DRTYPE_SURFACE:
        return Contains(adapter_.textureFormats, fp_CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
      case D3DRTYPE_VERTEXBUFFER:
        return fp_CheckFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
      case D3DRTYPE_INDEXBUFFER:
        // Only 16-bit and 32-bit index buffers are accepted.
        return fp_CheckFormat == D3DFMT_INDEX16 || fp_CheckFormat == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
      default:
        return D3DERR_NOTAVAILABLE;
    }
  }

  HRESULT GetDeviceCaps(UINT fp_uAdapter, D3DDEVTYPE fp_DeviceType, D3DCAPS8* fp_pCaps) override {
    if (fp_uAdapter != 0 || fp_pCaps == nullptr) return D3DERR_INVALIDCALL;
    if (fp_DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *fp_pCaps = adapter_.caps;
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT fp_uAdapter, D3DDEVTYPE fp_DeviceType, HWND fp_hFocusWindow, DWORD,
                       D3DPRESENT_PARAMETERS* fp_pParams, IDirect3DDevice8** fp_ppDevice) override {
    if (fp_ppDevice == nullptr) return D3DERR_INVALIDCALL;
    *fp_ppDevice = nullptr;
    if (fp_uAdapter != 0) return D3DERR_INVALIDCALL;
    if (fp_DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // A scripted failure stops creation after the argument checks but before the parameters are
    // validated.
    if (adapter_.createDeviceResult != D3D_OK) return adapter_.createDeviceResult;
    detail::SDeviceConfig tmp_Config;
    tmp_Config.caps = adapter_.caps;
    tmp_Config.desktop = adapter_.desktop;
    // Only formats with a known pixel layout can be held.
    for (D3DFORMAT tmp_Format : adapter_.textureFormats) {
      if (detail::IsLayoutFormat(tmp_Format)) tmp_Config.textureFormats.push_back(tmp_Format);
    }
    // The largest render target size passed to validation, separate from the texture limit in the
    // caps.
    tmp_Config.maxTargetSize = 16384;
    const HRESULT tmp_hr = detail::CDeviceBase::ValidateParams(fp_pParams, fp_hFocusWindow, tmp_Config);
    if (tmp_hr != D3D_OK) return tmp_hr;
    // An allocation failure becomes E_OUTOFMEMORY instead of escaping through the COM-style
    // interface.
    try {
      *fp_ppDevice = new CNullDevice(this, fp_pParams->hDeviceWindow, *fp_pParams, tmp_Config);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return D3D_OK;
  }

 private:
  static bool Contains(const std::vector<D3DFORMAT>& fp_rList, D3DFORMAT fp_Format) {
    return std::find(fp_rList.begin(), fp_rList.end(), fp_Format) != fp_rList.end();
  }

  SAdapter adapter_;
};

}  // namespace

IDirect3D8* CreateDirect3D(const SAdapter& fp_rAdapter) { return new CNullDirect3D(fp_rAdapter); }

// }====

// {==== Device ===============================================================

CNullDevice::CNullDevice(IDirect3D8* fp_pParent, HWND fp_hWindow, const D3DPRESENT_PARAMETERS& fp_rParams,
                         const detail::SDeviceConfig& fp_rConfig)
    : CDeviceBase(fp_pParent, fp_hWindow, fp_rParams, fp_rConfig) {
  AllocateBuffers();
  g_pLastDevice = this;
}

CNullDevice::~CNullDevice() {
  if (g_pLastDevice == this) g_pLastDevice = nullptr;
}

void CNullDevice::AllocateBuffers() {
  // Both buffers hold one 32-bit ARGB value per pixel and start as opaque black. Resetting both
  // fill markers leaves no pending whole-buffer clear.
  const size_t tmp_uPixels = size_t(TargetWidth()) * TargetHeight();
  back_.assign(tmp_uPixels, 0xFF000000u);
  front_.assign(tmp_uPixels, 0xFF000000u);
  backFill_ = kNoFill;
  frontFill_ = kNoFill;
}

// Returns copies in recording order. Events dropped once capacity was reached are not included.
std::vector<SCallEvent> CNullDevice::EventsOf(ECall fp_eCall) const {
  std::vector<SCallEvent> tmp_Result;
  for (const SCallEvent& tmp_rEvent : events_) {
    if (tmp_rEvent.call == fp_eCall) tmp_Result.push_back(tmp_rEvent);
  }
  return tmp_Result;
}

// Only the recording is reset (events, gamma ramp snapshots, the dropped count and the counters).
// The pixel buffers are kept.
void CNullDevice::ClearRecording() {
  events_.clear();
  gammaRamps_.clear();
  dropped_ = 0;
  counters_ = SCounters{};
}

std::string CNullDevice::Dump() const {
  std::string tmp_Text;
  for (const SCallEvent& tmp_rEvent : events_) {
    tmp_Text += FormatEvent(tmp_rEvent);
    tmp_Text += '\n';
  }
  return tmp_Text;
}

void CNullDevice::OnTrace(const SCallEvent& fp_rEvent) {
  // Counters only count calls that succeeded. DrawPrimitive and DrawIndexedPrimitive add the
  // event's e field to the primitive total.
  const bool tmp_bOk = fp_rEvent.result == D3D_OK;
  switch (fp_rEvent.call) {
    case ECall::DrawIndexedPrimitive:
    case ECall::DrawPrimitive:
      if (tmp_bOk) {
        ++counters_.drawCalls;
        counters_.primitives += fp_rEvent.e;
      }
      break;
    case ECall::Clear:
      if (tmp_bOk) ++counters_.clears;
      break;
    case ECall::Present:
      if (tmp_bOk) ++counters_.presents;
      break;
    case ECall::BeginScene:
      if (tmp_bOk) ++counters_.scenes;
      break;
    case ECall::CreateTexture:
      if (tmp_bOk) ++counters_.texturesCreated;
      break;
    default:
      break;
  }
  // Counters are updated before this capacity check, so they still count calls whose events are
  // dropped.
  if (events_.size() >= capacity_) {
    ++dropped_;
    return;
  }
  events_.push_back(fp_rEvent);
  // A ramp snapshot is kept only for a stored, successful SetGammaRamp, so gammaRamps_ lines up
  // one to one with those events in events_.
  if (fp_rEvent.call == ECall::SetGammaRamp && tmp_bOk) gammaRamps_.push_back(GammaRamp());
}

void CNullDevice::BackendClear(const D3DRECT& fp_rRect, D3DCOLOR fp_Color) {
  // The back buffer keeps no alpha of its own unless its format has some.
  const D3DCOLOR tmp_Color = detail::FormatHasAlpha(PresentParams().BackBufferFormat) ? fp_Color
                                                                                      : (fp_Color | 0xFF000000u);
  const size_t tmp_uWidth = TargetWidth();
  // A clear that covers the whole target only records its colour as a pending fill, without
  // writing pixels. For example, (0,0,800,600) on an 800x600 target sets backFill_. A smaller
  // rectangle first settles any pending fill into the pixels, then overwrites its rows.
  if (fp_rRect.x1 <= 0 && fp_rRect.y1 <= 0 && static_cast<size_t>(fp_rRect.x2) >= tmp_uWidth &&
      static_cast<UINT>(fp_rRect.y2) >= TargetHeight()) {
    backFill_ = tmp_Color;
    return;
  }
  Settle(back_, backFill_);
  for (LONG y = fp_rRect.y1; y < fp_rRect.y2; ++y) {
    std::uint32_t* tmp_pRow = back_.data() + size_t(y) * tmp_uWidth;
    std::fill(tmp_pRow + fp_rRect.x1, tmp_pRow + fp_rRect.x2, tmp_Color);
  }
}

void CNullDevice::BackendDraw(const SDrawCall& fp_rCall) {
  if (drawHook_) drawHook_(*this, fp_rCall);
}

HRESULT CNullDevice::BackendPresent() {
  // Flipping exchanges the buffers; copying keeps the back buffer as it was.
  if (PresentParams().SwapEffect == D3DSWAPEFFECT_COPY || PresentParams().SwapEffect == D3DSWAPEFFECT_COPY_VSYNC) {
    if (backFill_ != kNoFill) {
      frontFill_ = backFill_;
    } else {
      std::copy(back_.begin(), back_.end(), front_.begin());
      frontFill_ = kNoFill;
    }
  } else {
    back_.swap(front_);
    std::swap(backFill_, frontFill_);
  }
  return D3D_OK;
}

void CNullDevice::BackendReadFront(BYTE* fp_pBits, UINT fp_uPitch) {
  // The pending fill is settled into the pixels first. Rows are written fp_uPitch bytes apart, 4
  // bytes per pixel in host byte order, with alpha forced to 0xFF.
  Settle(front_, frontFill_);
  const size_t tmp_uWidth = TargetWidth();
  for (UINT y = 0; y < TargetHeight(); ++y) {
    BYTE* tmp_pRow = fp_pBits + size_t(y) * fp_uPitch;
    const std::uint32_t* tmp_pSrc = front_.data() + y * tmp_uWidth;
    for (size_t x = 0; x < tmp_uWidth; ++x) {
      // What is on screen is opaque.
      const std::uint32_t tmp_u = tmp_pSrc[x] | 0xFF000000u;
      std::memcpy(tmp_pRow + x * 4, &tmp_u, 4);
    }
  }
}

HRESULT CNullDevice::BackendReset() {
  // The buffers are reallocated at the current target size, so their contents are lost on Reset.
  // An allocation failure becomes E_OUTOFMEMORY.
  try {
    AllocateBuffers();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return D3D_OK;
}

// Null for a device of another back end, since the cast is a dynamic_cast.
CNullDevice* AsNullDevice(IDirect3DDevice8* fp_pDevice) { return dynamic_cast<CNullDevice*>(fp_pDevice); }
CNullDevice* LastCreatedDevice() { return g_pLastDevice; }

// }====

}  // namespace gfx::null
