// The record of a game window whose own work is still to come: it is made,
// stepped, offered messages and freed like the real one, records what it
// was asked (service calls "SlaveMenu::Create", ...) and answers neutrally,
// so the HUD never holds a null window. The real window grows in place.
#pragma once
#include <cstdint>

#include "client/src/core/ServiceCalls.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

// When set, every message offered to an inert window is recorded as
// "Name::OnPacket main/sub" (off by default: the chain sees every message).
inline bool g_recordInertPackets = false;

inline bool InertWindowOffer(const char* window, const uint8_t* frame) {
  if (g_recordInertPackets && frame) RecordServiceCall("%s::OnPacket %d/%d", window, FrameMain(frame), FrameSub(frame));
  return false;
}

// Opens the window's form when it is closed, closes it when it is open;
// a form the interface data lacks leaves only the record.
inline void InertWindowToggle(const char* window, const char* formName) {
  RecordServiceCall("%s::Toggle", window);
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = ui && formName ? ui->GetForm(formName) : nullptr;
  if (!f) return;
  if (f->open)
    f->Close(false);
  else
    f->Open(false);
}

// The record's operations, inside the class body of window Name.
#define INERT_WINDOW(Name)                                         \
 public:                                                           \
  template <typename... Args>                                      \
  static Name* Create(Args...) {                                   \
    RecordServiceCall(#Name "::Create");                           \
    return new Name();                                             \
  }                                                                \
  static void Destroy(Name* w) {                                   \
    if (!w) return;                                                \
    RecordServiceCall(#Name "::Destroy");                          \
    delete w;                                                      \
  }                                                                \
  void Init() {}                                                   \
  void Update(int = 0, int = 0) {}                                 \
  bool OnPacket(const uint8_t* frame) { return InertWindowOffer(#Name, frame); }

// A window that is nothing but its record.
#define INERT_WINDOW_CLASS(Name) \
  class Name {                   \
    INERT_WINDOW(Name)           \
  };

// The window's toggle: opens its form, or closes it when open.
#define INERT_TOGGLE(Name, FormName) \
 public:                             \
  static void Toggle() { InertWindowToggle(#Name, FormName); }
