// The NPC dialog "dialog" (the server's text with option, place and quest
// links; an option link answers 74/1 with its number) and the quest dialog
// "taskchose" (accept, complete with a reward choice, or read a quest).
#pragma once
#include <cstddef>
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
struct QuestRecord;
struct ScrollBar;
class HyperTextBox;

class QuestDialog {
 public:
  // text: the received text (unmasked in place when key is not 0); length:
  // the bytes of it that may be unmasked and kept.
  static QuestDialog* Create(uint8_t* text, size_t length, uint8_t key, uint8_t kind);
  void Refresh(uint8_t* text, size_t length, uint8_t key, uint8_t kind);
  // True while there is nothing to answer; else sends 74/1 with the result.
  bool Update();
  static void Destroy(QuestDialog* d);

  uint8_t kind = 0;
  int32_t result = -1;  // -1 nothing to send, -2 closed or handed on, 1.. the option
  Form* form = nullptr;
  ScrollBar* bar = nullptr;
  HyperTextBox* box = nullptr;

 private:
  void SetText(uint8_t* text, size_t length, uint8_t key, uint8_t kind);
  static void OnClose(ComponentEvent* e, void* user);
  static void OnLink(ComponentEvent* e, void* user);
  static void DrawBox(Component* c, int formX, int formY, int alpha, void* user);
};

class TaskChoseMenu {
 public:
  enum Mode { kComplete = 0, kAccept = 1, kRead = 2 };
  static TaskChoseMenu* Create();
  // 1 when shown; 0 when the quest is unknown (the dialog is then freed).
  int ShowQuest(uint32_t questId, int mode, int32_t ring);
  void Show(int mode);
  // Closes; free also frees the dialog.
  void Close(bool free);
  // Builds the text of a mode into out.
  static void BuildText(const QuestRecord* q, int mode, char* out, size_t size);

  const QuestRecord* quest = nullptr;
  int32_t ring = 0;
  uint8_t sent = 0;
  int32_t chosen = -1;  // -1 none, else the 1-based reward cell
  int mode = 0;
  Form* form = nullptr;
  ScrollBar* bar = nullptr;
  HyperTextBox* box = nullptr;
  // The one on show (it owns itself); null when none.
  static TaskChoseMenu* current;

 private:
  void CloseSteps();
  static void OnButton(ComponentEvent* e, void* user);
  static void OnReward(ComponentEvent* e, void* user);
  static void DrawBox(Component* c, int formX, int formY, int alpha, void* user);
};

// 74/1 with one byte.
void SendDialogAnswer(uint8_t value);
// 64/89 {character id, quest id, ring}.
void SendQuestAccept(uint32_t questId, int32_t ring);
