// The teleport record window (form "yinlu"): up to ten positions the server
// keeps for the player; record the current place into a row, describe it,
// clear it, open a further row for gold ingots, and teleport by one of two
// kinds of scroll. The HUD makes it; the character's main-64 handler fills
// it (64/146, 64/150, 64/151).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
class MsgBox;
class InputDialog;
class RadioGroup;

struct TeleportRecord {
  static constexpr size_t kWireSize = 45;
  char description[33] = {};
  int32_t mapId = -1;  // -1: an open row without a position
  int32_t x = 0, y = 0;
  static TeleportRecord FromWire(const uint8_t* bytes);
};

class YinluMenu {
 public:
  static constexpr int kRows = 10;
  static constexpr uint16_t kScrollTemplates[2] = {37169, 37164};

  static YinluMenu* Create();
  static void Destroy(YinluMenu* m);
  static YinluMenu* Instance();
  static void Open();
  static void Close();
  // The character's messages: 64/146 replaces all, 64/150 appends, 64/151 replaces one.
  static void ClearRecords();
  static void AddRecord(const uint8_t record[45]);
  static void ReplaceRecord(int32_t row, const uint8_t* record, size_t size);
  void Update(int = 0, int = 0);
  void RefreshRows();

  Form* form = nullptr;
  std::vector<TeleportRecord> records;
  int selectedRow = -1;
  int unlockRow = -1;
  MsgBox* box = nullptr;
  int boxPurpose = -1;  // 1 open a row, 2 clear a record
  InputDialog* input = nullptr;
  int inputPurpose = -1;  // 1 describe, 2 record
  RadioGroup* scrollKind = nullptr;
  struct Sprite* lockedSprite = nullptr;
  struct Sprite* chosenSprite = nullptr;

  int ScrollKind() const;
  void ClickRow(int row);
  void OnButtonName(const char* name);

 private:
  YinluMenu() = default;
  bool HasSelection() const { return selectedRow >= 0 && selectedRow < static_cast<int>(records.size()); }
  static void OnRow(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawRow(Component* c, int formX, int formY, int alpha, void* user);
  static bool RowTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawIco(Component* c, int formX, int formY, int alpha, void* user);
};
