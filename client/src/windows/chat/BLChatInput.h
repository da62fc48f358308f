// Shouts: the chat effect table "xuanyan.ini" (each section one shout item
// by template id, with the animations and the frame its notice shows) and
// the shout window (form "xuanyan") that a double click on such an item
// opens; "start" sends the typed text with the item (68/11).
#pragma once
#include <cstdint>
#include <map>
#include <string>


struct Form;
struct Component;
struct ComponentEvent;
class ActionSprite;
class EmotePanel;

struct ChatEffect {
  uint32_t id = 0;
  std::string symbolspr, symbolact, effectspr, effectact, background;
};

class ChatEffectTable {
 public:
  // The broadcasts that allow emotes, and the system's own broadcast.
  static constexpr uint32_t kTvShout = 38154, kTvShoutBig = 38155, kSystemTv = 99999;
  // Reads the file once at start-up (the first of two sections with one id
  // counts); a missing file leaves the table empty.
  static void Load(const char* file);
  static const ChatEffect* Find(int id);
  static void Clear();
  static size_t Count();
};

class BLChatInput {
 public:
  static BLChatInput* Create();
  static void Destroy(BLChatInput* w);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle() {}
  // The bag's double click on a shout item: the HUD's window opens for the row.
  static void Open(const ChatEffect* row, uint32_t serial);
  void OpenRow(const ChatEffect* row, uint32_t serial);
  void Send();
  void Clear();

  Form* form() const { return form_; }
  uint32_t effectId() const { return effectId_; }
  uint32_t itemId() const { return itemId_; }
  EmotePanel* emotes() const { return emotes_; }

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawPreview(Component* c, int formX, int formY, int alpha, void* user);
  Form* form_ = nullptr;
  Component* input_ = nullptr;
  Component* face_ = nullptr;
  ActionSprite* preview_ = nullptr;
  EmotePanel* emotes_ = nullptr;
  const ChatEffect* row_ = nullptr;
  uint32_t effectId_ = 0;
  uint32_t itemId_ = 0;
};
