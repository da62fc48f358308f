// Keyboard shortcuts: 52 game actions, each bound to at most one key
// combination, kept in "config\hotkey.ini". Key events the forms did not
// take come here; the bound action runs on the main thread at once.
#pragma once
#include <cstdint>
#include <optional>

struct IniFile;
struct InputEvent;

// Key indexes shared with the keyboard device.
enum KeyIndex : int {
  kKeyEsc = 0,
  kKeyF1 = 1,  // .. F12 = 12
  kKeyF11 = 11,
  kKeyCtrl = 13,
  kKeyShift = 14,
  kKeyAlt = 15,
  kKeyTab = 16,
  kKeyPrintScreen = 17,
  kKeySpace = 18,
  kKeyUp = 19,
  kKeyDown = 20,
  kKeyA = 21,  // .. Z = 46
  kKeyZ = 46,
  kKeyEnter = 47,
  kKey1 = 48,  // .. 9 = 56
  kKey0 = 57,
  kKeyLeft = 58,
  kKeyRight = 59,
  kKeyGrave = 60,
  kKeyIndexCount = 61,
};
// The name the hot-key editor shows for a key index; "" for none.
const char* KeyIndexName(int key);
// The virtual key of a key index; 0 for none.
int KeyIndexVirtualKey(int key);

struct KeyCombo {
  uint8_t key = 0;
  uint8_t release = 0;  // fires on key release: ESC and ENTER only
  uint8_t shift = 0;
  uint8_t ctrl = 0;
  uint8_t alt = 0;
  bool operator==(const KeyCombo&) const = default;
  // The release flag is derived from the key, never read from a file.
  static KeyCombo Make(int key, int shift, int ctrl, int alt);
};

constexpr int kHotKeyActionCount = 52;

class HotKeyTable {
 public:
  // Returns the action that lost this combination, or -1.
  int Assign(int action, const KeyCombo& combo);
  bool GetByAction(int action, KeyCombo* combo) const;
  // The lowest action holding an equal combination, or -1.
  int FindAction(const KeyCombo& combo) const;
  void Clear();

 private:
  std::optional<KeyCombo> actions_[kHotKeyActionCount];
};

enum HotKeyAction : int {
  kActShortcut1 = 0,       // .. 9: lower shortcut row
  kActUpperShortcut1 = 10,  // .. 19: upper row
  kActPickUp = 20,
  kActSit = 21,
  kActAutoPlay = 22,
  kActHidePlayers = 23,
  kActAutoCast = 24,
  kActRide = 25,
  kActNextTarget = 26,
  kActAttributes = 27,
  kActBag = 28,
  kActFriends = 29,
  kActHelp = 30,
  kActBigMap = 31,
  kActRelations = 32,
  kActQuests = 33,
  kActSkills = 34,
  kActPets = 35,
  kActAutoPlaySettings = 36,
  kActGameMenu = 37,
  kActSafeLock = 38,
  kActTreasure = 39,
  kActPetMode0 = 40,
  kActPetMode1 = 41,
  kActPetMode2 = 42,
  kActPetAttack = 43,
  kActNextPet = 44,
  kActChatPrevious = 45,
  kActChatNext = 46,
  kActScreenshot = 47,
  kActHideFriendly = 48,
  kActQuickPet = 49,
  kActBossKey = 50,
  kActQuestTrackPage = 51,
};

struct HotKeyDefault {
  const char* section;  // the action's section in "config\hotkey.ini"
  uint8_t key, shift, ctrl, alt;
};
// The binding of every action on a fresh installation.
extern const HotKeyDefault kHotKeyDefaults[kHotKeyActionCount];

class HotKeyManager {
 public:
  static HotKeyManager* Create();  // the one manager, g_hotKeyManager
  static void Destroy();

  // A file that cannot be opened leaves every action on its default.
  bool Load(const char* file);
  void ResetDefaults() { LoadAll(nullptr); }
  void LoadAll(IniFile* ini);
  void LoadAction(IniFile* ini, int action, int key, int shift, int ctrl, int alt);
  void Save(const char* file) const;
  // The action that lost this combination, or -1.
  int SetKey(int action, int key, int shift, int ctrl, int alt);
  bool GetKey(int action, int* key, int* shift, int* ctrl, int* alt) const;
  int Dispatch(int key, int release, int shift, int ctrl, int alt);
  void RunAction(int action);
  bool OnKey(const InputEvent* event);
  static void PickUp();

  const HotKeyTable& table() const { return table_; }

 private:
  HotKeyTable table_;
};
extern HotKeyManager* g_hotKeyManager;

// The screenshot counter of this run starts again (tests).
void ResetScreenshotCounter();
// Saves the back buffer as the next free ".\Screen\SCREEN_%04d.jpg"; the
// name written, empty when nothing could be written.
const char* SaveScreenshot();
// Whether the boss key has put the game window away.
bool BossKeyHidden();
