// The team: up to six members on the form "team" (slot 1 the own entry with
// the large portrait, slots 2..6 the others with up to two pet rows each),
// the member popup, the own-portrait controls (PK mode chooser, rage and
// hostility stars, the conversion offer), the team's voice messages, and
// the own pets' panel with its pet modes. The server drives all of it with
// main 71 (team), main 4 (voice) and the map's pet messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

struct Form;
struct Component;
struct ComponentEvent;
struct ProgressBar;
struct Sprite;
class MsgBox;
class StateList;
class PopupMenu;
class LootSettingPanel;
struct WaveClip;
struct VoiceRecorder;
struct PeerInfo;

// A pet row of a member or of the own pet panel.
struct TeamPet {
  std::string name;
  uint32_t petId = 0;
  uint8_t kind = 0;
  int32_t hp = 0, maxHp = 1, mp = 0, maxMp = 0;
  int32_t iconFrame = 0;  // frame of "GUAIWUS.spr"
};

struct TeamMember {
  std::string name;
  uint32_t id = 0;
  int32_t mapId = 0, x = 0, y = 0;  // x, y: tile position (71/9)
  uint8_t sex = 1;                  // 1 male
  uint8_t extra[8] = {};
  uint8_t isLeader = 0;
  int32_t hp = 0, maxHp = 1, mp = 0, maxMp = 0;
  int32_t level = 0;
  uint8_t job = 0;
  uint16_t mapExtra = 0;
  uint32_t voicePeerId = 0;
  char voiceIp[16] = {};
  uint32_t voicePort = 0;  // 0 = no voice address
  std::shared_ptr<WaveClip> voiceSound;  // the last played voice message
  uint8_t voiceOn = 1;     // 0 for the own entry
  std::shared_ptr<StateList> states;
  int slot = 0;
  uint8_t online = 1;
  bool nameKnown = false;
  bool leaderNoticeDue = false;  // "当前队长为%s" waits for the name
  std::vector<TeamPet> pets;    // at most two
};

// A pet's face of "GUAIWUS.spr" (frames 1 and up) centred in the component,
// greyed from the top by the HP it has lost.
void DrawPetFaceIn(Component* c, int formX, int formY, int iconFrame, int hp, int maxHp);

class TeamMenu {
 public:
  static TeamMenu* Create();
  static void Destroy(TeamMenu* menu);
  void Init() {}
  bool Update(int = 0, int = 0);
  // Main 71 (its subs) and main 4 (voice).
  bool OnPacket(const uint8_t* frame);
  // The HUD's team window, null outside the game stage.
  static TeamMenu* Instance();

  static std::vector<TeamMember>& Members();
  // The member with that player id, or none.
  static TeamMember* FindMember(uint32_t id);
  static TeamMember* AddMember(uint32_t id, uint8_t sex);
  static void RemoveMember(uint32_t id);
  // Every entry goes, the own one too, and the slots are hidden.
  static void ClearMembers();
  static int EntryCount() { return static_cast<int>(Members().size()); }
  // The pet commands of the hot keys (the own pet panel).
  static void SetPetMode(int mode);  // 0 attack, 1 passive, 2 follow
  static void PetAttackTarget();
  static void NextPet();
  // The own entry refreshed from the character; the own bars (-1 keeps a value).
  static void RefreshSelf();
  static void SetOwnBars(int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp, int32_t level);
  static void SetMemberValues(uint32_t id, int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp, int32_t level);
  // 64/45 {u32 points, i32 bar value}: the rage meter; true when taken.
  static bool OnPacket(const uint8_t* payload, size_t size);
  static bool HasRagePoints(uint32_t n) { return ragePoints >= n; }
  // Shows the conversion offer "liqi" once five rage points are full.
  static void OfferConversion();
  static void TogglePkChooser();
  // The formation flag (71/15): members who do not lead are refused some
  // functions while it is set.
  static uint32_t formation;
  static uint32_t leaderId;
  static bool autoAnswer;  // answers the ghost question at once
  // The hostility meter {revenge on, stars}; the ghost-state message clears both.
  static uint8_t ghostFlag;
  static int32_t ghostCounter;
  static uint32_t ragePoints;
  static int32_t rageBar;
  static uint32_t lastPkModeChange;

  // The popup on a member (what a right click on its slot opens).
  void OpenMemberMenu(TeamMember* member);
  void OnMemberMenuItem(int index);
  // Binds every member to its slot again (entry i to slot i + 1).
  void Rebind();
  void BindSlot(TeamMember& m, int slot);
  void ShowSlot(int slot, bool visible);
  void RefreshStates(TeamMember& m);
  void RefreshPetRows(TeamMember& m);
  // Team voice: the recorder's chunks go out to every member with a voice
  // address (nothing starts the recorder; tests add chunks), and a member's
  // voice message plays once. The game stage tells which address a
  // datagram came from (null for the game connection's frames).
  VoiceRecorder* recorder = nullptr;
  void SendVoice();
  void OnVoice(const uint8_t* frame);
  static void SetDatagramSender(const PeerInfo* sender);
  static void ForgetVoice(TeamMember& m);

  Form* form = nullptr;   // "team"
  Form* main1 = nullptr;  // "main1"
  PopupMenu* memberMenu = nullptr;
  uint32_t menuMemberId = 0;
  LootSettingPanel* lootPanel = nullptr;
  MsgBox* conversionBox = nullptr;
  Sprite* portraits[5][5] = {};  // small male, small female, big male, big female, job frame
  ProgressBar* hpBars[7] = {};
  ProgressBar* mpBars[7] = {};
  ProgressBar* petHpBars[7][2] = {};
  ProgressBar* petMpBars[7][2] = {};
  ProgressBar* rageBarControl = nullptr;
  uint32_t slotHp[7] = {}, slotMaxHp[7] = {}, slotMp[7] = {}, slotMaxMp[7] = {};
  uint32_t slotPetHp[7][2] = {}, slotPetMaxHp[7][2] = {}, slotPetMp[7][2] = {}, slotPetMaxMp[7][2] = {};
  uint32_t rageValue = 0, rageMax = 100;
  int drawnPkMode = -1;
  int starAlpha = 0, starStep = 25;
  int liqiFrame = 0, liqiDraws = 0;
  Sprite* buttonSprite = nullptr;  // "BT_LIGUI.spr"
  Sprite* starSprite = nullptr;    // "BOX_LIGUI_XING.spr"
  Sprite* rageStarSprite = nullptr;  // "BOX_SP_XING.spr"
  Sprite* petIcons = nullptr;      // "GUAIWUS.spr"
  Sprite* petRowIcons = nullptr;   // "BT_HUMAN_S_MON.spr"
};

// The own pets' panel on the form "team" (its row 1 components) and the
// pet modes list on "SlaveMenu".
struct PetRow {
  std::string name;
  uint32_t petId = 0;
  int32_t hp = 0, maxHp = 0, mp = 0, maxMp = 0, level = 0;
  uint8_t byte = 0;   // as the server gave it (78/20 byte 28)
  int32_t value = 0;  // as the server gave it (78/20 byte 33)
  int32_t skin = 0;   // the monster template's skin
};

class TeamPanel {
 public:
  static TeamPanel* Create();
  static void Destroy(TeamPanel* panel);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static TeamPanel* Instance();

  static std::vector<PetRow>& PetRows();  // at most two
  static PetRow* FindPetRow(uint32_t petId);
  // A row for a pet (not yet listed); AddPetRow lists it, false when two rows exist.
  static PetRow NewPetRow(uint32_t petId, int flag);
  static bool AddPetRow(const PetRow& row);
  static void RemovePetRow(uint32_t petId);
  static void ClearPets();
  // The row of that pet takes the value (HP, MP, maximum HP, maximum MP).
  static void UpdatePetValue(uint32_t petId, int32_t hp);
  static void SetPetMp(uint32_t petId, int32_t mp);
  static void SetPetMaxHp(uint32_t petId, int32_t maxHp);
  static void SetPetMaxMp(uint32_t petId, int32_t maxMp);
  // The selected row's pet, null when that row has none.
  static PetRow* GetSelectedEntry();
  void ShowRow(bool visible, int row);
  void LayOutRows();

  Form* form = nullptr;
  Form* modeForm = nullptr;  // "SlaveMenu"
  ProgressBar* hpBars[2] = {};
  ProgressBar* mpBars[2] = {};
  uint32_t hp[2] = {}, maxHp[2] = {}, mp[2] = {}, maxMp[2] = {};
  uint8_t modeImage = 0;
  Sprite* modeHighlight = nullptr;  // "MB_TASK_LINE.spr"
};

// The pet behaviour modes of the own pets (0 active attack, 1 passive
// counter-attack, 2 passive follow), one per row.
class PetModeMenu {
 public:
  static void SetMode(int mode);
  static void OrderAttack();
  static void SelectNextPet();
  static void AnnounceMode();
  static uint8_t selectedRow;
  static uint8_t mode[2];
};
