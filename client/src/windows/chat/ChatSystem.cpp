#include "client/src/windows/chat/ChatSystem.h"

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
