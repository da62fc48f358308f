// The equipment view "guancha": the worn equipment of another player as the
// server sends it in answer to the player menu's request (73/31 -> 73/28,
// then one detail message per improved item), with the player's name, id,
// noble rank and family, a portrait, a job-and-sex badge and a glow for
// highly enhanced equipment. The title list's selection and the private
// message log below are kept here until their own windows hold them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/src/render/sprCache.h"

class MapObj;
class Item;
class ActionSprite;
struct Component;
struct ComponentEvent;
struct Form;

class ViewEquipMenu {
 public:
  static constexpr int kPlaces = 15;
  static constexpr int kGlowSum = 80;
  static constexpr size_t kRecordSize = 11;
  static constexpr size_t kRecordsAt = 39;  // payload offset of the first item record

  static ViewEquipMenu* Create();
  static void Destroy(ViewEquipMenu* w);
  // Advances the glow while a player is shown and the equipment is
  // enhanced enough; its result, else false.
  bool Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The item handler's 73/28 and detail subs (30, 57, 67, 69, 71, 87, 101,
  // 105, 110, 113), offered to the HUD's window; false for other subs.
  static bool OnItemPacket(const uint8_t* frame, size_t size);
  // 73/62 for another player: the item at that place of the shown player
  // takes the level byte.
  static void SetItemLevel(const uint8_t* payload, size_t size);
  // The object of the viewed player when `id` is the one shown, else null.
  static MapObj* ViewedObject(uint32_t id);

  void ShowPlayer(const uint8_t* payload, size_t size);
  void SetItemDetail(uint8_t sub, const uint8_t* payload, size_t size);
  void Clear();
  int EnhanceSum() const;
  bool GlowShown() const { return playerId != 0 && EnhanceSum() >= kGlowSum; }
  // The sprites the badge and the portrait draw ("" when none applies).
  std::string BadgeName() const;
  std::string PortraitName() const;

  Form* form = nullptr;
  uint32_t playerId = 0;
  MapObj* playerObject = nullptr;
  Item* items[kPlaces] = {};
  Component* slots[kPlaces] = {};
  Component* nameText = nullptr;
  Component* rankText = nullptr;
  Component* familyText = nullptr;
  Component* idText = nullptr;
  ActionSprite* glow = nullptr;
  int32_t job = 0;
  int32_t sex = 0;

 private:
  Item* ItemOfDetail(const uint8_t* payload, size_t size, size_t placeAt) const;
  static void DrawSlot(Component* c, int formX, int formY, int alpha, void* user);
  static bool SlotTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawBadge(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawPortrait(Component* c, int formX, int formY, int alpha, void* user);
  static void OnClose(ComponentEvent* e, void* user);
  SpriteHandle badge_;
  SpriteHandle portrait_;
};

// What the equipment view and the player inspection window share: the sum
// of the first attribute bytes of the worn items (0 for an empty place or an
// item without attributes), the badge "mb_static_<sex><job>.spr" (a letter
// is left out when the byte has none) and the portrait "bt_tx_<sex>_<job>.spr".
int InspectionEnhanceSum(Item* const* items, int count);
std::string InspectionBadgeName(int sex, int job);
std::string InspectionPortraitName(int sex, int job);

// The private-message log of the chat system (65/75); owned here until the
// chat system's own record keeps it.
class DailyLog;
extern DailyLog* g_privateMessageLog;
extern bool g_privateMessageLogOn;
