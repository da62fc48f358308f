// The state of the cursor after an item that works on another item was
// used: in the engraving mode the next double-clicked bag item is engraved
// with the chosen tool. One object, made on first use, freed at shutdown.
#pragma once
#include <cstdint>

struct InputEvent;

class ItemUseMode {
 public:
  enum : uint8_t { kNormal = 0, kEngrave = 6 };

  static ItemUseMode* GetInstance();  // made on first use: no chosen item, mode 0
  static void Destroy();

  uint8_t GetMode() const { return m_mode; }
  uint32_t GetChosenItem() const { return m_chosenItem; }
  void SetMode(uint8_t mode, uint32_t serial);
  // Back to the normal mode (nothing to do in it).
  void Reset();
  // Once a frame from the game stage with the mouse event that reached the
  // map (none when the interface took it): in the engraving mode an event
  // ends the mode; the cursor shows the engraving frame meanwhile.
  void Update(int mouseX, int mouseY, const InputEvent* mapEvent);
  // Once a frame from the game stage's drawing: the engraving hint.
  void DrawHint();

 private:
  uint32_t m_chosenItem = 0;
  uint8_t m_mode = kNormal;
  int m_mouseX = 0, m_mouseY = 0;
};
