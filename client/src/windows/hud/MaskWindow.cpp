/*
 * Stretches one component over the whole screen, so that it serves as both the dark layer and the
 * click target. Create hooks it up, Open and Close pair the form's state with the interface lock,
 * and Destroy undoes the lock and the hooks.
 */
#include "client/src/windows/hud/MaskWindow.h"

#include "client/src/core/AppState.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Primitives.h"
#include "client/src/ui/interface.h"

MaskWindow* MaskWindow::Create() {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui ? ui->GetForm("mengban") : nullptr;
  Component* ok = form ? form->GetComponent("ok") : nullptr;
  // Tested before the allocation, so a failed Create leaves nothing to free.
  if (!ok) return nullptr;
  auto* w = new MaskWindow();
  w->form = form;
  ok->width = g_screenWidth;
  ok->height = g_screenHeight;
  ok->SetEventCallback(OnClick, w);
  ok->SetDrawCallback(Draw, w);
  SetCountdown(w, 30);
  return w;
}

void MaskWindow::Open(MaskWindow* w) {
  if (!w) return;
  w->form->Open(false);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
}

void MaskWindow::Close(MaskWindow* w) {
  if (!w) return;
  w->form->Close(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
}

void MaskWindow::Destroy(MaskWindow* w) {
  if (!w) return;
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  w->form->Close(true);
  // The component belongs to the form and stays behind; callbacks left on it would still hold the
  // deleted window as their user pointer.
  if (Component* ok = w->form->GetComponent("ok")) {
    ok->SetEventCallback(nullptr, nullptr);
    ok->SetDrawCallback(nullptr, nullptr);
  }
  delete w;
}

void MaskWindow::SetCountdown(MaskWindow* w, int32_t value) {
  if (w) w->countdown = value;
}

void MaskWindow::OnClick(ComponentEvent* e, void*) {
  // Without a connection the click is dropped.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && g_tcpClient) g_tcpClient->sendCommand(64, 20, true, true);
}

// The countdown is kept for the caller; the layer shows no number.
void MaskWindow::Draw(Component* c, int formX, int formY, int, void*) {
  FillRectAlpha(formX + c->x, formY + c->y, c->width - 1, c->height + 10, MakeColor(0, 0, 0), 128);
}
