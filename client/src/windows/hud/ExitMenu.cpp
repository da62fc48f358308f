#include "client/src/windows/hud/ExitMenu.h"

#include "client/src/core/AppState.h"
#include "client/src/core/ServiceCalls.h"
#include "client/src/core/Stage.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/Widgets.h"
#include "platform/sys/clock.h"

namespace {

constexpr uint32_t kCountdownMs = 5000;
CountdownBar* g_bar = nullptr;
bool g_open = false;
int g_kind = 0;
uint32_t g_openedAt = 0;

void Leave() {
  int kind = g_kind;
  ExitMenu::Free();
  switch (kind) {
    case 0:
      RequestStage(&g_logoStage, 2);
      break;
    case 1:
      g_freshLogin = 1;
      RequestStage(&g_loginStage, 1);
      break;
    case 2:
      if (g_tcpClient) {
        // The bare header: tag 0x1234, length 0, 64/64.
        uint8_t frame[kFrameOverhead] = {};
        WriteFrameHeader(frame, 0, 64, 64);
        g_tcpClient->sendPacket(frame, false, false);
      }
      g_freshLogin = 0;
      RequestStage(&g_loginStage, 1);
      break;
    default:
      break;
  }
}

void OnCountdownEnd(CountdownBar*) { Leave(); }

}  // namespace

void ExitMenu::Open(int kind, int flag) {
  static const char* const kTexts[3] = {"你将在以下时间内退出游戏", "你将在以下时间内返回登入",
                                        "你将在以下时间内返回角色选择"};
  RecordServiceCall("ExitMenu::Open %d,%d", kind, flag);
  // Mode 3, the activity schedule, is the activities' own page.
  if (kind < 0 || kind > 2) return;
  if (!g_bar) g_bar = new CountdownBar(OnCountdownEnd);
  g_kind = kind;
  g_open = true;
  g_openedAt = plat::TimeGetTime();
  g_bar->Start(kTexts[kind]);
}

void ExitMenu::Update() {
  if (!g_open) return;
  if (g_bar && g_bar->form) {
    // The bar's own "exit" button stops the countdown: the player stays.
    if (!g_bar->running) {
      Free();
      return;
    }
    g_bar->Tick();
    return;
  }
  // Without the countdown's form the exit still follows after five seconds.
  if (plat::TimeGetTime() - g_openedAt >= kCountdownMs) Leave();
}

void ExitMenu::Free() {
  g_open = false;
  if (!g_bar) return;
  CountdownBar* bar = g_bar;
  g_bar = nullptr;
  if (bar->running) bar->Stop();
  bar->Destroy();
  delete bar;
}

bool ExitMenu::IsOpen() { return g_open; }
int ExitMenu::OpenKind() { return g_kind; }
