/*
 * Drives the login stage's screen from server choice through login, character selection and
 * creation to the entry queue. Update first drains the network frames, whose handlers switch
 * screens through the Show methods, and then ages the wait bar and acts on an answered message
 * box. loginState ties these together: 0 is login, 1 selection, 2 creation, 3 creation opened by a
 * server frame, 4 the forced password change. The character list is a global array that the frame
 * handlers replace and the menus index by selection.
 */
#include "client/src/net/login/loginMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/src/core/AppState.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/Stage.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/LoginArt.h"
#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScriptBindings.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/SprCartoon.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"
#include "platform/sys/shell.h"

CharListEntry* g_charList = nullptr;
int g_charCount = 0;
LoginMenu* g_loginMenu = nullptr;
// Optional; while it is null, login reports the stored g_runningClientCount.
int (*g_countRunningClients)() = nullptr;

namespace {

// Indexed by the server's result code, so the order and the count of 22 must match the codes and
// the bound in LoginResultText.
const char* const kLoginResultTexts[22] = {
    "帐号错误。",
    "密码错误。",
    "该帐号正在使用中。",
    "你的账号没有足够的点数继续游戏。",
    "登入发生错误。",
    "你的游戏版本不正确，请更新到最新的版本继续游戏。",
    "你的帐号被禁用。",
    "此线路已爆满，请选择其他线路。",
    "帐号系统维护中，请稍后再登入。",
    "",
    "激活失败。ERROR_0x0010",
    "激活失败。ERROR_0x0011",
    "激活失败。ERROR_0x0012",
    "激活失败。ERROR_0x0013",
    "登陆失败。ERROR_0x0014",
    "登陆失败。ERROR_0x0015",
    "登陆失败。ERROR_0x0016",
    "请解开账号锁",
    "",
    "登录失败,密保输入错误",
    "该账号的点券信息存在异常，禁止登入",
    "游戏客户端打开过多(最多打开3个)，该游戏客户端将会关闭！",
};

// The list comes from calloc, hence free. Pointer and count are reset together so that no index
// into a freed list looks valid.
void FreeCharList() {
  std::free(g_charList);
  g_charList = nullptr;
  g_charCount = 0;
}

// The "CountLm" flag of "config\NewGmFunc.dll" (an INI text file).
uint8_t CountLimitFlag() {
  // A missing file, section or key gives 0, and a nonzero number becomes 1.
  IniFile* ini = IniFile::Open("config\\NewGmFunc.dll");
  if (!ini) return 0;
  uint8_t flag = 0;
  if (IniFile::SelectSectionByName(ini, "GmFunc")) flag = std::atoi(IniFile::GetValue(ini, "CountLm", "0")) != 0;
  IniFile::Close(ini);
  return flag;
}

// Zeroes a buffer that held a secret so that no copy outlives its use.
void WipeSecret(void* p, size_t n) {
  volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) v[i] = 0;
}

}  // namespace

// A code outside the table, such as -1 or 30, or an entry without text gets the general error
// message.
const char* LoginResultText(int code) {
  if (code >= 0 && code < 22 && kLoginResultTexts[code][0]) return kLoginResultTexts[code];
  return "登入发生错误。";
}

// ---------------------------------------------------------------- the screen

LoginMenu::LoginMenu() {
  g_scriptEnterGame = EnterGameFromCharSelect;
  g_loginMenu = this;
  createMenu_ = new CreateCharMenu(this);
  charMenu_ = new CharInfoMenu(this);
  queue_ = new LoginQueueMenu();
  // Going back from the queue releases the interface lock and requests the login stage again,
  // which rebuilds the screen.
  queue_->SetBackHook([](ComponentEvent* e, void*) {
    if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
    RequestStage(&g_loginStage, 1);
  });
  queue_->SetDoneHook([] { RequestStage(&g_gameStage, 0); });
  if (InterfaceManager* ui = InterfaceManager::Instance())
    scroll_ = CreateScrollBar(ui->GetForm("land"), "up", "down", "bar", "barlong", true, 0, 0);
  panel_ = new LoginLinePanel(this);
  panel_->Init();
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetFocus(nullptr);
  lineMenu_ = new LineSelectMenu(this);
  lineMenu_->Fill();
  for (CSprCartoonStage*& stage : stages_) stage = new CSprCartoonStage();
  leaves_ = new LoginLeaves();
  if (scroll_) scroll_->SetPos(0);
  // Comes last because it uses the panel, line menu, stages and leaves created above.
  ShowLogin(false);
}

LoginMenu::~LoginMenu() {
  delete createMenu_;
  CountrySelectMenu::Destroy();
  delete charMenu_;
  // Also detaches the wait bar's exit button, whose callback carries this object, and releases the
  // interface lock if a bar is up.
  ShowWaitBar(false);
  if (InterfaceManager* ui = InterfaceManager::Instance())
    if (Form* land = ui->GetForm("land")) land->Close(true);
  MsgBox::Destroy(msgBox_);
  FreeSprite(background_);
  if (scroll_) scroll_->Free();
  delete panel_;
  delete lineMenu_;
  delete queue_;
  delete leaves_;
  for (CSprCartoonStage* stage : stages_) delete stage;
  // Tested first so that a newer screen that has already taken the global keeps it.
  if (g_loginMenu == this) g_loginMenu = nullptr;
}

// An unchanged name returns early and saves reloading the sprite. The name "null" means no
// picture.
void LoginMenu::SetBackground(const char* name) {
  if (std::strcmp(backgroundName_, name) == 0) return;
  std::snprintf(backgroundName_, sizeof backgroundName_, "%s", name);
  FreeSprite(background_);
  background_ = std::strcmp(name, "null") == 0 ? nullptr : LoadSprite(name, false);
}

// Replaces the current message; a null text just removes it. Update notices the player's answer.
void LoginMenu::ShowMessage(const char* title, const char* text) {
  MsgBox::Destroy(msgBox_);
  msgBox_ = text ? MsgBox::Create(title, text, 1, 0) : nullptr;
}

void LoginMenu::OnWaitBarEvent(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<LoginMenu*>(user)->CancelWaitBar();
}

void LoginMenu::CancelWaitBar() {
  // Just marks the bar as cancelled. Update removes it, so the bar is not deleted inside its own
  // button's event.
  if (waitBar_) waitBar_->state = 1;
}

// An existing bar is taken down first in either case, so calling it with true twice restarts the
// wait and keeps Lock and Unlock paired.
void LoginMenu::ShowWaitBar(bool on) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (waitBar_) {
    // The progress bar points at the counters inside the WaitBar, so it has to go before they are
    // deleted.
    if (waitBar_->progress) waitBar_->progress->Free();
    if (waitBar_->form) {
      if (Component* exit = waitBar_->form->GetComponent("exit")) exit->SetEventCallback(nullptr, nullptr);
      waitBar_->form->Close(true);
    }
    delete waitBar_;
    waitBar_ = nullptr;
    if (ui) ui->Unlock();
  }
  if (!on) return;
  waitBar_ = new WaitBar();
  if (ui && (waitBar_->form = ui->GetForm("jingdubar"))) {
    if (Component* exit = waitBar_->form->GetComponent("exit")) exit->SetEventCallback(OnWaitBarEvent, this);
    if ((waitBar_->progress = CreateProgressBar(waitBar_->form, "bar", MakeColor(0, 100, 255), false)))
      waitBar_->progress->Bind(&waitBar_->limit, &waitBar_->count);
    waitBar_->form->Open(true);
  }
  // Locks even when the form is missing, matching the unlock in the teardown above, which does not
  // depend on the form either.
  if (ui) ui->Lock();
}

// fromMessage is true when a message or wait bar has just been dismissed. The account panel then
// returns, unless the line list is open; otherwise the line list is shown. Animation actors are
// added once, as a stage that already has one is skipped.
void LoginMenu::ShowLogin(bool fromMessage) {
  SetBackground("db_login.spr");
  // The scrolling background scaled to the screen's height, the logo and
  // the four animations over the character screens.
  if (stages_[kLoginBackgroundStage]->ActorCount() == 0)
    stages_[kLoginBackgroundStage]->addActor("login\\NEWLOGIN-B.spr", "login\\Login.ACT", 0, 0,
                                             static_cast<float>(g_screenHeight) / 768.0f);
  if (stages_[kLoginLogoStage]->ActorCount() == 0)
    stages_[kLoginLogoStage]->addActor("login\\BT_DENGLU_LOGO.spr", "login\\BT_DENGLU_LOGO.ACT", 787, 675, 1.0f);
  for (int i = 0; i < 4; ++i) {
    CSprCartoonStage* stage = stages_[kLoginSuccessStage + i];
    if (stage->ActorCount() != 0) continue;
    char sprite[32], action[32];
    std::snprintf(sprite, sizeof sprite, "login\\Logined%d.spr", i);
    std::snprintf(action, sizeof action, "login\\Logined%d.ACT", i);
    stage->addActor(sprite, action, 0, 0, 1.0f);
  }
  leaves_->Restart();
  // With the flag at 0 the login form is skipped and character selection shown. The flag is then
  // set, so later calls go to the login form.
  if (g_freshLogin) {
    if (fromMessage && !lineMenu_->IsOpen()) {
      panel_->Open();
    } else {
      lineMenu_->Open();
    }
    charMenu_->Show(false);
    loginState = 0;
    createMenu_->Show(false);
  } else {
    g_freshLogin = 1;
    ShowCharacterSelection();
  }
}

// Also takes down the wait bar, so a reply that leads here ends the wait.
void LoginMenu::ShowCharacterSelection() {
  SetBackground("DB_CHOOSE.spr");
  stages_[kLoginCharacterStage]->clear();
  leaves_->SetEnabled(false);
  charMenu_->Show(true);
  panel_->Close();
  createMenu_->Show(false);
  ShowWaitBar(false);
  loginState = 1;
}

void LoginMenu::ShowCreation() {
  SetBackground("DB_CHOOSE.spr");
  stages_[kLoginCharacterStage]->clear();
  leaves_->SetEnabled(false);
  ShowWaitBar(false);
  panel_->Close();
  charMenu_->Show(false);
  createMenu_->Show(true);
  // The 64/5 handler overwrites this with 3 straight after the call. State 2 matters to
  // OnCharacterList, which enters the game with the new character.
  loginState = 2;
}

void LoginMenu::ShowCharacterAnimation(int job, int sex) {
  CSprCartoonStage* stage = stages_[kLoginCharacterStage];
  // Cleared before the lookup, so a job and sex without an animation leave the stage empty, not
  // showing the previous character.
  stage->clear();
  const char* sprite = nullptr;
  const char* action = nullptr;
  if (LoginAttackAnimation(job, sex, &sprite, &action)) stage->addActor(sprite, action, 300, 10, 1.0f);
}

// Closes the gap in the list: removing index 1 of 4 moves 2 records down. An index out of range
// leaves the list alone. Either way the selection is cleared, since its index may now mean another
// character.
void LoginMenu::RemoveCharacter(int selection) {
  if (selection >= 0 && selection < g_charCount) {
    std::memmove(&g_charList[selection], &g_charList[selection + 1],
                 sizeof(CharListEntry) * static_cast<size_t>(g_charCount - selection - 1));
    if (--g_charCount == 0) FreeCharList();
  }
  charMenu_->SetSelection(-1);
  ShowCharacterSelection();
}

void LoginMenu::Update() {
  // Packets come first, because their handlers may open or remove the wait bar and message box
  // examined below.
  OnNetPackets();
  if (charMenu_->shown()) charMenu_->Update();
  queue_->Refresh();
  if (g_serverList) g_serverList->RequestPing(false);
  lineMenu_->Update();
  if (waitBar_) {
    // A connection lost during the wait is reported as a full line.
    if (g_tcpClient && !g_tcpClient->isConnected()) {
      ShowMessage("错误", "此线路已爆满，请选择其他线路。");
      ShowWaitBar(false);
    } else {
      // Counts one step per update. With a limit of 3 and a count of 2, this update reaches the
      // limit and sets state 0, the timeout; state 1 is the player's cancel. A count already equal
      // to the limit does not trigger it.
      if (waitBar_->count != waitBar_->limit && ++waitBar_->count == waitBar_->limit) waitBar_->state = 0;
      if (waitBar_->state == 0) {
        ShowWaitBar(false);
        ShowMessage("错误", "连接服务器逾时。");
        LogNetStatus("shutdown reason: 登入超时并确认\n");
        if (g_tcpClient) g_tcpClient->shutdown();
      } else if (waitBar_->state == 1) {
        ShowWaitBar(false);
        // Outside login a cancel removes the bar and leaves the current screen as it is.
        if (loginState == 0) ShowLogin(true);
      }
    }
  }
  if (msgBox_ && msgBox_->GetResult() != -1) {
    // At login an answered message brings the account panel back. In state 4 this is skipped, so
    // the password window is not covered by it.
    if (loginState == 0) ShowLogin(true);
    if (openAccountPage_) {
      const char* url = g_serverList ? g_serverList->accountManageUrl() : "";
      // Only web pages leave through the desktop's opener.
      if (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0) plat::sys::OpenUrl(url);
      openAccountPage_ = 0;
    }
    if (quitAfterMessage_) {
      // The box is dropped before returning, so its answer is not handled again in a later update.
      MsgBox::Destroy(msgBox_);
      msgBox_ = nullptr;
      RequestStage(&g_logoStage, 2);  // the quit path: settings saved, logs closed
      return;
    }
    MsgBox::Destroy(msgBox_);
    msgBox_ = nullptr;
  }
  panel_->Update();
  if (scroll_) {
    int x = 0, y = 0;
    GetInputMousePos(g_mouseDevice, &x, &y);
    scroll_->Update(x, y);
  }
  for (CSprCartoonStage* stage : stages_) stage->update();
  leaves_->Step();
}

void LoginMenu::Draw() {
  if (background_ && background_->frameCount > 0)
    DrawFrameScaled(background_->frames[0], 0, 0, g_screenWidth, g_screenHeight, 256, 0);
  // The password change in state 4 keeps the login scenery; the other states use the character
  // scenery.
  if (loginState == 0 || loginState == 4) {
    // The background strip three times side by side, so that it wraps as it scrolls.
    CSprCartoonStage* back = stages_[kLoginBackgroundStage];
    // With x at -100 and a width of 1024 the copies start at -1124, -100 and 924, leaving no gap
    // at either edge.
    back->draw_pos(back->x - back->width, back->y);
    back->draw_pos(back->x, back->y);
    back->draw_pos(back->x + back->width, back->y);
    stages_[kLoginLogoStage]->draw();
  } else {
    for (int i = 0; i < 4; ++i) stages_[kLoginSuccessStage + i]->draw();
    stages_[kLoginCharacterStage]->draw();
  }
  leaves_->Draw();
}

void LoginMenu::OnNetPackets() {
  if (!g_tcpClient) return;
  // Makes the received packets available for popping, so it has to precede the loop.
  g_tcpClient->flipPackets();
  bool stop = false;
  // Runs until the queue is empty or a handler sets stop, which leaves the remaining packets
  // unpopped. A popped frame is owned here and freed after handling, so handlers must copy what
  // they keep.
  while (!stop) {
    uint8_t* frame = g_tcpClient->popPacket();
    if (!frame) break;
    LogFile::Printf(g_systemLog, "包：%d - %d", FrameMain(frame), FrameSub(frame));
    HandleFrame(frame, &stop);
    std::free(frame);
  }
}

// Called from the 1/0 handler, so g_tcpClient exists. The 95-byte body holds the account at 0, the
// password at 50, the protocol constant at 70, four 0xFF bytes at 86, the client count at 90 and
// the flag at 94. Bytes 74 to 85 stay zero.
void LoginMenu::SendLoginRequest() {
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 95, 1, 1);
  uint8_t* body = FrameBody(frame);
  Form* land = panel_->form();
  const char* account = land && land->GetComponent("id") ? land->GetComponent("id")->Caption() : "";
  const char* password = land && land->GetComponent("pwd") ? land->GetComponent("pwd")->Caption() : "";
  std::memcpy(body, account, strnlen(account, 49));
  std::memcpy(body + 50, password, strnlen(password, 19));
  PutU32(body + 70, INetClientMgr::protocolConstant());
  PutU32(body + 86, 0xFFFFFFFFu);
  int count = g_runningClientCount;
  if (g_countRunningClients) {
    int now = g_countRunningClients();
    // The smaller number is sent: stored 3 and live 2 give 2, stored 3 and live 4 give 3.
    if (now < count) count = now;
  }
  PutU32(body + 90, static_cast<uint32_t>(count));
  body[94] = CountLimitFlag();
  g_tcpClient->sendPacket(frame, true, true);
  WipeSecret(frame, sizeof frame);
  char kept[20] = {};
  // The reconnector gets a terminated copy of at most 19 bytes, the same cut as in the frame, and
  // the local copy is wiped afterwards.
  std::memcpy(kept, password, strnlen(password, 19));
  if (g_reconnector) g_reconnector->SetAccount(account, kept);
  WipeSecret(kept, sizeof kept);
  if (g_character) std::snprintf(g_character->accountName, sizeof g_character->accountName, "%s", account);
}

void LoginMenu::OnLoginResult(int code, int32_t value) {
  // A result of whatever kind ends the wait, before a message or window appears.
  ShowWaitBar(false);
  char text[256];
  switch (code) {
    // No message here: the exchange goes on with an empty 64/4 frame.
    case 9: {
      uint8_t frame[kSendBufferSize] = {};
      WriteFrameHeader(frame, 0, 64, 4);
      g_tcpClient->sendPacket(frame, true, true);
      return;
    }
    case 18:
      if (g_matrixCardMenu) g_matrixCardMenu->OnChallenge();
      return;
    case 6: {
      int64_t now = static_cast<int64_t>(std::time(nullptr));
      // value is an end time in Unix seconds, and 64-bit arithmetic avoids overflow in the
      // difference. 150 seconds left reads as 2 minutes and 60 as 60 seconds; a time already past
      // gives the text for a closed account.
      int64_t d = static_cast<int64_t>(value) - now;
      if (d > 0) {
        if (d > 60) {
          std::snprintf(text, sizeof text, "你的帐号在%d分钟后才能正常使用!如有疑问，请联系客服!", static_cast<int>(d / 60));
        } else {
          std::snprintf(text, sizeof text, "你的帐号在%d秒后才能正常使用!如有疑问，请联系客服!", static_cast<int>(d));
        }
      } else {
        std::snprintf(text, sizeof text, "你的帐号已经被封闭，无法使用!如有疑问，请联系客服!");
      }
      ShowMessage("错误", text);
      return;
    }
    case 1:
      ShowMessage("错误", value > 0 ? "密码错误" : kLoginResultTexts[1]);
      return;
    case 0:
      std::snprintf(text, sizeof text, "%s\n如未激活该游戏分区，请到%s激活", kLoginResultTexts[0],
                    g_serverList ? g_serverList->accountManageUrl() : "");
      ShowMessage("错误", text);
      // Acted on in Update once the message has been answered.
      openAccountPage_ = 1;
      return;
    case 14:
      ShowMessage("错误", "该GM帐号IP受限");
      return;
    case 15:
      ShowMessage("错误", "服务器维护中");
      return;
    case 16:
      ShowMessage("错误", "您登录过于频繁，请稍候再试");
      return;
    case 21:
      ShowMessage("错误", kLoginResultTexts[21]);
      // The client quits after the player has answered the message, not at once.
      quitAfterMessage_ = 1;
      return;
    case 22:
      if (SafeLockPassMenu* pass = SafeLockPassMenu::Login()) pass->Open();
      // State 4 holds the login background and keeps Update from reopening the account panel while
      // the password window is up.
      loginState = 4;
      return;
    case 23:
      ShowMessage("提示", "密码修改成功，请重新登陆");
      // Back in state 0, answering the message leads to the account panel for a new login.
      loginState = 0;
      return;
    case 24:
      // The window was closed when the change was sent, so a refusal opens it again together with
      // the error message.
      if (SafeLockPassMenu* pass = SafeLockPassMenu::Login()) pass->Open();
      ShowMessage("错误", "密码修改失败，请重新修改");
      loginState = 4;
      return;
    default:
      ShowMessage("错误", LoginResultText(code));
      return;
  }
}

void LoginMenu::OnCharacterList(const uint8_t* frame) {
  uint16_t length = FrameLength(frame);
  // The account id and the record count take 8 bytes; a shorter frame leaves the old list
  // untouched.
  if (length < 8) return;
  const uint8_t* body = FrameBody(frame);
  FreeCharList();
  accountId = GetU32(body);
  uint32_t count = GetU32(body + 4);
  // Never more records than the frame holds.
  uint32_t held = (length - 8u) / sizeof(CharListEntry);
  // A frame holding 2 records that claims 5 gives 2, and leftover bytes too short for a record are
  // ignored.
  if (count > held) count = held;
  if (count > 0) {
    g_charList = static_cast<CharListEntry*>(std::calloc(count, sizeof(CharListEntry)));
    std::memcpy(g_charList, body + 8, count * sizeof(CharListEntry));
    // Names arrive as raw bytes, so the last one is forced to zero before they are used as
    // strings.
    for (uint32_t i = 0; i < count; ++i) g_charList[i].name[15] = 0;
  }
  g_charCount = static_cast<int>(count);
  if (g_character) {
    g_character->accountId = accountId;
    g_character->characterCount = count;
  }
  // A list arriving in state 2 is the answer to a creation. The last record is taken as the new
  // character and entered directly; otherwise the selection screen is shown.
  if (loginState == 2 && g_charCount > 0) {
    createMenu_->Show(false);
    charMenu_->SetSelection(g_charCount - 1);
    charMenu_->EnterGame(true);
  } else {
    ShowCharacterSelection();
  }
}

// Handles main number 1 for login and 64 for characters and ignores the rest. Lengths are tested
// before the body is read, for example 6 bytes for a 2-byte key and a 4-byte constant.
void LoginMenu::HandleFrame(uint8_t* frame, bool* stop) {
  uint8_t main = FrameMain(frame), sub = FrameSub(frame);
  uint16_t length = FrameLength(frame);
  const uint8_t* body = FrameBody(frame);
  if (main == 1) {
    if (sub == 0 && length >= 6) {
      // The key is set before the login request goes out on the same connection.
      g_tcpClient->setKey(GetU16(body));
      if (GetU32(body + 2) == INetClientMgr::protocolConstant()) {
        SendLoginRequest();
      } else {
        LogNetStatus("shutdown reason: 版本不正确\n");
        g_tcpClient->shutdown();
        ShowMessage("错误", "游戏版本不正确，请更新后再进游戏。");
        ShowWaitBar(false);
      }
    } else if (sub == 2 && length >= 5) {
      OnLoginResult(body[0], static_cast<int32_t>(GetU32(body + 1)));
    } else if (sub == 8 && length >= 4) {
      if (CountryFlags* flags = CountryFlags::Instance()) flags->Set(body);
    }
    return;
  }
  if (main != 64) return;
  switch (sub) {
    case 3:
      ShowWaitBar(false);
      ShowMessage("错误", "此名称已有人使用。");
      break;
    case 5:
      ShowCreation();
      // Replaces the 2 set by ShowCreation, so while it stays 3 a character list leads to
      // selection, not straight into the game.
      loginState = 3;
      break;
    case 8:
      // Deletion counts just while a wait bar is up, so a frame arriving without a pending wait
      // changes nothing.
      if (waitBar_) {
        ShowWaitBar(false);
        charMenu_->OnDeleted();
      }
      break;
    case 9:
      ShowWaitBar(false);
      ShowMessage("错误", "密码验证错误");
      charMenu_->Show(true);
      break;
    case 33:
      OnCharacterList(frame);
      break;
    case 43:
      // A valid queue frame stops the packet loop, whether or not entry has been granted.
      if (queue_->OnPacket(frame)) *stop = true;
      break;
    case 158:
      // The selection can be -1, as after a removal, so it is checked before indexing the list.
      if (charMenu_->selection() >= 0 && charMenu_->selection() < g_charCount)
        CountrySelectMenu::Instance()->Refresh(g_charList[charMenu_->selection()].id);
      break;
    case 159:
      if (length >= 1 && charMenu_->selection() >= 0 && charMenu_->selection() < g_charCount)
        g_charList[charMenu_->selection()].country = body[0];
      if (CountrySelectMenu* country = CountrySelectMenu::Existing()) country->CloseAndUnlock();
      if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
      break;
    case 162:
      ShowWaitBar(false);
      ShowMessage("错误", "同一账号下角色数量达到限制");
      break;
    default:
      break;
  }
}

void EnterGameFromCharSelect() {
  if (g_loginMenu) g_loginMenu->charMenu()->EnterGame(true);
}

// ---------------------------------------------------------------- the queue

LoginQueueMenu::LoginQueueMenu() {
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("waitface") : nullptr;
  back_ = form_ ? form_->GetComponent("back") : nullptr;
}

LoginQueueMenu::~LoginQueueMenu() {
  // The callback carries this object, so it must be removed before the object goes.
  if (back_) back_->SetEventCallback(nullptr, nullptr);
  Close();
}

void LoginQueueMenu::SetBackHook(void (*hook)(ComponentEvent* e, void* user)) {
  if (back_) back_->SetEventCallback(hook, this);
}

void LoginQueueMenu::Show() {
  if (form_ && !form_->open) {
    form_->Open(true);
    // The button may still be hidden, since OnPacket hides it once entry is granted.
    if (back_) back_->SetVisible(true);
  }
}

void LoginQueueMenu::Close() {
  if (form_ && form_->open) form_->Close(true);
  active_ = 0;
}

// Runs on each screen update. Until a queue frame has arrived it shows a waiting text in place of
// a position.
void LoginQueueMenu::Refresh() {
  if (!form_) return;
  auto set = [this](const char* name, const char* text) {
    if (Component* c = form_->GetComponent(name)) c->SetCaption(text, -1);
  };
  char line[64];
  if (active_) {
    set("text1", "正在排队进入游戏，请稍候");
    std::snprintf(line, sizeof line, "列队位置: %u", static_cast<unsigned>(place_));
    set("text2", line);
    std::snprintf(line, sizeof line, "预计时间: %u 秒", static_cast<unsigned>(seconds_));
    set("text3", line);
  } else {
    set("text1", "正在检测您在队列中的位置");
    set("text2", "   请稍候...");
    set("text3", "");
  }
}

// Needs 5 body bytes, a 4-byte place and an entry flag. Other frames return false and change
// nothing.
bool LoginQueueMenu::OnPacket(const uint8_t* frame) {
  if (FrameMain(frame) != 64 || FrameSub(frame) != 43 || FrameLength(frame) < 5) return false;
  active_ = 1;
  place_ = GetU32(FrameBody(frame));
  // Estimates half a second per place, rounded down: place 7 gives 3 seconds and place 1 gives 0.
  seconds_ = static_cast<uint32_t>(place_ * 0.5);
  if (FrameBody(frame)[4] != 0) {
    entered_ = true;
    // Once entry is granted the way back is hidden, and the done hook requests the game stage.
    if (back_) back_->SetVisible(false);
    if (done_) done_();
  }
  return true;
}
