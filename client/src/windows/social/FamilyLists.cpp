// The family join windows (the families to apply to, the applicants) and
// the family relations window (alliances and enemies).
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Primitives.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/SocialTables.h"

namespace {

// Each Create sets its pointer, and the matching Destroy clears it only if it still names the same
// window. A new window made before the old one is destroyed thus keeps its pointer. The static
// functions below go through these pointers and do nothing while they are null.
JoinfamilyMenu* g_join = nullptr;
FamilyJoinListMenu* g_applicants = nullptr;
FamilyListMenu* g_relations = nullptr;

uint32_t FamilyListOwnId() { return g_character ? g_character->id : 0; }
ClientHome* Family() { return g_character ? g_character->family : nullptr; }

// Collects the row components p1, p2 and so on and the column components x1, x2 and so on from the
// form. Missing rows are skipped, so the box can have fewer lines than asked for. Without a form
// it returns null and leaves *bar as it was. The caller owns the list box and frees the bar
// separately.
ListBox* BuildList(Form* f, int rows, int columns, ScrollBar** bar) {
  if (!f) return nullptr;
  std::vector<Component*> rowComps, colComps;
  for (int i = 1; i <= rows; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "p%d", i);
    if (Component* c = f->GetComponent(n)) rowComps.push_back(c);
  }
  for (int i = 1; i <= columns; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "x%d", i);
    if (Component* c = f->GetComponent(n)) colComps.push_back(c);
  }
  auto* list = new ListBox(static_cast<int>(rowComps.size()), rowComps.data(), nullptr);
  // Columns are set only if the form has them all, because a gap would shift the later cells into
  // the wrong column.
  if (static_cast<int>(colComps.size()) == columns) list->SetColumns(columns, colComps.data());
  *bar = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
  if (*bar) list->SetScrollBar(*bar);
  list->selectionSprite.Load("MB_JIAZU_SHENQING.spr", false);
  return list;
}

// Packs the values as consecutive 32-bit words and sends just the bytes used: two values make a
// body of 8. The buffer holds 16 bytes, so a call may pass at most four values; the calls here
// pass up to three.
void FamilyListsSend113(uint8_t sub, std::initializer_list<uint32_t> values) {
  uint8_t body[16] = {};
  size_t n = 0;
  for (uint32_t v : values) PutU32(body + 4 * n++, v);
  hud::Send(113, sub, body, static_cast<uint16_t>(4 * n));
}

// The user pointer has to be the window that registered the callback, as Create does, or the cast
// is wrong. The two handlers below follow the same rule.
void JoinEvent(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<JoinfamilyMenu*>(user)->OnButton(e->component);
}
void ApplicantEvent(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<FamilyJoinListMenu*>(user)->OnButton(e->component);
}
void RelationEvent(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<FamilyListMenu*>(user)->OnClick(e->component);
}

void RelationRowDraw(Component* c, int fx, int fy, int, void* user) {
  auto* m = static_cast<FamilyListMenu*>(user);
  int n = 0;
  // The row number comes from the component's name, so one callback serves all rows. With first at
  // 5, "friend3" shows entry 3 - 1 + 5 = 7. A row past the end returns before its caption is
  // touched, which is why Refresh blanks the rows.
  if (!c->name || std::sscanf(c->name, "friend%d", &n) != 1) return;
  int index = n - 1 + m->first;
  const std::vector<FamilyEntry>* list = m->Current();
  if (!list || index < 0 || index >= static_cast<int>(list->size())) return;
  // The selection is an index into the list and not a row, so the highlight scrolls along with its
  // entry.
  if (index == m->selected) FillRectAlpha(fx + c->x, fy + c->y, c->width, c->height, 0xFFFF, 100);
  c->SetCaption((*list)[static_cast<size_t>(index)].name, 0);
}

}  // namespace

// ---- the families to apply to

JoinfamilyMenu* JoinfamilyMenu::Create() {
  auto* m = new JoinfamilyMenu();
  g_join = m;
  m->form = hud::FindForm("joinfamily");
  // Without the form the list stays null, but the window object still exists; the other methods
  // test for both.
  m->list = BuildList(m->form, 12, 5, &m->bar);
  for (const char* n : {"ok", "cancel", "close"})
    if (Component* c = m->form ? m->form->GetComponent(n) : nullptr) c->SetEventCallback(JoinEvent, m);
  return m;
}

void JoinfamilyMenu::Destroy(JoinfamilyMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  delete m->list;
  if (m->bar) m->bar->Free();
  if (g_join == m) g_join = nullptr;
  delete m;
}

void JoinfamilyMenu::Open() {
  JoinfamilyMenu* m = g_join;
  // An open window returns here, so the request below goes out only when the window really opens.
  // TakeList then fills the rows, one family per call.
  if (!m || !m->form || m->form->open) return;
  m->form->Open(false);
  FamilyListsSend113(54, {FamilyListOwnId()});
}

void JoinfamilyMenu::Close() {
  JoinfamilyMenu* m = g_join;
  if (!m) return;
  if (m->form) m->form->Close(true);
  // Emptied on closing so that the next Open does not start with old families.
  if (m->list) m->list->Clear();
}

void JoinfamilyMenu::Toggle() {
  if (g_join && g_join->form && g_join->form->open)
    Close();
  else
    Open();
}

// Takes one family and looks for its id first, so a repeated record refreshes the existing row
// instead of adding a second one. The offsets read are: id at 0, text at 4, a byte at 52, the
// 32-bit cap at 53, and bytes at 57, 58 and 59.
void JoinfamilyMenu::TakeList(const uint8_t* payload, size_t size) {
  JoinfamilyMenu* m = g_join;
  if (!m || !m->list || !payload) return;
  CharacterPayload p{payload, size};
  uint32_t id = p.U32(0);
  ListBox* l = m->list;
  int row = -1;
  for (int i = 0; i < l->RowCount(); ++i)
    if (l->GetRowData(i) == id) row = i;
  char text[64];
  std::snprintf(text, sizeof text, "%u", id);
  if (row < 0) {
    row = l->AddRow(text);
    l->SetRowData(row, id);
  }
  uint32_t cap = p.U32(53);
  uint8_t count = p.U8(58);
  l->SetCell(row, 1, p.Text(4, 47).c_str());
  l->SetCell(row, 2, std::to_string(p.U8(52)).c_str());
  std::snprintf(text, sizeof text, "%d/%u", p.U8(57), cap);
  l->SetCell(row, 3, text);
  l->SetCell(row, 4, std::to_string(count).c_str());
  // The icon is also the row's state, because OnButton tests it. A nonzero byte 59 wins over the
  // full mark. With a cap of 50, a count of 50 marks the row full and 49 leaves it unmarked.
  l->SetRowIcon(row, p.U8(59) ? "mb_jiazu_choose.spr" : count >= cap ? "mb_jiazu_full.spr" : "");
  l->Select(0);
}

void JoinfamilyMenu::OnButton(Component* c) {
  if (!c || !c->name) return;
  std::string n = c->name;
  int row = list ? list->GetSelected() : -1;
  // A non-empty icon means TakeList marked the row. That blocks "ok" and is what "cancel" asks
  // for. The row test comes first, so neither a missing list nor an empty selection is looked
  // into.
  bool marked = row >= 0 && list->GetRowIcon(row) && *list->GetRowIcon(row);
  if (n == "ok") {
    if (Family()) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "你当前已有家族");
      return;
    }
    if (row < 0) return;
    if (marked) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "不可申请");
      return;
    }
    FamilyListsSend113(51, {FamilyListOwnId(), list->GetRowData(row)});
  } else if (n == "cancel") {
    if (marked) FamilyListsSend113(52, {FamilyListOwnId(), list->GetRowData(row)});
  } else if (n == "close") {
    Close();
  }
}

// ---- the applicants

FamilyJoinListMenu* FamilyJoinListMenu::Create() {
  auto* m = new FamilyJoinListMenu();
  g_applicants = m;
  m->form = hud::FindForm("joinfamilylist");
  m->list = BuildList(m->form, 11, 4, &m->bar);
  for (const char* n : {"ok", "cancel", "close"})
    if (Component* c = m->form ? m->form->GetComponent(n) : nullptr) c->SetEventCallback(ApplicantEvent, m);
  return m;
}

void FamilyJoinListMenu::Destroy(FamilyJoinListMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  delete m->list;
  if (m->bar) m->bar->Free();
  if (g_applicants == m) g_applicants = nullptr;
  delete m;
}

void FamilyJoinListMenu::Open(uint32_t familyId) {
  FamilyJoinListMenu* m = g_applicants;
  if (!m || !m->form) return;
  m->form->Open(false);
  // Kept for OnButton, which sends it along with each acceptance or refusal.
  m->familyId = familyId;
  FamilyListsSend113(53, {FamilyListOwnId(), familyId});
  // Without a family the test stops before HasRight and both buttons are switched off.
  bool may = Family() && Family()->HasRight(ClientHome::kInvite);
  for (const char* n : {"ok", "cancel"})
    if (Component* c = m->form->GetComponent(n)) c->SetEnable(may);
}

void FamilyJoinListMenu::Close() {
  FamilyJoinListMenu* m = g_applicants;
  if (!m) return;
  if (m->form) m->form->Close(true);
  if (m->list) m->list->Clear();
}

// Replaces the whole list on each call, unlike the join window, which merges single records.
void FamilyJoinListMenu::TakeList(const uint8_t* payload, size_t size) {
  FamilyJoinListMenu* m = g_applicants;
  if (!m || !m->list || !payload) return;
  CharacterPayload p{payload, size};
  m->list->Clear();
  uint32_t count = p.U8(0);
  // The count byte is cut to the number of whole 22-byte records that follow it. A payload of 50
  // bytes leaves 49, and 49 / 22 = 2, so a count of 5 becomes 2 and no record is read past the
  // end.
  uint32_t present = static_cast<uint32_t>(p.Left(1) / 22);
  if (count > present) count = present;
  for (uint32_t i = 0; i < count; ++i) {
    // Record 1 starts at 1 + 22 = 23. Inside a record the id is at 0, the byte for column 3 at 4,
    // the job at 5 and the text at 6.
    size_t at = 1 + 22 * i;
    uint32_t id = p.U32(at);
    int row = m->list->AddRow(std::to_string(id).c_str());
    m->list->SetCell(row, 1, p.Text(at + 6, 15).c_str());
    m->list->SetCell(row, 2, JobName(p.U8(at + 5)));
    m->list->SetCell(row, 3, std::to_string(p.U8(at + 4)).c_str());
    m->list->SetRowData(row, id);
  }
}

void FamilyJoinListMenu::OnButton(Component* c) {
  if (!c || !c->name) return;
  std::string n = c->name;
  if (n == "close") {
    Close();
    return;
  }
  if (!Family() || (n != "ok" && n != "cancel")) return;
  int row = list ? list->GetSelected() : -1;
  uint32_t applicant = row >= 0 ? list->GetRowData(row) : 0;
  // 57 accepts and 58 refuses.
  FamilyListsSend113(n == "ok" ? 57 : 58, {FamilyListOwnId(), applicant, familyId});
  // The row goes at once, without waiting for an answer. The applicant's id had to be read before
  // this, since the row data goes with the row.
  if (row >= 0) list->RemoveRow(row);
}

// ---- alliances and enemies

void FamilyListRefresh() {
  if (g_relations) g_relations->Refresh();
}

FamilyListMenu* FamilyListMenu::Create() {
  auto* m = new FamilyListMenu();
  g_relations = m;
  m->form = hud::FindForm("familylist");
  Form* f = m->form;
  if (!f) return m;
  m->bar = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
  for (int i = 1; i <= kRows; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "friend%d", i);
    if (Component* c = f->GetComponent(n)) {
      c->SetEventCallback(RelationEvent, m);
      c->SetDrawCallback(RelationRowDraw, m);
      // The scroll bar has to exist before this loop, because the wheel over each row is routed to
      // it.
      c->SetWheelTarget(m->bar);
    }
  }
  for (const char* n : {"add", "driveAway", "close", "page1b", "page2b"})
    if (Component* c = f->GetComponent(n)) c->SetEventCallback(RelationEvent, m);
  // Hidden until Show, which brings back "close" for everybody and the other two for the leader.
  for (const char* n : {"add", "driveAway", "close"}) hud::SetVisible(f, n, false);
  m->SelectTab(0);
  return m;
}

void FamilyListMenu::Destroy(FamilyListMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  InputDialog::Destroy(m->input);
  if (m->bar) m->bar->Free();
  if (g_relations == m) g_relations = nullptr;
  delete m;
}

// Null without a family record. The pointer leads into the record itself, so it should be fetched
// anew for each use and not kept.
const std::vector<FamilyEntry>* FamilyListMenu::Current() const {
  if (!record) return nullptr;
  return tab == 0 ? &record->alliances : &record->enemies;
}

int FamilyListMenu::ScrollMax() const {
  const std::vector<FamilyEntry>* l = Current();
  // The size is made an int before the subtraction; as an unsigned value a short list would wrap
  // to a huge number. Three entries more than kRows give 3, and kRows or fewer give 0.
  int n = l ? static_cast<int>(l->size()) - kRows : 0;
  return n > 0 ? n : 0;
}

void FamilyListMenu::Show() {
  if (!form) return;
  // Rank 0 is the leader, and without a record nobody counts as one.
  bool leader = record && record->GetOwnRank() == 0;
  hud::SetVisible(form, "add", leader);
  hud::SetVisible(form, "driveAway", leader);
  hud::SetVisible(form, "close", true);
  form->Open(false);
  Refresh();
}

// Blanks the captions because RelationRowDraw writes only rows that have an entry; a list that
// became shorter would otherwise keep old names on its last rows.
void FamilyListMenu::Refresh() {
  if (bar) bar->SetMax(ScrollMax());
  if (form)
    for (int i = 1; i <= kRows; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "friend%d", i);
      if (Component* c = form->GetComponent(n)) c->SetCaption("", 0);
    }
}

// Keeps the pointer without owning the record; null is allowed and empties the window. The
// selection is dropped because its index belonged to the previous lists.
void FamilyListMenu::SetLists(ClientHome* r) {
  record = r;
  selected = -1;
  Refresh();
}

void FamilyListMenu::SelectTab(int t) {
  // The page marks are set before the early return, so they come out right even when the tab does
  // not change, as can happen in the call from Create.
  hud::SetVisible(form, "page1a", t == 0);
  hud::SetVisible(form, "page2a", t == 1);
  if (t == tab) return;
  tab = t;
  selected = -1;
  Refresh();
}

namespace {
// 113/44 (alliance tab: op 1 add, 0 dissolve) or 113/78, 113/79 (enemy tab).
void SendRelation(int tab, bool add, const char* name) {
  // The body starts as zeros and at most 47 bytes of name are copied, so a zero follows even the
  // longest name. The alliance name fills bytes 5 to 51 of 53, the enemy name 9 to 55 of 57. For
  // an enemy, bytes 5 to 8 stay zero.
  uint8_t body[57] = {};
  PutU32(body + 1, FamilyListOwnId());
  if (tab == 0) {
    body[0] = add ? 1 : 0;
    std::strncpy(reinterpret_cast<char*>(body + 5), name, 47);
    hud::Send(113, 44, body, 53);
  } else {
    std::strncpy(reinterpret_cast<char*>(body + 9), name, 47);
    hud::Send(113, add ? 78 : 79, body, 57);
  }
}
}  // namespace

void FamilyListMenu::OnClick(Component* c) {
  if (!c || !c->name) return;
  std::string n = c->name;
  int row = 0;
  if (n == "page1b" || n == "page2b") {
    SelectTab(n == "page1b" ? 0 : 1);
  } else if (std::sscanf(n.c_str(), "friend%d", &row) == 1) {
    // Reads the bar now instead of relying on the last PollInput, so the click meets the entry on
    // screen. With the bar at 4, "friend2" selects entry 5.
    first = bar ? bar->position : 0;
    int index = row - 1 + first;
    const std::vector<FamilyEntry>* l = Current();
    if (l && index >= 0 && index < static_cast<int>(l->size())) selected = index;
  } else if (n == "add") {
    // One input box at a time; PollInput reads its answer and frees it.
    if (!input) input = InputDialog::Create(tab == 0 ? "<申请联盟>\n请输入家族名称:" : "<添加敌对>\n请输入家族名称:", "", 0);
  } else if (n == "driveAway") {
    const std::vector<FamilyEntry>* l = Current();
    // Checked again because the list can have become shorter since the selection was made.
    if (l && selected >= 0 && selected < static_cast<int>(l->size()))
      SendRelation(tab, false, (*l)[static_cast<size_t>(selected)].name);
  } else if (n == "close") {
    if (form) form->Close(true);
  }
}

// Has to be called regularly, which FamilyMenu::Update does while there is a family. It copies the
// bar's position for the row drawing and then looks at the input box: -1 means no answer yet, 1
// sends the name, and any other result just closes the box.
void FamilyListMenu::PollInput() {
  if (bar) first = bar->position;
  if (!input || input->GetResult() == -1) return;
  if (input->GetResult() == 1) SendRelation(tab, true, input->GetText() ? input->GetText() : "");
  InputDialog::Destroy(input);
  // Must become null, or "add" would never open another box.
  input = nullptr;
}
