/*
 * Lets the player put two pets into a formation, previews the text for their pair of trigrams and
 * asks the server to open or close it. Picking a pet runs through PutPet to Preview, which looks
 * the pair up in the configuration table. OpenFormation checks the pets and sends the request, but
 * formationOpen and the buttons change only when OnOpened or OnClosed is called. There is one
 * static window, so built tells whether Create has found the form, and most entry points test it
 * first.
 */
#include "client/src/windows/pets/CwguaMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/pets/CwrongxueMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveConfigs.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/pets/SlaveSlots.h"

namespace {
namespace si = slaveimprove;
CwguaMenu g_gua;

// The slots accept every pet, so an unsuitable one can still be previewed; OpenFormation does the
// real checks.
bool AnyPet(const SlaveRecord*) { return true; }
// Also covers a pet that is no longer in the list, as the null test comes first.
bool Usable(const SlaveRecord* r) { return r && !r->InBattle() && !r->InFormation() && !r->BusyMark(); }
}  // namespace

CwguaMenu* CwguaMenu::Instance() { return &g_gua; }

void CwguaMenu::Create() {
  if (built) return;
  form = FindSlaveForm("cwgua");
  if (!form) return;
  Form* f = form;
  SetSlaveCaption(f, "title", "");
  for (const char* n : {"kai", "guan", "close"})
    if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, this);
  Component* normal[4] = {};
  Component* chosen[4] = {};
  for (int i = 1; i <= 4; ++i) {
    char a[12], b[12];
    std::snprintf(a, sizeof a, "page%da", i);
    std::snprintf(b, sizeof b, "page%db", i);
    // The "a" components are the chosen look of a page tab and the "b" components the normal one.
    chosen[i - 1] = f->GetComponent(a);
    normal[i - 1] = f->GetComponent(b);
  }
  pages = new PageGroup(4, normal, chosen);
  // The fourth page tab is switched off and cannot be chosen by a click.
  if (normal[3]) normal[3]->SetEnable(false);
  slots[0] = new SlavePickSlot(f->GetComponent("cw1"), OnPickMain, this, AnyPet, 0, true);
  slots[1] = new SlavePickSlot(f->GetComponent("cw2"), OnPickSecond, this, AnyPet, 0, true);
  if (Component* c = f->GetComponent("msg")) c->SetDrawCallback(DrawMessage, this);
  // "kai" and "guan" take turns: only "kai" shows while the formation is closed, matching
  // formationOpen below.
  ShowSlaveComponent(f, "guan", false);
  formationOpen = false;
  previewShown = false;
  // -1 means that no point total has arrived yet. OpenFormation and SetPoints both treat it
  // specially.
  points = -1;
  previewText.clear();
  built = true;
}

void CwguaMenu::Destroy() {
  if (!built) return;
  // Hides while the slots and the form hooks still exist, and before built is cleared, since Hide
  // does nothing without it.
  Hide();
  delete slots[0];
  delete slots[1];
  slots[0] = slots[1] = nullptr;
  delete pages;
  pages = nullptr;
  if (form) ReleaseFormHooks(form, this);
  built = false;
}

bool CwguaMenu::IsOpen() const { return built && form && form->open; }

void CwguaMenu::Show(int x, int y) {
  if (!built) return;
  if (SlaveMenu* m = SlaveMenu::Main()) m->Close();
  CwrongxueMenu::Instance()->Close();
  // A zero in either coordinate keeps the form where it is, which is how Toggle opens it with 0,
  // 0.
  if (x && y) form->SetPosition(x, y);
  if (pages) pages->Select(2, false);
  form->Open(false);
}

bool CwguaMenu::Hide() {
  if (!built) return false;
  // The pet chooser is closed even if this form is already shut. The result tells whether the form
  // itself was open.
  if (CwlistMenu* chooser = CwlistMenu::Instance()) chooser->Close();
  if (!form->open) return false;
  form->Close(false);
  return true;
}

void CwguaMenu::Toggle() {
  CwguaMenu* w = Instance();
  if (!w->built) return;
  if (w->form->open)
    w->Hide();
  else
    w->Show(0, 0);
}

void CwguaMenu::PutPet(int i, uint32_t petId) {
  if (i < 0 || i > 1 || !slots[i]) return;
  // The preview needs the new id in the slot, so the pet is set first.
  slots[i]->slot.SetPet(petId);
  Preview();
}
void CwguaMenu::OnPickMain(const SlaveRecord* r, void* user) {
  if (r) static_cast<CwguaMenu*>(user)->PutPet(0, r->Id());
}
void CwguaMenu::OnPickSecond(const SlaveRecord* r, void* user) {
  if (r) static_cast<CwguaMenu*>(user)->PutPet(1, r->Id());
}

void CwguaMenu::Preview() {
  const SlaveRecord* a = slots[0] ? FindSlave(slots[0]->slot.petId) : nullptr;
  const SlaveRecord* b = slots[1] ? FindSlave(slots[1]->slot.petId) : nullptr;
  // With one slot still empty, or a pet not found, the earlier title and text stay.
  if (!a || !b) return;
  // A trigram outside the eight has no cell: the preview stays as it was.
  const DivinatoryCell* cell = SlaveDivinatoryArrayConfig::Instance()->Cell(a->Trigram(), b->Trigram());
  if (!cell) return;
  SetSlaveCaption(form, "title", cell->name.c_str());
  previewText = cell->text;
  previewShown = true;
}

// Every check runs before anything is sent, and a refusal changes no state. The order matters: the
// pets are looked up only after both ids are known to be set and different, and they are read only
// after Usable has ruled out null.
void CwguaMenu::OpenFormation() {
  const SlaveDivinatoryArrayConfig* table = SlaveDivinatoryArrayConfig::Instance();
  if (formationOpen) return si::Refuse("宠物卦阵已经开启");
  // The points are compared only once a total is known. With a cost of 10, a total of 5 is
  // refused, while -1 passes and leaves the decision to the server.
  if (points != -1 && static_cast<uint32_t>(points) < static_cast<uint32_t>(table->pointsPerTime[0]))
    return si::Refuse("宠物卦阵点数不足");
  const uint32_t mainId = slots[0] ? slots[0]->slot.petId : 0;
  const uint32_t secondId = slots[1] ? slots[1]->slot.petId : 0;
  if (!mainId || !secondId) return si::Refuse("宠物卦阵中的宠物数量不足");
  // Both slots accept any pet, so the same one can be in each.
  if (mainId == secondId) return si::Refuse("宠物卦阵中存在重复的宠物");
  const SlaveRecord* a = FindSlave(mainId);
  if (!Usable(a)) return si::Refuse("该主宠当前无法加入卦阵");
  const SlaveRecord* b = FindSlave(secondId);
  if (!Usable(b)) return si::Refuse("该副宠当前无法加入卦阵");
  // A pet whose type has no monster template has no generation: refused silently.
  const int generation = a->Generation();
  if (generation < 0 || b->Generation() < 0) return;
  // Both pets must share a generation, which also lets one required level serve for both below.
  if (generation != b->Generation()) return si::Refuse("不同代的宠物无法加入同一个卦阵");
  const int required = table->RequiredLevel(generation);
  // Both pets must reach the level: if 50 is required, levels 60 and 49 are refused.
  if (a->Level() < required || b->Level() < required) {
    ChatSystem::ShowSystemMessage("宠物的等级不足%d级", 5, 0, required);
    return;
  }
  uint8_t p[8];
  // The order carries the roles: the main pet's id comes first and the second pet's id after it.
  PutU32(p, mainId);
  PutU32(p + 4, secondId);
  si::Send(136, 1, p, sizeof p);
}

void CwguaMenu::CloseFormation() {
  // Only asks; the window keeps its open state until OnClosed runs.
  if (formationOpen) si::Send(136, 2, nullptr, 0);
}

void CwguaMenu::OnOpened() {
  formationOpen = true;
  // Picking stays off while the formation is open, so the slots keep showing the pets that are in
  // it.
  for (SlavePickSlot* s : slots)
    if (s) s->SetPickEnabled(false);
  ShowSlaveComponent(form, "kai", false);
  ShowSlaveComponent(form, "guan", true);
  ChatSystem::ShowSystemMessage("%s", 4, 0, "宠物卦阵成功开启");
}

void CwguaMenu::OnClosed() {
  // Reverses OnOpened but leaves the pets in their slots, so the same pair can be opened again.
  formationOpen = false;
  for (SlavePickSlot* s : slots)
    if (s) s->SetPickEnabled(true);
  ShowSlaveComponent(form, "kai", true);
  ShowSlaveComponent(form, "guan", false);
  ChatSystem::ShowSystemMessage("%s", 4, 0, "宠物卦阵成功关闭");
}

void CwguaMenu::SetPoints(uint32_t n) {
  const auto value = static_cast<int32_t>(n);
  if (value == points) return;
  // The first total is shown without a message, as there is nothing to compare it with. After
  // that, going from 30 to 50 reports a gain of 20, and from 50 to 30 a loss of 20.
  if (points != -1) {
    const bool more = n >= static_cast<uint32_t>(points);
    // The difference is taken in 64 bits, so subtracting two 32-bit values cannot overflow.
    const int64_t diff = static_cast<int64_t>(value) - points;
    ChatSystem::ShowSystemMessage("%s了%d点宠物卦阵点数", 1, 0, more ? "增加" : "减少",
                                  static_cast<int>(diff < 0 ? -diff : diff));
  }
  points = value;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetSlaveCaption(form, "point", text);
}

void CwguaMenu::Update() {
  // Without a preview there is nothing to take down, so the pet lookups are skipped.
  if (!built || !previewShown) return;
  for (SlavePickSlot* s : slots) {
    // Once either pet has left the player's list, the title and text no longer describe a real
    // pair and are cleared. previewShown then stays false until Preview succeeds again.
    if (s && s->slot.petId && !FindSlave(s->slot.petId)) {
      previewText.clear();
      SetSlaveCaption(form, "title", "");
      previewShown = false;
      return;
    }
  }
}

void CwguaMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<CwguaMenu*>(user);
  const char* n = e->component->name;
  // The two formation buttons only send requests; swapping them is left to OnOpened and OnClosed.
  if (!std::strcmp(n, "kai")) w->OpenFormation();
  if (!std::strcmp(n, "guan")) w->CloseFormation();
  if (!std::strcmp(n, "close")) w->Hide();
}

void CwguaMenu::DrawMessage(Component* c, int formX, int formY, int, void* user) {
  // Draws the text as it is now, so Preview and Update only need to change previewText.
  si::DrawNote(c, formX, formY, static_cast<CwguaMenu*>(user)->previewText, true, false);
}
