// The chat-group popup of the friend list ("pop4": add a member, leave,
// disband, block, unblock) with its prompts and confirmations.
#pragma once
#include <cstdint>

struct Form;
class FriendForm;
class PopupMenu;
class InputDialog;
class MsgBox;
struct ChatGroup;

class GroupMenu {
 public:
  static constexpr int kItems = 5;
  static GroupMenu* Create();
  static void Destroy(GroupMenu* m);
  static void Open(GroupMenu* m, FriendForm* owner, ChatGroup* group);
  static void OnItemClick(int index, GroupMenu* m);
  static void Update(GroupMenu* m);
  void CloseList();

  Form* form = nullptr;
  FriendForm* owner = nullptr;
  int groupIndex = -1;
  uint32_t groupId = 0;  // the group the boxes ask about
  PopupMenu* list = nullptr;
  InputDialog* addMemberDialog = nullptr;
  MsgBox* leaveBox = nullptr;
  MsgBox* disbandBox = nullptr;
};
