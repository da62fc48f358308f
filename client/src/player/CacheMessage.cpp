/*
 * Sums item and money changes into pending counts and prints them later as chat lines. Add takes
 * both changes and ticks; a long enough quiet spell or a different template makes it call Flush,
 * which prints and zeroes both counts. One item template is pending at a time, beside one money
 * sum.
 */
#include "client/src/player/CacheMessage.h"

#include <cstdint>

#include "client/src/core/PtrArray.h"
#include "client/src/data/DataServices.h"
#include "client/src/windows/chat/ChatSystem.h"

namespace {
constexpr uint16_t kNoTemplate = 0xFFFF;
constexpr int32_t kQuietTicks = 16;  // the 18th quiet tick flushes
constexpr int kChatLine = 1;

// The template's name, or null when the item table does not know it.
const char* TemplateName(uint16_t id) {
  auto name = GetDataServices().itemTemplateName;
  return name ? name(id) : nullptr;
}

// The magnitude of a signed count (the most negative one reads as the largest).
int Magnitude(int32_t v) { return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v; }
}  // namespace

CacheMessage* CacheMessage::Create() {
  auto* cache = static_cast<CacheMessage*>(MemAlloc(sizeof(CacheMessage)));
  if (!cache) return nullptr;
  cache->itemTemplateId = kNoTemplate;
  cache->moneyDelta = 0;
  cache->idleTicks = 0;
  cache->itemDelta = 0;
  return cache;
}

void CacheMessage::Free(CacheMessage* cache) {
  if (cache) MemFree(cache);
}

void CacheMessage::Add(int kind, int32_t amount, uint32_t templateId) {
  switch (kind) {
    case 0:
      // Tested before counting: 17 quiet ticks raise idleTicks to 17, and the next finds 17 > 16
      // and flushes; with nothing pending that only restarts the count.
      if (idleTicks > kQuietTicks) {
        Flush();
      } else {
        ++idleTicks;
      }
      break;
    case 1:
      moneyDelta = static_cast<int32_t>(static_cast<uint32_t>(moneyDelta) + static_cast<uint32_t>(amount));
      idleTicks = 0;
      break;
    case 2:
      // Zero also arises when changes cancel out, as +3 then -3: the slot is free again and no
      // line is printed for them.
      if (itemDelta == 0) {
        itemTemplateId = static_cast<uint16_t>(templateId);
        itemDelta = amount;
      } else {
        // Flush prints the pending money too and zeroes itemDelta, so the sum below starts from 0
        // for the new template.
        if (itemTemplateId != static_cast<uint16_t>(templateId)) Flush();
        itemTemplateId = static_cast<uint16_t>(templateId);
        itemDelta = static_cast<int32_t>(static_cast<uint32_t>(itemDelta) + static_cast<uint32_t>(amount));
      }
      idleTicks = 0;
      break;
    default:
      break;
  }
}

void CacheMessage::Flush() {
  if (itemDelta != 0) {
    // A template without a name prints nothing, yet its count is still cleared below.
    if (const char* name = TemplateName(itemTemplateId)) {
      int count = Magnitude(itemDelta);
      bool gain = itemDelta > 0;
      if (count >= 2)
        ChatSystem::ShowSystemMessage(gain ? "你得到%d件%s。" : "你失去%d件%s。", kChatLine, 0, count, name);
      else
        ChatSystem::ShowSystemMessage(gain ? "你得到%s。" : "你失去%s。", kChatLine, 0, name);
    }
    itemTemplateId = kNoTemplate;
    itemDelta = 0;
  }
  if (moneyDelta > 0)
    ChatSystem::ShowSystemMessage("你得到金钱%d。", kChatLine, 0, moneyDelta);
  else if (moneyDelta < 0)
    ChatSystem::ShowSystemMessage("你失去金钱%d。", kChatLine, 0, Magnitude(moneyDelta));
  moneyDelta = 0;
  idleTicks = 0;
}
