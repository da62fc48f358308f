/*
 * Drives a move between server lines as a small state machine. Confirm starts a countdown, and at
 * its end Step calls BeginChange, which connects second_; Step then answers the greeting on that
 * connection by asking the old line for leave, and OnPacket swaps the clients on consent and shows
 * the queue. QueueDone completes the move, while QueueBack and TransferLost swap back. idle_ is 0
 * while consent is awaited, and swapped_ is set from the swap until the move ends or is undone.
 * Step has to be called regularly, since it polls second_, times out the attempt and the boxes,
 * and runs the countdown.
 */
#include "client/src/net/login/LineChangeMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/Stage.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/Reconnector.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/BlinkOverlayList.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"
#include "client/src/windows/activities/ZuoqiyanshiMenu.h"
#include "client/src/windows/activities/PaimaiMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

// The queue and countdown callbacks get no usable object pointer and reach the menu through this
// global. The destructor clears it only if it still names the object being destroyed, so a newer
// menu stays registered.
LineChangeMenu* g_lineChangeMenu = nullptr;

namespace {

// The instance name of 108/15 lies between these offsets of the frame.
constexpr size_t kInstanceNameAt = 12, kInstanceEnterAt = 268;

ServerLine* SelectedLine() { return g_serverList ? g_serverList->selectedLine() : nullptr; }
ServerArea* CurrentArea() { return g_serverList ? g_serverList->currentArea() : nullptr; }

bool AuctionOpen() {
  const PaimaiMenu* auction = g_mainMenu ? g_mainMenu->paimaiMenu : nullptr;
  return auction && ((auction->sellForm && auction->sellForm->open) || (auction->bidForm && auction->bidForm->open));
}

// Loads 0 to 2 give 1, 3 to 5 give 2, 6 to 8 give 3, and everything outside 0 to 8 gives 4. The
// number is one above the index in barSprites_: a load of 7 gives 3 and draws barSprites_[2].
int BarSpriteNumber(int load) {
  if (load < 0 || load >= 9) return 4;
  if (load <= 2) return 1;
  if (load <= 5) return 2;
  return 3;
}

// The body has to fit behind the header within kSendBufferSize; the callers here pass 2 and 6
// bytes. A null client means that nothing is sent.
void SendOn(ITCPClient* client, uint8_t main, uint8_t sub, const uint8_t* body, uint16_t length) {
  if (!client) return;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, length, main, sub);
  if (length) std::memcpy(FrameBody(frame), body, length);
  client->sendPacket(frame, true, true);
}

}  // namespace

LineChangeMenu::LineChangeMenu() {
  g_lineChangeMenu = this;
  if (ServerLine* line = SelectedLine()) {
    // selected_ holds a position in the area's list, whereas target_ points to an entry of the
    // server list that this class does not own.
    selected_ = line->position;
    target_ = line;
  }
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("xuanxianbate2") : nullptr;
  if (form_) {
    char name[16];
    for (int i = 0; i < 10; ++i) {
      std::snprintf(name, sizeof name, "%dxa", i + 1);
      buttons_[i] = form_->GetComponent(name);
      std::snprintf(name, sizeof name, "%dxb", i + 1);
      markers_[i] = form_->GetComponent(name);
      std::snprintf(name, sizeof name, "t%d", i + 1);
      bars_[i] = form_->GetComponent(name);
      for (Component* c : {buttons_[i], markers_[i]}) {
        if (!c) continue;
        c->SetEventCallback(OnEvent, this);
        c->SetTipCallback(OnTip, this);
        c->SetVisible(false);
      }
      if (bars_[i]) {
        bars_[i]->SetDrawCallback(OnDrawBar, this);
        bars_[i]->SetVisible(false);
      }
    }
    for (const char* n : {"close", "cancel", "ok"})
      if (Component* c = form_->GetComponent(n)) c->SetEventCallback(OnEvent, this);
  }
  for (int i = 0; i < 4; ++i) {
    char file[64];
    std::snprintf(file, sizeof file, "BOX_9.29XUANXIAN_TIAO_%d.spr", i + 1);
    barSprites_[i] = LoadSprite(file, false);
  }
  queue_ = new LoginQueueMenu();
  queue_->SetBackHook(OnQueueBack);
  queue_->SetDoneHook(OnQueueDone);
  // One client object is made here and reused for each change. Swap only exchanges pointers, so
  // the destructor releases whichever object is in second_ by then.
  if (INetClientMgr* net = INetClientMgr::getInstancePtr()) second_ = net->createTCPClient();
}

LineChangeMenu::~LineChangeMenu() {
  if (form_) {
    form_->Close(true);
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      Component* c = form_->ComponentAt(i);
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->tipUser == this) c->SetTipCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
    }
  }
  MsgBox::Destroy(box_);
  delete queue_;
  if (second_ && INetClientMgr::getInstancePtr()) INetClientMgr::getInstance().releaseTCPClient(second_);
  if (countdown_) {
    countdown_->Destroy();
    delete countdown_;
  }
  for (Sprite* s : barSprites_) FreeSprite(s);
  if (g_lineChangeMenu == this) g_lineChangeMenu = nullptr;
}

void LineChangeMenu::Toggle() {
  if (open_)
    Close();
  else
    Open();
  XinshoujiangliMenu::Close();
}

void LineChangeMenu::Open() {
  // While a change waits for the old line's consent, the list cannot be opened. Otherwise the
  // marker returns to the current line, and a row clicked earlier but not confirmed is forgotten.
  if (!idle_ || !form_) return;
  form_->Open(false);
  if (ServerLine* line = SelectedLine()) selected_ = line->position;
  Refresh();
  open_ = 1;
}

void LineChangeMenu::Close() {
  if (form_) form_->Close(false);
  open_ = 0;
}

void LineChangeMenu::Refresh() {
  ServerArea* area = CurrentArea();
  for (int i = 0; i < 10; ++i) {
    // Row i shows the line at position i, and rows past lineCount are hidden. A hidden row keeps
    // its old caption until it gets a line again.
    ServerLine* line = area && i < area->lineCount ? area->GetLine(i) : nullptr;
    if (buttons_[i]) {
      buttons_[i]->SetVisible(line != nullptr);
      if (line) buttons_[i]->SetCaption(line->name, -1);
    }
    if (markers_[i]) {
      markers_[i]->SetVisible(line != nullptr && i == selected_);
      if (line) markers_[i]->SetCaption(line->name, -1);
    }
    if (bars_[i]) bars_[i]->SetVisible(line != nullptr);
  }
}

void LineChangeMenu::Confirm() {
  Close();
  // Confirming again during a countdown throws the old bar away and starts over. The end flag is
  // cleared before the start, so an earlier end cannot trigger the change at once. The row is not
  // stored here: Step uses selected_ as it stands when the countdown ends.
  if (countdown_) {
    countdown_->Destroy();
    delete countdown_;
  }
  countdownEnded_ = false;
  countdown_ = new CountdownBar(OnCountdownEnd);
  countdown_->Start("你将在以下时间内换线");
}

void LineChangeMenu::ShowBox(const char* title, const char* text, int style) {
  MsgBox::Destroy(box_);
  // Style 3 looks like style 1 to MsgBox but is remembered as 3, which tells Step to go to the
  // login stage once the box is gone. Style 2 is the question whose answer 0 starts a change.
  box_ = MsgBox::Create(title, text, style == 3 ? 1 : style, 0);
  boxStyle_ = style;
  boxCreated_ = plat::TimeGetTime();
}

void LineChangeMenu::SendMove(int lineId) {
  uint8_t body[2];
  PutU16(body, static_cast<uint16_t>(lineId));
  SendOn(g_tcpClient, 64, 46, body, sizeof body);
}

// Exchanges the two connections and flips the flag, so a second call restores the first state.
// QueueDone clears the flag without calling this, and that is what makes the new connection
// permanent.
void LineChangeMenu::Swap() {
  ITCPClient* old = g_tcpClient;
  g_tcpClient = second_;
  second_ = old;
  swapped_ = swapped_ ? 0 : 1;
}

// line is a line id when byId is set and a list position otherwise. A negative value, such as the
// initial rememberedId_ of -1, and the line already selected both end here without a message. The
// auction check applies only to a change by position.
void LineChangeMenu::BeginChange(int line, bool byId, uint8_t entry) {
  if (line < 0) return;
  ServerLine* selected = SelectedLine();
  ServerArea* area = CurrentArea();
  ServerLine* found = nullptr;
  // A stall keeper stays where his stall stands; an auction open keeps its line.
  const bool stalling = g_character && g_character->hero && g_character->hero->IsStalling();
  if (byId) {
    if (selected && line == selected->id) return;
    if (stalling) {
      ShowBox("进入战场失败", "请撤消摆摊状态后再报名战场!", 1);
      return;
    }
    found = area ? area->FindLineById(line) : nullptr;
  } else {
    if (selected && line == selected->position) return;
    if (stalling) {
      ShowBox("换线失败", "换线之前请撤消摆摊状态!", 1);
      return;
    }
    if (AuctionOpen()) {
      ShowBox("换线失败", "换线之前请先关闭拍卖和竞拍界面", 1);
      return;
    }
    found = area ? area->GetLine(line) : nullptr;
  }
  if (!found) {
    ShowBox("换线失败", "配置文件读取失败", 1);
    return;
  }
  rememberedId_ = found->id;
  target_ = found;
  // connect returns 0 on success. On failure idle_ stays 1, so Step's time limit does not run and
  // another attempt can be made.
  if (!second_ || second_->connect(found->ip, found->port) != 0) {
    char text[160];
    std::snprintf(text, sizeof text, "%s正在维护中，请稍候再试.", found->name);
    ShowBox("换线失败", text, 1);
    return;
  }
  if (g_reconnector) g_reconnector->SetLine(found->ip, found->port);
  // The start time is set before idle_ becomes 0, because the two together arm the time limit in
  // Step.
  connectStart_ = plat::TimeGetTime();
  idle_ = 0;
  // (The datagram peer is the selected line's, one port above it: it follows
  // the line once the change is done.)
  SystemConfig* config = SystemConfig::Instance();
  if (config && config->remember && g_reconnector) config->RememberAccount(g_reconnector->account(), found->ip, 0);
  entry_ = entry;
  ShowBox("换线中", "正在尝试连接，请等待～", 0);
}

// Starts a full change when the remembered line is not the current target. When it is, entry 1
// only sends the arrival message again and entry 0 does nothing.
void LineChangeMenu::ChangeTo(uint8_t entry) {
  if (!target_ || target_->id != rememberedId_) {
    BeginChange(rememberedId_, true, entry);
  } else if (entry == 1) {
    entry_ = entry;
    SendArrive();
  }
}

// 111/1 over the game connection: the character, the line it leaves, the entry value.
void LineChangeMenu::SendArrive() {
  uint8_t body[6] = {};
  PutU32(body, g_character ? g_character->id : 0);
  // After the swap this is still the old line, because the server list is switched to the new one
  // only in QueueDone.
  ServerLine* selected = SelectedLine();
  body[4] = static_cast<uint8_t>(selected ? selected->id : 0);
  body[5] = entry_;
  SendOn(g_tcpClient, 111, 1, body, sizeof body);
}

void LineChangeMenu::CloseQueue() {
  if (queue_) queue_->Close();
}

// Runs when the old line's connection, held in second_ since the swap, has dropped. The new line's
// client is shut down while it is still g_tcpClient; the swap then puts the old client back in its
// place.
void LineChangeMenu::TransferLost() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  CloseQueue();
  if (g_tcpClient) g_tcpClient->clearPackets();
  LogNetStatus("shutdown reason: 换线过程中出现断连\n");
  if (g_tcpClient) g_tcpClient->shutdown();
  Swap();
}

void LineChangeMenu::Step() {
  if (second_ && !swapped_) {
    second_->flipPackets();
    // Until the swap this is the only reader of second_, taking one packet per Step. The packet
    // belongs to the caller and is freed whether or not it was the 1/0 greeting. The greeting's
    // first two bytes are the key for this connection, while the request for leave goes out on
    // g_tcpClient, still the old line.
    if (uint8_t* f = second_->popPacket()) {
      if (FrameMain(f) == 1 && FrameSub(f) == 0 && FrameLength(f) >= 2) {
        second_->setKey(GetU16(FrameBody(f)));
        ShowBox("换线中", "连接成功，正在申请换线，请等待～", 0);
        if (target_) SendMove(target_->id);
      }
      std::free(f);
    }
  }
  if (swapped_ && second_ && !second_->isConnected()) TransferLost();
  uint32_t now = plat::TimeGetTime();
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 it is
  // 512 ms. After the limit the target returns to the current line and the old server is asked for
  // that one, and idle_ = 1 makes a late consent harmless.
  if (!idle_ && now - connectStart_ > kConnectLimitMs) {
    ShowBox("换线失败", "服务器繁忙，请稍候再试.", 3);
    target_ = SelectedLine();
    if (target_) SendMove(target_->id);
    idle_ = 1;
  }
  if (queue_) queue_->Refresh();
  if (box_ && (box_->GetResult() != -1 || now - boxCreated_ >= kBoxAutoCloseMs)) {
    int result = box_->GetResult();
    int style = boxStyle_;
    MsgBox::Destroy(box_);
    // Cleared before ChangeTo, which may open a new box through ShowBox; that would otherwise
    // destroy the same box twice. A box closed by time still has the result -1, so an unanswered
    // question starts no change, while style 3 leads to the login stage however it closed.
    box_ = nullptr;
    if (style == 2 && result == 0) ChangeTo(1);
    if (style == 3) RequestStage(&g_loginStage, 1);
  }
  if (open_ && g_serverList) g_serverList->RequestPing(false);
  if (countdown_ && countdown_->running) {
    countdown_->Tick();
    // The bar's callback only raises this flag, so the bar is deleted here and not inside its own
    // callback. The pointer is cleared before BeginChange runs.
    if (countdownEnded_) {
      countdown_->Stop();
      countdown_->Destroy();
      delete countdown_;
      countdown_ = nullptr;
      countdownEnded_ = false;
      BeginChange(selected_, false, 0);
    }
  }
}

bool LineChangeMenu::OnPacket(const uint8_t* frame) {
  // Between swap and completion, frames go to the queue alone, and only as long as the old line is
  // still connected.
  if (swapped_) {
    if (second_ && second_->isConnected()) return queue_ && queue_->OnPacket(frame);
    TransferLost();
    return false;
  }
  uint8_t main = FrameMain(frame), sub = FrameSub(frame);
  size_t length = FrameLength(frame);
  const uint8_t* body = FrameBody(frame);
  if (main == 64 && sub == 46) {
    // Consent that comes after the time limit, or without a pending change, is consumed without a
    // swap. Otherwise the swap has to come before SendArrive, so that 111/1 reaches the new line.
    if (idle_) return true;
    idle_ = 1;
    Swap();
    SendArrive();
    MsgBox::Destroy(box_);
    box_ = nullptr;
    if (queue_) queue_->Show();
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
    return true;
  }
  if (main == 108 && sub == 15) {
    if (length < 4) return true;  // too short to name a line
    // The name is read only inside the frame and the field, whatever the terminator.
    char name[kInstanceEnterAt - kInstanceNameAt + 1] = {};
    size_t nameEnd = length + kFrameHeaderSize < kInstanceEnterAt ? length + kFrameHeaderSize : kInstanceEnterAt;
    for (size_t i = kInstanceNameAt; i < nameEnd && frame[i]; ++i) name[i - kInstanceNameAt] = static_cast<char>(frame[i]);
    bool enterAtOnce = length + kFrameHeaderSize > kInstanceEnterAt && frame[kInstanceEnterAt] != 0;
    char text[400];
    std::snprintf(text, sizeof text, "%s已经开启!是否现在进入?", name);
    // Kept in a member because the answer to the question arrives in a later Step, whose
    // ChangeTo(1) reads the id from here.
    rememberedId_ = static_cast<int32_t>(GetU32(body));
    if (!enterAtOnce)
      ShowBox("副本信息", text, 2);
    else
      ChangeTo(1);
    return true;
  }
  if (main == 111 && sub == 2) {
    if (length >= 4) {
      int32_t line = static_cast<int32_t>(GetU32(body));
      // An id of -1, or a frame too short to hold one, keeps the line remembered earlier.
      // ChangeTo(0) then acts only if that line differs from the target.
      if (line != -1) rememberedId_ = line;
    }
    ChangeTo(0);
    return true;
  }
  return false;
}

// The message and the shutdown have to come before the swap: until then g_tcpClient is the new
// line, and afterwards the shutdown would hit the old one.
void LineChangeMenu::QueueBack() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  CloseQueue();
  target_ = SelectedLine();
  if (target_) SendMove(target_->id);
  LogNetStatus("shutdown reason: 返回之前的线路\n");
  if (g_tcpClient) g_tcpClient->shutdown();
  Swap();
  RequestStage(&g_loginStage, 1);
}

void LineChangeMenu::QueueDone() {
  // The new line is selected first, because the row marker and Refresh below take the current line
  // from the server list.
  if (g_serverList && target_) g_serverList->SelectLineById(target_->id);
  if (ServerLine* line = SelectedLine()) selected_ = line->position;
  if (g_mainMenu && g_mainMenu->zuoqiyanshiMenu) g_mainMenu->zuoqiyanshiMenu->ReturnItem();
  Refresh();
  if (second_) {
    second_->sendCommand(111, 3, false, false);
    second_->flush();
  }
  // The swap is kept, not undone: g_tcpClient stays on the new line, and second_ holds the old
  // client for the next change.
  swapped_ = 0;
  if (g_tcpClient) g_tcpClient->sendCommand(111, 4, false, false);
  CloseQueue();
  // What belonged to the old line (groups, team, pets, NPC windows, items,
  // the hero's object) goes through the game's hook, which also unlocks.
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (onChanged) onChanged();
  SetLoginWindowTitle(true);
}

// Compares pointers, not names, and covers the button, marker and bar of a row alike. The result
// -1 lets OnEvent go on to "close", "cancel" and "ok".
int LineChangeMenu::RowIndex(const Component* c) const {
  for (int i = 0; i < 10; ++i)
    if (c == buttons_[i] || c == markers_[i] || c == bars_[i]) return i;
  return -1;
}

void LineChangeMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* self = static_cast<LineChangeMenu*>(user);
  const char* n = e->component->name;
  int row = self->RowIndex(e->component);
  if (row >= 0) {
    // A click on a row only moves the marker; nothing is sent until "ok" and the countdown have
    // passed.
    self->selected_ = row;
    self->Refresh();
  } else if (std::strcmp(n, "close") == 0 || std::strcmp(n, "cancel") == 0) {
    self->Close();
  } else if (std::strcmp(n, "ok") == 0) {
    self->Confirm();
  }
}

bool LineChangeMenu::OnTip(Component* c, int x, int y, int, void* user) {
  auto* self = static_cast<LineChangeMenu*>(user);
  ServerArea* area = CurrentArea();
  ServerLine* line = area ? area->GetLine(self->RowIndex(c)) : nullptr;
  if (!line) return false;
  char text[64];
  std::snprintf(text, sizeof text, "负载状态: %s", PanelLoadText(line->GetLoad()));
  ShowItemTip(x, y, text, 0, true);
  return true;
}

void LineChangeMenu::OnDrawBar(Component* c, int formX, int formY, int alpha, void* user) {
  auto* self = static_cast<LineChangeMenu*>(user);
  ServerArea* area = CurrentArea();
  ServerLine* line = area ? area->GetLine(self->RowIndex(c)) : nullptr;
  if (!line) return;
  Sprite* s = self->barSprites_[BarSpriteNumber(line->GetLoad()) - 1];
  DrawSpriteFrame(s, 0, formX + c->x, formY + c->y, alpha, 0);
}

void LineChangeMenu::OnQueueBack(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && g_lineChangeMenu) g_lineChangeMenu->QueueBack();
}

void LineChangeMenu::OnQueueDone() {
  if (g_lineChangeMenu) g_lineChangeMenu->QueueDone();
}

void LineChangeMenu::OnCountdownEnd(CountdownBar*) {
  if (g_lineChangeMenu) g_lineChangeMenu->countdownEnded_ = true;
}
