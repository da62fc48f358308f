#include "client/src/windows/activities/JoinWarMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

namespace {
constexpr size_t kEntryBytes = 72;
constexpr const char* kButtons[] = {"close", "left", "right"};
}  // namespace

JoinWarMenu* JoinWarMenu::Create() {
  auto* w = new JoinWarMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("war") : nullptr;
  if (!w->form) return w;
  for (const char* name : kButtons)
    if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(OnButton, w);
  if (Component* c = w->form->GetComponent("enter")) c->SetEventCallback(OnEnterButtonEvent, w);
  if (Component* c = w->form->GetComponent("page")) c->SetDrawCallback(DrawPageCounter, w);
  return w;
}

bool JoinWarMenu::OnPacket(JoinWarMenu* w, const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 108 || FrameSub(frame) != 7) return false;
  if (!w) return true;
  size_t length = FrameLength(frame);
  if (length > size - kFrameHeaderSize) length = size - kFrameHeaderSize;
  const uint8_t* body = FrameBody(frame);
  if (w->form && !w->form->open) {
    w->form->Open(false);
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
  }
  if (length < 4) return true;
  // A count larger than the records present reads only those present.
  uint32_t count = GetU32(body);
  size_t present = (length - 4) / kEntryBytes;
  if (count > present) count = static_cast<uint32_t>(present);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = body + 4 + i * kEntryBytes;
    Entry e;
    e.sequence = static_cast<int32_t>(GetU32(r));
    e.battlefieldId = static_cast<int32_t>(GetU32(r + 4));
    char creator[65] = {};
    std::memcpy(creator, r + 8, 64);
    SafeCopyString(e.creator, creator, sizeof e.creator);
    w->entries.push_back(e);
  }
  return true;
}

void JoinWarMenu::Destroy(JoinWarMenu* w) {
  if (!w) return;
  if (w->form) {
    for (const char* name : {"close", "left", "right", "enter"})
      if (Component* c = w->form->GetComponent(name)) c->SetEventCallback(nullptr, nullptr);
    if (Component* c = w->form->GetComponent("page")) c->SetDrawCallback(nullptr, nullptr);
    w->form->Close(true);
  }
  delete w;
}

int JoinWarMenu::PageCount() const {
  return (static_cast<int>(entries.size()) - 1) / kRowsPerPage + 1;
}

void JoinWarMenu::DrawPageCounter(Component* c, int, int, int, void* user) {
  auto* w = static_cast<JoinWarMenu*>(user);
  c->SetCaptionF(1, "%d/%d", w->page + 1, w->PageCount());
}

void JoinWarMenu::OnEnterButtonEvent(ComponentEvent*, void*) {}

void JoinWarMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<JoinWarMenu*>(user);
  bool left = e->component == w->form->GetComponent("left");
  if (left || e->component == w->form->GetComponent("right")) {
    int next = w->page + (left ? -1 : 1);
    if (next >= 0 && next < w->PageCount()) w->page = next;
    return;
  }
  // "close": the page starts again, the server hears the window went.
  w->page = 0;
  w->form->Close(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (g_tcpClient) g_tcpClient->sendCommand(108, 8, true, true);
}
