// The recording device: what it records and dumps, its colour and front
// buffers, reference counts and the stage references, the reset rules of the
// pools, device loss on minimising a full-screen window, the validation of
// calls, and the scripted adapter.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <cctype>
#include <string>

#include "Platform/gfx/d3d8.h"
#include "Platform/gfx/null/null_device.h"
#include "Platform/os/os_backend.h"
#include "gfx_test_util.h"
#include "test_support.h"

namespace {

using namespace gfx;
using namespace gfxtest;
using null::ECall;
using null::EFailPoint;
using null::SDrawCall;

// The dump with each resource number replaced by a letter in the order of its
// first appearance (#A, #B, ...): a golden text then says which calls share a
// resource without depending on how the device numbers them.
std::string WithResourceLetters(const std::string& fp_strDump) {
  // Maps each "#digits" token to its letter; emplace keeps the letter a token got on its first
  // appearance, so a repeated token reuses it.
  std::map<std::string, char> tmp_mLetters;
  std::string tmp_strOut;
  size_t i = 0;
  while (i < fp_strDump.size()) {
    // j scans the digits after a '#'. When the character at i is not '#', the loop body never runs
    // and j stays at i + 1.
    size_t j = i + 1;
    while (fp_strDump[i] == '#' && j < fp_strDump.size() && std::isdigit(static_cast<unsigned char>(fp_strDump[j])))
      ++j;
    // Either not a '#' or a '#' with no digit after it: the character is copied unchanged.
    if (j == i + 1) {
      tmp_strOut += fp_strDump[i++];
      continue;
    }
    // The letter is worked out from the number of tokens seen so far, before emplace. For a dump
    // with "#12 ... #7 ... #12", #12 becomes A, #7 becomes B, and the second #12 finds its entry
    // and stays A.
    const char tmp_cNext = static_cast<char>('A' + tmp_mLetters.size());
    tmp_strOut += '#';
    tmp_strOut += tmp_mLetters.emplace(fp_strDump.substr(i, j - i), tmp_cNext).first->second;
    i = j;
  }
  return tmp_strOut;
}

// Fixture with a headless backend and an 800x600 popup window. TearDown releases the shared
// buffers, then the device, then the Direct3D object, and expects each of the last two to reach 0.
// A test that leaves a reference behind therefore fails here.
class NullDeviceTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The backend is chosen before the window is made, so the window comes from the headless
    // backend.
    os::SelectBackendForTests(os::Backend::Headless);
    window_ = MakeWindow(os::WS_POPUP, 800, 600);
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    // The buffers go first: resources hold the device, so the device's Release can only reach 0
    // after they are gone.
    buffers_.Release(device_);
    if (device_ != nullptr) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_ != nullptr) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    os::DestroyWindow(window_);
    TempDirTest::TearDown();
  }

  // Creates the Direct3D object from the adapter script and a full-screen X8R8G8B8 device
  // (windowed on request) for the fixture window. It returns the recording interface of that
  // device. It overwrites d3d_ and device_, so a test that calls it again must release and null
  // both first, as the order test does.
  null::CNullDevice* Create(const null::SAdapter& fp_rAdapter = null::DefaultAdapter(), bool fp_bWindowed = false) {
    d3d_ = null::CreateDirect3D(fp_rAdapter);
    D3DPRESENT_PARAMETERS p = Params(window_, fp_bWindowed, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
              D3D_OK);
    return null::AsNullDevice(device_);
  }

  os::HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  SSharedBuffers buffers_;
};

TEST_F(NullDeviceTest, RecordsAFrameAndDumpsItAsText) {
  null::CNullDevice* tmp_pNull = Create();
  ASSERT_NE(tmp_pNull, nullptr);
  // The shared buffers are made before the recording is cleared, so their creation is missing from
  // the dump and the vertex buffer first shows up at its lock, as #B.
  buffers_.Create(device_);
  tmp_pNull->ClearRecording();

  IDirect3DTexture8* tmp_pTexture = nullptr;
  // Levels 0 asks for the whole chain. For 64x32 it halves the larger side down to 1 (64, 32, 16,
  // 8, 4, 2, 1), which the dump shows as levels=7.
  ASSERT_EQ(device_->CreateTexture(64, 32, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tmp_pTexture), D3D_OK);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // The dump prints this render state as a float, so the bit pattern shows as 0.5.
  device_->SetRenderState(D3DRS_FOGEND, 0x3F000000u);  // 0.5f
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
  device_->SetTexture(0, tmp_pTexture);
  D3DVIEWPORT8 tmp_Viewport{10, 20, 100, 50, 0.0f, 1.0f};
  device_->SetViewport(&tmp_Viewport);
  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 0.0f, 0);
  std::vector<SVertex> tmp_Quads;
  AddQuad(&tmp_Quads, 0, 0, 10, 10, 0xFFFFFFFFu);
  AddQuad(&tmp_Quads, 10, 0, 10, 10, 0xFFFFFFFFu);
  // Two quads make 8 vertices and 4 triangles. The dump shows a discard lock of the shared vertex
  // buffer, then one indexed draw with vertices=8 and primitives=4.
  ASSERT_EQ(buffers_.Draw(device_, tmp_Quads), D3D_OK);
  device_->EndScene();
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  // A refused call is still recorded, with its result, but it adds nothing to the counters
  // (drawCalls stays 1).
  device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);  // outside the scene: refused
  // The stage is unbound first, so the Release below gives up the last reference and the dump ends
  // with DestroyResource.
  device_->SetTexture(0, nullptr);
  tmp_pTexture->Release();

  // #A the texture, #B the shared vertex buffer.
  const std::string tmp_Expected =
      "CreateTexture 64x32 levels=7 D3DFMT_A4R4G4B4 D3DPOOL_MANAGED usage=0x00000000 -> #A\n"
      "SetRenderState D3DRS_ALPHABLENDENABLE 1\n"
      "SetRenderState D3DRS_SRCBLEND D3DBLEND_SRCALPHA\n"
      "SetRenderState D3DRS_FOGEND 0.5\n"
      "SetTextureStageState 0 D3DTSS_COLORARG1 D3DTA_TEXTURE|D3DTA_COMPLEMENT\n"
      "SetTextureStageState 1 D3DTSS_COLOROP D3DTOP_DOTPRODUCT3\n"
      "SetTexture 0 #A\n"
      "SetViewport 10 20 100 50 0 1\n"
      "BeginScene\n"
      "Clear rects=0 flags=1 0xFF102030\n"
      "LockVertexBuffer #B offset=0 size=0 flags=0x00002000\n"
      "UnlockVertexBuffer #B\n"
      "DrawIndexedPrimitive D3DPT_TRIANGLELIST min=0 vertices=8 start=0 primitives=4\n"
      "EndScene\n"
      "Present\n"
      "DrawPrimitive D3DPT_TRIANGLELIST start=0 primitives=1 -> D3DERR_INVALIDCALL\n"
      "SetTexture 0 none\n"
      "DestroyResource #A\n";
  // The counters count only accepted work: one indexed draw of 4 triangles and one Present.
  EXPECT_EQ(WithResourceLetters(tmp_pNull->Dump()), tmp_Expected);
  EXPECT_EQ(tmp_pNull->Counters().drawCalls, 1u);
  EXPECT_EQ(tmp_pNull->Counters().primitives, 4u);
  EXPECT_EQ(tmp_pNull->Counters().presents, 1u);
  ASSERT_EQ(tmp_pNull->EventsOf(ECall::DrawIndexedPrimitive).size(), 1u);
}

TEST_F(NullDeviceTest, RecordingIsBoundedAndCountersKeepCounting) {
  null::CNullDevice* tmp_pNull = Create();
  tmp_pNull->ClearRecording();
  // The capacity is set after clearing. Five scenes make 10 events (BeginScene and EndScene each),
  // so 3 are kept and 7 are dropped, while the scenes counter still reaches 5.
  tmp_pNull->SetRecordCapacity(3);
  for (int i = 0; i < 5; ++i) {
    device_->BeginScene();
    device_->EndScene();
  }
  EXPECT_EQ(tmp_pNull->Events().size(), 3u);
  EXPECT_EQ(tmp_pNull->DroppedEvents(), 7u);
  EXPECT_EQ(tmp_pNull->Counters().scenes, 5u);
}

TEST_F(NullDeviceTest, ClearFillsTheTargetOrRectanglesInTheViewportAndPresentMakesItTheFrontBuffer) {
  null::CNullDevice* tmp_pNull = Create();
  // Here 790 + 100 reaches past the 800-wide target, so the stored width becomes 800 - 790 = 10.
  D3DVIEWPORT8 tmp_Viewport{790, 0, 100, 5, 0.0f, 1.0f};  // reaches past the right edge: cut to 10 wide
  device_->SetViewport(&tmp_Viewport);
  D3DVIEWPORT8 tmp_Got{};
  device_->GetViewport(&tmp_Got);
  EXPECT_EQ(tmp_Got.Width, 10u);
  // Without rectangles the whole target, whatever the viewport.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00112233u, 0.0f, 0), D3D_OK);
  // A reference to the device's back buffer: the checks after the second Clear read through the
  // same reference.
  const std::vector<std::uint32_t>& tmp_rBack = tmp_pNull->ColorBuffer();
  // Pixel (795, 4) lies inside the viewport, and (0, 0) and (799, 599) lie outside it. All three
  // changing shows that Clear without rectangles ignores the viewport.
  EXPECT_EQ(tmp_rBack[4 * 800 + 795], 0xFF112233u);  // no alpha in an X8R8G8B8 buffer
  EXPECT_EQ(tmp_rBack[0], 0xFF112233u);
  EXPECT_EQ(tmp_rBack[599 * 800 + 799], 0xFF112233u);
  // A rectangle is cut to the viewport.
  const D3DRECT tmp_Rect{0, 0, 795, 2};
  device_->Clear(1, &tmp_Rect, D3DCLEAR_TARGET, 0xFF0000FFu, 0.0f, 0);
  EXPECT_EQ(tmp_rBack[1 * 800 + 794], 0xFF0000FFu);
  EXPECT_EQ(tmp_rBack[1 * 800 + 795], 0xFF112233u);
  EXPECT_EQ(tmp_rBack[1 * 800 + 789], 0xFF112233u);

  // Before any Present, the front buffer reads opaque black.
  std::vector<std::uint32_t> tmp_Front = ReadFront(device_);
  EXPECT_EQ(tmp_Front[4 * 800 + 795], 0xFF000000u) << "nothing presented yet";
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  tmp_Front = ReadFront(device_);
  EXPECT_EQ(tmp_Front[4 * 800 + 795], 0xFF112233u);
  EXPECT_EQ(tmp_Front[1 * 800 + 794], 0xFF0000FFu);

  IDirect3DSurface8* tmp_pSmall = nullptr;
  // The front buffer is 800x600; a 640x480 surface is refused. The failure test below uses an
  // 800x600 surface.
  ASSERT_EQ(device_->CreateImageSurface(640, 480, D3DFMT_A8R8G8B8, &tmp_pSmall), D3D_OK);
  EXPECT_EQ(device_->GetFrontBuffer(tmp_pSmall), D3DERR_INVALIDCALL);
  tmp_pSmall->Release();
}

TEST_F(NullDeviceTest, ReleaseReturnsWhatIsLeftAndStagesHoldTheirTextures) {
  Create();
  // Three references: the fixture's, the one the device holds, and this AddRef.
  EXPECT_EQ(d3d_->AddRef(), 3u);  // ours, the device's, this one
  EXPECT_EQ(d3d_->Release(), 2u);

  IDirect3DTexture8* tmp_pTexture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pTexture), D3D_OK);
  ASSERT_EQ(device_->SetTexture(3, tmp_pTexture), D3D_OK);
  EXPECT_EQ(tmp_pTexture->Release(), 1u) << "the stage keeps its reference";
  IDirect3DBaseTexture8* tmp_pGot = nullptr;
  // GetTexture adds a reference, which the Release below gives back, returning the count to 1.
  ASSERT_EQ(device_->GetTexture(3, &tmp_pGot), D3D_OK);
  EXPECT_EQ(tmp_pGot, tmp_pTexture);
  EXPECT_EQ(tmp_pGot->Release(), 1u);
  null::CNullDevice* tmp_pNull = null::AsNullDevice(device_);
  tmp_pNull->ClearRecording();
  // The stage held the last reference, so unbinding destroys the texture and records it.
  ASSERT_EQ(device_->SetTexture(3, nullptr), D3D_OK);
  EXPECT_EQ(tmp_pNull->EventsOf(ECall::DestroyResource).size(), 1u) << "unbinding gave up the last reference";

  // Resources hold the device: a device released while one lives reports it.
  IDirect3DTexture8* tmp_pKept = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pKept), D3D_OK);
  // The count left is the kept texture's hold on the device. device_ is nulled so TearDown does
  // not release it again.
  EXPECT_EQ(device_->Release(), 1u);
  device_ = nullptr;
  // The texture's last Release destroys it, which releases the device, which releases the Direct3D
  // object. AddRef then shows 2 (the fixture's and this one), and the Release below brings it back
  // to 1 for TearDown.
  EXPECT_EQ(tmp_pKept->Release(), 0u);  // the device goes with it, and gives up the Direct3D object
  EXPECT_EQ(d3d_->AddRef(), 2u);
  d3d_->Release();
}

TEST_F(NullDeviceTest, StreamAndIndicesHoldTheirBuffers) {
  Create();
  IDirect3DVertexBuffer8* tmp_pVB = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(400, 0, kFVFPreTransformed2Tex, D3DPOOL_DEFAULT, &tmp_pVB), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, tmp_pVB, 40), D3D_OK);
  // Stream 0 keeps the buffer alive after the caller's Release.
  EXPECT_EQ(tmp_pVB->Release(), 1u);
  IDirect3DVertexBuffer8* tmp_pGot = nullptr;
  UINT tmp_uStride = 0;
  ASSERT_EQ(device_->GetStreamSource(0, &tmp_pGot, &tmp_uStride), D3D_OK);
  EXPECT_EQ(tmp_pGot, tmp_pVB);
  EXPECT_EQ(tmp_uStride, 40u);
  EXPECT_EQ(tmp_pGot->Release(), 1u);
  ASSERT_EQ(device_->SetStreamSource(0, nullptr, 0), D3D_OK);
  // Unbinding stream 0 gave up the last reference, so no resource is left.
  EXPECT_EQ(null::AsNullDevice(device_)->LiveResources(), 0);
}

// A device and the resources only it keeps bound hold each other; once
// nothing outside holds any of them, they go together, in either order of
// release.
TEST_F(NullDeviceTest, DeviceAndItsBoundTexturesDoNotKeepEachOtherAlive) {
  // Order 0 releases the texture first and order 1 the device first. In both, two stage references
  // and one device reference stay inside the pair.
  for (int tmp_iOrder = 0; tmp_iOrder < 2; ++tmp_iOrder) {
    SCOPED_TRACE(tmp_iOrder);
    Create();
    IDirect3DTexture8* tmp_pTexture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pTexture), D3D_OK);
    device_->SetTexture(0, tmp_pTexture);
    device_->SetTexture(1, tmp_pTexture);
    if (tmp_iOrder == 0) {
      EXPECT_EQ(tmp_pTexture->Release(), 2u);
      // A count of 1 means the device is not yet destroyed while the bound texture still holds it.
      EXPECT_EQ(device_->Release(), 1u) << "the texture's reference is left, and reported";
    } else {
      EXPECT_EQ(device_->Release(), 1u);
      EXPECT_EQ(tmp_pTexture->Release(), 2u);
    }
    // Both pointers are nulled so the next round's Create and TearDown leave the objects this
    // round has already destroyed alone.
    device_ = nullptr;
    // The device's destruction shows in the Direct3D count reaching 0.
    EXPECT_EQ(d3d_->Release(), 0u) << "the device was destroyed and gave up the Direct3D object";
    d3d_ = nullptr;
  }
}

TEST_F(NullDeviceTest, ResetNeedsTheDefaultPoolReleasedAndKeepsTheManagedOne) {
  null::CNullDevice* tmp_pNull = Create();
  buffers_.Create(device_);
  IDirect3DTexture8* tmp_pTexture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pTexture), D3D_OK);
  device_->SetTexture(0, tmp_pTexture);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  D3DVIEWPORT8 tmp_Viewport{1, 2, 3, 4, 0.0f, 1.0f};
  device_->SetViewport(&tmp_Viewport);
  D3DGAMMARAMP tmp_Ramp{};
  device_->SetGammaRamp(D3DSGR_NO_CALIBRATION, &tmp_Ramp);

  D3DPRESENT_PARAMETERS p = Params(window_, false, D3DFMT_X8R8G8B8);
  // A refused Reset still leaves the device waiting for a reset: TestCooperativeLevel reports
  // not-reset and Present reports a lost device.
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL) << "the default-pool vertex buffer is still alive";
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

  // As the engine does: release the vertex buffer, clear stream 0, reset.
  buffers_.vb->Release();
  buffers_.vb = nullptr;
  // Stream 0 also holds the vertex buffer, so without this step the buffer would stay alive and
  // Reset would be refused again.
  device_->SetStreamSource(0, nullptr, 0);
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

  // The value starts at 1 so the check can see the 0 that GetRenderState writes after the reset.
  DWORD tmp_dwValue = 1;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &tmp_dwValue);
  EXPECT_EQ(tmp_dwValue, 0u);
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &tmp_dwValue);
  EXPECT_EQ(tmp_dwValue, DWORD(D3DTOP_MODULATE));
  device_->GetViewport(&tmp_Viewport);
  EXPECT_EQ(tmp_Viewport.Width, 800u);
  // The gamma ramp set above (all zero) is back to identity.
  EXPECT_TRUE(tmp_pNull->IsGammaIdentity());
  IDirect3DBaseTexture8* tmp_pBound = nullptr;
  device_->GetTexture(0, &tmp_pBound);
  EXPECT_EQ(tmp_pBound, nullptr) << "a reset unbinds the stages";
  IDirect3DIndexBuffer8* tmp_pIndices = nullptr;
  UINT tmp_uBase = 0;
  device_->GetIndices(&tmp_pIndices, &tmp_uBase);
  EXPECT_EQ(tmp_pIndices, nullptr);

  // The managed pool survived, and works.
  EXPECT_EQ(tmp_pTexture->Release(), 0u);
  // The reset cleared the indices, the stream and the vertex format, so each is set again before
  // drawing.
  EXPECT_EQ(device_->SetIndices(buffers_.ib, 0), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(80000, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kFVFPreTransformed2Tex,
                                        D3DPOOL_DEFAULT, &buffers_.vb),
            D3D_OK);
  device_->SetStreamSource(0, buffers_.vb, 40);
  device_->SetVertexShader(kFVFPreTransformed2Tex);
  device_->BeginScene();
  std::vector<SVertex> tmp_Quads;
  AddQuad(&tmp_Quads, 0, 0, 4, 4, 0xFFFFFFFFu);
  EXPECT_EQ(buffers_.Draw(device_, tmp_Quads), D3D_OK);
  device_->EndScene();
}

TEST_F(NullDeviceTest, MinimisingTheFullScreenWindowLosesTheDeviceUntilReset) {
  Create();
  buffers_.Create(device_);
  ASSERT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // Minimising the full-screen window is enough to lose the device.
  os::ShowWindow(window_, os::SW_MINIMIZE);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = Params(window_, false, D3DFMT_X8R8G8B8);
  buffers_.vb->Release();
  buffers_.vb = nullptr;
  device_->SetStreamSource(0, nullptr, 0);
  // Reset cannot succeed while the window stays minimised, even with the default pool released.
  EXPECT_EQ(device_->Reset(&p), D3DERR_DEVICELOST) << "cannot be restored while minimised";
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Drawing calls keep succeeding while the device is lost, even though nothing reaches the
  // screen.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0), D3D_OK) << "drawing goes on, to no effect";

  os::ShowWindow(window_, os::SW_RESTORE);
  // Restoring the window moves the device from lost to waiting for a reset; it does not make it
  // usable again.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Minimised and restored with no call in between (the engine skips its
  // check while its window is inactive): the device still needs a reset.
  os::ShowWindow(window_, os::SW_MINIMIZE);
  os::ShowWindow(window_, os::SW_RESTORE);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(NullDeviceTest, AWindowedDeviceIsNotLostByMinimising) {
  // The popup window from SetUp is swapped for an overlapped 640x480 one before the windowed
  // device is made.
  os::DestroyWindow(window_);
  window_ = MakeWindow(os::WS_OVERLAPPED, 640, 480);
  Create(null::DefaultAdapter(), true);
  D3DDISPLAYMODE tmp_Mode{};
  device_->GetDisplayMode(&tmp_Mode);
  // The reported mode is the default adapter's desktop mode, not the window size.
  EXPECT_EQ(tmp_Mode.Width, 1024u) << "a windowed device shows on the desktop";
  os::ShowWindow(window_, os::SW_MINIMIZE);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  // And a simulated loss works for either kind.
  null::AsNullDevice(device_)->SimulateLoss(true);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  null::AsNullDevice(device_)->SimulateLoss(false);
  // Ending a simulated loss still leaves the device waiting for a reset.
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST_F(NullDeviceTest, RefusesCallsOutsideItsRules) {
  null::CNullDevice* tmp_pNull = Create();
  buffers_.Create(device_);
  IDirect3DTexture8* tmp_pTexture = nullptr;
  IDirect3DVertexBuffer8* tmp_pVB = nullptr;
  IDirect3DIndexBuffer8* tmp_pIB = nullptr;
  // 12 bytes hold six 16-bit indices, enough for two triangles.
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &tmp_pIB), D3D_OK);
  BYTE* tmp_p = nullptr;
  tmp_pIB->Lock(0, 0, &tmp_p, 0);
  // The last index is 2000, one past the shared vertices, so a draw through this buffer reaches
  // past the vertex buffer.
  const std::uint16_t tmp_aFar[6] = {0, 1, 2, 0, 2, 1999 + 1};  // one past the 2000 vertices
  std::memcpy(tmp_p, tmp_aFar, sizeof(tmp_aFar));
  tmp_pIB->Unlock();

  // Each case must return D3DERR_INVALIDCALL. Cases that open a scene, lock a buffer or change the
  // indices undo it before returning, so every later case meets the same device state.
  struct SCase {
    const char* what;
    std::function<HRESULT()> call;
  };
  const std::vector<SCase> tmp_Cases = {
      {"draw outside a scene", [&] { return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2); }},
      {"draw from a locked buffer",
       [&] {
         device_->BeginScene();
         buffers_.vb->Lock(0, 0, &tmp_p, D3DLOCK_DISCARD);
         const HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
         buffers_.vb->Unlock();
         device_->EndScene();
         return hr;
       }},
      {"indices past the index buffer",
       [&] {
         device_->BeginScene();
         const HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 2998, 1);
         device_->EndScene();
         return hr;
       }},
      {"an index past the vertex buffer",
       [&] {
         device_->SetIndices(tmp_pIB, 0);
         device_->BeginScene();
         const HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 2);
         device_->EndScene();
         device_->SetIndices(buffers_.ib, 0);
         return hr;
       }},
      {"a base vertex past the vertex buffer",
       [&] {
         // With base vertex 1997, indices 0..3 reach vertices 1997..2000, and 2000 is one past the
         // end.
         device_->SetIndices(buffers_.ib, 1997);
         device_->BeginScene();
         const HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2);
         device_->EndScene();
         device_->SetIndices(buffers_.ib, 0);
         return hr;
       }},
      {"no primitives",
       [&] {
         device_->BeginScene();
         const HRESULT hr = device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 0);
         device_->EndScene();
         return hr;
       }},
      {"another vertex format", [&] { return device_->SetVertexShader(0x142); }},
      {"stage 8", [&] { return device_->SetTexture(8, nullptr); }},
      {"stage state of stage 8", [&] { return device_->SetTextureStageState(8, D3DTSS_COLOROP, 1); }},
      {"render state 300", [&] { return device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 1); }},
      {"clearing a depth buffer", [&] { return device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }},
      {"a texture larger than the caps",
       [&] { return device_->CreateTexture(8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pTexture); }},
      {"more levels than the chain",
       [&] { return device_->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tmp_pTexture); }},
      {"a format it cannot hold",
       [&] { return device_->CreateTexture(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &tmp_pTexture); }},
      {"a lock past the end", [&] { return buffers_.vb->Lock(79990, 20, &tmp_p, 0); }},
      {"an unlock without a lock", [&] { return buffers_.vb->Unlock(); }},
      {"a second BeginScene",
       [&] {
         device_->BeginScene();
         const HRESULT hr = device_->BeginScene();
         device_->EndScene();
         return hr;
       }},
      {"a zero-sized buffer",
       [&] { return device_->CreateVertexBuffer(0, 0, kFVFPreTransformed2Tex, D3DPOOL_DEFAULT, &tmp_pVB); }},
  };
  // One loop checks every case, and the message names the failing one.
  for (const SCase& tmp_rCase : tmp_Cases) {
    EXPECT_EQ(tmp_rCase.call(), D3DERR_INVALIDCALL) << tmp_rCase.what;
  }
  // No refused CreateTexture wrote a texture to the output pointer.
  EXPECT_EQ(tmp_pTexture, nullptr);
  // None of the refused draws counted.
  EXPECT_EQ(tmp_pNull->Counters().drawCalls, 0u);
  tmp_pIB->Release();
}

TEST_F(NullDeviceTest, DrawHookSeesTheVerticesTheCallReaches) {
  null::CNullDevice* tmp_pNull = Create();
  buffers_.Create(device_);
  std::vector<std::pair<UINT, UINT>> tmp_Ranges;
  float tmp_fFirstX = 0.0f;
  // The hook runs once for each accepted draw and gets the range of vertices the call reaches,
  // plus the bound stream. Each call overwrites tmp_fFirstX, so the final value comes from the
  // last draw.
  tmp_pNull->SetDrawHook([&](const null::CNullDevice&, const SDrawCall& fp_rCall) {
    tmp_Ranges.emplace_back(fp_rCall.firstVertex, fp_rCall.lastVertex);
    const SVertex* tmp_pV = reinterpret_cast<const SVertex*>(fp_rCall.stream->Data());
    tmp_fFirstX = tmp_pV[fp_rCall.firstVertex].x;
  });
  std::vector<SVertex> tmp_Quads;
  // Three quads make 12 vertices (0..11) and 18 indices.
  for (int i = 0; i < 3; ++i) AddQuad(&tmp_Quads, float(10 * i), 0, 10, 10, 0xFFFFFFFFu);
  device_->BeginScene();
  ASSERT_EQ(buffers_.Draw(device_, tmp_Quads), D3D_OK);
  // The second and third quad: indices from position 6, base vertex 0.
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 8, 6, 4), D3D_OK);
  device_->EndScene();
  ASSERT_EQ(tmp_Ranges.size(), 2u);
  EXPECT_EQ(tmp_Ranges[0], std::make_pair(0u, 11u));
  EXPECT_EQ(tmp_Ranges[1], std::make_pair(4u, 11u));
  // Vertex 4 is the first vertex of the quad placed at x = 10, and the stream stores its x as 9.5.
  EXPECT_FLOAT_EQ(tmp_fFirstX, 9.5f);
}

TEST_F(NullDeviceTest, TheAdapterAnswersFromItsScript) {
  null::SAdapter tmp_Adapter = null::DefaultAdapter();
  tmp_Adapter.description = "Scripted card";
  tmp_Adapter.vendorId = 0x10DE;
  tmp_Adapter.deviceId = 0x0250;
  tmp_Adapter.desktop = D3DDISPLAYMODE{800, 600, 75, D3DFMT_X8R8G8B8};
  // The modes are listed in script order; index 1 is the 85 Hz mode and index 3 is past the three
  // entries.
  tmp_Adapter.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 85, D3DFMT_X8R8G8B8}, {800, 600, 60, D3DFMT_X8R8G8B8}};
  tmp_Adapter.textureFormats = {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8};
  tmp_Adapter.caps.MaxTextureWidth = 256;
  // Only the caps fields set here change; the check below sees other default caps, such as
  // DOTPRODUCT3, still set.
  tmp_Adapter.caps.Caps2 &= ~D3DCAPS2_CANRENDERWINDOWED;
  IDirect3D8* tmp_pD3D = null::CreateDirect3D(tmp_Adapter);

  D3DADAPTER_IDENTIFIER8 tmp_Id{};
  ASSERT_EQ(tmp_pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &tmp_Id), D3D_OK);
  EXPECT_STREQ(tmp_Id.Description, "Scripted card");
  EXPECT_EQ(tmp_Id.VendorId, 0x10DEu);
  EXPECT_EQ(tmp_Id.DeviceId, 0x0250u);
  ASSERT_EQ(tmp_pD3D->GetAdapterModeCount(0), 3u);
  D3DDISPLAYMODE tmp_Mode{};
  ASSERT_EQ(tmp_pD3D->EnumAdapterModes(0, 1, &tmp_Mode), D3D_OK);
  EXPECT_EQ(tmp_Mode.RefreshRate, 85u);
  EXPECT_EQ(tmp_pD3D->EnumAdapterModes(0, 3, &tmp_Mode), D3DERR_INVALIDCALL);
  ASSERT_EQ(tmp_pD3D->GetAdapterDisplayMode(0, &tmp_Mode), D3D_OK);
  // The display mode comes from the scripted desktop (75 Hz), not from the mode list.
  EXPECT_EQ(tmp_Mode.RefreshRate, 75u);
  EXPECT_EQ(tmp_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
            D3D_OK);
  EXPECT_EQ(tmp_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4),
            D3DERR_NOTAVAILABLE);
  // A display format the script does not list makes the texture check fail even for a listed
  // texture format.
  EXPECT_EQ(tmp_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_P8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
            D3DERR_NOTAVAILABLE);
  D3DCAPS8 tmp_Caps{};
  ASSERT_EQ(tmp_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &tmp_Caps), D3D_OK);
  EXPECT_EQ(tmp_Caps.MaxTextureWidth, 256u);
  EXPECT_EQ(tmp_Caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);
  EXPECT_NE(tmp_Caps.TextureOpCaps & D3DTEXOPCAPS_DOTPRODUCT3, 0u);
  tmp_pD3D->Release();

  // The scripted results replace what these calls return, and CreateDevice then leaves the output
  // pointer null.
  tmp_Adapter.identifierResult = D3DERR_NOTAVAILABLE;
  tmp_Adapter.createDeviceResult = D3DERR_OUTOFVIDEOMEMORY;
  tmp_pD3D = null::CreateDirect3D(tmp_Adapter);
  EXPECT_EQ(tmp_pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &tmp_Id), D3DERR_NOTAVAILABLE);
  D3DPRESENT_PARAMETERS p = Params(window_, false, D3DFMT_X8R8G8B8);
  IDirect3DDevice8* tmp_pDevice = nullptr;
  EXPECT_EQ(tmp_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, window_, 0, &p, &tmp_pDevice), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(tmp_pDevice, nullptr);
  tmp_pD3D->Release();

  // A device of the script refuses the formats the script leaves out.
  tmp_Adapter.createDeviceResult = D3D_OK;
  // The texture width limit of 256 and the list of texture formats also apply to the devices the
  // script creates.
  Create(tmp_Adapter);
  IDirect3DTexture8* tmp_pTexture = nullptr;
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &tmp_pTexture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(512, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tmp_pTexture), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, InjectedFailuresAreReturned) {
  null::CNullDevice* tmp_pNull = Create();
  // An injected failure stays in force until it is set back to D3D_OK.
  tmp_pNull->InjectFailure(EFailPoint::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DVertexBuffer8* tmp_pVB = nullptr;
  EXPECT_EQ(device_->CreateVertexBuffer(80000, 0, kFVFPreTransformed2Tex, D3DPOOL_DEFAULT, &tmp_pVB),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(tmp_pVB, nullptr);
  tmp_pNull->InjectFailure(EFailPoint::CreateVertexBuffer, D3D_OK);
  buffers_.Create(device_);
  tmp_pNull->InjectFailure(EFailPoint::LockVertexBuffer, E_FAIL);
  // The pointer starts non-null so the check below can see that a failed lock writes null to it.
  BYTE* tmp_p = reinterpret_cast<BYTE*>(1);
  EXPECT_EQ(buffers_.vb->Lock(0, 0, &tmp_p, D3DLOCK_DISCARD), E_FAIL);
  EXPECT_EQ(tmp_p, nullptr);
  tmp_pNull->InjectFailure(EFailPoint::GetFrontBuffer, E_FAIL);
  IDirect3DSurface8* tmp_pSurface = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(800, 600, D3DFMT_A8R8G8B8, &tmp_pSurface), D3D_OK);
  EXPECT_EQ(device_->GetFrontBuffer(tmp_pSurface), E_FAIL);
  tmp_pSurface->Release();
}

TEST_F(NullDeviceTest, Direct3DCreate8PicksTheRecordingDeviceWhenHeadless) {
  // A version other than D3D_SDK_VERSION gets no object.
  EXPECT_EQ(Direct3DCreate8(121), nullptr);
  null::SAdapter tmp_Adapter = null::DefaultAdapter();
  tmp_Adapter.description = "Process card";
  // The process adapter only needs to be set while Direct3DCreate8 runs: the object keeps the
  // script after ResetProcessAdapter.
  null::SetProcessAdapter(tmp_Adapter);
  d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
  null::ResetProcessAdapter();
  ASSERT_NE(d3d_, nullptr);
  D3DADAPTER_IDENTIFIER8 tmp_Id{};
  ASSERT_EQ(d3d_->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &tmp_Id), D3D_OK);
  EXPECT_STREQ(tmp_Id.Description, "Process card");
  D3DPRESENT_PARAMETERS p = Params(window_, false, D3DFMT_X8R8G8B8);
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_), D3D_OK);
  EXPECT_NE(null::AsNullDevice(device_), nullptr);
  EXPECT_EQ(null::LastCreatedDevice(), null::AsNullDevice(device_));
}

}  // namespace
