/*
 * Drives two paged icon pickers, emotes and magic faces, and draws emotes inside chat text.
 * PickerParts holds the form's components and the page; each panel fills its table from an INI
 * file, then hooks the components with itself as user data, so clicks and draws come back to
 * static callbacks that turn cell and page into a table index. A pick returns the focus to an edit
 * box and hides the picker. Sprites come from one cache shared by name, which must outlive every
 * use of the pointers it hands out.
 */
#include "client/src/windows/chat/EmotePanel.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "client/src/core/IniFile.h"
#include "client/src/core/TextInput.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"

uint32_t g_chatDrawFrames = 0;

namespace {

// Keyed by file name. A null value is a remembered failed load, not a missing entry.
std::map<std::string, Sprite*>& EmotePanelSpriteCache() {
  static std::map<std::string, Sprite*> cache;
  return cache;
}

// Tested before any frame is chosen, because the animation code takes a remainder by frameCount,
// which must not be zero.
bool HasFrames(const Sprite* s) { return s && s->frameCount > 0 && s->frames && s->frames[0]; }

// A pick or an arrow gives the edit focus back: to the panel's own target,
// or to the chat input with "Chat1" open.
void Refocus(Component* target) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (!ui) return;
  if (target) {
    ui->SetFocus(target);
    return;
  }
  // Without a target of its own the panel falls back to the chat form, which is opened before its
  // input takes the focus.
  Form* chat = ui->GetForm("Chat1");
  if (!chat) return;
  if (!chat->open) chat->Open(true);
  if (Component* input = chat->GetComponent("chatArea")) ui->SetFocus(input);
}

bool UnderMouse(const Component* c) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return c->hovered || (ui && ui->componentUnderMouse == c);
}

// The full frame with its bottom-right at (right, bottom).
void DrawFrameAt(const Sprite* s, int frame, int right, int bottom, int alpha) {
  // Subtracting the size gives the top-left corner, and adding the hot spot makes up for sprites
  // being placed by it: right 120, w 40, hx 20 draws at 100, so the picture spans 80 to 120.
  int w, h, hx, hy;
  GetSpriteFrameSize(s, frame, &w, &h);
  GetSpriteFrameHotSpot(s, frame, &hx, &hy);
  DrawSpriteFrame(s, frame, right - w + hx, bottom - h + hy, alpha, 0);
}

void DrawFrameInto(const Sprite* s, int frame, int x, int y, int size, int alpha) {
  int hx, hy;
  GetSpriteFrameHotSpot(s, frame, &hx, &hy);
  DrawSpriteFrameScaled(s, frame, x, y, size, size, alpha, 0);
}

void YellowFrame(int left, int top, int right, int bottom, int alpha) {
  uint16_t yellow = MakeColor(255, 255, 0);
  DrawHLine(left, right, top, yellow, alpha);
  DrawHLine(left, right, bottom, yellow, alpha);
  DrawVLine(left, top, bottom, yellow, alpha);
  DrawVLine(right, top, bottom, yellow, alpha);
}

bool TipHandled(Component*, int, int, int, void*) { return true; }

void SetVisible(Component* c, bool shown) {
  if (c) c->SetVisible(shown);
}

}  // namespace

Sprite* ChatSprite(const char* name) {
  if (!name || !name[0]) return nullptr;
  auto& cache = EmotePanelSpriteCache();
  auto it = cache.find(name);
  // A failed load is returned from the cache as null too, so a missing file is not tried again on
  // each draw until ReleaseChatSprites empties the cache.
  if (it != cache.end()) return it->second;
  Sprite* s = LoadSprite(name, false);
  cache.emplace(name, s);
  return s;
}

// Frees the sprites and then the entries, so pointers got earlier from ChatSprite are invalid
// afterwards, while a later request loads the file anew.
void ReleaseChatSprites() {
  for (auto& [name, sprite] : EmotePanelSpriteCache()) FreeSprite(sprite);
  EmotePanelSpriteCache().clear();
}

int ChatAnimationFrame(const Sprite* sprite) {
  if (!HasFrames(sprite)) return 0;
  // Runs on the clock, unlike the picker cells, which count drawn frames: at 1300 ms a sprite of 3
  // frames shows 1300 / 256 = 5, 5 % 3 = 2.
  return static_cast<int>((plat::TimeGetTime() / 256) % static_cast<uint32_t>(sprite->frameCount));
}

int DrawInlineEmote(int x, int y, int n) {
  const EmotePanel* emotes = g_chatSystem ? g_chatSystem->emotePanel : nullptr;
  const char* name = emotes ? emotes->GetSprite(n) : nullptr;
  Sprite* s = ChatSprite(name);
  // An emote without a usable sprite draws nothing but still takes its 17 pixels, so the text
  // after it stays where the layout put it.
  if (HasFrames(s)) DrawSpriteFrameScaled(s, ChatAnimationFrame(s), x, y - 3, 16, 16, 255, 0);
  return 17;
}

// ---- the parts of a picker ----------------------------------------------------

void PickerParts::Bind(Form* owner, const char* back, const char* prev, const char* next, const char* label,
                       const char* cellFormat, int cellCount) {
  form = owner;
  // Sized even without a form, so the loops over the cells and CellOf work on null entries.
  cells.assign(static_cast<size_t>(cellCount), nullptr);
  if (!owner) return;
  background = owner->GetComponent(back);
  prevButton = owner->GetComponent(prev);
  nextButton = owner->GetComponent(next);
  pageLabel = owner->GetComponent(label);
  for (int i = 0; i < cellCount; ++i) {
    // Cell names count from 1, so "m%d" starts at "m1". The buffer holds 15 characters and longer
    // names would be cut, finding no component.
    char name[16];
    std::snprintf(name, sizeof name, cellFormat, i + 1);
    cells[static_cast<size_t>(i)] = owner->GetComponent(name);
  }
}

// This covers the arrows as well, so the arrow visibility chosen by EmotePanel::SetPage lasts only
// until the next Show.
void PickerParts::Show(bool shown) {
  for (Component* c : {background, prevButton, nextButton, pageLabel}) SetVisible(c, shown);
  for (Component* c : cells) SetVisible(c, shown);
}

bool PickerParts::Shown() const { return background && background->visible; }

// Missing cells are stored as null, so a null component is refused explicitly instead of matching
// one of them.
int PickerParts::CellOf(const Component* c) const {
  for (size_t i = 0; i < cells.size(); ++i)
    if (c && cells[i] == c) return static_cast<int>(i) + 1;
  return 0;
}

void PickerParts::ClampPage(int p) {
  // The upper limit comes last, so with pages 0 the page ends at -1 and the label reads "0/0";
  // with 3 pages a request for 5 gives page 2 and "3/3".
  if (p < 0) p = 0;
  if (p >= pages - 1) p = pages - 1;
  page = p;
  if (pageLabel) pageLabel->SetCaptionF(1, "%d/%d", page + 1, pages);
}

// The callbacks cast user straight back to the concrete panel type, so it must be passed as a
// pointer to exactly that type.
void PickerParts::Hook(void (*onArrow)(ComponentEvent*, void*), void (*onCell)(ComponentEvent*, void*),
                       void (*drawCell)(Component*, int, int, int, void*), void* user) {
  for (Component* c : {prevButton, nextButton})
    if (c) c->SetEventCallback(onArrow, user);
  for (Component* c : cells)
    if (c) {
      c->SetEventCallback(onCell, user);
      c->SetDrawCallback(drawCell, user);
    }
}

// ---- EmotePanel ------------------------------------------------------------

EmotePanel* EmotePanel::Open(Form* form, Component* focusTarget) {
  auto* p = new EmotePanel();
  p->focusTarget = focusTarget;
  p->Bind(form, "dbface", "left", "right", "Page", "%d", kCells);
  p->Hook(OnArrow, OnCell, DrawCell, p);
  // DrawCell shows its own "#name" tip, so the cells get a tip callback that only returns true.
  for (Component* c : p->cells)
    if (c) c->SetTipCallback(TipHandled, p);
  p->Load();
  p->SetPage(0);
  p->Show(false);
  return p;
}

void EmotePanel::Free(EmotePanel* panel) { delete panel; }

// Names and sprites grow in step and share an index, which is why a section without "sprname"
// still adds an empty string. Sections that cannot be selected take no number.
void EmotePanel::Load() {
  names.clear();
  sprites.clear();
  count = pages = 0;
  IniFile* ini = IniFile::Open("emote.ini");
  if (!ini) return;
  for (int i = 0; i < ini->sectionCount; ++i) {
    if (!IniFile::SelectSection(ini, i)) continue;
    names.emplace_back(ini->sectionName ? ini->sectionName : "");
    const char* spr = IniFile::GetValue(ini, "sprname", nullptr);
    sprites.emplace_back(spr ? spr : "");
  }
  IniFile::Close(ini);
  count = static_cast<int32_t>(names.size());
  // An opened but empty table still has one page; 30 emotes give 30 / 24 + 1 = 2.
  pages = count / kCells + 1;
}

// Hides the arrow that would lead past either end; on page -1, when there are no pages, both are
// hidden.
void EmotePanel::SetPage(int p) {
  ClampPage(p);
  if (prevButton) prevButton->SetVisible(page > 0);
  if (nextButton) nextButton->SetVisible(page < pages - 1);
}

// The first match in list order wins, so a name that begins another one takes its texts if it is
// listed earlier. Empty entries are skipped because an empty prefix would match every text.
static int FindPrefix(const std::vector<std::string>& list, const char* text) {
  if (!text) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].empty() && std::strncmp(list[i].c_str(), text, list[i].size()) == 0)
      return static_cast<int>(i) + 1;
  return -1;
}

int EmotePanel::FindByName(const char* text) const { return FindPrefix(names, text); }
int EmotePanel::FindBySprite(const char* text) const { return FindPrefix(sprites, text); }

const char* EmotePanel::GetName(int n) const { return n >= 1 && n <= count ? names[n - 1].c_str() : nullptr; }
const char* EmotePanel::GetSprite(int n) const {
  return n >= 1 && n <= count && !sprites[n - 1].empty() ? sprites[n - 1].c_str() : nullptr;
}

void EmotePanel::OnArrow(ComponentEvent* e, void* user) {
  auto* p = static_cast<EmotePanel*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  // The step may pass either end, as SetPage clamps it.
  p->SetPage(e->component == p->prevButton ? p->page - 1 : p->page + 1);
  Refocus(p->focusTarget);
}

void EmotePanel::OnCell(ComponentEvent* e, void* user) {
  auto* p = static_cast<EmotePanel*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  int cell = p->CellOf(e->component);
  int n = p->CellEmote(cell);
  // Cell 0 needs its own test: on page 1 it would compute emote 0 + 24 = 24, a valid number. Cells
  // past the last emote leave the picker open.
  if (cell == 0 || n < 1 || n > p->count) return;
  Refocus(p->focusTarget);
  // The focus has already moved by now. An emote whose sprite does not load is not inserted,
  // though the picker still closes.
  if (ChatSprite(p->GetSprite(n))) TextInput_InsertEmote(n);
  p->Show(false);
}

void EmotePanel::DrawCell(Component* c, int formX, int formY, int alpha, void* user) {
  auto* p = static_cast<EmotePanel*>(user);
  int cell = p->CellOf(c);
  int n = p->CellEmote(cell);
  if (cell == 0 || n < 1 || n > p->count) return;
  Sprite* s = ChatSprite(p->GetSprite(n));
  if (!HasFrames(s)) return;
  // One step per five counted frames: count 27 with 4 frames gives 27 / 5 = 5, 5 % 4 = 1.
  int frame = static_cast<int>((g_chatDrawFrames / 5) % static_cast<uint32_t>(s->frameCount));
  int x = formX + c->x, y = formY + c->y;
  if (UnderMouse(c)) {
    int w, h;
    GetSpriteFrameSize(s, frame, &w, &h);
    char tip[80];
    std::snprintf(tip, sizeof tip, "#%s", p->GetName(n));
    ShowItemTip(x + w, y - h + 16, tip, 0, true);
    // Under the mouse the emote grows up and left from the cell's bottom-right corner. For x 100
    // and w 40 the sprite spans 80 to 120 and the border starts at 78, two pixels outside it.
    YellowFrame(x - w + 18, y - h + 18, x + 20, y + 20, alpha);
    DrawFrameAt(s, frame, x + 20, y + 20, alpha);
  } else {
    DrawFrameInto(s, frame, x, y, 20, alpha);
  }
}

// ---- MagicFacePanel --------------------------------------------------------

MagicFacePanel* MagicFacePanel::Create(Form* form, const char* table, Component* focusTarget) {
  auto* p = new MagicFacePanel();
  p->focusTarget = focusTarget;
  p->Bind(form, "dbMagicFace", "left2", "Right2", "Page2", "m%d", kCells);
  if (IniFile* ini = table ? IniFile::Open(table) : nullptr) {
    // A section whose sprite has the same number after its first five
    // characters as the previous entry's is the same face again.
    for (int i = 0; i < ini->sectionCount; ++i) {
      if (!IniFile::SelectSection(ini, i)) continue;
      const char* spr = IniFile::GetValue(ini, "sprname", "");
      if (!p->entries.empty()) {
        const std::string& last = p->entries.back().sprite;
        // The number ends at the first non-digit, so "abcde12x" and "abcde12y" both give 12 and
        // the second is left out. Only the last kept entry is compared, so equal faces must be
        // adjacent in the table.
        if (std::strlen(spr) > 5 && last.size() > 5 && std::atoi(spr + 5) == std::atoi(last.c_str() + 5)) continue;
      }
      p->entries.push_back({spr, ini->sectionName ? ini->sectionName : ""});
    }
    IniFile::Close(ini);
  }
  // Without a table this leaves one page of empty cells, labelled "1/1".
  p->pages = static_cast<int32_t>(p->entries.size()) / kCells + 1;
  p->Hook(OnArrow, OnCell, DrawCell, p);
  p->SetPage(0);
  p->Show(false);
  return p;
}

void MagicFacePanel::Free(MagicFacePanel* panel) { delete panel; }

void MagicFacePanel::OnArrow(ComponentEvent* e, void* user) {
  auto* p = static_cast<MagicFacePanel*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  p->SetPage(e->component == p->prevButton ? p->page - 1 : p->page + 1);
  Refocus(p->focusTarget);
}

void MagicFacePanel::OnCell(ComponentEvent* e, void* user) {
  auto* p = static_cast<MagicFacePanel*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  int cell = p->CellOf(e->component);
  // Entries count from 0: cell 3 on page 1 is 3 - 1 + 16 = 18. Cell 0 would give 15 there, hence
  // the separate test below.
  int k = cell - 1 + kCells * p->page;
  if (cell == 0 || k < 0 || k >= static_cast<int>(p->entries.size())) return;
  if (Component* input = ChatSystem::InputBox()) input->SetCaptionF(0, "/%s", p->entries[k].name.c_str());
  Refocus(p->focusTarget);
  p->Show(false);
}

void MagicFacePanel::DrawCell(Component* c, int formX, int formY, int alpha, void* user) {
  auto* p = static_cast<MagicFacePanel*>(user);
  int cell = p->CellOf(c);
  int k = cell - 1 + kCells * p->page;
  if (cell == 0 || k < 0 || k >= static_cast<int>(p->entries.size())) return;
  Sprite* s = ChatSprite(p->entries[k].sprite.c_str());
  if (!HasFrames(s)) return;
  int frame = static_cast<int>((g_chatDrawFrames / 5) % static_cast<uint32_t>(s->frameCount));
  int x = formX + c->x, y = formY + c->y;
  DrawSpriteFrame(s, frame, x, y, alpha, 0);
  // The border follows the component's size, not the sprite's, since the face is drawn unscaled.
  if (UnderMouse(c)) YellowFrame(x, y, x + c->width, y + c->height, alpha);
}
