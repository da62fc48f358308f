// The NPC search window inside the big map. Kept minimal until the NPC
// services are built: it records what the big map asks of it.
#pragma once

class SearchNPCMenu {
 public:
  static SearchNPCMenu* Create(void* owner);  // the big map's record
  static void Destroy(SearchNPCMenu* menu);
  void ScrollToSelection();
  // Its per-frame mouse step.
  void Update(int mouseX, int mouseY);

  void* owner = nullptr;
};
