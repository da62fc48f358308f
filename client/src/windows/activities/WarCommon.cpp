#include "client/src/windows/activities/WarCommon.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/BaseColor.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/ui/interface.h"
#include "platform/window/window.h"

namespace war {

Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}

Component* Find(Form* form, const char* name) { return form ? form->GetComponent(name) : nullptr; }

Component* Findf(Form* form, const char* format, int a, int b, int c) {
  char name[64];
  std::snprintf(name, sizeof name, format, a, b, c);
  return Find(form, name);
}

void Show(Component* c, bool visible) {
  if (c) c->SetVisible(visible);
}

void Send(uint8_t main, uint8_t sub, const uint8_t* body, size_t length) {
  if (!g_tcpClient || length + kFrameOverhead > kSendBufferSize) return;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, static_cast<uint16_t>(length), main, sub);
  if (length) std::memcpy(FrameBody(frame), body, length);
  g_tcpClient->sendPacket(frame, true, true);
}

const BattleRecord* FindBattle(uint16_t id) { return g_battleInfo ? g_battleInfo->Find(id) : nullptr; }

const BattleForce* Force(const BattleRecord* r, int f) {
  if (!r || !r->forces || f < 0 || f >= r->forces->count) return nullptr;
  return static_cast<const BattleForce*>(r->forces->items[f]);
}

void ShowTableError() {
  plat::MessageBox(nullptr, "BattleInfo 读取资料时出现错误!", "waring", plat::MsgBoxButtons::kOk);
}

}  // namespace war
