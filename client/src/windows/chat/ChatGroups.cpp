/*
 * Keeps the hero's chat groups, their windows and the popup on a member. Server packets of main
 * type 153 create, change and remove groups in OnPacket, and each change of the group list is
 * passed on to the friend form's rows. A group owns its members and its window, while the window
 * points back to the group, so RemoveGroup frees them together. Popup choices that need an answer
 * open a dialog, and ChatGroupMemberMenu::Update sends the request once it is answered.
 */
#include "client/src/windows/chat/ChatGroups.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/render/RichText.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatLine.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/ChatView.h"
#include "client/src/windows/chat/ConversationHistory.h"
#include "client/src/windows/chat/EmotePanel.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/GroupMenu.h"

namespace {

// Index 1 is the pane that shows the history text; the window code reaches it as historyParts[1],
// so the order matters.
const char* const kHistoryNames[6] = {"wnd", "neirong", "up2", "area2", "bar2", "down2"};
// The order gives the item indexes that ChatGroupMemberMenu::OnItem switches on.
const char* const kMemberItems[4] = {"jiaren", "shanren", "jiahaoyou", "zudui"};
constexpr int kMaxWindows = 10;

uint32_t OwnId() { return g_character ? g_character->id : 0; }
const char* OwnName() { return g_character ? g_character->name : ""; }

FriendForm* Friends() { return g_mainMenu ? g_mainMenu->friendForm : nullptr; }

// A name field of the wire into a 16-byte field: cut to 15 bytes, terminated.
void CopyName(char (&out)[16], const CharacterPayload& p, size_t at) {
  std::string s = p.Text(at, 16);
  if (s.size() > 15) s.resize(15);
  std::memcpy(out, s.c_str(), s.size() + 1);
}


// Carries both the hero's id and the id of the member to go, so the group's creator can use it to
// remove somebody else.
void SendLeave(uint32_t groupId, uint32_t memberId) {
  uint8_t body[12] = {};
  PutU32(body, groupId);
  PutU32(body + 4, OwnId());
  PutU32(body + 8, memberId);
  hud::Send(153, 11, body, sizeof body);
}

void SendAddMember(uint32_t groupId, const char* text) {
  uint8_t body[24] = {};
  PutU32(body, groupId);
  PutU32(body + 4, OwnId());
  // Copies at most 16 bytes and fills the rest with zeros. A text of 16 bytes or more fills the
  // field without a closing zero.
  std::strncpy(reinterpret_cast<char*>(body + 8), text ? text : "", 16);
  hud::Send(153, 12, body, sizeof body);
}

void OnMemberItem(int index, void* user) { static_cast<ChatGroupMemberMenu*>(user)->OnItem(index); }

}  // namespace

// ---- the list

ChatGroupList* ChatGroupList::Instance() { return g_mainMenu ? g_mainMenu->chatGroupList : nullptr; }

ChatGroupList* ChatGroupList::Create() {
  auto* l = new ChatGroupList();
  l->memberMenu = ChatGroupMemberMenu::Create();
  return l;
}

void ChatGroupList::Destroy(ChatGroupList* l) {
  if (!l) return;
  // The groups go before the member menu because RemoveGroup still looks at it. RemoveGroup leaves
  // the vector alone, so the loop can run over it.
  for (ChatGroup* g : l->groups) l->RemoveGroup(g);
  l->groups.clear();
  ChatGroupMemberMenu::Destroy(l->memberMenu);
  delete l;
}

const std::vector<ChatGroup*>& ChatGroupList::Groups() {
  // A shared empty list stands in when there is no HUD, so callers such as Find can loop without a
  // check.
  static const std::vector<ChatGroup*> kNone;
  ChatGroupList* l = Instance();
  return l ? l->groups : kNone;
}

ChatGroup* ChatGroupList::Find(uint32_t id) {
  for (ChatGroup* g : Groups())
    if (g->id == id) return g;
  return nullptr;
}

int ChatGroupList::IndexOf(const ChatGroup* group) {
  const std::vector<ChatGroup*>& gs = Groups();
  for (size_t i = 0; i < gs.size(); ++i)
    if (gs[i] == group) return static_cast<int>(i);
  return -1;
}

// Frees the group, its members and its window. The caller must take the group out of the list and
// the friend form itself, and must not use the pointer afterwards.
void ChatGroupList::RemoveGroup(ChatGroup* g) {
  // The popup may be open on this very window, so it is closed before the window is destroyed.
  if (memberMenu && memberMenu->window == g->window) memberMenu->Close();
  ChatGroupMenu::Destroy(g->window);
  for (ChatGroupMember* m : g->members) delete m;
  delete g;
}

void ChatGroupList::Clear() {
  ChatGroupList* l = Instance();
  if (!l) return;
  for (ChatGroup* g : l->groups) {
    // The friend form's row goes first, while the group it refers to still exists.
    FriendForm::RemoveGroupRow(Friends(), g);
    l->RemoveGroup(g);
  }
  l->groups.clear();
}

// Builds a group without adding it to the list; the caller fills in the members and does that. If
// no form is free the group lives without a window, and messages to it are dropped.
ChatGroup* ChatGroupList::NewGroup(uint32_t id, const char* name) {
  auto* g = new ChatGroup();
  g->id = id;
  std::snprintf(g->name, sizeof g->name, "%s", name);
  // The lowest window number no live group uses: a group never shares a
  // form with another.
  for (int n = 0; n < kMaxWindows && !g->window; ++n) {
    char form[16];
    std::snprintf(form, sizeof form, "qunliao%d", n);
    Form* f = hud::FindForm(form);
    bool used = false;
    // Forms are compared, not numbers: with forms 0 and 2 in use the new group gets form 1.
    for (const ChatGroup* other : groups) used = used || (other->window && other->window->form == f);
    if (f && !used) g->window = ChatGroupMenu::Create(form);
  }
  if (g->window) g->window->group = g;
  return g;
}

// True means the packet was handled here. Subtypes 5 and above 8 are refused so that the caller
// can offer them elsewhere; the rest count as handled even without a HUD.
bool ChatGroupList::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 153) return false;
  ChatGroupList* l = Instance();
  CharacterPayload p = CharacterPayload::Of(frame, size);
  uint8_t sub = FrameSub(frame);
  if (sub == 5 || sub > 8) return false;
  if (!l) return true;
  uint32_t id = p.U32(0);
  ChatGroup* g = Find(id);
  switch (sub) {
    case 0:
    case 6: {
      char name[16];
      // The offsets leave room for 20 members: ids from 4 (20 * 4 bytes), names from 84 (20 * 16
      // bytes), the group's name at 404 and the online flags from 420.
      CopyName(name, p, 404);
      ChatGroup* ng = l->NewGroup(id, name);
      for (size_t i = 0; i < kMaxMembers; ++i) {
        uint32_t member = p.U32(4 + 4 * i);
        // The first zero id ends the member list.
        if (member == 0) break;
        auto* m = new ChatGroupMember();
        m->id = member;
        CopyName(m->name, p, 84 + 16 * i);
        m->online = p.U8(420 + i);
        ng->members.push_back(m);
      }
      l->groups.push_back(ng);
      FriendForm::AddGroupRow(Friends(), ng);
      return true;
    }
    case 1:
      // A member for an unknown or full group is ignored, but the packet still counts as handled.
      if (g && g->members.size() < kMaxMembers) {
        auto* m = new ChatGroupMember();
        m->id = p.U32(4);
        CopyName(m->name, p, 8);
        m->online = p.U8(24);
        g->members.push_back(m);
      }
      return true;
    case 2: {
      if (!g) return true;
      uint32_t member = p.U32(4);
      // When the hero is the one leaving, the whole group goes. The row and the list entry are
      // removed before RemoveGroup frees the object both refer to.
      if (member == OwnId()) {
        FriendForm::RemoveGroupRow(Friends(), g);
        l->groups.erase(std::remove(l->groups.begin(), l->groups.end(), g), l->groups.end());
        l->RemoveGroup(g);
        return true;
      }
      for (size_t i = 0; i < g->members.size(); ++i)
        if (g->members[i]->id == member) {
          delete g->members[i];
          g->members.erase(g->members.begin() + static_cast<long>(i));
          break;
        }
      return true;
    }
    case 3: {
      char name[16];
      CopyName(name, p, 4);
      ChatGroup* ng = l->NewGroup(id, name);
      auto* m = new ChatGroupMember();
      // Only the group's id and name are read from this packet, so the hero is put in as the first
      // member, online.
      m->id = OwnId();
      std::snprintf(m->name, sizeof m->name, "%s", OwnName());
      m->online = 1;
      ng->members.push_back(m);
      l->groups.push_back(ng);
      FriendForm::AddGroupRow(Friends(), ng);
      return true;
    }
    case 4:
      if (g) {
        FriendForm::RemoveGroupRow(Friends(), g);
        l->groups.erase(std::remove(l->groups.begin(), l->groups.end(), g), l->groups.end());
        l->RemoveGroup(g);
      }
      return true;
    case 7:
    case 8:
      if (g)
        for (ChatGroupMember* m : g->members)
          if (m->id == p.U32(4)) m->online = sub == 7;
      return true;
    default:
      return false;
  }
}

// Takes over the line and frees it on every path, so the caller must not use it afterwards. Lines
// for an unknown, blocked or windowless group are lost.
void ChatGroupList::AddMessage(ChatLine* line, int32_t, int32_t groupId) {
  ChatGroup* g = Find(static_cast<uint32_t>(groupId));
  if (g && !g->blocked && g->window) {
    g->window->AddLine(line);
    // The mark for unread messages is set only while the group's window is not the highlighted
    // one; OpenWindow clears it.
    if (!g->window->form || !g->window->form->highlighted) g->newMessage = 1;
  }
  ChatLine::Free(line);
}

void ChatGroupList::OpenWindow(ChatGroup* g) {
  if (!g) return;
  // A blocked group only gets a notice, and its unread mark stays as it is.
  if (g->blocked) {
    ChatSystem::ShowSystemMessage("该群已屏蔽，想要发言请先取消屏蔽", 5, 0);
    return;
  }
  ChatGroupMenu::Open(g->window, g->id);
  if (g->window && g->window->form) g->window->form->SetHighlight(true);
  g->newMessage = 0;
}

void ChatGroupList::Update(int, int) {
  InterfaceManager* ui = InterfaceManager::Instance();
  int mx = ui ? ui->mouseX : 0, my = ui ? ui->mouseY : 0;
  for (ChatGroup* g : groups)
    if (g->window) g->window->UpdateScrollBars(mx, my);
  if (memberMenu) memberMenu->Update();
  if (FriendForm* f = Friends()) GroupMenu::Update(f->groupMenu);
}

// ---- a group's window

ChatGroupMenu* ChatGroupMenu::Create(const char* formName) {
  // Every component is looked up by name and may be missing, so what depends on one is set up only
  // if it was found.
  auto* w = new ChatGroupMenu();
  // The helper supplies the form and the edit field, so it has to exist before the lookups below.
  w->dialog = new DialogHelper(formName, "input", nullptr, nullptr);
  w->form = w->dialog->form;
  w->input = w->dialog->edit;
  Form* f = w->form;
  char name[16];
  for (int i = 0; i < kMemberRows; ++i) {
    // The component names count from 1 while the slots count from 0: slot 0 is "cy1".
    std::snprintf(name, sizeof name, "cy%d", i + 1);
    w->memberSlots[i] = hud::FindComponent(f, name);
    if (w->memberSlots[i]) {
      w->memberSlots[i]->SetEventCallback(&OnMemberEvent, w);
      w->memberSlots[i]->SetDrawCallback(&DrawMember, w);
    }
  }
  for (int i = 0; i < 6; ++i) {
    w->historyParts[i] = hud::FindComponent(f, kHistoryNames[i]);
    if (w->historyParts[i]) w->historyParts[i]->SetVisible(false);
  }
  w->chatPane = hud::FindComponent(f, "chat");
  if (f) {
    w->emotePanel = EmotePanel::Open(f, w->input);
    w->chatScroll = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, 0);
    w->memberScroll = CreateScrollBar(f, "up1", "down1", "bar1", "area1", true, 0, 0);
    w->historyScroll = CreateScrollBar(f, "up2", "down2", "bar2", "area2", true, 0, 0);
  }
  w->chatText = new RichTextBox();
  // The 10 pixels taken off here match the 10 pixels DrawPane leaves above the text.
  ChatView::SetupConversationBox(w->chatText, w->chatPane ? w->chatPane->height - 10 : 100);
  w->historyText = new RichTextBox();
  ChatView::SetupConversationBox(w->historyText, w->historyParts[1] ? w->historyParts[1]->height - 10 : 100);
  if (w->chatPane) {
    w->chatPane->SetDrawCallback(&DrawPane, w);
    w->chatPane->SetWheelTarget(w->chatScroll);
  }
  if (w->historyParts[1]) {
    w->historyParts[1]->SetDrawCallback(&DrawPane, w);
    w->historyParts[1]->SetWheelTarget(w->historyScroll);
  }
  for (const char* b : {"close", "end", "face", "upData", "del", "input", "jilu"})
    if (Component* c = hud::FindComponent(f, b)) c->SetEventCallback(&OnEvent, w);
  return w;
}

// Frees what the window made and takes its callbacks off the form. The form itself is not deleted
// here, as it goes by number and NewGroup can give it out again.
void ChatGroupMenu::Destroy(ChatGroupMenu* w) {
  if (!w) return;
  for (ScrollBar* bar : {w->chatScroll, w->memberScroll, w->historyScroll})
    if (bar) bar->Free();  // frees itself
  EmotePanel::Free(w->emotePanel);
  delete w->chatText;
  delete w->historyText;
  if (w->form) w->form->Close(true);
  // The form may serve a later group: its hooks forget this window.
  for (Component* c : w->memberSlots)
    if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
  for (const char* b : {"close", "end", "face", "upData", "del", "input", "jilu", "chat", "neirong"})
    if (Component* c = hud::FindComponent(w->form, b)) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr);
  // The helper goes last, since the form pointer used above was taken from it.
  delete w->dialog;
  delete w;
}

void ChatGroupMenu::Open(ChatGroupMenu* w, uint32_t groupId) {
  if (!w) return;
  // Kept for ToggleHistory, which builds the history file's name from it.
  w->groupId = groupId;
  if (w->form) w->form->Open(false);
}

void ChatGroupMenu::AddLine(const ChatLine* line) {
  ChatView::AddConversationLine(chatText->layout(), line);
  // Moves the view to the newest line after adding it.
  FollowConversationEnd(chatText, chatScroll);
}

void ChatGroupMenu::UpdateScrollBars(int mx, int my) {
  if (!form || !form->open) return;
  for (ScrollBar* bar : {chatScroll, memberScroll, historyScroll})
    if (bar) bar->Update(mx, my);
  // The scroll range is the number of members that do not fit: three more members than rows gives
  // a maximum of 3, and fewer members than rows gives 0.
  int over = group ? static_cast<int>(group->members.size()) - kMemberRows : 0;
  if (memberScroll) memberScroll->SetMax(over > 0 ? over : 0);
}

void ChatGroupMenu::Send() {
  if (!input) return;
  std::string typed = input->Caption() ? input->Caption() : "";
  // The raw input is limited to 1024 bytes before it is trimmed.
  if (typed.size() > 1024) typed.resize(1024);
  std::string text = ChatTraffic::TrimInput(typed.c_str(), typed.size());
  if (!text.empty() && group) {
    // The group travels in the text itself: group 123 and the text hello give "123 hello".
    std::string line = std::to_string(group->id) + " " + text;
    if (ChatTraffic* chat = ChatTraffic::Instance()) chat->SendChat(line.c_str(), kChannelGroup);
  }
  // The field is emptied even if nothing was left to send.
  input->SetCaption("", input->alignment);
}

void ChatGroupMenu::ToggleHistory() {
  historyShown = !historyShown;
  for (Component* c : historyParts)
    if (c) c->SetVisible(historyShown != 0);
  // The file is read only when the pane has just been shown, so each opening loads the history
  // again.
  if (!historyParts[1] || !historyParts[1]->visible) return;
  char file[64];
  std::snprintf(file, sizeof file, ".\\Chat\\Group_%u", groupId);
  LoadConversationHistory(file, historyText, historyScroll);
}

void ChatGroupMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<ChatGroupMenu*>(user);
  if (!e || !e->component || !e->component->name) return;
  std::string name = e->component->name;
  if (name == "input") {
    // The edit field reacts to Enter alone; the buttons below react to clicks.
    if (e->type == COMPONENT_EVENT_TYPE_ENTER) w->Send();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (name == "close" || name == "end") {
    if (w->form) w->form->Close(false);
  } else if (name == "face") {
    if (w->emotePanel) w->emotePanel->Show(!w->emotePanel->Shown());
    if (InterfaceManager* ui = InterfaceManager::Instance(); ui && w->input) ui->SetFocus(w->input);
  } else if (name == "upData") {
    w->Send();
  } else if (name == "del") {
    w->chatText->Clear();
    FollowConversationEnd(w->chatText, w->chatScroll);
  } else if (name == "jilu") {
    w->ToggleHistory();
  }
}

void ChatGroupMenu::OnMemberEvent(ComponentEvent* e, void* user) {
  auto* w = static_cast<ChatGroupMenu*>(user);
  if (!e || !e->component || !w->group) return;
  // The digits after "cy" give the slot and the scroll position is added: "cy3" with the bar at 4
  // is 3 - 1 + 4, member 6 counted from 0.
  int row = std::atoi(e->component->name + 2) - 1 + (w->memberScroll ? w->memberScroll->position : 0);
  if (row < 0 || row >= static_cast<int>(w->group->members.size())) return;
  if (e->type == COMPONENT_EVENT_TYPE_CLICK || e->type == COMPONENT_EVENT_TYPE_RIGHT_DOWN) w->selectedMember = row;
  // The popup waits for the release of the right button; the press before it has already selected
  // the row.
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP)
    if (ChatGroupList* l = ChatGroupList::Instance(); l && l->memberMenu) l->memberMenu->Open(w, row);
}

void ChatGroupMenu::DrawMember(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ChatGroupMenu*>(user);
  int row = std::atoi(c->name + 2) - 1 + (w->memberScroll ? w->memberScroll->position : 0);
  if (!w->group || row < 0 || row >= static_cast<int>(w->group->members.size())) {
    // A slot past the end of the list is blanked, as it may still show a member who has left or
    // scrolled away.
    c->SetCaption("", c->alignment);
    return;
  }
  const ChatGroupMember* m = w->group->members[row];
  // The name and colour are set on every draw, so changes in the list or the online state need no
  // separate refresh.
  c->SetCaption(m->name, c->alignment);
  if (m->online)
    c->SetCaptionColor(255, 255, 255);
  else
    c->SetCaptionColor(128, 128, 128);
  // The chosen member's row: a white fill at alpha 100.
  if (row == w->selectedMember && g_pixelOps)
    FillRectAlpha(formX + c->x, formY + c->y, c->width, c->height, MakeColor(255, 255, 255), 100);
}

void ChatGroupMenu::DrawPane(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<ChatGroupMenu*>(user);
  // One callback serves both panes, so the component decides which text and scroll bar belong
  // together.
  bool history = c == w->historyParts[1];
  RichTextBox* box = history ? w->historyText : w->chatText;
  ScrollBar* bar = history ? w->historyScroll : w->chatScroll;
  if (bar) box->SetScrollLine(bar->position);
  box->Draw(formX + c->x, formY + c->y + 10, nullptr);
}

// ---- the member popup

ChatGroupMemberMenu* ChatGroupMemberMenu::Create() {
  auto* m = new ChatGroupMemberMenu();
  m->form = hud::FindForm("pop5");
  return m;
}

void ChatGroupMemberMenu::Destroy(ChatGroupMemberMenu* m) {
  if (!m) return;
  // The popup's list is closed and freed first, then the dialogs that may still be waiting for an
  // answer.
  m->Close();
  InputDialog::Destroy(m->pendingInput);
  MsgBox::Destroy(m->pendingConfirm);
  delete m;
}

void ChatGroupMemberMenu::Close() {
  if (!list) return;
  list->Close();
  // The global pointer must not keep pointing at the list that is deleted next.
  if (g_openPopupMenu == list) g_openPopupMenu = nullptr;
  delete list;
  list = nullptr;
}

void ChatGroupMemberMenu::Open(ChatGroupMenu* w, int index) {
  // Only one popup exists at a time, so an earlier one is freed before a new list replaces the
  // pointer.
  Close();
  if (!form || !w || !w->group) return;
  // The window and row are remembered because the choice comes later, through OnItem.
  window = w;
  member = index;
  Component* items[4];
  for (int i = 0; i < 4; ++i) items[i] = form->GetComponent(kMemberItems[i]);
  list = new PopupMenu(form, items, 4);
  list->hoverSprite.Load("MB_BOX_BT.spr", false);
  list->selectCallback = &OnMemberItem;
  list->user = this;
  const ChatGroup* g = w->group;
  // A group's id is the character id of its creator, so comparing it with the hero's id tells who
  // may remove members.
  bool creator = g->id == OwnId();
  bool onCreator = index >= 0 && index < static_cast<int>(g->members.size()) && g->members[index]->id == g->id;
  // Only the creator may remove a member, and not the creator's own entry.
  if (items[1]) items[1]->SetEnable(creator && !onCreator);
  for (int i : {0, 2, 3})
    if (items[i]) items[i]->SetEnable(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) form->SetPosition(ui->mouseX, ui->mouseY);
  list->Open();
}

// Carries out the chosen item. A refusal because the group or the team is full returns early and
// leaves the popup open; the other choices end by closing it.
void ChatGroupMemberMenu::OnItem(int index) {
  const ChatGroup* g = window ? window->group : nullptr;
  if (!g) return;
  // The row is checked again, as members may have left while the popup was open.
  const ChatGroupMember* m = member >= 0 && member < static_cast<int>(g->members.size()) ? g->members[member] : nullptr;
  switch (index) {
    case 0:
      if (g->members.size() >= ChatGroupList::kMaxMembers) {
        ChatSystem::ShowSystemMessage("群成员已达到上限", 5, 0);
        return;
      }
      if (!pendingInput) {
        pendingInput = InputDialog::Create("请输入要添加的成员的名字或ID", "", 0);
        // The id is kept, not a pointer, because the group can be removed before the dialog is
        // answered.
        inputGroup = g->id;
      }
      break;
    case 1:
      if (m && !pendingConfirm) {
        pendingConfirm = MsgBox::Create("删除成员", "确定删除该成员？", 2, 0);
        confirmGroup = g->id;
        // The member is also kept by id, since row numbers shift when somebody leaves.
        confirmMember = m->id;
      }
      break;
    case 2:
      if (m) {
        char id[16];
        // The relation request takes text, so the id is written out in decimal.
        std::snprintf(id, sizeof id, "%u", m->id);
        FriendForm::SendAddRelation(0, id);
      }
      break;
    case 3:
      if (TeamMenu::EntryCount() < 6) {
        if (ChatTraffic* chat = ChatTraffic::Instance(); chat && m) chat->SendRequest(static_cast<int32_t>(m->id), 1);
      } else {
        ChatSystem::ShowSystemMessage("队伍人数不允许增加了!", 5, 0);
        return;
      }
      break;
    default:
      return;
  }
  Close();
}

void ChatGroupMemberMenu::Update() {
  // A result of -1 means the dialog is still open. Any other result ends it, whether or not
  // something is sent.
  if (pendingInput && pendingInput->result != -1) {
    const char* text = InputDialog::GetText(pendingInput);
    // Here 1 is the accepting answer, while the message box below uses 0. The group is looked up
    // again, and the text is sent before its dialog is destroyed.
    if (pendingInput->result == 1 && text && text[0] && ChatGroupList::Find(inputGroup)) SendAddMember(inputGroup, text);
    InputDialog::Destroy(pendingInput);
    pendingInput = nullptr;
  }
  if (pendingConfirm && pendingConfirm->result != -1) {
    if (pendingConfirm->result == 0 && ChatGroupList::Find(confirmGroup)) SendLeave(confirmGroup, confirmMember);
    MsgBox::Destroy(pendingConfirm);
    pendingConfirm = nullptr;
  }
}
