// The community hub "communityConnection": three buttons that open the
// family window ("bt1"), the master-and-apprentice window ("bt2") and the
// friend list ("bt3"); the hub closes as one of them opens. Nothing in the
// game makes one yet.
#pragma once

struct ComponentEvent;
struct Form;

class CommunityConnectionMenu {
 public:
  static CommunityConnectionMenu* Create();
  static void Destroy(CommunityConnectionMenu* menu);
  // Closes the form when open, opens it otherwise.
  static void Toggle(CommunityConnectionMenu* menu);

  Form* form = nullptr;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
};
