// The character's item messages (main 73): the server's changes to the
// items and the money, and the item requests the character sends.
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/data/GameConfig.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/CacheMessage.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/ui/CScript.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/forge/CharmWindows.h"
#include "client/src/windows/forge/DemonPowMenu.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/windows/activities/WarbagMenu.h"
#include "platform/sys/clock.h"

namespace {

// Indexed by the result byte of sub 37, so the order of the texts must match the byte values and
// the bound checked there must match the sixteen entries.
const char* const kUseResults[16] = {
    "物品使用正常",     "属性根骨未达到要求", "属性身法未达到要求", "属性膂力未达到要求",
    "属性灵性未达到要求", "属性悟性未达到要求", "属性幸运未达到要求", "等级未达到要求",
    "物品已过期",       "性别不符",         "职业不符",         "处于不可使用物品状态",
    "处于物品冷却时间", "游戏世界不存在此类物品", "包裹中无此物品", "物品不在包裹内"};

// Capacities come in rows of seven cells; no list holds more than its cells.
constexpr int32_t kMaxCapacityRows = ItemList::kMaxCells / 7;

// The two places whose items lie in cells. Handlers ask this before reslotting an item, since worn
// items have no cell to refresh.
bool IsPile(uint8_t place) { return place == 245 || place == 255; }

// The attribute sheet shows what the worn items give: an item change refreshes it while it is open.
void RefreshAttributeWindow() {
  InformationMenu* info = g_mainMenu ? g_mainMenu->informationMenu : nullptr;
  if (info && info->form && info->form->open) info->RefreshTexts();
}

// Takes an item out of its cells and puts it back so the bag shows it anew.
void Reslot(ItemList* list, Item* item) {
  // An item that was not in the cells is not added, so a refresh cannot place it there by
  // accident.
  if (!list || !item || !list->m_slots->Remove(item)) return;
  list->m_slots->Add(item);
}

// The list an item of a place code lives in.
ItemList* ListOf(Character* c, uint8_t place) { return place == 255 ? c->warehouse : c->activeList; }

void AddRecords(ItemList* list, const CharacterPayload& p, bool notify) {
  // The count is bounded by the records the payload holds.
  size_t count = p.U8(0);
  // Only whole records count: if the count byte says 5 but the bytes after it hold 3 records and a
  // part, 3 are read.
  size_t present = p.Left(1) / kWireItemSize;
  if (count > present) count = present;
  for (size_t i = 0; i < count; ++i) {
    list->AddFromRecord(p.At(1 + i * kWireItemSize), kWireItemSize, notify);
    // The attribute sheet depends on the active list alone, so records for the warehouse do not
    // refresh it.
    if (list == g_character->activeList) RefreshAttributeWindow();
  }
}

const char* CharacterItemsTemplateName(const Item* item) { return item->m_template ? item->m_template->Name : ""; }

}  // namespace

// Worn places 1 to 14 and the bag's 245 are searched in the active list, so the answer depends on
// which set is active. Other places, 0 and 15 among them, give null, as does a missing list.
Item* Character::FindItemAt(uint8_t place, uint32_t serial) const {
  if ((place >= 1 && place <= 14) || place == 245) return activeList ? activeList->FindBySerial(serial) : nullptr;
  if (place == 255) return warehouse ? warehouse->FindBySerial(serial) : nullptr;
  return nullptr;
}

void Character::SendItemMove(uint32_t serial, uint8_t place, int32_t toPlace, uint8_t toCell) {
  // Moves are sent only while set 0 is active.
  if (activeSet != 0) return;
  uint8_t payload[10];
  PutU32(payload, serial);
  payload[4] = place;
  // The target place takes four bytes here, unlike the one-byte source place, which puts the
  // target cell at byte 9.
  PutU32(payload + 5, static_cast<uint32_t>(toPlace));
  payload[9] = toCell;
  SendCharacterRequest(73, 46, payload, sizeof payload);
}

// Returns true when the use was dealt with, which does not mean a request went out: the script may
// have taken the item or there may be nothing to restore. A nonzero flag skips the checks for
// following and guided movement, which concern use by hand.
bool Character::UseItem(uint32_t serial, uint8_t flag) {
  uint8_t state = hero ? hero->m_state : 0;
  // The lock is still set while an earlier use waits for its release, so a second use is refused
  // here with a message.
  if (!hero || state == 6 || state == 13 || state == 14 || itemUseLock) {
    ChatSystem::ShowSystemMessage("当前还无法使用物品", 5, 0);
    return false;
  }
  if (!flag) {
    if (followTarget) {
      ChatSystem::ShowSystemMessage("跟随中不可手动使用物品", 5, 1);
      return false;
    }
    if (guidedMove) {
      ChatSystem::ShowSystemMessage("当前不可操作", 5, 1);
      return false;
    }
  }
  Item* item = activeList ? activeList->FindBySerial(serial) : nullptr;
  if (!item || !item->m_template || MailBox::IsItemAttached(serial)) return false;
  // The script's hook, then the item-use modes and windows, may take the item.
  if (CScript* script = CScript::Current())
    if (script->OnDBCLICK_ITEM(static_cast<int>(item->m_templateId)) || script->HandleItemDoubleClick(item)) return true;
  int type = item->m_template->Type;
  const PetRow* pet = TeamPanel::PetRows().empty() ? nullptr : &TeamPanel::PetRows()[0];
  // Types 28 and 29 compare the character's own value pairs, 43 and 44 the hp and mp of the first
  // pet row. When the pair is equal, or there is no pet for a pet item, this returns before the
  // request, so neither the item nor the lock is spent.
  if ((type == 28 && vitals[1] == vitals[2]) || (type == 29 && vitals[3] == vitals[4]) ||
      (type == 43 && (!pet || pet->hp == pet->maxHp)) || (type == 44 && (!pet || pet->mp == pet->maxMp)))
    return true;
  uint8_t payload[5];
  PutU32(payload, serial);
  payload[4] = flag;
  SendCharacterRequest(73, 2, payload, sizeof payload);
  // Set only after a request went out. Sub 97 in OnItemPacket clears it again.
  itemUseLock = 1;
  return true;
}

void Character::RunAutoUse() {
  uint32_t now = plat::TimeGetTime();
  // A gap of exactly 500 ms still waits; 501 runs.
  if (now - lastAutoUseTime <= 500) return;
  // Stamped before the list check, so a call without a list also uses up the interval.
  lastAutoUseTime = now;
  if (!activeList) return;
  // The own rules are left out while the auto fight runs with its own recovery turned on. The
  // rules run in the order written, 2 and 3 before 0 and 1.
  if (!(AutoFight::IsRunning() && AutoUseSettingsRecord().ownRecovery))
    for (int rule : {2, 3, 0, 1}) activeList->RunAutoUse(rule);
  // The pet rules need at least one pet row and do not depend on the auto fight.
  if (!TeamPanel::PetRows().empty())
    for (int rule : {4, 5, 6, 7}) activeList->RunAutoUse(rule);
}

// Takes frames of main 73 and switches on the sub number. Most cases return true even when the
// item is not found, which ends the chain, as no later handler could use the frame. Fields are
// read at fixed payload offsets, and the order of place and serial differs from case to case.
bool Character::OnItemPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 73) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  uint8_t sub = FrameSub(frame);
  switch (sub) {
    case 1:
      AddRecords(activeList, p, false);
      return true;
    case 3: {
      Item* item = activeList->FindBySerial(p.U32(0));
      if (!item) return true;
      // Noted before the detach, because the item may be freed below and its template id would be
      // gone.
      if (cache) cache->Add(2, -1, item->m_templateId);
      if (IsPile(item->m_place)) {
        activeList->Detach(item, true);
        return true;
      }
      // A worn item belongs to both sets: the second set lets it go without
      // freeing (its equipment entry included), the bag frees it.
      bool inBag = PtrArray::IndexOf(bag->m_all, item) >= 0;
      alternateList->Detach(item, false);
      if (item->m_place < 16 && alternateList->m_equip[item->m_place] == item)
        alternateList->m_equip[item->m_place] = nullptr;
      // Exactly one branch frees the item: the bag if it holds it, otherwise the direct call. The
      // bag was asked before the second set let go of the item.
      if (inBag)
        bag->Detach(item, true);
      else
        ItemList::FreeItem(item);
      return true;
    }
    case 4: {
      uint32_t templateId = p.U32(5);
      // The range check must precede the cast, since 65537 would be cut to 1 and find a different
      // template. The record must also be present in full.
      if (templateId > 0xFFFF || !FindItemTemplate(static_cast<uint16_t>(templateId)) || p.Left(0) < kWireItemSize)
        return true;
      if (activeList->AddFromRecord(p.At(0), kWireItemSize, true)) {
        if (cache) cache->Add(2, 1, templateId);
        RefreshAttributeWindow();
      }
      return true;
    }
    case 5: {
      int32_t money = p.I32(0);
      // A stored value of -1 means no balance has arrived yet, so the first message sets the money
      // without noting it as a change.
      if (bag->m_money != -1 && cache) cache->Add(1, WireDifference(money, bag->m_money), 0);
      bag->m_money = money;  // the bag draws it
      ShangchengMenu::ShowBalances();
      return true;
    }
    case 7:
      activeList->ApplyMove(p.U32(0), p.U8(5));
      RefreshAttributeWindow();
      return true;
    case 14:
      AddRecords(warehouse, p, false);
      return true;
    case 15:
      warehouse->m_money = p.I32(0);
      return true;
    case 16:
      warehouse->RemoveBySerial(p.U32(0), true);
      return true;
    case 17:
      if (p.Left(0) >= kWireItemSize) warehouse->AddFromRecord(p.At(0), kWireItemSize, true);
      return true;
    case 45: {
      uint8_t set = p.U8(0);
      // A repeated set number changes nothing in the lists, but the open equipment window is still
      // shown again below.
      if (set != activeSet) {
        activeSet = set;
        if (set == 0) {
          activeList = bag;
        } else if (set == 1) {
          alternateList->RemoveAll(false);
          // The second set takes over the bag's equipment pointers, so both sets refer to the same
          // item objects. That is why removing a worn item in sub 3 has to clear it from both.
          for (int i = 0; i < 16; ++i) alternateList->m_equip[i] = bag->m_equip[i];
          activeList = alternateList;
        }
        if (set <= 1) bagMode = set;
        WarbagMenu::CloseCurrent();
      }
      // The equipment shown belongs to the other set now.
      if (InformationMenu* info = g_mainMenu ? g_mainMenu->informationMenu : nullptr)
        if (info->form && info->form->open) InformationMenu::Show(0);
      return true;
    }
    case 50:
      // The payload counts rows of seven cells, so 6 rows give 42 cells. The limit is applied to
      // the rows before the multiplication.
      bag->SetCapacity(p.Count(0, kMaxCapacityRows) * 7);
      return true;
    case 51:
      warehouse->SetCapacity(p.Count(0, kMaxCapacityRows) * 7);
      return true;
    case 8: {
      Item* item = activeList->FindBySerial(p.U32(0));
      if (!item) return true;
      item->m_dura = p.U16(4);
      item->m_maxDura = p.U16(6);
      const ItemTemplate* t = item->m_template;
      // Both bounds must hold. With a maximum of 300 the warning starts at 60, a fifth of it; with
      // 1000 a fifth would be 200, but the bound of 100 decides.
      if (t && item->m_dura <= 100 && item->m_dura <= item->m_maxDura / 5) {
        bool broken = item->m_dura == 0;
        if (Item::UsesDurability(item))
          ChatSystem::ShowSystemMessage(broken ? "你的%s已经损坏。" : "你的%s即将损坏。", 3, 0, t->Name);
        else if (t->Type == 20 || t->Type == 45)
          ChatSystem::ShowSystemMessage(broken ? "你的坐骑%s已经无法参与战斗。" : "你的坐骑%s体力不足。", 3, 0,
                                        t->Name);
      }
      RefreshAttributeWindow();
      // Goes through UseItem with flag 0, so the lock, following and guided movement can still
      // refuse the use.
      if (t && item->m_dura > 0 && t->ReadyTime != 0 && t->Flag[15] == 1 && t->Flag[24] == 1)
        UseItem(item->m_serial, 0);
      return true;
    }
    case 26: {
      Item* item = activeList->FindBySerial(p.U32(0));
      if (!item || !item->m_template) return true;
      int count = p.U16(4);
      // Type 34 takes the new count without a line in the log or an update of the quest counters.
      // Type 21 ignores the message and keeps its old count.
      if (item->m_template->Type == 34) {
        item->m_count = count;
        return true;
      }
      if (item->m_template->Type == 21) return true;
      // Must be taken before the count is overwritten: 10 items held and a new count of 7 give -3,
      // logged as a loss of 3.
      int diff = count - item->m_count;
      char line[160];
      std::snprintf(line, sizeof line, diff > 0 ? "你得到%s(数量:%d)" : "你失去%s(数量:%d)", CharacterItemsTemplateName(item),
                    diff < 0 ? -diff : diff);
      MessageLog::AddItemLine(line, 0, 0);
      item->m_count = count;
      UpdateQuestItemCounters(item->m_templateId);
      return true;
    }
    case 19:
    case 41: {
      uint32_t serial = p.U32(0);
      uint8_t place = p.U8(4);
      // Clearing the attributes is skipped for place 11, while sub 19 may still set them there.
      if (sub == 41 && place == 11) return true;
      Item* item = FindItemAt(place, serial);
      if (!item) return true;
      if (sub == 19) {
        uint8_t record[kItemAttributeSize];
        p.Copy(5, record, sizeof record);
        item->SetAttributes(2, record);
      } else {
        item->SetAttributes(0, nullptr);
      }
      if (IsPile(place)) Reslot(ListOf(this, place), item);
      return true;
    }
    case 34: {
      int32_t who = p.I32(5);
      // Byte 0 chooses between setting and clearing the text named by byte 1. Without a map, or
      // with the player not on it, the message is dropped but still taken.
      if (map)
        if (auto* o = static_cast<MapObj_Player*>(map->FindObject(1, static_cast<uint32_t>(who)))) {
          if (p.U8(0))
            o->SetSuitText(p.U8(1));
          else
            o->ClearSuitText(p.U8(1));
        }
      return true;
    }
    case 37: {
      uint8_t result = p.U8(0);
      // The bound keeps the index inside the table, and the text is passed as an argument so it is
      // not read as a format.
      if (result < 16) ChatSystem::ShowSystemMessage("%s", 5, 0, kUseResults[result]);
      return true;
    }
    case 47:
    case 48:
    case 84: {
      Item* item = FindItemAt(p.U8(4), p.U32(0));
      if (!item) return true;
      int32_t value = p.I32(5);
      // All three share one layout: serial, place, then a value at byte 5. Sub 48 stores the value
      // as the expiry, and a nonzero one also marks the item's first limit to be dropped.
      if (sub == 47) {
        itemTimers->SetLimit1(item, value, false);
      } else if (sub == 84) {
        itemTimers->SetLimit2(item, value);
      } else {
        item->m_expired = value;
        if (value && item->m_limit1) item->m_limit1->m_drop = 1;
      }
      return true;
    }
    case 52:
    case 53: {
      uint8_t place = p.U8(4);
      Item* item = FindItemAt(place, p.U32(0));
      if (!item) return true;
      if (sub == 52) {
        uint8_t record[kItemBindSize];
        p.Copy(5, record, sizeof record);
        item->SetBind(record, true);
      } else {
        item->SetBind(nullptr, false);
        // Removing the binding restarts the second limit's count of checks since its last report.
        if (item->m_limit2) item->m_limit2->m_checksSinceReport = 0;
      }
      if (IsPile(place)) Reslot(ListOf(this, place), item);
      return true;
    }
    case 62: {
      uint8_t place = p.U8(8);
      // Another character's id means the level belongs to the equipment being viewed, so the whole
      // payload goes to that window.
      if (p.U32(0) != id) {
        ViewEquipMenu::SetItemLevel(p.bytes, p.size);
        return true;
      }
      // For the character's own items, places 7 to 12 are left out, although FindItemAt would
      // search them.
      bool allowed = (place >= 1 && place <= 6) || place == 13 || place == 14 || IsPile(place);
      if (Item* item = allowed ? FindItemAt(place, p.U32(4)) : nullptr) item->m_levelByte = p.U8(9);
      return true;
    }
    case 63: {
      Item* item = FindItemAt(p.U8(0), p.U32(1));
      // The record's length, bounded by what the payload holds.
      int32_t length = p.I32(5);
      size_t present = p.Left(9);
      // The length is signed, so a negative one is rejected before the cast would make it huge. A
      // length of 40 with 25 bytes present passes 25.
      if (item && length >= 0) item->SetSockets(p.At(9), static_cast<size_t>(length) < present ? length : present);
      return true;
    }
    case 64: {
      Item* item = FindItemAt(p.U8(0), p.U32(1));
      if (item) item->SetSocketGem(p.U8(5), p.U32(6));
      return true;
    }
    case 65: {
      Item* item = FindItemAt(p.U8(0), p.U32(1));
      if (item && item->m_sockets) item->ClearSocketGem(p.U8(5));
      return true;
    }
    case 66: {
      Item* item = FindItemAt(p.U8(0), p.U32(1));
      if (item && item->m_sockets) item->m_sockets->Create(nullptr, 0);
      return true;
    }
    case 68: {
      Item* item = FindItemAt(p.U8(4), p.U32(0));
      if (item) item->SetSpiritLevel(p.U8(5), p.U32(6), p.U8(10) != 0);
      return true;
    }
    case 70: {
      uint8_t place = p.U8(4);
      Item* item = FindItemAt(place, p.U32(0));
      if (!item) return true;
      uint8_t block[kAttributeBlockSize];
      p.Copy(5, block, sizeof block);
      item->SetRecord69(block);
      // The equipment in the identify window stays out of the cells.
      JudgeMenu* judge = JudgeMenu::Current();
      // Returns before the reslot, because that would put the item back into the cells while the
      // window holds it.
      if (judge && judge->work.equipment == item) {
        JudgeMenu::OnIdentifyResult(item);
        return true;
      }
      if (IsPile(place)) Reslot(ListOf(this, place), item);
      return true;
    }
    case 85: {
      Item* item = activeList->FindBySerial(p.U32(0));
      if (item && item->m_trump) item->m_trump->spirit = p.U16(4);
      return true;
    }
    case 86: {
      Item* item = FindItemAt(p.U8(0), p.U32(1));
      if (item) {
        uint8_t record[33];
        p.Copy(5, record, sizeof record);
        item->SetRecord40(record);
      }
      return true;
    }
    case 100:
    case 102: {
      uint8_t place = p.U8(4);
      Item* item = FindItemAt(place, p.U32(0));
      if (!item) return true;
      if (sub == 100) {
        uint8_t record[kEngravingSize];
        p.Copy(5, record, sizeof record);
        item->SetRecord44(record);
      } else {
        item->SetRecord44(nullptr);
      }
      if (IsPile(place)) Reslot(ListOf(this, place), item);
      return true;
    }
    case 61: {
      // The demonize level; the demonize window's preview follows its item.
      if (p.size < 10) return true;
      // The level is the byte at offset 9, which is why fewer than ten bytes are refused above.
      Item* item = FindItemAt(p.U8(8), p.U32(4));
      if (item) {
        item->m_demonLevel = p.U8(9);
        DemonPowMenu::NoteLevel(item);
      }
      return true;
    }
    case 104: {
      Item* item = FindItemAt(p.U8(4), p.U32(5));
      // Only items whose template names slot 11 get this block. Each message replaces the whole
      // block with a new zeroed one.
      if (item && item->m_template && item->m_template->Slot == 11) {
        item->m_mount.reset(new uint8_t[64]());
        p.Copy(10, item->m_mount.get(), 64);
        item->m_mountMark = 1;
      }
      return true;
    }
    case 109: {
      // The five artifact pairs {attribute index, percent}, for an item the
      // artifact table lists.
      Item* item = FindItemAt(p.U8(8), p.U32(4));
      ShenQiConfig* artifacts = ShenQiConfig::Instance();
      if (item && artifacts && artifacts->HasItem(static_cast<int>(item->m_templateId))) {
        int32_t values[10];
        // Ten four-byte values follow the 9-byte head, so the last one, k = 9, starts at byte 45.
        for (int k = 0; k < 10; ++k) values[k] = p.I32(9 + 4 * k);
        item->SetShenQiValues(values);
      }
      return true;
    }
    case 111: {
      Item* item = FindItemAt(p.U8(0), p.U32(1));
      if (item) item->m_growthByte = p.U8(5), item->m_growthValue = p.I32(6);
      return true;
    }
    case 112: {
      Item* item = FindItemAt(p.U8(8), p.U32(4));
      // The growth points: the growth record (level and points towards the next) follows them.
      if (item && item->GetFlag(26) == 1) {
        item->m_growthCounter = p.I32(9);
        item->SetPullulate(p.I32(9));
      }
      return true;
    }
    case 114: {
      Item* item = FindItemAt(p.U8(4), p.U32(0));
      if (item) {
        item->m_further.reset(new uint8_t[12]());
        p.Copy(5, item->m_further.get(), 12);
      }
      return true;
    }
    case 23: {
      // With nothing worn at place 11 the frame is reported as not taken and goes on down the
      // chain.
      if (!activeList->m_equip[11]) return false;
      rideByte = p.U8(0);
      // The stored path is resumed only on a nonzero byte.
      if (rideByte) ResumeAutoPath();
      return true;
    }
    case 94:
      equipStateFlag = 1;
      return true;
    case 97:
      itemUseLock = 0;
      // Lifts the lock set by UseItem, so the next item can be used.
      return true;
    case 98: {
      int32_t reason = p.I32(0);
      if (reason == 1) ChatSystem::ShowSystemMessage("由于等级超过15级你不能得到任何金钱奖励", 1, 0);
      if (reason == 2) ChatSystem::ShowSystemMessage("由于对方是同国玩家你不能得到任何金钱奖励", 1, 0);
      return true;
    }
    case 103: {
      size_t count = p.U8(0);
      // Two bytes are read for each template id, so 9 bytes after the count allow 4 ids at most.
      if (count > p.Left(1) / 2) count = p.Left(1) / 2;
      std::string text = count ? "分解得到以下物品: " : "分解未得到物品 ";
      // Ids without a template are skipped; the heading was already chosen by the count and stays.
      for (size_t i = 0; i < count; ++i)
        if (const ItemTemplate* t = FindItemTemplate(p.U16(1 + 2 * i))) text += std::string("\n    ") + t->Name;
      MainMenu::ShowSystemTip(text.c_str());
      return true;
    }
    default:
      // Sub numbers not listed above go to the equipment view, and its answer decides whether the
      // chain goes on.
      return ViewEquipMenu::OnItemPacket(frame, size);
  }
}
