/*
 * Keeps one shared mode and tool serial for engraving: SetMode starts it, Update holds the cursor
 * frame until an event reaches the map, and DrawHint draws the text at the mouse position Update
 * stored last.
 */
#include "client/src/player/ItemUseMode.h"

#include "client/src/ui/MouseCursor.h"
#include "client/src/ui/interface.h"

namespace {
ItemUseMode* g_itemUseMode = nullptr;
// The cursor sprite's engraving frame.
constexpr int kEngraveCursorFrame = 8;
}  // namespace

ItemUseMode* ItemUseMode::GetInstance() {
  if (!g_itemUseMode) g_itemUseMode = new ItemUseMode();
  return g_itemUseMode;
}

void ItemUseMode::Destroy() {
  delete g_itemUseMode;
  g_itemUseMode = nullptr;
}

void ItemUseMode::SetMode(uint8_t mode, uint32_t serial) {
  m_mode = mode;
  m_chosenItem = serial;
}

void ItemUseMode::Reset() {
  if (m_mode == kNormal) return;
  m_chosenItem = 0;
  m_mode = kNormal;
}

void ItemUseMode::Update(int mouseX, int mouseY, const InputEvent* mapEvent) {
  m_mouseX = mouseX;
  m_mouseY = mouseY;
  if (m_mode != kEngrave) return;
  // The frame that ends the mode still gets the engraving cursor.
  if (mapEvent) Reset();
  SetCursorFrame(kEngraveCursorFrame);
}

void ItemUseMode::DrawHint() {
  if (m_mode == kEngrave) ShowItemTip(m_mouseX, m_mouseY, "     双击刻铭物品！", 0, false);
}
