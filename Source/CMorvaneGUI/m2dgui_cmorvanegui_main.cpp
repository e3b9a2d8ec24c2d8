// The GUI manager: construction (loaders, classes, parameters, "DESKTOP",
// script functions), the registries, element access by integer or string ID,
// the delayed-command queue, the tip timer, Update and Draw, and the native
// action argument list.
static constexpr int kM2DFileID = 304;

#include "m2dgui_cmorvanegui.h"

#include <cstring>

#include "cmorvane.h"
#include "m2dgui_glue.h"
#include "m2dgui_stdclasses.h"

// Seconds of the last frame, shared by every manager. The constructor sets it to 0.1 and Update
// replaces it with the engine's timer delta. ProcessDelayedCommands and UpdateTip count their
// delays down by it.
float CMorvaneGUI::frameDelta = 0.1f;
// Filled once by the constructor from the engine's screen size. Being static, the values stay from
// the last manager that was built.
std::int32_t CMorvaneGUI::screenWidth = 0;
std::int32_t CMorvaneGUI::screenHeight = 0;

namespace {

// The single live manager. The constructor asserts it is null before taking it, and both a failed
// construction and the destructor give it back, so only one manager exists at a time.
CMorvaneGUI* s_pGUI = nullptr;
// The engine the GUI's resource loaders were last registered with: a later
// manager in the same engine finds them there and keeps them (they reach the
// current manager through GetGUI()).
CMorvane* s_pLoadersEngine = nullptr;

// Lets callers pass null names: lookups and message building then work on "" instead of
// constructing a std::string from a null pointer.
const char* OrEmpty(const char* fp_psz) {
  M2D_CHECKPOINT;
  return fp_psz != nullptr ? fp_psz : "";
}

}  // namespace

// Null before the first manager is built, after it is destroyed, and after a construction that
// threw.
CMorvaneGUI* GetGUI() {
  M2D_CHECKPOINT;
  return s_pGUI;
}

// {==== Construction and destruction =========================================

CMorvaneGUI::CMorvaneGUI() {
  M2D_CHECKPOINT;
  curTip = -1;
  ZIZAssert(s_pGUI == nullptr);
  // Taken before the try so that the catch block below can release it again on any failure.
  s_pGUI = this;
  try {
    ZIZAssert(GetEngine());
    pEngine = GetEngine();
    // Needs pEngine, so it must follow the line above; it may throw if another engine already
    // holds these loader names.
    RegisterLoaders();
    pGUI = this;
    pEngine->GFX_GetScreenSize(&screenWidth, &screenHeight);
    frameDelta = 0.1f;
    RegisterStandardClasses();

    elements.clear();
    // RegisterStandardClasses must already have run, since the desktop comes from the class
    // registry. It is looked up as "desktop" but created with the element ID "DESKTOP". It becomes
    // element 0, which Update and Draw reach directly and which is the only valid parent for the
    // first AddNewElement.
    auto tmp_It = classes.find("desktop");
    ZIZAssert(tmp_It != classes.end());
    CGUIElement* tmp_pDesktop = tmp_It->second("DESKTOP");
    ZIZAssert(tmp_pDesktop);
    elements.push_back(tmp_pDesktop);

    // The tip timer starts full, so no tip can show before a whole delay has passed.
    tipDelay = 1.0f;
    tipTimer = tipDelay;
    prevTipTimer = tipDelay;

    enumsManager = new TItemsManager<CGUIEnum>;
    if (enumsManager == nullptr) M2D_THROW(EHS_TYPE_GENERAL, 0, "Cannot create GUIEnums manager!");
    stylesManager = new TItemsManager<CGUIStyle>;
    if (stylesManager == nullptr)
      M2D_THROW(EHS_TYPE_GENERAL, 0, "Cannot create GUIStyles manager!");

    // Last step: if it throws, the catch below still frees the desktop and both managers.
    RegisterScriptFunctions();
  } catch (...) {
    // The destructor does not run for an object that was not constructed:
    // give back what was made and let another manager be created later.
    for (CGUIElement* tmp_pElement : elements) delete tmp_pElement;
    // Clearing before rethrowing leaves the half-built object holding no dangling element
    // pointers.
    elements.clear();
    delete enumsManager;
    delete stylesManager;
    enumsManager = nullptr;
    stylesManager = nullptr;
    // Giving the slot back allows a later constructor to pass its null assertion.
    s_pGUI = nullptr;
    throw;
  }
}

// The manager owns every element pointer, including the desktop at index 0, and deletes them in
// index order.
CMorvaneGUI::~CMorvaneGUI() {
  M2D_CHECKPOINT;
  for (CGUIElement* tmp_pElement : elements) delete tmp_pElement;
  elements.clear();
  delayedCommands.clear();
  delayedCount = 0;
  if (enumsManager != nullptr) {
    enumsManager->FreeAllItems();
    delete enumsManager;
    enumsManager = nullptr;
  }
  if (stylesManager != nullptr) {
    stylesManager->FreeAllItems();
    delete stylesManager;
    stylesManager = nullptr;
  }
  actionArgs.clear();
  actions.clear();
  classes.clear();
  paramNames.clear();
  paramTypes.clear();
  // Checks the owner first, so destroying a manager that is not the registered one leaves the
  // registered pointer in place.
  if (s_pGUI == this) s_pGUI = nullptr;
}

// The three resource type IDs are mapped to this class's loader functions in the engine.
void CMorvaneGUI::RegisterLoaders() {
  M2D_CHECKPOINT;
  static const struct {
    const char* typeID;
    LoadRes function;
  } kLoaders[] = {
      {"GUIDATA", &CMorvaneGUI::LoadGUIData},
      {"GUIENUMDATA", &CMorvaneGUI::LoadGUIEnumData},
      {"GUISTYLEDATA", &CMorvaneGUI::LoadGUIStyleData},
  };
  for (const auto& tmp_rLoader : kLoaders) {
    try {
      // A throw here is swallowed only when this engine is the one recorded in s_pLoadersEngine
      // and the description starts with "LoadRes function already registered" (rfind at position 0
      // tests the prefix). For example, a second manager in the same engine passes through all
      // three loaders, while a clash in another engine is rethrown.
      pEngine->RegisterLoadRes(tmp_rLoader.function, tmp_rLoader.typeID);
    } catch (const CEHSException& e) {
      // An earlier manager of this engine registered the same loaders.
      const bool tmp_bOurs =
          s_pLoadersEngine == pEngine &&
          e.description.rfind("LoadRes function already registered", 0) == 0;
      if (!tmp_bOurs) throw;
    }
  }
  // Recorded only after all three loaders are in place or known to be ours, so a partly failed
  // registration does not mark the engine.
  s_pLoadersEngine = pEngine;
}

void CMorvaneGUI::RegisterScriptFunctions() {
  M2D_CHECKPOINT;
  // Every entry of kM2DGUIScriptAPI is registered with the engine by name, in table order.
  for (const M2DScriptAPIEntry& tmp_rEntry : kM2DGUIScriptAPI)
    pEngine->RegisterScriptFunction(tmp_rEntry.name, tmp_rEntry.function);
}

// }====

// {==== Registries ============================================================

void CMorvaneGUI::RegisterAction(GUIActionFunction fp_pFunction, const char* fp_pszName) {
  M2D_CHECKPOINT;
  const char* tmp_pszName = OrEmpty(fp_pszName);
  // The duplicate check runs before the insert, so the first function registered under a name
  // keeps it.
  if (actions.find(tmp_pszName) != actions.end())
    M2D_THROW(EHS_TYPE_GAME, 0, std::string("Dublicated C++ Action function! ID = ") + tmp_pszName);
  actions.emplace(tmp_pszName, fp_pFunction);
}

void CMorvaneGUI::RegisterElementClass(GUIElementFactory fp_pFactory, const char* fp_pszClassID) {
  M2D_CHECKPOINT;
  const char* tmp_pszClass = OrEmpty(fp_pszClassID);
  if (classes.find(tmp_pszClass) != classes.end())
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Dublicated GUI Element class !ID = ") + tmp_pszClass);
  // The duplicate check comes first, so a null factory under a taken ID reports the duplicate
  // instead.
  if (fp_pFactory == nullptr)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Invalid GUI Element class factory! ID = ") + tmp_pszClass);
  classes.emplace(tmp_pszClass, fp_pFactory);
}

void CMorvaneGUI::RegisterElementParam(const char* fp_pszStrID, std::int32_t fp_iID,
                                       std::int32_t fp_iType) {
  M2D_CHECKPOINT;
  const std::string tmp_strID = OrEmpty(fp_pszStrID);
  // A single scan checks both keys. The string ID and the integer ID must each be unused:
  // registering ("x", 5) while ("y", 5) exists throws the iID message.
  for (const auto& tmp_rEntry : paramNames) {
    if (tmp_rEntry.first == tmp_strID)
      M2D_THROW(EHS_TYPE_GAME, 0,
                "Dublicated GUI Element parameter(strID)! strID = " + tmp_strID +
                    " iID = " + std::to_string(fp_iID));
    if (tmp_rEntry.second == fp_iID)
      M2D_THROW(EHS_TYPE_GAME, 0,
                "Dublicated GUI Element parameter(iID)! strID = " + tmp_strID +
                    " iID = " + std::to_string(fp_iID));
  }
  paramNames.emplace(tmp_strID, fp_iID);
  // Types are keyed by the integer ID, which the scan above has just proven unused.
  paramTypes[fp_iID] = fp_iType;
}

GUIActionFunction CMorvaneGUI::FindAction(const char* fp_pszName) const {
  M2D_CHECKPOINT;
  auto tmp_It = actions.find(OrEmpty(fp_pszName));
  return tmp_It != actions.end() ? tmp_It->second : nullptr;
}

bool CMorvaneGUI::FindParam(const char* fp_pszStrID, std::int32_t* fp_piID,
                            std::int32_t* fp_piType) const {
  M2D_CHECKPOINT;
  auto tmp_It = paramNames.find(OrEmpty(fp_pszStrID));
  if (tmp_It == paramNames.end()) return false;
  if (fp_piID != nullptr) *fp_piID = tmp_It->second;
  // GetParamType gives 0 for an integer ID without a recorded type.
  if (fp_piType != nullptr) *fp_piType = GetParamType(tmp_It->second);
  return true;
}

std::int32_t CMorvaneGUI::GetParamType(std::int32_t fp_iID) const {
  M2D_CHECKPOINT;
  auto tmp_It = paramTypes.find(fp_iID);
  return tmp_It != paramTypes.end() ? tmp_It->second : 0;
}

// }====

// {==== Elements ==============================================================

std::int32_t CMorvaneGUI::GetElementID(const char* fp_pszID) const {
  M2D_CHECKPOINT;
  // A linear search that returns the first element whose ID matches, or -1. The result is a
  // position in elements.
  if (fp_pszID == nullptr) return -1;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i]->id == fp_pszID) return static_cast<std::int32_t>(i);
  }
  return -1;
}

CGUIElement* CMorvaneGUI::GetElement(std::int32_t fp_iElement) const {
  M2D_CHECKPOINT;
  if (fp_iElement < 0 || fp_iElement >= GetElementCount()) return nullptr;
  return elements[static_cast<size_t>(fp_iElement)];
}

std::int32_t CMorvaneGUI::AddNewElement(const char* fp_pszClassID, const char* fp_pszElementID,
                                        std::int32_t fp_iParentID) {
  M2D_CHECKPOINT;
  const char* tmp_pszClass = OrEmpty(fp_pszClassID);
  const char* tmp_pszID = OrEmpty(fp_pszElementID);
  // The checks run in this order: parent index, class, duplicate ID, empty ID. The string overload
  // passes -1 for an unknown parent name, which fails here first.
  if (fp_iParentID < 0 || fp_iParentID >= GetElementCount())
    M2D_THROW(EHS_TYPE_GAME, 0,
              "Cannot add GUI element: invalid parent ID! Parent ID = " +
                  std::to_string(fp_iParentID) + " Element ID = " + tmp_pszID);
  auto tmp_It = classes.find(tmp_pszClass);
  if (tmp_It == classes.end())
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot add GUI element: invalid class! Class ID = ") + tmp_pszClass +
                  " Element ID = " + tmp_pszID);
  if (GetElementID(tmp_pszID) != -1)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot add GUI element: dublicated element ID! Element ID = ") +
                  tmp_pszID);
  if (tmp_pszID[0] == '\0')
    M2D_THROW(EHS_TYPE_GAME, 0, "Cannot add GUI element: element ID is null string!");

  // The factory receives the element ID. Appending makes the new element's integer ID equal to the
  // old count.
  CGUIElement* tmp_pElement = tmp_It->second(tmp_pszID);
  ZIZAssert(tmp_pElement);
  elements.push_back(tmp_pElement);
  // The parent is looked up by index after the push, so the element is already registered when
  // SetParent runs.
  tmp_pElement->SetParent(elements[static_cast<size_t>(fp_iParentID)]);
  return GetElementCount() - 1;
}

std::int32_t CMorvaneGUI::AddNewElement(const char* fp_pszClassID, const char* fp_pszElementID,
                                        const char* fp_pszParentID) {
  M2D_CHECKPOINT;
  return AddNewElement(fp_pszClassID, fp_pszElementID, GetElementID(fp_pszParentID));
}

// Both Require helpers throw instead of returning null; they differ only in the set/get wording of
// the message.
CGUIElement* CMorvaneGUI::RequireElementForSet(std::int32_t fp_iElement) const {
  M2D_CHECKPOINT;
  CGUIElement* tmp_pElement = GetElement(fp_iElement);
  if (tmp_pElement == nullptr)
    M2D_THROW(EHS_TYPE_GAME, 0,
              "Cannot set element param: invalid element ID! Element ID = " +
                  std::to_string(fp_iElement));
  return tmp_pElement;
}

CGUIElement* CMorvaneGUI::RequireElementForGet(std::int32_t fp_iElement) const {
  M2D_CHECKPOINT;
  CGUIElement* tmp_pElement = GetElement(fp_iElement);
  if (tmp_pElement == nullptr)
    M2D_THROW(EHS_TYPE_GAME, 0,
              "Cannot get element param: invalid element ID! Element ID = " +
                  std::to_string(fp_iElement));
  return tmp_pElement;
}

// Only the integer ID is wanted, so the type output is skipped. The message is fp_pszWhat followed
// by the parameter name.
std::int32_t CMorvaneGUI::RequireParam(const char* fp_pszParam, const char* fp_pszWhat) const {
  M2D_CHECKPOINT;
  std::int32_t tmp_iID = 0;
  if (!FindParam(fp_pszParam, &tmp_iID, nullptr))
    M2D_THROW(EHS_TYPE_GAME, 0, std::string(fp_pszWhat) + OrEmpty(fp_pszParam));
  return tmp_iID;
}

void CMorvaneGUI::SetElementParam(std::int32_t fp_iElement, std::int32_t fp_iParam,
                                  const CGUIValue& fp_rValue) {
  M2D_CHECKPOINT;
  RequireElementForSet(fp_iElement)->SetParam(fp_iParam, fp_rValue);
}

void CMorvaneGUI::SetElementParam(std::int32_t fp_iElement, const char* fp_pszParam,
                                  const CGUIValue& fp_rValue) {
  M2D_CHECKPOINT;
  // The element is checked before the parameter, so a call where both are unknown reports the
  // element.
  CGUIElement* tmp_pElement = RequireElementForSet(fp_iElement);
  tmp_pElement->SetParam(
      RequireParam(fp_pszParam, "Cannot set element param: invalid param ID! Param ID = "),
      fp_rValue);
}

void CMorvaneGUI::SetElementParam(const char* fp_pszElement, std::int32_t fp_iParam,
                                  const CGUIValue& fp_rValue) {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iElement = GetElementID(fp_pszElement);
  if (tmp_iElement == -1)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot set element param: invalid element ID! Element ID = ") +
                  OrEmpty(fp_pszElement));
  SetElementParam(tmp_iElement, fp_iParam, fp_rValue);
}

void CMorvaneGUI::SetElementParam(const char* fp_pszElement, const char* fp_pszParam,
                                  const CGUIValue& fp_rValue) {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iElement = GetElementID(fp_pszElement);
  if (tmp_iElement == -1)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot set element param: invalid element ID! Element ID = ") +
                  OrEmpty(fp_pszElement));
  SetElementParam(tmp_iElement, fp_pszParam, fp_rValue);
}

CGUIValue CMorvaneGUI::GetElementParam(std::int32_t fp_iElement, std::int32_t fp_iParam) {
  M2D_CHECKPOINT;
  return RequireElementForGet(fp_iElement)->GetParam(fp_iParam);
}

CGUIValue CMorvaneGUI::GetElementParam(std::int32_t fp_iElement, const char* fp_pszParam) {
  M2D_CHECKPOINT;
  CGUIElement* tmp_pElement = RequireElementForGet(fp_iElement);
  return tmp_pElement->GetParam(
      RequireParam(fp_pszParam, "Cannot get element param: invalid param ID! Param ID = "));
}

CGUIValue CMorvaneGUI::GetElementParam(const char* fp_pszElement, std::int32_t fp_iParam) {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iElement = GetElementID(fp_pszElement);
  if (tmp_iElement == -1)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot get element param: invalid element ID! Element ID = ") +
                  OrEmpty(fp_pszElement));
  return GetElementParam(tmp_iElement, fp_iParam);
}

CGUIValue CMorvaneGUI::GetElementParam(const char* fp_pszElement, const char* fp_pszParam) {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iElement = GetElementID(fp_pszElement);
  if (tmp_iElement == -1)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot get element param: invalid element ID! Element ID = ") +
                  OrEmpty(fp_pszElement));
  return GetElementParam(tmp_iElement, fp_pszParam);
}

void CMorvaneGUI::ExecuteElementCommand(std::int32_t fp_iElement, std::int32_t fp_iCommand,
                                        float fp_fDelay) {
  M2D_CHECKPOINT;
  // The element is validated even for a delayed command, so a bad ID throws when queued, not later
  // in Update.
  CGUIElement* tmp_pElement = GetElement(fp_iElement);
  if (tmp_pElement == nullptr)
    M2D_THROW(EHS_TYPE_GAME, 0,
              "Cannot pass command to element: invalid element ID! Element ID = " +
                  std::to_string(fp_iElement));
  // Any positive delay is queued and counted in delayedCount, which tracks the queue size. A zero
  // or negative delay runs the command at once.
  if (fp_fDelay > 0.0f) {
    delayedCommands.push_back(DelayedCommand{fp_iElement, fp_iCommand, fp_fDelay});
    ++delayedCount;
    return;
  }
  tmp_pElement->ExecuteCommand(fp_iCommand);
}

void CMorvaneGUI::ExecuteElementCommand(const char* fp_pszElement, std::int32_t fp_iCommand,
                                        float fp_fDelay) {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iElement = GetElementID(fp_pszElement);
  if (tmp_iElement == -1)
    M2D_THROW(EHS_TYPE_GAME, 0,
              std::string("Cannot pass command to element: invalid element ID! Element ID = ") +
                  OrEmpty(fp_pszElement));
  ExecuteElementCommand(tmp_iElement, fp_iCommand, fp_fDelay);
}

void CMorvaneGUI::SetCurTip(std::int32_t fp_iElement) {
  M2D_CHECKPOINT;
  // An out-of-range index is ignored and keeps the current tip. Because Update resets curTip to -1
  // each frame, an element must call this during the desktop update for its tip to count in that
  // frame.
  if (fp_iElement >= 0 && fp_iElement < GetElementCount()) curTip = fp_iElement;
}

void CMorvaneGUI::SetCurTip(const char* fp_pszElement) {
  M2D_CHECKPOINT;
  SetCurTip(GetElementID(fp_pszElement));
}

// }====

// {==== Per frame =============================================================

void CMorvaneGUI::ProcessDelayedCommands() {
  M2D_CHECKPOINT;
  // By position, reading the size again at every step: a command may queue
  // another one, which is then reached in this same walk.
  size_t i = 0;
  while (i < delayedCommands.size()) {
    // Example: with delays 0.05 and 0.3 and frameDelta 0.1, the first drops to -0.05, runs and is
    // erased. The index then stays at 0, so the second becomes 0.2 and is kept. A command queued
    // during the walk is also counted down at once, so one queued with a delay up to frameDelta
    // runs in the same frame.
    delayedCommands[i].delay -= frameDelta;
    if (delayedCommands[i].delay > 0.0f) {
      ++i;
      continue;
    }
    // A copy is needed because ExecuteCommand may queue another command, and the push_back can
    // move the vector's storage.
    const DelayedCommand tmp_Command = delayedCommands[i];
    elements[static_cast<size_t>(tmp_Command.elementID)]->ExecuteCommand(tmp_Command.command);
    delayedCommands.erase(delayedCommands.begin() + static_cast<std::ptrdiff_t>(i));
    --delayedCount;
  }
}

void CMorvaneGUI::UpdateTip() {
  M2D_CHECKPOINT;
  // Changing the tip element, having no tip, or moving the mouse restarts the full delay.
  // Otherwise the timer falls by frameDelta each frame and is clamped at 0, while a press of mouse
  // key 2 sets it to 0 at once. With tipDelay 1.0 and frameDelta 0.1, a still mouse shows the tip
  // after about ten frames.
  if (curTip != prevTip) tipTimer = tipDelay;
  if (curTip == -1) {
    tipTimer = tipDelay;
  } else {
    if (pEngine->INP_MouseGetDeltaX() != 0 || pEngine->INP_MouseGetDeltaY() != 0)
      tipTimer = tipDelay;
    if (pEngine->INP_MouseIsKeyPressed(2)) tipTimer = 0.0f;
    tipTimer -= frameDelta;
    if (tipTimer < 0.0f) tipTimer = 0.0f;
  }
  if (curTip != -1 && tipTimer == 0.0f) {
    CGUIElement* tmp_pTip = elements[static_cast<size_t>(curTip)];
    // GUICMD_SHOW is sent only on the frame the timer first reaches 0, or when the tip passes
    // straight from one element to another. On later frames the tip is only updated.
    if (prevTipTimer > 0.0f || (prevTip != curTip && prevTip != -1))
      tmp_pTip->ExecuteCommand(GUICMD_SHOW);
    // The tip is updated on its own, after the desktop pass, with the same rectangles the desktop
    // gets.
    tmp_pTip->Update(GUIRECT{}, GUIRECT{1.0f, 1.0f, 1.0f, 1.0f}, true, true, 0.0f, 0.0f);
  }
  // Saved for next frame's comparisons that decide on a reset and on sending the show command.
  prevTipTimer = tipTimer;
  prevTip = curTip;
}

void CMorvaneGUI::Update() {
  M2D_CHECKPOINT;
  frameDelta = pEngine->GetTimerDelta();
  // Cleared before the element pass so that only elements calling SetCurTip during this frame's
  // update can set a tip.
  curTip = -1;
  if (!delayedCommands.empty()) ProcessDelayedCommands();
  // The desktop at index 0 updates the whole tree, and UpdateTip afterwards sees the curTip it
  // left.
  elements[0]->Update(GUIRECT{}, GUIRECT{1.0f, 1.0f, 1.0f, 1.0f}, true, true, 0.0f, 0.0f);
  UpdateTip();
}

void CMorvaneGUI::Draw() {
  M2D_CHECKPOINT;
  elements[0]->Draw();
  // Drawn after the desktop so the tip lies on top, and only once its timer has run out.
  if (curTip != -1 && tipTimer == 0.0f) elements[static_cast<size_t>(curTip)]->Draw();
}

// }====

// {==== Native action arguments ==============================================

void CMorvaneGUI::PushActionArg(float fp_fValue) {
  M2D_CHECKPOINT;
  // Every push appends above actionArgBase, so it belongs to the innermost open argument frame.
  actionArgs.emplace_back(fp_fValue);
}

void CMorvaneGUI::PushActionArg(bool fp_bValue) {
  M2D_CHECKPOINT;
  actionArgs.emplace_back(fp_bValue);
}

void CMorvaneGUI::PushActionArg(const GUIPOINT& fp_rValue) {
  M2D_CHECKPOINT;
  actionArgs.emplace_back(fp_rValue);
}

void CMorvaneGUI::PushActionArg(const GUIRECT& fp_rValue) {
  M2D_CHECKPOINT;
  actionArgs.emplace_back(fp_rValue);
}

void CMorvaneGUI::PushActionArg(const CGUIValue& fp_rValue) {
  M2D_CHECKPOINT;
  actionArgs.push_back(fp_rValue);
}

void CMorvaneGUI::ClearActionArgs() {
  M2D_CHECKPOINT;
  // Shrinking keeps the capacity: no allocation in the next frame's pushes.
  actionArgs.resize(static_cast<size_t>(actionArgBase));
}

const CGUIValue& CMorvaneGUI::GetActionArg(std::int32_t fp_iIndex) const {
  M2D_CHECKPOINT;
  // The index counts from the current base, not from the start of actionArgs.
  if (fp_iIndex < 0 || fp_iIndex >= GetActionArgCount())
    M2D_THROW(EHS_TYPE_GAME, 0,
              "Invalid action argument index! Index = " + std::to_string(fp_iIndex));
  return actionArgs[static_cast<size_t>(actionArgBase + fp_iIndex)];
}

std::int32_t CMorvaneGUI::BeginActionArgs() {
  M2D_CHECKPOINT;
  const std::int32_t tmp_iSaved = actionArgBase;
  // Opens a nested frame at the current end; the returned base must be handed back to
  // EndActionArgs. Example: with two outer arguments, Begin returns 0 and sets the base to 2.
  // Three pushes make the size 5, GetActionArg(0) reads slot 2, and EndActionArgs(0) cuts back to
  // 2 with the base at 0.
  actionArgBase = static_cast<std::int32_t>(actionArgs.size());
  return tmp_iSaved;
}

void CMorvaneGUI::EndActionArgs(std::int32_t fp_iSavedBase) {
  M2D_CHECKPOINT;
  // Drops whatever the closing frame pushed before the enclosing base is restored, so frames nest
  // like a stack.
  if (static_cast<size_t>(actionArgBase) < actionArgs.size())
    actionArgs.resize(static_cast<size_t>(actionArgBase));
  actionArgBase = fp_iSavedBase;
}

// }====
