// The single-notice overlays of the chat. A NoticePanel shows queued texts
// one at a time on an animated strip drawn at a component of "chat" (the
// system notices at "sysmsg", the player notices and shouts at
// "playermsg"): each stays 8 s and fades out. The broadcast panel
// (TvShowPanel, form "TVshow") shows the broadcast shouts 38154, 38155 and
// 99999: it slides in from the right, holds, fades out and closes at 12 s;
// "pingbi" mutes the player broadcasts for two hours.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

struct Component;
struct Form;
struct Sprite;
class ActionSprite;
class CheckButton;

class NoticePanel {
 public:
  static constexpr uint32_t kShowMs = 8000;
  NoticePanel() = default;
  ~NoticePanel();
  NoticePanel(const NoticePanel&) = delete;
  NoticePanel& operator=(const NoticePanel&) = delete;

  // An empty sprite or action file name keeps the animation there is.
  void SetEffect(const char* spr, const char* act, const char* action);
  void SetBackground(const char* spr, const char* act, const char* action);
  // The anchor component; its sprite becomes the frame.
  void Bind(const char* formName, const char* componentName);
  // An empty name keeps the frame there is.
  void SetFrameSprite(const char* name);
  // Queued, and shown when nothing is; ignored without an effect, an
  // anchor and a frame.
  void AddText(const char* text);
  void Update();
  void Draw();

  // The queue (the first is the one shown while showing).
  const std::deque<std::string>& texts() const { return queue_; }
  bool showing() const { return showing_ != 0; }
  int alpha() const { return alpha_; }

 private:
  void ShowNext();
  ActionSprite* background_ = nullptr;
  ActionSprite* effect_ = nullptr;
  Component* anchor_ = nullptr;
  Sprite* frame_ = nullptr;  // the anchor's own sprite until one is set
  bool ownFrame_ = false;
  std::deque<std::string> queue_;
  int32_t alpha_ = 0;
  uint8_t showing_ = 0;
  uint32_t hideAt_ = 0;
};

class TvShowPanel {
 public:
  static constexpr uint32_t kMuteMs = 7200000;
  static TvShowPanel* Create();
  static void Free(TvShowPanel* panel);
  // A copy waits for the panel.
  void Queue(const char* text);
  void Update();

  Form* form() const { return form_; }
  const std::deque<std::string>& queue() const { return queue_; }
  // What the panel shows: the sender's name and the message.
  const std::string& name() const { return name_; }
  const std::string& message() const { return message_; }
  uint32_t muteUntil() const { return muteUntil_; }

 private:
  static void OnMute(CheckButton* box);
  static void DrawName(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawMessage(Component* c, int formX, int formY, int alpha, void* user);
  void TakeNext();
  std::deque<std::string> queue_;
  uint32_t startTime_ = 0;
  Form* form_ = nullptr;
  Component* banner0_ = nullptr;
  Component* banner2_ = nullptr;
  Component* nameBox_ = nullptr;
  Component* textArea_ = nullptr;
  std::string name_;     // the sender, between "[" and "]"
  std::string message_;  // the message text shown in the pane
  uint32_t muteUntil_ = 0;
  CheckButton* muteBox_ = nullptr;
  ActionSprite* tvAnimation_ = nullptr;
};
