// A window the NPC-service holder keeps in a slot: the holder offers it
// messages (OnPacket, false for an empty slot), polls it each frame (Update,
// false once it closed, so the holder answers the server and frees it) and
// destroys it. The least form of a window whose own work is still to come
// takes no message and reports itself closed on the first poll. A test may
// watch the holder's calls through the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class HolderWindow {
 public:
  explicit HolderWindow(const char* windowName) : name(windowName) {}
  virtual ~HolderWindow() = default;
  virtual bool Update() { return false; }
  // The window's own message handling; true when it consumed the message.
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
