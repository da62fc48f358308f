// The family page of the social window: the figures, the announcement,
// the member list with sorting and the leader's popup, the buttons the
// player's rank allows, the halls and attributes.
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/map/mapObj.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/SocialTables.h"

namespace {

// Set by Create and cleared by Destroy. SetFamily, OpenNameInput and Toggle work on it and return
// at once while it is null.
FamilyMenu* g_familyMenu = nullptr;
// Height of one member line in pixels. DrawMembers multiplies by it and OnListClick divides by it,
// so both must share the value for a click to hit the line drawn there.
constexpr int kLine = 14;
// Create connects these names to ButtonEvent, and SetFamily disables them, except "close", when
// there is no family. A new button needs an entry here as well as a branch in OnButton.
const char* const kButtons[] = {"Add", "Leave", "private", "team", "dimission", "putOutExplain", "lvlUp",
                                "introduceSelf", "joinlist", "sourceup", "strongup", "guanxi", "jiesantangkou",
                                "s1", "s2", "s3", "s4", "close"};
// The position is the column number: OnHeader passes it to SortMembers, and DrawMembers places
// cell k under header k. Reordering the names means changing both.
const char* const kHeaders[7] = {"pName", "pLvl", "pWork", "pValue", "pDuty", "pTime", "tangkou"};
// The position is the choice OnMemberMenu gets: 0 to 3 are the new rank, 4 expels, and 5 does
// nothing but close the menu.
const char* const kMenuItems[6] = {"master", "sideMaster", "oldMan", "member", "driveAway", "close"};
// Upgrade costs by level 0..9: funds, prosperity.
const int kUpgradeCost[10][2] = {{0, 0}, {9000, 1500}, {21000, 3000}, {36000, 4000}, {52000, 5000},
                                 {0, 0}, {0, 0},       {0, 0},       {0, 0},       {0, 0}};

// Accepts a null form, so the helpers built on it quietly do nothing when the form or the
// component is absent.
Component* Comp(Form* f, const char* n) { return f ? f->GetComponent(n) : nullptr; }
void Enable(Form* f, const char* n, bool on) {
  if (Component* c = Comp(f, n)) c->SetEnable(on);
}
void Caption(Form* f, const char* n, const std::string& text) {
  if (Component* c = Comp(f, n)) c->SetCaption(text.c_str(), 1);
}
std::string Num(int64_t v) { return std::to_string(v); }
uint32_t FamilyOwnId() { return g_character ? g_character->id : 0; }

void ButtonEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<FamilyMenu*>(user);
  // OnButton builds a string from the name without a test of its own, so a nameless component has
  // to be stopped here.
  if (!e->component || !e->component->name) return;
  const char* n = e->component->name;
  // Three buttons act on the release and the others on the click. Each button answers one event
  // type, so a press that raises both cannot run OnButton twice.
  bool release = !std::strcmp(n, "introduceSelf") || !std::strcmp(n, "sourceup") || !std::strcmp(n, "strongup");
  if (e->type == (release ? COMPONENT_EVENT_TYPE_LEFT_UP : COMPONENT_EVENT_TYPE_CLICK)) m->OnButton(e->component);
}

void HeaderEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  for (int i = 0; i < 7; ++i)
    if (e->component->name && !std::strcmp(e->component->name, kHeaders[i])) static_cast<FamilyMenu*>(user)->OnHeader(i);
}

// The y passed on must count from the top of the list, because OnListClick turns it straight into
// a line.
void ListEvent(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<FamilyMenu*>(user)->OnListClick(e->y, false);
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP) static_cast<FamilyMenu*>(user)->OnListClick(e->y, true);
}

void ListDraw(Component* c, int fx, int fy, int, void* user) { static_cast<FamilyMenu*>(user)->DrawMembers(c, fx, fy); }

void MenuSelect(int index, void* user) { static_cast<FamilyMenu*>(user)->OnMemberMenu(index); }

}  // namespace

FamilyMenu* FamilyMenu::Instance() { return g_familyMenu; }

FamilyMenu* FamilyMenu::Create() {
  auto* m = new FamilyMenu();
  // Has to be set before the SetFamily call at the end, which works on this pointer and not on m.
  g_familyMenu = m;
  m->form = hud::FindForm("family");
  m->relations = FamilyListMenu::Create();
  if (Form* f = m->form) {
    for (const char* b : kButtons)
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(ButtonEvent, m);
    for (int i = 0; i < 7; ++i)
      if (Component* c = f->GetComponent(kHeaders[i])) c->SetEventCallback(HeaderEvent, m);
    if (Component* c = f->GetComponent("show")) c->SetEventCallback(ListEvent, m), c->SetDrawCallback(ListDraw, m);
    m->listBar = CreateScrollBar(f, "up2", "down2", "bar2", "area2", true, 0, 255);
    m->announcement = new TextArea();
    m->announcement->Init(f, "explain", "up1", "down1", "bar1", "area1");
    // Init comes first, since the scroll bar read here belongs to the text area it sets up.
    if (Component* c = f->GetComponent("explain")) c->SetWheelTarget(m->announcement->scrollBar);
    // Both scroll bars follow the mouse.
    f->SetUpdateCallback(
        [](Form*, int mx, int my, void* user, InputEvent*) {
          auto* w = static_cast<FamilyMenu*>(user);
          if (w->listBar) w->listBar->Update(mx, my);
          if (w->announcement && w->announcement->scrollBar) w->announcement->scrollBar->Update(mx, my);
        },
        m);
    if (Component* c = f->GetComponent("money")) c->numeric = 1;  // thousands separators
  }
  if (Form* pop = hud::FindForm("familyMenu")) {
    Component* items[6];
    for (int i = 0; i < 6; ++i) items[i] = pop->GetComponent(kMenuItems[i]);
    m->memberMenu = new PopupMenu(pop, items, 6);
    m->memberMenu->selectCallback = MenuSelect;
    m->memberMenu->user = m;
  }
  // Comes last because SetFamily reaches into the form, the announcement and the relations window.
  // Without a family it leaves the page blank with its buttons off.
  SetFamily(g_character ? g_character->family : nullptr);
  return m;
}

void FamilyMenu::Destroy(FamilyMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  InputDialog::Destroy(m->input);
  MsgBox::Destroy(m->confirm);
  if (m->editor) m->editor->Close();
  delete m->editor;
  delete m->memberMenu;
  if (m->announcement) {
    m->announcement->Destroy();
    delete m->announcement;
  }
  if (m->listBar) m->listBar->Free();
  // The relations window belongs to this page: Create made it, so it ends here.
  FamilyListMenu::Destroy(m->relations);
  if (g_familyMenu == m) g_familyMenu = nullptr;
  delete m;
}

// Points the page at a family record without owning it. Before a record is freed this has to be
// called with null or another record, because Update and the drawing keep using the pointer. The
// selection is dropped, as it named a member of the previous record.
void FamilyMenu::SetFamily(ClientHome* record) {
  FamilyMenu* m = g_familyMenu;
  if (!m) return;
  m->family = record;
  m->selectedId = 0, m->selectedLine = -1;
  if (m->relations) m->relations->SetLists(record);
  if (!record) {
    // Update returns before its label and button steps when there is no family, so the page has to
    // be blanked and switched off here. "close" stays enabled so that the window can still be
    // left.
    m->RefreshLabels(true);
    for (const char* b : kButtons)
      if (std::strcmp(b, "close") != 0) Enable(m->form, b, false);
  }
}

void FamilyMenu::OpenNameInput(const char* prompt) {
  FamilyMenu* m = g_familyMenu;
  if (!m) return;
  InputDialog::Destroy(m->input);
  m->input = InputDialog::Create(prompt, "", 0);
  // The prompt's wording decides what the answer does: with "堂口" in it the name is for a hall,
  // otherwise for a new family. A changed or translated prompt must keep that word for halls.
  m->inputMode = std::strstr(prompt, "堂口") ? 3 : 2;
}

void FamilyMenu::Toggle() {
  FamilyMenu* m = g_familyMenu;
  if (!m || !m->form) return;
  if (m->form->open) {
    m->Close();
    return;
  }
  if (m->family) m->family->SortMembers(5, false);
  m->form->Open(false);
}

// Without a family this toggles the join window instead of opening an empty page.
void FamilyMenu::Open(bool immediately) {
  if (!family) {
    JoinfamilyMenu::Toggle();
    return;
  }
  family->SortMembers(5, false);
  if (form) form->Open(immediately);
}

bool FamilyMenu::IsAvailable() { return family != nullptr; }

int FamilyMenu::ListScroll() const { return listBar ? listBar->position : 0; }

// Only asks and remembers the action; Update sends the request once the answer is there. An open
// question is replaced, so one action at most is waiting.
void FamilyMenu::Confirm(int act, const char* text) {
  MsgBox::Destroy(confirm);
  confirm = MsgBox::Create("确认", text, 2, 0);
  action = static_cast<uint8_t>(act);
}

void FamilyMenu::OnButton(Component* c) {
  std::string n = c->name;
  ClientHome* h = family;
  // Looked up by id and not by line, because sorting moves the members. An id of 0 means nobody is
  // selected, and a member who has left gives null.
  FamilyMember* sel = h && selectedId ? h->FindMember(selectedId) : nullptr;
  char text[160];
  if (n == "close") {
    Toggle();
    return;
  }
  // "close" has to work without a family; the branches below all use the record.
  if (!h) return;
  if (n == "Add") {
    if (h->memberCount >= h->memberCap) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "提示:家族已到人数上线!");
      return;
    }
    ObjInfoMenu* frame = ObjInfoMenu::Instance();
    // With a target the input box never opens: a player other than oneself is invited, and another
    // kind of target does nothing. The name is asked for only when there is no target.
    if (frame && frame->target) {
      MapObj* t = frame->target;
      if (t->m_kind == 1 && !(g_character && t == reinterpret_cast<MapObj*>(g_character->hero))) h->RequestInvite(t->m_id);
      return;
    }
    InputDialog::Destroy(input);
    input = InputDialog::Create("(提示:你可以选择目标然后添加成员)\n请输入角色名称或者ID:", "", 0);
    inputMode = 1;
  } else if (n == "Leave") {
    Confirm(1, "你确定要离开家族么?");
  } else if (n == "private") {
    if (sel) StartChatWhisper(sel->name);
  } else if (n == "team") {
    if (!sel) return;
    // From six entries on the request is refused here without being sent.
    if (TeamMenu::EntryCount() > 5)
      ChatSystem::ShowSystemMessage("%s", 5, 0, "队伍人数不允许增加了!");
    else if (ChatTraffic* t = ChatTraffic::Instance())
      t->SendRequest(static_cast<int32_t>(sel->id), 1);
  } else if (n == "dimission") {
    Confirm(2, "确认放弃职务吗?");
  } else if (n == "putOutExplain") {
    if (!editor) editor = new DialogHelper("edit", "edit", "upData", "close");
    // 255 stands for "no answer yet"; Update acts on 0 and 1 and then sets it back. The editor is
    // made once and reused. The Lock below is paired with the Unlock in Update.
    editor->result = 255;
    editor->Toggle();
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
  } else if (n == "lvlUp") {
    // Level 10 and above use row 9, which keeps the index inside the table. Level 1 asks for 9000
    // funds and 1500 prosperity.
    int l = h->level < 10 ? h->level : 9;
    std::snprintf(text, sizeof text, "需要资金%d,繁荣度%d,\n确认要升级家族?", kUpgradeCost[l][0], kUpgradeCost[l][1]);
    Confirm(3, text);
  } else if (n == "introduceSelf") {
    Confirm(6, "是否要自荐为族长,自荐需要消耗金钱100万");
  } else if (n == "joinlist") {
    FamilyJoinListMenu::Open(h->familyId);
  } else if (n == "sourceup") {
    // A resource level of 3 shows 3 * 200 + 2000 = 2600. The figure is for the question alone; the
    // request sent later carries no price.
    std::snprintf(text, sizeof text, "需要资金%d,确认要升级资源?", h->resources * 200 + 2000);
    Confirm(4, text);
  } else if (n == "strongup") {
    // A strength of 2 shows 2 * 4000 + 20000 = 28000.
    std::snprintf(text, sizeof text, "需要资金%d,确认要升级强度?", h->strength * 4000 + 20000);
    Confirm(5, text);
  } else if (n == "guanxi") {
    if (relations) relations->Show();
  } else if (n == "jiesantangkou") {
    if (sel) Confirm(12, "你确定要解散对方的堂口么?");
  } else if (n.size() == 2 && n[0] == 's' && n[1] >= '1' && n[1] <= '4') {
    // The attribute numbers do not follow the buttons: s1 to s4 send 0, 1, 3 and 2.
    static const uint32_t kAttributes[4] = {0, 1, 3, 2};
    h->RequestRaiseAttribute(kAttributes[n[1] - '1']);
  }
}

void FamilyMenu::OnHeader(int column) {
  if (!family) return;
  // One direction is shared by all columns and flips on each click, also when the click is on a
  // different header than the last one.
  descending = !descending;
  family->SortMembers(column, descending);
}

void FamilyMenu::OnListClick(int y, bool right) {
  if (!family) return;
  int line = y / kLine + ListScroll();
  if (line < 0 || line >= static_cast<int>(family->members.size())) {
    // A left click below the last member clears the selection; a right click there leaves it
    // alone.
    if (!right) selectedLine = -1, selectedId = 0;
    return;
  }
  selectedLine = line;
  FamilyMember* m = family->members[static_cast<size_t>(line)];
  selectedId = m->id;
  if (!right || !memberMenu) return;
  // Only the leader ranks or expels others.
  if (family->GetOwnRank() != 0 || m->id == FamilyOwnId()) return;
  // Kept apart from selectedId, so the menu and its question still mean this member if another
  // line is picked meanwhile.
  popupMemberId = m->id;
  Form* pop = memberMenu->form;
  const char* ranks[3] = {"sideMaster", "oldMan", "member"};
  // The names stand in rank order from 1 to 3, and the rank the member already holds is switched
  // off: for rank 2 that is "oldMan".
  for (int r = 1; r <= 3; ++r) Enable(pop, ranks[r - 1], m->rank != r);
  memberMenu->Open();
}

void FamilyMenu::OnMemberMenu(int choice) {
  if (memberMenu) memberMenu->Close();
  // Looked up again because the member or the family can be gone by the time a choice is made.
  FamilyMember* m = family ? family->FindMember(popupMemberId) : nullptr;
  if (!m || choice < 0 || choice > 4) return;
  char text[128];
  static const char* const kTexts[5] = {"确认将%s提升为族长?", "确认将%s提升为副族长?", "确认将%s提升升为元老?",
                                        "确认将%s出去所有职务?", "确认将%s驱除出族?"};
  // Turning a rank 1 member into rank 2 is a step down, so only the wording changes; the action
  // stays the same.
  const char* format = choice == 2 && m->rank == 1 ? "确认将%s贬为元老?" : kTexts[choice];
  std::snprintf(text, sizeof text, format, m->name);
  // Choices 0 to 4 become actions 7 to 11. Choice 2 is action 9, from which Update gets rank 9 - 7
  // = 2 back; 11 expels.
  Confirm(7 + choice, text);
}

void FamilyMenu::RefreshLabels(bool clear) {
  Form* f = form;
  ClientHome* h = family;
  if (clear || !h) {
    for (const char* n : {"name", "lvl", "money", "intro", "ziyuan", "strongLvl", "fanrongdu", "vigor", "num",
                          "tangkoushu", "shengming", "moli", "gongji", "fangyu"})
      Caption(f, n, "");
    if (announcement) announcement->SetText("");
    return;
  }
  // Reads a change flag and clears it, so a label is written once per change instead of on each
  // call. Two uses of the same flag would not work, as the second would find it cleared.
  auto take = [h](int flag) {
    bool set = h->changed[flag] != 0;
    h->changed[flag] = 0;
    return set;
  };
  if (take(ClientHome::kFlagAnnouncement) && announcement) announcement->SetText(h->announcement.c_str());
  if (take(ClientHome::kFlagName)) Caption(f, "name", h->name);
  if (take(ClientHome::kFlagLevel)) Caption(f, "lvl", Num(h->level));
  if (take(ClientHome::kFlagMoney)) Caption(f, "money", Num(h->money));
  if (take(ClientHome::kFlagNomination)) Caption(f, "intro", h->nomination ? Num(h->nomination) : "无");
  if (take(ClientHome::kFlagResources)) Caption(f, "ziyuan", Num(h->resources));
  if (take(ClientHome::kFlagStrength)) Caption(f, "strongLvl", Num(h->strength));
  if (take(ClientHome::kFlagProsperity)) Caption(f, "fanrongdu", Num(h->prosperity));
  if (take(ClientHome::kFlagVigour)) Caption(f, "vigor", Num(h->vigour));
  // Has no flag of its own and is written on each call, since it depends on both the member list
  // and the level.
  Caption(f, "num", Num(static_cast<int64_t>(h->members.size())) + "/" + Num(FamilyMemberCap(h->level)));
  if (take(ClientHome::kFlagHalls)) Caption(f, "tangkoushu", Num(h->hallCount) + "/" + Num(FamilyHallCap(h->level)));
  if (take(ClientHome::kFlagAttributes)) {
    Caption(f, "shengming", Num(h->life));
    Caption(f, "moli", Num(h->magic));
    Caption(f, "gongji", Num(h->attack));
    Caption(f, "fangyu", Num(h->defence));
  }
}

void FamilyMenu::EnableButtons() {
  ClientHome* h = family;
  Form* f = form;
  if (!h) return;
  Enable(f, "Add", h->HasRight(ClientHome::kInvite));
  Enable(f, "putOutExplain", h->HasRight(ClientHome::kAnnounce));
  Enable(f, "lvlUp", h->HasRight(ClientHome::kLevelUp));
  Enable(f, "introduceSelf", h->HasRight(ClientHome::kSelfNominate));
  Enable(f, "sourceup", h->HasRight(ClientHome::kRaiseResources));
  Enable(f, "strongup", h->HasRight(ClientHome::kRaiseStrength));
  uint8_t rank = h->GetOwnRank();
  // Ranks 1 and 2 may give up their post, which asks for rank 3, and only rank 3 may leave. Rank 0
  // gets neither button.
  Enable(f, "dimission", rank == 1 || rank == 2);
  Enable(f, "Leave", rank == 3);
  Enable(f, "guanxi", true);
  Enable(f, "joinlist", true);
  bool sel = selectedLine >= 0 && selectedLine < static_cast<int>(h->members.size());
  // The list can become shorter than the selected line; the id is then dropped too, so OnButton
  // finds nobody.
  if (!sel) selectedId = 0;
  for (const char* n : {"private", "team", "jiesantangkou"}) Enable(f, n, sel);
  for (const char* n : {"s1", "s2", "s3", "s4"}) Enable(f, n, true);
}

void FamilyMenu::Update(int, int) {
  // Runs first so that what it changes in the record reaches the buttons and labels in this same
  // call.
  if (family) family->Update();
  // The input box: invite (1), family name (2), hall name (3).
  if (input && input->GetResult() != -1) {
    // The two boxes confirm with different values: 1 here, 0 for the message box below. For both,
    // -1 means no answer yet.
    if (input->GetResult() == 1) {
      char text[20] = {};
      // Family and hall names are cut to 19 bytes and a terminator. The invitation passes the
      // box's own text instead.
      std::snprintf(text, sizeof text, "%s", input->GetText() ? input->GetText() : "");
      if (inputMode == 1 && family) family->RequestInvite(0, input->GetText());
      if (inputMode == 2) ClientHome::RequestCreate(text);
      if (inputMode == 3 && family) family->RequestCreateHall(text);
    }
    InputDialog::Destroy(input);
    input = nullptr;
    inputMode = 0;
  }
  if (confirm && confirm->GetResult() != -1) {
    // The family can disappear while the question is open; the box is then closed and nothing is
    // sent.
    if (confirm->GetResult() == 0 && family) {
      ClientHome* h = family;
      switch (action) {
        case 1: h->RequestLeave(); break;
        case 2: h->RequestSetRank(FamilyOwnId(), 3); break;
        case 3: h->RequestUpgrade(0); break;
        case 4: h->RequestUpgrade(1); break;
        case 5: h->RequestUpgrade(2); break;
        case 6: h->RequestSelfNomination(); break;
        case 7: case 8: case 9: case 10: h->RequestSetRank(popupMemberId, static_cast<uint8_t>(action - 7)); break;
        case 11: h->RequestExpel(popupMemberId); break;
        case 12: h->RequestDissolveHall(selectedId); break;
        default: break;
      }
    }
    MsgBox::Destroy(confirm);
    confirm = nullptr;
    action = 0;
  }
  if (editor && (editor->result == 0 || editor->result == 1)) {
    if (editor->result == 1 && family) {
      std::string text(editor->GetText());
      // Cuts the announcement to 1023 bytes before it is sent.
      if (text.size() > 1023) text.resize(1023);
      family->RequestAnnouncement(text.c_str());
    }
    if (editor->form) editor->form->Close(true);
    // Releases the lock taken when the editor was opened. Both answers pass here, so cancelling
    // unlocks as well.
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
    editor->result = 255;
  }
  // The boxes above are handled without a family too, because founding one starts from there. The
  // steps below need the record.
  if (!family) return;
  EnableButtons();
  RefreshLabels(false);
  if (relations) relations->PollInput();
}

void FamilyMenu::DrawMembers(Component* c, int fx, int fy) {
  if (!family || !g_smallFont) return;
  // Counts whole lines: a height of 200 gives 200 / 14 = 14.
  int lines = c->height / kLine;
  int first = ListScroll();
  for (int i = 0; i < lines; ++i) {
    int index = first + i;
    if (index >= static_cast<int>(family->members.size())) break;
    const FamilyMember* m = family->members[static_cast<size_t>(index)];
    int y = fy + c->y + i * kLine;
    if (index == selectedLine) {
      // The selected member is black on a yellow bar of 12 pixels, leaving a gap in the 14-pixel
      // line. The others are white when online and grey when not.
      FillRectAlpha(fx + c->x + 1, y + 1, c->width - 2, 12, MakeColor(255, 255, 0), 255);
      Font::SetColor(g_smallFont, 0, 0, 0);
    } else {
      int grey = m->online ? 255 : 128;
      Font::SetColor(g_smallFont, grey, grey, grey);
    }
    char value[32];
    std::snprintf(value, sizeof value, "%d/%d", m->contribution, m->contributionFigure);
    std::string level = Num(m->level);
    // The cells follow the order of kHeaders. Several are pointers into level and value, so those
    // two have to live until the drawing below is done. Position and width come from the header
    // component, so moving a header on the form moves its column.
    const char* cells[7] = {m->name, level.c_str(), JobName(m->job), value, FamilyRankName(m->rank),
                            std::strcmp(m->lastOnline, "1900-1-0") ? m->lastOnline : "无", m->hallName};
    for (int k = 0; k < 7; ++k)
      if (Component* h = Comp(form, kHeaders[k])) DrawText(g_smallFont, fx + h->x, y, h->width, "%s", cells[k]);
  }
}
