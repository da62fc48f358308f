// The help window (form "help"): on the left a two-level tree of categories
// and topics read from "Help\help.txt", on the right the page of the
// selected topic (a picture scrolled by a vertical bar) or the latest update
// notes of "updatelog.txt". The first start after an update opens on the
// notes. The readme window's first button and "close" open and close it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/src/render/sprCache.h"

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;

struct HelpNode {
  uint8_t type = 0;  // 1 a category, anything else a topic
  int32_t id = 0;
  int32_t parentId = 0;  // a topic's category
  std::string title;
  std::string picture;  // the page's sprite file; empty without "Data"
  bool visible = false;
  bool collapsed = false;
  bool IsCategory() const { return type == 1; }
};

class HelpMenu {
 public:
  static constexpr int kRowHeight = 23;

  static HelpMenu* Create();
  static void Destroy(HelpMenu* w);
  // The HUD's window: closes at once when open, else fades in.
  static void Toggle();
  void ToggleForm();
  void Update(int mouseX, int mouseY);
  // A tree file that cannot be opened leaves the tree empty (false).
  bool LoadTree(const char* path);
  // Selects the row at this offset from the first row shown: a category
  // opens (or, when open, closes), a topic shows its picture.
  void SelectRow(int offset);
  // The page shows the update notes.
  void ShowNotes();

  const std::vector<HelpNode*>& rows() const { return rows_; }
  int selected() const { return selected_; }
  int rowCapacity() const { return rowCapacity_; }
  int logVersion() const { return logVersion_; }
  bool showingNotes() const { return showingNotes_; }
  ScrollBar* scrollBar() const { return scrollBar_; }
  Form* form() const { return form_; }

 private:
  void Expand(HelpNode* category);
  void CollapseAll(HelpNode* category);
  // The scroll range of the picture once its sprite is loaded.
  void FitPicture();
  void ReadLog();
  static void OnClose(ComponentEvent* e, void* user);
  static void OnTree(ComponentEvent* e, void* user);
  static void OnNotes(ComponentEvent* e, void* user);
  static void DrawTree(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawPage(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawNotes(Component* c, int formX, int formY, int alpha, void* user);

  std::vector<std::unique_ptr<HelpNode>> nodes_;
  std::vector<HelpNode*> rows_;
  int firstRow_ = 0;
  int selected_ = -1;
  int rowCapacity_ = 0;
  int treeHeight_ = 0;
  Form* form_ = nullptr;
  ScrollBar* scrollBar_ = nullptr;
  int logVersion_ = 0;
  std::string logText_;
  bool showingNotes_ = false;
  SpriteHandle page_;
  bool pictureFitted_ = true;  // the loaded picture has set the scroll range
  SpriteHandle rowSprite_;
};
