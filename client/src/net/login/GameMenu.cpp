// The in-game menu's form and buttons.
#include "client/src/net/GameMenu.h"

#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/XinshoujiangliMenu.h"
#include "client/src/windows/hud/ExitMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/systemMenu.h"

GameMenu* GameMenu::Create() {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* form = ui ? ui->GetForm("syetem") : nullptr;
  // The form is looked up before Free runs, so a failed lookup leaves an existing menu and its
  // callbacks as they were.
  if (!form) {
    DebugPrintf("game menu: no form \"syetem\"\n");
    return nullptr;
  }
  Free();
  g_gameMenu = new GameMenu();
  // The hook looks at g_gameMenu on every call instead of capturing the object, so it may stay
  // installed after Free and then does nothing.
  toggleHook = [] {
    if (g_gameMenu) g_gameMenu->ToggleForm();
  };
  g_gameMenu->form_ = form;
  for (const char* name : {"Close", "returngame", "set", "ruturnpart", "returnland", "returnchoose", "quit"})
    if (Component* c = form->GetComponent(name)) c->SetEventCallback(OnEvent, g_gameMenu);
  return g_gameMenu;
}

// The callbacks carry the menu as their user pointer, so they are removed before the object is
// deleted. The list of names has to match the one in Create, or a button would keep a dangling
// pointer.
void GameMenu::Free() {
  if (!g_gameMenu) return;
  if (g_gameMenu->form_) {
    for (const char* name : {"Close", "returngame", "set", "ruturnpart", "returnland", "returnchoose", "quit"})
      if (Component* c = g_gameMenu->form_->GetComponent(name)) c->SetEventCallback(nullptr, nullptr);
    g_gameMenu->form_->Close(true);
  }
  delete g_gameMenu;
  g_gameMenu = nullptr;
}

bool GameMenu::IsOpen() const { return form_ && form_->open; }

void GameMenu::ToggleForm() {
  if (!form_) return;
  if (form_->open) {
    form_->Close(false);
    DebugPrintf("game menu closed\n");
  } else {
    form_->Open(false);
    DebugPrintf("game menu opened\n");
  }
  XinshoujiangliMenu::Close();
}

void GameMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* menu = static_cast<GameMenu*>(user);
  const char* name = e->component->name;
  // A click comes from the open form, so toggling closes it before any other window opens. "Close"
  // and "returngame" need nothing more and therefore have no branch below.
  menu->ToggleForm();
  if (std::strcmp(name, "set") == 0) {
    if (g_mainMenu) SystemMenu::Show(g_mainMenu->systemMenu, true);
  } else if (std::strcmp(name, "ruturnpart") == 0) {
    OptionMenu::Open();
  } else if (std::strcmp(name, "returnland") == 0) {
    ExitMenu::Open(1, 0);
  } else if (std::strcmp(name, "returnchoose") == 0) {
    ExitMenu::Open(2, 0);
  } else if (std::strcmp(name, "quit") == 0) {
    ExitMenu::Open(0, 0);
    g_freshLogin = 1;
  }
}
