/*
 * Keeps at most one dream panel, held in g_panel, and ties it to a state of the hero. Create
 * replaces the old panel and hooks the form; from then on drawing drives the countdown and clicks
 * drive waking up and folding. The remaining time lives in the hero's state, which is looked up
 * anew each time, so no pointer to it is kept. Every way out goes through Free, which detaches the
 * callbacks before deleting the panel.
 */
#include "client/src/windows/activities/GhostStateComp.h"

#include "client/src/data/StateList.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {
GhostStateComp* g_panel = nullptr;

constexpr const char* kLines[3] = {"    这是你的梦境，化身为叱诧风云八圣之一的你，可以继续这段传",
                                   "奇之梦，在望都城享受最热情的拥戴；也可以选择“从梦境中苏醒”",
                                   "，结束这段美梦你不会有任何损失。"};

// Null when there is no character, hero, state list or such state; both callers then do nothing.
StateIcon* FindState(uint16_t id) {
  MapObj* hero = g_character ? g_character->hero : nullptr;
  return hero && hero->m_states ? hero->m_states->Find(id) : nullptr;
}
}  // namespace

void GhostStateComp::Create(uint16_t stateId) {
  if (g_panel) g_panel->Free();
  auto* p = new GhostStateComp();
  // Set before the form is looked up, so Shown reports the state even if the form does not exist.
  g_panel = p;
  p->stateId = stateId;
  InterfaceManager* ui = InterfaceManager::Instance();
  p->form = ui ? ui->GetForm("youhunzhuangtai") : nullptr;
  if (!p->form) return;
  p->form->Open(false);
  p->countdown = p->form->GetComponent("daojishi");
  p->text = p->form->GetComponent("tishi");
  p->button = p->form->GetComponent("button");
  if (p->countdown) p->countdown->SetDrawCallback(DrawCountdown, p);
  if (p->text) p->text->SetDrawCallback(DrawText, p);
  for (const char* name : {"button", "max", "min"})
    if (Component* c = p->form->GetComponent(name)) c->SetEventCallback(OnButton, p);
  p->SetExpanded(true);
}

void GhostStateComp::Destroy(uint16_t stateId) {
  // A panel for another state stays: with 9707 on show, a call for 9706 does nothing.
  if (g_panel && g_panel->stateId == stateId) g_panel->Free();
}

void GhostStateComp::Free() {
  if (form) {
    for (int i = 0; i < form->ComponentCount(); ++i) {
      Component* c = form->ComponentAt(i);
      // Only callbacks that point to this panel are removed. Left in place, they would be called
      // with a deleted object.
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
    }
    form->Close(true);
  }
  if (g_panel == this) g_panel = nullptr;
  // The object is gone after this, so a caller must not touch the panel once Free returns.
  delete this;
}

uint16_t GhostStateComp::Shown() { return g_panel ? g_panel->stateId : 0; }
GhostStateComp* GhostStateComp::Current() { return g_panel; }

// The two groups are opposites: the full view offers "min" and the folded one offers "max".
void GhostStateComp::SetExpanded(bool expanded) {
  if (!form) return;
  for (const char* name : {"eff", "tishi", "button", "min"})
    if (Component* c = form->GetComponent(name)) c->SetVisible(expanded);
  for (const char* name : {"eff1", "max"})
    if (Component* c = form->GetComponent(name)) c->SetVisible(!expanded);
}

void GhostStateComp::RefreshCountdown() {
  StateIcon* s = FindState(stateId);
  if (!s || !countdown) return;
  if (s->m_counting) {
    uint32_t now = plat::TimeGetTime();
    // Takes off the time since the last refresh and then moves m_lastTime, so no span is counted
    // twice. With 5000 ms left, last time 1000 and now 1400, 4600 ms remain and the caption is 4.
    s->m_remaining -= static_cast<int64_t>(now - s->m_lastTime);
    s->m_lastTime = now;
  }
  int64_t seconds = s->m_remaining / 1000;
  if (seconds < 0) seconds = 0;
  // A running state that has reached zero shows 0. A stopped one shows its remaining seconds, or
  // "N/A" when less than one is left.
  if (s->m_counting || seconds > 0)
    countdown->SetCaptionF(countdown->alignment, "%d", static_cast<int>(seconds));
  else
    countdown->SetCaption("N/A", countdown->alignment);
}

// Only sends the request; the panel stays until Destroy is called for its state. A state whose
// record has type 4 is not asked for.
void GhostStateComp::WakeUp() {
  StateIcon* s = FindState(stateId);
  if (!s || !g_character) return;
  if (s->m_record && s->m_record->stateType == 4) return;
  g_character->RequestStateRemoval(stateId);
}

void GhostStateComp::DrawCountdown(Component*, int, int, int, void* user) {
  static_cast<GhostStateComp*>(user)->RefreshCountdown();
}

void GhostStateComp::DrawText(Component* c, int formX, int formY, int, void*) {
  Font* font = g_middleFont;
  if (!font) return;
  // The font is shared, so its colour is saved here and put back after the green text.
  uint16_t colour = font->color;
  Font::SetColor(font, 0, 255, 0);
  // The lines start 8, 30 and 52 pixels below the component's top. The leading :: is needed
  // because the member DrawText hides the drawing function of the same name.
  for (int i = 0; i < 3; ++i) ::DrawText(font, formX + c->x + 3, formY + c->y + 8 + 22 * i, c->width, "%s", kLines[i]);
  font->color = colour;
}

void GhostStateComp::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* p = static_cast<GhostStateComp*>(user);
  if (e->component == p->button)
    p->WakeUp();
  else if (e->component == p->form->GetComponent("max"))
    p->SetExpanded(true);
  else if (e->component == p->form->GetComponent("min"))
    p->SetExpanded(false);
}
