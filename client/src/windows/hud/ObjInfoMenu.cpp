#include "client/src/windows/hud/ObjInfoMenu.h"

namespace {
ObjInfoMenu* g_objInfoMenu = nullptr;
}

ObjInfoMenu* ObjInfoMenu::Instance() {
  if (!g_objInfoMenu) g_objInfoMenu = new ObjInfoMenu();
  return g_objInfoMenu;
}

void ObjInfoMenu::Free() {
  delete g_objInfoMenu;
  g_objInfoMenu = nullptr;
}
