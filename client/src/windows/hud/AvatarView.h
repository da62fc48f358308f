// A player figure standing on the "show" component of a form, dressed in a
// player's look: the user turns it, resets it and tries items on it. The
// item mall builds one for its goods; the preview window "show" is the
// HUD's own.
#pragma once
#include <cstdint>

class MapObj_Player;
struct Component;
struct ComponentEvent;
struct Form;

class AvatarView {
 public:
  // Hooks "show" (drawing), "reset", "turnleft" and "turnright" of the form.
  static AvatarView* Create(Form* form);
  // Releases the figure and frees the view.
  static void Free(AvatarView* view);

  // A new figure in the source's look (a plain one without a source),
  // facing dir; what Reset returns to. Always true.
  bool SetModel(const MapObj_Player* source, int dir);
  void Reset();
  // Dresses the figure in a template's look; false when the item changes nothing.
  bool TryOn(uint16_t templateId);
  void SetLayer(int layer, uint8_t value);
  void Update();
  void ReleaseModel();
  void SetSex(int sex);
  void SetAction(int action);

  MapObj_Player* figure = nullptr;
  uint8_t direction = 0;
  uint8_t look[8] = {};

 private:
  explicit AvatarView(Form* form) : form_(form) {}
  void Dress(const uint8_t looks[8], int dir);
  static void OnDraw(Component* c, int formX, int formY, int alpha, void* user);
  static void OnEvent(ComponentEvent* e, void* user);
  Form* form_;
};

// The preview window "show": a figure of the hero to try items on. Nothing
// in the client opens it; its "close" button and its update run.
class ShowMenu {
 public:
  static ShowMenu* Create();
  static void Destroy(ShowMenu* menu);
  void Update();
  void Open();
  void Close();
  void Toggle();
  bool TryOn(uint16_t templateId);
  void SetLayer(int layer, uint8_t value);

  AvatarView* view = nullptr;
  Form* form = nullptr;

 private:
  static void OnEvent(ComponentEvent* e, void* user);
};
