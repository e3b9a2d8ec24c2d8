// The input stand-in's device rules over the replay back end: creation
// results, data formats, cooperative levels, acquisition with the foreground
// rule, loss, reference counts; and malformed replay records.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/input/dinput8.h"
#include "Platform/os/os.h"
#include "Platform/os/os_backend.h"
#include "Platform/os/os_replay.h"
#include "test_support.h"

using namespace input;

namespace {

// Hands every message to DefWindowProc; the tests only need a window that exists and can be
// activated and destroyed.
os::LRESULT PlainProc(os::HWND fp_hWnd, std::uint32_t fp_uMsg, os::WPARAM fp_wParam,
                      os::LPARAM fp_lParam) {
  return os::DefWindowProc(fp_hWnd, fp_uMsg, fp_wParam, fp_lParam);
}

// Each test runs in its own temporary directory on the headless back end, so device reads come
// only from a replay file the test itself names, or from nothing.
class DeviceTest : public m2dtest::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::unsetenv("M2D_RECORD");
    ::unsetenv("M2D_REPLAY");
    // The back end is chosen after both replay variables are cleared, so a test that wants input
    // must set M2D_REPLAY itself, as the malformed-record test does.
    os::SelectBackendForTests(os::Backend::Headless);
  }
  void TearDown() override {
    // A destroyed window leaves its class registered; the next test makes it anew.
    os::UnregisterClass("inputtest", os::GetModuleHandle());
    TempDirTest::TearDown();
  }

  // Makes hwnd_ as a shown 800 x 600 popup of the "inputtest" class; TearDown unregisters the
  // class, so this runs at most once per test.
  void MakeWindow() {
    os::WNDCLASSEX tmp_Class{0, &PlainProc, 0, 0, os::GetModuleHandle(), "inputtest"};
    ASSERT_TRUE(os::RegisterClassEx(tmp_Class));
    hwnd_ = os::CreateWindowEx(0, "inputtest", "", os::WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                               os::GetModuleHandle(), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    os::ShowWindow(hwnd_, os::SW_SHOW);
  }

  // WM_ACTIVATE is sent, not posted, so the focus change has taken effect before the next device
  // call in the test.
  void SetActive(bool fp_bActive) {
    os::SendMessage(hwnd_, os::WM_ACTIVATE, fp_bActive ? os::WA_ACTIVE : os::WA_INACTIVE, 0);
  }

  // One message pump: the replay's next frame.
  static void Pump() {
    os::MSG tmp_Msg{};
    while (os::PeekMessage(&tmp_Msg, nullptr, 0, 0, true)) os::DispatchMessage(&tmp_Msg);
  }

  // Failures are non-fatal expectations; null comes back only when creation itself failed. hwnd_
  // must already exist, because a null window is rejected as a cooperative level.
  IDirectInputDevice8* MakeDevice(IDirectInput8* fp_pDI, REFGUID fp_rGuid, DWORD fp_dwLevel) {
    IDirectInputDevice8* tmp_pDevice = nullptr;
    EXPECT_EQ(fp_pDI->CreateDevice(fp_rGuid, &tmp_pDevice, nullptr), DI_OK);
    if (tmp_pDevice == nullptr) return nullptr;
    EXPECT_EQ(
        tmp_pDevice->SetDataFormat(fp_rGuid == GUID_SysKeyboard ? &c_dfDIKeyboard : &c_dfDIMouse2),
        DI_OK);
    EXPECT_EQ(tmp_pDevice->SetCooperativeLevel(hwnd_, fp_dwLevel), DI_OK);
    return tmp_pDevice;
  }

  // Null until MakeWindow runs.
  os::HWND hwnd_ = nullptr;
};

// The level most devices here use; a device at this level is lost when the window is deactivated.
constexpr DWORD kForeground = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

}  // namespace

TEST_F(DeviceTest, CreationChecksVersionInterfaceAndArguments) {
  os::HINSTANCE tmp_hInst = os::GetModuleHandle();
  // Seeded with a non-null value so the checks after the failing calls prove the output is cleared
  // to null.
  IDirectInput8* tmp_pDI = reinterpret_cast<IDirectInput8*>(&tmp_hInst);  // overwritten with null
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &tmp_pDI, nullptr),
            DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pDI, nullptr);
  EXPECT_EQ(DirectInput8Create(tmp_hInst, 0x0800, IID_IDirectInput8A, nullptr, nullptr),
            DIERR_INVALIDPARAM);
  // Only version 0x0800 is accepted: an older one gives OLDDIRECTINPUTVERSION and a newer one
  // gives BETADIRECTINPUTVERSION.
  EXPECT_EQ(DirectInput8Create(tmp_hInst, 0x0700, IID_IDirectInput8A, &tmp_pDI, nullptr),
            DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(DirectInput8Create(tmp_hInst, 0x0900, IID_IDirectInput8A, &tmp_pDI, nullptr),
            DIERR_BETADIRECTINPUTVERSION);
  // A device GUID is not an interface id, so asking for it is NOINTERFACE.
  EXPECT_EQ(DirectInput8Create(tmp_hInst, 0x0800, GUID_SysMouse, &tmp_pDI, nullptr),
            DIERR_NOINTERFACE);
  // Any non-null outer pointer is refused, and the output is cleared again.
  EXPECT_EQ(DirectInput8Create(tmp_hInst, 0x0800, IID_IDirectInput8A, &tmp_pDI, &tmp_hInst),
            DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pDI, nullptr);
  ASSERT_EQ(DirectInput8Create(tmp_hInst, 0x0800, IID_IDirectInput8A, &tmp_pDI, nullptr), DI_OK);
  ASSERT_NE(tmp_pDI, nullptr);

  IDirectInputDevice8* tmp_pDevice = nullptr;
  // The interface id is not a device, so DEVICENOTREG; a null output pointer is INVALIDPARAM.
  EXPECT_EQ(tmp_pDI->CreateDevice(IID_IDirectInput8A, &tmp_pDevice, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(tmp_pDI->CreateDevice(GUID_SysKeyboard, nullptr, nullptr), DIERR_INVALIDPARAM);
  ASSERT_EQ(tmp_pDI->CreateDevice(GUID_SysKeyboard, &tmp_pDevice, nullptr), DI_OK);
  IDirectInputDevice8* tmp_pMouse = nullptr;
  ASSERT_EQ(tmp_pDI->CreateDevice(GUID_SysMouse, &tmp_pMouse, nullptr), DI_OK);
  // The devices keep the object alive.
  EXPECT_EQ(tmp_pDI->AddRef(), 4u);
  // The count is 1 from creation, plus 1 for each device, plus the AddRef: 4. It falls to 2 once
  // the creator's references are gone, leaving only the two devices' references.
  EXPECT_EQ(tmp_pDI->Release(), 3u);
  EXPECT_EQ(tmp_pDI->Release(), 2u);
  // A device starts at 1, so it reaches 0 on its own second release.
  EXPECT_EQ(tmp_pDevice->AddRef(), 2u);
  EXPECT_EQ(tmp_pDevice->Release(), 1u);
  // Releasing the keyboard drops its reference on the object, so the mouse holds the last one.
  EXPECT_EQ(tmp_pDevice->Release(), 0u);
  EXPECT_EQ(tmp_pMouse->Release(), 0u);  // and with it the object
}

TEST_F(DeviceTest, FormatsLevelsAndTheForegroundRule) {
  MakeWindow();
  IDirectInput8* tmp_pDI = nullptr;
  ASSERT_EQ(
      DirectInput8Create(os::GetModuleHandle(), 0x0800, IID_IDirectInput8A, &tmp_pDI, nullptr),
      DI_OK);
  IDirectInputDevice8* tmp_pKeyboard = nullptr;
  ASSERT_EQ(tmp_pDI->CreateDevice(GUID_SysKeyboard, &tmp_pKeyboard, nullptr), DI_OK);
  // 256 bytes is the only size the keyboard format accepts; 255 is refused further down.
  BYTE tmp_aKeys[256];

  // Nothing works before a data format.
  EXPECT_EQ(tmp_pKeyboard->Acquire(), DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DIERR_INVALIDPARAM);
  // The format must match the kind of device: a mouse format on a keyboard is refused, and so is a
  // null format.
  EXPECT_EQ(tmp_pKeyboard->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pKeyboard->SetDataFormat(nullptr), DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pKeyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  // With a format but no acquisition the read error changes from INVALIDPARAM to NOTACQUIRED.
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DIERR_NOTACQUIRED);

  // Cooperative levels: one of each pair, a live window, no unknown bits.
  struct Level {
    os::HWND hwnd;
    DWORD flags;
    HRESULT result;
  };
  // The rejected rows are: both exclusive and nonexclusive, neither foreground nor background,
  // both foreground and background, an unknown bit, a null window, and a pointer that is not a
  // window. The valid row is last, so the device keeps a good level before it is acquired.
  const Level kLevels[] = {
      {hwnd_, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
      {hwnd_, DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
      {hwnd_, DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
      {hwnd_, kForeground | 0x100, DIERR_INVALIDPARAM},
      {nullptr, kForeground, DIERR_INVALIDPARAM},
      {reinterpret_cast<os::HWND>(&tmp_aKeys), kForeground, DIERR_INVALIDPARAM},
      {hwnd_, kForeground | DISCL_NOWINKEY, DI_OK},
  };
  for (const Level& l : kLevels) {
    // The flags are printed on failure to show which row broke.
    EXPECT_EQ(tmp_pKeyboard->SetCooperativeLevel(l.hwnd, l.flags), l.result) << l.flags;
  }

  EXPECT_EQ(tmp_pKeyboard->Acquire(), DI_OK);
  // A second acquisition succeeds but is reported as DI_NOEFFECT.
  EXPECT_EQ(tmp_pKeyboard->Acquire(), DI_NOEFFECT);
  // While the device is acquired, its format and its level are locked.
  EXPECT_EQ(tmp_pKeyboard->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
  EXPECT_EQ(tmp_pKeyboard->SetCooperativeLevel(hwnd_, kForeground), DIERR_ACQUIRED);
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(255, tmp_aKeys), DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, nullptr), DIERR_INVALIDPARAM);
  // Filled with 0x55 so the zeros below prove the read wrote every byte; with no replay, no key is
  // down.
  std::memset(tmp_aKeys, 0x55, sizeof(tmp_aKeys));
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DI_OK);
  EXPECT_EQ(tmp_aKeys[0], 0);
  EXPECT_EQ(tmp_aKeys[255], 0);

  // The window loses the focus: the foreground device is lost at its next
  // read and cannot be acquired until the focus comes back.
  SetActive(false);
  // The first read after deactivation reports the loss and drops the acquisition, so the second
  // read is NOTACQUIRED; acquisition is refused while the window stays inactive.
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DIERR_INPUTLOST);
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DIERR_NOTACQUIRED);
  EXPECT_EQ(tmp_pKeyboard->Acquire(), DIERR_OTHERAPPHASPRIO);
  // A background device does not care.
  IDirectInputDevice8* tmp_pMouse =
      MakeDevice(tmp_pDI, GUID_SysMouse, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  ASSERT_NE(tmp_pMouse, nullptr);
  DIMOUSESTATE2 tmp_State;
  // A background mouse acquires and reads while the window is inactive.
  EXPECT_EQ(tmp_pMouse->Acquire(), DI_OK);
  EXPECT_EQ(tmp_pMouse->GetDeviceState(sizeof(tmp_State), &tmp_State), DI_OK);
  // 16 bytes is not the size of DIMOUSESTATE2, so the read is refused.
  EXPECT_EQ(tmp_pMouse->GetDeviceState(16, &tmp_State), DIERR_INVALIDPARAM);
  EXPECT_EQ(tmp_pMouse->Unacquire(), DI_OK);
  // Unacquiring a device that is not acquired is DI_NOEFFECT, not an error.
  EXPECT_EQ(tmp_pMouse->Unacquire(), DI_NOEFFECT);

  // Reactivation lifts the refusal, and the keyboard can be acquired again.
  SetActive(true);
  EXPECT_EQ(tmp_pKeyboard->Acquire(), DI_OK);
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DI_OK);
  // A destroyed window is never active again.
  os::DestroyWindow(hwnd_);
  // An acquired foreground device is lost at its next read once its window is gone.
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DIERR_INPUTLOST);

  // The devices go first; the object reaches 0 only after both have dropped their references.
  EXPECT_EQ(tmp_pMouse->Release(), 0u);
  EXPECT_EQ(tmp_pKeyboard->Release(), 0u);
  EXPECT_EQ(tmp_pDI->Release(), 0u);
}

TEST_F(DeviceTest, HeadlessWithoutReplayHasNoInput) {
  MakeWindow();
  IDirectInput8* tmp_pDI = nullptr;
  ASSERT_EQ(
      DirectInput8Create(os::GetModuleHandle(), 0x0800, IID_IDirectInput8A, &tmp_pDI, nullptr),
      DI_OK);
  IDirectInputDevice8* tmp_pMouse = MakeDevice(tmp_pDI, GUID_SysMouse, kForeground);
  ASSERT_NE(tmp_pMouse, nullptr);
  ASSERT_EQ(tmp_pMouse->Acquire(), DI_OK);
  // Three frames with no replay: every mouse read is all zero, and the cursor stays outside the
  // window.
  for (int i = 0; i < 3; ++i) {
    Pump();
    DIMOUSESTATE2 tmp_State;
    // Filled with 0x55 so the comparison with zero proves the read overwrote the whole state.
    std::memset(&tmp_State, 0x55, sizeof(tmp_State));
    ASSERT_EQ(tmp_pMouse->GetDeviceState(sizeof(tmp_State), &tmp_State), DI_OK);
    DIMOUSESTATE2 tmp_Zero{};
    EXPECT_EQ(std::memcmp(&tmp_State, &tmp_Zero, sizeof(tmp_State)), 0);
    POINT tmp_Cursor{0, 0};
    EXPECT_TRUE(GetCursorClientPos(hwnd_, &tmp_Cursor));
    EXPECT_EQ(tmp_Cursor.x, -1);  // outside the window until a replay says otherwise
    EXPECT_EQ(tmp_Cursor.y, -1);
  }
  POINT tmp_Cursor;
  // A null window or a null point gives false.
  EXPECT_FALSE(GetCursorClientPos(nullptr, &tmp_Cursor));
  EXPECT_FALSE(GetCursorClientPos(hwnd_, nullptr));
  // The display count starts at 0; each call adds 1 or subtracts 1 and returns the new count: 0,
  // then -1, then -2, then back to -1. GetCursorDisplayCount reads the count without changing it.
  EXPECT_EQ(ShowCursor(0), -1);
  EXPECT_EQ(ShowCursor(0), -2);
  EXPECT_EQ(ShowCursor(1), -1);
  EXPECT_EQ(GetCursorDisplayCount(), -1);
  tmp_pMouse->Release();
  tmp_pDI->Release();
}

TEST_F(DeviceTest, MalformedRecordsAreReportedAndIgnored) {
  // Frame 1 is valid: key 30, a mouse record with a wheel value of 3 and a button, and cursor
  // 10,20. Every record in frame 2 is malformed. Frame 3 loses only the mouse.
  m2dtest::WriteFile("session.txt",
                     "m2dreplay 1\n"
                     "frame\nkeys 30\nmouse 1 2 3 1\ncursor 10 20\n"
                     "frame\n"
                     "keys 256\nkeys 30 x\nkeys -1\n"
                     "mouse 1 2\nmouse 1 2 3 9\nmouse 1 2 99999999999\nmouse 1 2 3 0\n"
                     "cursor 1\ncursor 1 2 3\ncursor 1 +2\n"
                     "lost 0\nlost 2000\nlost 1 both\nlost mouse 1\n"
                     "frame\nlost 1 mouse\n");
  ::setenv("M2D_REPLAY", "session.txt", 1);
  MakeWindow();
  IDirectInput8* tmp_pDI = nullptr;
  ASSERT_EQ(
      DirectInput8Create(os::GetModuleHandle(), 0x0800, IID_IDirectInput8A, &tmp_pDI, nullptr),
      DI_OK);
  IDirectInputDevice8* tmp_pKeyboard = MakeDevice(tmp_pDI, GUID_SysKeyboard, kForeground);
  IDirectInputDevice8* tmp_pMouse = MakeDevice(tmp_pDI, GUID_SysMouse, kForeground);
  ASSERT_TRUE(tmp_pKeyboard != nullptr && tmp_pMouse != nullptr);
  ASSERT_EQ(tmp_pKeyboard->Acquire(), DI_OK);
  ASSERT_EQ(tmp_pMouse->Acquire(), DI_OK);
  BYTE tmp_aKeys[256];
  DIMOUSESTATE2 tmp_State;
  POINT tmp_Cursor;
  // Runs frame 1.
  Pump();
  ASSERT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DI_OK);
  ASSERT_EQ(tmp_pMouse->GetDeviceState(sizeof(tmp_State), &tmp_State), DI_OK);
  EXPECT_EQ(tmp_State.lZ, 3);

  // stderr is captured around frame 2 to collect the error reports.
  testing::internal::CaptureStderr();
  Pump();
  // Every record of this frame is bad: what the last frame gave holds, and
  // there is no motion and no loss.
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DI_OK);
  EXPECT_EQ(tmp_pMouse->GetDeviceState(sizeof(tmp_State), &tmp_State), DI_OK);
  std::string tmp_strErr = testing::internal::GetCapturedStderr();
  // The key and the button from frame 1 are still down, the relative motion is not repeated, and
  // the cursor stays where frame 1 put it.
  EXPECT_EQ(tmp_aKeys[30], 0x80);
  EXPECT_EQ(tmp_State.lX, 0);
  EXPECT_EQ(tmp_State.rgbButtons[0], 0x80);
  EXPECT_TRUE(GetCursorClientPos(hwnd_, &tmp_Cursor));
  EXPECT_EQ(tmp_Cursor.x, 10);
  EXPECT_EQ(tmp_Cursor.y, 20);
  // Each bad record is reported with its exact text and with frame 2.
  for (const char* tmp_pszRecord :
       {"keys 256", "keys 30 x", "keys -1", "mouse 1 2", "mouse 1 2 3 9", "mouse 1 2 99999999999",
        "mouse 1 2 3 0", "cursor 1", "cursor 1 2 3", "cursor 1 +2", "lost 0", "lost 2000",
        "lost 1 both", "lost mouse 1"}) {
    // Only the report up to the colon is matched; the reason after it is not checked.
    std::string tmp_strLine =
        std::string("Invalid replay record \"") + tmp_pszRecord + "\" in frame 2: ";
    EXPECT_NE(tmp_strErr.find(tmp_strLine), std::string::npos) << tmp_pszRecord << "\n"
                                                               << tmp_strErr;
  }

  // A well-formed loss of one device.
  Pump();
  // "lost 1 mouse" loses the mouse alone; the keyboard reads normally.
  EXPECT_EQ(tmp_pKeyboard->GetDeviceState(256, tmp_aKeys), DI_OK);
  EXPECT_EQ(tmp_pMouse->GetDeviceState(sizeof(tmp_State), &tmp_State), DIERR_INPUTLOST);
  tmp_pMouse->Release();
  tmp_pKeyboard->Release();
  tmp_pDI->Release();
}
