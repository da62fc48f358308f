/*
 * Keeps the titles the player owns and drives two windows, the title list and the
 * sworn-brotherhood form it opens. Server messages come in through the static entry points, which
 * pass them to the HUD's list; SetTitles, AddTitle and RemoveTitle change the entries and
 * SetCurrent marks the worn one. Clicks go the other way: OnEvent sends a request and leaves the
 * worn index alone until SetCurrent is called. Both selected and current are indexes into titles,
 * so a removal has to correct the two together. TitleListMenu::Update also runs JieyiMenu::Update,
 * which polls its dialogs for an answer.
 */
#include "client/src/windows/chat/TitleListMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/DateTime.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/map/TitleTable.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/ClientHome.h"

namespace {

const char kSwornRefusal[] = "结义称号不可使用,\n称号含有违禁字或者超过两个汉字";

TitleListMenu* TitleListWindow() { return g_mainMenu ? g_mainMenu->titleListMenu : nullptr; }

// The hero's brotherhood byte, name and personal title live on its map object.
MapObj_Player* TitleHero() { return LocalPlayer(); }

void CloseForm(Form* f) {
  if (f) f->Close(false);
}

// The prefix a title of a kind carries: 1 the family's name, 2 the name of
// the character's country (none while without one), 3 the sworn
// brotherhood's name; the others none.
char* PrefixFor(const TitleRecord* r) {
  const char* text = nullptr;
  if (r->relation == 1 && g_character && g_character->family) text = g_character->family->name;
  if (r->relation == 2 && g_character && g_character->country >= 1 && g_character->country <= 5)
    text = CountryName(g_character->country);
  if (r->relation == 3)
    if (MapObj_Player* hero = TitleHero()) text = hero->m_pairFirst;
  // The caller owns the copy, and FreeEntry releases it. An empty name counts as no prefix. The
  // text is fixed when the title is added, so a later change of family or country does not reach
  // entries already held.
  return text && *text ? MemStrDup(text) : nullptr;
}

// Frees the entry and its prefix only; the TitleRecord was found through g_titleTable and is left
// alone.
void FreeEntry(TitleEntry* e) {
  if (!e) return;
  MemFree(e->prefix);
  delete e;
}

// A removal keeps an index on its title: past the removed one it moves up,
// on it it becomes -1.
int AfterRemoval(int index, int removed) {
  if (index == removed) return -1;
  // With entry 2 removed, index 4 becomes 3 and index 1 stays. An index of -1 also stays -1, since
  // it is never above the removed one.
  return index > removed ? index - 1 : index;
}

}  // namespace

// ---- the title list ---------------------------------------------------------

TitleListMenu* TitleListMenu::Create() {
  auto* m = new TitleListMenu();
  m->form = hud::FindForm("chenghao");
  m->selectionBar = new SpriteHandle();
  m->selectionBar->Load("MB_TASK_LINE.spr", false);
  // Created before the form check, so the sworn window exists even when the list's own form is not
  // found.
  m->jieyi = JieyiMenu::Create();
  Form* f = m->form;
  if (!f) return m;
  m->listScroll = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
  m->info = new TextArea();
  m->info->Init(f, "infor", "up2", "down2", "bar2", "area2");
  m->infoComponent = f->GetComponent("infor");
  if (m->infoComponent) {
    m->infoComponent->SetCaptionColor(255, 255, 0);
    m->infoComponent->SetWheelTarget(m->info->scrollBar);
  }
  char name[8];
  for (int n = 1; n <= kRows; ++n) {
    // Names "p1" to "p5". DrawRow and OnEvent get the row back from the single digit at the end,
    // so more than nine rows would need another scheme.
    std::snprintf(name, sizeof name, "p%d", n);
    if (Component* c = f->GetComponent(name)) {
      c->SetDrawCallback(DrawRow, m);
      c->SetEventCallback(OnEvent, m);
      c->SetWheelTarget(m->listScroll);
    }
  }
  if (Component* c = f->GetComponent("time")) c->SetDrawCallback(DrawTime, m);
  for (const char* b : {"YES", "hide", "jieyi", "close"})
    if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnEvent, m);
  return m;
}

void TitleListMenu::Destroy(TitleListMenu* m) {
  if (!m) return;
  for (TitleEntry* e : m->titles) FreeEntry(e);
  m->titles.clear();
  if (m->info) {
    m->info->Destroy();
    delete m->info;
  }
  if (m->listScroll) m->listScroll->Free();
  delete m->selectionBar;
  JieyiMenu::Destroy(m->jieyi);
  delete m;
}

void TitleListMenu::Update(int mouseX, int mouseY) {
  if (!form || !form->open) return;
  UpdateScrollMaximum();
  if (listScroll) listScroll->Update(mouseX, mouseY);
  if (jieyi) jieyi->Update();
}

void TitleListMenu::TakeList(const uint8_t* payload, size_t size) {
  if (TitleListMenu* m = TitleListWindow()) m->SetTitles(payload, size);
}
void TitleListMenu::TakeTitle(uint16_t id, int32_t seconds) {
  if (TitleListMenu* m = TitleListWindow()) m->AddTitle(id, seconds);
}
void TitleListMenu::DropTitle(uint16_t id) {
  if (TitleListMenu* m = TitleListWindow()) m->RemoveTitle(id);
}
void TitleListMenu::SelectWorn(int titleId) {
  if (TitleListMenu* m = TitleListWindow()) m->SetCurrent(titleId);
}

void TitleListMenu::Toggle() {
  TitleListMenu* m = TitleListWindow();
  if (!m || !m->form) return;
  if (m->form->open) {
    m->form->Close(false);
    return;
  }
  // Opening with nothing selected shows the worn title.
  if (m->selected < 0 && m->current >= 0) m->Select(m->current);
  m->form->Open(false);
}

void TitleListMenu::SetTitles(const uint8_t* payload, size_t size) {
  CharacterPayload p;
  p.bytes = payload;
  // A null payload is given size 0, so no entry is read from it.
  p.size = payload ? size : 0;
  // Only the entries the payload holds whole are read.
  size_t count = p.U8(0);
  // Integer division drops a partial entry: with 20 bytes, 17 follow the header and hold two whole
  // entries, so a stated count of 5 becomes 2.
  count = std::min(count, p.Left(kListHeader) / kListEntry);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kListHeader + i * kListEntry;
    // Entries are merged into the list: AddTitle skips an id already held, so an existing entry
    // keeps its expiry and its place.
    AddTitle(p.U16(at), p.I32(at + 2));
  }
  // Has to follow the loop, because SetCurrent looks the id up among the titles just added.
  SetCurrent(p.U16(1));
}

void TitleListMenu::AddTitle(uint16_t id, int32_t seconds) {
  for (const TitleEntry* e : titles)
    if (e->title->id == id) return;
  const TitleRecord* r = g_titleTable ? g_titleTable->Find(id) : nullptr;
  // An id the title table does not know is ignored, so the title pointer of each entry in the list
  // is non-null and the other methods use it unchecked.
  if (!r) return;
  auto* e = new TitleEntry();
  e->title = r;
  // The message gives a remaining time, stored here as a moment: at clock 1000, 90 seconds become
  // 1090. Zero is kept as zero, which TimeText takes as no time limit.
  e->expires = seconds ? static_cast<int32_t>(GetTimeNow() + seconds) : 0;
  e->prefix = PrefixFor(r);
  titles.push_back(e);
  UpdateScrollMaximum();
}

void TitleListMenu::RemoveTitle(uint16_t id) {
  // Walks backwards so that erasing an entry does not move one that is still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    if (titles[i]->title->id != id) continue;
    // Compared before selected is corrected below, while it still refers to the entry being
    // removed.
    if (selected == i) ShowInfo(nullptr);
    FreeEntry(titles[i]);
    titles.erase(titles.begin() + i);
    selected = AfterRemoval(selected, i);
    current = AfterRemoval(current, i);
  }
  UpdateScrollMaximum();
}

void TitleListMenu::SetCurrent(int id) {
  // Reset first, so an id that is not in the list leaves no title worn and GetCurrentText returns
  // empty text.
  current = -1;
  for (int i = 0; i < Count(); ++i)
    if (titles[i]->title->id == id) current = i;
}

std::string TitleListMenu::EntryText(const TitleEntry* e) {
  if (!e) return std::string();
  std::string name = e->title->name ? e->title->name : "";
  if (e->title->relation && e->prefix) return std::string(e->prefix) + name;
  return name;
}

std::string TitleListMenu::GetCurrentText() const {
  if (current < 0 || current >= Count()) return std::string();
  return EntryText(titles[current]);
}

void TitleListMenu::ShowInfo(const TitleEntry* e) {
  char name[8];
  for (int n = 1; n <= 6; ++n) {
    std::snprintf(name, sizeof name, "s%d", n);
    if (Component* c = hud::FindComponent(form, name)) {
      // Component "s1" takes attributeTexts[0] and "s6" takes attributeTexts[5]. A missing text
      // becomes an empty caption, so lines of the title shown before do not linger.
      const char* text = e ? e->title->attributeTexts[n - 1] : nullptr;
      c->SetCaption(text ? text : "", -1);
    }
  }
}

std::string TitleListMenu::TimeText() const {
  if (selected < 0 || selected >= Count() || titles[selected]->expires == 0) return std::string();
  const int64_t left = titles[selected]->expires - GetTimeNow();
  if (left < 0) return "已过期";
  char text[32];
  // Hours are not split into days: 3725 seconds left give "1:02:05" and 90000 give "25:00:00".
  // Exactly 0 left still prints "0:00:00"; only a negative rest counts as expired.
  std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(left / 3600), static_cast<int>(left / 60 % 60),
                static_cast<int>(left % 60));
  return text;
}

void TitleListMenu::UpdateScrollMaximum() {
  // The maximum is the highest first row: seven titles give 2, five give 0. With fewer than five
  // the subtraction would go negative, so the maximum is left as it was.
  if (listScroll && Count() > 4) listScroll->SetMax(Count() - kRows);
}

void TitleListMenu::Select(int index) {
  // A click on a row below the last title lands here with an index past the end and keeps the
  // present selection.
  if (index < 0 || index >= Count()) return;
  selected = index;
  const TitleEntry* e = titles[index];
  ShowInfo(e);
  if (info && e->title->description && *e->title->description) info->SetText(e->title->description);
}

void TitleListMenu::DrawRow(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<TitleListMenu*>(user);
  // The row comes from the last character of the name: "p3" gives 2, and with the list scrolled by
  // 4 the row shows entry 6.
  const int row = c->name ? std::atoi(c->name + std::strlen(c->name) - 1) - 1 : 0;
  const int index = row + (m->listScroll ? m->listScroll->position : 0);
  if (index < 0 || index >= m->Count()) return;
  // Saved because the highlight changes the component itself. Without the restore at the end the
  // row would stay green after another title was selected or scrolled into it.
  const uint16_t colour = c->captionColor;
  if (index == m->selected) {
    const int x = formX + c->x, y = formY + c->y - 2;
    if (SpriteResource* s = m->selectionBar ? m->selectionBar->Get() : nullptr) {
      ClipRect saved = g_clipRect;
      // The bar's 149 by 39 area is intersected with the clip in force, so it cannot paint outside
      // what the caller allowed. The old clip is put back right after the frame is drawn.
      SetClipRect(std::max(x, saved.left), std::max(y, saved.top), std::min(x + 149, saved.right),
                   std::min(y + 39, saved.bottom));
      s->DrawFrame(0, x, y, alpha >= 255 ? 256 : alpha, 0);
      SetClipRect(saved.left, saved.top, saved.right, saved.bottom);
    }
    c->SetCaptionColor(0, 255, 0);
  }
  c->DrawCaption(formX, formY, alpha, EntryText(m->titles[index]).c_str());
  c->captionColor = colour;
}

void TitleListMenu::DrawTime(Component* c, int formX, int formY, int alpha, void* user) {
  const std::string text = static_cast<TitleListMenu*>(user)->TimeText();
  if (!text.empty()) c->DrawCaption(formX, formY, alpha, text.c_str());
}

void TitleListMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<TitleListMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const std::string name = e->component->name;
  // The length test sets the rows apart from the buttons, whose names are longer. "p2" with the
  // list scrolled by 3 selects entry 4.
  if (name.size() == 2 && name[0] == 'p') {
    m->Select(name[1] - '1' + (m->listScroll ? m->listScroll->position : 0));
  } else if (name == "YES") {
    // Nothing is sent without a valid selection or when the selected title is already worn, yet
    // the form closes in each case.
    if (m->selected >= 0 && m->selected < m->Count() && m->selected != m->current) {
      uint8_t body[2];
      PutU16(body, m->titles[m->selected]->title->id);
      hud::Send(64, 69, body, 2);
    }
    CloseForm(m->form);
  } else if (name == "hide") {
    if (m->Count() > 0) {
      // Id 0 is the request to hide the title, sent on the same message as wearing one.
      uint8_t body[2] = {0, 0};
      hud::Send(64, 69, body, 2);
    }
    CloseForm(m->form);
  } else if (name == "jieyi") {
    if (m->jieyi) m->jieyi->Open();
  } else if (name == "close") {
    CloseForm(m->form);
  }
}

// ---- the sworn-brotherhood window --------------------------------------------

JieyiMenu* JieyiMenu::Create() {
  auto* m = new JieyiMenu();
  m->form = hud::FindForm("jieyi");
  Component* buttons[2] = {hud::FindComponent(m->form, "xs1"), hud::FindComponent(m->form, "xs2")};
  // The order of the buttons matters: the index of the chosen one, 0 for "xs1" and 1 for "xs2", is
  // compared with the hero's shown flag and sent as such.
  m->choice = new RadioGroup(2, buttons);
  m->nameEdit = hud::FindComponent(m->form, "jy2");
  for (const char* b : {"jy2", "start", "close"})
    if (Component* c = hud::FindComponent(m->form, b)) c->SetEventCallback(OnEvent, m);
  return m;
}

void JieyiMenu::Destroy(JieyiMenu* m) {
  if (!m) return;
  delete m->choice;
  InputDialog::Destroy(m->pendingInput);
  MsgBox::Destroy(m->pendingBox);
  delete m;
}

bool JieyiMenu::IsPersonalTitleValid(const char* text) {
  // The null test has to come first, since both later checks read the text. The byte limit matches
  // the field in the 65/102 message, which holds four bytes and a terminator.
  return text && IsNewNameValid(text) && std::strlen(text) <= kPersonalTitleBytes;
}

void JieyiMenu::Open() {
  MapObj_Player* hero = TitleHero();
  // The controls are reloaded from the hero at each opening, so edits that were not submitted are
  // discarded.
  if (choice) choice->selected = hero && hero->m_pairShown ? 1 : 0;
  if (nameEdit) nameEdit->SetCaption(hero ? hero->m_pairSecond : "", -1);
  if (form) form->Open(false);
}

void JieyiMenu::Refuse() {
  // The box held before is destroyed first, so repeated refusals do not leak one.
  MsgBox::Destroy(pendingBox);
  pendingBox = MsgBox::Create("系统提示", kSwornRefusal, 1, 0);
}

void JieyiMenu::Update() {
  MapObj_Player* hero = TitleHero();
  if (TitleListMenu* list = TitleListWindow())
    if (Component* c = hud::FindComponent(form, "ch")) c->SetCaption(list->GetCurrentText().c_str(), -1);
  if (Component* c = hud::FindComponent(form, "jy1")) c->SetCaption(hero ? hero->m_pairFirst : "", -1);
  // A result of -1 means the box has not been answered yet, and the same holds for the input box
  // below.
  if (pendingBox && pendingBox->GetResult() != -1) {
    MsgBox::Destroy(pendingBox);
    pendingBox = nullptr;
  }
  if (!pendingInput || pendingInput->GetResult() == -1) return;
  if (pendingInput->GetResult() == 1) {
    const char* text = pendingInput->GetText();
    // A refused text leaves the caption as it was. The box opened here is polled from the next
    // call on, as the check for it has already run.
    if (!IsPersonalTitleValid(text))
      Refuse();
    else if (nameEdit)
      nameEdit->SetCaption(text, -1);
  }
  // Only now, because text above was obtained from the dialog and is used until this point.
  InputDialog::Destroy(pendingInput);
  pendingInput = nullptr;
  if (form && g_interfaceManager) g_interfaceManager->SetActiveForm(form);
}

void JieyiMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<JieyiMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const std::string name = e->component->name;
  if (name == "jy2") {
    // A second click replaces the open input box, and the new one starts from the caption now in
    // the field.
    InputDialog::Destroy(m->pendingInput);
    m->pendingInput = InputDialog::Create("请输入个人结义名号", m->nameEdit ? m->nameEdit->Caption() : "", 0);
    return;
  }
  if (name == "start") {
    const char* text = m->nameEdit ? m->nameEdit->Caption() : "";
    MapObj_Player* hero = TitleHero();
    const int shown = hero && hero->m_pairShown ? 1 : 0;
    const char* own = hero ? hero->m_pairSecond : "";
    const int chosen = m->choice ? m->choice->selected : 0;
    const bool textChanged = std::strcmp(text, own) != 0;
    // An empty text or an unchanged form sends nothing and just closes.
    if (*text && (chosen != shown || textChanged)) {
      // Only a changed text is validated, so the display choice can be switched while keeping the
      // present title. On refusal the form stays open for another try.
      if (textChanged && !IsPersonalTitleValid(text)) {
        m->Refuse();
        return;
      }
      // Byte 0 is the display choice and bytes 1 to 5 hold the text with its terminator; a shorter
      // text is followed by zeros from the initialiser or the copy.
      uint8_t body[6] = {};
      body[0] = chosen == 1 ? 1 : 0;
      SafeCopyString(reinterpret_cast<char*>(body + 1), text, kPersonalTitleBytes + 1);
      hud::Send(65, 102, body, sizeof body);
    }
    CloseForm(m->form);
    return;
  }
  if (name == "close") CloseForm(m->form);
}
