// Data-defined forms: every window of the client is a Form with a background
// sprite and an ordered list of Components, defined in "Interface.IFP". One
// InterfaceManager owns all forms in front-to-back order and holds what input
// dispatch and drawing share: the active form, the focused edit box, the
// pressed component, the capture, the lock and the global alpha.
#pragma once
#include <cstdint>

#include "client/src/ui/ScriptState.h"

struct Sprite;
struct PtrArray;
struct Form;
struct Component;
struct InputDevice;
struct InputEvent;
class InterfaceManager;
struct ScrollBar;

enum ComponentEventType : uint8_t {
  COMPONENT_EVENT_TYPE_CLICK = 2,
  COMPONENT_EVENT_TYPE_LEFT_DOWN = 3,
  COMPONENT_EVENT_TYPE_LEFT_UP = 4,
  COMPONENT_EVENT_TYPE_ENTER = 5,
  COMPONENT_EVENT_TYPE_RIGHT_DOWN = 6,
  COMPONENT_EVENT_TYPE_RIGHT_UP = 7,
  COMPONENT_EVENT_TYPE_WHEEL_UP = 8,
  COMPONENT_EVENT_TYPE_WHEEL_UP_END = 9,
  COMPONENT_EVENT_TYPE_WHEEL_DOWN = 10,
  COMPONENT_EVENT_TYPE_WHEEL_DOWN_END = 11,
};

enum ComponentType : int { kComponentEdit = 0, kComponentButton = 1, kComponentStatic = 2, kComponentCustom = 3 };

struct ComponentEvent {
  int x = 0, y = 0;
  uint8_t type = 0;
  Form* form = nullptr;
  Component* component = nullptr;
};

using ComponentDrawFn = void (*)(Component* c, int formX, int formY, int alpha, void* user);
using ComponentTipFn = bool (*)(Component* c, int rightX, int topY, int alpha, void* user);
using ComponentEventFn = void (*)(ComponentEvent* e, void* user);
using FormUpdateFn = void (*)(Form* f, int mouseX, int mouseY, void* user, InputEvent* mouseEvent);
using FormKeyFn = bool (*)(Form* f, void* user, InputEvent* key);

constexpr int kEditBufferSize = 4096;
constexpr int kCaptionFormatSize = 1024;

struct Component {
  ScriptBinding binding;
  int x = 0, y = 0;
  int homeX = 0, homeY = 0;
  int width = 32, height = 32;
  uint8_t hovered = 0;
  uint8_t enabled = 1;
  Sprite* sprite = nullptr;
  int Type = 0;
  int TabStop = -1;
  int EditType = -1;
  char* name = nullptr;
  char* caption = nullptr;     // edit boxes: kEditBufferSize bytes (the text shown)
  char* editBuffer = nullptr;  // edit boxes: kEditBufferSize bytes (the text edited)
  char* SprName = nullptr;
  int alignment = 1;
  int maxLength = 0;
  uint16_t captionColor = 0;
  uint8_t outlineStyle = 0;
  char* hint = nullptr;
  int frameIndex = 0;
  uint32_t caretTime = 0;
  uint8_t caretShown = 1;
  Form* form = nullptr;
  ScrollBar* wheelTarget = nullptr;
  int spriteLeft = 0, spriteTop = 0;
  uint8_t mouseTransparent = 0;
  void* drawUser = nullptr;
  void* tipUser = nullptr;
  void* eventUser = nullptr;
  uint8_t deletePending = 0;
  uint8_t numeric = 0;
  int CaptionMaxLength = 0;
  ComponentDrawFn drawCallback = nullptr;
  ComponentTipFn tipCallback = nullptr;
  ComponentEventFn eventCallback = nullptr;
  uint8_t visible = 1;

  static Component* Create(const char* name, int type, const char* sprName);
  static void Destroy(Component* c);
  void Attach(Form* form);

  void SetCaption(const char* text, int alignment);
  void SetCaptionF(int alignment, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // An edit box's text replaced: through the text input while the box is
  // typed into (the caret follows the text), else in its two buffers.
  void ReplaceEditText(const char* text);
  void SetHint(const char* text);
  void SetVisible(bool flag) { visible = flag ? 1 : 0; }
  void SetEnable(bool flag) { enabled = flag ? 1 : 0; }
  void SetCaptionColor(int r, int g, int b);
  void SetSprite(const char* fileName);
  void SetSpriteObject(Sprite* s);
  void SetWheelTarget(ScrollBar* bar) { wheelTarget = bar; }
  void SetDrawCallback(ComponentDrawFn fn, void* user) { drawCallback = fn, drawUser = user; }
  void SetTipCallback(ComponentTipFn fn, void* user) { tipCallback = fn, tipUser = user; }
  void SetEventCallback(ComponentEventFn fn, void* user) { eventCallback = fn, eventUser = user; }
  const char* Caption() const { return caption ? caption : ""; }

  // Input and drawing.
  bool SendEvent(int type, int x, int y);
  bool HitTest(int formX, int formY, int mouseX, int mouseY) const;
  void Draw(int formX, int formY, int alpha);
  void DrawCaption(int formX, int formY, int alpha, const char* text);
  void DrawEditText(int formX, int formY, int alpha);

  // Scripts.
  bool HasScriptEvent(int index) { return binding.HasEvent(index); }
  bool CallClickEvent() { return binding.CallEvent2(0); }
  bool CallDrawEvent(int x, int y) { return binding.CallEvent2Numbers(1, x, y); }
};

struct Form {
  ScriptBinding binding;
  int x = 0, y = 0;
  int Position1[2] = {0, 0}, Position2[2] = {0, 0}, Position3[2] = {0, 0};
  int Position[2] = {0, 0};
  int dragX = 0, dragY = 0;
  uint8_t dragging = 0;
  int mouseX = 0, mouseY = 0;
  int hoverFrames = 0;
  uint8_t Lock = 0;
  uint8_t open = 0;
  uint8_t highlighted = 0;
  int alpha = 0;
  int alphaTarget = 0;
  char* name = nullptr;
  Sprite* sprite = nullptr;
  char* sprName = nullptr;
  PtrArray* components = nullptr;
  Component* hot = nullptr;
  Component* closeComponent = nullptr;
  InterfaceManager* manager = nullptr;
  int TabStopMax = -1, TabStopMin = -1;
  Component* exclusive = nullptr;
  FormUpdateFn updateCallback = nullptr;
  void* updateUser = nullptr;
  FormKeyFn keyHandler = nullptr;
  void* keyUser = nullptr;
  Component* helpButton = nullptr;
  Component* helpPanel = nullptr;
  // A part of the screen around the map (the chat panes, the gift
  // countdown, the map frame): brought forward it still stays behind every
  // open window, which keeps the draw and the clicks where they overlap.
  uint8_t behindWindows = 0;

  static Form* Create(const char* name, const char* sprName);
  static void Destroy(Form* f);

  Component* GetComponent(const char* name) const;
  int ComponentCount() const;
  Component* ComponentAt(int i) const;
  void AddComponent(Component* c);
  void Open(bool immediately);
  void Close(bool immediately);
  void SetPosition(int nx, int ny) { x = nx, y = ny; }
  void SetHighlight(bool flag);
  void SetUpdateCallback(FormUpdateFn fn, void* user) { updateCallback = fn, updateUser = user; }
  void SetKeyHandler(FormKeyFn fn, void* user) { keyHandler = fn, keyUser = user; }
  void ShowComponentsRightOf(bool flag, int x);

  bool Update(int mx, int my, InputEvent* mouseEvent);
  bool HitTest(int mx, int my);
  void Draw(int alpha);
  void DrawTooltip(int alpha);

  bool HasScriptEvent(int index) { return binding.HasEvent(index); }
  bool CallEvent(int index) { return binding.CallEvent(index); }
};

class InterfaceManager {
 public:
  Form* captureForm = nullptr;
  Component* captureHot = nullptr;
  uint8_t capturing = 0;
  uint8_t leftHeld = 0;
  Component* pressed_ = nullptr;  // the component that took the last left press
  // The front form when the last left press was taken; compared, never read.
  const Form* frontAtPress_ = nullptr;
  // The last left press brought another form to the front (a button that
  // opens a window): the release leaves that window in front.
  bool pressOpenedForm_ = false;
  Component* focusedEdit = nullptr;
  uint32_t pressTime = 0;
  Form* activeForm = nullptr;
  Form* formUnderMouse = nullptr;
  Component* componentUnderMouse = nullptr;
  PtrArray* forms = nullptr;
  PtrArray* eventQueue = nullptr;
  uint8_t locked = 0;
  int globalAlpha = 255;
  int layoutIndex = -1;
  int mouseX = 0, mouseY = 0;
  InputDevice* keyboard = nullptr;
  uint8_t itemTipShown = 0;

  static constexpr int kEventQueueLimit = 512;
  static constexpr uint32_t kClickTime = 10000;

  // The soft keyboard of the account windows, once they set these: whether
  // it serves an edit box, and showing it for a password box (null hides it).
  static bool (*softKeyboardAttached)();
  static void (*showSoftKeyboard)(Component* edit);
  static bool SoftKeyboardAttached() { return softKeyboardAttached && softKeyboardAttached(); }
  static void ShowSoftKeyboard(Component* edit) {
    if (showSoftKeyboard) showSoftKeyboard(edit);
  }

  static InterfaceManager* Instance();  // null until the interface is loaded
  static InterfaceManager* CreateEmpty();
  static void Destroy();

  Form* GetForm(const char* name) const;
  int FormCount() const;
  Form* FormAt(int i) const;
  void AddForm(Form* f);
  void SetActiveForm(Form* f);
  // Where a form brought forward goes: place, or behind the last open window
  // when the form stays behind windows.
  int FrontPlace(const Form* f, int place) const;
  // An open window that did not come to the front (the lock kept it where
  // it was) still goes in front of the forms that stay behind windows.
  void KeepOverBehindForms(Form* f);
  Form* ActivateForm(const char* name);
  void Lock() { locked = 1; }
  void Unlock() { locked = 0; }
  void SetAlpha(int alpha);
  void SetResolution(int layout);
  void SetFocus(Component* edit);
  void BeginCapture(Form* f, Component* c);
  void EndCapture();

  bool OnMouse(int x, int y, InputEvent* mouseEvent);
  bool OnKey(InputEvent* key);
  void PostEvent(int type, int x, int y, Form* f, Component* c);
  bool CloseFrontForm();
  void TabFocus(int direction);
  void Draw();
  int QueuedEventCount() const;

 private:
  void Unhighlight(Form* f);
  bool EndClosedCapture();
};
extern InterfaceManager* g_interfaceManager;

// Reads "Interface.IFP" (or another file of its syntax) into a new manager.
InterfaceManager* LoadInterface(const char* fileName);

// The layout index of a screen size: 0 for 1280x720, 1 for 800x600, 2 for
// 1024x768, -1 for any other.
int LayoutIndexOf(int width, int height);

// The scroll bar the wheel moves this frame.
extern ScrollBar* g_activeScrollBar;

// Small drawing helpers of game windows.
void DrawHintBox(int x, int y, int w, int h, int alpha);
void DrawSelectFrame(int x, int y, int frame, int alpha);
void DrawCheckMark(int formX, int formY, Component* c, bool flag);
void DrawFrameRect(int x1, int y1, int x2, int y2, uint16_t colour, int alpha, bool filled, uint16_t fillColour);
int CentreTextX(int x, int width, const char* text, bool smallFont);
void ShowItemTip(int x, int y, const char* text, int kind, bool oncePerFrame);
