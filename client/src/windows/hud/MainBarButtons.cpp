// The main bar's buttons and indicators: the eleven tip buttons, the make
// and social buttons, the attribute-point indicator, the goods and notes
// buttons, the reward countdown, the notice icons (friend, advert, pet
// advert, group chat), the stall and decree buttons, the vital texts and
// the friend application.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/src/player/Character.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/player/TakeGoodsMenu.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"
#include "client/src/ui/interface.h"
#include "client/src/net/GameMenu.h"
#include "client/src/windows/activities/ActivityWindows.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatGroups.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/forge/FabaoMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/HudTipButton.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SysxiaoxiMenu.h"
#include "client/src/windows/npc/NpcWindows.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/windows/social/SocialWindows.h"
#include "platform/sys/clock.h"

namespace {

constexpr int kNoticeSound = 59;
constexpr int kFriendSound = 56;
// Milliseconds between two applications, that is one minute; used by SendApplication.
constexpr uint32_t kApplicationPauseMs = 60000;

bool Is(ComponentEvent* e, uint8_t type) { return e && e->type == type; }

// A sprite drawn frame by frame over a component, one frame every sixth
// draw; the counters live as long as the process.
struct Overlay {
  const char* file;
  SpriteHandle* handle = nullptr;
  int frame = 0, sub = 0;
  // The sprite handle is made on the first draw, not when the global overlays are constructed. The
  // animation counts draws, not time, so its speed follows the frame rate: a sprite of 4 frames
  // repeats after 24 draws. An invisible component returns before the counters move, so the
  // animation resumes where it stopped.
  void Draw(Component* c, int formX, int formY) {
    if (!handle) handle = new SpriteHandle(file, false);  // kept to the end of the run
    const Sprite* s = handle->Get() ? handle->Get()->GetSprite() : nullptr;
    if (!s || s->frameCount <= 0 || !c->visible) return;
    if (frame >= s->frameCount) frame = 0;
    DrawSpriteFrame(s, frame, formX + c->x, formY + c->y, 256, 0);
    if (++sub >= 6) {
      sub = 0;
      frame = (frame + 1) % s->frameCount;
    }
  }
};
Overlay g_friendOverlay{"BT3_HAOYOU.spr"};
Overlay g_advertOverlay{"bt2_guanggao.spr"};
Overlay g_petAdvertOverlay{"BT_CW_ZHUANGBEI.spr"};
Overlay g_groupOverlay{"BT_QUNLIAOTISHI.spr"};
Overlay g_decreeOverlay{"BT_TISHI.spr"};

// The "add"-drawn goods picture: one frame every fourth draw.
struct GoodsPicture {
  int frame = 0, sub = 0;
  // With advance false the current frame is still drawn but the animation stands still; DrawNotes
  // uses this while there are no notes.
  void Draw(const Sprite* s, Component* c, int formX, int formY, bool advance) {
    if (!s || s->frameCount <= 0) return;
    if (frame >= s->frameCount) frame = 0;
    DrawSpriteFrameAdditive(s, frame, formX + c->x, formY + c->y, 256, 0);
    if (advance && ++sub >= 4) {
      sub = 0;
      frame = (frame + 1) % s->frameCount;
    }
  }
};
GoodsPicture g_goodsPicture, g_notesPicture;
// The stall icon's pulse runs 0, 25, up to 250 and back to 0, a cycle of 20 draws; DrawStallShown
// turns the step's sign at both ends.
int g_stallPulse = 0, g_stallStep = 25;

Form* Main1() { return g_mainMenu ? g_mainMenu->main1 : nullptr; }

// --- the tip buttons

void OnPetButton(ComponentEvent* e, HudTipButton*) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK)) SlaveTabs::ShowPage(-1);
}
void OnMakeButton(ComponentEvent* e, HudTipButton*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_LEFT_UP)) return;
  // With makeState set, the button only sends a message and opens nothing. Otherwise it asks for
  // category 2, the same one the "cailiao" button asks for.
  if (g_character && g_character->makeState) {
    hud::Send(80, 4, nullptr, 0);
    return;
  }
  MainMenu::RequestMakeWindow(2);
  hud::PlaySound(hud::kClickSound);
}
void OnRelationsButton(ComponentEvent* e, HudTipButton*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  hud::PlaySound(hud::kClickSound);
  MainMenu::ShowRelationPage(-1);
}
void ToggleGameMenu() { GameMenu::Toggle(); }

// One row for each tip button. The toggle is handed to HudTipButton::Create and the action is
// stored on the button afterwards; rows that need the event itself, to pick a certain event type,
// use the action.
struct TipButtonSpec {
  const char* component;
  const char* sprite;
  void (*toggle)();
  HudTipButton::Action action;
};
// The row number is also the index into tipButtons, so the two must stay in step. The quest button
// is found by its toggle function, so rows may be reordered, but that function must stay in
// exactly one row.
const TipButtonSpec kTipButtonSpecs[MainMenu::kTipButtons] = {
    {"static", "bt_ren2wu.spr", &InformationMenu::Toggle, nullptr},
    {"bag", "BT_BAOGUO.spr", &BagMenu::ToggleMain, nullptr},
    {"skill", "BT_SKILL.spr", &SkillsMenu::Toggle, nullptr},
    {"mission", "BT_REN4WU.spr", &NewQuestListMenu::Toggle, nullptr},
    {"cw", "bt_cw.spr", nullptr, &OnPetButton},
    {"make", "BT_MAIN1_MAKE.spr", nullptr, &OnMakeButton},
    {"bang", "BT_BANGHUI.spr", nullptr, &OnRelationsButton},
    {"Shice", "BT_SHICE.spr", nullptr, nullptr},
    {"system", "BT_SYSTEM.spr", &ToggleGameMenu, nullptr},
    {"help", "BT_HELP.spr", &ReadmeMenu::Toggle, nullptr},
    {"fabao", "BT_FABAO.spr", &FabaoMenu::Toggle, nullptr},
};

// --- the notice icons

void OnFriendNotices(ComponentEvent* e, void*) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK) && g_character && g_character->friendNotices)
    g_character->friendNotices->Pump();
}

void DrawFriendIcon(Component* c, int fx, int fy, int, void*) { g_friendOverlay.Draw(c, fx, fy); }
void OnFriendIcon(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK) || !g_mainMenu) return;
  SysxiaoxiMenu* w = g_mainMenu->sysxiaoxiMenu;
  Form* f = hud::FindForm("sysxiaoxi");
  // The window is toggled only while it is shut, so a click on the icon does not toggle one that
  // is already open. The list is chosen only in that case too, which leaves the player's choice in
  // an open window alone. The icon goes out either way.
  if (w && f && !f->open) {
    w->Toggle();
    w->SelectList(3);
  }
  MainMenu::BlinkFriendIcon(false);
}

// The offline-experience window, shown with its counts brought up to date.
void OpenOfflineWindow() {
  if (g_mainMenu && g_mainMenu->lixianjingyanMenu) g_mainMenu->lixianjingyanMenu->Show();
}

void OnOfflineBar(ComponentEvent* e, void*) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK)) OpenOfflineWindow();
}

void DrawAdvertIcon(Component* c, int fx, int fy, int, void*) { g_advertOverlay.Draw(c, fx, fy); }
// The user pointer carries a plain number, not an address. The remainder turns it into a valid
// frame whatever the sprite's length: 12 with 5 frames shows frame 2.
void DrawMallAdvert(Component* c, int fx, int fy, int, void* user) {
  static SpriteHandle* adverts = new SpriteHandle("DB_GUANGGAO.spr", false);  // kept to the end of the run
  const Sprite* s = adverts->Get() ? adverts->Get()->GetSprite() : nullptr;
  int frame = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (s && s->frameCount > 0) DrawSpriteFrame(s, frame % s->frameCount, fx + c->x, fy + c->y, 256, 0);
}
// The user pointer must be the form to close, as the two binding places in the advert code pass
// it.
void CloseOwnForm(ComponentEvent* e, void* user) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK)) static_cast<Form*>(user)->Close(true);
}
// The callbacks are bound again at each opening because the random number is stored as the draw
// callback's user value. The advert therefore stays the same while the form is open and may change
// at the next opening.
void OpenMallAdvert() {
  Form* f = hud::FindForm("shangchengguanggao");
  if (!f) return;
  if (Component* c = f->GetComponent("guanggao"))
    c->SetDrawCallback(&DrawMallAdvert, reinterpret_cast<void*>(static_cast<intptr_t>(std::rand() & 0xFFFF)));
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(&CloseOwnForm, f);
  f->Open(false);
}
void OnAdvertIcon(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  std::vector<int>& queue = MainMenu::Reminders();
  // Kind 0 is also the answer for an empty queue, so a click on an icon without a waiting reminder
  // opens the mall advert. A kind other than 0 or 1 is taken from the queue and opens nothing.
  int kind = 0;
  if (!queue.empty()) {
    kind = queue.front();
    queue.erase(queue.begin());
  }
  if (kind == 0)
    OpenMallAdvert();
  else if (kind == 1)
    OpenOfflineWindow();
  // Hidden only for the moment if reminders remain: UpdateIndicators shows the icon again while
  // the queue is not empty.
  hud::SetVisible(Main1(), "guanggao", false);
}

void DrawPetAdvertIcon(Component* c, int fx, int fy, int, void*) { g_petAdvertOverlay.Draw(c, fx, fy); }
void OnPetAdvertIcon(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  if (Form* f = hud::FindForm("cwguanggao")) {
    if (Component* c = f->GetComponent("close")) c->SetEventCallback(&CloseOwnForm, f);
    f->Open(false);
  }
  // While reminders wait in the advert queue, the next UpdateIndicators brings this icon back.
  hud::SetVisible(Main1(), "chongwu", false);
}

void DrawGroupIcon(Component* c, int fx, int fy, int, void*) { g_groupOverlay.Draw(c, fx, fy); }
void OnGroupIcon(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  // The first group with unread lines opens (which clears its mark); the
  // icon stays while another group still has some.
  for (ChatGroup* g : ChatGroupList::Groups()) {
    if (!g || !g->newMessage) continue;
    ChatGroupList::OpenWindow(g);
    g->newMessage = 0;  // a blocked group does not open, yet its mark is read
    break;
  }
  bool unread = false;
  // The same test as in MainMenu::UpdateBar, made here at once so that the icon does not wait for
  // the next update.
  for (const ChatGroup* g : ChatGroupList::Groups()) unread = unread || (g && g->newMessage);
  hud::SetVisible(Main1(), "qunliao", unread);
}

// --- the stall and decree buttons

void OnStall(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  // In a formation only its leader may set up a stall.
  if (TeamMenu::formation && !(g_character && g_character->id == TeamMenu::leaderId)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "阵法中无法使用该功能");
    return;
  }
  hud::PlaySound(hud::kClickSound);
  StallageMenu::RequestStall();
}
void OnStallShown(ComponentEvent* e, void*) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK)) StallageMenu::Open();
}
void DrawStallShown(Component* c, int fx, int fy, int, void*) {
  const Sprite* s = g_mainMenu ? g_mainMenu->sprites[2] : nullptr;
  // The pulse is passed where the steady pictures pass 256, which makes the additive picture swell
  // and fade.
  if (s && s->frameCount > 0) DrawSpriteFrameAdditive(s, 0, fx + c->x, fy + c->y, g_stallPulse, 0);
  g_stallPulse += g_stallStep;
  if (g_stallPulse >= 250 || g_stallPulse <= 0) g_stallStep = -g_stallStep;
}
void OnDecree(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  if (g_mainMenu && g_mainMenu->wangzhiMenu) g_mainMenu->wangzhiMenu->Show(true);
  // The icon is hidden even when there is no decree window to show.
  hud::SetVisible(Main1(), "wangzhi", false);
}
void DrawDecree(Component* c, int fx, int fy, int, void*) { g_decreeOverlay.Draw(c, fx, fy); }

// --- the attribute-point indicator

int UnspentAttributePoints() { return g_character ? g_character->attributeWord : 0; }
// The skill and pet counts come through hooks; while a hook is unset its count is 0, so the
// indicator does not appear on its account.
int UnspentSkillPoints() { return MainMenu::skillPointsHook ? MainMenu::skillPointsHook() : 0; }
int UnspentPetPoints() { return MainMenu::petPointsHook ? MainMenu::petPointsHook() : 0; }
bool FormOpen(const char* name) {
  Form* f = hud::FindForm(name);
  return f && f->open;
}

// The user value tells which component was clicked: 0 is "add", 1 to 3 are "add1" to "add3". For 0
// the handler itself picks the window by what is unspent; the others each have a fixed window.
void OnPointIndicator(ComponentEvent* e, void* user) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK) || !g_character) return;
  int choice = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (choice == 0) {
    // Attribute points count only from level 50 and then come first, before skill and pet points.
    // At level 60 with 5 attribute points the information window opens; at level 30 with 5
    // attribute points, no skill points and 2 pet points the pet page opens. A window already open
    // is left open, and the later choices are not tried.
    if (g_character->level >= 50 && UnspentAttributePoints() > 0) {
      if (!FormOpen("information")) InformationMenu::Toggle();
    } else if (UnspentSkillPoints() > 0) {
      if (!FormOpen("skill")) SkillsMenu::Toggle();
    } else if (UnspentPetPoints() > 0) {
      SlaveTabs::ShowPage(0);
    }
    // The "add" icon is not hidden here: UpdateIndicators keeps it up until the points are spent.
    return;
  }
  if (choice == 1)
    InformationMenu::Toggle();
  else if (choice == 2)
    SkillsMenu::Toggle();
  else
    SlaveTabs::ShowPage(0);
  for (const char* name : {"db2", "add1", "add2", "add3"}) hud::SetVisible(Main1(), name, false);
}
void DrawPointIndicator(Component* c, int fx, int fy, int, void*) {
  // Blinks by the clock, half a second on and half a second off: at 1200 ms the quotient 2 is even
  // and nothing is added, at 1700 ms the quotient 3 is odd and the sprite is drawn.
  if ((plat::TimeGetTime() / 500) % 2 == 1 && c->sprite && c->sprite->frameCount > 0)
    DrawSpriteFrameAdditive(c->sprite, 0, fx + c->x, fy + c->y, 256, 0);
}

// --- goods, notes and the reward countdown

void OnGoods(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK) || !g_mainMenu || !g_mainMenu->takeGoodsMenu) return;
  hud::PlaySound(hud::kClickSound);
  g_mainMenu->takeGoodsMenu->Toggle();
}
void DrawGoods(Component* c, int fx, int fy, int, void*) {
  g_goodsPicture.Draw(g_mainMenu ? g_mainMenu->sprites[3] : nullptr, c, fx, fy, true);
}
void OnNotes(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  GetfaceMenu::Toggle();
}

// The countdown text to the character's reward time, false when none runs.
bool RewardCountdown(char* text, size_t size) {
  if (!g_character || g_character->countdownEnd == -1) return false;
  // The difference is taken unsigned and then read as signed, which keeps it right across the
  // clock's wrap and makes a passed end negative. An end time more than about 24.8 days ahead
  // would read as passed.
  int32_t left = static_cast<int32_t>(static_cast<uint32_t>(g_character->countdownEnd) - plat::TimeGetTime());
  if (left <= 0) return false;
  // Fractions of a second are dropped: 3725900 ms left gives 3725 seconds and "01:02:05", and
  // during the last second the text is "00:00:00".
  int seconds = left / 1000;
  std::snprintf(text, size, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return true;
}

// Shows one of three states: notes waiting (moving picture and a caption), only a countdown (still
// picture and the time), or neither, in which case the component hides itself.
void DrawNotes(Component* c, int fx, int fy, int, void*) {
  NoteList* notes = NoteList::Instance();
  int count = notes ? notes->Count() : 0;
  g_notesPicture.Draw(g_mainMenu ? g_mainMenu->sprites[3] : nullptr, c, fx, fy, count > 0);
  Font* font = g_mainMenu ? g_mainMenu->font : nullptr;
  // This must come before the font is changed, since leaving later would skip the restoring at the
  // end.
  if (!notes || !font) return;
  // The font belongs to the main menu and is shared, so its colour, edge and outline are saved
  // here and put back on the last line. A new return in between would leave other texts in this
  // style.
  uint16_t colour = font->color, edge = font->edgeColor;
  uint8_t outline = font->outline;
  font->color = MakeColor(0, 255, 60);
  font->outline = 4;
  Font::SetEdgeColor(font, 0, 0, 0);
  int x = fx + c->x, y = fy + c->y;
  char text[32];
  if (count > 0) {
    static SpriteHandle* mark = new SpriteHandle("DB_WENZITIXING_LIXIAN.spr", false);  // kept to the end of the run
    const Sprite* s = mark->Get() ? mark->Get()->GetSprite() : nullptr;
    // A note whose text begins with '0' puts the mark on the icon, at the same spot whichever note
    // it is.
    for (int i = 0; i < count; ++i)
      if (s && s->frameCount > 0 && notes->Text(i)[0] == '0') DrawSpriteFrame(s, 0, x, y, 256, 0);
    // Placed from the bottom edge: with a component 40 high and a font 12 high the text starts 25
    // below the top, leaving 3 pixels under it.
    DrawText(font, x + 12, y + c->height - font->height - 3, 0, "%s", "领取奖励");
  } else if (RewardCountdown(text, sizeof text)) {
    DrawText(font, x + 12, y + c->height - font->height - 3, 0, "%s", text);
  } else {
    c->SetVisible(false);
  }
  font->color = colour, font->edgeColor = edge, font->outline = outline;
}

void DrawRewardTime(Component* c, int, int, int, void*) {
  char text[32];
  // This draw callback paints nothing itself; it only renews the caption, so the time advances
  // with each draw.
  c->SetCaption(RewardCountdown(text, sizeof text) ? text : "无奖励信息", c->alignment);
}
void OnRewardClose(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  if (Form* f = hud::FindForm("takegoosTime"))
    if (f->open) f->Close(true);
}

// --- the buttons of the bar's right end

void OnAutoPlay(ComponentEvent* e, void*) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK)) AutoFightMenu::Toggle();
}
void OnCountry(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  WarSystemMenu::Toggle();
}
void OnConsignment(ComponentEvent* e, void*) {
  if (!Is(e, COMPONENT_EVENT_TYPE_CLICK)) return;
  hud::PlaySound(hud::kClickSound);
  PlayerSellBuyMenu::Toggle();
}
void OnSocial(ComponentEvent* e, void* user) {
  if (!Is(e, COMPONENT_EVENT_TYPE_LEFT_DOWN)) return;
  hud::PlaySound(hud::kClickSound);
  int which = static_cast<int>(reinterpret_cast<intptr_t>(user));
  if (which == 0) {
    // Without a character, or with a familyId of 0, the joining window opens instead of the family
    // window.
    if (g_character && g_character->familyId)
      FamilyMenu::Toggle();
    else
      JoinfamilyMenu::Toggle();
  } else if (which == 1) {
    MasterMenu::Toggle();
  } else {
    FriendForm::Toggle();
  }
  // The three buttons behave like a small menu: choosing one puts them all away.
  MainMenu::HideSocialButtons();
}
void OnMakeCategory(ComponentEvent* e, void* user) {
  if (!Is(e, COMPONENT_EVENT_TYPE_LEFT_UP)) return;
  MainMenu::RequestMakeWindow(static_cast<int>(reinterpret_cast<intptr_t>(user)));
  // The category buttons were showing when one of them was clicked, so the toggle hides all four.
  MainMenu::ToggleMakeButtons();
}
void OnRideButton(ComponentEvent* e, void*) {
  if (Is(e, COMPONENT_EVENT_TYPE_CLICK) && g_character && g_character->hero) g_character->ToggleRide(0, 1);
}

// A missing component is skipped without a word, so the interface data may leave any of them out.
// A null callback is not set, which is why binding the click of "lixianexp" here leaves alone the
// draw callback set by BindMainBar. The form may be null, for the bag or the countdown, so
// hud::FindComponent has to accept that.
void Bind(Form* f, const char* name, ComponentEventFn event, ComponentDrawFn draw = nullptr, void* user = nullptr) {
  Component* c = hud::FindComponent(f, name);
  if (!c) return;
  if (event) c->SetEventCallback(event, user);
  if (draw) c->SetDrawCallback(draw, user);
}

// Packs a small number into the user pointer of a callback. Such a value must only be converted
// back, as OnSocial and OnMakeCategory do, and not followed as an address.
void* Int(intptr_t v) { return reinterpret_cast<void*>(v); }

}  // namespace

// Both hooks may stay null; the unspent-point functions then count 0.
int (*MainMenu::skillPointsHook)() = nullptr;
int (*MainMenu::petPointsHook)() = nullptr;

// Works on this object's own main1, so the main bar's lookups do not need g_mainMenu. The
// callbacks look at the global only when they run.
void MainMenu::BindBarButtons() {
  Form* f = main1;
  Bind(f, "frindup", &OnFriendNotices);
  Bind(f, "lixianexp", &OnOfflineBar);
  for (int i = 0; i < kTipButtons; ++i) {
    const TipButtonSpec& spec = kTipButtonSpecs[i];
    Component* c = hud::FindComponent(f, spec.component);
    tipButtons[i] = HudTipButton::Create(c, spec.sprite, spec.toggle);
    tipButtons[i]->action = spec.action;
    // The tip is the component's own hint of the interface data.
    if (c && c->hint) {
      tipButtons[i]->SetText(c->hint);
      // Kept so that ShowQuestHint can restore the usual tip after its notice.
      if (spec.toggle == &NewQuestListMenu::Toggle) questButtonTip = c->hint;
      // Cleared last, because both the button's text and questButtonTip are taken from the hint
      // before; afterwards the tip button alone shows it.
      c->SetHint(nullptr);
    }
  }
  // The "baitan" button sits in the bag's form, not on the main bar, and is bound only if the bag
  // exists by now.
  Bind(BagMenu::Main() ? hud::FindForm("bag") : nullptr, "baitan", &OnStall);
  Bind(f, "baitanshow", &OnStallShown, &DrawStallShown);
  Bind(f, "wangzhi", &OnDecree, &DrawDecree);
  Bind(f, "add", &OnPointIndicator, &DrawPointIndicator, Int(0));
  for (int i = 1; i <= 3; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "add%d", i);
    Bind(f, name, &OnPointIndicator, nullptr, Int(i));
  }
  Bind(f, "takegoods", &OnGoods, &DrawGoods);
  Bind(f, "takegoods2", &OnNotes, &DrawNotes);
  Form* reward = hud::FindForm("takegoosTime");
  if (reward) reward->behindWindows = 1;  // the countdown belongs to the HUD, under the windows
  Bind(reward, "time", nullptr, &DrawRewardTime);
  Bind(reward, "close", &OnRewardClose);
  Bind(f, "auto", &OnAutoPlay);
  Bind(f, "country", &OnCountry);
  Bind(f, "jishou", &OnConsignment);
  Bind(f, "family", &OnSocial, nullptr, Int(0));
  Bind(f, "master", &OnSocial, nullptr, Int(1));
  Bind(f, "friend", &OnSocial, nullptr, Int(2));
  const char* const makers[4] = {"gem", "cailiao", "zhizuo", "fabao1"};
  // The user values are 1 to 4, from "gem" to "fabao1", and go unchanged to RequestMakeWindow.
  for (int i = 0; i < 4; ++i) Bind(f, makers[i], &OnMakeCategory, nullptr, Int(i + 1));
  Bind(f, "ride1", &OnRideButton);
  Bind(f, "ride", &OnRideButton);
  Bind(f, "haoyou", &OnFriendIcon, &DrawFriendIcon);
  Bind(f, "guanggao", &OnAdvertIcon, &DrawAdvertIcon);
  Bind(f, "chongwu", &OnPetAdvertIcon, &DrawPetAdvertIcon);
  Bind(f, "qunliao", &OnGroupIcon, &DrawGroupIcon);
  for (const char* hidden : {"baitanshow", "wangzhi", "add1", "add2", "add3", "takegoods", "gem", "cailiao", "zhizuo",
                             "fabao1"})
    hud::SetVisible(f, hidden, false);
  // Starts visible because DrawNotes itself takes it away once it finds neither notes nor a
  // countdown.
  hud::SetVisible(f, "takegoods2", true);
  SetSocialButtons(false);
}

// Returns null while the buttons are not made or after FreeBarButtons, so its callers must test
// the result.
static HudTipButton* MainBarButtonsQuestButton(HudTipButton* const* buttons) {
  for (int i = 0; i < MainMenu::kTipButtons; ++i)
    if (buttons[i] && kTipButtonSpecs[i].toggle == &NewQuestListMenu::Toggle) return buttons[i];
  return nullptr;
}

void MainMenu::ShowQuestHint(bool show) {
  HudTipButton* b = MainBarButtonsQuestButton(tipButtons);
  // The blinking flag is also the record of which text is showing; repeated calls with the same
  // value leave the text alone.
  if (!b || b->blinking == show) return;
  b->blinking = show;
  if (show)
    b->SetText("有未接的主线任务");
  else
    b->SetText(questButtonTip.empty() ? nullptr : questButtonTip.c_str());
}

bool MainMenu::QuestHintShown() const {
  const HudTipButton* b = MainBarButtonsQuestButton(tipButtons);
  return b && b->blinking;
}

// The slots are cleared as well as destroyed, so a later quest-hint call finds no button instead
// of a freed one.
void MainMenu::FreeBarButtons() {
  for (HudTipButton*& b : tipButtons) {
    HudTipButton::Destroy(b);
    b = nullptr;
  }
}

void MainMenu::UpdateIndicators() {
  Form* f = main1;
  // The attribute-point indicator.
  bool points = false;
  if (g_character) {
    int level = g_character->level;
    // The levels decide which points light the icon: 10 to 49 looks at skill and pet points, 50
    // and up at attribute points alone. Below 10 and at exactly 255 it stays dark.
    if (level >= 10 && level <= 49) points = UnspentSkillPoints() > 0 || UnspentPetPoints() > 0;
    else if (level >= 50 && level != 255) points = UnspentAttributePoints() > 0;
  }
  hud::SetVisible(f, "add", points);
  // The goods waiting to be picked up.
  bool goods = takeGoodsMenu && takeGoodsMenu->GetCount() >= 1;
  // Asked before the icon is shown, so the sound plays only when the goods icon goes from hidden
  // to visible and not on every update.
  if (goods && !hud::IsVisible(f, "takegoods")) hud::PlaySound(kNoticeSound);
  hud::SetVisible(f, "takegoods", goods);
  // The advert queue.
  bool adverts = !Reminders().empty();
  hud::SetVisible(f, "guanggao", adverts);
  // The pet icon is only switched on here, never off; a click on it is what hides it.
  if (adverts) hud::SetVisible(f, "chongwu", true);
}

void MainMenu::BlinkFriendIcon(bool show) {
  if (!g_mainMenu) return;
  Form* f = g_mainMenu->main1;
  // As with the goods, the old visibility is read first, so repeated calls while the icon shows
  // are silent.
  if (show && !hud::IsVisible(f, "haoyou")) hud::PlaySound(kFriendSound);
  hud::SetVisible(f, "haoyou", show);
}

void MainMenu::SendApplication() {
  if (!g_mainMenu) return;
  uint32_t now = plat::TimeGetTime();
  uint32_t& last = g_mainMenu->lastApplicationTime;
  // A last time of 0 means nothing was sent yet. A gap of exactly 60000 ms is still refused, 60001
  // is accepted, and the unsigned difference holds across the clock's wrap. A refused try does not
  // change the stored time, so it does not lengthen the wait.
  if (last != 0 && now - last <= kApplicationPauseMs) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "您的申请过于频繁，请稍后再试");
    return;
  }
  hud::Send(65, 73, nullptr, 0);
  // A clock reading of 0 is stored as 1, since 0 would look like no application at all.
  last = now ? now : 1;
}

void MainMenu::SetSocialButtons(bool shown) {
  for (const char* name : {"family", "friend", "master"}) hud::SetVisible(main1, name, shown);
  // Records the state last set here, so the three buttons should be shown and hidden through this
  // method.
  socialButtons = shown;
}
void MainMenu::ShowSocialButtons() {
  if (g_mainMenu) g_mainMenu->SetSocialButtons(true);
}
void MainMenu::HideSocialButtons() {
  if (g_mainMenu) g_mainMenu->SetSocialButtons(false);
}

void MainMenu::ToggleMakeButtons() {
  if (!g_mainMenu) return;
  Form* f = g_mainMenu->main1;
  // The "gem" button speaks for all four: its visibility decides the new state, which brings the
  // others in line even if they differed.
  bool show = !hud::IsVisible(f, "gem");
  for (const char* name : {"gem", "cailiao", "zhizuo", "fabao1"}) hud::SetVisible(f, name, show);
}

namespace {
// A vital bar's hint and fill width.
void SetVitalText(const char* component, const char* format, uint16_t current, uint16_t maximum, int32_t* fill) {
  if (!g_mainMenu) return;
  Component* c = hud::FindComponent(g_mainMenu->main1, component);
  char text[64];
  std::snprintf(text, sizeof text, format, current, maximum);
  int width = c ? c->width : 0;
  if (c) c->SetHint(text);
  if (current == maximum)
    *fill = width;
  else
    *fill = maximum ? current * width / maximum : 0;
}
}  // namespace

void MainMenu::SetHpText(uint16_t current, uint16_t maximum) {
  if (g_mainMenu) SetVitalText("hp", "血量:%03d/%03d", current, maximum, &g_mainMenu->hpFill);
}
void MainMenu::SetStaminaText(uint16_t current, uint16_t maximum) {
  if (g_mainMenu) SetVitalText("tili", "体力:%03d/%03d", current, maximum, &g_mainMenu->staminaFill);
}
void MainMenu::SetMpText(uint16_t current, uint16_t maximum) {
  if (g_mainMenu) SetVitalText("mp", "内力:%03d/%03d", current, maximum, &g_mainMenu->mpFill);
}
