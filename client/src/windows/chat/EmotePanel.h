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

// What every picker has: its panel, two arrows, a page label and the cells
// (missing components stay null and are skipped).
struct PickerParts {
  void Bind(Form* owner, const char* back, const char* prev, const char* next, const char* label,
            const char* cellFormat, int cellCount);
  void Show(bool shown);
  bool Shown() const;
  // 1-based cell of a component, 0 for none.
  int CellOf(const Component* c) const;
  // The page within 0..pages - 1 (-1 without pages), the label "page/pages".
  void ClampPage(int p);
  // Hooks on the arrows and the cells; cells also get the draw hook.
  void Hook(void (*onArrow)(ComponentEvent*, void*), void (*onCell)(ComponentEvent*, void*),
            void (*drawCell)(Component*, int, int, int, void*), void* user);

  Form* form = nullptr;
  Component* background = nullptr;
  Component* prevButton = nullptr;
  Component* nextButton = nullptr;
  Component* pageLabel = nullptr;
  std::vector<Component*> cells;
  Component* focusTarget = nullptr;
  int32_t page = 0;
  int32_t pages = 0;
};

class EmotePanel : public PickerParts {
 public:
  static constexpr int kCells = 24;

  // Binds the form's components (missing ones stay null), loads the table,
  // shows page 0 and hides the picker. focusTarget null: picks go to the
  // chat input "chatArea" (and "Chat1" opens).
  static EmotePanel* Open(Form* form, Component* focusTarget);
  static void Free(EmotePanel* panel);

  // Reads "emote.ini" (a missing file: no emotes, no pages).
  void Load();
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

  int32_t count = 0;
  std::vector<std::string> names;
  std::vector<std::string> sprites;  // "" where "sprname" is missing

 private:
  static void OnArrow(ComponentEvent* e, void* user);
  static void OnCell(ComponentEvent* e, void* user);
  static void DrawCell(Component* c, int formX, int formY, int alpha, void* user);
};

class MagicFacePanel : public PickerParts {
 public:
  static constexpr int kCells = 16;
  struct Entry {
    std::string sprite, name;
  };
  // table: an INI file of entries, or null for none (the chat gives none).
  static MagicFacePanel* Create(Form* form, const char* table, Component* focusTarget);
  static void Free(MagicFacePanel* panel);
  void SetPage(int p) { ClampPage(p); }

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
