/*
 * Drives two pet pages that share one cycle through SlaveTimedPage: a pet is picked, checked,
 * counted down for, sent to the server and answered. Build wires the buttons, note, slot and bar,
 * and Show opens the form with an empty slot. Update must then keep running, because it rechecks
 * the pet while idle and ends the countdown once started. Both answers carry the same packet
 * numbers, so SendRequest records the asker in g_lastAsker and the advancement page's OnPacket
 * reads it to decide whose answer arrived.
 */
#include "client/src/windows/pets/SlavePhaseUpMenu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/pets/SlaveSlots.h"
#include "client/src/windows/pets/SlaveShowMenu.h"

namespace {
namespace si = slaveimprove;
// Create fills each pointer only while it is null, so the first page made is the one that Instance
// and Toggle use.
SlavePhaseUpMenu* g_phaseUp = nullptr;
SlaveNewRevive* g_rebirth = nullptr;
// Which page sent the last request answered by 78/56: 0 none, 1 advancement, 2 rebirth.
int g_lastAsker = 0;

void SetText(Form* f, const char* name, const char* format, double v) {
  char text[32];
  std::snprintf(text, sizeof text, format, v);
  SetSlaveCaption(f, name, text);
}
void SetInt(Form* f, const char* name, int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  SetSlaveCaption(f, name, text);
}
}  // namespace

// Each phase takes 15 points off the base and each generation multiplies by 0.9. Phase 1 at
// generation 0 gives 50 x 0.9 = 45, and phase 4 at generation 2 gives 5 x 0.729, about 3.6. From
// phase 5 on the formula turns negative, so Evaluate refuses such pets before calling it.
float SlaveAdvanceRate(int phase, int generation) {
  if (phase == 0) return 100.0f;
  return static_cast<float>((65 - 15 * phase) * std::pow(0.9, generation + 1));
}

// The shared shape.

void SlaveTimedPage::Build(const char* formName, const char* startName) {
  // Only the pointer is kept for later name comparisons in OnButton, so the caller's string must
  // outlive the page; both Create methods pass literals.
  startName_ = startName;
  form = FindSlaveForm(formName);
  // Without its form the page still exists, but slot and bar stay null, which is why later methods
  // test them.
  if (!form) return;
  for (const char* n : {startName, "esc", "close", "cwshow"})
    if (Component* c = form->GetComponent(n)) c->SetEventCallback(OnButton, this);
  if (Component* c = form->GetComponent("upmsg")) c->SetDrawCallback(DrawNoteHook, this);
  slot = new SlavePickSlot(form->GetComponent("tx"), nullptr, nullptr, nullptr, 0, true);
  const uint16_t yellow = g_pixelOps ? g_pixelOps->MakeColor(255, 255, 0) : 0xFFE0;
  // The bar is handed the addresses of the page's own fields, so it must be freed before the page
  // is deleted.
  if ((bar = CreateProgressBar(form, "bar", yellow, false))) {
    bar->text = 0;
    bar->Bind(&duration, &elapsed);
    bar->SetVisible(false);
  }
  ShowSlaveComponent(form, "timebar", false);
}

// Has to run before the page is deleted, since the form's callbacks and the bar hold pointers into
// it. The form itself is closed and unhooked, not deleted.
void SlaveTimedPage::Release() {
  if (form && form->open) form->Close(false);
  if (bar) bar->Free();
  bar = nullptr;
  delete slot;
  slot = nullptr;
  if (form) ReleaseFormHooks(form, this);
}

bool SlaveTimedPage::IsOpen() const { return form && form->open; }

void SlaveTimedPage::Close() {
  if (form) form->Close(false);
  si::SendBare(78, 38);
  ClearLabels();
}

// Shared by a cancelled and a completed countdown. It sends nothing, so Update must send the
// request before calling it.
void SlaveTimedPage::StopRunning() {
  running = false;
  elapsed = 0;
  if (bar) bar->SetVisible(false);
  ShowSlaveComponent(form, "timebar", false);
}

// Evaluate runs again at the click, so the decision does not rest on the last Update. A refusal
// leaves its reason in the note, and the countdown text replaces the note only once both checks
// pass.
void SlaveTimedPage::ClickStart() {
  if (!Evaluate() || !CanStart()) return;
  startTime = si::Now();
  elapsed = 0;
  running = true;
  if (bar) bar->SetVisible(true);
  ShowSlaveComponent(form, "timebar", true);
  note = RunningText();
}

void SlaveTimedPage::Update(int, int) {
  if (!IsOpen()) return;
  if (running) elapsed = si::Now() - startTime;
  if (slot) slot->slot.Validate();
  // Evaluate rewrites the note, so it is held back during the countdown to keep RunningText on
  // display.
  if (!running) Evaluate();
  // The test for a nonzero elapsed makes even a duration of 0 wait until the clock has moved.
  if (running && elapsed != 0 && elapsed >= duration) {
    // The pet is looked up again because it may have left the list or the slot during the
    // countdown; in that case the countdown ends without a request.
    if (slot && FindSlave(slot->slot.petId)) SendRequest(slot->slot.petId);
    StopRunning();
  }
  ShowCount();
}

// One callback serves all four components and tells them apart by name; the start button's name
// differs between the pages.
void SlaveTimedPage::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<SlaveTimedPage*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, w->startName_)) {
    w->ClickStart();
  } else if (!std::strcmp(n, "esc")) {
    // During a countdown this button only cancels it and leaves the page open; a second click then
    // closes the page.
    if (w->running)
      w->StopRunning();
    else
      SlaveTabs::ShowPage(-1);
  } else if (!std::strcmp(n, "close")) {
    SlaveTabs::ShowPage(-1);
  } else if (!std::strcmp(n, "cwshow") && !w->running) {
    SlaveShowMenu::ToggleFor(w->slot ? w->slot->slot.petId : 0);
  }
}

void SlaveTimedPage::DrawNoteHook(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<SlaveTimedPage*>(user);
  si::DrawNote(c, formX, formY, w->note, w->WrapNote(), true);
}

// Advancement.

SlavePhaseUpMenu* SlavePhaseUpMenu::Create() {
  auto* w = new SlavePhaseUpMenu();
  w->Build("cwlvlup", "start");
  if (!g_phaseUp) g_phaseUp = w;
  return w;
}
// The shared pointer is cleared only when it refers to this page, so destroying another instance
// leaves it valid.
void SlavePhaseUpMenu::Destroy(SlavePhaseUpMenu* w) {
  if (!w) return;
  w->Release();
  if (g_phaseUp == w) g_phaseUp = nullptr;
  delete w;
}
SlavePhaseUpMenu* SlavePhaseUpMenu::Instance() { return g_phaseUp; }
void SlavePhaseUpMenu::Toggle() {
  if (g_phaseUp) g_phaseUp->IsOpen() ? SlaveTabs::ShowPage(-1) : SlaveTabs::ShowPage(3);
}

void SlavePhaseUpMenu::Show(int x, int y) {
  if (!form) return;
  // The form moves only when both coordinates are above 0; otherwise it opens where it last stood.
  // The rebirth page moves in every case.
  if (x > 0 && y > 0) form->SetPosition(x, y);
  form->Open(false);
  if (slot) slot->slot.petId = 0;
  if (const ItemTemplate* t = si::ItemTemplateById(kAdvancementJade))
    SetMaterial(t->Name ? t->Name : "");
  else
    note = "进阶材料资料错误";
}

void SlavePhaseUpMenu::SetCost(int cost) { SetInt(form, "cost", cost); }
void SlavePhaseUpMenu::SetRate(float rate) { SetText(form, "per", "%.1f%%", rate); }
void SlavePhaseUpMenu::SetMaterial(const char* text) { SetSlaveCaption(form, "cailiao", text); }
void SlavePhaseUpMenu::SetCount(int count) { SetInt(form, "count", count); }

void SlavePhaseUpMenu::ClearLabels() {
  note.clear();
  SetCost(0);
  SetRate(0.0f);
  SetMaterial("");
  SetCount(0);
}

void SlavePhaseUpMenu::ShowCount() { SetCount(si::CountInBag(si::Bag(), kAdvancementJade)); }

// Checks the chosen pet from the cheapest refusal to the last cost and refreshes the labels on the
// way. The note carries the reason for a refusal, and true means the countdown may start.
bool SlavePhaseUpMenu::Evaluate() {
  const SlaveRecord* r = slot ? FindSlave(slot->slot.petId) : nullptr;
  if (!r) return note = "请选择进阶宠物", false;
  const int phase = r->Phase();
  auto refuse = [&](const std::string& text) {
    note = text;
    SetCost(0);
    SetRate(0.0f);
    return false;
  };
  if (phase >= 5) return refuse("该宠物已进阶至第5级\n已满级");
  if (r->InBattle()) return refuse("不能进阶参战中的宠物");
  // The first advancement has no level requirement. After that phase 1 needs level 30 and phase 4
  // needs level 60.
  if (phase != 0 && r->Level() < phase * 10 + 20) {
    char text[128];
    std::snprintf(text, sizeof text, "宠物等级不够\n该宠物进行第%d次进阶需要等级达到\n%d级", phase + 1, phase * 10 + 20);
    return refuse(text);
  }
  // A pet without a monster template has no generation: it cannot advance.
  const int generation = r->Generation();
  if (generation < 0) return false;
  const float rate = SlaveAdvanceRate(phase, generation);
  const uint32_t cost = phase == 0 ? 50000 : 500000;
  const ItemTemplate* t = si::ItemTemplateById(kAdvancementJade);
  if (!t) return note = "进阶材料资料错误", false;
  SetMaterial(t->Name ? t->Name : "");
  const int count = si::CountInBag(si::Bag(), kAdvancementJade);
  SetCount(count);
  if (count <= 0) return note = "进阶需要消耗一个进阶灵玉，你的进阶灵玉不够", false;
  SetCost(static_cast<int>(cost));
  SetRate(rate);
  // Money is tested last, after cost and rate are shown, so a player who is short of money still
  // sees both.
  if (si::Money() < cost) return note = "你的钱不够", false;
  char text[64];
  std::snprintf(text, sizeof text, "可以进阶\n该宠物可以进行第%d次进阶", phase + 1);
  note = text;
  return true;
}

// Evaluate has already refused a missing pet and a pet at phase 5 when ClickStart gets here, so
// this repeats the phase limit as a second guard.
bool SlavePhaseUpMenu::CanStart() {
  const SlaveRecord* r = slot ? FindSlave(slot->slot.petId) : nullptr;
  if (r && r->Phase() >= 5) return note = "进阶已经满级", false;
  return true;
}

void SlavePhaseUpMenu::SendRequest(uint32_t petId) {
  // The request body is eight bytes: the pet id in the first four, the rest zero.
  uint8_t p[8] = {};
  PutU32(p, petId);
  SendSlaveRequest(54, p, sizeof p);
  // Never set back to 0, so the latest request from either page decides who gets the next answer.
  g_lastAsker = 1;
}

bool SlavePhaseUpMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 78 || FrameSub(frame) != 56) return false;
  // A rebirth's answer goes on to the rebirth page.
  if (g_lastAsker == 2) return false;
  // An empty body becomes 255, which matches neither result, so the frame counts as handled
  // without any message.
  const uint8_t result = FrameLength(frame) > 0 ? FrameBody(frame)[0] : 255;
  if (result == 0) {
    note = "进阶成功！";
    ChatSystem::ShowSystemMessage("%s", 4, 0, "进阶成功！");
    if (CScript* s = CScript::Instance()) s->OnSlaveLvlUpSuc();
  } else if (result == 1) {
    note = "进阶失败";
    ChatSystem::ShowSystemMessage("%s", 5, 0, "进阶失败！");
    if (CScript* s = CScript::Instance()) s->OnSlaveLvlUpFail();
  }
  return true;
}

// Rebirth.

SlaveNewRevive* SlaveNewRevive::Create() {
  auto* w = new SlaveNewRevive();
  w->Build("cwchongsheng", "cschoose");
  if (!g_rebirth) g_rebirth = w;
  return w;
}
void SlaveNewRevive::Destroy(SlaveNewRevive* w) {
  if (!w) return;
  w->Release();
  if (g_rebirth == w) g_rebirth = nullptr;
  delete w;
}
SlaveNewRevive* SlaveNewRevive::Instance() { return g_rebirth; }
void SlaveNewRevive::Toggle() {
  if (g_rebirth) g_rebirth->IsOpen() ? SlaveTabs::ShowPage(-1) : SlaveTabs::ShowPage(4);
}

// Clearing the slot makes every opening start without a pet, so Evaluate asks for one until the
// player picks it.
void SlaveNewRevive::Show(int x, int y) {
  if (!form) return;
  form->SetPosition(x, y);
  form->Open(false);
  if (slot) slot->slot.petId = 0;
  SetNeed(0);
}

void SlaveNewRevive::SetNeed(int n) { SetInt(form, "danyao", n); }
void SlaveNewRevive::SetCount(int n) { SetInt(form, "count", n); }

void SlaveNewRevive::ClearLabels() {
  note.clear();
  SetNeed(0);
  SetCount(0);
}

void SlaveNewRevive::ShowCount() { SetCount(si::CountInBag(si::Bag(), kRebirthMedicine)); }

bool SlaveNewRevive::Evaluate() {
  const SlaveRecord* r = slot ? FindSlave(slot->slot.petId) : nullptr;
  if (!r) return note = "请选择重生宠物", false;
  // Death is judged here by a lifespan of 0, not by HP or the record's dead field.
  if (r->Lifespan() != 0) return note = "该宠物未死亡", false;
  if (r->InBattle()) return note = "不能重生参战中的宠物", false;
  if (!si::ItemTemplateById(kRebirthMedicine)) return note = "重生药品资料错误", false;
  // A pet without a monster template has no generation: it cannot be reborn here.
  const int generation = r->Generation();
  if (generation < 0) return false;
  // Generation 0 needs one medicine and later generations two, so a single medicine is refused for
  // a generation 1 pet.
  const int need = generation != 0 ? 2 : 1;
  SetNeed(need);
  const int count = si::CountInBag(si::Bag(), kRebirthMedicine);
  SetCount(count);
  if (count < need) return note = "所需重生药品不够", false;
  note = "确认后请点击宠物重生按钮";
  return true;
}

void SlaveNewRevive::SendRequest(uint32_t petId) {
  SendSlaveIdRequest(60, petId);
  g_lastAsker = 2;
}

// Takes every 78/56 frame without looking at g_lastAsker, so the advancement page must be offered
// the frame first and pass it on.
bool SlaveNewRevive::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 78 || FrameSub(frame) != 56) return false;
  const uint8_t result = FrameLength(frame) > 0 ? FrameBody(frame)[0] : 255;
  if (result == 0) {
    note = "重生成功！";
    ChatSystem::ShowSystemMessage("%s", 4, 0, "重生成功！");
    // The slot is emptied after success and failure alike, so another rebirth needs a new pick.
    // The advancement page keeps its pet for the next try.
    if (slot) slot->slot.petId = 0;
  } else if (result == 1) {
    note = "重生失败";
    ChatSystem::ShowSystemMessage("%s", 5, 0, "重生失败！");
    if (slot) slot->slot.petId = 0;
  }
  return true;
}
