// The pet bank: the pets stored with the server, moved to and from the
// carried list by double clicks; the moves happen when 78/45 comes back.
#pragma once
#include <cstdint>

#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/render/sprCache.h"

struct Component;
struct ComponentEvent;
struct Form;
struct PtrArray;
struct SlaveRecord;

class CwbankMenu {
 public:
  static constexpr int kEntries = 14;
  static CwbankMenu* Create();
  static void Destroy(CwbankMenu* w);
  static CwbankMenu* Instance();
  void Update(int mouseX = 0, int mouseY = 0);
  bool OnPacket(const uint8_t*) { return false; }
  void Open();
  void Close();
  void Toggle();
  bool IsOpen() const;
  // Takes ownership of the record.
  void Add(SlaveRecord* record);
  // Removes and returns the first record with that id (the caller owns it), or null.
  SlaveRecord* Take(uint32_t petId);
  void Clear();
  // 78/45 {id, source, destination, four zero bytes}; 0 the pet list, 1 the bank.
  static void Transfer(uint32_t petId, uint8_t source, uint8_t destination);
  // A click on entry n (1..14).
  void ClickEntry(int n);

  int Count() const;
  SlaveRecord* At(int i) const;
  int selected = -1;
  uint32_t deadline = 0;
  Form* form = nullptr;

 private:
  static void OnEntry(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawEntry(Component* c, int formX, int formY, int alpha, void* user);
  static bool EntryTip(Component* c, int rightX, int topY, int alpha, void* user);
  PtrArray* list_ = nullptr;
  SafeLockIndicator lock_;
  SpriteHandle icons_, lockIcon_;
};
