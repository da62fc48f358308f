#include "client/src/windows/chat/ChatSystem.h"

#include <cstdarg>
#include <cstdio>

#include "client/src/core/ServiceCalls.h"

namespace {
Component* g_inputBox = nullptr;
int g_hideRequests = 0;
std::vector<SystemLine> g_systemLines;
constexpr size_t kKeptLines = 1000;
}  // namespace

Component* ChatSystem::InputBox() { return g_inputBox; }
void ChatSystem::SetInputBox(Component* box) { g_inputBox = box; }
void ChatSystem::Show(bool flag) {
  if (!flag) ++g_hideRequests;
}
int ChatSystem::HideRequests() { return g_hideRequests; }

bool ChatSystem::OnChatPacket(const uint8_t*, size_t) { return false; }

void ChatSystem::ShowSystemMessage(const char* format, int kind, int force, ...) {
  char text[1024];
  va_list args;
  va_start(args, force);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  if (g_systemLines.size() >= kKeptLines) g_systemLines.erase(g_systemLines.begin());
  g_systemLines.push_back({kind, force != 0, text});
  RecordServiceCall("ChatSystem::ShowSystemMessage %d,%d,%s", kind, force ? 1 : 0, text);
}

const std::vector<SystemLine>& ChatSystem::SystemLines() { return g_systemLines; }
void ChatSystem::ClearSystemLines() { g_systemLines.clear(); }

bool ChatGroupList::OnPacket(const uint8_t*, size_t) { return false; }
void TitleListMenu::TakeList(const uint8_t*, size_t size) { RecordServiceCall("TitleListMenu::TakeList %zu", size); }
void TitleListMenu::SetTitle(uint16_t id, int32_t value) { RecordServiceCall("TitleListMenu::SetTitle %u,%d", id, value); }
void TitleListMenu::RemoveTitle(uint16_t id) { RecordServiceCall("TitleListMenu::RemoveTitle %u", id); }
void SystemNoticeLoop::SetLevel(int level) { RecordServiceCall("SystemNoticeLoop::SetLevel %d", level); }
