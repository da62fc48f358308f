// A window that the NPC-service holder keeps in a slot. The least form,
// while a window's own work is still to come, takes no message (OnPacket
// answers false, also for an empty slot) and reports itself closed on the
// first poll, so the holder answers the server and frees it; a built window
// derives from it and overrides Update and Take. A test may watch the
// holder's calls through the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HolderWindow {
 public:
  explicit HolderWindow(const char* windowName) : name(windowName) {}
  virtual ~HolderWindow() = default;
  // A built window answers true while it stays open.
  virtual bool Update() { return false; }
  // A built window takes its messages here (true: consumed).
  virtual bool Take(const uint8_t*, size_t) { return false; }
  static bool OnPacket(HolderWindow* w, const uint8_t* frame, size_t size) {
    if (w && log) log->push_back(std::string(w->name) + "::OnPacket");
    return w && frame && w->Take(frame, size);
  }
  static void Destroy(HolderWindow* w) {
    if (!w) return;
    if (log) log->push_back(std::string(w->name) + "::Destroy");
    delete w;
  }
  const char* name;
  // When set, the calls the holder makes are appended here.
  static inline std::vector<std::string>* log = nullptr;
};

#define HOLDER_WINDOW(Name)                              \
  class Name : public HolderWindow {                     \
   public:                                               \
    Name() : HolderWindow(#Name) {}                      \
    template <typename... Args>                          \
    static Name* Create(Args...) {                       \
      return new Name();                                 \
    }                                                    \
  };
