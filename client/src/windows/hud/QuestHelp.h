// The quest help picture: "Data\Interface\questHelp.ini" maps quest ids to
// frames of "BOX_HELP.spr", one list for accepting a quest ("ACCEPT") and
// one for finishing it ("FINISH"); the quest list window asks for a frame
// and shows it in the form "first" until the player presses "yes".
#pragma once
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
struct Sprite;

class QuestHelp {
 public:
  struct Entry {
    int32_t questId;
    uint8_t frame;
  };
  static QuestHelp* Create();
  static void Destroy(QuestHelp* w);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle() {}

  // Phase 0 accepting, 1 finishing: the frame, or -1 when the quest is not listed.
  int FindFrame(int questId, int phase) const;
  // Shows the frame (the form fades in); nothing on a null record.
  static void Show(QuestHelp* w, int frame);
  void Close();

  Form* form() const { return form_; }
  int frame() const { return frame_; }

 private:
  static void OnYes(ComponentEvent* e, void* user);
  static void DrawShow(Component* c, int formX, int formY, int alpha, void* user);
  Form* form_ = nullptr;
  Sprite* sprite_ = nullptr;
  uint8_t frame_ = 0;
  std::vector<Entry> accept_, finish_;  // sorted by quest id
};
