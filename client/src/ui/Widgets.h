// Small controls over components a window already looked up: slots, check
// buttons, radio groups, sliders, tab rows and the countdown bar. Each
// registers its hooks on its components with itself as the user value.
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
struct PtrArray;
struct ProgressBar;
class Item;

class WidgetBase {
 public:
  virtual ~WidgetBase() = default;
  // Copies at most 255 bytes of the text.
  virtual void SetText(const char* text);
  const char* Text() const { return text_; }

  void (*eventHook)(ComponentEvent* e, void* control) = nullptr;
  void (*drawHook)(Component* c, int formX, int formY, int alpha, void* control) = nullptr;

 protected:
  char text_[256] = {0};
};

// One item or skill slot: dragged out and dropped in, showing the item's
// icon and count or the skill's icon, with their tooltips. The owner's
// hooks run after the slot's own handling and drawing.
class SlotBox : public WidgetBase {
 public:
  SlotBox(Component* c, int acceptedKind);
  ~SlotBox() override;
  // Kinds: 0 empty, 1 item, 2 skill, 3 pet item. See SetContent's notes.
  bool SetContent(int id, int kind, int serial);
  void Clear();
  void AcceptItemType(int type);
  bool RejectsItemType(int type) const;
  // The bag item the slot names (a potion box may switch to another box of
  // its Type); the serial found is stored back, so the change callback runs.
  Item* FindItem();
  // Uses the content on a target (kind 1 a player by character id, 3 a pet
  // by pet id): 0 cooling down, 1 nothing usable (empty, locked, no such
  // item), 2 tried without counting, 3 the character cannot act, 4 used.
  int Use(int targetKind, uint32_t targetId, uint8_t flag);

  Component* component = nullptr;
  int contentId = 0;
  uint8_t contentKind = 0;
  uint8_t acceptedKind = 0;  // 0 anything, 1 items only, 2 skills only
  uint64_t acceptedTypes = 0;
  uint8_t locked = 0;
  int itemSerial = -1;
  bool (*acceptFilter)(uint16_t templateId, uint8_t templateType) = nullptr;
  void (*changeCallback)(uint16_t id, int second) = nullptr;
};

class CheckButton : public WidgetBase {
 public:
  explicit CheckButton(Component* c);
  ~CheckButton() override;
  Component* component = nullptr;
  uint8_t checked = 0;
  uint8_t enabled = 1;
  void (*changeCallback)(CheckButton* b) = nullptr;
};

class RadioGroup : public WidgetBase {
 public:
  RadioGroup(int count, Component** components);
  ~RadioGroup() override;
  int selected = 0;
  int count = 0;
  PtrArray* buttons = nullptr;  // {group, index, component}
};

class SliderBar : public WidgetBase {
 public:
  SliderBar(Component* track, Component* thumb, bool vertical);
  ~SliderBar() override;
  void SetValue(int value);
  void SetArrowButtons(Component* minus, Component* plus);

  int thumbSize = 0, trackSize = 0;
  int value = 0;
  uint16_t maximum = 100;
  uint16_t step = 5;
  uint8_t vertical = 0;
  uint8_t dragging = 0;
  int lastDrawTime = 0;
  Component* thumb = nullptr;
  Component* track = nullptr;
  Component* label = nullptr;
  Component* minus = nullptr;
  Component* plus = nullptr;
  void (*changeCallback)(uint16_t value) = nullptr;
};

class PageGroup : public WidgetBase {
 public:
  static constexpr int kMaxPages = 10;
  PageGroup(int count, Component** normalTabs, Component** selectedTabs);
  ~PageGroup() override;
  void Select(int page, bool notify);
  void SelectByComponent(Component* tab);
  void SetCallback(void (*fn)(int page, void* user), void* user) { changeCallback = fn, changeUser = user; }
  void Notify();
  void ShowTab(int page, bool visible);

  int count = 0;
  Component* selectedTabs[kMaxPages] = {};
  Component* normalTabs[kMaxPages] = {};
  int current = -1;
  uint8_t sound = 1;
  void (*changeCallback)(int page, void* user) = nullptr;
  void* changeUser = nullptr;
};

// A five-second countdown in the form "jingdubar".
class CountdownBar {
 public:
  explicit CountdownBar(void (*endCallback)(CountdownBar*));
  void Init(void (*endCallback)(CountdownBar*));
  void Start(const char* text);
  void Stop();
  void Tick();
  void Destroy();

  Form* form = nullptr;
  ProgressBar* bar = nullptr;
  uint32_t lastStep = 0;
  int seconds = 5;
  uint32_t barMaximum = 5;
  uint32_t barValue = 5;
  uint8_t running = 0;
  int owner = 0;
  void (*endCallback)(CountdownBar*) = nullptr;
};
