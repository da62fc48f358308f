/*
 * Keeps a list of keyed full-screen pictures and moves their alpha between opaque and clear as
 * they are drawn. The static methods reach the one list through Instance and do nothing when it or
 * its array is missing. The array holds bare pointers: Add allocates an entry, and Remove or Clear
 * must delete it. Destroy nulls the array, after which the calls find nothing to work on.
 */
#include "client/src/windows/hud/BlinkOverlayList.h"

#include "client/src/core/PtrArray.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

namespace {
BlinkOverlayList g_blinkOverlays;  // built before the entry point

BlinkOverlayList::Entry* At(PtrArray* a, int i) { return static_cast<BlinkOverlayList::Entry*>(a->items[i]); }
}  // namespace

BlinkOverlayList::BlinkOverlayList() : entries_(PtrArray::Create()) {}

BlinkOverlayList::~BlinkOverlayList() { Destroy(); }

void BlinkOverlayList::Add(int key, const char* sprite, int periodMs) {
  BlinkOverlayList* list = Instance();
  if (!list || !list->entries_) return;
  Remove(key);
  auto* e = new Entry();
  e->key = key;
  // The division truncates: 1000 ms gives 255 thousandths per millisecond, 2000 ms gives 127, and
  // a period above 255000 ms gives 0, which does not blink.
  e->step = periodMs == 0 ? 0 : 255000 / periodMs;
  e->sprite.Load(sprite, true);
  PtrArray::Add(list->entries_, e);
}

void BlinkOverlayList::Remove(int key) {
  BlinkOverlayList* list = Instance();
  if (!list || !list->entries_) return;
  for (int i = 0; i < list->entries_->count; ++i) {
    if (At(list->entries_, i)->key != key) continue;
    delete static_cast<Entry*>(PtrArray::RemoveAt(list->entries_, i));
    return;
  }
}

void BlinkOverlayList::Clear() {
  BlinkOverlayList* list = Instance();
  if (!list || !list->entries_) return;
  for (int i = 0; i < list->entries_->count; ++i) delete At(list->entries_, i);
  PtrArray::Clear(list->entries_);
}

void BlinkOverlayList::Draw() {
  BlinkOverlayList* list = Instance();
  if (!list || !list->entries_) return;
  const uint32_t now = plat::TimeGetTime();
  // The first draw counts no time. Later the unsigned difference stays right when the clock wraps:
  // from 0xFFFFFFF0 to 0x10 is 32 ms.
  const int64_t elapsed = list->drawn_ ? static_cast<uint32_t>(now - list->lastDraw_) : 0;
  list->lastDraw_ = now;
  list->drawn_ = true;
  // The picture's frame for the display-mode row on the screen.
  const int row = g_systemConfig ? g_systemConfig->AppliedRow() : 0;
  for (int i = 0; i < list->entries_->count; ++i) {
    Entry* e = At(list->entries_, i);
    SpriteResource* r = e->sprite.Get();
    if (r && r->GetFrameCount() > row) r->DrawFrame(row, 0, 0, e->alpha / 1000, 0);
    // 64 bits hold a long gap, since 10000000 ms times 255 exceeds an int32. At step 255 a 16 ms
    // frame takes 255000 to 250920, drawn next as 250.
    int64_t alpha = e->alpha - elapsed * e->step;
    // The overshoot is dropped and the sign turned: 1000 minus 4080 becomes 0, and the next 16 ms
    // add 4080.
    if (alpha < 0) {
      alpha = 0;
      e->step = -e->step;
    } else if (alpha > 255000) {
      alpha = 255000;
      e->step = -e->step;
    }
    e->alpha = static_cast<int32_t>(alpha);
  }
}

void BlinkOverlayList::Destroy() {
  BlinkOverlayList* list = Instance();
  if (!list || !list->entries_) return;
  Clear();
  PtrArray::Free(list->entries_);
  list->entries_ = nullptr;
}

int BlinkOverlayList::Count() {
  BlinkOverlayList* list = Instance();
  return list && list->entries_ ? list->entries_->count : 0;
}

const BlinkOverlayList::Entry* BlinkOverlayList::Find(int key) {
  BlinkOverlayList* list = Instance();
  if (!list || !list->entries_) return nullptr;
  for (int i = 0; i < list->entries_->count; ++i)
    if (At(list->entries_, i)->key == key) return At(list->entries_, i);
  return nullptr;
}
