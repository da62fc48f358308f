#include "client/src/windows/social/PrivateChatWindow.h"

#include "client/src/core/ServiceCalls.h"
#include "client/src/windows/chat/ChatLine.h"

void PrivateChatWindow::FocusEdit() { RecordServiceCall("PrivateChatWindow::FocusEdit"); }

void PrivateChatWindow::OnMessage(ChatLine* line, const char* name, int32_t addresseeId) {
  RecordServiceCall("PrivateChatWindow::OnMessage %s,%d", name ? name : "", addresseeId);
  ChatLine::Free(line);
}
