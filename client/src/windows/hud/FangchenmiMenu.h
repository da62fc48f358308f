// The play-time notices (form "fangchenmi") the server sends accounts
// without verified identity data: one notice at a time in "show", followed
// by the link that opens the identity-activation page ("FangChenMiUrl" of
// the [Main] section of "servers.cfg", when it is the file's first
// section); more notices wait in a queue; a notice stays until "close" or
// leaves after its minutes. Every notice also goes to list 0 of the system
// messages window.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
struct InputEvent;

class FangchenmiMenu {
 public:
  static constexpr const char* kLinkText = ">>点击激活身份证<<";
  struct Notice {
    std::string text;
    int32_t duration;  // milliseconds, -1 until closed
  };
  static FangchenmiMenu* Create();
  static void Destroy(FangchenmiMenu* w);
  void Init() {}
  void Update(int = 0, int = 0) {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle() {}

  // An immediate notice replaces the one shown; another joins the queue
  // (and shows when none is). minutes -1: until closed.
  void Post(const char* text, bool immediate, int minutes);
  // Into the HUD's window.
  static void PostNotice(const char* text, bool immediate, int minutes);

  Form* form() const { return form_; }
  const Notice* current() const { return current_ ? &*current_ : nullptr; }
  const std::deque<Notice>& queue() const { return queue_; }
  const std::string& address() const { return address_; }
  const std::string& shownText() const { return shownText_; }

 private:
  void ShowText(const std::string& text);
  bool Next();
  void OnClose();
  void OpenAddress() const;
  static void OnFormUpdate(Form* f, int mouseX, int mouseY, void* user, InputEvent* mouseEvent);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawShow(Component* c, int formX, int formY, int alpha, void* user);
  Form* form_ = nullptr;
  uint32_t shownAt_ = 0;
  std::unique_ptr<Notice> current_;
  std::deque<Notice> queue_;
  std::string address_;
  std::string shownText_;
  int32_t linkTop_ = 0, linkBottom_ = 0, linkRight_ = 0;  // the link's place in "show"
};
