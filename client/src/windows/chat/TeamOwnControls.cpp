// The controls around the own portrait that the team window owns: the PK
// mode button and its chooser on "main1", the rage bar and stars, the
// hostility stars and revenge mode on "team", the conversion offer "liqi".
#include <cstdio>
#include <cstring>

#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

namespace {

// Both users of this limit measure from lastPkModeChange, which ChooserClick stamps: PkDraw
// disables the button and counts down, TogglePkChooser refuses to open. A stamp of 0 means no
// change has been made yet, so neither of them applies the limit then.
constexpr uint32_t kPkCooldownMs = 30000;
constexpr int kPkSound = 6;

MapObj_Player* OwnControlsHero() { return g_character ? g_character->hero : nullptr; }

// Modes without a case of their own, 4 among them, get the country picture.
const char* PkImage(int mode) {
  switch (mode) {
    case 2: return "BT_MODE_ALL.spr";
    case 3: return "BT_MODE_FAMILY.spr";
    case 5: return "BT_MODE_RED.spr";
    case 6: return "BT_MODE_CAMP.spr";
    default: return "BT_MODE_COUNTRY.spr";
  }
}

void SendBare(uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(64, sub, true, true);
}

// Five rage points become one hostility star.
void Convert() {
  // Conversion takes all points, not just five: with 7 points and 1 star the result is 0 points
  // and 2 stars. The counters change here at once, without waiting for an answer, and OnPacket
  // later overwrites the points.
  if (TeamMenu::ragePoints < 5 || TeamMenu::ghostCounter >= 3) return;
  TeamMenu::ragePoints = 0;
  SendBare(98);
  ++TeamMenu::ghostCounter;
}

void PkDraw(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  MapObj_Player* hero = OwnControlsHero();
  if (!hero) return;
  // The sprite is set only when the hero's mode differs from the one last drawn, not on every
  // frame.
  if (hero->m_fightMode != t->drawnPkMode) {
    t->drawnPkMode = hero->m_fightMode;
    c->SetSprite(PkImage(hero->m_fightMode));
  }
  // The unsigned subtraction still gives the right span when the millisecond clock wraps past its
  // 32-bit end.
  uint32_t elapsed = plat::TimeGetTime() - TeamMenu::lastPkModeChange;
  if (TeamMenu::lastPkModeChange && elapsed < kPkCooldownMs) {
    DrawSelectFrame(fx + c->x, fy + c->y, 7, 255);
    c->SetEnable(false);
    // Whole seconds left: 12500 ms elapsed gives 30 - 12 = 18, and the last value shown is 1. The
    // test above keeps elapsed under 30000, so the unsigned result can't drop below zero.
    if (g_smallFont) DrawText(g_smallFont, fx + c->x + 10, fy + c->y + 10, 40, "%d", 30 - elapsed / 1000);
  } else {
    c->SetEnable(true);
  }
}

void PkClick(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  MapObj_Player* hero = OwnControlsHero();
  // In modes 5 and 6 the click only makes its sound and the chooser stays as it is.
  if (hero && hero->m_fightMode < 5) TeamMenu::TogglePkChooser();
  hud::PlaySound(hud::kClickSound);
}

void ChooserClick(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  MapObj_Player* hero = OwnControlsHero();
  if (!g_character || !hero || g_character->mapIndex == 205) return;
  TeamMenu::lastPkModeChange = plat::TimeGetTime();
  int n = 0;
  std::sscanf(e->component->name, "btn%d", &n);
  // The number in the button's name sets the byte sent below: btn3 gives mode 1 and sends 2, btn4
  // sends 3, btn5 sends 4.
  int mode = n - 2;
  if (hero->m_state != 3) {
    hud::PlaySound(kPkSound);
    uint8_t b = static_cast<uint8_t>(mode + 1);
    hud::Send(65, 10, &b, 1);
    if (hero->m_state == 4) g_character->SendHeroAction(4, -1, 0);
  }
  HelpSetting::MarkShown(1);
  // This closes the chooser although the cooldown has just started, because TogglePkChooser checks
  // the time only when opening.
  TeamMenu::TogglePkChooser();
}

// The rage bar's and the stars' tooltip.
bool RageTip(Component*, int x, int y, int, void*) {
  char text[160];
  std::snprintf(text, sizeof text, "          -怒气系统-\n当前怒气点数:%u\n(施放\"怒气\"技能需要一定数量的\"怒气点\")",
                TeamMenu::ragePoints);
  ShowItemTip(x, y, text, 0, true);
  return true;
}

void RageStarDraw(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  // The alpha belongs to the menu, not to one star, so each star drawn moves it a step. It runs
  // between 0 and 250 in steps of 25, ten steps each way, and the clamps turn it round at both
  // ends.
  t->starAlpha += t->starStep;
  if (t->starAlpha >= 250) t->starAlpha = 250, t->starStep = -25;
  if (t->starAlpha <= 0) t->starAlpha = 0, t->starStep = 25;
  if (t->rageStarSprite && t->rageStarSprite->frameCount > 0)
    DrawSpriteFrameAdditive(t->rageStarSprite, 0, fx + c->x, fy + c->y, t->starAlpha, 0);
}

void HostilityDraw(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  int n = 0;
  if (!c->name || std::sscanf(c->name, "lgxing%d", &n) != 1) return;
  // Names count from 1, so with ghostCounter at 2 the stars lgxing1 and lgxing2 are drawn and
  // lgxing3 is not.
  if (n - 1 < TeamMenu::ghostCounter && t->starSprite && t->starSprite->frameCount > 0)
    DrawSpriteFrame(t->starSprite, 0, fx + c->x, fy + c->y, 256, 0);
}

void HostilityClick(ComponentEvent* e, void*) {
  // A press on one of the three stars converts without the question box; Convert itself checks
  // points and star limit.
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) Convert();
}

void RevengeDraw(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  // ghostFlag doubles as the frame number, 0 for off and 1 for on, hence the check against the
  // frame count.
  if (t->buttonSprite && TeamMenu::ghostFlag < t->buttonSprite->frameCount)
    DrawSpriteFrame(t->buttonSprite, TeamMenu::ghostFlag, fx + c->x, fy + c->y, 256, 0);
}

void RevengeClick(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN) return;
  if (TeamMenu::ghostFlag == 1) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "已开启");
  } else if (TeamMenu::ghostCounter != 0) {
    // Turning the mode on needs at least one star. The flag is set right after sending, so a
    // second press gets only the "already on" message.
    SendBare(99);
    TeamMenu::ghostFlag = 1;
    ChatSystem::ShowSystemMessage("%s", 4, 0, "开启复仇模式");
  } else {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "没有戾气");
  }
}

void LiqiClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* t = static_cast<TeamMenu*>(user);
  // An older box goes first, so the menu holds at most one. The answer is not handled here:
  // UpdateOwnControls polls the box for it.
  MsgBox::Destroy(t->conversionBox);
  t->conversionBox = MsgBox::Create("系统提示", "你的怒气已积满5星，可以转化为1颗戾气星（延长厉鬼状态持续时间）。是否转化？", 2, 0);
  e->component->SetVisible(false);
}

void LiqiDraw(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  Sprite* s = c->sprite;
  if (!s || s->frameCount <= 0) return;
  // The picture moves on with every sixth draw. The modulo on the next line keeps the stored frame
  // in range if the component has since been given a sprite with fewer frames.
  if (++t->liqiDraws >= 6) t->liqiDraws = 0, t->liqiFrame = (t->liqiFrame + 1) % s->frameCount;
  DrawSpriteFrame(s, t->liqiFrame % s->frameCount, fx + c->x, fy + c->y, 256, 0);
}

// The experience bonus: the level gap to the server's highest level, as levels and as percent.
bool ExpTip(Component*, int x, int y, int, void*) {
  if (!g_character) return false;
  const int gap = g_character->expIconFlag;
  char text[160];
  std::snprintf(text, sizeof text, "您的等级与本服务器最高等级相差%d级，打怪将获得%d%%经验加成。", gap, gap);
  ShowItemTip(x, y, text, 0, true);
  return true;
}

// A missing form or component is skipped silently, and a null callback leaves that kind of
// callback untouched.
void Hook(Form* f, const char* name, ComponentEventFn ev, ComponentDrawFn draw, TeamMenu* t) {
  Component* c = f ? f->GetComponent(name) : nullptr;
  if (!c) return;
  if (ev) c->SetEventCallback(ev, t);
  if (draw) c->SetDrawCallback(draw, t);
}

}  // namespace

void BindOwnControls(TeamMenu* t) {
  Form* m1 = t->main1;
  Hook(m1, "pkmode", PkClick, PkDraw, t);
  for (const char* n : {"btn3", "btn4", "btn5"}) Hook(m1, n, ChooserClick, nullptr, t);
  // The chooser must start hidden, since TogglePkChooser takes the visibility of "db1" as its open
  // or closed state.
  for (const char* n : {"db1", "btn3", "btn4", "btn5", "liqi"}) hud::SetVisible(m1, n, false);
  Hook(m1, "liqi", LiqiClick, LiqiDraw, t);
  Form* f = t->form;
  if (f) {
    t->rageBarControl = CreateProgressBar(f, "sptiao", MakeColor(255, 255, 0), false);
    // The bar gets the addresses of two fields of the menu, so the menu has to outlive it.
    // FreeOwnControls releases the bar.
    if (t->rageBarControl) t->rageBarControl->Bind(&t->rageMax, &t->rageValue), t->rageBarControl->text = 0;
    if (Component* c = f->GetComponent("sptiao")) c->SetTipCallback(RageTip, t);
    for (int i = 1; i <= 5; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "spxing%d", i);
      Hook(f, n, nullptr, RageStarDraw, t);
      if (Component* c = f->GetComponent(n)) c->SetTipCallback(RageTip, t);
      hud::SetVisible(f, n, false);
    }
    for (int i = 1; i <= 3; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "lgxing%d", i);
      Hook(f, n, HostilityClick, HostilityDraw, t);
    }
    Hook(f, "ligui", RevengeClick, RevengeDraw, t);
    if (Component* c = f->GetComponent("icoexp")) c->SetTipCallback(ExpTip, t), c->SetVisible(false);
  }
  t->buttonSprite = LoadSprite("BT_LIGUI.spr", false);
  t->starSprite = LoadSprite("BOX_LIGUI_XING.spr", false);
  t->rageStarSprite = LoadSprite("BOX_SP_XING.spr", false);
}

void FreeOwnControls(TeamMenu* t) {
  if (t->rageBarControl) t->rageBarControl->Free();
  // The pointers are cleared because the draw callbacks and UpdateOwnControls test them for null
  // before use.
  t->rageBarControl = nullptr;
  MsgBox::Destroy(t->conversionBox);
  t->conversionBox = nullptr;
  for (Sprite** s : {&t->buttonSprite, &t->starSprite, &t->rageStarSprite}) FreeSprite(*s), *s = nullptr;
}

void UpdateOwnControls(TeamMenu* t) {
  // A negative bar value becomes 0 first; cast directly, -1 would turn into 4294967295.
  t->rageValue = static_cast<uint32_t>(TeamMenu::rageBar < 0 ? 0 : TeamMenu::rageBar);
  // The experience bonus icon follows the character's level-gap byte (64/145).
  hud::SetVisible(t->form, "icoexp", g_character && g_character->expIconFlag);
  for (int i = 1; i <= 5; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "spxing%d", i);
    // With 3 points spxing1 to spxing3 show; with 7 all five do.
    hud::SetVisible(t->form, n, static_cast<uint32_t>(i) <= TeamMenu::ragePoints);
  }
  if (!t->conversionBox) return;
  int r = t->conversionBox->GetResult();
  // -1 means no answer yet, so the box stays for the next call. 0 accepts, other results only
  // close it, and clearing the pointer makes sure an answer is acted on once.
  if (r == -1) return;
  if (r == 0) Convert();
  MsgBox::Destroy(t->conversionBox);
  t->conversionBox = nullptr;
}

bool TeamMenu::OnPacket(const uint8_t* payload, size_t size) {
  // The payload is two 32-bit values, points and then bar. A shorter one is rejected before either
  // changes, and bytes after the eighth are ignored.
  if (!payload || size < 8) return false;
  ragePoints = GetU32(payload);
  rageBar = static_cast<int32_t>(GetU32(payload + 4));
  return true;
}

void TeamMenu::OfferConversion() {
  TeamMenu* t = Instance();
  if (!t || ragePoints <= 4) return;
  // The sound marks only the change from hidden to shown, so repeated offers stay quiet.
  if (!hud::IsVisible(t->main1, "liqi")) hud::PlaySound(hud::kClickSound);
  hud::SetVisible(t->main1, "liqi", true);
}

void TeamMenu::TogglePkChooser() {
  TeamMenu* t = Instance();
  Form* m1 = t ? t->main1 : nullptr;
  bool opening = !hud::IsVisible(m1, "db1");
  uint32_t now = plat::TimeGetTime();
  // Only opening is refused during the cooldown; an open chooser can be closed at once.
  if (opening && lastPkModeChange != 0 && now - lastPkModeChange <= kPkCooldownMs) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "更改模式过于频繁");
    return;
  }
  for (const char* n : {"db1", "btn3", "btn5"}) hud::SetVisible(m1, n, opening);
  // btn4 appears only for a character with a family; closing hides it in either case.
  hud::SetVisible(m1, "btn4", opening && g_character && g_character->family);
}
