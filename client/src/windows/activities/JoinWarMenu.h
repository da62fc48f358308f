// The battlefield sign-up window ("war"): the open battlefield instances
// the server sends (108/7), four a page with their forces' buttons, logos
// and tooltips; a force button signs up (108/6) and closes the window
// (108/8). The server's invitation to a starting battle (108/19) asks in a
// message box and signs up on OK; it needs no window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
class MsgBox;

class JoinWarMenu {
 public:
  static constexpr int kRowsPerPage = 4;

  struct Entry {
    int32_t sequence = 0;
    int32_t battlefieldId = 0;  // the low 16 bits name the battlefield
    char creator[64] = {};      // always terminated
  };
  // The invitation waiting for its answer: one per client.
  struct PendingSignUp {
    uint16_t sequence = 0;
    uint16_t battlefield = 0;
    uint8_t side = 0;  // 7 + the force's index
  };

  static JoinWarMenu* Create();
  // 108/7 appends the instances and opens the window; 108/19 invites. True
  // for both; w may be null (an invitation needs no window).
  static bool OnPacket(JoinWarMenu* w, const uint8_t* frame, size_t size);
  static void Destroy(JoinWarMenu* w);

  // (entries - 1) / 4 + 1: 1 for an empty list.
  int PageCount() const;
  void RefreshPage();
  // The caption of a row for an entry ("战场名称: ..."), empty when the
  // battlefield is unknown.
  static void RowCaption(const Entry& e, char* out, size_t size);

  // The page counter's draw hook and the "enter" button's hook, which does nothing.
  static void DrawPageCounter(Component* c, int formX, int formY, int alpha, void* user);
  static void OnEnterButtonEvent(ComponentEvent* e, void* user);

  // The pending invitation and its box, null when none.
  static PendingSignUp* Pending() { return s_pending; }
  static MsgBox* InvitationBox() { return s_box; }

  Form* form = nullptr;
  int32_t page = 0;  // from 0
  std::vector<Entry> entries;
  int firstShown = 0, endShown = 0;
  bool locked = false;  // the list's arrival took the interface lock

 private:
  void CloseWindow();
  const Entry* RowEntry(int row) const;  // row 1..4 inside the shown range
  static void OnButton(ComponentEvent* e, void* user);
  static void OnForceButton(ComponentEvent* e, void* user);
  static bool RowTip(Component* c, int rightX, int topY, int alpha, void* user);
  static bool ForceTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawLogo(Component* c, int formX, int formY, int alpha, void* user);
  static void Invite(const uint8_t* body, size_t length);
  static void OnInvitationAnswer(int32_t result, int32_t user);
  static PendingSignUp* s_pending;
  static MsgBox* s_box;
};
