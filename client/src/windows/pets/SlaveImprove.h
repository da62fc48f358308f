// What the pet improvement windows share: the bag and its money, the
// clock, the bare requests, the centred refusals and the note drawing.
#pragma once
#include <cstdint>
#include <string>

struct Component;
class Item;
class ItemList;
struct ItemTemplate;
struct MonTemplate;
struct SlaveRecord;

namespace slaveimprove {
ItemList* Bag();         // the active item list
ItemList* PrimaryBag();  // the primary bag list
uint32_t Money();        // the bag's money, compared unsigned; 0 without a bag
Item* BagItem(uint32_t serial);
const ItemTemplate* TemplateOf(const Item* item);
const ItemTemplate* ItemTemplateById(uint32_t id);
const MonTemplate* MonsterOf(const SlaveRecord* r);
int CountInBag(ItemList* list, uint32_t templateId);  // bound units included
uint32_t Now();
// The bare request main/sub.
void SendBare(uint8_t main, uint8_t sub);
// main/sub with a payload in a zeroed 1024-byte buffer.
void Send(uint8_t main, uint8_t sub, const uint8_t* payload, size_t length);
// A centred refusal (system message kind 5).
void Refuse(const char* text);
// "%s" of the text at the component's place, wrapped at its width or not,
// outlined in 51, 51, 51 when asked; the font state is restored.
void DrawNote(Component* c, int formX, int formY, const std::string& text, bool wrap, bool outline);
void LockInterface(bool on);
}  // namespace slaveimprove
