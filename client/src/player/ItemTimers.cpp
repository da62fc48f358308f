/*
 * Runs the countdowns of items that expire or lose their soul binding. An item and its timer point
 * at each other, through m_limit1 or m_limit2 and m_item, and each way of ending a timer clears
 * the item's pointer before the timer is deleted. Tick looks at the timers on every 25th call and
 * either reports an expired item to the server or marks it locally.
 */
#include "client/src/player/ItemTimers.h"

#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "platform/sys/clock.h"

void ItemTimer::Compute() {
  // The unsigned difference stays right when the millisecond clock wraps: a start of 0xFFFFFF00
  // and a clock of 0x100 give 512 ms.
  uint32_t elapsed = plat::TimeGetTime() - m_start;
  m_left = m_limit - static_cast<int32_t>(elapsed / 1000);
}

void SendItemExpired(uint32_t serial, uint8_t place) {
  uint8_t payload[5];
  PutU32(payload, serial);
  payload[4] = place;
  SendCharacterRequest(73, 55, payload, sizeof payload);
}

ItemTimers* ItemTimers::Create() {
  auto* t = new ItemTimers();
  t->m_timers = PtrArray::Create();
  return t;
}

void ItemTimers::Free(ItemTimers* timers) {
  if (!timers) return;
  for (int i = 0; i < timers->m_timers->count; ++i) {
    auto* timer = static_cast<ItemTimer*>(timers->m_timers->items[i]);
    // Items may outlive the timers, so their pointers are cleared here.
    if (timer->m_item) {
      if (timer->m_item->m_limit1 == timer) timer->m_item->m_limit1 = nullptr;
      if (timer->m_item->m_limit2 == timer) timer->m_item->m_limit2 = nullptr;
    }
    delete timer;
  }
  PtrArray::Free(timers->m_timers);
  delete timers;
}

int ItemTimers::Count() const { return m_timers ? m_timers->count : 0; }

void ItemTimers::SetLimit1(Item* item, int32_t seconds, bool markOnly) {
  if (!item) return;
  if (ItemTimer* t = item->m_limit1) {
    if (seconds > 0) {
      t->m_limit = seconds;
      t->Compute();
    } else {
      DropLimit1(item);
    }
    return;
  }
  // Without a running limit, 0 starts one that has run out by the next check, and a negative
  // number starts none.
  if (seconds >= 0) item->m_limit1 = Start(item, seconds, markOnly);
}

void ItemTimers::SetLimit2(Item* item, int32_t seconds) {
  if (!item) return;
  if (item->m_limit2) {
    if (seconds < 1) DropLimit2(item);
    return;
  }
  if (seconds >= 0) item->m_limit2 = Start(item, seconds, false);
}

ItemTimer* ItemTimers::Start(Item* item, int32_t seconds, bool markOnly) {
  auto* t = new ItemTimer();
  t->m_item = item;
  t->m_start = plat::TimeGetTime();
  t->m_limit = seconds;
  t->m_markOnly = markOnly ? 1 : 0;
  t->Compute();
  PtrArray::Add(m_timers, t);
  return t;
}

void ItemTimers::DropLimit1(Item* item) {
  if (!item || !item->m_limit1) return;
  // The index is looked up while the item still points at the timer. Clearing both links first
  // leaves Remove with just the deletion.
  int index = PtrArray::IndexOf(m_timers, item->m_limit1);
  item->m_limit1->m_item = nullptr;
  item->m_limit1 = nullptr;
  if (index >= 0) Remove(index);
}

void ItemTimers::DropLimit2(Item* item) {
  if (!item || !item->m_limit2) return;
  int index = PtrArray::IndexOf(m_timers, item->m_limit2);
  item->m_limit2->m_item = nullptr;
  item->m_limit2 = nullptr;
  if (index >= 0) Remove(index);
}

void ItemTimers::Hold(Item* item, bool hold) {
  if (item && item->m_limit1) item->m_limit1->m_hold = hold ? 1 : 0;
}

void ItemTimers::Remove(int index) {
  auto* t = static_cast<ItemTimer*>(PtrArray::RemoveAt(m_timers, index));
  if (!t) return;
  if (Item* item = t->m_item) {
    if (item->m_limit1 == t) item->m_limit1 = nullptr;
    if (item->m_limit2 == t) item->m_limit2 = nullptr;
  }
  delete t;
}

void ItemTimers::Tick() {
  if (++m_tick < 25) return;
  m_tick = 0;
  // The index moves on only when the timer stays, because removing one shifts the next into its
  // place.
  for (int i = 0; i < m_timers->count;) {
    auto* t = static_cast<ItemTimer*>(m_timers->items[i]);
    if (t->m_drop || !t->m_item) {
      Remove(i);
      continue;
    }
    if (t->m_hold) {
      ++i;
      continue;
    }
    if (!t->m_reported) {
      t->Compute();
      if (t->m_left <= 0) {
        if (t->m_markOnly || t->m_item->m_place == 247) {
          t->m_item->m_expired = 1;
          t->m_drop = 1;
        } else {
          SendItemExpired(t->m_item->m_serial, t->m_item->m_place);
        }
        if (!t->m_markOnly) t->m_reported = 1;
      }
    } else if (t->m_checksSinceReport < 60) {
      ++t->m_checksSinceReport;
    } else {
      t->m_checksSinceReport = 0;
      SendItemExpired(t->m_item->m_serial, t->m_item->m_place);
    }
    if (t->m_drop) {
      Remove(i);
      continue;
    }
    ++i;
  }
}
