#include "client/src/windows/social/PrivateChatWindow.h"

#include "client/src/core/ServiceCalls.h"

void PrivateChatWindow::FocusEdit() { RecordServiceCall("PrivateChatWindow::FocusEdit"); }
