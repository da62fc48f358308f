/*
 * Ties pet and item slots to form components and runs the one chooser through which a pet is put
 * into a slot. A click on a SlavePickSlot opens the chooser with that slot's filter and current
 * pet; Confirm hands the selected record back through OnPicked, and Close ends the modal state.
 * Component callbacks carry a raw pointer to their slot or to the chooser, so the slot destructors
 * and Release take the hooks off again. Create has to run before Open has a form to show.
 */
#include "client/src/windows/pets/SlaveSlots.h"

#include <cstdio>
#include <cstring>

#include "client/src/player/Character.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"

namespace {
CwlistMenu* g_chooser = nullptr;
// The constructor of this static object stores its address in g_chooser, so Instance() works
// without any explicit setup. Its form hooks still wait for Create.
CwlistMenu g_chooserInstance;

// Serial 0 stands for an empty slot and is never searched for. Without a character or an active
// list the result is null, as for an item that has left the bag.
Item* BagItem(uint32_t serial) {
  ItemList* bag = g_character ? g_character->activeList : nullptr;
  return bag && serial ? bag->FindBySerial(serial) : nullptr;
}

bool ShowPetTip(const SlaveRecord* r, int x, int y) {
  if (!r) return false;
  char text[1024] = {};
  BuildSlaveTooltip(r, text, sizeof text);
  ShowItemTip(x, y - 200, text, 0, true);
  return true;
}
}  // namespace

SlaveSlot::SlaveSlot(Component* c, uint32_t id, bool bind) : petId(id), component(c) {
  if (bind) BindHooks();
}
SlaveSlot::~SlaveSlot() {
  // The hooks are removed only while they still point to this slot. If another slot has since
  // bound the same component, its callbacks must survive this destructor.
  if (component && component->drawUser == this) component->SetDrawCallback(nullptr, nullptr);
  if (component && component->tipUser == this) component->SetTipCallback(nullptr, nullptr);
}
void SlaveSlot::BindHooks() {
  if (!component) return;
  component->SetDrawCallback(Draw, this);
  component->SetTipCallback(Tip, this);
}
SlaveRecord* SlaveSlot::SetPet(uint32_t id) {
  SlaveRecord* r = FindSlave(id);
  petId = r ? id : 0;
  return r;
}
// Empties the slot when its pet has left the pet list; the result tells whether a pet remains.
bool SlaveSlot::Validate() {
  if (petId && !FindSlave(petId)) petId = 0;
  return petId != 0;
}
void SlaveSlot::Draw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* s = static_cast<SlaveSlot*>(user);
  // The record is looked up on each draw, so a pet that was removed simply stops being drawn, even
  // before Validate clears the id.
  const SlaveRecord* r = s->petId ? FindSlave(s->petId) : nullptr;
  if (r) DrawSlaveFrame(s->icons_, "bt_human_f_mon.spr", static_cast<int>(r->appearance), formX + c->x, formY + c->y, alpha);
}
bool SlaveSlot::Tip(Component*, int rightX, int topY, int, void* user) {
  auto* s = static_cast<SlaveSlot*>(user);
  return ShowPetTip(s->petId ? FindSlave(s->petId) : nullptr, rightX, topY);
}

SlavePickSlot::SlavePickSlot(Component* c, PickedFn p, void* u, FilterFn f, uint32_t id, bool bind)
    : slot(c, id, bind), picked(p), user(u), filter(f) {
  // The click hook carries the SlavePickSlot itself, while the draw and tip hooks set by the inner
  // slot carry that SlaveSlot. Each static callback casts to its own type, so the two pointers
  // must not be mixed.
  if (bind && c) c->SetEventCallback(OnClick, this);
}
// Only the click hook is removed here; the member slot's destructor then removes the draw and tip
// hooks.
SlavePickSlot::~SlavePickSlot() {
  if (slot.component && slot.component->eventUser == this) slot.component->SetEventCallback(nullptr, nullptr);
}
void SlavePickSlot::OnClick(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<SlavePickSlot*>(user)->Pick();
}
// Opening returns at once. The choice arrives later through OnPicked, so this slot has to outlive
// the open chooser.
void SlavePickSlot::Pick() {
  if (pickEnabled && CwlistMenu::Instance()) CwlistMenu::Instance()->Open(this, filter, slot.petId);
}
// With a picked callback the slot's own id is left alone, and the callback decides what to store.
// Without one the slot takes the pet directly.
void SlavePickSlot::OnPicked(const SlaveRecord* r) {
  if (!r) return;
  if (picked)
    picked(r, user);
  else
    slot.SetPet(r->Id());
}
// An empty slot passes. A filled one fails when its pet is gone, and otherwise the filter runs
// again, because the pet may have changed since it was picked.
bool SlavePickSlot::Check() const {
  if (!slot.petId) return true;
  const SlaveRecord* r = FindSlave(slot.petId);
  if (!r) return false;
  return filter ? filter(r) : true;
}
void SlavePickSlot::SetPickEnabled(bool on) {
  pickEnabled = on ? 1 : 0;
  // Switching picking off also closes the chooser, so a choice already under way cannot be
  // confirmed into the slot afterwards.
  if (!on && CwlistMenu::Instance()) CwlistMenu::Instance()->Close();
}

ItemSlot::ItemSlot(Component* c, uint32_t s, bool bind) : serial(s), component(c) {
  if (bind) BindHooks();
}
ItemSlot::~ItemSlot() {
  if (component && component->drawUser == this) component->SetDrawCallback(nullptr, nullptr);
  if (component && component->tipUser == this) component->SetTipCallback(nullptr, nullptr);
}
void ItemSlot::BindHooks() {
  if (!component) return;
  component->SetDrawCallback(Draw, this);
  component->SetTipCallback(Tip, this);
}
// A serial that the bag does not hold is stored as 0, which leaves the slot empty.
void ItemSlot::SetItem(uint32_t s) { serial = BagItem(s) ? s : 0; }
bool ItemSlot::Validate() {
  if (serial && !BagItem(serial)) serial = 0;
  return serial != 0;
}
void ItemSlot::Draw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* s = static_cast<ItemSlot*>(user);
  const int x = formX + c->x, y = formY + c->y;
  // The frame comes before the item lookup, so an empty slot still shows its border.
  DrawSelectFrame(x, y, 6, 255);
  Item* item = BagItem(s->serial);
  if (!item) return;
  item->DrawIcon(x, y, 256, c->width, c->height, false);
  // Template ids are looked up as 16 bits. The range test stops a larger id from wrapping onto
  // another template: 65537 would otherwise become 1. An item without a template keeps its icon
  // but gets no numbers.
  const ItemTemplate* t = item->m_templateId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(item->m_templateId)) : nullptr;
  Font* font = g_middleFont;
  if (!font || !t) return;
  // Charges of the kinds that are used up by durability: "%dW" of the
  // maximum when it is set, else what is left.
  if (t->Type == 28 || t->Type == 29 || t->Type == 43 || t->Type == 44) {
    if (item->m_maxDura != 0)
      DrawText(font, x + 2, y + 20, 40, "%dW", item->m_maxDura);
    else
      DrawText(font, x + 2, y + 20, 40, "%d", item->m_dura);
  }
  // A stack of one shows no number, and types 21 and 34 never show a count.
  if (item->m_count > 1 && t->Type != 21 && t->Type != 34) {
    // The font object is shared by other drawing code, so its colour, edge and outline are saved
    // here and put back after the count is drawn.
    const uint16_t color = font->color, edge = font->edgeColor;
    const uint8_t outline = font->outline;
    font->color = g_defaultTextColor;
    Font::SetEdgeColor(font, 51, 51, 51);
    font->outline = 1;
    DrawText(font, x + 2, y + 2, 40, "%d", item->m_count);
    font->color = color, font->edgeColor = edge, font->outline = outline;
  }
  (void)alpha;
}
bool ItemSlot::Tip(Component*, int rightX, int topY, int, void* user) {
  Item* item = BagItem(static_cast<ItemSlot*>(user)->serial);
  if (!item) return false;
  item->DrawTip(rightX, topY, 0);
  return true;
}

CwlistMenu::CwlistMenu() { g_chooser = this; }
CwlistMenu::~CwlistMenu() {
  if (g_chooser == this) g_chooser = nullptr;
}
CwlistMenu* CwlistMenu::Instance() { return g_chooser; }

// Runs once until Release clears created_. Missing entry components stay null in entries_, and the
// loops that use the array allow for that.
void CwlistMenu::Create() {
  if (created_) return;
  form_ = FindSlaveForm("cwlist");
  for (int i = 0; i < 14; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "name%d", i + 1);
    Component* c = FindSlaveComponent(form_, n);
    entries_[i] = c;
    if (!c) continue;
    c->SetEventCallback(OnEntry, this);
    c->SetDrawCallback(DrawEntry, this);
    c->SetTipCallback(EntryTip, this);
  }
  for (const char* n : {"yes", "no"})
    if (Component* c = FindSlaveComponent(form_, n)) c->SetEventCallback(OnButton, this);
  preview_ = new SlaveSlot(FindSlaveComponent(form_, "tx"), 0, true);
  lock_.Init(2, FindSlaveComponent(form_, "dasuo"));
  listed_.clear();
  created_ = true;
}

// The order matters: Close needs form_, and the button lookup and the preview's destructor need
// the components, so form_ is dropped only after them. A second call does nothing, and Create can
// build the hooks again.
void CwlistMenu::Release() {
  if (!created_) return;
  Close();
  for (Component* c : entries_)
    if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr), c->SetTipCallback(nullptr, nullptr);
  for (const char* n : {"yes", "no"})
    if (Component* c = FindSlaveComponent(form_, n)) c->SetEventCallback(nullptr, nullptr);
  std::memset(entries_, 0, sizeof entries_);
  delete preview_;
  preview_ = nullptr;
  listed_.clear();
  listed_.shrink_to_fit();
  asking_ = nullptr;
  form_ = nullptr;
  icons_.Release();
  created_ = false;
}

void CwlistMenu::Open(SlavePickSlot* slot, SlavePickSlot::FilterFn filter, uint32_t currentId) {
  asking_ = slot;
  filter_ = filter;
  // The slot's current pet stays chosen if it still exists, even when the filter leaves it out of
  // the list; then no entry is marked. With no valid current pet the first listed one is chosen,
  // and with an empty list chosen_ stays 0.
  chosen_ = FindSlave(currentId) ? currentId : 0;
  listed_.clear();
  for (int i = 0; i < SlaveCount(); ++i) {
    const SlaveRecord* r = SlaveAt(i);
    if (!filter || filter(r)) listed_.push_back(r->Id());
  }
  if (!chosen_ && !listed_.empty()) chosen_ = listed_.front();
  if (preview_) preview_->SetPet(chosen_);
  lock_.Refresh();
  if (form_) form_->Open(false);
  // This lock is undone by the Unlock in Close, which both Confirm and Cancel go through.
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
}

void CwlistMenu::Select(int n) {
  // A click on an entry beyond the end of the list is ignored: with 3 pets listed, n = 3 changes
  // nothing.
  if (n < 0 || n >= static_cast<int>(listed_.size())) return;
  chosen_ = listed_[static_cast<size_t>(n)];
  if (preview_) preview_->SetPet(chosen_);
}

bool CwlistMenu::IsSelected(int n) const {
  return n >= 0 && n < static_cast<int>(listed_.size()) && listed_[static_cast<size_t>(n)] == chosen_;
}

void CwlistMenu::Confirm() {
  // The pet is looked up again because it may have gone while the chooser was open. In that case
  // nothing is reported, but the chooser still closes.
  const SlaveRecord* r = chosen_ ? FindSlave(chosen_) : nullptr;
  if (asking_ && r) asking_->OnPicked(r);
  Close();
}

void CwlistMenu::Close() {
  // An empty list makes DrawEntry and EntryTip treat the entries as blank. chosen_ keeps its value
  // until the next Open.
  listed_.clear();
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (form_) form_->Close(true);
}

void CwlistMenu::OnEntry(ComponentEvent* e, void* user) {
  auto* w = static_cast<CwlistMenu*>(user);
  // Entries react to the button going down, while "yes" and "no" wait for a full click.
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  for (int i = 0; i < 14; ++i)
    if (w->entries_[i] == e->component) w->Select(i);
}

void CwlistMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<CwlistMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  const char* n = e->component && e->component->name ? e->component->name : "";
  if (!std::strcmp(n, "yes")) w->Confirm();
  if (!std::strcmp(n, "no")) w->Cancel();
}

void CwlistMenu::DrawEntry(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<CwlistMenu*>(user);
  for (int i = 0; i < 14; ++i) {
    // The component's position in entries_ is also its index in listed_, so the third component
    // shows listed_[2]. Entries past the end of the list draw nothing.
    if (w->entries_[i] != c || i >= static_cast<int>(w->listed_.size())) continue;
    const SlaveRecord* r = FindSlave(w->listed_[static_cast<size_t>(i)]);
    if (!r) return;
    DrawSlaveFrame(w->icons_, "bt_human_f_mon.spr", static_cast<int>(r->appearance), formX + c->x, formY + c->y, alpha);
    if (w->IsSelected(i)) DrawSelectFrame(formX + c->x, formY + c->y, 3, 255);
  }
}

bool CwlistMenu::EntryTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<CwlistMenu*>(user);
  for (int i = 0; i < 14 && i < static_cast<int>(w->listed_.size()); ++i)
    if (w->entries_[i] == c) return ShowPetTip(FindSlave(w->listed_[static_cast<size_t>(i)]), rightX, topY);
  return false;
}
