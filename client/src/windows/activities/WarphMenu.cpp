/*
 * Drives two result windows whose forms are looked up by name. The first is a table kept by player
 * id: callers insert, update or delete rows, and each text is cut into cells. The second keeps one
 * score with the rewards looked up for it, and its draw and tip callbacks read those stored values
 * whenever a component is drawn. Create hooks the components with the window object as user
 * pointer, so Destroy has to unhook them before the object is deleted.
 */
#include "client/src/windows/activities/WarphMenu.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/SmallTables.h"
#include "client/src/map/map.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/WarCommon.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "platform/sys/clock.h"

WarphMenu* WarphMenu::s_instance = nullptr;
WarjiangliMenu* WarjiangliMenu::s_instance = nullptr;

namespace {
// The order is the cell order: part i of an inserted text lands under name i, so moving a name
// here moves its column.
constexpr const char* kColumnNames[WarphMenu::kColumns] = {"name", "country", "lvl", "job", "kill",
                                                           "dead", "exploit", "force", "result"};
}

// An object comes back even when the form or a row is missing. The list then stays null, and
// InsertPlayer answers -1 and DeletePlayer 0.
WarphMenu* WarphMenu::Create() {
  auto* w = new WarphMenu();
  s_instance = w;
  w->form = war::FindForm("warph");
  if (!w->form) return w;
  if (Component* c = war::Find(w->form, "close")) c->SetEventCallback(OnClose, w);
  Component* rows[kRows] = {};
  for (int d = 1; d <= kRows; ++d) rows[d - 1] = war::Findf(w->form, "p%d", d);
  // The list is built only when all twelve row components exist; "close" is already hooked by then
  // and works without it.
  for (Component* c : rows)
    if (!c) return w;
  Component* columns[kColumns] = {};
  for (int i = 0; i < kColumns; ++i) columns[i] = war::Find(w->form, kColumnNames[i]);
  w->list = new ListBox(kRows, rows, w);
  w->list->SetColumns(kColumns, columns);
  w->list->centreText = 1;
  w->bar = CreateScrollBar(w->form, "up", "down", "bar", "barbak", true, 0, 0);
  if (w->bar) w->list->SetScrollBar(w->bar);
  return w;
}

// The instance pointer and the "close" hook are cleared only if they still belong to this window,
// so a newer window that took them over keeps them.
void WarphMenu::Destroy(WarphMenu* w) {
  if (!w) return;
  if (s_instance == w) s_instance = nullptr;
  if (Component* c = war::Find(w->form, "close"); c && c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
  if (w->form) w->form->Close(true);
  delete w->list;
  if (w->bar) w->bar->Free();
  delete w;
}

void WarphMenu::Open() {
  if (form) form->Open(false);
}

void WarphMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<WarphMenu*>(user);
  if (w->form) w->form->Close(true);
}

// The id is the key: a known id has its row rewritten in place, an unknown one gets a new row.
// "Ann_Wei_30" fills name, country and lvl; on a known row the other six cells keep their former
// text. The split works on a copy, so the caller's text stays untouched.
int WarphMenu::InsertPlayer(int id, const char* text, int r, int g, int b) {
  if (!list || !text) return -1;
  std::vector<char> copy(text, text + std::strlen(text) + 1);
  char* parts[32] = {};
  const int n = SplitString(copy.data(), '_', parts, 32);
  if (n <= 0) return -1;
  int row = -1;
  for (int i = 0; i < list->RowCount(); ++i)
    if (list->GetRowData(i) == static_cast<uint32_t>(id)) {
      row = i;
      break;
    }
  // A text split into more parts than the columns drops the rest.
  if (row < 0) {
    row = list->AddRow(parts[0]);
    list->SetRowData(row, static_cast<uint32_t>(id));
    for (int i = 1; i < n && i < kColumns; ++i) list->SetCell(row, i, parts[i]);
  } else {
    for (int i = 0; i < n && i < kColumns; ++i) list->SetCell(row, i, parts[i]);
  }
  // The colour is set for updated rows too, so the last insert decides it; without g_pixelOps it
  // is 0.
  list->SetRowColor(row, g_pixelOps ? MakeColor(r, g, b) : 0);
  // The loop runs to n and not to kColumns, because parts past the ninth never reached a cell but
  // still have to be freed.
  for (int i = 0; i < n; ++i) MemFree(parts[i]);
  return row;
}

int WarphMenu::DeletePlayer(int id) {
  if (!list) return 0;
  if (id == -1) {
    list->Clear();
    return 1;
  }
  for (int i = 0; i < list->RowCount(); ++i)
    if (list->GetRowData(i) == static_cast<uint32_t>(id)) {
      // Stopping at the first match is enough, since InsertPlayer never adds a second row for an
      // id. It also avoids walking on over shifted rows.
      list->RemoveRow(i);
      return 1;
    }
  return 0;
}

// --- the score and its rewards ---

WarjiangliMenu* WarjiangliMenu::Create() {
  auto* w = new WarjiangliMenu();
  s_instance = w;
  w->rewardForm = war::FindForm("warjiangli");
  w->noticeForm = war::FindForm("wargaoshi");
  for (const char* name : {"jiangli1", "jiangli2", "jifen1", "jifen2"})
    if (Component* c = war::Find(w->rewardForm, name)) {
      c->SetDrawCallback(DrawReward, w);
      // All four names start with "ji"; the third letter, 'a' against 'f', separates the two
      // reward icons from the two numbers, which get no tip.
      if (name[1] == 'i' && name[2] == 'a') c->SetTipCallback(RewardTip, w);
    }
  if (Component* c = war::Find(w->rewardForm, "close")) c->SetEventCallback(OnClose, w);
  if (Component* c = war::Find(w->noticeForm, "close")) c->SetEventCallback(OnClose, w);
  return w;
}

// Sweeps every component of both forms, but removes only hooks whose user is this window.
void WarjiangliMenu::Destroy(WarjiangliMenu* w) {
  if (!w) return;
  if (s_instance == w) s_instance = nullptr;
  for (Form* f : {w->rewardForm, w->noticeForm}) {
    for (int i = 0; f && i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      if (c->tipUser == w) c->SetTipCallback(nullptr, nullptr);
    }
  }
  delete w;
}

// The rewards are looked up once here and not at each draw. A negative score clears only the flag;
// the old numbers stay until the next score overwrites them. Without the award table both items
// and the threshold are 0.
void WarjiangliMenu::SetScore(int n) {
  WarjiangliMenu* w = s_instance;
  if (!w) return;
  if (n < 0) {
    w->hasScore = false;
    if (w->rewardForm) w->rewardForm->Close(true);
    return;
  }
  WarAwardConfig* table = WarAwardConfig::Instance();
  w->hasScore = true;
  w->score = n;
  w->rewardItem = table ? table->AwardFor(n) : 0;
  int threshold = 0;
  w->nextRewardItem = table ? table->NextAward(n, &threshold) : 0;
  w->nextThreshold = threshold;
}

void WarjiangliMenu::Open() {
  if (hasScore) {
    if (rewardForm) rewardForm->Open(false);
    return;
  }
  const plat::LocalTime now = plat::LocalNow();
  const Map* map = g_character ? g_character->map : nullptr;
  // Both hours are inclusive, so the message covers 20:00 to 21:59.
  if (now.dayOfWeek == 6 && now.hour >= 20 && now.hour <= 21 && map && map->m_id == 68) {
    ChatSystem::ShowSystemMessage("你不在PK区域或积分界面重置中，请耐心等候", 5, 0);
    return;
  }
  if (noticeForm) noticeForm->Open(false);
}

void WarjiangliMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  // A button's click carries no form: the score window and its notice
  // share one place and close together.
  auto* w = static_cast<WarjiangliMenu*>(user);
  for (Form* f : {w->rewardForm, w->noticeForm})
    if (f) f->Close(true);
}

// One callback serves all four components and tells them apart by name. Captions are set at draw
// time, so SetScore need not touch the form. Item 0 means no reward and draws nothing.
void WarjiangliMenu::DrawReward(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<WarjiangliMenu*>(user);
  const char* name = c->name ? c->name : "";
  if (std::strcmp(name, "jifen1") == 0) {
    c->SetCaptionF(1, "%d", w->score);
  } else if (std::strcmp(name, "jifen2") == 0) {
    c->SetCaptionF(1, "%d", w->nextThreshold);
  } else {
    const int item = std::strcmp(name, "jiangli1") == 0 ? w->rewardItem : w->nextRewardItem;
    if (item != 0 && g_itemTemplates)
      g_itemTemplates->DrawIcon(static_cast<uint16_t>(item), formX + c->x, formY + c->y, 256, c->width, c->height, false,
                                false, false);
  }
}

bool WarjiangliMenu::RewardTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<WarjiangliMenu*>(user);
  const int item = c->name && std::strcmp(c->name, "jiangli1") == 0 ? w->rewardItem : w->nextRewardItem;
  if (item != 0 && g_itemTemplates) g_itemTemplates->DrawTip(static_cast<uint16_t>(item), rightX, topY, 0, 0, 0, nullptr);
  return false;
}
