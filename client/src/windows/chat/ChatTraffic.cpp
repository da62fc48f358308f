// The chat's traffic half as far as it exists: no messages taken, no
// invitations queued, links inert. The input, the messages of main 68, the
// invitations, the links and the whisper targets replace this file.
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatView.h"

bool ChatSystem::OnChatPacket(const uint8_t*, size_t) { return false; }
int ChatSystem::OnLinkClick(int, intptr_t, const char*, intptr_t, intptr_t) { return 0; }
void ChatSystem::OnLinkHover(intptr_t, int, int, intptr_t, intptr_t) {}
void CreateChatTraffic(ChatSystem*) {}
void UpdateChatTraffic(ChatSystem*) {}
void DestroyChatTraffic(ChatSystem*) {}
void ChatView::PollWorldChatBox() {}
void ChatView::StepInvitations() {}
void ChatView::FreeInvitations() { invitations.clear(); }
