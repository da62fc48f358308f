// The battlefield sign-up window ("war"): the list of open battlefield
// instances the server sends (108/7), four a page, with its page counter.
// Signing up for a force and the server's invitations come with the
// battlefield windows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;

class JoinWarMenu {
 public:
  static constexpr int kRowsPerPage = 4;

  struct Entry {
    int32_t sequence = 0;
    int32_t battlefieldId = 0;  // the low 16 bits name the battlefield
    char creator[64] = {};      // always terminated
  };

  static JoinWarMenu* Create();
  // 108/7 appends the instances and opens the window; true for 108/7.
  static bool OnPacket(JoinWarMenu* w, const uint8_t* frame, size_t size);
  static void Destroy(JoinWarMenu* w);

  // (entries - 1) / 4 + 1: 1 for an empty list.
  int PageCount() const;

  // The page counter's draw hook and the "enter" button's hook, which does nothing.
  static void DrawPageCounter(Component* c, int formX, int formY, int alpha, void* user);
  static void OnEnterButtonEvent(ComponentEvent* e, void* user);

  Form* form = nullptr;
  int32_t page = 0;  // from 0
  std::vector<Entry> entries;

 private:
  static void OnButton(ComponentEvent* e, void* user);
};
