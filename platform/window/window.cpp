/*
 * Gives the game a Windows-like message loop on SDL. PumpDesktop turns SDL events and caught
 * signals into messages in one shared queue; PeekMessage and GetMessage take them out, adding
 * timer messages only when the queue is empty, and DispatchMessage hands them to the window's
 * procedure. PostMessage also works from other threads and wakes a waiting loop. One non-recursive
 * lock guards messages, timers and the window list, so pumping must happen before it is taken.
 * Message boxes bypass the queue: a policy, the environment, a presenter or an SDL box answers
 * them.
 */
#include "platform/window/window.h"

#include "platform/window/tray.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/text/codepage.h"

namespace plat {
namespace {

// Times are milliseconds of TimeGetTime, a 32-bit count that wraps, so due times are compared by
// the sign of their difference, not with <.
struct Timer {
  Window* window;
  uint32_t id;
  uint32_t interval;
  uint32_t due;
};

// posted serves waits without video; with video the waiter sleeps inside SDL, and wakeEvent
// reaches it there.
struct Queue {
  std::mutex lock;
  std::condition_variable posted;
  std::deque<Message> messages;
  std::vector<Timer> timers;
  std::vector<Window*> windows;
  uint32_t wakeEvent = 0;  // SDL user event that wakes a waiting GetMessage
};

Queue& TheQueue() {
  static Queue q;
  return q;
}

bool VideoReady() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The keyboard as the key messages left it: bit 7 of a virtual key's byte
// while it is down. Only the UI thread reads and writes it.
uint8_t g_keyState[256];
std::atomic<int> g_typedCodePage{text::kCp936};

// Falls back to the first window for an id that matches none. Callers pass 0, which SDL gives to
// no window, to ask for just that. Takes the queue's lock, so the caller must not hold it.
Window* FindWindow(uint32_t sdlId) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  for (Window* w : q.windows)
    if (w->id() == sdlId) return w;
  return q.windows.empty() ? nullptr : q.windows.front();
}

// Maps SDL key symbols to virtual keys, left and right modifiers to the same one. 0 means no
// counterpart, and Translate then drops the key.
uint32_t VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return kVkF1 + (k - SDLK_F1);
  // SDL numbers the keypad 1 to 9 and then 0, so 0 has its own case below. Keypad 3 gives
  // kVkNumpad0 + 1 + 2.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return kVkNumpad0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE: return kVkBack;
    case SDLK_TAB: return kVkTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return kVkReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return kVkShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return kVkControl;
    case SDLK_LALT: case SDLK_RALT: return kVkMenu;
    case SDLK_PAUSE: return kVkPause;
    case SDLK_CAPSLOCK: return kVkCapital;
    case SDLK_ESCAPE: return kVkEscape;
    case SDLK_SPACE: return kVkSpace;
    case SDLK_PAGEUP: return kVkPrior;
    case SDLK_PAGEDOWN: return kVkNext;
    case SDLK_END: return kVkEnd;
    case SDLK_HOME: return kVkHome;
    case SDLK_LEFT: return kVkLeft;
    case SDLK_UP: return kVkUp;
    case SDLK_RIGHT: return kVkRight;
    case SDLK_DOWN: return kVkDown;
    case SDLK_PRINTSCREEN: return kVkSnapshot;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_DELETE: return kVkDelete;
    case SDLK_KP_0: return kVkNumpad0;
    case SDLK_KP_MULTIPLY: return kVkMultiply;
    case SDLK_KP_PLUS: return kVkAdd;
    case SDLK_KP_MINUS: return kVkSubtract;
    case SDLK_KP_PERIOD: return kVkDecimal;
    case SDLK_KP_DIVIDE: return kVkDivide;
    case SDLK_SEMICOLON: return kVkOem1;
    case SDLK_EQUALS: return kVkOemPlus;
    case SDLK_COMMA: return kVkOemComma;
    case SDLK_MINUS: return kVkOemMinus;
    case SDLK_PERIOD: return kVkOemPeriod;
    case SDLK_SLASH: return kVkOem2;
    case SDLK_BACKQUOTE: return kVkOem3;
    case SDLK_LEFTBRACKET: return kVkOem4;
    case SDLK_BACKSLASH: return kVkOem5;
    case SDLK_RIGHTBRACKET: return kVkOem6;
    case SDLK_QUOTE: return kVkOem7;
    default: return 0;
  }
}

uintptr_t MouseKeys(uint32_t sdlButtons) {
  uintptr_t mk = 0;
  if (sdlButtons & SDL_BUTTON_LMASK) mk |= kMkLButton;
  if (sdlButtons & SDL_BUTTON_RMASK) mk |= kMkRButton;
  if (sdlButtons & SDL_BUTTON_MMASK) mk |= kMkMButton;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) mk |= kMkShift;
  if (mod & KMOD_CTRL) mk |= kMkControl;
  return mk;
}

// Doesn't wake a waiter, which is enough while pumping, as the reader looks at the queue next.
// PostMessage adds the wake.
void Enqueue(const Message& m) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.messages.push_back(m);
}

// Turns what the desktop reported into queued messages.
void Translate(const SDL_Event& e) {
  Queue& q = TheQueue();
  // The wake event has done its work by ending SDL's wait; the message it announced is already
  // queued.
  if (e.type == q.wakeEvent && q.wakeEvent != 0) return;
  switch (e.type) {
    case SDL_QUIT: {
      // The desktop (or a termination signal) asks the program to end: the
      // game hears it as a close request on its window.
      Window* w = FindWindow(0);
      if (w) Enqueue({w, kMsgClose, 0, 0});
      break;
    }
    case SDL_WINDOWEVENT: {
      Window* w = FindWindow(e.window.windowID);
      if (!w) break;
      int a = e.window.data1, b = e.window.data2;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Enqueue({w, kMsgClose, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: Enqueue({w, kMsgSetFocus, 0, 0}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys held now will be released in another window, unheard here, and would otherwise
          // stay marked as down.
          std::memset(g_keyState, 0, sizeof g_keyState);
          Enqueue({w, kMsgKillFocus, 0, 0});
          break;
        case SDL_WINDOWEVENT_MINIMIZED: Enqueue({w, kMsgSize, kSizeMinimized, 0}); break;
        case SDL_WINDOWEVENT_MAXIMIZED: {
          int cw, ch;
          w->GetClientSize(&cw, &ch);
          Enqueue({w, kMsgSize, kSizeMaximized, MakeLParam(cw, ch)});
          break;
        }
        case SDL_WINDOWEVENT_RESTORED: {
          int cw, ch;
          w->GetClientSize(&cw, &ch);
          Enqueue({w, kMsgSize, kSizeRestored, MakeLParam(cw, ch)});
          break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: Enqueue({w, kMsgSize, kSizeRestored, MakeLParam(a, b)}); break;
        case SDL_WINDOWEVENT_MOVED: Enqueue({w, kMsgMove, 0, MakeLParam(a, b)}); break;
        case SDL_WINDOWEVENT_SHOWN: Enqueue({w, kMsgShowWindow, 1, 0}); break;
        case SDL_WINDOWEVENT_HIDDEN: Enqueue({w, kMsgShowWindow, 0, 0}); break;
        case SDL_WINDOWEVENT_ENTER: Enqueue({w, kMsgSetCursor, 0, kHitClient}); break;
        default: break;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Window* w = FindWindow(e.key.windowID);
      uint32_t vk = VirtualKey(e.key.keysym.sym);
      if (!w || vk == 0) break;
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      bool down = e.type == SDL_KEYDOWN;
      // As on the desktop the game was made for: Alt, F10 and keys pressed
      // with Alt held are "system" keys.
      bool sys = alt || vk == kVkMenu || vk == kVkF10;
      uint32_t msg = sys ? (down ? kMsgSysKeyDown : kMsgSysKeyUp) : (down ? kMsgKeyDown : kMsgKeyUp);
      // Bits as in Windows key messages: the low word is a repeat count of 1, bit 30 says the key
      // was down before, bit 31 that it is being released. Without Alt, an auto-repeat gives
      // 0x40000001 and a release 0xC0000001.
      intptr_t lp = 1 | (alt ? intptr_t(kKeyAltHeld) : 0) | (e.key.repeat ? (intptr_t(1) << 30) : 0);
      if (!down) lp |= intptr_t(3) << 30;
      g_keyState[vk & 0xFF] = down ? 0x80 : 0;
      Enqueue({w, msg, vk, lp});
      // The editing keys that type a control character, as the desktop's
      // key translation does.
      if (down && !alt && (vk == kVkBack || vk == kVkReturn)) Enqueue({w, kMsgChar, vk, lp & 0xFFFF});
      break;
    }
    case SDL_TEXTINPUT: {
      Window* w = FindWindow(e.text.windowID);
      if (!w) break;
      std::string typed = text::Convert(e.text.text, text::kUtf8, static_cast<text::CodePage>(g_typedCodePage.load()));
      // One message per byte: a double-byte character arrives as its lead byte, then its trail
      // byte. The unsigned type keeps bytes from 0x80 up from being sign-extended in wParam.
      for (unsigned char c : typed) Enqueue({w, kMsgChar, c, 1});
      break;
    }
    case SDL_MOUSEMOTION: {
      Window* w = FindWindow(e.motion.windowID);
      if (w) Enqueue({w, kMsgMouseMove, MouseKeys(e.motion.state), MakeLParam(e.motion.x, e.motion.y)});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Window* w = FindWindow(e.button.windowID);
      if (!w) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      uint32_t msg = 0;
      // The second press of a left double click comes as the double-click message instead of a
      // plain press; a third is a plain press again. Buttons other than these three leave msg at 0
      // and are dropped.
      if (e.button.button == SDL_BUTTON_LEFT)
        msg = down ? (e.button.clicks == 2 ? kMsgLButtonDblClk : kMsgLButtonDown) : kMsgLButtonUp;
      else if (e.button.button == SDL_BUTTON_RIGHT)
        msg = down ? kMsgRButtonDown : kMsgRButtonUp;
      else if (e.button.button == SDL_BUTTON_MIDDLE)
        msg = down ? kMsgMButtonDown : kMsgMButtonUp;
      if (msg) Enqueue({w, msg, MouseKeys(SDL_GetMouseState(nullptr, nullptr)), MakeLParam(e.button.x, e.button.y)});
      break;
    }
    case SDL_MOUSEWHEEL: {
      Window* w = FindWindow(e.wheel.windowID);
      if (!w) break;
      int mx, my;
      SDL_GetMouseState(&mx, &my);
      // The wheel steps times 120 go in the high word as a signed 16-bit value: y = -1 gives -120,
      // stored as 0xFF88. The low word holds the buttons and modifiers.
      uintptr_t wp = (static_cast<uintptr_t>(static_cast<uint16_t>(e.wheel.y * 120)) << 16) |
                     MouseKeys(SDL_GetMouseState(nullptr, nullptr));
      Enqueue({w, kMsgMouseWheel, wp, MakeLParam(mx, my)});
      break;
    }
    default:
      break;
  }
}

void TakePendingSignal();

// Must run without the queue's lock, which Translate and TakePendingSignal take through their
// helpers. A caught signal is handled even when there is no video.
void PumpDesktop() {
  TakePendingSignal();
  if (!VideoReady()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
}

// Timer messages come only when nothing else waits, at most one per timer.
bool TakeDueTimer(Message* out) {
  // The caller holds the queue's lock.
  Queue& q = TheQueue();
  uint32_t now = TimeGetTime();
  for (Timer& t : q.timers) {
    // The signed difference survives the wrap: now = 5 and due = 0xFFFFFFFA give 11, so the timer
    // is due.
    if (static_cast<int32_t>(now - t.due) >= 0) {
      // Counted from now, not from the old due time, so missed periods collapse. With interval 100
      // and due 1000, a look at 1350 gives one message and the next comes due at 1450.
      t.due = now + t.interval;
      *out = {t.window, kMsgTimer, t.id, 0};
      return true;
    }
  }
  return false;
}

// Reaches both kinds of waiter. The message must be queued first, or the waiter would find nothing
// and sleep again.
void Wake() {
  Queue& q = TheQueue();
  q.posted.notify_all();
  if (VideoReady() && q.wakeEvent != 0) {
    SDL_Event e{};
    e.type = q.wakeEvent;
    SDL_PushEvent(&e);
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case kIdOk: return "ok";
    case kIdCancel: return "cancel";
    case kIdYes: return "yes";
    case kIdNo: return "no";
    case kIdRetry: return "retry";
    default: return "?";
  }
}

// The first answer of the box that matches the wanted one, else its first button.
int AllowedAnswer(MsgBoxButtons buttons, int wanted) {
  switch (buttons) {
    case MsgBoxButtons::kOk: return kIdOk;
    // A refusal fits whichever refusing button the box has: no becomes cancel here, and cancel
    // becomes no in a yes-no box.
    case MsgBoxButtons::kOkCancel: return wanted == kIdCancel || wanted == kIdNo ? kIdCancel : kIdOk;
    case MsgBoxButtons::kYesNo: return wanted == kIdNo || wanted == kIdCancel ? kIdNo : kIdYes;
    case MsgBoxButtons::kYesNoCancel:
      return wanted == kIdNo ? kIdNo : wanted == kIdCancel ? kIdCancel : kIdYes;
    case MsgBoxButtons::kRetryCancel: return wanted == kIdCancel || wanted == kIdNo ? kIdCancel : kIdRetry;
  }
  return kIdOk;
}

// The answer that confirms nothing: cancel, no, or the only button.
int SafeAnswer(MsgBoxButtons buttons) {
  switch (buttons) {
    case MsgBoxButtons::kOk: return kIdOk;
    case MsgBoxButtons::kYesNo: return kIdNo;
    default: return kIdCancel;
  }
}

int ShowDesktopBox(Window* owner, const std::string& text, const std::string& caption, MsgBoxButtons buttons, bool* shown) {
  std::vector<SDL_MessageBoxButtonData> bs;
  // The button id is the answer itself, so SDL's result needs no mapping. Return picks the
  // confirming button and Escape the refusing one; a lone OK takes both.
  auto add = [&](int id, const char* label, uint32_t flags) { bs.push_back({flags, id, label}); };
  switch (buttons) {
    case MsgBoxButtons::kOk: add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT); break;
    case MsgBoxButtons::kOkCancel: add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT); add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT); break;
    case MsgBoxButtons::kYesNo: add(kIdYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT); add(kIdNo, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT); break;
    case MsgBoxButtons::kYesNoCancel: add(kIdYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT); add(kIdNo, "No", 0); add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT); break;
    case MsgBoxButtons::kRetryCancel: add(kIdRetry, "Retry", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT); add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT); break;
  }
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.window = owner ? owner->sdl() : nullptr;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(bs.size());
  data.buttons = bs.data();
  int answer = 0;
  *shown = SDL_ShowMessageBox(&data, &answer) == 0;
  // No desktop to ask (a headless run): never confirm by default.
  return *shown ? answer : SafeAnswer(buttons);
}

MessageBoxPolicy g_policy;

// A type that a signal handler may portably write. 0 means nothing is pending, and a second signal
// before the next pump replaces the first.
volatile std::sig_atomic_t g_pendingSignal = 0;

// Only stores the number: taking a lock or allocating is not allowed in a signal handler, so
// TakePendingSignal does the rest on the pumping thread.
void OnTerminationSignal(int signal) { g_pendingSignal = signal; }

// No one could answer a question: no answer policy, and no desktop to show
// it on (no video, or SDL's invisible drivers).
bool Headless() {
  if (g_policy || std::getenv("PLAT_MESSAGEBOX_ANSWER")) return false;
  if (!VideoReady()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

void TakePendingSignal() {
  int signal = g_pendingSignal;
  if (signal == 0) return;
  Window* w = FindWindow(0);
  if (!w) return;  // kept until the window exists
  g_pendingSignal = 0;
  // SIGINT with someone there to answer becomes an ordinary close request. SIGTERM, or either
  // signal when Headless() holds, becomes kMsgEndSession, since a close question could wait for an
  // answer that never comes.
  Enqueue({w, signal == SIGINT && !Headless() ? kMsgClose : kMsgEndSession, 0, 0});
}

std::atomic<MessageBoxPresenter> g_presenter{nullptr};

}  // namespace

// Null when SDL can't start video or make the window. The caller ends the returned window with
// Destroy, which also clears it from the queue.
Window* Window::Create(const WindowParams& params, WindowProcedure procedure) {
  if (!VideoReady() && SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
  Queue& q = TheQueue();
  if (q.wakeEvent == 0) q.wakeEvent = SDL_RegisterEvents(1);
  uint32_t flags = SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= params.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (params.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (params.borderless) flags |= SDL_WINDOW_BORDERLESS;
  std::string title = text::GbkToUtf8(params.title);
  // The desktop refuses empty windows; a zero size is made real by the display.
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), params.x, params.y, params.width > 0 ? params.width : 1,
                                     params.height > 0 ? params.height : 1, flags);
  if (!sdl) return nullptr;
  Window* w = new Window();
  w->sdl_ = sdl;
  w->id_ = SDL_GetWindowID(sdl);
  w->procedure_ = procedure;
  std::lock_guard<std::mutex> guard(q.lock);
  q.windows.push_back(w);
  return w;
}

void Window::Destroy(Window* window) {
  if (!window) return;
  Queue& q = TheQueue();
  {
    std::lock_guard<std::mutex> guard(q.lock);
    // Purged before the object goes, so no queued message or timer can hand its dead pointer to
    // DispatchMessage.
    std::erase(q.windows, window);
    std::erase_if(q.timers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(q.messages, [&](const Message& m) { return m.window == window; });
  }
  SDL_DestroyWindow(window->sdl_);
  delete window;
}

WindowProcedure Window::SetProcedure(WindowProcedure procedure) {
  WindowProcedure old = procedure_;
  procedure_ = procedure;
  return old;
}

void Window::SetTitle(const char* gbk) { SDL_SetWindowTitle(sdl_, text::GbkToUtf8(gbk ? gbk : "").c_str()); }

void Window::SetIcon(const IconImage& icon) {
  // SDL reads width * height pixels through a bare pointer, so the vector must hold that many. The
  // cast keeps the product from overflowing int.
  if (icon.width <= 0 || icon.height <= 0 || icon.argb.size() < static_cast<size_t>(icon.width) * icon.height) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.argb.data()), icon.width,
                                                            icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(sdl_, surface);
  // The surface only borrows the caller's pixels, and SDL keeps its own copy of the icon, so
  // neither is needed after the call.
  SDL_FreeSurface(surface);
}

void Window::SetBounds(int x, int y, int width, int height) {
  SDL_SetWindowSize(sdl_, width, height);
  SDL_SetWindowPosition(sdl_, x, y);
}

void Window::SetBorderless(bool borderless) { SDL_SetWindowBordered(sdl_, borderless ? SDL_FALSE : SDL_TRUE); }

void Window::Show(bool visible) {
  if (visible)
    SDL_ShowWindow(sdl_);
  else
    SDL_HideWindow(sdl_);
}

void Window::GetClientSize(int* width, int* height) const { SDL_GetWindowSize(sdl_, width, height); }
void Window::GetPosition(int* x, int* y) const { SDL_GetWindowPosition(sdl_, x, y); }
bool Window::IsVisible() const { return (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_SHOWN) != 0; }
void Window::Minimize() { SDL_MinimizeWindow(sdl_); }
void Window::Restore() {
  SDL_RestoreWindow(sdl_);
  SDL_RaiseWindow(sdl_);
}

bool Window::IsMinimized() const { return (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_MINIMIZED) != 0; }
bool Window::HasFocus() const { return (SDL_GetWindowFlags(sdl_) & SDL_WINDOW_INPUT_FOCUS) != 0; }
void Window::Flash() { SDL_FlashWindow(sdl_, SDL_FLASH_UNTIL_FOCUSED); }

bool PeekMessage(Message* message, bool remove) {
  PumpDesktop();
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  if (q.messages.empty()) {
    Message timer;
    if (!TakeDueTimer(&timer)) return false;
    // Queued even for a peek: TakeDueTimer has already moved the due time on, so a message not
    // stored here would be lost to the next call.
    q.messages.push_back(timer);
  }
  *message = q.messages.front();
  if (remove) q.messages.pop_front();
  return true;
}

// Blocks until there is a message. False means kMsgQuit, which is still copied out, with the exit
// code in wParam.
bool GetMessage(Message* message) {
  for (;;) {
    if (PeekMessage(message, true)) return message->message != kMsgQuit;
    Queue& q = TheQueue();
    // Sleeps at most 10 ms at a time, less when a timer is nearer: one due in 4 ms gives 4, an
    // overdue one 0. The cap also bounds how long a caught signal goes unnoticed, as its handler
    // wakes nobody.
    uint32_t wait = 10;
    {
      std::unique_lock<std::mutex> guard(q.lock);
      uint32_t now = TimeGetTime();
      for (const Timer& t : q.timers) {
        int32_t left = static_cast<int32_t>(t.due - now);
        if (left < static_cast<int32_t>(wait)) wait = left < 0 ? 0 : static_cast<uint32_t>(left);
      }
      if (!VideoReady()) {
        q.posted.wait_for(guard, std::chrono::milliseconds(wait), [&] { return !q.messages.empty(); });
        continue;
      }
    }
    // Runs outside the lock so other threads can post meanwhile. Given a null event, SDL leaves
    // what arrived in its own queue, where the next PeekMessage translates it.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
  }
}

// Returns when something may be waiting or the time is up, and takes nothing out of the queue; the
// caller looks for messages afterwards.
void WaitMessage(uint32_t timeoutMs) {
  // When this is false the whole timeout goes to Sleep, and the code here looks at neither
  // messages nor timers.
  if (!SystemClockInstalled()) {
    Sleep(timeoutMs);
    return;
  }
  Message waiting;
  if (PeekMessage(&waiting, false)) return;
  Queue& q = TheQueue();
  uint32_t wait = timeoutMs;
  {
    std::unique_lock<std::mutex> guard(q.lock);
    uint32_t now = TimeGetTime();
    for (const Timer& t : q.timers) {
      int32_t left = static_cast<int32_t>(t.due - now);
      if (left < static_cast<int32_t>(wait)) wait = left < 0 ? 0 : static_cast<uint32_t>(left);
    }
    if (wait == 0) return;
    if (!VideoReady()) {
      // The condition is tested before sleeping, so a message posted since the peek above isn't
      // slept through.
      q.posted.wait_for(guard, std::chrono::milliseconds(wait), [&] { return !q.messages.empty(); });
      return;
    }
  }
  SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

// Calls the procedure at once on the caller's thread, ahead of anything waiting in the queue.
intptr_t SendMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (!window || !window->procedure()) return DefaultWindowProc(window, message, wParam, lParam);
  return window->procedure()(window, message, wParam, lParam);
}

intptr_t DispatchMessage(const Message& m) { return SendMessage(m.window, m.message, m.wParam, m.lParam); }

void PostMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Enqueue({window, message, wParam, lParam});
  Wake();
}

// Call this before the first window is created, because SDL reads the hint when it starts its
// event handling.
void CatchTerminationSignals() {
  // SDL turns these signals into a quit event (a close question nobody may
  // answer); ours come through the queue as the game needs them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// The message belongs to no window, so Destroy doesn't purge it, and messages posted earlier are
// still delivered first.
void PostQuitMessage(int exitCode) { PostMessage(nullptr, kMsgQuit, static_cast<uintptr_t>(exitCode), 0); }

// Alt+F4 runs through a chain: kMsgSysCommand with kScClose is posted, which sends kMsgClose,
// which sends kMsgDestroy and hides the window. The steps go through the window's own procedure,
// so it can stop the chain by not passing one on to here.
intptr_t DefaultWindowProc(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kMsgSysKeyDown:
      if (wParam == kVkF4 && (lParam & kKeyAltHeld)) PostMessage(window, kMsgSysCommand, kScClose, 0);
      return 0;
    case kMsgSysKeyUp:
      // Releasing Alt or F10 opens the window menu.
      if (wParam == kVkMenu || wParam == kVkF10) SendMessage(window, kMsgSysCommand, kScKeyMenu, 0);
      return 0;
    case kMsgSysCommand:
      if (wParam == kScClose) SendMessage(window, kMsgClose, 0, 0);
      return 0;
    case kMsgClose:
      if (window) {
        SendMessage(window, kMsgDestroy, 0, 0);
        // Closing only hides: the object lives until Window::Destroy, and must still exist when
        // kMsgDestroy returns.
        window->Show(false);
      }
      return 0;
    default:
      return 0;
  }
}

void ResetMessageQueue() {
  Queue& q = TheQueue();
  // Pumped first so that input SDL still holds becomes messages and is thrown away too.
  PumpDesktop();
  std::memset(g_keyState, 0, sizeof g_keyState);
  std::lock_guard<std::mutex> guard(q.lock);
  q.messages.clear();
  q.timers.clear();
}

// Setting a timer again for the same window and id restarts it with the new interval instead of
// adding a second one.
void SetTimer(Window* window, uint32_t id, uint32_t intervalMs) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  uint32_t due = TimeGetTime() + intervalMs;
  for (Timer& t : q.timers) {
    if (t.window == window && t.id == id) {
      t.interval = intervalMs;
      t.due = due;
      return;
    }
  }
  q.timers.push_back({window, id, intervalMs, due});
}

void KillTimer(Window* window, uint32_t id) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  std::erase_if(q.timers, [&](const Timer& t) { return t.window == window && t.id == id; });
  // A firing that is already queued goes too, so it can't be delivered after the timer is gone.
  std::erase_if(q.messages, [&](const Message& m) { return m.window == window && m.message == kMsgTimer && m.wParam == id; });
}

void SetMessageBoxPolicy(MessageBoxPolicy policy) { g_policy = std::move(policy); }
void SetMessageBoxPresenter(MessageBoxPresenter presenter) { g_presenter = presenter; }

// The first available of policy, PLAT_MESSAGEBOX_ANSWER, presenter and SDL box answers. The policy
// gets GBK text, the presenter and the SDL box UTF-8. The first three go through AllowedAnswer, so
// their result is a button the box really has.
int MessageBox(Window* owner, const char* textGbk, const char* captionGbk, MsgBoxButtons buttons) {
  std::string text = textGbk ? textGbk : "";
  std::string caption = captionGbk ? captionGbk : "";
  int answer;
  bool shown = false;
  if (g_policy) {
    answer = AllowedAnswer(buttons, g_policy(text, caption, buttons));
  } else if (const char* env = std::getenv("PLAT_MESSAGEBOX_ANSWER")) {
    // Case doesn't matter, and an unknown word counts as the refusing answer. A "yes" for a
    // retry-cancel box comes out of AllowedAnswer as retry.
    int wanted = strcasecmp(env, "yes") == 0      ? kIdYes
                 : strcasecmp(env, "no") == 0     ? kIdNo
                 : strcasecmp(env, "cancel") == 0 ? kIdCancel
                 : strcasecmp(env, "retry") == 0  ? kIdRetry
                 : strcasecmp(env, "ok") == 0     ? kIdOk
                                                  : SafeAnswer(buttons);
    answer = AllowedAnswer(buttons, wanted);
  } else if (MessageBoxPresenter presenter = g_presenter.load()) {
    answer = AllowedAnswer(buttons, presenter(text::GbkToUtf8(text), text::GbkToUtf8(caption), buttons));
    shown = true;
  } else {
    answer = ShowDesktopBox(owner, text::GbkToUtf8(text), text::GbkToUtf8(caption), buttons, &shown);
  }
  // A box that nobody saw is logged with the answer it was given.
  if (!shown) {
    std::string line = "message box: " + text::GbkToUtf8(caption) + ": " + text::GbkToUtf8(text) + " -> " +
                       AnswerName(answer) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
  return answer;
}

void GetKeyboardState(uint8_t state[256]) { std::memcpy(state, g_keyState, sizeof g_keyState); }

// Any value but kCp950 selects kCp936. It applies to text translated from now on, not to bytes
// already queued.
void SetTypedTextCodePage(int codePage) { g_typedCodePage = codePage == text::kCp950 ? text::kCp950 : text::kCp936; }

void ShowSystemCursor(bool show) {
  if (VideoReady()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void GetDesktopSize(int* width, int* height) {
  // Asks about display 0; without video, or when SDL can't tell, the size is given as 1024 by 768.
  SDL_DisplayMode mode{};
  if (VideoReady() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    *width = mode.w;
    *height = mode.h;
  } else {
    *width = 1024;
    *height = 768;
  }
}

}  // namespace plat
