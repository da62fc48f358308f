/*
 * Fills a list box with the players from a server payload and sends a relation request for the row
 * the user confirms. The static calls without a window argument pass the main menu's window, which
 * may be null, to the overloads that do the work. Fill replaces the rows but does not open the
 * form, and Close empties them, so a reopened window stays blank until Fill runs again.
 */
#include "client/src/windows/social/LoveMenu.h"

#include <cstdio>
#include <string>

#include "client/src/player/CharacterPayload.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/social/FriendForm.h"

namespace {

const char* const kLoveJobNames[6] = {"无职业", "将", "侠", "道", "药", "弓"};

LoveMenu* LoveWindow() { return g_mainMenu ? g_mainMenu->loveMenu : nullptr; }

}  // namespace

LoveMenu* LoveMenu::Create() {
  auto* m = new LoveMenu();
  m->form = hud::FindForm("love");
  Component* rows[kRows] = {};
  Component* columns[4] = {};
  char name[16];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(name, sizeof name, "p%d", i + 1);
    rows[i] = hud::FindComponent(m->form, name);
  }
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "x%d", i + 1);
    columns[i] = hud::FindComponent(m->form, name);
  }
  // The box gets its twelve row components "p1" to "p12" and four columns "x1" to "x4"; Fill
  // writes level, name, job and sex into columns 0 to 3.
  m->list = new ListBox(kRows, rows, m);
  m->list->SetColumns(4, columns);
  m->list->selectionSprite.Load("MB_JIAZU_SHENQING.spr", false);
  if (m->form) {
    m->scroll = CreateScrollBar(m->form, "up", "down", "bar", "area", true, 0, 0);
    m->list->SetScrollBar(m->scroll);
  }
  for (const char* b : {"ok", "close"})
    if (Component* c = hud::FindComponent(m->form, b)) c->SetEventCallback(&OnEvent, m);
  return m;
}

// Close comes first because it still clears the list box, which is deleted right after.
void LoveMenu::Destroy(LoveMenu* m) {
  if (!m) return;
  Close(m);
  delete m->list;
  if (m->scroll) m->scroll->Free();  // frees itself
  delete m;
}

void LoveMenu::SetCandidates(const uint8_t* payload, size_t size) { Fill(LoveWindow(), payload, size); }
void LoveMenu::Open() { Open(LoveWindow()); }

void LoveMenu::Fill(LoveMenu* m, const uint8_t* payload, size_t size) {
  if (!m || !m->list) return;
  m->list->Clear();
  CharacterPayload p;
  p.bytes = payload;
  p.size = payload ? size : 0;
  // Only the entries the payload holds whole are read.
  size_t count = p.U32(0), present = p.Left(4) / kEntrySize;
  if (count > present) count = present;
  for (size_t i = 0; i < count; ++i) {
    size_t at = 4 + i * kEntrySize;
    char level[8];
    std::snprintf(level, sizeof level, "%d", p.U8(at));
    int row = m->list->AddRow(level);
    // An entry holds level, job and sex in one byte each, then the name from offset 3. The limit
    // of 19 keeps the text inside the 23-byte entry.
    m->list->SetCell(row, 1, p.Text(at + 3, 19).c_str());
    uint8_t job = p.U8(at + 1);
    // Job values from 6 up have no name in the table and leave the cell blank.
    m->list->SetCell(row, 2, job < 6 ? kLoveJobNames[job] : "");
    m->list->SetCell(row, 3, p.U8(at + 2) ? "男" : "女");
  }
  if (count) m->list->Select(0);
}

void LoveMenu::Open(LoveMenu* m) {
  if (m && m->form) m->form->Open(false);
}

void LoveMenu::Close(LoveMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  if (m->list) m->list->Clear();
}

void LoveMenu::Toggle(LoveMenu* m) {
  if (!m || !m->form) return;
  if (m->form->open)
    Close(m);
  else
    Open(m);
}

void LoveMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<LoveMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  std::string name = e->component->name;
  if (name == "close") {
    Close(m);
    return;
  }
  int row = m->list->GetSelected();
  if (row < 0 || row >= m->list->RowCount()) {
    ChatSystem::ShowSystemMessage("请选择一个对象", 5, 0);
    return;
  }
  // The name is read before the row is removed; afterwards the same index would belong to the next
  // player.
  FriendForm::SendAddRelation(0, m->list->GetCell(row, 1));
  m->list->RemoveRow(row);
  // The server has not answered yet: say that it was asked.
  ChatSystem::ShowSystemMessage("已发送请求,等待对方确认", 4, 0);
  // Selects the row that moved up, or the new last one. Removing row 2 of three selects row 1;
  // removing the only row passes -1.
  m->list->Select(row < m->list->RowCount() ? row : m->list->RowCount() - 1);
}
