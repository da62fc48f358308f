// The family (clan) of the local player: its figures, announcement, members
// with ranks, alliances and enemies, halls and attributes, the rights each
// rank has and the family requests. The character owns the record (null
// without a family); the family windows read it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/PopupMenu.h"

class MsgBox;
class ClientHome;

// A member; the first 44 bytes are the wire record of 113/11.
struct FamilyMember {
  uint32_t id = 0;
  char name[16] = {};
  uint8_t rank = 3;  // 0 leader, 1 deputy, 2 elder, 3 member
  uint8_t level = 0;
  uint8_t job = 0;
  uint8_t online = 0;
  int32_t contribution = 0;
  int32_t contributionFigure = 0;
  char lastOnline[12] = {};  // "1900-1-0" = never
  ClientHome* owner = nullptr;
  char hallName[256] = {};
};

// An alliance or an enemy (52-byte wire record).
struct FamilyEntry {
  uint32_t id = 0;
  char name[48] = {};
};

// The rank names shown by the member list and the name plates.
const char* FamilyRankName(int rank);
// The rights word of a rank (0 outside 0..3).
uint32_t FamilyRights(int rank);
// Member cap and hall cap by family level (0 outside 0..10).
int FamilyMemberCap(int level);
int FamilyHallCap(int level);
// The relations window redraws the alliance and enemy lists.
void FamilyListRefresh();

class ClientHome {
 public:
  enum Right : uint32_t {
    kInvite = 0x01,
    kAnnounce = 0x04,
    kSelfNominate = 0x10,
    kRaiseResources = 0x20,
    kRaiseStrength = 0x40,
    kLevelUp = 0x80,
  };
  enum Flag { kFlagAnnouncement, kFlagName, kFlagLevel, kFlagMoney, kFlagNomination, kFlagResources,
              kFlagStrength, kFlagProsperity, kFlagVigour, kFlagHalls, kFlagAttributes, kFlagCount };

  static ClientHome* Create();  // the full record (hall part included)
  virtual ~ClientHome();
  // Every main-113 message (consumed); false for other mains.
  virtual bool OnPacket(const uint8_t* frame, size_t size);
  // Answers the alliance question once the box has a result.
  void Update();

  FamilyMember* FindMember(uint32_t id);
  // That member's family contribution, 0 when not listed.
  int32_t GetMemberContribution(uint32_t id);
  // The own member's rank; 3 when the player is not listed.
  uint8_t GetOwnRank();
  bool HasRight(uint32_t bit);
  void SortMembers(int column, bool descending);
  FamilyMember* OwnMember();

  // Requests (main 113).
  static bool CheckFamilyName(const char* name);
  static void RequestCreate(const char* name);
  void RequestInvite(uint32_t targetId, const char* name = nullptr);
  void RequestLeave();
  void RequestExpel(uint32_t memberId);
  void RequestSetRank(uint32_t memberId, uint8_t rank);
  void RequestAnnouncement(const char* text);
  void RequestSelfNomination();
  void RequestUpgrade(uint8_t kind);  // 0 level, 1 resources, 2 strength
  void RequestCreateHall(const char* name);
  void RequestDissolveHall(uint32_t memberId);
  void RequestRaiseAttribute(uint32_t attribute);

  uint32_t familyId = 0;
  char name[20] = {};
  std::vector<FamilyMember*> members;
  std::string announcement;
  bool hasAnnouncement = false;
  int32_t money = 0;
  int32_t prosperity = 0;
  uint8_t nomination = 0;
  uint8_t level = 0;
  int32_t resources = 0;
  uint8_t strength = 0;
  uint32_t memberCount = 0;
  uint32_t memberCap = 0;
  int32_t reserve = 0;
  int32_t vigour = 0;
  FamilyMember* leader = nullptr;
  uint8_t changed[kFlagCount] = {};
  FamilyMember* ownMember = nullptr;
  std::vector<FamilyEntry> alliances;
  std::vector<FamilyEntry> enemies;
  char allianceRequester[20] = {};
  MsgBox* allianceQuestion = nullptr;
  // The hall part.
  int32_t hallCount = 0;
  int32_t life = 0, magic = 0, defence = 0, attack = 0;

 protected:
  ClientHome() = default;
  bool Dispatch(const uint8_t* frame, size_t size);
  bool DispatchHalls(const uint8_t* frame, size_t size);
};

class InputDialog;
class DialogHelper;
class PopupMenu;
struct ScrollBar;
struct Form;
struct Component;
class FamilyListMenu;

struct TextArea;
class FamilyMenu : public SwitchPage {
 public:
  static FamilyMenu* Create();
  static void Destroy(FamilyMenu* menu);
  void Init() {}
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }
  static FamilyMenu* Instance();
  // The character's family record (or none) changed.
  static void SetFamily(ClientHome* family);
  // The name input of a new family (113/0) or a new hall (113/70).
  static void OpenNameInput(const char* prompt);
  static void Toggle();
  // The page operations: without a family the join list opens instead.
  void Open(bool immediately) override;
  bool IsAvailable() override;

  // What the hooks run.
  void OnButton(Component* c);
  void OnListClick(int y, bool right);
  void OnHeader(int column);
  void OnMemberMenu(int choice);
  void Confirm(int action, const char* text);
  void RefreshLabels(bool clear);
  void EnableButtons();
  void DrawMembers(Component* c, int formX, int formY);
  int ListScroll() const;

  FamilyMenu() : SwitchPage(nullptr) {}
  ClientHome* family = nullptr;
  uint32_t selectedId = 0;
  int selectedLine = -1;
  uint8_t action = 0;
  uint8_t inputMode = 0;
  InputDialog* input = nullptr;
  MsgBox* confirm = nullptr;
  DialogHelper* editor = nullptr;
  PopupMenu* memberMenu = nullptr;
  uint32_t popupMemberId = 0;
  ScrollBar* listBar = nullptr;
  bool descending = false;
  FamilyListMenu* relations = nullptr;
  TextArea* announcement = nullptr;  // over "explain", its scroll bar "up1" ... "area1"
};

// The families a player without a family can apply to (form "joinfamily").
class ListBox;
class JoinfamilyMenu {
 public:
  static JoinfamilyMenu* Create();
  static void Destroy(JoinfamilyMenu* menu);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Open();
  static void Close();
  static void Toggle();
  static void TakeList(const uint8_t* payload, size_t size);  // 113/56
  void OnButton(Component* c);

  Form* form = nullptr;
  ListBox* list = nullptr;
  ScrollBar* bar = nullptr;
};

// The applicants of the player's family (form "joinfamilylist").
class FamilyJoinListMenu {
 public:
  static FamilyJoinListMenu* Create();
  static void Destroy(FamilyJoinListMenu* menu);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Open(uint32_t familyId);
  static void Close();
  static void TakeList(const uint8_t* payload, size_t size);  // 113/55, 113/71
  void OnButton(Component* c);

  Form* form = nullptr;
  ListBox* list = nullptr;
  ScrollBar* bar = nullptr;
  uint32_t familyId = 0;
};

// The family's alliances and enemies (form "familylist").
class FamilyListMenu {
 public:
  static constexpr int kRows = 17;
  static FamilyListMenu* Create();
  static void Destroy(FamilyListMenu* menu);
  void Show();
  void Refresh();
  void SetLists(ClientHome* record);
  void PollInput();
  void OnClick(Component* c);
  void SelectTab(int tab);
  const std::vector<FamilyEntry>* Current() const;
  int ScrollMax() const;

  Form* form = nullptr;
  int tab = 0;  // 0 alliances, 1 enemies
  int selected = -1;
  int first = 0;
  ScrollBar* bar = nullptr;
  InputDialog* input = nullptr;
  ClientHome* record = nullptr;
};
