// Pictures the scripts put on top of forms: sprite tips the player clicks
// away, animated tips that play an action file, and the one NPC portrait.
// Each tip is a component of its host form with a number from the list;
// the list ends tips that were clicked, whose time is up or whose action
// finished, and tells the scripts ("close_tip_menu" with the number).
// Scripts reach them through InterfaceModule's ShowTipMenu, ShowAnimeMenu,
// CloseTipMenu, ShowNpcFigure and CloseNpcFigure.
#pragma once
#include <cstdint>
#include <vector>

struct Component;
struct ComponentEvent;
struct Form;
class ActionSprite;

struct TipPopup {
  ActionSprite* animation = nullptr;  // an animated tip's picture, else null
  int32_t x = 0, y = 0;
  uint32_t startTime = 0;
  int32_t lifetime = 0;  // milliseconds; 0 = no limit
  int32_t id = 0;
  Form* hostForm = nullptr;
  Component* component = nullptr;
  uint8_t alive = 1;

  bool IsExpired();
  void Release();
};

class TipPopupList {
 public:
  static TipPopupList* Create();
  static void Destroy(TipPopupList* list);
  void Init() {}
  bool OnPacket(const uint8_t*) { return false; }
  static void Toggle() {}

  // The new tip's number (numbers are never reused), also when the host
  // form does not exist.
  int AddTip(const char* formName, int x, int y, const char* sprite, int lifetime, bool clickable);
  int AddAnime(const char* formName, int x, int y, const char* spriteFile, const char* actionFile, int lifetime);
  // Ends every tip of that number without telling the scripts.
  void Remove(int id);
  // Ends the expired tips (from the last to the first), telling the scripts.
  void Update(int = 0, int = 0);
  void Draw() {}  // the tips draw as components of their forms

  const std::vector<TipPopup*>& tips() const { return tips_; }

  // The HUD's list for the scripts: -1 (nothing) without one.
  static int ShowTip(const char* formName, int x, int y, const char* sprite, int lifetime, bool clickable);
  static int ShowAnime(const char* formName, int x, int y, const char* spriteFile, const char* actionFile,
                       int lifetime);
  static void CloseTip(int id);

 private:
  TipPopup* Start(const char* formName, int x, int y, int lifetime);
  static void OnClick(ComponentEvent* e, void* user);
  static void DrawAnime(Component* c, int formX, int formY, int alpha, void* user);
  std::vector<TipPopup*> tips_;
  int32_t nextId_ = 0;
};

// The one NPC portrait a script shows on a form; neither call opens or
// closes the form.
class NpcFigure {
 public:
  static void Show(const char* formName, int x, int y, const char* sprite);
  static void Hide();
  static Component* Current();
};
