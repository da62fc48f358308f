// The manager of all data-defined forms.
#pragma once

class InterfaceManager {
 public:
  static InterfaceManager* Instance();  // null until the interface is loaded
  static void Destroy();
};
extern InterfaceManager* g_interfaceManager;
