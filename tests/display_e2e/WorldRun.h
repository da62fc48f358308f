// The real client under Xvfb against the sample world's server, logged in
// by clicks and typed text as a player would: the screen read back by
// screenshots, the mouse and keys driven by xdotool. Header only, for the
// whole-program tests of the world.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"
#include "tools/gamepeer/PlayerMessages.h"
#include "tools/sampledata/ExitForms.h"
#include "tests/support/BuiltProgram.h"

namespace worldrun {

constexpr int kRootW = 1024, kRootH = 768;

struct Rgb {
  int r, g, b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(Rgb a, Rgb b) { return !(a == b); }

// The sample tiles: grass (70, 150, 60), road (170, 140, 100), water (40, 90, 190).
inline bool Road(Rgb m) { return m.r > 140 && m.b > 75; }
inline bool Grass(Rgb m) { return m.r < 120 && m.g > 120; }
inline bool Water(Rgb m) { return m.b > 150 && m.r < 90; }

class Screen {
 public:
  explicit Screen(const std::string& display) : display_(display) {}
  void Run(const std::string& command) const {
    // Keys and the mouse wait while the program holds its input.
    if (beforeInput && command.rfind("xdotool ", 0) == 0 && command.rfind("xdotool search", 0) != 0) beforeInput();
    std::system(("DISPLAY=" + display_ + " " + command + " >/dev/null 2>&1").c_str());
  }
  bool Shot() {
    std::vector<uint8_t> bytes = testsupport::ScreenshotRgb(display_);
    if (bytes.size() != static_cast<size_t>(kRootW * kRootH * 3)) return false;
    px_.resize(bytes.size() / 3);
    for (size_t i = 0; i < px_.size(); ++i) px_[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    return true;
  }
  // Reads only the window's rectangle at (x, y), w x h, into the last shot:
  // a small area is read in a fraction of a whole shot's time, for what
  // shows for a few frames only.
  bool ShotArea(int x, int y, int w, int h) {
    if (px_.size() != static_cast<size_t>(kRootW * kRootH)) return Shot();
    x = std::clamp(x, 0, 800), y = std::clamp(y, 0, 600);
    w = std::min(w, 800 - x), h = std::min(h, 600 - y);
    int gotW = 0, gotH = 0;
    std::vector<uint8_t> bytes = testsupport::ScreenshotRgbArea(display_, wx + x, wy + y, w, h, &gotW, &gotH);
    if (bytes.empty()) return false;
    const uint8_t* in = bytes.data();
    for (int row = 0; row < gotH; ++row)
      for (int col = 0; col < gotW; ++col, in += 3)
        px_[static_cast<size_t>(wy + y + row) * kRootW + wx + x + col] = {in[0], in[1], in[2]};
    return true;
  }
  // Window pixel (x, y) of the last shot.
  Rgb At(int x, int y) const { return px_[static_cast<size_t>(y + wy) * kRootW + x + wx]; }
  // The mean colour of a window rectangle.
  Rgb Mean(int x0, int y0, int w, int h) const {
    long r = 0, g = 0, b = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        Rgb p = At(x, y);
        r += p.r, g += p.g, b += p.b;
      }
    long n = static_cast<long>(w) * h;
    return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
  }
  // Shots until the test passes on one; false once ms have gone by (by the
  // clock: a shot or a test may take long on a busy machine).
  bool WaitFor(const std::function<bool()>& ok, int ms = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
      if (Shot() && ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  // Whether the mean of the rectangle moves away from what it was.
  bool WaitForChange(int x, int y, int w, int h, Rgb was, int ms = 15000) {
    return WaitFor([&] { return Mean(x, y, w, h) != was; }, ms);
  }
  // Holds the key down until the program shows it saw it: the game reads
  // the keyboard once a frame, so a key pressed and let go between two
  // frames is never seen (the test X server does not repeat keys).
  bool Hold(const std::string& key, const std::function<bool()>& seen, int ms = 15000) {
    Run("xdotool keydown " + key);
    bool ok = WaitFor(seen, ms);
    Run("xdotool keyup " + key);
    return ok;
  }
  // Waits until the program has drawn n more frames: shots that differ (in
  // the world something always moves: leaves drift, the tree sways).
  bool WaitForFrames(int n, int ms = 15000) {
    for (int i = 0; i < n; ++i) {
      if (!Shot()) return false;
      const std::vector<Rgb> last = px_;
      if (!WaitFor([&] { return px_ != last; }, ms)) return false;
    }
    return true;
  }
  // Presses a key the program acts on when it is let go (Enter, Esc): down
  // while two frames pass, so one of them reads it down, then up.
  bool Tap(const std::string& key) {
    Run("xdotool keydown " + key);
    bool seen = WaitForFrames(2);
    Run("xdotool keyup " + key);
    return seen;
  }
  // Types the text as keystrokes, every character on a key of its own.
  void Type(const std::string& text, int delayMs = 60) const {
    testsupport::BindKeysFor(display_, text);
    Run("xdotool type --delay " + std::to_string(delayMs) + " '" + text + "'");
  }
  void MoveTo(int x, int y) const {
    Run("xdotool mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y));
  }
  // Presses on one point, moves over in steps and lets go on another; after
  // each step the client draws two frames, so it has read the pointer there.
  bool Drag(int x0, int y0, int x1, int y1) {
    MoveTo(x0, y0);
    if (!WaitForFrames(2)) return false;
    Run("xdotool mousedown 1");
    if (!WaitForFrames(2)) return false;
    MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
    if (!WaitForFrames(2)) return false;
    MoveTo(x1, y1);
    if (!WaitForFrames(2)) return false;
    Run("xdotool mouseup 1");
    return WaitForFrames(2);
  }
  // Double clicks until done() says so: a loaded machine may let the client
  // see the two clicks too far apart. done() waits for the effect by the
  // clock (seconds), so when it gives up the client's double-click time has
  // long passed and a retry's first click never pairs with the last one's.
  bool DoubleClickUntil(int x, int y, const std::function<bool()>& done, int attempts = 4) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
      Click(x, y, 2);
      if (done()) return true;
    }
    return false;
  }
  void Click(int x, int y, int count = 1) const {
    Run("xdotool mousemove " + std::to_string(wx + x) + " " + std::to_string(wy + y) + " click --repeat " +
        std::to_string(count) + " --delay 120 1");
  }
  // Pixels of the window (its 800 x 600 game picture) that pass the test.
  int Count(const std::function<bool(Rgb)>& test) const {
    int n = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) n += test(At(x, y)) ? 1 : 0;
    return n;
  }
  // Writes the last shot's game picture (800 x 600) as a PNG; false when
  // there is none or it could not be written.
  bool Save(const std::string& path) const {
    if (px_.size() != static_cast<size_t>(kRootW * kRootH)) return false;
    const std::string ppm = path + ".ppm";
    {
      std::ofstream out(ppm, std::ios::binary);
      out << "P6\n800 600\n255\n";
      for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
          Rgb p = y + wy < kRootH && x + wx < kRootW ? At(x, y) : Rgb{0, 0, 0};
          const char rgb[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
          out.write(rgb, 3);
        }
    }
    const bool ok = std::system(("convert '" + ppm + "' '" + path + "' 2>/dev/null").c_str()) == 0;
    std::filesystem::remove(ppm);
    return ok;
  }
  int wx = 0, wy = 0;
  // Called before every key or mouse action (set by the run that owns the client).
  std::function<void()> beforeInput;

 private:
  std::string display_;
  std::vector<Rgb> px_;
};

// How far apart two readings of the screen are: for colours the sum of the
// channels' differences.
inline int Apart(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
inline int Apart(int a, int b) { return std::abs(a - b); }

// A part of the screen known in two states, read off the last shot (a
// rectangle's mean colour, a count of pixels): bare (the map under a
// window, an empty slot) and covered (the window open over the map, the
// item in the slot). The map goes on moving by itself (monsters walk, the
// tree sways, names and system lines come and go), so a shot is taken to
// show the state its reading is nearer: a wait for the very reading taken
// earlier would never end once anything there had moved, though the window
// had long gone.
template <typename T>
class TwoStates {
 public:
  TwoStates(Screen& s, std::function<T()> read) : s_(s), read_(std::move(read)) {}
  // The last shot shows that state.
  void TakeBare() { bare_ = read_(); }
  void TakeCovered() { covered_ = read_(); }
  // How far apart the two states are (a test asks for enough of it before
  // it waits for either).
  int Contrast() const { return Apart(bare_, covered_); }
  // The last shot is nearer that state than the other.
  bool Bare() const {
    const T now = read_();
    return Apart(now, bare_) < Apart(now, covered_);
  }
  bool Covered() const {
    const T now = read_();
    return Apart(now, covered_) < Apart(now, bare_);
  }
  // The last shot reads more than `by` away from the bare state.
  bool Away(int by) const { return Apart(read_(), bare_) > by; }
  // Shots until the reading stands more than `by` away from the bare state,
  // the covered state then taken from that shot.
  bool WaitForCovered(int ms = 15000, int by = 30) {
    if (!s_.WaitFor([&] { return Away(by); }, ms)) return false;
    TakeCovered();
    return true;
  }
  bool WaitForBare(int ms = 15000) { return s_.WaitFor([&] { return Bare(); }, ms); }
  T bare() const { return bare_; }
  T covered() const { return covered_; }

 private:
  Screen& s_;
  std::function<T()> read_;
  T bare_{}, covered_{};
};

// The two states of a rectangle of the game picture, by its mean colour.
inline TwoStates<Rgb> MeanStates(Screen& s, int x, int y, int w, int h) {
  return TwoStates<Rgb>(s, [&s, x, y, w, h] { return s.Mean(x, y, w, h); });
}

// The message box "messagebox" (its panel at 250, 230) is on screen.
inline bool MessageBoxShown(const Screen& s) {
  Rgb p = s.At(251, 270);
  return std::abs(p.r - 150) < 16 && std::abs(p.g - 120) < 16 && std::abs(p.b - 200) < 16;
}

// The chat input "Chat1" at the bottom left is open: its panel's gold top edge.
inline bool ChatInputShown(const Screen& s) {
  Rgb m = s.Mean(4, 500, 372, 2);
  return std::abs(m.r - 200) < 24 && std::abs(m.g - 160) < 24 && std::abs(m.b - 80) < 24;
}

// Opens the chat input with Enter (acted on when let go), unless it is open.
// A loaded machine may draw frames without reading the keyboard in between,
// so a press the client missed is made again once the input stays shut.
inline bool OpenChatInput(Screen& s) {
  auto shown = [&] { return ChatInputShown(s); };
  if (s.Shot() && shown()) return true;
  for (int attempt = 0; attempt < 3; ++attempt)
    if (s.Tap("Return") && s.WaitFor(shown, 5000)) return true;
  return false;
}

// Says a line as a player does: Enter opens the chat input, the text is
// typed, and Enter in the input (taken as typed) sends it and closes the
// input.
inline bool Say(Screen& s, const std::string& text) {
  if (!OpenChatInput(s)) return false;
  s.Type(text);
  s.Run("xdotool key Return");
  return s.WaitFor([&] { return !ChatInputShown(s); });
}

// Whether the server received, within ms, a frame that passes the test,
// looking at the frames from index `from` on. Woken by each arrival; the
// test may itself ask the peer (it runs without the peer's lock).
inline bool ReceivedSince(gamepeer::GamePeer& peer, size_t from, const std::function<bool(const gamepeer::Frame&)>& test,
                          int ms) {
  return peer.WaitUntilReceived(
      [&](const std::vector<gamepeer::Frame>& frames) {
        for (size_t i = from; i < frames.size(); ++i)
          if (test(frames[i])) return true;
        return false;
      },
      ms);
}
inline bool ReceivedWithin(gamepeer::GamePeer& peer, const std::function<bool(const gamepeer::Frame&)>& test, int ms) {
  return ReceivedSince(peer, 0, test, ms);
}

// The client's messages from the index on, as main/sub, for a failure's report.
inline std::string Heard(gamepeer::GamePeer& peer, size_t from) {
  const std::vector<gamepeer::Frame> frames = peer.Received();
  std::string text;
  for (size_t i = from; i < frames.size(); ++i)
    text += " " + std::to_string(frames[i].main) + "/" + std::to_string(frames[i].sub);
  return text;
}

// A run folder from the sample data, the world server on its line and the
// client started on an X server of its own.
// A failed test leaves the screen's last shot as an artifact: in
// $TESSALY_TEST_ARTIFACTS, else "artifacts" of the test's working folder,
// named after the test.
inline void KeepShotOfFailure(const Screen& screen) {
  if (!::testing::Test::HasFailure()) return;
  const char* dir = std::getenv("TESSALY_TEST_ARTIFACTS");
  const std::filesystem::path folder = dir && *dir ? dir : "artifacts";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "world";
  const std::string path = (folder / (name + ".png")).string();
  if (screen.Save(path)) std::fprintf(stderr, "last screenshot kept in %s\n", path.c_str());
}

class WorldRun {
 public:
  bool Skip() const {
    return std::system("command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdotool >/dev/null") != 0;
  }
  // Everything up to the client's first frame; false with a reason.
  bool Start(std::string* why) {
    if (!x_.ok()) return *why = "no X server", false;
    char tmpl[] = "/tmp/tessaly-world-XXXXXX";
    run_ = mkdtemp(tmpl);
    if (std::system((std::string(SAMPLEDATA_PROGRAM) + " " + run_ + " >/dev/null").c_str()) != 0)
      return *why = "no sample data", false;
    // The intro video has tests of its own; here it would only hold up every
    // start by its length (a missing "KV.avi" skips it).
    if (!introVideo) std::filesystem::remove(run_ + "/KV.avi");
    if (!peer.Start()) return *why = "no server", false;
    {
      // The sample line points at this server.
      std::ifstream in(run_ + "/Servers.cfg", std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      std::string cfg = text.str();
      size_t at = cfg.find("Port0=17301");
      if (at == std::string::npos) return *why = "no sample line", false;
      cfg.replace(at, 11, "Port0=" + std::to_string(peer.port()));
      if (editServers) editServers(cfg);
      std::ofstream(run_ + "/Servers.cfg", std::ios::binary) << cfg;
    }
    if (editRun) editRun(run_);
    {
      std::ifstream in(run_ + "/config/CFG.ini", std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      sampleCfg_ = text.str();
    }
    world_ = std::make_unique<gamepeer::WorldPeer>(&peer);
    if (announcements) world_->PlayAnnouncements();
    if (accounts.empty()) {
      gamepeer::WorldPeer::Account demo;
      demo.name = "demo";
      demo.password = "demo1234";
      demo.id = 1001;
      demo.characters.push_back({7, "\xD3\xC2\xD5\xDF", 1, 0, 12, 1, 1, 4000, 0});
      accounts.push_back(demo);
    }
    for (const gamepeer::WorldPeer::Account& a : accounts) world_->AddAccount(a);
    server_ = std::thread([this] { world_->Run(&stop_); });
    return Launch(why);
  }
  // The client, once Start has made the run folder and the server.
  bool Launch(std::string* why) {
    std::vector<std::string> clientEnv{"DISPLAY=" + x_.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                       "PLAT_MESSAGEBOX_ANSWER=yes"};
    clientEnv.insert(clientEnv.end(), env.begin(), env.end());
    client = std::make_unique<testsupport::ChildProcess>(CLIENT_PROGRAM, run_, clientEnv);
    if (!client->WaitForText("", "bActive=1\n", 30000)) return *why = client->Stderr(), false;
    if (!screen) screen = std::make_unique<Screen>(x_.display());
    screen->beforeInput = [this] { WaitForInputOpen(); };
    std::string geometry = testsupport::CommandOutput("DISPLAY=" + x_.display() +
                                                      " xdotool search --name . getwindowgeometry --shell 2>/dev/null");
    size_t gx = geometry.find("X="), gy = geometry.find("Y=");
    if (gx != std::string::npos) screen->wx = std::atoi(geometry.c_str() + gx + 2);
    if (gy != std::string::npos) screen->wy = std::atoi(geometry.c_str() + gy + 2);
    return true;
  }
  // The line list, the login panel and the character list by clicks (the
  // sample forms' places), up to the entered world (64/0 at the server).
  bool LogIn(std::string* why) {
    Screen& s = *screen;
    auto lit = [&](int x0, int y0) {
      Rgb m = s.Mean(x0, y0, 16, 16);
      return m.r + m.g + m.b > 30;
    };
    // "bActive=1" comes before the logo stage waits for its loader; the
    // logo's picture lights the places looked at below too, and its clicks
    // go nowhere. The login screen is there once its opening transition is
    // over (the loader may take many seconds on a busy machine).
    if (!client->WaitForText("", "stage transition over\n", 60000)) return *why = "no login screen", false;
    if (!s.WaitFor([&] { return lit(40 + 12, 60 + 328); })) return *why = "no line list", false;
    Rgb before = s.Mean(120 + 8, 60 + 28, 200, 50);
    s.Click(40 + 12 + 20, 60 + 328 + 10);
    if (!s.WaitFor([&] { return lit(20 + 60, 440 + 10); })) return *why = "no login panel", false;
    s.Click(20 + 60 + 20, 440 + 10 + 8);
    s.Run("xdotool type --delay 40 " + account);
    s.Click(20 + 60 + 20, 440 + 34 + 8);
    s.Run("xdotool type --delay 40 " + password);
    s.Click(20 + 222 + 20, 440 + 10 + 10);
    if (!peer.WaitForFrame(64, 4, 30000)) return *why = "no character list asked for\n" + client->Stderr(), false;
    if (!s.WaitFor([&] {
          Rgb now = s.Mean(120 + 8, 60 + 28, 200, 50);
          return now.r != before.r || now.g != before.g || now.b != before.b;
        }))
      return *why = "no character list", false;
    if (onCharacterList) onCharacterList();
    // The double click on the first character, again while the server has
    // no entry (the list may show before it takes clicks on a busy machine).
    const int transitions = testsupport::StderrCount(*client, "stage transition over\n");
    bool entered = false;
    for (int i = 0; i < 4 && !entered; ++i) {
      s.Click(120 + 8 + 100, 60 + 28 + 30, 2);
      entered = peer.WaitForFrame(64, 0, 5000);
    }
    if (!entered) return *why = "not entered\n" + client->Stderr(), false;
    // The first map's splash and reveal.
    if (!testsupport::WaitForStderrCount(*client, "stage transition over\n", transitions + 1, testsupport::kRevealWaitMs))
      return *why = "the entered map was never revealed\n" + client->Stderr(), false;
    return true;
  }
  // Esc, "选择角色" of the game menu, "确定离开" of the exit window (its
  // countdown): the character list; then a double click on the first
  // character enters again, and the map is revealed with the road in front
  // of the hero. False with a reason.
  bool BackToTheListAndEnterAgain(std::string* why) {
    Screen& s = *screen;
    bool menu = false;
    for (int attempt = 0; attempt < 6 && !menu; ++attempt) {
      s.Tap("Escape");
      menu = client->WaitForText("", "game menu opened", 5000);
    }
    if (!menu) return *why = "no game menu\n" + client->Stderr(), false;
    s.Click(300 + 60 + 40, 150 + 156 + 12);
    if (!client->WaitForText("", "exit window opened (mode 2)", 10000)) return *why = "no exit window", false;
    s.Click(sampledata::kExitX + 20 + 40, sampledata::kExitY + 232 + 9);
    if (!peer.WaitForFrame(64, 64, 30000)) return *why = "not back to the character list\n" + client->Stderr(), false;
    const size_t from = peer.Received().size();
    const int transitions = testsupport::StderrCount(*client, "stage transition over\n");
    bool entered = false;
    for (int i = 0; i < 8 && !entered; ++i) {
      s.Click(120 + 8 + 100, 60 + 28 + 30, 2);
      entered = ReceivedSince(peer, from, [](const gamepeer::Frame& f) { return f.main == 64 && f.sub == 0; }, 5000);
    }
    if (!entered) return *why = "not entered again\n" + client->Stderr(), false;
    if (!testsupport::WaitForStderrCount(*client, "stage transition over\n", transitions + 1, testsupport::kRevealWaitMs))
      return *why = "the map was not revealed again\n" + client->Stderr(), false;
    if (!s.WaitFor([&] { return Road(s.Mean(240, 100, 32, 180)); })) return *why = "no road\n" + client->Stderr(), false;
    return true;
  }
  // Waits while the client holds its input (a map's splash or a reveal).
  bool WaitForInputOpen(int ms = testsupport::kRevealWaitMs) { return !client || testsupport::WaitForClientInput(*client, ms); }
  // Waits until the client has handled what the peer sent so far: a player
  // far off screen arrives last, and the client asks about his mount (65/98).
  bool Settle(int ms = 15000) {
    const uint32_t id = 8900 + ++settles_;
    gamepeer::PlayerRecord far;
    far.id = id, far.x = 64, far.y = 64;
    if (!peer.Send(65, 0, gamepeer::PlayerRecordBody(far))) return false;
    return ReceivedWithin(peer, [&](const gamepeer::Frame& f) {
      uint32_t asked = 0;
      return gamepeer::ReadRideRequest(f, &asked) && asked == id;
    }, ms);
  }
  // The run folder (the client's current folder).
  const std::string& folder() const { return run_; }
  // The X display the client shows on (":N").
  const std::string& display() const { return x_.display(); }
  // Start and LogIn.
  bool StartInWorld(std::string* why) { return Start(why) && LogIn(why); }
  // Ends the client and starts it again in the same run folder, logged in
  // as before (its settings file back as the sample had it, so no account
  // is remembered and the login types it).
  bool Restart(std::string* why) {
    Stop();
    client.reset();
    std::ofstream(run_ + "/config/CFG.ini", std::ios::binary) << sampleCfg_;
    return Launch(why) && LogIn(why);
  }
  // Ends the client (its close question answered yes): its exit code.
  int Stop() {
    client->Signal(SIGTERM);
    return client->Wait(30000);
  }
  ~WorldRun() {
    if (screen) KeepShotOfFailure(*screen);
    client.reset();
    stop_ = true;
    if (server_.joinable()) server_.join();
    peer.Stop();
    if (!run_.empty()) std::filesystem::remove_all(run_);
  }

  gamepeer::GamePeer peer;
  // The server's accounts (before Start; none: "demo" with 勇者 alone) and
  // the one LogIn types.
  std::vector<gamepeer::WorldPeer::Account> accounts;
  std::string account = "demo", password = "demo1234";
  // Changes to the sample "Servers.cfg" before the client starts.
  std::function<void(std::string& cfg)> editServers;
  // Other changes to the run folder (given its path) before the client starts.
  std::function<void(const std::string& folder)> editRun;
  // Runs while LogIn shows the character list, before the double click.
  std::function<void()> onCharacterList;
  // Whether the client plays the sample's intro video when it starts.
  bool introVideo = false;
  // Whether the server sends what the demo's server sends at login (the
  // bar's notices, the skills, titles) and answers the demo list's words
  // ("演示 等级" and the like), as the demo program's does (before Start).
  bool announcements = false;
  // Further "NAME=value" settings of the client's environment (before Start).
  std::vector<std::string> env;
  std::unique_ptr<testsupport::ChildProcess> client;
  std::unique_ptr<Screen> screen;

 private:
  testsupport::Xvfb x_;
  std::string run_;
  uint32_t settles_ = 0;  // players Settle sent
  std::string sampleCfg_;
  std::unique_ptr<gamepeer::WorldPeer> world_;
  volatile bool stop_ = false;
  std::thread server_;
};

}  // namespace worldrun

// The start of most whole-program tests, in the test's body: the client
// started, logged in and entered, and the road in front of the hero on
// screen. Ends the test with the reason when that fails.
#define WORLDRUN_ENTER(w)                                                                               \
  do {                                                                                                  \
    std::string enterWhy;                                                                               \
    ASSERT_TRUE((w).StartInWorld(&enterWhy)) << enterWhy;                                               \
    ASSERT_TRUE((w).screen->WaitFor([&] { return worldrun::Road((w).screen->Mean(240, 100, 32, 180)); })) \
        << (w).client->Stderr();                                                                        \
  } while (0)

// The same, skipped where the machine lacks Xvfb, ImageMagick or xdotool.
#define WORLDRUN_ENTER_OR_SKIP(w)                                         \
  do {                                                                    \
    if ((w).Skip()) GTEST_SKIP() << "no Xvfb, ImageMagick or xdotool";    \
    WORLDRUN_ENTER(w);                                                    \
  } while (0)
