/*
 * Runs two lottery windows, a wheel and a dice game, whose results come from the server. A button
 * sends a request with main code 126, Take turns the answer into a distance still to run, and
 * Update plays that distance out at falling speed before the end is reported. The state field
 * decides which buttons and messages count at a given moment. Create locks the interface and Close
 * or Finish unlocks it, so a window that ends must pass through exactly one of those.
 */
#include "client/src/windows/npc/LotteryMenus.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

namespace {
// Lock and Unlock have to stay paired: one Create, one Close or Finish. The destructors call Close
// only while the form is open, so a window already ended does not unlock twice.
void LockLottery(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}
// A null form or an unknown name is passed over, so the callers need no checks of their own.
void ShowPart(Form* f, const char* name, bool visible) {
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetVisible(visible);
}
// The wheel sends 5 to ask for its result, 6 when it has stopped and 7 on closing; the dice use 1,
// 2 and 3 in the same order.
void SendBare(uint8_t sub) { SendCharacterRequest(126, sub, nullptr, 0); }
// Records are 12 bytes: the kind in the first two, the value at offset 4, the extra at 8. Both
// windows begin at byte 4, so twelve rewards need 148 bytes. A shorter payload ends the loop and
// leaves the remaining entries as they were.
void ReadRewards(const uint8_t* p, size_t size, size_t at, LotteryReward* out, int count) {
  for (int i = 0; i < count; ++i, at += 12) {
    if (!p || at + 12 > size) return;
    out[i].kind = GetU16(p + at);
    out[i].value = GetU32(p + at + 4);
    out[i].extra = GetU32(p + at + 8);
  }
}
// The cells are named by their numbers. A missing or non-numeric name gives 0, which the callers
// reject as out of range.
int CellNumber(const Component* c) { return c && c->name ? std::atoi(c->name) : 0; }
const char* const kKindNames[7] = {"NULL", "物品", "人物经验", "技能经验", "金钱", "声望", "功勋"};
// The pictures of the rewards of kinds 2 to 6.
const char* const kRewardSprites[5] = {"z09_exp.spr", "z09_skillexp.spr", "z09_gold.spr", "z09_prestige.spr",
                                       "z09_gongxun.spr"};

// A reward's picture: the item's icon, or frame 0 of its kind's sprite
// (looked up under the folder given, "" for the interface's own search).
void DrawReward(const LotteryReward& r, const char* folder, int x, int y) {
  if (r.kind == 1) {
    if (g_itemTemplates)
      g_itemTemplates->DrawIcon(static_cast<uint16_t>(r.value), x, y, 256, 32, 32, false, false, false);
    return;
  }
  if (r.kind < 2 || r.kind > 6) return;
  // The sprite table begins at kind 2, so kind 2 takes entry 0 and kind 6 entry 4.
  std::string name = std::string(folder) + kRewardSprites[r.kind - 2];
  SpriteHandle h(name.c_str(), false);
  if (SpriteResource* s = h.Get(); s && s->GetFrameCount() > 0) s->DrawFrame(0, x, y, 256, 0);
}

// A reward's tooltip: the item's, or the kind's name and the amount.
bool ShowRewardTip(const LotteryReward& r, int x, int y) {
  if (r.kind == 1) {
    if (!g_itemTemplates || !FindItemTemplate(static_cast<uint16_t>(r.value))) return false;
    g_itemTemplates->DrawTip(static_cast<uint16_t>(r.value), x, y, 0, 0, 0, nullptr);
    return true;
  }
  // The name table has seven entries, so 6 is the highest kind that may index it.
  if (r.kind > 6) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%s: %d", kKindNames[r.kind], static_cast<int>(r.value));
  ShowItemTip(x, y, text, 200, true);
  return true;
}
}  // namespace

// ---- the lucky wheel

JiangliMenu* JiangliMenu::Create(const uint8_t* payload, size_t size) {
  // The payload is read before the form is looked up, so the rewards are there when the draw
  // callbacks run. The form's callbacks receive this object as their user pointer. Without a form
  // the window still exists and its state still advances.
  auto* m = new JiangliMenu();
  ReadRewards(payload, size, 4, m->rewards, kCells);
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = m->form = ui ? ui->GetForm("jiangli") : nullptr;
  if (f) {
    for (const char* b : {"start", "yes", "close", "quchu", "chongzhi"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
    char name[8];
    // Cell "7" shows the picture and takes the click, while "p7" is the label belonging to it.
    for (int n = 1; n <= kCells; ++n) {
      std::snprintf(name, sizeof name, "%d", n);
      if (Component* c = f->GetComponent(name))
        c->SetEventCallback(OnCell, m), c->SetDrawCallback(DrawCell, m), c->SetTipCallback(ShowTip, m);
      std::snprintf(name, sizeof name, "p%d", n);
      if (Component* c = f->GetComponent(name)) c->SetDrawCallback(DrawLabel, m);
    }
    ShowPart(f, "start", true);
    ShowPart(f, "yes", false);
    ShowPart(f, "close", false);
    f->Open(false);
  }
  m->SetYuanbao(0);
  // The first Update measures its time step from here.
  m->lastUpdate = plat::TimeGetTime();
  LockLottery(true);
  return m;
}

JiangliMenu::~JiangliMenu() {
  MsgBox::Destroy(box);
  if (form && form->open) Close();
}

void JiangliMenu::SetYuanbao(int value) {
  if (Component* c = form ? form->GetComponent("yuanbao") : nullptr) c->SetCaptionF(c->alignment, "%d", value);
}

// The price of n + 1 closed cells together, where n are closed already: 15 for the first, 15 + 20
// = 35 for two, 60 for three.
int JiangliMenu::CostWith(int n) {
  int total = 0;
  for (int k = 0; k <= n; ++k) total += 15 + 5 * k;
  return total;
}

int JiangliMenu::ClosedCount() const {
  int n = 0;
  for (bool c : closed) n += c ? 1 : 0;
  return n;
}

// Selected counts from 1 and the closed array from 0. The total covers the cells closed so far and
// the new one, and it is only compared with the player's ingots and displayed; nothing is deducted
// here. The selection is cleared afterwards, so the next closing needs a new choice.
void JiangliMenu::OnCloseCell() {
  if (state != 0) return;
  if (selected < 1 || selected > kCells) return ChatSystem::ShowSystemMessage("%s", 5, 0, "请选择一格物品");
  if (closed[selected - 1]) return;
  int n = ClosedCount();
  int total = CostWith(n);
  int ingots = g_character ? g_character->goldIngots : 0;
  if (total > ingots) return ChatSystem::ShowSystemMessage("%s", 5, 0, "元宝不足");
  if (n >= kMostClosed) return ChatSystem::ShowSystemMessage("%s", 5, 0, "最多只能关闭16格");
  SetYuanbao(total);
  closed[selected - 1] = true;
  selected = -1;
}

void JiangliMenu::OnReset() {
  if (state != 0) return;
  for (bool& c : closed) c = false;
  SetYuanbao(0);
}

// With no cell closed the wheel starts at once. Otherwise the price must be confirmed first, and
// state stays 0 until Update has sent the choice and the server has agreed.
void JiangliMenu::OnStart() {
  if (state != 0) return;
  MsgBox::Destroy(box);
  box = nullptr;
  if (ClosedCount()) {
    char text[64];
    Component* y = form ? form->GetComponent("yuanbao") : nullptr;
    std::snprintf(text, sizeof text, "消耗 %s 元宝,确定?", y ? y->Caption() : "0");
    box = MsgBox::Create("操作提示", text, 2, 0);
  } else {
    ShowPart(form, "start", false);
    ShowPart(form, "yes", true);
    ShowPart(form, "close", false);
    state = 1;
  }
}

// State stays 1, so the wheel keeps turning at full speed until the server names the cell.
void JiangliMenu::OnStop() {
  if (state != 1) return;
  ShowPart(form, "yes", false);
  SendBare(5);
}

// Reached from Update when the distance is used up, or from Take when the server names no cell of
// the wheel. State 2 halts the movement and lets the window be closed.
void JiangliMenu::Stop() {
  remaining = 0;
  SendBare(6);
  state = 2;
  ShowPart(form, "close", true);
}

void JiangliMenu::Close() {
  SendBare(7);
  if (form) form->Close(true);
  LockLottery(false);
}

void JiangliMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<JiangliMenu*>(user);
  const char* n = e->component ? e->component->name : "";
  // The buttons start, yes and close act on the press, quchu and chongzhi on the click.
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
    if (!std::strcmp(n, "start")) m->OnStart();
    else if (!std::strcmp(n, "yes")) m->OnStop();
    else if (!std::strcmp(n, "close")) m->Close();
  } else if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    if (!std::strcmp(n, "quchu")) m->OnCloseCell();
    else if (!std::strcmp(n, "chongzhi")) m->OnReset();
    // Esc clicks "close": the stopped wheel closes as by its button; while
    // it spins Esc does nothing (the wheel is modal).
    else if (!std::strcmp(n, "close") && m->state == 2 && m->form && m->form->open) m->Close();
  }
}

void JiangliMenu::OnCell(ComponentEvent* e, void* user) {
  auto* m = static_cast<JiangliMenu*>(user);
  int n = CellNumber(e->component);
  // Cells can be chosen only before the wheel runs, and a closed cell cannot be chosen.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && m->state == 0 && n >= 1 && n <= kCells && !m->closed[n - 1]) m->selected = n;
}

void JiangliMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<JiangliMenu*>(user);
  int i = CellNumber(c) - 1;
  if (i < 0 || i >= kCells) return;
  int x = formX + c->x, y = formY + c->y;
  if (m->closed[i]) {
    DrawSelectFrame(x, y, 2, 255);
    return;
  }
  DrawReward(m->rewards[i], "Data\\Interface\\", x, y);
  if (i + 1 == m->selected) DrawSelectFrame(x + 1, y + 1, 3, 255);
  if (m->state != 0) {
    // The position counts from 1 and has a fraction: 7.4 means index 6. When that cell is closed,
    // the frame falls back to the nearest open one before it, so with indexes 6 and 5 closed it
    // shows on 4. If none is open down to index 0, no frame is drawn.
    int pointer = static_cast<int>(m->position) - 1;
    while (pointer > 0 && m->closed[pointer]) --pointer;
    if (pointer == i && !m->closed[i]) DrawSelectFrame(x, y, 1, 255);
  }
}

bool JiangliMenu::ShowTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<JiangliMenu*>(user);
  int i = CellNumber(c) - 1;
  if (i < 0 || i >= kCells || m->closed[i]) return false;
  return ShowRewardTip(m->rewards[i], rightX, topY);
}

void JiangliMenu::DrawLabel(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<JiangliMenu*>(user);
  // Skips the leading letter of the name: "p7" leads to reward 6.
  int i = c->name ? std::atoi(c->name + 1) - 1 : -1;
  if (i < 0 || i >= kCells) return;
  const LotteryReward& r = m->rewards[i];
  std::string text;
  if (r.kind == 1) {
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(r.value));
    if (t && t->Name) text = t->Name;
  } else if (r.kind >= 2 && r.kind <= 6) {
    static const char* const kLabels[] = {"经验", "技能", "金钱", "声望", "功勋"};
    text = std::string(kLabels[r.kind - 2]) + std::to_string(r.value);
  }
  if (text.size() > 19) text.resize(19);
  UiTextStyle style;
  style.colour = MakeColor(0, 255, 0);
  // Centred in the label, as a caption of alignment 1.
  const int width = UiTextWidth(text.c_str(), kUiFontDefault);
  UiDrawText(formX + c->x + c->width / 2 - width / 2, formY + c->y, 0, text.c_str(), style, kUiFontDefault);
}

// Messages of main code 126 count as consumed even when their sub code is unknown or their payload
// too short; those change nothing.
bool JiangliMenu::Take(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 126) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  int sub = FrameSub(frame);
  if (sub == 5 && p.size >= 4) {
    int whole = static_cast<int>(position);
    int64_t target = p.I32(0);
    // The fraction is dropped so that the distance is counted from the start of a cell.
    position = whole;
    if (target < 1 || target > kCells) {
      // No cell of the wheel: the pointer stops where it is and the window
      // can be closed.
      if (state != 2) Stop();
      return true;
    }
    // The way forward to the target plus one full turn of 25. From 10 to 13 that is 28 cells; from
    // 20 to 5 it is 35, since 20 + 35 = 55 is 5 after two turns. A target equal to the present
    // cell gives 50.
    remaining = static_cast<double>(target > whole ? target - whole + 25 : 25 - (whole - target) + 25);
    // Constant braking by v * v / (2 * s), taken over one cell more than the distance, so that
    // kStartSpeed has not quite fallen to 0 when the last cell is reached.
    rate = -(static_cast<double>(kStartSpeed) * kStartSpeed) / ((remaining + 1) * 2);
    state = 3;
  } else if (sub == 9 && p.size >= 1) {
    // The answer to the list of closed cells: nonzero starts the wheel, zero opens the cells again
    // and brings the start button back.
    if (p.U8(0)) {
      ShowPart(form, "yes", true);
      state = 1;
    } else {
      for (bool& c : closed) c = false;
      SetYuanbao(0);
      ShowPart(form, "start", true);
    }
  }
  return true;
}

bool JiangliMenu::Update() {
  if (state != 2) {
    uint32_t now = plat::TimeGetTime();
    // The unsigned difference stays right when the millisecond clock wraps round: from 0xFFFFFFFB
    // to 5 is 10.
    double dt = static_cast<uint32_t>(now - lastUpdate);
    if (state == 1) {
      // The position is kept from 1 up to below 26, so 26.3 becomes 1.3. The loop that follows
      // also copes with a long frame that covers more than one turn.
      position += dt * kRunSpeed;
      while (position >= 26) position -= 25;
    } else if (state == 3) {
      double step = static_cast<float>(dt * speed);
      if (remaining - step <= 0) {
        // The extra 0.1 carries the pointer just inside the target cell; otherwise rounding in the
        // many small steps could leave it at 12.999 and the truncation would show cell 12 instead
        // of 13. Setting remaining to exactly 0 makes the test below reliable.
        position += remaining + 0.1;
        remaining = 0;
      } else {
        position += step;
        remaining -= step;
      }
      speed += dt * rate;
      while (position >= 26) position -= 25;
      if (remaining == 0) Stop();
    }
    lastUpdate = now;
  }
  if (box && box->GetResult() != -1) {
    // Result 0 confirms the price. Another answer only removes the box, and the closed cells and
    // state 0 remain for a new try.
    if (box->GetResult() == 0) {
      // Bit i stands for cell i + 1: with cells 1 and 4 closed the mask is 9.
      uint32_t mask = 0;
      for (int i = 0; i < kCells; ++i)
        if (closed[i]) mask |= 1u << i;
      uint8_t body[4];
      PutU32(body, mask);
      SendCharacterRequest(126, 8, body, sizeof body);
      // All three buttons stay hidden until the server's answer with sub code 9 brings back either
      // yes or start.
      ShowPart(form, "start", false);
      ShowPart(form, "yes", false);
      ShowPart(form, "close", false);
    }
    MsgBox::Destroy(box);
    box = nullptr;
  }
  return true;
}

// ---- the dice

XingyunMenu* XingyunMenu::Create(const uint8_t* payload, size_t size) {
  auto* m = new XingyunMenu();
  // The first byte chooses the kind of game, which decides the runner, the track and how many
  // presses a roll takes. An empty payload gives kind 0.
  m->kind = payload && size >= 1 ? payload[0] : 0;
  ReadRewards(payload, size, 4, m->rewards, 12);
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = m->form = ui ? ui->GetForm("xingyun") : nullptr;
  if (f) {
    for (const char* b : {"close", "touzi"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
    char name[8];
    // The cells are numbered 21 to 32, which puts reward 0 in cell 21 and reward 11 in cell 32.
    for (int n = 21; n <= 32; ++n) {
      std::snprintf(name, sizeof name, "%d", n);
      if (Component* c = f->GetComponent(name)) c->SetDrawCallback(DrawCell, m), c->SetTipCallback(ShowTip, m);
    }
    f->Open(false);
  }
  m->state = 1;
  m->open = true;
  LockLottery(true);
  return m;
}

XingyunMenu::~XingyunMenu() {
  if (form && form->open) Close();
}

void XingyunMenu::Close() {
  SendBare(3);
  if (form) form->Close(true);
  LockLottery(false);
}

// Runs once, guarded by done, which also keeps Update from going on with the run. It reports the
// end of the run before the closing and does the unlocking itself; with the form closed, the
// destructor does not call Close again.
void XingyunMenu::Finish() {
  if (done) return;
  done = true;
  framesSinceStep = 0, framesPerStep = 1, stepsTaken = 0;
  SendBare(2);
  open = false;
  if (form) form->Close(true);
  LockLottery(false);
  SendBare(3);
}

// For most kinds the first press sets the runners going and the second asks the server for the
// result. Kind 6 asks on the first press. In states 2 and 3 a press does nothing.
void XingyunMenu::OnRoll() {
  if (state == 1 && kind != 6) {
    state = 0;
  } else if (state == 0 || (state == 1 && kind == 6)) {
    SendBare(1);
    state = 2;
  }
}

void XingyunMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<XingyunMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN || !e->component) return;
  if (!std::strcmp(e->component->name, "touzi")) m->OnRoll();
  else if (!std::strcmp(e->component->name, "close") && !m->open) m->Close();
}

void XingyunMenu::DrawCell(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<XingyunMenu*>(user);
  if (m->kind != 2 && m->kind != 6) return;
  int n = CellNumber(c);
  if (n < 21 || n > 32) return;
  int x = formX + c->x, y = formY + c->y;
  DrawReward(m->rewards[n - 21], "", x, y);
  if (n == m->runnerB && m->stepsToGo != 1) DrawSelectFrame(x, y, 3, 255);
}

bool XingyunMenu::ShowTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<XingyunMenu*>(user);
  int n = CellNumber(c);
  if (n < 21 || n > 32) return false;
  return ShowRewardTip(m->rewards[n - 21], rightX, topY);
}

bool XingyunMenu::Take(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 126) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  if (FrameSub(frame) == 1 && p.size >= 4) {
    int64_t v = p.I32(0);
    // The places the runner of this kind can stop on.
    int64_t lo = kind == 1 ? 1 : kind == 6 ? 1 : 21;
    int64_t hi = kind == 1 ? 20 : kind == 6 ? 12 : 32;
    if (v < lo || v > hi) {
      // A place off the track: the run ends here and the window closes.
      state = 3;
      Finish();
      return true;
    }
    int64_t a = runnerA, b = runnerB, steps;
    // The way forward to the target plus whole rounds: two of 20 places for kind 1, four of 12 for
    // the others. For kind 1, from 18 to 3 is 5 + 40 = 45. Kind 6 receives 1 to 12 while its
    // runner stands on 21 to 32, hence the 20 added: from 30 to answer 4, which is place 24, is 6
    // + 48 = 54.
    if (kind == 1)
      steps = a < v ? v - a + 40 : 20 - (a - v) + 40;
    else if (kind == 6)
      steps = b < v + 20 ? (v + 20) - b + 48 : 12 - (b - v - 20) + 48;
    else
      steps = b < v ? v - b + 48 : 12 - (b - v) + 48;
    stepsToGo = static_cast<int>(steps);
    state = 3;
  }
  return true;
}

bool XingyunMenu::Update() {
  // Before the answer is there, both runners move on every call, also while the request is under
  // way.
  if (state == 0 || state == 2) {
    StepA();
    StepB();
  } else if (state == 3 && !done) {
    if (stepsTaken < stepsToGo) {
      // Calls are counted, not time, so the pace of the run follows the frame rate.
      if (framesSinceStep >= framesPerStep) {
        kind == 1 ? StepA() : StepB();
        // Slows down by three frames at the first step and at every thirtieth after it.
        if (stepsTaken % 30 == 0) framesPerStep += 3;
        // The last six steps each add three frames more: in a run of 54 these are the steps taken
        // at counts 48 to 53.
        if (stepsToGo - stepsTaken < 7) framesPerStep += 3;
        framesSinceStep = 0;
        ++stepsTaken;
      }
      ++framesSinceStep;
    }
    // Checked in the same call as the last step, so the window closes without a pause on the final
    // place.
    if (stepsTaken >= stepsToGo) Finish();
  } else if (done && form && form->open) {
    ++framesSinceStep;
  }
  return true;
}
