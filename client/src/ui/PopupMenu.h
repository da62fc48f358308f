// Popup menus (at most one open in the whole program), the page switcher,
// dialog helpers, text lists and popup button boxes.
#pragma once
#include <cstdint>
#include <vector>

#include "client/src/render/sprCache.h"

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
struct PtrArray;
struct ScrollBar;

// Owns only the items array; the form and the components belong to others. The components keep a
// pointer to the menu, so it must stay at its address while they can raise events.
class PopupMenu {
 public:
  PopupMenu(Form* form, Component** items, int count);
  virtual ~PopupMenu();
  virtual void Close();
  virtual void Open();
  int IndexOf(const Component* c) const;
  bool IsUnderMouse() const;

  Form* form = nullptr;
  PtrArray* items = nullptr;
  // Gets the zero-based position in the constructor's list, along with user unchanged.
  void (*selectCallback)(int index, void* user) = nullptr;
  void* user = nullptr;
  SpriteHandle hoverSprite;  // empty until the owner loads one
};
// The open popup menu, or null.
extern PopupMenu* g_openPopupMenu;
// Closes the open popup menu unless its form is under the mouse.
void ClosePopupMenuIfNotUnderMouse();

class SwitchPage {
 public:
  explicit SwitchPage(Form* f) : form(f) {}
  virtual ~SwitchPage() = default;
  virtual void Open(bool flag);
  virtual void Close();
  // When an override returns false, PageSwitcher::Show still calls Open on the page but does not
  // make it current.
  virtual bool IsAvailable() { return true; }
  Form* form = nullptr;
};

class PageSwitcher {
 public:
  PageSwitcher(SwitchPage** pages, int count);
  void Free();
  void Show(int index);
  void CloseCurrent();
  // Starts at 0 before any page was opened, so a first Show(-1) acts on page 0.
  int current = 0;
  std::vector<SwitchPage*> pages;
};

class DialogHelper {
 public:
  DialogHelper(const char* formName, const char* editName, const char* okName, const char* cancelName);
  const char* GetText() const;
  void Toggle();
  void Close();
  Form* form = nullptr;
  Component* edit = nullptr;
  Component* ok = nullptr;
  Component* cancel = nullptr;
  // Stays 255 until a button reports: 1 from ok, 0 from cancel. The button handlers do not close
  // the form, so the owner has to read this and call Close.
  int result = 255;
};

class TextList {
 public:
  // Turns a click into a line and the component's height into a row count, so an override of Draw
  // has to use the same step for clicks to hit the line the user sees.
  static constexpr int kLineHeight = 14;
  TextList() = default;
  virtual ~TextList();
  void Attach(ScrollBar* bar, Component* list, std::vector<const char*>* data);
  void AddButton(Component* button);
  void UpdateScroll(int mouseX, int mouseY);
  virtual void Draw(int formX, int formY) {}
  virtual void OnRightClick() {}
  virtual void OnButton(int index) {}
  int LineCount() const { return data ? static_cast<int>(data->size()) : 0; }

  Component* component = nullptr;
  // Borrowed, not owned. While it is null, LineCount is 0 and events on the list and its buttons
  // are ignored.
  std::vector<const char*>* data = nullptr;
  std::vector<Component*> buttons;
  ScrollBar* scrollBar = nullptr;
  // An index into data, or -1 for none. It is not adjusted when data changes.
  int selected = -1;

  struct ButtonRecord {
    TextList* list;
    int index;
  };
  std::vector<ButtonRecord*> buttonRecords;
};

// Opens its form and locks the interface manager for as long as it lives. The constructor does
// this before any button is added, so a derived class adds its buttons afterwards.
class PopupButtonBox {
 public:
  explicit PopupButtonBox(const char* formName);
  virtual ~PopupButtonBox();
  virtual void OnButton(int value) = 0;
  virtual void Update() = 0;
  void AddButton(const char* componentName, int value);
  void SetButtonEnable(int value, bool enabled);

  struct Button {
    Component* component;
    int value;
    PopupButtonBox* box;
  };
  std::vector<Button*> buttons;
  Form* form = nullptr;
  Sprite* hoverSprite = nullptr;  // "MB_BOX_BT.spr", loaded directly
};
