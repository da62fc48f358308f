/*
 * Handles the team's loot rules and the rolls for dropped items, both carried by packets of main
 * type 71. OnPacket passes rule changes to the LootSettingPanel and turns roll offers into entries
 * of LootRollMenu's requests, which start their time limit on arrival. The first three requests
 * fill the rows of the form; a click goes through OnRowButton to Answer, which marks the request,
 * and the next Update removes it and lets BindRows move the others up. Rows refer to requests by
 * index, so a change to the list must set dirty or call BindRows.
 */
#include "client/src/windows/chat/TeamLoot.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

namespace {

// Create sets these and Destroy clears them; OnPacket reaches the settings panel through the
// first, which may be null.
LootSettingPanel* g_lootPanel = nullptr;
LootRollMenu* g_lootMenu = nullptr;
// Kept outside the panel, so it holds whichever panel exists. While false, options can be looked
// at but not changed.
bool g_editable = false;

const char* const kQualityNames[10] = {"白色", "黄色", "绿色", "蓝色", "紫色", "灰色", "黑色", "橙色", "红色", "青色"};
// Indexed by group number minus 1. ShowGroup adds "up3" and "down3" to the first group, whose four
// places are taken by the colours.
const char* const kGroups[3][4] = {{"color1", "color2", "color3", "color4"},
                                   {"freedom", "onebyone", "up4", "down4"},
                                   {"appoint", "require", "up5", "down5"}};

Component* Comp(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
void Show(Form* f, const char* name, bool on) {
  if (Component* c = Comp(f, name)) c->SetVisible(on);
}
std::string Name(const char* format, int n) {
  char b[32];
  std::snprintf(b, sizeof b, format, n);
  return b;
}

// The group and value of an option component; false for other components.
bool OptionOf(const char* name, int* group, int* value) {
  int n = 0;
  if (std::sscanf(name, "color%d", &n) == 1 && n >= 1 && n <= 4) return *group = 1, *value = n, true;
  if (!std::strcmp(name, "freedom")) return *group = 2, *value = 0, true;
  if (!std::strcmp(name, "onebyone")) return *group = 2, *value = 1, true;
  // The values run against the order of the names here: "appoint" is 1 and "require" 0, matching
  // sub type 22, where 0 means assignment by the team and other values by the leader.
  if (!std::strcmp(name, "appoint")) return *group = 3, *value = 1, true;
  if (!std::strcmp(name, "require")) return *group = 3, *value = 0, true;
  return false;
}

void ShowGroup(Form* f, int group, bool on) {
  for (const char* n : kGroups[group - 1]) Show(f, n, on);
  if (group == 1) Show(f, "up3", on), Show(f, "down3", on);
}

void PanelClick(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<LootSettingPanel*>(user)->OnClick(e->component);
}

void TickDraw(Component* c, int fx, int fy, int, void* user) {
  auto* p = static_cast<LootSettingPanel*>(user);
  int group = 0, value = 0;
  // The arrow parts of a group have this callback too, and drop out here because they are no
  // options.
  if (!c->name || !OptionOf(c->name, &group, &value)) return;
  int current = group == 1 ? p->quality : group == 2 ? p->pickup : p->assign;
  if (value != current) return;
  static Sprite* tick = nullptr;
  // Loaded at the first tick drawn and then kept; after a failed load the next draw tries again.
  if (!tick) tick = LoadSprite("BT_GAMESYS_GOU.spr", false);
  if (tick && tick->frameCount > 0) DrawSpriteFrame(tick, 0, fx + c->x, fy + c->y, 256, 0);
}

// The name colour of an item quality.
void QualityRgb(int q, int* r, int* g, int* b) {
  static const int kColours[10][3] = {{255, 255, 255}, {255, 126, 0}, {0, 255, 95}, {0, 208, 255}, {255, 0, 160},
                                      {128, 128, 120}, {255, 255, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 255}};
  // A quality outside 0..9 gets the white of entry 0.
  const int* c = kColours[q >= 0 && q < 10 ? q : 0];
  *r = c[0], *g = c[1], *b = c[2];
}

void RowClick(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<LootRollMenu*>(user)->OnRowButton(e->component);
}

void AssignClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  int n = 0;
  // The components count from 1, the entries of assignIds from 0.
  if (std::sscanf(e->component->name, "list%d", &n) == 1) static_cast<LootRollMenu*>(user)->OnAssignEntry(n - 1);
}

void IconDraw(Component* c, int fx, int fy, int, void* user) {
  auto* m = static_cast<LootRollMenu*>(user);
  int row = 0;
  if (!c->name || std::sscanf(c->name, "icon%d", &row) != 1 || row < 1 || row > 3) return;
  int i = row - 1;
  // Row n shows requests[n - 1]; a row without a request draws nothing.
  if (static_cast<size_t>(i) >= m->requests.size() || !g_itemTemplates) return;
  g_itemTemplates->DrawIcon(static_cast<uint16_t>(m->requests[static_cast<size_t>(i)].itemId), fx + c->x, fy + c->y, 256, c->width, c->height, false, false, false);
}

// "icon%d" and "name%d": the requested item's tooltip at the mouse.
bool ItemTip(Component* c, int x, int y, int, void* user) {
  auto* m = static_cast<LootRollMenu*>(user);
  int row = 0;
  if (!c->name || (std::sscanf(c->name, "icon%d", &row) != 1 && std::sscanf(c->name, "name%d", &row) != 1)) return false;
  if (row < 1 || row > 3 || static_cast<size_t>(row) > m->requests.size() || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(m->requests[static_cast<size_t>(row - 1)].itemId), x, y, 0, 0, 0,
                           nullptr);
  return true;
}

// The body of an answer is the request id followed by the value, four bytes each. What the value
// means depends on sub and is chosen in Answer.
void SendAnswer(uint8_t sub, uint32_t requestId, uint32_t value) {
  uint8_t body[8];
  PutU32(body, requestId), PutU32(body + 4, value);
  hud::Send(71, sub, body, 8);
}

}  // namespace

// ---- settings panel

LootSettingPanel* LootSettingPanel::Create(Form* form) {
  auto* p = new LootSettingPanel();
  p->form = form;
  g_lootPanel = p;
  for (const char* n : {"line", "above", "under"})
    if (Component* c = Comp(form, n)) c->SetEventCallback(PanelClick, p);
  for (const auto& g : kGroups)
    for (const char* n : g)
      if (Component* c = Comp(form, n)) c->SetEventCallback(PanelClick, p), c->SetDrawCallback(TickDraw, p);
  SetVisible(p, false);
  return p;
}

void LootSettingPanel::Destroy(LootSettingPanel* p) {
  // Destroying an older panel leaves a newer one registered.
  if (g_lootPanel == p) g_lootPanel = nullptr;
  delete p;
}

LootSettingPanel* LootSettingPanel::Instance() { return g_lootPanel; }

void LootSettingPanel::SetVisible(LootSettingPanel* p, bool show) {
  if (!p) return;
  for (const char* n : {"line", "above", "under", "up2", "down2"}) Show(p->form, n, show);
  // The option groups are hidden in both cases: showing the panel brings up just the three
  // buttons, and a click on one opens its group.
  for (int g = 1; g <= 3; ++g) ShowGroup(p->form, g, false);
  p->open = 0;
  p->shown = show;
}

// A negative argument leaves that setting alone, so a packet about one rule can pass -1 for the
// other two.
void LootSettingPanel::SetValues(LootSettingPanel* p, int q, int pick, int as) {
  if (!p) return;
  if (q >= 0) p->quality = q;
  if (pick >= 0) p->pickup = pick;
  if (as >= 0) p->assign = as;
}

void LootSettingPanel::SetEditable(bool editable) { g_editable = editable; }

void LootSettingPanel::OnClick(Component* c) {
  if (!c || !c->name) return;
  const char* buttons[3] = {"line", "above", "under"};
  for (int g = 1; g <= 3; ++g) {
    if (std::strcmp(c->name, buttons[g - 1]) != 0) continue;
    // A click on the button of the open group closes it; any other button opens its own group and
    // the loop hides the rest.
    int target = open == g ? 0 : g;
    for (int k = 1; k <= 3; ++k) ShowGroup(form, k, k == target);
    open = target;
    return;
  }
  int group = 0, value = 0;
  if (!OptionOf(c->name, &group, &value) || !g_editable) return;
  uint8_t b = static_cast<uint8_t>(value);
  // Groups 1 to 3 go out as sub types 16 to 18. The panel takes the new value at once, without
  // waiting for a reply; a later rule packet overwrites it.
  hud::Send(71, static_cast<uint8_t>(15 + group), &b, 1);
  ShowGroup(form, group, false);
  open = 0;
  (group == 1 ? quality : group == 2 ? pickup : assign) = value;
}

// ---- loot rolls

LootRollMenu* LootRollMenu::Instance() { return g_lootMenu; }

LootRollMenu* LootRollMenu::Create() {
  auto* m = new LootRollMenu();
  g_lootMenu = m;
  m->form = hud::FindForm("assign");
  m->assignForm = hud::FindForm("assignlistbox");
  if (Form* f = m->form) {
    for (int r = 1; r <= 3; ++r) {
      for (const char* fmt : {"giveup%d", "masterassign%d", "want%d", "need%d"})
        if (Component* c = Comp(f, Name(fmt, r).c_str())) c->SetEventCallback(RowClick, m);
      if (Component* c = Comp(f, Name("icon%d", r).c_str())) c->SetDrawCallback(IconDraw, m), c->SetTipCallback(ItemTip, m);
      if (Component* c = Comp(f, Name("name%d", r).c_str())) c->SetTipCallback(ItemTip, m);
      m->bars[r - 1] = CreateProgressBar(f, Name("bar%d", r).c_str(), MakeColor(0, 255, 0), false);
      // The bar is tied to barMax and to this row's remaining time, which Update refreshes. Both
      // are members of the menu, so Destroy frees the bars before the menu itself.
      if (m->bars[r - 1]) m->bars[r - 1]->Bind(&m->barMax, &m->remaining[r - 1]), m->bars[r - 1]->text = 0;
    }
    f->Open(false);
  }
  if (Form* a = m->assignForm) {
    a->Open(false);
    // The name entries stay hidden until OpenAssignList fills them.
    for (int n = 1; n <= 6; ++n)
      if (Component* c = Comp(a, Name("list%d", n).c_str())) c->SetEventCallback(AssignClick, m), c->SetVisible(false);
  }
  // With no requests yet this hides the three rows.
  m->BindRows();
  return m;
}

void LootRollMenu::Destroy(LootRollMenu* m) {
  if (!m) return;
  for (ProgressBar* b : m->bars)
    if (b) b->Free();
  if (m->form) m->form->Close(true);
  if (m->assignForm) m->assignForm->Close(true);
  if (g_lootMenu == m) g_lootMenu = nullptr;
  delete m;
}

void LootRollMenu::ClearAll() {
  requests.clear();
  BindRows();
}

// Slot 0 gives up, 1 is "want" or a chosen member, 2 is "need". Kind 0 answers with a member id,
// or 0 for giving up; kind 1 accepts only slot 0 and sends nothing. A slot that does not fit kinds
// 0 and 1 returns before the request is marked, so it stays open.
void LootRollMenu::Answer(LootRequest& r, int slot, uint32_t memberId) {
  if (r.kind == 0) {
    if (slot == 0) SendAnswer(25, r.requestId, 0);
    else if (slot == 1) SendAnswer(25, r.requestId, memberId);
    else return;
  } else if (r.kind == 2) {
    // The choice is sent shifted by one: giving up becomes 0xFFFFFFFF, "want" 0 and "need" 1.
    SendAnswer(26, r.requestId, static_cast<uint32_t>(slot - 1));
  } else if (slot != 0) {
    return;
  }
  r.answered = 1;
}

// Lays the first three requests onto the rows; further ones wait until a row becomes free. Run
// again after each change of the list, it shows a row's full set of parts first and then hides
// those that its kind does not use.
void LootRollMenu::BindRows() {
  for (int r = 0; r < 3; ++r) {
    Form* f = form;
    bool on = static_cast<size_t>(r) < requests.size();
    int n = r + 1;
    for (const char* fmt : {"db%d", "icon%d", "name%d", "giveup%d", "masterassign%d", "want%d", "need%d", "bar%d"})
      Show(f, Name(fmt, n).c_str(), on);
    if (!on) continue;
    LootRequest& q = requests[static_cast<size_t>(r)];
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(q.itemId));
    if (Component* c = Comp(f, Name("name%d", n).c_str())) {
      c->SetCaption(t && t->Name ? t->Name : "", 1);
      // This r is the red part and hides the row index, so the code below names its components
      // through n.
      int r = 255, g = 255, b = 255;
      if (t) QualityRgb(t->ItemColor, &r, &g, &b);
      c->SetCaptionColor(r, g, b);
    }
    // Kind 0 keeps "giveup" and "masterassign", kind 1 keeps "giveup" alone, and kind 2 keeps
    // "giveup", "want" and "need".
    if (q.kind == 0) Show(f, Name("want%d", n).c_str(), false), Show(f, Name("need%d", n).c_str(), false);
    if (q.kind == 1)
      for (const char* fmt : {"want%d", "need%d", "masterassign%d"}) Show(f, Name(fmt, n).c_str(), false);
    if (q.kind == 2) Show(f, Name("masterassign%d", n).c_str(), false);
    // With automatic team loot a roll is answered as "want" as soon as it gets a row. Answer only
    // marks it and leaves the list alone, so q stays valid; the next Update removes it and the
    // following request moves up.
    if (q.kind == 2 && !q.answered && ActionMode::Instance() && ActionMode::Instance()->IsTeamLootAuto()) Answer(q, 1);
  }
  assignIds.clear();
  // The rows may have moved, so an open name list is dropped; its stored row could now mean
  // another item.
  assignOwner = -1;
  if (assignForm)
    for (int e = 1; e <= 6; ++e) Show(assignForm, Name("list%d", e).c_str(), false);
  dirty = false;
}

void LootRollMenu::Update(int, int) {
  uint32_t now = plat::TimeGetTime();
  // Going backwards lets erase close the gap without skipping an entry that is still to be
  // checked.
  for (size_t i = requests.size(); i-- > 0;) {
    LootRequest& r = requests[i];
    uint32_t e = now - r.start;
    // The cap keeps the remaining time computed below from running under zero.
    r.elapsed = e > kTimeLimitMs ? kTimeLimitMs : e;
    // A request that runs out of time is dropped without an answer being sent.
    if (r.answered || r.elapsed >= kTimeLimitMs) {
      requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(i));
      dirty = true;
    }
  }
  if (dirty) BindRows();
  for (int r = 0; r < 3; ++r)
    remaining[r] = static_cast<size_t>(r) < requests.size() ? kTimeLimitMs - requests[static_cast<size_t>(r)].elapsed : 0;
}

void LootRollMenu::OnRowButton(Component* c) {
  if (!c || !c->name) return;
  int row = 0;
  char kind[16] = {};
  // Splits a name such as "want2" into "want" and 2. The limit of 15 letters leaves room for the
  // final zero in kind.
  if (std::sscanf(c->name, "%15[a-z]%d", kind, &row) != 2 || row < 1 || row > 3) return;
  if (static_cast<size_t>(row) > requests.size()) return;
  LootRequest& q = requests[static_cast<size_t>(row - 1)];
  if (q.answered) return;  // its row goes with the next frame
  std::string k = kind;
  if (k == "giveup") {
    Answer(q, 0);
    // Giving up clears the row at once instead of waiting for the next Update.
    for (const char* fmt : {"db%d", "icon%d", "name%d", "giveup%d", "masterassign%d", "want%d", "need%d", "bar%d"})
      Show(form, Name(fmt, row).c_str(), false);
  } else if (k == "want" && q.kind == 2) {
    Answer(q, 1);
  } else if (k == "need" && q.kind == 2) {
    Answer(q, 2);
  } else if (k == "masterassign") {
    // Whether the request can be assigned at all is checked in OpenAssignList.
    OpenAssignList(row - 1);
  }
}

void LootRollMenu::OpenAssignList(int row) {
  assignIds.clear();
  if (assignForm)
    for (int e = 1; e <= 6; ++e) Show(assignForm, Name("list%d", e).c_str(), false);
  assignOwner = row;
  Component* db = Comp(form, Name("db%d", row + 1).c_str());
  // The list opens against the right side of the row's "db" component.
  if (assignForm && form && db) assignForm->SetPosition(form->x + db->x + db->width, form->y + db->y);
  if (static_cast<size_t>(row) >= requests.size()) return;
  const LootRequest& q = requests[static_cast<size_t>(row)];
  Map* map = g_character ? g_character->map : nullptr;
  MapObj_Player* hero = g_character ? g_character->hero : nullptr;
  // Candidates come only with kind 0, and the distance check needs the hero; otherwise the list
  // stays empty.
  if (q.kind != 0 || !map || !hero) return;
  for (uint32_t id : q.candidates) {
    if (assignIds.size() >= 6) break;
    auto* o = static_cast<MapObj_Player*>(map->FindObject(1, id));
    // A candidate who is not found on the current map is left out.
    if (!o) continue;
    int64_t dx = o->m_x - hero->m_x, dy = o->m_y - hero->m_y;
    // Only members nearer than 800 units are offered, compared as squares to avoid a root: 600 by
    // 500 gives 610000 and passes, while 800 by 0 is already too far.
    if (dx * dx + dy * dy >= 640000) continue;
    // Added before the component is looked up, so the new size is the entry's number and "list1"
    // belongs to assignIds[0].
    assignIds.push_back(id);
    if (Component* c = Comp(assignForm, Name("list%d", static_cast<int>(assignIds.size())).c_str())) {
      c->SetCaption(o->m_name ? o->m_name : "", 0);
      c->SetVisible(true);
    }
  }
}

void LootRollMenu::OnAssignEntry(int entry) {
  if (assignOwner >= 0 && static_cast<size_t>(assignOwner) < requests.size() && entry >= 0 &&
      static_cast<size_t>(entry) < assignIds.size()) {
    LootRequest& q = requests[static_cast<size_t>(assignOwner)];
    // The request may have been answered while the list was open; it is not answered twice.
    if (q.kind == 0 && !q.answered) Answer(q, 1, assignIds[static_cast<size_t>(entry)]);
  }
  // The list closes on any click on an entry, whether or not an answer was sent.
  if (assignForm)
    for (int e = 1; e <= 6; ++e) Show(assignForm, Name("list%d", e).c_str(), false);
  assignIds.clear();
}

// Returns true for any frame of main type 71, even with a sub type not handled here, and false for
// others so that the caller can tell them apart.
bool LootRollMenu::OnPacket(const uint8_t* frame) {
  if (FrameMain(frame) != 71) return false;
  CharacterPayload p = CharacterPayload::Of(frame, FrameSize(frame));
  uint32_t now = plat::TimeGetTime();
  auto add = [&](uint8_t kind) {
    LootRequest r;
    r.requestId = p.U32(0), r.itemId = p.U32(4), r.kind = kind, r.start = now;
    if (kind == 0) {
      uint32_t count = p.U8(8);
      uint32_t present = static_cast<uint32_t>(p.Left(9) / 4);
      // The announced count is cut to the ids that are really there: with 14 bytes left after the
      // count byte, at most 3 ids are read.
      if (count > present) count = present;
      for (uint32_t i = 0; i < count; ++i) r.candidates.push_back(p.U32(9 + 4 * i));
    }
    requests.push_back(r);
    // The rows are not touched here; the next Update sees the mark and binds them.
    dirty = true;
  };
  switch (FrameSub(frame)) {
    case 19: {
      static const char* const kErrors[4] = {"您不是队长，没有权限进行设置。", "错误的分配类型。", "物品不在本地图。",
                                             "玩家不在本地图。"};
      uint8_t code = p.U8(0);
      // The code indexes kErrors, so values above 3 show nothing.
      if (code < 4) ChatSystem::ShowSystemMessage("%s", 5, 0, kErrors[code]);
      break;
    }
    case 20: {
      uint8_t q = p.U8(0);
      if (q < 10) ChatSystem::ShowSystemMessage("当前队伍的高级物品定义为: %s及以上", 1, 0, kQualityNames[q]);
      LootSettingPanel::SetValues(g_lootPanel, q, -1, -1);
      break;
    }
    case 21:
      ChatSystem::ShowSystemMessage("当前队伍的普通物品拾取方式为: %s", 1, 0, p.U8(0) == 0 ? "自由拾取" : "轮流拾取");
      LootSettingPanel::SetValues(g_lootPanel, -1, p.U8(0), -1);
      break;
    case 22:
      ChatSystem::ShowSystemMessage("当前队伍的高级物品分配方式为: %s", 1, 0, p.U8(0) == 0 ? "队伍分配" : "队长分配");
      LootSettingPanel::SetValues(g_lootPanel, -1, -1, p.U8(0));
      break;
    // Sub types 23, 24 and 29 differ only in the kind they give the request: 0, 2 and 1.
    case 23: add(0); break;
    case 24: add(2); break;
    case 27: {
      const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(p.U32(0)));
      // No message is shown for an item without a template.
      if (!t) break;
      int32_t roll = p.I32(4);
      std::string who = p.Text(8, p.size);
      const char* item = t->Name ? t->Name : "";
      // A negative roll means the player gave up. Otherwise the number also tells the choice: 101
      // and up is shown as need, 0 to 100 as greed.
      if (roll < 0)
        ChatSystem::ShowSystemMessage("%s放弃了%s。", 1, 0, who.c_str(), item);
      else
        ChatSystem::ShowSystemMessage("%s选择了%s(%s)，骰子数为%d。", 1, 0, who.c_str(), item, roll > 100 ? "需求" : "贪婪",
                                      roll);
      break;
    }
    case 28: {
      const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(p.U32(0)));
      if (t) ChatSystem::ShowSystemMessage("%s获得了%s。", 1, 0, p.Text(4, p.size).c_str(), t->Name ? t->Name : "");
      break;
    }
    case 29: add(1); break;
    default: break;
  }
  return true;
}
