/*
 * Runs a small hub form whose buttons each toggle another social window. Create binds one shared
 * click handler to the close button and the three numbered buttons, passing the menu as user data.
 * A click then arrives in OnEvent, which picks the window from the button's name and toggles the
 * hub itself.
 */
#include "client/src/windows/social/CommunityConnectionMenu.h"

#include <cstdlib>
#include <cstring>

#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/FriendForm.h"
#include "client/src/windows/social/MasterMenu.h"

CommunityConnectionMenu* CommunityConnectionMenu::Create() {
  auto* m = new CommunityConnectionMenu();
  m->form = hud::FindForm("communityConnection");
  for (const char* b : {"close", "bt1", "bt2", "bt3"})
    if (Component* c = hud::FindComponent(m->form, b)) c->SetEventCallback(&OnEvent, m);
  return m;
}

void CommunityConnectionMenu::Destroy(CommunityConnectionMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  delete m;
}

void CommunityConnectionMenu::Toggle(CommunityConnectionMenu* m) {
  if (!m || !m->form) return;
  if (m->form->open)
    m->form->Close(false);
  else
    m->form->Open(false);
}

void CommunityConnectionMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<CommunityConnectionMenu*>(user);
  if (!e || e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* name = e->component->name;
  if (std::strcmp(name, "close") == 0) {
    Toggle(m);
    return;
  }
  if (std::strncmp(name, "bt", 2) != 0) return;
  // The digits after "bt" choose the window: "bt2" gives 2. A name without digits gives 0 and
  // takes the default branch, which leaves the hub as it is.
  switch (std::atoi(name + 2)) {
    case 1:
      FamilyMenu::Toggle();
      break;
    case 2:
      MasterMenu::Toggle();
      break;
    case 3:
      FriendForm::Toggle();
      break;
    default:
      return;
  }
  Toggle(m);
}
