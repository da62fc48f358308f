#include "client/src/windows/chat/ChatSystem.h"

#include <cstdarg>
#include <cstdio>

#include "client/src/core/ServiceCalls.h"

namespace {
Component* g_inputBox = nullptr;
int g_hideRequests = 0;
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
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SystemLines().push_back({text, kind});
  if (SystemLines().size() > 200) SystemLines().erase(SystemLines().begin());
  RecordServiceCall("ChatSystem::ShowSystemMessage %d,%d,%s", kind, force, text);
}

std::vector<ChatSystem::Line>& ChatSystem::SystemLines() {
  static std::vector<Line> lines;
  return lines;
}

bool ChatGroupList::OnPacket(const uint8_t*, size_t) { return false; }
void TitleListMenu::TakeList(const uint8_t*, size_t size) { RecordServiceCall("TitleListMenu::TakeList %zu", size); }
void TitleListMenu::SetTitle(uint16_t id, int32_t value) { RecordServiceCall("TitleListMenu::SetTitle %u,%d", id, value); }
void TitleListMenu::RemoveTitle(uint16_t id) { RecordServiceCall("TitleListMenu::RemoveTitle %u", id); }
void SystemNoticeLoop::SetLevel(int level) { RecordServiceCall("SystemNoticeLoop::SetLevel %d", level); }
