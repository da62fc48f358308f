// The game's window and its message queue: the stand-in for the desktop's
// window manager interface. One UI thread owns the queue; any thread may post.
// A frame runs only when no message waits (PeekMessage / GetMessage).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;

namespace plat {

class Window;
struct IconImage;

struct Message {
  Window* window = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// Message numbers (the conventional desktop values, so logs read familiar).
enum : uint32_t {
  kMsgNull = 0x0000,
  kMsgDestroy = 0x0002,
  kMsgMove = 0x0003,        // lParam: x | y << 16
  kMsgSize = 0x0005,        // wParam: kSize*; lParam: width | height << 16
  kMsgSetFocus = 0x0007,
  kMsgKillFocus = 0x0008,
  kMsgClose = 0x0010,
  kMsgEndSession = 0x0016,  // the session ends: leave without asking
  kMsgQuit = 0x0012,        // wParam: exit code
  kMsgShowWindow = 0x0018,  // wParam: 1 shown, 0 hidden
  kMsgSetCursor = 0x0020,   // lParam low word: kHitClient when over the client area
  kMsgKeyDown = 0x0100,     // wParam: virtual key; lParam bit 29: Alt held
  kMsgKeyUp = 0x0101,
  kMsgChar = 0x0102,        // wParam: one GBK byte (a double-byte character comes as two)
  kMsgSysKeyDown = 0x0104,
  kMsgSysKeyUp = 0x0105,
  kMsgSysCommand = 0x0112,  // wParam: kSc*
  kMsgTimer = 0x0113,       // wParam: timer id
  kMsgMouseMove = 0x0200,   // wParam: kMk* buttons; lParam: x | y << 16 (client pixels)
  kMsgLButtonDown = 0x0201,
  kMsgLButtonUp = 0x0202,
  kMsgLButtonDblClk = 0x0203,
  kMsgRButtonDown = 0x0204,
  kMsgRButtonUp = 0x0205,
  kMsgMButtonDown = 0x0207,
  kMsgMButtonUp = 0x0208,
  kMsgMouseWheel = 0x020A,  // wParam high word: signed delta, 120 a notch
  kMsgUser = 0x0400,
};

enum : uintptr_t { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2, kSizeMaxHide = 4 };
enum : uintptr_t { kScClose = 0xF060, kScKeyMenu = 0xF100 };
enum : intptr_t { kHitClient = 1 };
enum : uintptr_t { kMkLButton = 1, kMkRButton = 2, kMkShift = 4, kMkControl = 8, kMkMButton = 16 };
enum : intptr_t { kKeyAltHeld = intptr_t(1) << 29 };

// Virtual key codes of the keys the game reads.
enum : uint32_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
  kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
  kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
  kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E,
  // '0'..'9' = 0x30..0x39, 'A'..'Z' = 0x41..0x5A
  kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D,
  kVkDecimal = 0x6E, kVkDivide = 0x6F,
  kVkF1 = 0x70, kVkF4 = 0x73, kVkF10 = 0x79, kVkF12 = 0x7B,
  kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE, kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB,
  kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE,
};

inline intptr_t MakeLParam(int lo, int hi) {
  return static_cast<intptr_t>((static_cast<uint32_t>(lo) & 0xFFFF) | (static_cast<uint32_t>(hi) & 0xFFFF) << 16);
}
inline int LoWord(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
inline int HiWord(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

using WindowProcedure = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct WindowParams {
  std::string title;  // GBK
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = true;
  bool resizable = false;
  bool borderless = true;
};

class Window {
 public:
  // Null when the desktop refuses the window.
  static Window* Create(const WindowParams& params, WindowProcedure procedure);
  static void Destroy(Window* window);

  WindowProcedure procedure() const { return procedure_; }
  // Replaces the procedure and returns the previous one (input devices chain to it).
  WindowProcedure SetProcedure(WindowProcedure procedure);

  void SetTitle(const char* gbk);
  // The icon the desktop shows for the window (task list, title bar).
  void SetIcon(const IconImage& icon);
  void SetBounds(int x, int y, int width, int height);
  void SetBorderless(bool borderless);
  void Show(bool visible);
  // Iconifies the window, and puts it back as it was (the boss key).
  void Minimize();
  void Restore();
  void GetClientSize(int* width, int* height) const;
  void GetPosition(int* x, int* y) const;
  bool IsVisible() const;
  bool IsMinimized() const;
  bool HasFocus() const;
  // Draws the player's attention (taskbar flash) until the window is focused.
  void Flash();

  struct Rect {
    int left, top, right, bottom;
  };
  // The window's outer rectangle on the desktop, and the rectangles of the
  // visible top-level windows stacked above it, nearest first. Only an X11
  // desktop tells us about other windows; elsewhere the list is empty.
  Rect DesktopRect() const;
  std::vector<Rect> VisibleWindowsAbove() const;

  SDL_Window* sdl() const { return sdl_; }
  uint32_t id() const { return id_; }

 private:
  Window() = default;
  SDL_Window* sdl_ = nullptr;
  uint32_t id_ = 0;
  WindowProcedure procedure_ = nullptr;
};

// The message queue of the UI thread.
bool PeekMessage(Message* message, bool remove);
// Waits for a message; false for the quit message.
bool GetMessage(Message* message);
// Waits until a message is queued, a timer is due or timeoutMs has passed,
// without taking anything from the queue. Under a test clock it sleeps the
// time on that clock instead.
void WaitMessage(uint32_t timeoutMs);
// Calls the window's procedure (the queue's "translate" step is folded into
// event reading: typed text arrives as kMsgChar).
intptr_t DispatchMessage(const Message& message);
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Any thread.
void PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
// Termination signals become messages to the first window: SIGTERM a
// kMsgEndSession; SIGINT a close request while the window's question can be
// answered (a desktop shows it, or an answer policy is set), a
// kMsgEndSession when it cannot (a headless run).
void CatchTerminationSignals();
// What the desktop does with a message the game's procedure leaves alone.
intptr_t DefaultWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Drops every queued message and timer (tests).
void ResetMessageQueue();

// Window timers: kMsgTimer with the id every interval (by plat::TimeGetTime).
void SetTimer(Window* window, uint32_t id, uint32_t intervalMs);
void KillTimer(Window* window, uint32_t id);

// Modal message boxes. Texts are GBK; the box itself shows UTF-8.
enum class MsgBoxButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kRetryCancel };
enum : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };
// A policy answers boxes instead of showing them (tests; a real modal box
// would block an unattended run). With no policy set, the environment
// variable PLAT_MESSAGEBOX_ANSWER ("ok", "yes", "no", "cancel") answers
// every box (any other value answers as below); otherwise the box is shown.
// A box that cannot be shown (no desktop, as in a headless test run) is
// answered with its safe button: cancel, no, or the only button. Answered
// boxes are reported on standard error as "message box: <caption>: <text>".
using MessageBoxPolicy = std::function<int(const std::string& textGbk, const std::string& captionGbk, MsgBoxButtons buttons)>;
void SetMessageBoxPolicy(MessageBoxPolicy policy);
int MessageBox(Window* owner, const char* textGbk, const char* captionGbk, MsgBoxButtons buttons);
// A desktop of another kind (the launcher's GTK windows) shows the boxes
// that no policy answers; texts are UTF-8. Null restores the SDL box.
using MessageBoxPresenter = int (*)(const std::string& textUtf8, const std::string& captionUtf8, MsgBoxButtons buttons);
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// The whole keyboard as the key messages read so far left it: bit 7 of the
// byte of a virtual key is set while the key is down (UI thread).
void GetKeyboardState(uint8_t state[256]);
// Typed text (kMsgChar bytes) arrives in this code page: 936 (the default)
// or 950, as a Traditional-Chinese desktop's input method delivers it.
void SetTypedTextCodePage(int codePage);

void ShowSystemCursor(bool show);
void GetDesktopSize(int* width, int* height);

}  // namespace plat
