/*
 * Gives the pet improvement windows null-tolerant shortcuts to the character's bag, the item and
 * monster templates, the network and a shared text style. The bag lookups start from g_character,
 * so they give null or 0 while there is no character or list. Serials and template ids are
 * resolved afresh on each call and nothing is cached here.
 */
#include "client/src/windows/pets/SlaveImprove.h"

#include <cstring>

#include "client/src/data/MonBase.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/hud/HudCommon.h"
#include "platform/sys/clock.h"

namespace slaveimprove {

ItemList* Bag() { return g_character ? g_character->activeList : nullptr; }
ItemList* PrimaryBag() { return g_character ? g_character->bag : nullptr; }
uint32_t Money() {
  ItemList* b = Bag();
  return b ? static_cast<uint32_t>(b->m_money) : 0;
}
Item* BagItem(uint32_t serial) {
  ItemList* b = Bag();
  return b && serial ? b->FindBySerial(serial) : nullptr;
}
const ItemTemplate* ItemTemplateById(uint32_t id) {
  // Larger ids are refused before the cast, which would otherwise wrap them onto another template:
  // 0x10005 would become 5.
  return id <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(id)) : nullptr;
}
const ItemTemplate* TemplateOf(const Item* item) {
  if (!item) return nullptr;
  // The item's own template pointer wins; the lookup by id is the fallback for an item without
  // one.
  return item->m_template ? item->m_template : ItemTemplateById(item->m_templateId);
}
const MonTemplate* MonsterOf(const SlaveRecord* r) { return r && g_monBase ? g_monBase->Find(r->TypeId()) : nullptr; }
int CountInBag(ItemList* list, uint32_t templateId) { return list ? list->CountByTemplate(templateId, true) : 0; }
uint32_t Now() { return plat::TimeGetTime(); }

void SendBare(uint8_t main, uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(main, sub, true, true);
}
void Send(uint8_t main, uint8_t sub, const uint8_t* payload, size_t length) {
  // A longer payload is dropped whole, because the 16-bit cast would send a wrong length.
  if (length <= UINT16_MAX) hud::Send(main, sub, payload, static_cast<uint16_t>(length));
}
void Refuse(const char* text) { ChatSystem::ShowSystemMessage("%s", 5, 0, text); }

void DrawNote(Component* c, int formX, int formY, const std::string& text, bool wrap, bool outline) {
  Font* font = g_middleFont;
  if (!c || !font || text.empty()) return;
  const uint16_t color = font->color, edge = font->edgeColor;
  const uint8_t hadOutline = font->outline;
  font->color = g_defaultTextColor;
  if (outline) {
    Font::SetEdgeColor(font, 51, 51, 51);
    font->outline = 1;
  }
  // With no wrapping, a width of 4096 stands in for the component's own, so the text stays on one
  // line.
  DrawText(font, formX + c->x, formY + c->y, wrap ? c->width : 4096, "%s", text.c_str());
  font->color = color, font->edgeColor = edge, font->outline = hadOutline;
}

void LockInterface(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}

}  // namespace slaveimprove
