// The character selection ("chooseCharacter"): four rows of the account's
// characters, entering the game, deletion behind the warehouse password and
// the way to the creation.
#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/net/login/LoginArt.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/ui/SprCartoon.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/Stage.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/CScript.h"
#include "client/src/player/Character.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/sys/clock.h"

// Index in g_charList of the character EnterGame last sent to the server, -1 before that. The two
// setters below use it to keep the list entry current, and ignore an index outside the list.
int g_enteredCharIndex = -1;

void SetEnteredCharacterLevel(uint8_t level) {
  if (g_charList && g_enteredCharIndex >= 0 && g_enteredCharIndex < g_charCount) g_charList[g_enteredCharIndex].level = level;
}
void SetEnteredCharacterAttackClass(uint8_t attackClass) {
  if (g_charList && g_enteredCharIndex >= 0 && g_enteredCharIndex < g_charCount) g_charList[g_enteredCharIndex].job = attackClass;
}
// Matches by id rather than by the entered index, so it can update a listed character that is not
// the one being played.
void SetCharacterLooks(uint32_t id, uint8_t sex, uint8_t look) {
  for (int i = 0; g_charList && i < g_charCount; ++i)
    if (g_charList[i].id == id) g_charList[i].sex = sex, g_charList[i].charByte = look;
}

namespace {

// Time until which a second click counts as a double click; 0 means no first click is waiting.
// Portrait and frame clicks share it.
uint32_t g_doubleClickDeadline = 0;
// Indexed by the job number. FillRows shows entry 0 for numbers above 5.
const char* const kJobNames[6] = {"无职业", "将", "侠", "道", "药", "弓"};
const char* const kRowParts[] = {"cha", "choose", "lvl", "name", "country", "number", "zhuanyi"};

// The row number (1..4) of a component named part%d, 0 when it is not one.
int RowOf(const char* name, const char* part) {
  // Exactly one digit must follow the part: "cha3" gives 3, while "cha12" and "cha5" give 0.
  size_t n = std::strlen(part);
  if (std::strncmp(name, part, n) != 0) return 0;
  int row = name[n] - '0';
  return name[n + 1] == 0 && row >= 1 && row <= 4 ? row : 0;
}

// The portraits belong to the menu: a row shows one without owning it, so
// the component lets go of it unfreed before it takes another sprite or
// none (freeing it there freed it twice when the menu went).
void ShowSprite(Component* c, Sprite* const (&portraits)[2][5], Sprite* s) {
  for (const auto& row : portraits)
    for (Sprite* p : row)
      if (p && c->sprite == p) c->sprite = nullptr;
  c->SetSpriteObject(s);
}

// Wraps the body in a frame of main command 64; without a client the request is dropped. The
// bodies built in this menu are at most 20 bytes.
void Send(uint8_t sub, const uint8_t* body, uint16_t length) {
  if (!g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, length, 64, sub);
  if (length) std::memcpy(FrameBody(frame), body, length);
  g_tcpClient->sendPacket(frame, true, true);
  std::memset(frame, 0, sizeof frame);
}

}  // namespace

CharInfoMenu::CharInfoMenu(LoginMenu* owner) : owner_(owner) {
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("chooseCharacter") : nullptr;
  for (int s = 0; s < 2; ++s)
    for (int j = 0; j < 5; ++j) {
      char name[32];
      // The first index is the sex, 0 for the woman sprites and 1 for the man sprites, and the
      // second is job - 1. OnDraw picks portraits by the same scheme.
      std::snprintf(name, sizeof name, s ? "DB_PBD_MAN%d.spr" : "DB_PBD_WOMAN%d.spr", j + 1);
      portraits_[s][j] = LoadSprite(name, false);
    }
  if (!form_) return;
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    Component* c = form_->ComponentAt(i);
    c->SetEventCallback(OnEvent, this);
    for (const char* part : {"cha", "choose", "country", "number"})
      if (RowOf(c->name, part)) c->SetDrawCallback(OnDraw, this);
    // Portraits and transfer marks start hidden; FillRows shows them once there are characters for
    // the rows.
    if (RowOf(c->name, "cha") || RowOf(c->name, "zhuanyi")) c->SetVisible(false);
  }
  // These three make up the question before creating a character, which CheckCreation brings up.
  for (const char* n : {"shengming", "yes", "no"})
    if (Component* c = form_->GetComponent(n)) c->SetVisible(false);
}

CharInfoMenu::~CharInfoMenu() {
  MsgBox::Destroy(msgBox_);
  MsgBox::Destroy(lostBox_);
  InputDialog::Destroy(inputBox_);
  if (form_) {
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      Component* c = form_->ComponentAt(i);
      // The form outlives this menu, so callbacks pointing here must be removed. Those registered
      // with another user pointer are left alone.
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
      if (RowOf(c->name, "cha")) ShowSprite(c, portraits_, nullptr);
    }
    form_->Close(true);
  }
  // Last: the rows have let go of them.
  for (auto& row : portraits_)
    for (Sprite*& s : row) FreeSprite(s), s = nullptr;
  // The flags are drawn directly and never handed to a component, so they can be freed without the
  // release step the portraits need.
  for (Sprite*& s : countryFlags_) FreeSprite(s), s = nullptr;
}

void CharInfoMenu::ShowMessage(const char* title, const char* text) {
  MsgBox::Destroy(msgBox_);
  msgBox_ = MsgBox::Create(title, text, 1, 0);
}

void CharInfoMenu::Show(bool on) {
  // Set even when the form is missing, so the flag tells what was asked for and not what is
  // visible.
  shown_ = on;
  if (!form_) return;
  if (!on) {
    form_->Close(true);
    return;
  }
  SetLoginWindowTitle(true);
  form_->Open(true);
  if (Component* name = form_->GetComponent("name")) name->SetCaption(g_character ? g_character->name : "", -1);
  FillRows();
  // The chosen character plays its animation again.
  if (selection_ >= 0 && selection_ < g_charCount)
    owner_->ShowCharacterAnimation(g_charList[selection_].job, g_charList[selection_].sex);
}

// Blanks the four rows before filling them, so that rows beyond the end of the list don't keep the
// text of an earlier page or a removed character.
void CharInfoMenu::FillRows() {
  if (!form_) return;
  for (int row = 1; row <= 4; ++row) {
    char n[16];
    for (const char* part : {"lvl", "name", "country"}) {
      std::snprintf(n, sizeof n, "%s%d", part, row);
      if (Component* c = form_->GetComponent(n)) c->SetCaption("", -1);
    }
    std::snprintf(n, sizeof n, "zhuanyi%d", row);
    if (Component* c = form_->GetComponent(n)) c->SetVisible(false);
    // page_ is the list index shown in the first row: with page_ 2, row 3 shows index 4.
    int index = page_ + row - 1;
    if (index >= g_charCount) continue;
    const CharListEntry& e = g_charList[index];
    std::snprintf(n, sizeof n, "lvl%d", row);
    if (Component* c = form_->GetComponent(n)) c->SetCaptionF(-1, "%d %s", e.level, kJobNames[e.job < 6 ? e.job : 0]);
    std::snprintf(n, sizeof n, "name%d", row);
    if (Component* c = form_->GetComponent(n)) c->SetCaption(e.name, -1);
    std::snprintf(n, sizeof n, "cha%d", row);
    if (Component* c = form_->GetComponent(n)) c->SetVisible(true);
    std::snprintf(n, sizeof n, "zhuanyi%d", row);
    if (Component* c = form_->GetComponent(n)) c->SetVisible(e.transferPending != 0);
  }
}

void CharInfoMenu::Select(int index) {
  // An index outside the list leaves the previous selection in place.
  if (index < 0 || index >= g_charCount) return;
  selection_ = index;
  owner_->ShowCharacterAnimation(g_charList[index].job, g_charList[index].sex);
}

// Asks about the country of a character that has none yet. The id sits in bytes 4 to 7 and the
// rest stays zero.
void CharInfoMenu::SendCountryRequest(uint32_t characterId) {
  uint8_t body[10] = {};
  PutU32(body + 4, characterId);
  Send(158, body, sizeof body);
}

// frame tells a click on the row's frame ("choose") from one on its portrait ("cha"). Both allow
// 500 ms for a double click: after a click at 1000 ms, one at 1400 acts and one at 1600 starts a
// new pair.
void CharInfoMenu::ClickRow(int row, bool frame) {
  int index = page_ + row - 1;
  uint32_t now = plat::TimeGetTime();
  if (!frame) {
    if (index < g_charCount) Select(index);
    if (g_doubleClickDeadline != 0 && now < g_doubleClickDeadline) {
      EnterGame(false);
      // Cleared after acting, so a third quick click starts a new pair instead of entering again.
      g_doubleClickDeadline = 0;
    } else {
      g_doubleClickDeadline = now + 500;
    }
    return;
  }
  if (index >= g_charCount) return;
  // On the frame, moving to another row selects it and restarts the time, so quick clicks on two
  // different rows don't count as a double click.
  if (index != selection_) {
    Select(index);
    g_doubleClickDeadline = now + 500;
  } else if (g_doubleClickDeadline != 0 && now < g_doubleClickDeadline) {
    if (g_charList[index].country != 0) {
      EnterGame(false);
    } else {
      SendCountryRequest(g_charList[index].id);
    }
    g_doubleClickDeadline = 0;
  } else {
    g_doubleClickDeadline = now + 500;
  }
}

// With no characters, creation goes straight to the question. With one, that character must have
// reached level 20 (19 is refused), and with two it is refused outright. The question's "yes" is
// handled in OnEvent.
void CharInfoMenu::CheckCreation() {
  auto confirm = [this](bool on) {
    for (const char* n : {"shengming", "yes", "no"})
      if (Component* c = form_->GetComponent(n)) c->SetVisible(on);
  };
  if (g_charCount >= 2) {
    ShowMessage("请注意", "您目前角色数量已经到达上限");
  } else if (g_charCount == 1) {
    if (g_charList[0].level > 19) {
      confirm(true);
    } else {
      ShowMessage("请注意", "至少要有一个角色达到20级才能新建角色");
    }
  } else {
    confirm(true);
  }
}

// Only checks the choice and opens the password dialog; Update reads the answer and sends the
// request.
void CharInfoMenu::Delete() {
  if (selection_ < 0 || selection_ >= g_charCount) {
    ShowMessage("提示", "请先选择删除角色");
  } else if (g_charList[selection_].transferPending) {
    ShowMessage("提示", "不可删除预备转移的角色");
  } else {
    char title[128];
    std::snprintf(title, sizeof title, "请输入仓库密码，原始密码为%s", SystemConfig::Instance()->warehouseDefaultPassword);
    InputDialog::Destroy(inputBox_);
    inputBox_ = InputDialog::Create(title, "", 3);
  }
}

void CharInfoMenu::OnDeleted() {
  ShowMessage("提示", "删除角色成功");
  // The id has to be read and sent before RemoveCharacter gets the index, while the list still
  // holds the deleted character at that place.
  if (selection_ >= 0 && selection_ < g_charCount) {
    uint8_t body[8];
    PutU32(body, owner_->accountId);
    PutU32(body + 4, g_charList[selection_].id);
    Send(49, body, sizeof body);
  }
  owner_->RemoveCharacter(selection_);
}

// Handles one window at a time: password dialog, then message, then lost connection. An open one
// returns early, so the connection is tested only when none of them is waiting.
void CharInfoMenu::Update() {
  if (inputBox_) {
    int result = inputBox_->GetResult();
    if (result == 1) {
      const char* text = inputBox_->GetText();
      // The selection is tested again because the list may have changed while the dialog was open.
      if (std::strlen(text) < 6 || !SafeLockPasswordRule(text) || selection_ < 0 || selection_ >= g_charCount) {
        ShowMessage("错误", "请输入正确的密码");
      } else {
        // The id takes bytes 0 to 3 and the password at most 15 bytes from byte 4, so byte 19
        // stays zero and ends the text.
        uint8_t body[20] = {};
        PutU32(body, g_charList[selection_].id);
        std::memcpy(body + 4, text, std::strlen(text) < 15 ? std::strlen(text) : 15);
        Send(7, body, sizeof body);
        std::memset(body, 0, sizeof body);
        owner_->ShowWaitBar(true);
      }
      InputDialog::Destroy(inputBox_);
      inputBox_ = nullptr;
    } else if (result == 0) {
      InputDialog::Destroy(inputBox_);
      inputBox_ = nullptr;
      Show(true);
    }
    return;
  }
  if (msgBox_) {
    if (msgBox_->GetResult() == 0) {
      MsgBox::Destroy(msgBox_);
      msgBox_ = nullptr;
    }
    return;
  }
  if (lostBox_) {
    if (lostBox_->GetResult() == 0) {
      LogNetStatus("shutdown reason: 在选择角色环节被断连并确认\n");
      if (g_tcpClient) g_tcpClient->shutdown();
      owner_->ShowLogin(false);
      if (form_) form_->Close(true);
      MsgBox::Destroy(lostBox_);
      lostBox_ = nullptr;
    }
    return;
  }
  // Packets still queued are left to be handled first; the loss is announced only once the queue
  // is empty.
  if (g_tcpClient && !g_tcpClient->isConnected() && g_tcpClient->getPacketCount() == 0) {
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
    lostBox_ = CreateLostConnectionBox();
  }
}

// Each check that fails ends the attempt with a message or, for a missing country, a request to
// the server. forced skips only the opening scene of a level 0 character, not the other checks.
void CharInfoMenu::EnterGame(bool forced) {
  if (selection_ < 0 || selection_ >= g_charCount) {
    ShowMessage("提示", "请先选择游戏角色");
    return;
  }
  const CharListEntry& e = g_charList[selection_];
  if (e.country == 0) {
    SendCountryRequest(e.id);
    return;
  }
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  if (area && area->cannotJoin) {
    ShowMessage("提示", area->cannotJoinText.c_str());
    return;
  }
  if (e.transferPending) {
    ShowMessage("提示", "该角色处于预备转移状态，不可使用");
    return;
  }
  if (e.level == 0 && !forced) {
    // A new character: the script's opening scene plays first and ends with
    // EnterGameFromCharSelect; without a handler it enters at once.
    if (!CScript::Instance()->OnFirstEnterGame()) EnterGame(true);
    // Either way the login screen's success animations and character go, and no background is shown.
    for (int i = kLoginCharacterStage; i < kLoginStageCount; ++i)
      if (CSprCartoonStage* stage = owner_->artStage(i)) stage->clear();
    owner_->SetBackground("null");
    return;
  }
  g_enteredCharIndex = selection_;
  // Account id, then character id; the ninth byte stays zero. The reconnector is given the same
  // pair.
  uint8_t body[9] = {};
  PutU32(body, owner_->accountId);
  PutU32(body + 4, e.id);
  Send(0, body, sizeof body);
  if (g_reconnector) g_reconnector->SetCharacter(owner_->accountId, e.id);
  // Seeds the player's own character from the list entry, so its basic data is there before
  // anything further arrives from the server.
  if (g_character) {
    g_character->id = e.id;
    g_character->id = static_cast<int>(e.id);
    g_character->sex = e.sex;
    g_character->level = e.level;
    g_character->country = e.country;
    g_character->job = e.job;
    g_character->expMax = e.expMax;
    g_character->charByte = e.charByte;
    // The precision limits the read to 15 characters, even if the entry's name has no terminator.
    std::snprintf(g_character->name, sizeof g_character->name, "%.15s", e.name);
    // Cooldowns of a character played earlier must not carry over to this one.
    std::memset(g_character->cooldowns, 0, sizeof g_character->cooldowns);
  }
  if (form_) form_->Close(true);
  shown_ = 0;
  owner_->queue()->Show();
}

// Sets up each row component from the current list just before it is drawn, so changes to the
// page, selection or list length show without refilling the form.
void CharInfoMenu::OnDraw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* self = static_cast<CharInfoMenu*>(user);
  int row = 0;
  const char* part = nullptr;
  for (const char* p : {"cha", "choose", "country", "number"})
    if ((row = RowOf(c->name, p))) {
      part = p;
      break;
    }
  if (!part) return;
  int index = self->page_ + row - 1;
  if (!std::strcmp(part, "number")) {
    // The row's position in the list counted from 1, set for empty rows too: page_ 2 and row 1
    // give 3.
    c->frameIndex = self->page_ + row;
    return;
  }
  if (index >= g_charCount) {
    // A row without a character lets go of its portrait and can't be clicked; it is enabled again
    // once the list reaches it.
    ShowSprite(c, self->portraits_, nullptr);
    c->SetEnable(false);
    return;
  }
  c->SetEnable(true);
  const CharListEntry& e = g_charList[index];
  if (!std::strcmp(part, "cha")) {
    // With nothing chosen yet, drawing the first filled portrait selects the first character.
    if (self->selection_ == -1) self->Select(0);
    // Job 0 borrows the portrait of job 1. Sex 1 with job 3 takes portraits_[1][2], loaded from
    // DB_PBD_MAN3.spr.
    int job = e.job == 0 ? 1 : e.job;
    if (job >= 1 && job <= 5) ShowSprite(c, self->portraits_, self->portraits_[e.sex ? 1 : 0][job - 1]);
  }
  if (!std::strcmp(part, "country")) {
    // The character's country flag, lit on the chosen row.
    if (e.country == 0 || e.country > 8) return;
    // Countries 1 to 8 map to slots 0 to 7. A flag is loaded when first needed and kept until the
    // menu is destroyed.
    Sprite*& flag = self->countryFlags_[e.country - 1];
    if (!flag) {
      char name[32];
      std::snprintf(name, sizeof name, "DB_PBD_COUNTRY%d.spr", e.country);
      flag = LoadSprite(name, false);
    }
    if (flag) DrawSpriteFrame(flag, index == self->selection_ ? 1 : 0, formX + c->x, formY + c->y, alpha, 0);
    return;
  }
  // Reached for both "cha" and "choose": frame 1 marks the chosen row.
  c->frameIndex = index == self->selection_ ? 1 : 0;
}

void CharInfoMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* self = static_cast<CharInfoMenu*>(user);
  const char* n = e->component->name;
  InterfaceManager* ui = self->form_->manager;
  if (!std::strcmp(n, "exit")) {
    // The exit button works on press and release instead of click. The press captures the input
    // and locks the interface, so the release must undo both before the logo stage is requested.
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
      e->component->SetVisible(false);
      if (ui) ui->BeginCapture(self->form_, e->component), ui->Lock();
    } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
      e->component->SetVisible(true);
      if (ui) ui->EndCapture(), ui->Unlock();
      RequestStage(&g_logoStage, 2);
    }
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (int row = RowOf(n, "cha")) {
    self->ClickRow(row, false);
  } else if ((row = RowOf(n, "choose"))) {
    self->ClickRow(row, true);
  } else if (!std::strcmp(n, "start") || !std::strcmp(n, "show")) {
    self->EnterGame(false);
  } else if (!std::strcmp(n, "new")) {
    self->CheckCreation();
  } else if (!std::strcmp(n, "yes") || !std::strcmp(n, "no")) {
    // Either answer removes the question; only "yes" goes on to the creation.
    for (const char* c : {"shengming", "yes", "no"})
      if (Component* k = self->form_->GetComponent(c)) k->SetVisible(false);
    if (n[0] == 'y') self->owner_->ShowCreation();
  } else if (!std::strcmp(n, "del")) {
    self->Delete();
  } else if (!std::strcmp(n, "return")) {
    LogNetStatus("shutdown reason: 退出选择角色环节\n");
    if (g_tcpClient) g_tcpClient->shutdown();
    self->owner_->ShowLogin(false);
    self->form_->Close(true);
  } else if (!std::strcmp(n, "left")) {
    if (self->page_ > 0) --self->page_, self->FillRows();
  } else if (!std::strcmp(n, "right")) {
    // Scrolls by one row and stops when the last character is in the fourth row: with 6 characters
    // page_ ends at 2, since 2 + 4 is not below 6.
    if (self->page_ + 4 < g_charCount) ++self->page_, self->FillRows();
  }
}
