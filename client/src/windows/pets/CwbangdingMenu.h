// The pet binding windows: bind a pet to the account ("cwbangding"), unbind
// it ("cwjiebang") or cancel an unbinding under way ("cwqubang"). The server
// opens each; the player puts a pet in, presses "start", and after five
// seconds the request goes out.
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
class ComboBox;
class SlavePickSlot;

class SlaveBindWindow {
 public:
  enum Kind { kBind = 0, kUnbind = 1, kCancelUnbind = 2 };
  explicit SlaveBindWindow(Kind kind) : kind_(kind) {}
  virtual ~SlaveBindWindow() = default;
  void Build();
  void Show();
  void Hide();
  void Start();
  void Stop();
  void Update(int = 0, int = 0);
  void Release();
  bool OnPacket(const uint8_t*) { return false; }
  bool IsOpen() const;
  // Bind: the duration value 0..3 that is chosen; the ropes it needs.
  int Duration() const;
  static int RopesFor(int duration);
  int UnitsOwned() const;
  int UnitsNeeded() const;

  bool built = false;
  bool running = false;
  Form* form = nullptr;
  SlavePickSlot* slot = nullptr;
  ComboBox* timeChoice = nullptr;
  uint32_t duration = 5000, elapsed = 0, startTime = 0;
  int shownOwned = -1, shownNeeded = -1;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  Kind kind_;
  ProgressBar* bar_ = nullptr;
};

#define SLAVE_BIND_WINDOW(Name, KindValue)          \
  class Name : public SlaveBindWindow {             \
   public:                                          \
    Name() : SlaveBindWindow(KindValue) {}          \
    static Name* Create() {                         \
      auto* w = new Name();                         \
      w->Build();                                   \
      Instance() = w;                               \
      return w;                                     \
    }                                               \
    static void Destroy(Name* w) {                  \
      if (!w) return;                               \
      if (Instance() == w) Instance() = nullptr;    \
      w->Release();                                 \
      delete w;                                     \
    }                                               \
    static Name*& Instance() {                      \
      static Name* instance = nullptr;              \
      return instance;                              \
    }                                               \
    void Init() {}                                  \
    static void Toggle() {                          \
      if (Name* w = Instance()) w->IsOpen() ? w->Hide() : w->Show(); \
    }                                               \
  };

SLAVE_BIND_WINDOW(CwbangdingMenu, kBind)
SLAVE_BIND_WINDOW(CwjiebangMenu, kUnbind)
SLAVE_BIND_WINDOW(CwqubangMenu, kCancelUnbind)
