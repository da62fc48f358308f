// The friend list "friendList": five pages (0 friends, 1 chat groups, 2
// traced players, 3 the block list, 4 allies), twelve visible rows, and the
// buttons that add or delete a relation, whisper, invite to the team, trace
// a player and create a chat group. Rows carry the relation's or the
// group's id. It is the friends page of the HUD's
// relations page switcher.
#pragma once
#include <cstdint>

#include "client/src/ui/PopupMenu.h"

struct Form;
struct Component;
struct ScrollBar;
class ListBox;
class PageGroup;
class InputDialog;
class MsgBox;
class GroupMenu;
struct RelationRecord;
struct ChatGroup;

class FriendForm {
 public:
  static constexpr int kPages = 5;
  static constexpr int kRows = 12;
  static constexpr int kGroupPage = 1;

  static FriendForm* Create();
  static void Destroy(FriendForm* w);
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  static void Toggle(FriendForm* w);
  // Toggle on the HUD's friend list (the main bar and the community hub).
  static void Toggle();
  static void Show(FriendForm* w, bool immediately);
  static void Close(FriendForm* w);
  static void ShowPage(FriendForm* w, int page);
  static void Refresh(FriendForm* w);
  static void AddRelationRow(FriendForm* w, int kind, RelationRecord* record);
  static void RemoveRelationRow(FriendForm* w, int kind, RelationRecord* record);
  static void AddGroupRow(FriendForm* w, ChatGroup* group);
  static void RemoveGroupRow(FriendForm* w, ChatGroup* group);

  static void SendAddRelation(int kind, const char* name, uint32_t id = 0);
  static void SendDeleteRelation(int kind, const RelationRecord* record);
  static void SendTrace(uint32_t ownId, uint32_t targetId);

  // The window as a page of the relations page switcher.
  SwitchPage* AsPage() { return &page_; }
  int CurrentPage() const;
  bool IsOpen() const;

  Form* form = nullptr;
  PageGroup* pages = nullptr;
  InputDialog* groupNameDialog = nullptr;
  GroupMenu* groupMenu = nullptr;
  ListBox* list = nullptr;
  Component* hint = nullptr;
  Component* titles[kPages] = {};
  ScrollBar* scroll = nullptr;
  InputDialog* addDialog = nullptr;
  MsgBox* deleteBox = nullptr;
  uint32_t deleteRecordId = 0;  // the record the delete box asks about
  int blinkCounter = 0;

 private:
  class Page : public SwitchPage {
   public:
    explicit Page(FriendForm* w) : SwitchPage(nullptr), window(w) {}
    void Open(bool immediately) override { FriendForm::Show(window, immediately); }
    void Close() override { FriendForm::Close(window); }
    FriendForm* window;
  };
  Page page_{this};

  void FillRelationRow(int row, const RelationRecord* r);
  void FillGroupRow(const ChatGroup* g);
  void OnButton(const char* name, int type);
  void OnDoubleClick();
  void CreateGroup();
  void PollDialogs();
  static void ButtonEvent(struct ComponentEvent* e, void* user);
  static void PageChanged(int page, void* user);
};
