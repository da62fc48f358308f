// The family: the character's family object and the family windows. Kept
// minimal until the family issue: they record what they were asked.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstddef>
#include <cstdint>

class ClientHome {
 public:
  static ClientHome* Create();
  virtual ~ClientHome() = default;
  // The family's messages (main 113): true when it took one.
  virtual bool OnPacket(const uint8_t* frame, size_t size);
  void Update() {}
};

class FamilyMenu {
  INERT_WINDOW(FamilyMenu)

 public:
  static void SetFamily(ClientHome* family);
  // The name input of a new family or a new hall.
  static void OpenNameInput(const char* prompt);
};

class JoinfamilyMenu {
  INERT_WINDOW(JoinfamilyMenu)

 public:
  static void Open();
  static void TakeList(const uint8_t* payload, size_t size);  // 113/56
};

class FamilyJoinListMenu {
  INERT_WINDOW(FamilyJoinListMenu)

 public:
  static void TakeList(const uint8_t* payload, size_t size);  // 113/55, 113/71
};
