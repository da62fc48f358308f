// The character creation ("playerbuild"): country, job and sex, the name
// rules, and the request 64/2. The login screen handles the replies.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/ItemConfig.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {

// The number after a component name's prefix (1..max), 0 when it is not one.
int NumberOf(const char* name, const char* prefix, int max) {
  size_t n = std::strlen(prefix);
  // Only one digit is accepted, and the terminator has to follow it: "job3" with max 5 gives 3,
  // "job10" and "job7" give 0. The prefix is compared from the start of the name, so "woman2" does
  // not pass for "man".
  if (std::strncmp(name, prefix, n) != 0 || name[n] < '1' || name[n] > '9' || name[n + 1]) return 0;
  int v = name[n] - '0';
  return v <= max ? v : 0;
}

}  // namespace

// Only the top of the range is moved: 255 and above become 256, while 254 and below pass
// unchanged.
int SpriteAlpha(int alpha) { return alpha >= 255 ? 256 : alpha; }

void PlayUiSound(int slot) {
  if (slot >= 0 && slot < kSoundListSlots && g_soundList[slot])
    SoundManager::GetInstance()->PlaySound(g_soundList[slot], 255, 0, 0, 0);
}

// A country may be chosen unless the server's flags say otherwise.
bool CountryAllowed(int country) {
  CountryFlags* flags = CountryFlags::Instance();
  return !flags || flags->Get(country) != 0;
}

// Deals the allowed buttons at random onto the first home slots, as many slots as there are
// allowed buttons, so no gap is left between them. With countries 2 and 4 allowed, slots 0 and 1
// are used: if country 2 draws slot 1, country 4 gets slot 0, and 4 is returned when slot 0 lies
// further left. The result is a country number from 1, or 0 when there is no allowed button. Since
// home is never changed, it can be called again for a new order.
int PlaceCountryButtons(Component* const buttons[4], const int home[4][2]) {
  int free[4][2];
  std::memcpy(free, home, sizeof free);
  int left = 0;
  for (int i = 0; i < 4; ++i) {
    if (!buttons[i]) continue;
    // Each button goes back to its own slot first, so a country that is now refused does not keep
    // a place from an earlier shuffle.
    buttons[i]->x = home[i][0], buttons[i]->y = home[i][1];
    bool allowed = CountryAllowed(i + 1);
    buttons[i]->SetVisible(allowed);
    if (allowed) ++left;
  }
  std::srand(plat::TimeGetTime());
  int preselected = 0, bestX = 0xFFFFFF;
  for (int i = 0; i < 4 && left > 0; ++i) {
    if (!buttons[i] || !CountryAllowed(i + 1)) continue;
    int r = std::rand() % left;
    buttons[i]->x = free[r][0], buttons[i]->y = free[r][1];
    // Closes the gap so that the unused slots stay at the front of the array. With left 4 and r 1,
    // slots 2 and 3 move to 1 and 2; when the last slot is drawn, zero bytes are moved.
    std::memmove(&free[r], &free[r + 1], sizeof free[0] * static_cast<size_t>(left - r - 1));
    --left;
    if (buttons[i]->x < bestX) preselected = i + 1, bestX = buttons[i]->x;
  }
  return preselected;
}

// A byte from 0x81 to 0xFE followed by a nonzero byte is skipped as one two-byte character;
// everything else has to be an ASCII letter or digit. A lead byte at the very end has no partner,
// falls through to the ASCII test and fails. An empty text passes, so the length has to be checked
// separately.
bool IsNameCharsOnly(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    if (*p >= 0x81 && *p <= 0xFE && p[1]) {
      p += 2;
      continue;
    }
    if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return false;
    ++p;
  }
  return true;
}

void WipeEdit(Component* edit) {
  if (!edit) return;
  for (char* buffer : {edit->caption, edit->editBuffer})
    if (buffer) {
      // Writing through volatile keeps the compiler from dropping the stores as dead. The full
      // kEditBufferSize is cleared, not just the text up to its terminator, so remains of a longer
      // earlier entry go too.
      volatile char* v = buffer;
      for (int i = 0; i < kEditBufferSize; ++i) v[i] = 0;
    }
}

CreateCharMenu::CreateCharMenu(LoginMenu* owner) : owner_(owner) {
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("playerbuild") : nullptr;
  for (int j = 0; j < 5; ++j) {
    char name[32];
    std::snprintf(name, sizeof name, "DB_PBD2_MAN%d.spr", j + 1);
    // The sprites are loaded before the form is checked, so they exist even without a form, and
    // the destructor frees them outside its form branch.
    men_[j] = LoadSprite(name, false);
    std::snprintf(name, sizeof name, "DB_PBD2_WOMAN%d.spr", j + 1);
    women_[j] = LoadSprite(name, false);
    std::snprintf(name, sizeof name, "DB_PBD_JOBTIP%d.spr", j + 1);
    tips_[j] = LoadSprite(name, false);
  }
  if (!form_) return;
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    Component* c = form_->ComponentAt(i);
    const char* n = c->name;
    if (int k = NumberOf(n, "country", 4)) {
      countries_[k - 1] = c;
      home_[k - 1][0] = c->x, home_[k - 1][1] = c->y;
    }
    if (NumberOf(n, "country", 4) || NumberOf(n, "job", 5) || NumberOf(n, "man", 5) || NumberOf(n, "woman", 5) ||
        !std::strcmp(n, "exit") || !std::strcmp(n, "build"))
      c->SetEventCallback(OnEvent, this);
    if (NumberOf(n, "country", 4) || NumberOf(n, "job", 5) || NumberOf(n, "man", 5) || NumberOf(n, "woman", 5) ||
        !std::strcmp(n, "bigshow"))
      c->SetDrawCallback(OnDraw, this);
  }
}

// Undoes what the constructor and the shuffles did to the shared form: positions and visibility
// return to their initial state, and only callbacks that still point to this object are cleared.
CreateCharMenu::~CreateCharMenu() {
  if (form_) {
    for (int k = 0; k < 4; ++k)
      if (countries_[k]) {
        countries_[k]->x = home_[k][0], countries_[k]->y = home_[k][1];
        countries_[k]->SetVisible(true);
      }
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      Component* c = form_->ComponentAt(i);
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
    }
    form_->Close(true);
  }
  for (int j = 0; j < 5; ++j) FreeSprite(men_[j]), FreeSprite(women_[j]), FreeSprite(tips_[j]);
}

bool CreateCharMenu::shown() const { return form_ && form_->open; }

void CreateCharMenu::Show(bool on) {
  if (!form_) return;
  if (!on) {
    form_->Close(true);
    return;
  }
  // Each opening shuffles again and replaces the earlier country choice with the leftmost one.
  // Job, sex and portrait are kept, so the animation is asked for again with the old values.
  country_ = static_cast<uint8_t>(PlaceCountryButtons(countries_, home_));
  form_->Open(true);
  owner_->ShowCharacterAnimation(job_, sex_);
}

void CreateCharMenu::ChooseJob(int job, int sex) {
  if (job_ == job && sex_ == sex) return;
  job_ = static_cast<uint8_t>(job);
  sex_ = static_cast<uint8_t>(sex);
  // Portraits are numbered 1 to 5 for men and 6 to 10 for women: job 3 gives 3 with sex 1 and 8
  // with sex 0. OnDraw uses the same offset of 5 to find the highlighted picture.
  portrait_ = static_cast<uint8_t>(sex ? job : job + 5);
  owner_->ShowCharacterAnimation(job, sex);
}

bool CreateCharMenu::Refuse(const char* text, bool focus) {
  owner_->ShowMessage("错误", text);
  if (focus && form_ && form_->manager) form_->manager->SetFocus(form_->GetComponent("name"));
  return false;
}

// The checks run in a fixed order and the first one that fails shows its message and ends the
// attempt, so nothing is sent until all have passed. Without an edit field the name is empty and
// is refused by the length check at the latest.
void CreateCharMenu::SendCreate() {
  Component* edit = form_ ? form_->GetComponent("name") : nullptr;
  const char* name = edit ? edit->Caption() : "";
  size_t length = std::strlen(name);
  if (name[0] >= '0' && name[0] <= '9') {
    Refuse("角色名首位不能为数字，请重新设定你的角色名。", true);
    return;
  }
  if (!IsNameCharsOnly(name)) {
    Refuse("角色名不能含有特殊符号，请重新设定你的角色名。", true);
    return;
  }
  char* stripped = StripSpaces(name);
  // A copy without spaces that is shorter than the name shows that it held some; a null copy is
  // refused as well. The copy belongs to this method and is freed before the message appears.
  bool blanks = !stripped || std::strlen(stripped) != length;
  MemFree(stripped);
  if (blanks) {
    Refuse("角色名不能有空白符号，请重新设定你的角色名。", true);
    return;
  }
  char* masked = ForbidBase::Mask(g_forbidName, name);
  // The masking works on a copy, so any difference from the typed name means that a forbidden word
  // was found.
  bool forbidden = !masked || std::strcmp(masked, name) != 0;
  MemFree(masked);
  if (forbidden) {
    Refuse("角色名不能为脏话或官方用语，请重新设定你的角色名。", true);
    return;
  }
  // The length counts bytes, so a name of two-byte characters may have 2 to 7 of them. The upper
  // limit also protects the frame: the name field is body bytes 4 to 19, and 15 bytes leave at
  // least one zero behind the name.
  if (length < 4 || length > 15) {
    Refuse("角色名的长度必须在4-15之间，请重新设定你的角色名。", true);
    return;
  }
  if (!portrait_) {
    Refuse("请选择人物头像!", false);
    return;
  }
  if (!country_) {
    Refuse("请选择国家!", false);
    return;
  }
  if (!g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 24, 64, 2);
  uint8_t* body = FrameBody(frame);
  PutU32(body, owner_->accountId);
  std::memcpy(body + 4, name, length);
  // The four single bytes fill 20 to 23, directly behind the name field, and complete the 24 bytes
  // given in the header.
  body[20] = sex_, body[21] = country_, body[22] = portrait_, body[23] = job_;
  g_tcpClient->sendPacket(frame, true, true);
}

void CreateCharMenu::OnEvent(ComponentEvent* e, void* user) {
  auto* self = static_cast<CreateCharMenu*>(user);
  const char* n = e->component->name;
  if (int k = NumberOf(n, "man", 5)) {
    // The portraits react to the button going down, so they are handled before the click filter
    // below; their other events end here without effect.
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) self->ChooseJob(k, 1);
    return;
  }
  if (int k = NumberOf(n, "woman", 5)) {
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) self->ChooseJob(k, 0);
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (int k = NumberOf(n, "country", 4)) {
    self->country_ = static_cast<uint8_t>(k);
    PlayUiSound(kUiClickSound);
  } else if ((k = NumberOf(n, "job", 5))) {
    // A job button selects the male figure of that job; the female one is reached through her
    // portrait.
    self->ChooseJob(k, 1);
  } else if (!std::strcmp(n, "build")) {
    self->SendCreate();
  } else if (!std::strcmp(n, "exit")) {
    // State 2 returns to the character selection on the same connection. In other states the
    // connection is shut down and the login shown. The form closes either way.
    if (self->owner_->loginState == 2) {
      self->owner_->ShowCharacterSelection();
    } else {
      LogNetStatus("shutdown reason: 退出创建角色环节\n");
      if (g_tcpClient) g_tcpClient->shutdown();
      self->owner_->ShowLogin(false);
    }
    if (self->form_) self->form_->Close(true);
  }
}

void CreateCharMenu::OnDraw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* self = static_cast<CreateCharMenu*>(user);
  const char* n = c->name;
  if (int k = NumberOf(n, "country", 4)) {
    c->frameIndex = k == self->country_ ? 1 : 0;
  } else if ((k = NumberOf(n, "job", 5))) {
    c->frameIndex = k == self->job_ ? 1 : 0;
  } else if ((k = NumberOf(n, "man", 5))) {
    Sprite* s = self->men_[k - 1];
    // The second frame is the highlighted picture, so a sprite with fewer than two frames is not
    // drawn at all.
    if (s && s->frameCount > 1) DrawSpriteFrame(s, self->portrait_ == k ? 1 : 0, formX + c->x, formY + c->y, SpriteAlpha(alpha), 0);
  } else if ((k = NumberOf(n, "woman", 5))) {
    Sprite* s = self->women_[k - 1];
    if (s && s->frameCount > 1)
      DrawSpriteFrame(s, self->portrait_ == k + 5 ? 1 : 0, formX + c->x, formY + c->y, SpriteAlpha(alpha), 0);
  } else if (!std::strcmp(n, "bigshow") && self->job_ >= 1 && self->job_ <= 5) {
    if (Sprite* s = self->tips_[self->job_ - 1]) DrawSpriteFrame(s, 0, formX + c->x, formY + c->y, SpriteAlpha(alpha), 0);
  }
}
