/*
 * Drives the context menu of a chat group, from the popup to the packets it leads to. Open builds
 * a new popup for one group, OnItemClick either flips the local block flag or opens a dialog, and
 * Update polls the dialogs and sends the request. A click finds its group by groupIndex, while the
 * dialogs use groupId, because positions can shift while a dialog waits for an answer.
 */
#include "client/src/windows/social/GroupMenu.h"

#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatGroups.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {

// The position in this table is the index passed to OnItemClick and also selects the entry of the
// enabled array in Open, so all three must keep the same order.
const char* const kGroupItemNames[GroupMenu::kItems] = {"jiaren", "tuiqun", "jiequn", "pingbi", "quxiao"};

uint32_t GroupOwnId() { return g_character ? g_character->id : 0; }

void GroupOnSelect(int index, void* user) { GroupMenu::OnItemClick(index, static_cast<GroupMenu*>(user)); }

// The box's group, when it is still in the list.
ChatGroup* StillThere(uint32_t id) { return ChatGroupList::Find(id); }

}  // namespace

GroupMenu* GroupMenu::Create() {
  auto* m = new GroupMenu();
  m->form = hud::FindForm("pop4");
  return m;
}

void GroupMenu::Destroy(GroupMenu* m) {
  if (!m) return;
  m->CloseList();
  InputDialog::Destroy(m->addMemberDialog);
  MsgBox::Destroy(m->leaveBox);
  MsgBox::Destroy(m->disbandBox);
  delete m;
}

// Clears the global open popup pointer if it refers to this list, which would otherwise dangle
// after the delete. Calling it without a list is harmless.
void GroupMenu::CloseList() {
  if (!list) return;
  list->Close();
  if (g_openPopupMenu == list) g_openPopupMenu = nullptr;
  delete list;
  list = nullptr;
}

void GroupMenu::Open(GroupMenu* m, FriendForm* owner, ChatGroup* group) {
  if (!m) return;
  m->CloseList();
  m->owner = owner;
  m->groupIndex = ChatGroupList::IndexOf(group);
  // Leaves before group is dereferenced when the group is not in the list.
  if (m->groupIndex < 0 || !m->form) return;
  Component* items[kItems];
  for (int i = 0; i < kItems; ++i) items[i] = m->form->GetComponent(kGroupItemNames[i]);
  m->list = new PopupMenu(m->form, items, kItems);
  m->list->hoverSprite.Load("MB_BOX_BT.spr", false);
  m->list->selectCallback = &GroupOnSelect;
  m->list->user = m;
  bool own = group->id == GroupOwnId();
  // In the player's own group disbanding is enabled and leaving is not; in other groups it is the
  // reverse. Of block and unblock, only the one that changes the current state is enabled.
  const bool enabled[kItems] = {true, !own, own, !group->blocked, group->blocked != 0};
  for (int i = 0; i < kItems; ++i)
    if (items[i]) items[i]->SetEnable(enabled[i]);
  if (InterfaceManager* ui = InterfaceManager::Instance()) m->form->SetPosition(ui->mouseX, ui->mouseY);
  m->list->Open();
}

void GroupMenu::OnItemClick(int index, GroupMenu* m) {
  if (!m) return;
  const std::vector<ChatGroup*>& groups = ChatGroupList::Groups();
  // The group list may have become shorter since the menu opened, so the stored index is checked
  // again.
  if (m->groupIndex < 0 || m->groupIndex >= static_cast<int>(groups.size())) return;
  ChatGroup* g = groups[m->groupIndex];
  switch (index) {
    case 0:
      // A full group returns early, which leaves the menu open and groupId unchanged.
      if (g->members.size() >= ChatGroupList::kMaxMembers) {
        ChatSystem::ShowSystemMessage("群成员已达到上限", 5, 0);
        return;
      }
      if (!m->addMemberDialog) m->addMemberDialog = InputDialog::Create("请输入要添加的成员的名字或ID", "", 0);
      break;
    case 1:
      if (!m->leaveBox) m->leaveBox = MsgBox::Create("退出", "确定退出该群？", 2, 0);
      break;
    case 2:
      if (!m->disbandBox) m->disbandBox = MsgBox::Create("解散", "确定解散该群？", 2, 0);
      break;
    case 3:
      // Blocking only sets a flag on the local group; no packet is sent from here.
      g->blocked = 1;
      break;
    case 4:
      g->blocked = 0;
      break;
    default:
      return;
  }
  m->groupId = g->id;
  m->CloseList();
}

// Each dialog is handled once its result leaves -1: the input dialog confirms with 1, the two
// message boxes with 0. A request is sent only if the group is still in the list, but the dialog
// is destroyed either way.
void GroupMenu::Update(GroupMenu* m) {
  if (!m) return;
  uint32_t own = GroupOwnId();
  if (m->addMemberDialog && m->addMemberDialog->result != -1) {
    if (m->addMemberDialog->result == 1 && StillThere(m->groupId)) {
      uint8_t body[24] = {};
      PutU32(body, m->groupId);
      PutU32(body + 4, own);
      // Up to 16 bytes fill the rest of the 24-byte body; shorter input is followed by zeros.
      std::strncpy(reinterpret_cast<char*>(body + 8), InputDialog::GetText(m->addMemberDialog), 16);
      hud::Send(153, 12, body, sizeof body);
    }
    InputDialog::Destroy(m->addMemberDialog);
    m->addMemberDialog = nullptr;
  }
  if (m->leaveBox && m->leaveBox->result != -1) {
    if (m->leaveBox->result == 0 && StillThere(m->groupId)) {
      uint8_t body[12] = {};
      PutU32(body, m->groupId);
      PutU32(body + 4, own);
      PutU32(body + 8, own);
      hud::Send(153, 11, body, sizeof body);
    }
    MsgBox::Destroy(m->leaveBox);
    m->leaveBox = nullptr;
  }
  if (m->disbandBox && m->disbandBox->result != -1) {
    if (m->disbandBox->result == 0 && StillThere(m->groupId)) {
      uint8_t body[4] = {};
      // Our own id is enough to name the group, since disbanding is enabled only where the group's
      // id equals it.
      PutU32(body, own);
      hud::Send(153, 10, body, sizeof body);
    }
    MsgBox::Destroy(m->disbandBox);
    m->disbandBox = nullptr;
  }
}
