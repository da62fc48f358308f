// The master and apprentice window (form "master"): the master's card, the
// apprentices with level, job and graduation, the apprentice points and
// their exchange, and the requests of main 123. It is the second page of
// the social page switcher (family, master, friends).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/src/ui/PopupMenu.h"

struct Form;
struct Component;
struct ComponentEvent;
struct ScrollBar;
struct Sprite;
class MsgBox;

// One apprentice, also its wire form in 123/2 (24 bytes).
struct ApprenticeRecord {
  uint32_t id = 0;
  char name[16] = {};
  uint8_t level = 0;
  uint8_t job = 0;
  uint8_t graduated = 0;  // 1 graduated
  uint8_t online = 0;
};

// The master, also its wire form in 123/3 (44 bytes); id 0 = no master.
struct MasterInfo {
  uint32_t id = 0;
  char name[16] = {};
  char guild[20] = {};
  uint8_t level = 0;
  uint8_t job = 0;
  uint8_t nobleRank = 0;
  uint8_t online = 0;
};

class MasterMenu : public SwitchPage {
 public:
  explicit MasterMenu(Form* form);
  static MasterMenu* Create();
  static void Destroy(MasterMenu* menu);
  // Open: closes at once and clears the apprentice buttons; closed: opens.
  // Null is the HUD's window.
  static void Toggle(MasterMenu* menu = nullptr);
  // The page operations: show (opening half of Toggle) and close.
  void Open(bool immediately) override;
  void Close() override;
  // Asks for the apprentice list (123/0) once per character.
  void Reset();
  // 123/31 {byte flag}: whether the master and apprentices see the player
  // online (the option switch 7); the options window sends it on a change.
  static void SendQuery(uint8_t flag);
  // Main 123 (subs it knows); false for everything else.
  bool OnPacket(const uint8_t* frame);
  void Update(int mouseX, int mouseY);

  // The selected apprentice: 1-based, -1 none; what the row click does.
  void Select(int index);
  void SortBy(int column);
  int ScrollMax() const;

  Sprite* lineSprite = nullptr;
  ScrollBar* scroll = nullptr;
  MsgBox* box = nullptr;
  int selected = -1;
  MasterInfo master;
  std::vector<ApprenticeRecord> apprentices;
  uint8_t queried = 0;
  int32_t points = 0;
  uint32_t expelId = 0;
  bool descending[4] = {};
  int scrollPos = 0;
  int scrollMax = 0;
};
