// Emotes: the table "emote.ini" (each section one emote, numbered from 1 in
// file order; the section name is what follows "#" in typed text, "sprname"
// its sprite file), the 24-cell picker every chat input form carries
// ("dbface", "left", "right", "Page", cells "1".."24"), the inline icon hook
// of the chat font and the 16-cell magic-face picker of "Chat1".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;

class EmotePanel {
 public:
  static constexpr int kCells = 24;

  // Binds the form's components (missing ones stay null), loads the table,
  // shows page 0 and hides the picker. focusTarget null: picks go to the
  // chat input "chatArea" (and "Chat1" opens).
  static EmotePanel* Open(Form* form, Component* focusTarget);
  static void Free(EmotePanel* panel);

  // Reads "emote.ini" (a missing file: no emotes, no pages).
  void Load();
  void Show(bool shown);
  bool Shown() const;
  void SetPage(int page);
  // 1-based number of the first emote whose name (sprite name) begins the
  // text, or -1.
  int FindByName(const char* text) const;
  int FindBySprite(const char* text) const;
  // Null for n outside 1..count.
  const char* GetName(int n) const;
  const char* GetSprite(int n) const;
  // The emote number a cell (1..24) shows on the current page.
  int CellEmote(int cell) const { return cell + kCells * page; }

  Form* form = nullptr;
  Component* background = nullptr;
  Component* prevButton = nullptr;
  Component* nextButton = nullptr;
  Component* pageLabel = nullptr;
  Component* cells[kCells] = {};
  Component* focusTarget = nullptr;
  int32_t page = 0;
  int32_t count = 0;
  int32_t pages = 0;
  std::vector<std::string> names;
  std::vector<std::string> sprites;  // "" where "sprname" is missing

 private:
  static void OnArrow(ComponentEvent* e, void* user);
  static void OnCell(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
};

class MagicFacePanel {
 public:
  static constexpr int kCells = 16;
  struct Entry {
    std::string sprite, name;
  };
  // table: an INI file of entries, or null for none (the chat gives none).
  static MagicFacePanel* Create(Form* form, const char* table, Component* focusTarget);
  static void Free(MagicFacePanel* panel);
  void Show(bool shown);
  bool Shown() const;
  void SetPage(int page);

  Form* form = nullptr;
  Component* background = nullptr;  // "dbMagicFace"
  Component* prevButton = nullptr;   // "left2"
  Component* nextButton = nullptr;   // "Right2"
  Component* pageLabel = nullptr;    // "Page2"
  Component* cells[kCells] = {};     // "m1".."m16"
  Component* focusTarget = nullptr;
  int32_t page = 0;
  int32_t pages = 1;
  std::vector<Entry> entries;

 private:
  static void OnArrow(ComponentEvent* e, void* user);
  static void OnCell(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
};

// The chat font's icon hook: emote n of the chat's table, animated, scaled
// into 16 x 16 at (x, y - 3); always 17 (the advance).
int DrawInlineEmote(int x, int y, int n);

// A sprite by file name from a small shared cache of the chat (null when it
// does not load); kept until ReleaseChatSprites.
Sprite* ChatSprite(const char* name);
void ReleaseChatSprites();
// Frame of an animation: (milliseconds / 256) mod frames, 0 for none.
int ChatAnimationFrame(const Sprite* sprite);
// Bumped once per drawn game frame (the pickers' animation).
extern uint32_t g_chatDrawFrames;
