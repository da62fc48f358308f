/*
 * Runs the friend list window, which shows the character's relation lists and chat groups as rows
 * of one shared list box. Create wires the form's components to static callbacks that receive the
 * window as user pointer. Refresh rebuilds the rows for the current page, while the Add and Remove
 * row functions patch a window that is already open. Buttons act on the selected row, whose row
 * data is a record or group id, and send packets directly or open a dialog. Dialogs don't call
 * back: Update must keep running to poll their results, send the packet and destroy them.
 */
#include "client/src/windows/social/FriendForm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/map/MapList.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatGroups.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/social/GroupMenu.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "client/src/windows/social/RelationList.h"

namespace {

// Indexed by the job byte of a relation record. JobName returns an empty string for 6 and above,
// so a value outside the table leaves the cell blank.
const char* const kJobNames[6] = {"无职业", "将", "侠", "道", "药", "弓"};
const char* JobName(uint8_t job) { return job < 6 ? kJobNames[job] : ""; }

// Component names in the form. Create hooks their events by this table and Update pairs entry i
// with column i of kShown, so both tables must be reordered together.
const char* const kFriendButtons[] = {"Add", "driveAway", "chat", "team", "xunzong", "jianqun"};
// Which buttons each page shows, in the order above.
const bool kShown[FriendForm::kPages][6] = {{true, true, true, true, false, false},
                                            {false, false, false, false, false, true},
                                            {false, true, false, false, true, false},
                                            {true, true, false, false, false, false},
                                            {true, true, true, true, false, false}};

constexpr const char* kGroupHint =
    "双击打开群聊天界面，右键点击打开群操作菜单\n群聊天界面中，右键点击成员名称打开成员操作菜单";

// Gives null when there is no character yet or the kind is out of range, so callers have to test
// the result. The page number doubles as the relation kind.
RelationList* ListOf(int kind) {
  return g_character && kind >= 0 && kind < 5 ? g_character->relationLists[kind] : nullptr;
}

// The player the target frame shows, when it is another player.
MapObj_Player* TargetPlayer() {
  ObjInfoMenu* info = ObjInfoMenu::Instance();
  MapObj* t = info ? info->target : nullptr;
  if (!t || t->m_kind != 1) return nullptr;
  if (g_character && reinterpret_cast<MapObj*>(g_character->hero) == t) return nullptr;
  return static_cast<MapObj_Player*>(t);
}

}  // namespace

// Component names are built from one-based numbers: page index 0 uses "p1a" for the normal tab,
// "p1b" for the selected one and "title1" for the column header. Pages and columns are both five,
// which is why kPages also sizes the titles.
FriendForm* FriendForm::Create() {
  auto* w = new FriendForm();
  w->form = hud::FindForm("friendList");
  Form* f = w->form;
  w->scroll = f ? CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0) : nullptr;
  Component* normal[kPages] = {}, *selected[kPages] = {};
  char name[24];
  for (int i = 0; i < kPages; ++i) {
    std::snprintf(name, sizeof name, "p%da", i + 1);
    normal[i] = hud::FindComponent(f, name);
    std::snprintf(name, sizeof name, "p%db", i + 1);
    selected[i] = hud::FindComponent(f, name);
    std::snprintf(name, sizeof name, "title%d", i + 1);
    w->titles[i] = hud::FindComponent(f, name);
    if (w->titles[i]) w->titles[i]->SetCaptionColor(255, 219, 0);
  }
  w->pages = new PageGroup(kPages, normal, selected);
  w->pages->SetCallback(&PageChanged, w);
  Component* rows[kRows] = {};
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(name, sizeof name, "friend%d", i + 1);
    rows[i] = hud::FindComponent(f, name);
  }
  // The window is handed over as the user pointer, which the two list callbacks below cast back to
  // FriendForm.
  w->list = new ListBox(kRows, rows, w);
  w->list->SetColumns(kPages, w->titles);
  w->list->SetScrollBar(w->scroll);
  w->list->SetSortHeaders(kPages, w->titles);
  // Column 1 holds the level, or the member count on the group page. As plain text "10" would sort
  // before "9".
  w->list->SetNumericColumn(1);
  w->list->doubleClickCallback = [](void* user) { static_cast<FriendForm*>(user)->OnDoubleClick(); };
  w->list->rightClickCallback = [](void* user) {
    auto* fw = static_cast<FriendForm*>(user);
    // Only chat groups have a context menu, so a right click on the other pages does nothing.
    if (fw->CurrentPage() != kGroupPage) return;
    int row = fw->list->GetSelected();
    if (row >= 0) GroupMenu::Open(fw->groupMenu, fw, ChatGroupList::Find(fw->list->GetRowData(row)));
  };
  w->hint = hud::FindComponent(f, "shuoming");
  w->groupMenu = GroupMenu::Create();
  for (const char* b : kFriendButtons)
    if (Component* c = hud::FindComponent(f, b)) c->SetEventCallback(&ButtonEvent, w);
  // Until the page switcher takes "close" over, it toggles this window.
  if (Component* c = hud::FindComponent(f, "close")) c->SetEventCallback(&ButtonEvent, w);
  w->page_.form = f;
  return w;
}

// The form is closed while the list, pages and dialogs it may still refer to exist, and the window
// itself goes last because every other pointer is read from it.
void FriendForm::Destroy(FriendForm* w) {
  if (!w) return;
  if (w->scroll) w->scroll->Free();  // frees itself
  if (w->form) w->form->Close(true);
  delete w->pages;
  MsgBox::Destroy(w->deleteBox);
  InputDialog::Destroy(w->addDialog);
  InputDialog::Destroy(w->groupNameDialog);
  GroupMenu::Destroy(w->groupMenu);
  delete w->list;
  delete w;
}

int FriendForm::CurrentPage() const { return pages ? pages->current : 0; }
bool FriendForm::IsOpen() const { return form && form->open; }

// Closes an open window, otherwise opens it and rebuilds the rows. The rebuild is required because
// row changes are ignored while the window is closed.
void FriendForm::Toggle(FriendForm* w) {
  if (!w || !w->form) return;
  if (w->form->open) {
    w->form->Close(true);
    return;
  }
  w->form->Open(false);
  Refresh(w);
}

void FriendForm::Toggle() {
  Toggle(g_mainMenu ? g_mainMenu->friendForm : nullptr);
}

void FriendForm::Show(FriendForm* w, bool immediately) {
  if (!w || !w->form) return;
  w->form->Open(immediately);
  Refresh(w);
}

// Drops the selection before closing, so no row is still selected when the window is next shown.
void FriendForm::Close(FriendForm* w) {
  if (!w) return;
  if (w->list) w->list->Select(-1);
  if (w->form) w->form->Close(true);
}

// Out-of-range pages are ignored. The rows are rebuilt here whether or not the page actually
// changed.
void FriendForm::ShowPage(FriendForm* w, int page) {
  if (!w || !w->pages || page < 0 || page >= kPages) return;
  w->pages->Select(page, false);
  Refresh(w);
}

// The page argument is unused because Refresh asks the page switcher for the current page.
void FriendForm::PageChanged(int, void* user) { Refresh(static_cast<FriendForm*>(user)); }

// Fills the cells of a row that AddRow has already created with the name in column 0. The map name
// appears only on page 4 and the last offline time only for players who are offline, who are also
// drawn grey. The id stored as row data is what selection, deletion and RemoveRelationRow use to
// get back to the record.
void FriendForm::FillRelationRow(int row, const RelationRecord* r) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", r->level);
  list->SetCell(row, 1, text);
  list->SetCell(row, 2, JobName(r->job));
  if (CurrentPage() == 4 && g_mapList)
    if (MapListEntry* m = g_mapList->Find(static_cast<int>(r->mapId)); m && m->dir) list->SetCell(row, 3, m->dir);
  if (!r->online) list->SetCell(row, 4, r->lastOffline);
  list->SetRowColor(row, r->online ? MakeColor(255, 255, 255) : MakeColor(128, 128, 128));
  list->SetRowData(row, r->id);
}

// Clears and refills the whole list for the current page, including the column headings, which
// mean different things for groups and relations. It ends with no row selected, so a pending
// delete confirmation no longer finds its row and is dropped by Update.
void FriendForm::Refresh(FriendForm* w) {
  if (!w || !w->list) return;
  w->list->Clear();
  int page = w->CurrentPage();
  if (page == kGroupPage) {
    const char* heads[kPages] = {"名称", "成员数", "群主名", "", ""};
    for (int i = 0; i < kPages; ++i)
      if (w->titles[i]) w->titles[i]->SetCaption(heads[i], 1);
    for (ChatGroup* g : ChatGroupList::Groups()) w->FillGroupRow(g);
    if (w->hint) w->hint->SetCaption(kGroupHint, 0);
  } else {
    const char* heads[kPages] = {"名字", "等级", "职业", "所在地图", "上次离线时间"};
    for (int i = 0; i < kPages; ++i)
      if (w->titles[i]) w->titles[i]->SetCaption(heads[i], 1);
    if (RelationList* l = ListOf(page))
      for (RelationRecord* r : l->records()) w->FillRelationRow(w->list->AddRow(r->name), r);
    if (w->hint) w->hint->SetCaption("", 0);
  }
  w->list->Select(-1);
}

// Adds a row only when the window is open on the page of that kind. In other cases nothing is
// lost, since opening the window or changing the page runs Refresh over the full list.
void FriendForm::AddRelationRow(FriendForm* w, int kind, RelationRecord* r) {
  if (!w || !w->list || !w->IsOpen() || w->CurrentPage() != kind || !r) return;
  w->FillRelationRow(w->list->AddRow(r->name), r);
}

// Finds the row by the record's id, so the record must still be alive when this is called.
void FriendForm::RemoveRelationRow(FriendForm* w, int kind, RelationRecord* r) {
  if (!w || !w->list || !w->IsOpen() || w->CurrentPage() != kind) return;
  if (r) w->list->RemoveRowByData(r->id);
}

// The owner is the member whose id equals the group's id, and that member's name goes into column
// 2. With three members, column 1 reads "3/20".
void FriendForm::FillGroupRow(const ChatGroup* g) {
  int row = list->AddRow(g->name);
  char text[16];
  std::snprintf(text, sizeof text, "%d/20", static_cast<int>(g->members.size()));
  list->SetCell(row, 1, text);
  for (const ChatGroupMember* m : g->members)
    if (m->id == g->id) list->SetCell(row, 2, m->name);
  list->SetRowData(row, g->id);
}

void FriendForm::AddGroupRow(FriendForm* w, ChatGroup* g) {
  if (!w || !w->list || !g || !w->IsOpen() || w->CurrentPage() != kGroupPage) return;
  w->FillGroupRow(g);
}

void FriendForm::RemoveGroupRow(FriendForm* w, ChatGroup* g) {
  if (!w || !w->list || !g || !w->IsOpen() || w->CurrentPage() != kGroupPage) return;
  w->list->RemoveRowByData(g->id);
}

// Body layout: id in bytes 0 to 3, name from byte 4, kind in byte 24. At most 19 name bytes are
// copied into the zeroed body, so byte 23 stays zero and ends the name. The id defaults to 0 when
// only a name is known, and a null name is sent as empty.
void FriendForm::SendAddRelation(int kind, const char* name, uint32_t id) {
  uint8_t body[25] = {};
  PutU32(body, id);
  std::strncpy(reinterpret_cast<char*>(body + 4), name ? name : "", 19);
  body[24] = static_cast<uint8_t>(kind);
  hud::Send(64, 36, body, sizeof body);
}

// Same layout as the add request. A fixed 19 bytes are copied from the record's name, so that
// buffer must be readable for its full length. A null record sends nothing, which Update relies on
// when the record has vanished from its list.
void FriendForm::SendDeleteRelation(int kind, const RelationRecord* r) {
  if (!r) return;
  uint8_t body[25] = {};
  PutU32(body, r->id);
  std::memcpy(body + 4, r->name, 19);
  body[24] = static_cast<uint8_t>(kind);
  hud::Send(64, 37, body, sizeof body);
}

// Three 32-bit values go at offsets 0, 4 and 8, and the rest of the 57 bytes stays zero.
void FriendForm::SendTrace(uint32_t ownId, uint32_t targetId) {
  uint8_t body[57] = {};
  PutU32(body, ownId);
  PutU32(body + 4, targetId);
  PutU32(body + 8, static_cast<uint32_t>(-2));
  hud::Send(64, 123, body, sizeof body);
}

void FriendForm::ButtonEvent(ComponentEvent* e, void* user) {
  if (!e || !e->component || !e->component->name) return;
  static_cast<FriendForm*>(user)->OnButton(e->component->name, e->type);
}

// Handles two kinds of event: add, delete and chat react to the finished click, while team, trace
// and group creation react to the mouse press. Other events are dropped, so one press and release
// runs an action once.
void FriendForm::OnButton(const char* name, int type) {
  std::string b = name;
  int page = CurrentPage();
  int row = list ? list->GetSelected() : -1;
  RelationList* l = ListOf(page);
  // Null on the group page, without a selection or when the id is no longer in the list. Every
  // branch below that needs a record tests it.
  RelationRecord* r = row >= 0 && page != kGroupPage && l ? l->Find(static_cast<int32_t>(list->GetRowData(row))) : nullptr;
  if (b == "close") {
    if (type == COMPONENT_EVENT_TYPE_CLICK) Close(this);
    return;
  }
  bool press = type == COMPONENT_EVENT_TYPE_LEFT_DOWN;
  if (type != COMPONENT_EVENT_TYPE_CLICK && !press) return;
  if (b == "Add" && !press && page != kGroupPage) {
    // A targeted player is added straight away by name. Without one, the input dialog asks for a
    // name or id and PollDialogs sends the request later.
    if (MapObj_Player* p = TargetPlayer(); p && p->m_name) {
      if (l && l->Contains(p->m_name)) {
        ChatSystem::ShowSystemMessage("已存在的关系对象", 4, 0);
      } else {
        if (page == 4) ChatSystem::ShowSystemMessage("已发送请求,等待对方确认", 4, 0);
        SendAddRelation(page, p->m_name);
      }
    } else if (!addDialog) {
      addDialog = InputDialog::Create("(提示:你可以选择目标然后添加)\n请输入角色名称或者ID:", "", 0);
    }
    list->Select(-1);
  } else if (b == "driveAway" && !press && page != kGroupPage && r) {
    // Only page 4 asks before deleting. The selection is kept there because Update compares the
    // selected row with deleteRecordId once the box is answered; the other pages send at once and
    // deselect.
    if (page == 4) {
      if (!deleteBox) {
        char text[64];
        std::snprintf(text, sizeof text, "确定要删除盟友 %s", r->name);
        deleteBox = MsgBox::Create("系统提示", text, 2, 0);
        deleteRecordId = r->id;
      }
    } else {
      SendDeleteRelation(page, r);
      list->Select(-1);
    }
  } else if (b == "chat" && !press && r) {
    PrivateChatWindow::OpenFromFriends(static_cast<int32_t>(r->id), r->name);
  } else if (b == "team" && press && page != kGroupPage && r) {
    // Blocks the invitation from six entries on; with five it is still sent.
    if (TeamMenu::EntryCount() > 5)
      ChatSystem::ShowSystemMessage("队伍人数不允许增加了!", 5, 0);
    else if (ChatTraffic* chat = ChatTraffic::Instance())
      chat->SendRequest(static_cast<int32_t>(r->id), 1);
  } else if (b == "xunzong" && press && r) {
    SendTrace(g_character ? g_character->id : 0, r->id);
  } else if (b == "jianqun" && press) {
    CreateGroup();
  }
}

// Opens the group's chat window on the group page and a private chat on pages 0 and 4. Double
// clicks on pages 2 and 3 have no effect.
void FriendForm::OnDoubleClick() {
  int page = CurrentPage();
  int row = list->GetSelected();
  if (row < 0) return;
  if (page == kGroupPage) {
    ChatGroupList::OpenWindow(ChatGroupList::Find(list->GetRowData(row)));
  } else if (page == 0 || page == 4) {
    RelationList* l = ListOf(page);
    RelationRecord* r = l ? l->Find(static_cast<int32_t>(list->GetRowData(row))) : nullptr;
    if (r) PrivateChatWindow::OpenFromFriends(static_cast<int32_t>(r->id), r->name);
  }
}

// Checks the limits before asking for a name: fewer than ten joined groups, and none of the
// player's own. A group carries its founder's character id, so a group whose id equals ours is the
// one we created.
void FriendForm::CreateGroup() {
  const std::vector<ChatGroup*>& groups = ChatGroupList::Groups();
  uint32_t own = g_character ? g_character->id : 0;
  if (groups.size() >= 10) {
    ChatSystem::ShowSystemMessage("加入的群上限为10个。", 5, 0);
    return;
  }
  for (const ChatGroup* g : groups)
    if (g->id == own) {
      ChatSystem::ShowSystemMessage("每个用户最多建立一个群。", 5, 0);
      return;
    }
  if (!groupNameDialog) groupNameDialog = InputDialog::Create("请输入群名称", "", 0);
}

// A result of -1 means the dialog is still open, and 1 means the text was accepted. Any other
// result just closes it. Resetting the pointer after Destroy is what allows the dialog to be
// opened again.
void FriendForm::PollDialogs() {
  if (addDialog && addDialog->result != -1) {
    if (addDialog->result == 1) {
      std::string text = InputDialog::GetText(addDialog);
      // Cut to the 19 bytes the name field of the packet can carry.
      if (text.size() > 19) text.resize(19);
      SendAddRelation(CurrentPage(), text.c_str());
    }
    InputDialog::Destroy(addDialog);
    addDialog = nullptr;
    if (list) list->Select(-1);
  }
  if (groupNameDialog && groupNameDialog->result != -1) {
    if (groupNameDialog->result == 1) {
      std::string typed = InputDialog::GetText(groupNameDialog);
      // The trimmed text only decides whether the name is blank; the name is sent as typed.
      if (ChatTraffic::TrimInput(typed.c_str(), typed.size()).empty()) {
        ChatSystem::ShowSystemMessage("群名字不能为空或空格", 5, 0);
      } else if (typed.size() <= 16) {
        uint8_t body[20] = {};
        PutU32(body, g_character ? g_character->id : 0);
        std::memcpy(body + 4, typed.data(), typed.size());
        hud::Send(153, 9, body, sizeof body);
      } else {
        ChatSystem::ShowSystemMessage("群名字过长,最多为8个中文字", 5, 0);
      }
    }
    InputDialog::Destroy(groupNameDialog);
    groupNameDialog = nullptr;
  }
}

// Must run regularly: it collects dialog answers, shows the buttons that belong to the current
// page and recolours the group rows.
void FriendForm::Update(int, int) {
  PollDialogs();
  int page = CurrentPage();
  if (page >= 0 && page < kPages)
    for (int i = 0; i < 6; ++i) hud::SetVisible(form, kFriendButtons[i], kShown[page][i]);
  if (page == kGroupPage && list) {
    const std::vector<ChatGroup*>& groups = ChatGroupList::Groups();
    for (int i = 0; i < list->RowCount() && i < static_cast<int>(groups.size()); ++i) {
      const ChatGroup* g = groups[i];
      uint16_t colour = MakeColor(255, 255, 255);
      if (g->blocked) {
        colour = MakeColor(128, 128, 128);
      } else if (g->newMessage) {
        // Values 0 to 10 give red, 11 to 20 green and 21 to 30 blue, then the counter restarts. It
        // is shared by the rows and moves once per unread, unblocked group, so two such groups run
        // through the colours in half as many updates.
        colour = blinkCounter <= 10 ? MakeColor(255, 0, 0) : blinkCounter <= 20 ? MakeColor(0, 255, 0) : MakeColor(0, 0, 255);
        if (++blinkCounter > 30) blinkCounter = 0;
      }
      list->SetRowColor(i, colour);
    }
  }
  if (deleteBox && deleteBox->result != -1) {
    int row = list ? list->GetSelected() : -1;
    RelationList* l = ListOf(page);
    // Here 0 is the confirming answer, unlike the input dialogs, where it is 1. The selected row
    // must still carry the id the box was opened for, so a selection changed in the meantime
    // cancels the deletion.
    if (deleteBox->result == 0 && row >= 0 && l && list->GetRowData(row) == deleteRecordId)
      SendDeleteRelation(page, l->Find(static_cast<int32_t>(deleteRecordId)));
    if (list) list->Select(-1);
    MsgBox::Destroy(deleteBox);
    deleteBox = nullptr;
    deleteRecordId = 0;
  }
}
