/*
 * Runs two windows for talking to an NPC: a text dialog whose links can be clicked, and a quest
 * window that offers, shows or completes one quest. A click in the dialog either stores a result,
 * which Update turns into a one-byte answer, or opens the quest window in its place. The quest
 * window looks up the quest, builds its text and rewards as markup for a HyperTextBox, and sends
 * an accept or complete request from its buttons. Both windows borrow named forms and register
 * themselves as callback user data, so those hooks must be cleared before the object is deleted.
 */
#include "client/src/windows/npc/QuestDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/helpers.h"
#include "client/src/data/QuestList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapNpc.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/npc/HyperTextBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/QuestFields.h"
#include "client/src/windows/npc/QuestIndex.h"

// The one live quest window: Create closes the previous one before storing the new one, and
// Close(true) clears it.
TaskChoseMenu* TaskChoseMenu::current = nullptr;

namespace {
Form* GetForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}
void LockQuestDialog(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}
// Level 255 counts as unset and gives 0, the same as having no character.
int QuestHeroLevel() { return g_character && g_character->level != 255 ? g_character->level : 0; }
// Id 0 marks an empty reward slot. The lookup uses only the low 16 bits of the id.
bool ItemKnown(uint32_t id) { return id && g_itemTemplates && g_itemTemplates->Find(static_cast<uint16_t>(id)); }
// Appends within the size of the whole buffer, cutting text that doesn't fit and always leaving a
// terminator. A full buffer stays unchanged.
void Append(char* out, size_t size, const char* text) {
  size_t n = std::strlen(out);
  if (n + 1 < size) std::snprintf(out + n, size - n, "%s", text);
}
void ShowFigure(const char* npcName, int kind) {
  CScript* s = CScript::Instance();
  if (!s) return;
  Map* map = g_character ? g_character->map : nullptr;
  MapObj_NPC* npc = map && npcName ? map->GetNpcByName(npcName) : nullptr;
  // Type index -1 is passed when there is no map, no name or no NPC of that name on the map.
  s->OnShowNpcFigure(npc ? npc->m_typeIndex : -1, static_cast<uint8_t>(kind));
}
}  // namespace

void SendDialogAnswer(uint8_t value) { SendCharacterRequest(74, 1, &value, 1); }

// The 10-byte body holds the character id in bytes 0-3, the low 16 bits of the quest id in 4-5 and
// the ring in 6-9. Without a character the id is 0.
void SendQuestAccept(uint32_t questId, int32_t ring) {
  uint8_t body[10] = {};
  PutU32(body, g_character ? g_character->id : 0);
  PutU16(body + 4, static_cast<uint16_t>(questId));
  PutU32(body + 6, static_cast<uint32_t>(ring));
  SendCharacterRequest(64, 89, body, sizeof body);
}

// ---- the NPC dialog ----

void QuestDialog::SetText(uint8_t* text, size_t length, uint8_t key, uint8_t k) {
  kind = k;
  // Decodes in place, so the caller's buffer changes and passing it again with the same key would
  // scramble it. Key 0 means the text is already plain.
  if (key)
    for (size_t i = 0; i < length; ++i) text[i] ^= key;
  std::string copy(reinterpret_cast<const char*>(text), length);
  // Cuts the text at its first zero byte; the copy also supplies the terminator that Parse needs
  // when the buffer has none.
  copy.resize(std::strlen(copy.c_str()));
  HyperTextBox::Free(box);
  Component* c = form ? form->GetComponent("dialogbox") : nullptr;
  box = HyperTextBox::Create(c, false, 0xFFFF);
  box->Parse(copy.c_str());
  // -1 means no answer yet, so new text discards a click that was made on the old text.
  result = -1;
}

QuestDialog* QuestDialog::Create(uint8_t* text, size_t length, uint8_t key, uint8_t k) {
  auto* d = new QuestDialog();
  d->form = GetForm("dialog");
  if (Form* f = d->form) {
    if (Component* c = f->GetComponent("close")) {
      c->SetVisible(true);
      c->SetEventCallback(OnClose, d);
    }
    if (Component* c = f->GetComponent("exit")) c->SetEventCallback(OnClose, d);
    d->bar = CreateScrollBar(f, "up1", "down1", "bar1", "bar1bak", true, 0, 0);
    if (d->bar) d->bar->step = 10;
  }
  // The box must exist before the scroll bar is wired below, because the bar keeps a pointer to it
  // and takes its range from it.
  d->SetText(text, length, key, k);
  if (d->bar) {
    d->bar->changeCallback = HyperTextBox::OnScroll, d->bar->changeUser = d->box;
    d->box->SyncScrollBar(d->bar);
  }
  if (Component* c = d->form ? d->form->GetComponent("dialogbox") : nullptr) {
    c->SetDrawCallback(DrawBox, d);
    c->SetEventCallback(OnLink, d);
    c->SetWheelTarget(d->bar);
  }
  if (d->form) d->form->Open(false);
  return d;
}

void QuestDialog::Refresh(uint8_t* text, size_t length, uint8_t key, uint8_t k) {
  SetText(text, length, key, k);
  if (bar) {
    bar->changeUser = box;  // the box the bar scrolled before is gone
    bar->SetMax(0);
    bar->SetPos(0);
    box->SyncScrollBar(bar);
  }
}

// Returns true while the dialog still waits and false once an answer has gone out. Only the low
// byte is sent, so the close result -2 arrives as 254.
bool QuestDialog::Update() {
  if (result == -1) return true;
  SendDialogAnswer(static_cast<uint8_t>(result & 0xFF));
  result = -1;
  return false;
}

void QuestDialog::Destroy(QuestDialog* d) {
  if (!d) return;
  if (d->bar) d->bar->Free();
  LockQuestDialog(false);
  if (Form* f = d->form) {
    // A newer dialog may hold the form already: only this dialog's hooks go.
    if (Component* c = f->GetComponent("dialogbox"))
      if (c->drawUser == d) c->SetDrawCallback(nullptr, nullptr), c->SetEventCallback(nullptr, nullptr);
    bool own = false;
    for (const char* n : {"close", "exit"})
      if (Component* c = f->GetComponent(n))
        if (c->eventUser == d) c->SetEventCallback(nullptr, nullptr), own = true;
    // Closes the form only if a close button still pointed to this dialog; otherwise a newer
    // dialog using the same form would vanish.
    if (own) f->Close(true);
  }
  HyperTextBox::Free(d->box);
  if (CScript* s = CScript::Instance()) s->OnCloseDialog();
  delete d;
}

void QuestDialog::OnClose(ComponentEvent* e, void* user) {
  auto* d = static_cast<QuestDialog*>(user);
  // Only dialogs of kind 0 can be dismissed with the close buttons; for other kinds the click is
  // ignored.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && d->kind == 0) d->result = -2;
}

void QuestDialog::DrawBox(Component* c, int formX, int formY, int, void* user) {
  auto* d = static_cast<QuestDialog*>(user);
  if (d->box) d->box->Draw(formX + c->x, formY + c->y);
}

void QuestDialog::OnLink(ComponentEvent* e, void* user) {
  auto* d = static_cast<QuestDialog*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  int x = e->x, y = e->y;  // relative to the component
  HyperTextSegment* s = d->box->HitTest(HyperTextBox::kLinks, x, y);
  if (!s) return;
  // Replaces the dialog with the quest window. The result -2 makes Update report the dialog as
  // closed rather than as a chosen link.
  auto handOn = [&](uint32_t questId, int mode, int32_t ring, bool ask) {
    d->result = -2;
    TaskChoseMenu* t = TaskChoseMenu::Create();
    if (ask && ring) SendQuestAccept(questId, ring);
    // On failure ShowQuest has already deleted the window, so t must not be touched after this
    // return.
    if (t->ShowQuest(questId, mode, ring) != 1) return;
    // The dialog goes after this event returns: the holder frees it.
    NpcMenuHolder::RetireDialog(d);
    t->Show(mode);
  };
  switch (s->kind) {
    case 8: handOn(static_cast<uint32_t>(s->extra), TaskChoseMenu::kAccept, 0, false); return;
    case 9: handOn(static_cast<uint32_t>(s->extra), TaskChoseMenu::kComplete, 0, false); return;
    // The value packs the quest id times 16 plus the ring: 1603 gives quest 100 and ring 3. A
    // nonzero ring sends the accept request at once, before the window is shown.
    case 10: handOn(static_cast<uint32_t>(s->extra / 16), TaskChoseMenu::kAccept, s->extra % 16, true); return;
    case 11: handOn(static_cast<uint32_t>(s->extra), TaskChoseMenu::kRead, 0, false); return;
    case 12:
    case 13: return;
    default:
      // An ordinary link answers with its hit index, which Update sends as a byte.
      d->result = d->box->HitIndex(HyperTextBox::kLinks, x, y);
      NpcMenuHolder::RetireDialog(d);
  }
}

// ---- the quest dialog ----

TaskChoseMenu* TaskChoseMenu::Create() {
  if (current) current->Close(true);
  auto* t = new TaskChoseMenu();
  current = t;
  t->form = GetForm("taskchose");
  if (Form* f = t->form) {
    t->bar = CreateScrollBar(f, "up", "down", "bar", "barbak", true, 0, 0);
    if (t->bar) t->bar->step = 10;
    if (Component* q = f->GetComponent("quyu")) q->SetWheelTarget(t->bar);
    for (const char* n : {"close", "queding", "guanbi", "wancheng", "jieshou"})
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, t);
    // Hides the four action buttons left over from an earlier use of the form; ShowQuest then
    // reveals the one that fits the mode. "close" is not among them.
    for (const char* n : {"wancheng", "queding", "jieshou", "guanbi"})
      if (Component* c = f->GetComponent(n)) c->SetVisible(false);
  }
  return t;
}

// Builds the markup in a fixed order: quest text, reward heading, choice items, fixed items, then
// money and experience. OnReward relies on choice items coming before fixed ones.
void TaskChoseMenu::BuildText(const QuestRecord* q, int mode, char* out, size_t size) {
  out[0] = 0;
  char line[4096];
  if (mode == kAccept)
    std::snprintf(line, sizeof line, "%c (255,255,255) %s\n%c (255,255,0)", 1, QuestAcceptText(q), 1);
  else
    std::snprintf(line, sizeof line, "%s\n", QuestFinishText(q));
  Append(out, size, line);
  Append(out, size, "\x01(0,255,0)任务奖励:");
  if (mode == kRead) Append(out, size, "\n");
  bool first = true;
  for (const QuestReward& r : q->choiceRewards)
    if (ItemKnown(r.itemId)) {
      // The heading appears once, before the first known choice item. Read mode has already added
      // its line break above, so its heading starts without one.
      if (first)
        Append(out, size, mode == kRead ? "请选择以下物品中的其中一个作为奖励:" : "\n请选择以下物品中的其中一个作为奖励:");
      first = false;
      std::snprintf(line, sizeof line, "/*1_%u_%u*/", r.itemId, r.count);
      Append(out, size, line);
    }
  for (const QuestReward& r : q->fixedRewards)
    if (ItemKnown(r.itemId)) {
      std::snprintf(line, sizeof line, "/*1_%u_%u*/", r.itemId, r.count);
      Append(out, size, line);
    }
  char money[32] = {};
  FormatThousands(static_cast<int>(q->GetRewardMoney(QuestHeroLevel())), money);
  std::snprintf(line, sizeof line, "\n酬金:%s    经验:%u", money, q->GetRewardExp(QuestHeroLevel()));
  Append(out, size, line);
}

// Returns 1 when the window is filled and 0 when the quest is unknown. In the second case it has
// closed and deleted this object, so the caller must drop its pointer.
int TaskChoseMenu::ShowQuest(uint32_t questId, int m, int32_t r) {
  quest = QuestIndex::FindQuest(questId);
  ring = r;
  if (!quest) {
    ChatSystem::ShowSystemMessage("游戏资料不对.", 5, 0);
    Close(true);
    return 0;
  }
  mode = m;
  chosen = -1;
  if (Component* t = form ? form->GetComponent("title") : nullptr) {
    if (ring > 0)
      t->SetCaptionF(1, "第%d环[%s]", ring, quest->title ? quest->title : "");
    else
      t->SetCaptionF(1, "【%s】", quest->title ? quest->title : "");
  }
  HyperTextBox::Free(box);
  Component* quyu = form ? form->GetComponent("quyu") : nullptr;
  if (quyu) {
    quyu->SetDrawCallback(DrawBox, this);
    // Reward clicks count only when completing; the other modes clear the handler because the
    // form's component may still carry one from earlier.
    quyu->SetEventCallback(m == kComplete ? OnReward : nullptr, m == kComplete ? this : nullptr);
  }
  box = HyperTextBox::Create(quyu, false, 0xFFFF);
  // Static, so the buffer stays off the stack and is shared by all calls; Parse runs before
  // another call can overwrite it.
  static char text[8191];
  BuildText(quest, m, text, sizeof text);
  box->Parse(text);
  if (bar) {
    box->SyncScrollBar(bar);
    bar->changeCallback = HyperTextBox::OnScroll, bar->changeUser = box;
  }
  // With a ring above 0 the accept mode shows "queding", which merely closes the window, since the
  // accept request went out when the link was clicked.
  const char* button = m == kComplete ? "wancheng" : m == kAccept ? (ring > 0 ? "queding" : "jieshou") : "guanbi";
  if (Component* c = form ? form->GetComponent(button) : nullptr) c->SetVisible(true);
  return 1;
}

void TaskChoseMenu::Show(int m) {
  if (form) form->Open(false);
  LockQuestDialog(true);
  if (quest) ShowFigure(m == kComplete ? quest->turnInNpc : quest->giverNpc, 2);
}

// Must be repeatable, because Close(true) runs it twice; the sent flag keeps the second pass from
// answering again.
void TaskChoseMenu::CloseSteps() {
  LockQuestDialog(false);
  if (form) {
    form->Close(true);
    if (Component* q = form->GetComponent("quyu")) q->SetDrawCallback(nullptr, nullptr), q->SetEventCallback(nullptr, nullptr);
    if (Component* ok = form->GetComponent("ok")) ok->SetEventCallback(nullptr, nullptr);
  }
  chosen = -1;
  if (!sent) {
    // 254 is the same byte a dismissed dialog sends, used here when no button request has set the
    // flag.
    SendDialogAnswer(254);
    sent = 1;
  }
  if (CScript* s = CScript::Instance()) s->OnCloseDialog();
}

// With free set, the object deletes itself and no caller may use it afterwards; otherwise it stays
// allocated and keeps its button hooks.
void TaskChoseMenu::Close(bool free) {
  CloseSteps();
  if (!free) return;
  CloseSteps();
  if (form)
    for (const char* n : {"close", "queding", "guanbi", "wancheng", "jieshou"})
      if (Component* c = form->GetComponent(n)) c->SetEventCallback(nullptr, nullptr);
  HyperTextBox::Free(box);
  if (bar) bar->Free();
  if (current == this) current = nullptr;
  delete this;
}

void TaskChoseMenu::OnButton(ComponentEvent* e, void* user) {
  auto* t = static_cast<TaskChoseMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (std::strcmp(n, "wancheng") == 0) {
    bool hasChoice = false;
    for (const QuestReward& r : t->quest->choiceRewards) hasChoice = hasChoice || r.itemId;
    // Choices count from 1, so both -1 and 0 mean nothing is selected. The window stays open for
    // another try.
    if (hasChoice && t->chosen < 1) {
      ChatSystem::ShowSystemMessage("你必须选择一奖励才能完成任务!", 5, 0);
      return;
    }
    PlayUiSound(3);
    uint8_t body[3] = {};
    PutU16(body, static_cast<uint16_t>(t->quest->id));
    // Sent counting from 0: the second choice goes out as 1. With no choice to make, an untouched
    // -1 becomes 254.
    body[2] = static_cast<uint8_t>(t->chosen - 1);
    SendCharacterRequest(64, 86, body, sizeof body);
    t->sent = 1;
  } else if (std::strcmp(n, "jieshou") == 0) {
    SendQuestAccept(t->quest->id, t->ring);
    t->sent = 1;
  }
  // Every other button falls through to here and just closes. This deletes t, so it has to come
  // last.
  t->Close(true);
}

void TaskChoseMenu::OnReward(ComponentEvent* e, void* user) {
  auto* t = static_cast<TaskChoseMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !t->box) return;
  int n = t->box->HitIndex(HyperTextBox::kItemCells, e->x, e->y);
  int choices = 0;
  for (const QuestReward& r : t->quest->choiceRewards) choices += r.itemId != 0;
  // Cells past the choices are fixed rewards and can't be selected: with 3 choices, a hit on cell
  // 4 leaves the selection as it was.
  if (n <= choices) t->chosen = n;
}

void TaskChoseMenu::DrawBox(Component* c, int formX, int formY, int, void* user) {
  auto* t = static_cast<TaskChoseMenu*>(user);
  if (!t->box) return;
  t->box->Draw(formX + c->x, formY + c->y);
  if (t->mode != kComplete || t->chosen < 0) return;
  const auto& segs = t->box->segments();
  // Guards the index into the segments used below to place the selection frame.
  if (static_cast<size_t>(t->chosen) >= segs.size()) return;
  SpriteHandle frame("MB_ITEM_XUAN.spr", false);
  // The frame sits 5 pixels left of and 4 above the segment, minus the scroll offset: a segment
  // top of 120 with the box scrolled to 100 draws 16 below the component's top.
  if (SpriteResource* r = frame.Get())
    r->DrawFrame(0, formX + c->x + segs[static_cast<size_t>(t->chosen)]->left - 5,
                 formY + c->y + segs[static_cast<size_t>(t->chosen)]->top - t->box->top() - 4, 256, 0);
}
