// The two quick-potion boxes of the main bar: "boxautoblue" keeps the mana
// potion (auto-use rules 16 and 17, potion box type 29, "AutoBlueID") and
// "boxautored" the HP potion (rules 18 and 19, type 28, "AutoRedID"). An
// item is dropped on a box, used by a right click and dragged off again.
#include <cstdint>
#include <cstdio>

#include "client/src/map/DragItem.h"
#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"

namespace {

// Counted in draws of a box whose item is missing from the bag: at 60 frames a second the box
// keeps its assignment for about 167 seconds, and finding the item again restarts the count.
constexpr int kMissedFramesLimit = 10000;

struct BoxKind {
  const char* component;
  uint8_t potionBoxType;
  int firstRule;  // of AutoFight::potionRules: rule 16 + this
  bool hp;
  uint8_t dragSource;
};
// The index is the box number that the callbacks receive as their user pointer. Box 0 owns
// potionRules 0 and 1, box 1 owns 2 and 3. The drag sources must stay distinct, because
// DropPotionOnWorld tells from them which box to empty.
const BoxKind kBoxes[2] = {{"boxautoblue", 29, 0, false, 5}, {"boxautored", 28, 2, true, 6}};

// Process-wide, like the other counters of the bar.
int g_missedFrames[2] = {};
bool g_holdsPotionBox[2] = {};

struct BoxFields {
  int* templateId;
  int* serial;
  int* setting;
};
// Hands out pointers into the live menu and configuration, so writing through them changes the
// assignment directly. On false, out is left unset and must not be read.
bool Fields(const MainMenu* owner, int box, BoxFields* out) {
  AutoFightMenu* menu = owner ? owner->autoFightMenu : nullptr;
  if (!menu) return false;
  SystemConfig* cfg = SystemConfig::Instance();
  if (box == 0)
    *out = {&menu->mpPotionTemplate, &menu->mpPotionSerial, &cfg->autoBlueId};
  else
    *out = {&menu->hpPotionTemplate, &menu->hpPotionSerial, &cfg->autoRedId};
  return true;
}

// Settings are stored per character, so nothing is written while there is no character or its id
// is still 0.
void SaveSettings() {
  if (g_character && g_character->id) SystemConfig::Instance()->SaveCharacter(static_cast<int>(g_character->id));
}

ItemList* Bag() { return g_character ? g_character->activeList : nullptr; }

// The box's item: by its serial, else by its template (whose serial is kept then).
Item* FindBoxItem(int box, BoxFields& f) {
  ItemList* bag = Bag();
  if (!bag || *f.templateId == -1) return nullptr;
  // A serial of -1 means that no particular item is known yet, as after dropping an ordinary
  // potion.
  Item* item = *f.serial != -1 ? bag->FindBySerial(static_cast<uint32_t>(*f.serial)) : nullptr;
  if (item) return item;
  // When the remembered item is used up, another one of the same template takes its place, so the
  // box goes on working with the next stack.
  item = bag->FindByTemplate(static_cast<uint32_t>(*f.templateId));
  if (item) {
    *f.serial = static_cast<int>(item->m_serial);
    // Reached when the serial lookup failed and a substitute was found. Later lookups then hit the
    // new serial, which keeps the per-frame call from DrawBox from saving again and again.
    SaveSettings();
  }
  (void)box;
  return item;
}

// Accepts a null item, which lets callers test the result of a lookup without checking it first.
bool IsPotionBoxOf(int box, const Item* item) {
  return item && item->m_template && item->m_template->Type == kBoxes[box].potionBoxType;
}

// Whether a template may be used by quick-potion rule n (0..3 for 16..19).
bool RuleFits(int n, uint16_t templateId) { return Item::CanUseAuto(templateId, n >= 2, n % 2 == 1); }

// Both rules go together, since an assignment fills just one of the two and the other must not
// keep an older template.
void ClearRules(int box) {
  AutoFight* fight = AutoFight::Instance();
  for (int n = kBoxes[box].firstRule; n < kBoxes[box].firstRule + 2; ++n) fight->potionRules[n].clear();
}

// The saved setting becomes -1 along with the live fields; otherwise BindPotionBoxes would bring
// the old template back the next time it runs.
void Empty(int box, BoxFields& f) {
  ClearRules(box);
  *f.templateId = *f.serial = *f.setting = -1;
  g_holdsPotionBox[box] = false;
  SaveSettings();
}

void DrawBox(Component* c, int formX, int formY, int, void* user) {
  int box = static_cast<int>(reinterpret_cast<intptr_t>(user));
  BoxFields f;
  if (!Fields(g_mainMenu, box, &f) || *f.templateId == -1) return;
  Item* item = FindBoxItem(box, f);
  if (!item) {
    // Misses count only while the hero exists, so frames drawn without one cannot wipe the saved
    // assignment. The 10000th miss in a row empties the box.
    if (g_character && g_character->hero && ++g_missedFrames[box] >= kMissedFramesLimit) {
      g_missedFrames[box] = 0;
      Empty(box, f);
    }
    return;
  }
  g_missedFrames[box] = 0;
  if (!g_itemTemplates) return;
  int x = formX + c->x, y = formY + c->y;
  char text[32];
  if (IsPotionBoxOf(box, item)) {
    item->DrawIcon(x, y, 256, c->width, c->height, false);
    // A potion box shows its own remaining amount instead of a bag count: m_key2 of 5 gives "5W",
    // and with m_key2 at 0 the plain m_key1 is shown.
    if (item->m_key2 != 0)
      std::snprintf(text, sizeof text, "%dW", item->m_key2);
    else
      std::snprintf(text, sizeof text, "%d", item->m_key1);
    g_holdsPotionBox[box] = true;
  } else {
    uint32_t templateId = static_cast<uint32_t>(*f.templateId);
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(templateId), x, y, 256, c->width, c->height, false, false, false);
    // Bag() cannot be null here, because the item above was found in it.
    std::snprintf(text, sizeof text, "%d", Bag()->CountByTemplate(templateId, true));
    g_holdsPotionBox[box] = false;
  }
  hud::DrawSlotNumber(x, y, text);
}

bool BoxTip(Component*, int x, int y, int, void* user) {
  int box = static_cast<int>(reinterpret_cast<intptr_t>(user));
  BoxFields f;
  if (!Fields(g_mainMenu, box, &f) || *f.templateId == -1) return false;
  Item* item = FindBoxItem(box, f);
  // The item may be null here; the tip then comes from the template, so a box whose potions have
  // run out can still be identified until DrawBox empties it.
  if (IsPotionBoxOf(box, item))
    item->DrawTip(x, y, 0);
  else if (g_itemTemplates)
    g_itemTemplates->DrawTip(static_cast<uint16_t>(*f.templateId), x, y, 0, 0, 0, nullptr);
  return true;
}

// A dragged item dropped on the box takes the first of its two rules it fits.
void Drop(int box, BoxFields& f) {
  DragItem& d = g_dragItem;
  ItemList* bag = Bag();
  // The drag's sourceId is looked up as a bag serial. If the bag has no such item, the box stays
  // as it was and the drag simply ends.
  Item* item = bag ? bag->FindBySerial(static_cast<uint32_t>(d.sourceId)) : nullptr;
  if (item) {
    uint16_t templateId = static_cast<uint16_t>(item->m_templateId);
    // For box 1 this tries n = 2, which calls CanUseAuto with (true, false), then n = 3 with
    // (true, true). If neither fits, the previous assignment is kept.
    for (int n = kBoxes[box].firstRule; n < kBoxes[box].firstRule + 2; ++n) {
      if (!RuleFits(n, templateId)) continue;
      // Must come before the push_back, so that the two rules together hold exactly one template.
      ClearRules(box);
      AutoFight::Instance()->potionRules[n].push_back(templateId);
      *f.templateId = *f.setting = templateId;
      *f.serial = IsPotionBoxOf(box, item) ? static_cast<int>(item->m_serial) : -1;
      SaveSettings();
      break;
    }
    Item::PlaySound(item->m_template ? item->m_template->Type : 0, false);
  }
  DragItem::Clear();
  DragItem::ClearTarget();
}

void OnBoxEvent(ComponentEvent* e, void* user) {
  int box = static_cast<int>(reinterpret_cast<intptr_t>(user));
  BoxFields f;
  if (!e || !Fields(g_mainMenu, box, &f)) return;
  switch (e->type) {
    case COMPONENT_EVENT_TYPE_LEFT_DOWN: {
      // A press while something is already being dragged must not replace that drag.
      if (g_dragItem.dragging || *f.templateId == -1) return;
      Item* item = FindBoxItem(box, f);
      if (!item || !item->m_template) return;
      DragItemStart s;
      // The serial is what Drop looks up, so an item dragged from one box can be dropped on the
      // other; the first box keeps its assignment then.
      s.sourceId = static_cast<int32_t>(item->m_serial);
      s.slot = 1;
      s.kind = 1;
      s.icon = static_cast<uint32_t>(item->m_template->ItemIcon);
      s.extra = item->m_template->Type;
      s.source = kBoxes[box].dragSource;
      DragItem::Begin(s);
      return;
    }
    case COMPONENT_EVENT_TYPE_LEFT_UP:
      // Also runs when the drag began on this same box, in which case the item is just assigned
      // again.
      if (g_dragItem.dragging) Drop(box, f);
      return;
    case COMPONENT_EVENT_TYPE_RIGHT_DOWN: {
      if (*f.templateId == -1 || !g_character) return;
      if (Item* item = FindBoxItem(box, f)) g_character->UseItem(item->m_serial, 0);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void MainMenu::BindPotionBoxes() {
  for (int box = 0; box < 2; ++box) {
    Component* c = hud::FindComponent(main1, kBoxes[box].component);
    // A layout without this component loses that box alone; the other is still bound.
    if (!c) continue;
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(box));
    // The character's settings name the box's template; its serial is found again.
    BoxFields f;
    // Restores the template only into an unassigned box, and only from a positive setting. The
    // potion rules are not refilled here.
    if (Fields(this, box, &f) && *f.templateId == -1 && *f.setting > 0) *f.templateId = *f.setting;
    c->SetDrawCallback(&DrawBox, user);
    c->SetTipCallback(&BoxTip, user);
    c->SetEventCallback(&OnBoxEvent, user);
  }
}

// True means that the drag came from a potion box and that this box is now empty. The drag record
// itself is not cleared here.
bool MainMenu::DropPotionOnWorld() {
  if (!g_dragItem.dragging) return false;
  for (int box = 0; box < 2; ++box) {
    BoxFields f;
    if (g_dragItem.source != kBoxes[box].dragSource || !Fields(g_mainMenu, box, &f)) continue;
    Empty(box, f);
    return true;
  }
  return false;
}
