/*
 * Displays the received notes page by page and passes the player's answers to NoteList, which
 * holds the data and is created and destroyed together with this window. A single instance is kept
 * in g_getface for the static entry points. Component names carry the row number, and each
 * callback reads that digit and lets RowNote turn it into a note of the current page. Refresh must
 * follow changes to the notes or the page, because it limits the page number and enables the rows
 * in use.
 */
#include "client/src/windows/social/GetfaceMenu.h"

#include <cstdio>
#include <string>

#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/social/MailBox.h"

namespace {

GetfaceMenu* g_getface = nullptr;

// Rows count from 1 and pages from 0: row 3 on page 1 is index 1 * 6 + 2 = 8. Returns null for
// rows past the last note, which callers treat as an empty row. The pointer refers into the note
// vector, so don't keep it across changes to the list.
const NoteList::Note* RowNote(const GetfaceMenu* m, int row) {
  NoteList* notes = NoteList::Instance();
  size_t index = static_cast<size_t>(m->page) * GetfaceMenu::kRows + static_cast<size_t>(row - 1);
  return notes && row >= 1 && index < notes->notes.size() ? &notes->notes[index] : nullptr;
}

// Runs as the form's update callback, so the window closes by itself once the last note is gone.
// The open flag has to be cleared along with the form, or the next Toggle would try to close it
// again.
void CloseWhenEmpty(Form* f, int, int, void* user, InputEvent*) {
  auto* m = static_cast<GetfaceMenu*>(user);
  NoteList* notes = NoteList::Instance();
  if (!notes || notes->GetCount() == 0) {
    f->Close(false);
    m->open = 0;
  }
}

}  // namespace

GetfaceMenu* GetfaceMenu::Create() {
  NoteList::Create();
  auto* m = new GetfaceMenu();
  g_getface = m;
  m->form = hud::FindForm("getface");
  char name[16];
  for (int n = 1; n <= kRows; ++n) {
    // For row 3 the names are "030" for the icon, "031" for the text, and "write013" and "del013"
    // for the buttons.
    std::snprintf(name, sizeof name, "0%d0", n);
    if (Component* c = hud::FindComponent(m->form, name)) {
      c->SetDrawCallback(&DrawIcon, m);
      c->SetTipCallback(&TipIcon, m);
    }
    std::snprintf(name, sizeof name, "0%d1", n);
    if (Component* c = hud::FindComponent(m->form, name)) c->SetDrawCallback(&DrawText, m);
    for (const char* format : {"write01%d", "del01%d"}) {
      std::snprintf(name, sizeof name, format, n);
      if (Component* c = hud::FindComponent(m->form, name)) c->SetEventCallback(&OnEvent, m);
    }
  }
  for (const char* b : {"left", "right", "close"})
    if (Component* c = hud::FindComponent(m->form, b)) c->SetEventCallback(&OnEvent, m);
  if (m->form) m->form->SetUpdateCallback(&CloseWhenEmpty, m);
  return m;
}

void GetfaceMenu::Destroy(GetfaceMenu* m) {
  if (!m) return;
  if (m->form) {
    // Detached first so that the form cannot call CloseWhenEmpty with a menu that has been
    // deleted.
    m->form->SetUpdateCallback(nullptr, nullptr);
    m->form->Close(true);
  }
  if (g_getface == m) g_getface = nullptr;
  NoteList::Destroy();
  delete m;
}

void GetfaceMenu::Toggle() {
  GetfaceMenu* m = g_getface;
  if (!m || !m->form) return;
  if (m->open) {
    m->form->Close(false);
    m->open = 0;
  } else {
    m->form->Open(false);
    m->open = 1;
    Refresh();
  }
}

// Rounds the page count up and shows at least one page: 12 notes give 11 / 6 + 1 = 2 pages, 13
// give 3. If the list shrinks from 13 to 12 while the third page is showing, the page index drops
// from 2 to 1.
void GetfaceMenu::Refresh() {
  GetfaceMenu* m = g_getface;
  NoteList* notes = NoteList::Instance();
  if (!m || !notes) return;
  int count = notes->GetCount();
  int pages = count > 0 ? (count - 1) / kRows + 1 : 1;
  if (m->page > pages - 1) m->page = static_cast<uint8_t>(pages - 1);
  if (Component* c = hud::FindComponent(m->form, "page")) c->SetCaptionF(c->alignment, "%d/%d", m->page + 1, pages);
  char name[16];
  for (int n = 1; n <= kRows; ++n) {
    bool used = RowNote(m, n) != nullptr;
    for (const char* format : {"0%d0", "0%d1", "write01%d", "del01%d"}) {
      std::snprintf(name, sizeof name, format, n);
      if (Component* c = hud::FindComponent(m->form, name)) c->SetEnable(used);
    }
  }
}

void GetfaceMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<GetfaceMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  std::string name = e->component->name;
  NoteList* notes = NoteList::Instance();
  int count = notes ? notes->GetCount() : 0;
  if (name == "close") {
    m->form->Close(false);
    m->open = 0;
  } else if (name == "left") {
    if (m->page > 0) --m->page;
  } else if (name == "right") {
    // The last page index is (count - 1) / 6, so 13 notes allow index 2. With no notes, -1 / 6
    // truncates to 0 and the page stays where it is.
    if (m->page < (count - 1) / kRows) ++m->page;
  } else if (name.compare(0, 7, "write01") == 0 || name.compare(0, 5, "del01") == 0) {
    bool del = name[0] == 'd';
    // The row digit follows the prefix, at index 5 in "del013" and index 7 in "write013".
    const NoteList::Note* n = RowNote(m, name[del ? 5 : 7] - '0');
    // The delete button answers 1 and the write button 0.
    if (n && notes) notes->Answer(n->id, del ? 1 : 0);
  }
  Refresh();
}

// The second character of the component's name is the row, so "030" draws the icon of row 3. Empty
// rows draw nothing.
void GetfaceMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  const NoteList::Note* n = RowNote(static_cast<GetfaceMenu*>(user), c->name[1] - '0');
  if (n && g_itemTemplates) g_itemTemplates->DrawIcon(static_cast<uint16_t>(n->templateId), formX + c->x, formY + c->y, 256, c->width, c->height, false, false, false);
}

// Returns true only when a tip was drawn.
bool GetfaceMenu::TipIcon(Component* c, int x, int y, int, void* user) {
  const NoteList::Note* n = RowNote(static_cast<GetfaceMenu*>(user), c->name[1] - '0');
  if (!n || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(n->templateId), x, y, 0, 0, 0, nullptr);
  return true;
}

// Defined here because g_getface is visible only in this file. Does nothing before the main menu
// and the window exist.
void NoteList::RefreshWindow() {
  if (g_mainMenu && g_getface) GetfaceMenu::Refresh();
}

void GetfaceMenu::DrawText(Component* c, int formX, int formY, int, void* user) {
  const NoteList::Note* n = RowNote(static_cast<GetfaceMenu*>(user), c->name[1] - '0');
  Font* font = g_mainMenu ? g_mainMenu->font : nullptr;
  if (!n || !font) return;
  // The font object is shared, so its colour is put back after drawing in yellow.
  uint16_t ink = font->color;
  font->color = MakeColor(255, 255, 0);
  // The text goes through "%s" so that percent signs in a note are printed as they are.
  DrawTextBlock(font, formX + c->x, formX + c->x + c->width, formY + c->y + 3, "%s", n->text);
  font->color = ink;
}
