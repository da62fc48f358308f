/*
 * Gives callers static entry points to the main HUD, whether or not one exists. Shown flags,
 * captions, the system tip and the reminders live in function-local statics, so they can be set
 * and read without a HUD. Boxes, the number entry and timed notices belong to the record in
 * g_mainMenu, so those calls return early while it is null. The number entry and the double-mount
 * box are merely stored here; MainMenu::Update polls their answers.
 */
#include "client/src/windows/hud/MainMenu.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/SocialPages.h"

MainMenu* g_mainMenu = nullptr;
bool (*MainMenu::lineChangeOnPacket)(const uint8_t* frame) = nullptr;
int MainMenu::autoSkill1 = 0;
int MainMenu::autoSkill2 = 0;

void MainMenu::SetCurrentSkill(int slot, int slot2) {
  SetCurrentSkill(slot);
}
void MainMenu::ShowRelationPage(int page) { SocialPages::Show(page); }
void MainMenu::RequestMakeWindow(int category) {
  uint8_t frame[kSendBufferSize] = {};
  // The body is one byte, so a category above 255 keeps its low byte: 258 goes out as 2.
  FrameBody(frame)[0] = static_cast<uint8_t>(category);
  WriteFrameHeader(frame, 1, 65, 77);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

namespace {
std::map<std::string, bool>& Shown() {
  static std::map<std::string, bool> shown;
  return shown;
}
std::map<std::string, std::string>& Captions() {
  static std::map<std::string, std::string> captions;
  return captions;
}
std::string& Tip() {
  static std::string tip;
  return tip;
}
}  // namespace

uint8_t MainMenu::levelGoals[76] = {};
void MainMenu::ShowSystemTip(const char* text) {
  // Stored before the HUD check, so SystemTip() gives the new text even when no box can be made;
  // null becomes an empty text.
  Tip() = text ? text : "";
  if (!g_mainMenu) return;
  MsgBox::Destroy(g_mainMenu->systemTipBox);
  g_mainMenu->systemTipBox = MsgBox::Create("系统提示", Tip().c_str(), 1, 0);
}
void MainMenu::AskNumber(const char* title, void (*callback)(const char* text)) {
  if (!g_mainMenu) return;
  // A question still open is dropped unanswered, and its callback is replaced below.
  InputDialog::Destroy(g_mainMenu->numberEntry);
  g_mainMenu->numberEntry = InputDialog::Create(title, "", 2);
  g_mainMenu->numberCallback = callback;
}
// The pointer is into the stored string and holds until ShowSystemTip or ResetState changes it.
const char* MainMenu::SystemTip() { return Tip().c_str(); }
namespace {
// The character's notice: its "go" button answers 1 and sends 64/161 with
// the value the server gave (the map to go to); a close or the expiry sends nothing.
void OnTimedNoticeAnswer(int32_t result, int32_t value) {
  if (result != 1 || !g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  uint32_t v = static_cast<uint32_t>(value);
  // Low byte first: 300 goes out as 44, 1, 0, 0, and -1 as four bytes of 255.
  for (int i = 0; i < 4; ++i) body[i] = static_cast<uint8_t>(v >> (8 * i));
  WriteFrameHeader(frame, 4, 64, 161);
  g_tcpClient->sendPacket(frame, true, true);
}
}  // namespace

void MainMenu::ShowTimedNotice(const char* text, int value) {
  ShowTimedNotice(nullptr, text, kTimedNoticeSeconds, &OnTimedNoticeAnswer, value);
}
void MainMenu::ShowTimedNotice(const char* title, const char* text, int seconds, void (*callback)(int32_t, int32_t),
                               int32_t user) {
  if (!g_mainMenu || !g_mainMenu->msgBox2) return;
  MsgBox2::Show(g_mainMenu->msgBox2, title, text, seconds, callback, user);
}
void MainMenu::ShowComponent(const char* name, bool shown) { Shown()[name] = shown; }
bool MainMenu::IsComponentShown(const char* name) {
  // Using find instead of [] keeps a question about an unknown name from adding an entry.
  auto it = Shown().find(name);
  return it != Shown().end() && it->second;
}
void MainMenu::SetCaption(const char* name, const char* text) { Captions()[name] = text ? text : ""; }
std::string MainMenu::Caption(const char* name) {
  auto it = Captions().find(name);
  return it == Captions().end() ? std::string() : it->second;
}
void MainMenu::OpenDoubleMountBox(const char* title, const char* text, uint32_t userValue) {
  if (!g_mainMenu) return;
  MsgBox::Destroy(g_mainMenu->rideBox);
  g_mainMenu->rideBox = MsgBox::Create(title, text, 2, 0);
  // The inviter's id rides on the box; Update reads it back when the answer is 0.
  if (g_mainMenu->rideBox) g_mainMenu->rideBox->userValue = userValue;
}
std::vector<int>& MainMenu::Reminders() {
  static std::vector<int> reminders;
  return reminders;
}
void MainMenu::ResetState() {
  Shown().clear();
  Captions().clear();
  Tip().clear();
  Reminders().clear();
  std::memset(levelGoals, 0, sizeof levelGoals);
  MessageLog::Lines().clear();
}

void HudFeeds::TargetRecord(const uint8_t* payload, size_t size) {
  ObjInfoMenu::TakePetRecord(payload, size);
}
