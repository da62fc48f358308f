/*
 * Runs the character sheet: it shows the attribute record and vitals held by g_character, the worn
 * items, and the controls for spending free points. Create hooks the named components of the form
 * to static functions that receive the window as their user pointer. Update copies vitals and
 * experience into the fields the bars are bound to, while the draw hooks read g_character again on
 * each draw. Point changes go out as small requests through hud::Send and are then confirmed or
 * cancelled by AnswerPoints; closing the window cancels.
 */
#include "client/src/windows/hud/InformationMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/data/SmallTables.h"
#include "client/src/data/StateList.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/activities/ContestMenus.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/chat/TitleListMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/social/ClientHome.h"
#include "platform/sys/clock.h"

namespace {

// Component names in slot order. Slot i shows entry i + 1 of the character's m_equip (see Worn),
// so the order here must follow that array.
const char* const kEquipNames[InformationMenu::kEquipSlots] = {
    "head", "body", "hand", "shoes", "weapon", "ammo", "neck", "ring", "bangle", "mantle", "ride", "shizhuang",
    "fabao1", "fabao2", "fly"};
// This index and the next but one point into kEquipNames, at "ride" and "fabao2", and must move
// with it.
constexpr int kRideSlot = 10;
constexpr int kSecondTreasureSlot = 13;
constexpr uint8_t kBagPlace = 245;
const char* const kClassNames[7] = {"无职业", "将", "侠", "道", "药", "弓", "混元"};
const char* const kCountries[6] = {"无国籍", "天瑞", "万梁", "大乾", "周武", "九黎"};
// The "auto" rule per class; class 6 has no row of its own and takes class 0's.
const uint16_t kDistribution[6][5] = {{1, 1, 1, 1, 1}, {3, 2, 0, 0, 0}, {0, 2, 0, 0, 3},
                                      {0, 2, 0, 3, 0}, {0, 2, 3, 0, 0}, {0, 2, 0, 0, 3}};
const char* const kBaseNames[5] = {"str", "con", "ing", "wis", "dex"};
const char* const kCombatNames[10] = {"atkw", "atkn", "defw", "defn", "apw", "apn", "dpw", "dpn", "ppw", "ppn"};
const char* const kElementNames[5] = {"jin", "mu", "shui", "huo", "tu"};
const char* const kElementWords[5] = {"金", "木", "水", "火", "土"};
const char kClassLetters[6] = {0, 'j', 'x', 'd', 'y', 'g'};
// One ball in hundreds of experience, so 500,000,000 points in full.
constexpr uint32_t kBallExperience = 5000000;

// DrawVip turns a state into a picture index by subtracting the first entry, so the ids must stay
// consecutive. The order also decides which one counts when the hero carries several.
constexpr uint16_t kVipStates[3] = {8571, 8572, 8573};

InformationMenu* InformationHud() { return g_mainMenu ? g_mainMenu->informationMenu : nullptr; }

// Entry 0 of m_equip is skipped: slot 0 reads entry 1 and slot 14 reads entry 15. Any other index,
// such as the -1 of IndexOf, gives null, so callers can chain the two unchecked.
const Item* Worn(int i) {
  const ItemList* list = g_character ? g_character->activeList : nullptr;
  return list && i >= 0 && i + 1 < 16 ? list->m_equip[i + 1] : nullptr;
}

int IndexOf(Component* const* list, int n, const Component* c) {
  for (int i = 0; i < n; ++i)
    if (list[i] == c) return i;
  return -1;
}

void Caption(Form* f, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Text beyond 127 bytes is cut, and the component keeps its own alignment.
void Caption(Form* f, const char* name, const char* format, ...) {
  Component* c = hud::FindComponent(f, name);
  if (!c) return;
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  c->SetCaption(text, c->alignment);
}

}  // namespace

// ---------------------------------------------------------------- the record of 64/19

int AttributeSheet::FreePoints() { return g_character ? GetU16(g_character->attributeBlock1 + kFreePoints) : 0; }
void AttributeSheet::ClearFreePoints() {
  if (g_character) PutU16(g_character->attributeBlock1 + kFreePoints, 0);
}
// The offset must leave four whole bytes inside attributeBlock1. Outside it, or without a
// character, the value reads 0.
int32_t AttributeSheet::Value(int offset) {
  if (!g_character || offset < 0 || offset + 4 > static_cast<int>(sizeof g_character->attributeBlock1)) return 0;
  return static_cast<int32_t>(GetU32(g_character->attributeBlock1 + offset));
}
int32_t AttributeSheet::YinYang(int k) { return CharacterPayload::SignedSizeOf(Value(kYinYang + 4 * k)); }
int AttributeSheet::Base(int index) {
  return g_character && index >= 0 && index < 5 ? GetU16(g_character->attributeBlock1 + kBase + 2 * index) : 0;
}

// ---------------------------------------------------------------- the window

InformationMenu* InformationMenu::Create() {
  auto* w = new InformationMenu();
  Form* f = w->form = hud::FindForm("information");
  // Without the form an empty window is returned: nothing is hooked, and Update, Open and
  // RefreshTexts return early.
  if (!f) return w;
  for (int i = 0; i < kEquipSlots; ++i) {
    if (!(w->equip[i] = f->GetComponent(kEquipNames[i]))) continue;
    w->equip[i]->SetDrawCallback(DrawEquipSlot, w);
    w->equip[i]->SetTipCallback(DrawEquipTip, w);
    w->equip[i]->SetEventCallback(OnEquipEvent, w);
  }
  w->time = f->GetComponent("time");
  const char* barNames[3] = {"hp", "mp", "exp"};
  const uint16_t colours[3] = {MakeColor(255, 0, 0), MakeColor(0, 0, 255), MakeColor(255, 0, 0)};
  // The bars are bound to the addresses of these fields, maximum first, so Update only has to
  // write the numbers. Destroy frees the bars before the window for the same reason.
  uint32_t* values[3][2] = {{&w->maxHp, &w->hp}, {&w->maxMp, &w->mp}, {&w->expMax, &w->exp}};
  for (int k = 0; k < 3; ++k)
    if ((w->bars[k] = CreateProgressBar(f, barNames[k], colours[k], false))) w->bars[k]->Bind(values[k][0], values[k][1]);
  if (w->bars[2]) w->bars[2]->SetVisible(true);
  w->yes = f->GetComponent("yes");
  w->no = f->GetComponent("no");
  w->autoButton = f->GetComponent("auto");
  // Confirm and cancel stay hidden until AddPoint or AutoDistribute has sent something to answer.
  if (w->yes) w->yes->SetEventCallback(OnYes, w), w->yes->SetVisible(false);
  if (w->no) w->no->SetEventCallback(OnNo, w), w->no->SetVisible(false);
  if (w->autoButton) w->autoButton->SetEventCallback(OnAuto, w);
  char name[24];
  for (int n = 1; n <= 5; ++n) {
    std::snprintf(name, sizeof name, "add%d", n);
    // The click hook adds one point. The draw hook, called as the button is drawn, serves as the
    // timer for adding while the button is held.
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnAddClick, w), c->SetDrawCallback(RepeatAdd, w);
    std::snprintf(name, sizeof name, "sub%d", n);
    hud::SetVisible(f, name, false);
  }
  for (int n = 1; n <= 20; ++n) {
    std::snprintf(name, sizeof name, "dengjizhu%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnLevelBead, w);
  }
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
  if (Component* c = f->GetComponent("zy")) c->SetDrawCallback(DrawTexts, w);
  if (Component* c = f->GetComponent("headico")) c->SetDrawCallback(DrawHeadIcon, w);
  if (Component* c = f->GetComponent("vip")) c->SetDrawCallback(DrawVip, w);
  w->glow[0] = new ActionSprite("JIAHAOGUANGXIAO.spr", "JIAHAOGUANGXIAO.ACT", "action", 0);
  w->glow[1] = new ActionSprite("Effect\\JIEMIAN.spr", "Effect\\JIEMIAN.ACT", "action", 0);
  w->lockIcon.Init(0, f->GetComponent("dasuo"));
  if (Component* c = f->GetComponent("yincang")) {
    w->hideCheck = new CheckButton(c);
    w->hideCheck->changeCallback = [](CheckButton* b) {
      uint8_t state = b->checked;
      hud::Send(65, 100, &state, 1);
    };
  }
  // The title list opens, or closes, from the attribute window.
  if (Component* c = f->GetComponent("chenghaoB"))
    c->SetEventCallback([](ComponentEvent* e, void*) {
      if (e && e->type == COMPONENT_EVENT_TYPE_CLICK) TitleListMenu::Toggle();
    }, w);
  if (Component* c = f->GetComponent("gexing")) c->SetEventCallback(OnPersonal, w);
  if (Component* c = f->GetComponent("infor")) c->SetDrawCallback(DrawClassPicture, w);
  if (Component* c = f->GetComponent("yyatk0")) c->SetDrawCallback(DrawYinYang, w);
  if (Component* c = f->GetComponent("yydef0")) c->SetDrawCallback(DrawYinYang, w);
  if (Component* c = f->GetComponent("lixianexp")) c->SetEventCallback(OnOfflineExp, w);
  const bool male = g_character && g_character->sex == 1;
  hud::SetVisible(f, "maninfor", male);
  hud::SetVisible(f, "womaninfor", !male);
  if (g_character) Caption(f, "name", "%s", g_character->name);
  return w;
}

void InformationMenu::Destroy(InformationMenu* w) {
  if (!w) return;
  for (ProgressBar*& b : w->bars)
    if (b) b->Free(), b = nullptr;
  // CancelPoints still uses the yes and no components, so it runs before the form is closed.
  w->CancelPoints();
  if (w->form) w->form->Close(true);
  for (ActionSprite*& g : w->glow) delete g, g = nullptr;
  if (CheckButton* b = w->hideCheck) {
    // The component's hooks are cleared first, so that none of them can reach the deleted tick.
    if (b->component) b->component->SetEventCallback(nullptr, nullptr), b->component->SetDrawCallback(nullptr, nullptr);
    delete b;
  }
  delete w;
}

void InformationMenu::Toggle() {
  InformationMenu* w = InformationHud();
  if (!w || !w->form) return;
  // Opening needs a character with a non-zero id. Without one the call ends in CloseWindow, just
  // as it does for an open form.
  if (!w->form->open && g_character && g_character->id)
    w->Open();
  else
    w->CloseWindow();
}

void InformationMenu::Show(int open) {
  InformationMenu* w = InformationHud();
  if (!w) return;
  // Unlike Toggle, this does not look at the form's state: a non-zero argument on an open window
  // runs Open again and repeats its request.
  if (open && g_character && g_character->id)
    w->Open();
  else
    w->CloseWindow();
}

void InformationMenu::Open() {
  if (!form) return;
  form->Open(false);
  if (AttributeSheet::FreePoints() > 0) ShowAddButtons(true);
  hud::Send(64, 30, nullptr, 0);
}

void InformationMenu::CloseWindow() {
  // Each close sends the cancel 65/42 and plays the close sound, whether or not a point was added.
  CancelPoints();
  if (form) form->Close(true);
}

void InformationMenu::ShowAddButtons(bool shown) {
  char name[8];
  for (int n = 1; n <= 5; ++n) {
    std::snprintf(name, sizeof name, "add%d", n);
    hud::SetVisible(form, name, shown);
  }
  if (autoButton) autoButton->SetVisible(shown);
}

void InformationMenu::Distribution(int freePoints, int job, uint16_t out[5]) {
  // Points are shared out in groups of five, and every row of kDistribution adds up to 5. With 12
  // free points n is 2: class 1 yields 6, 4, 0, 0, 0, and the remaining 2 points are in no value.
  const int n = freePoints / 5;
  const uint16_t* row = kDistribution[job >= 1 && job <= 5 ? job : 0];
  // The last two values come out swapped against the row: class 2 with 10 points reads the row 0,
  // 2, 0, 0, 3 and yields 0, 4, 0, 6, 0.
  const int order[5] = {0, 1, 2, 4, 3};  // first, second, third, fifth, fourth
  for (int k = 0; k < 5; ++k) out[k] = static_cast<uint16_t>(n * row[order[k]]);
}

void InformationMenu::AddPoint(int index) {
  const uint8_t payload = static_cast<uint8_t>(index);
  hud::Send(65, 17, &payload, 1);
  if (no) no->SetVisible(true);
  if (yes) yes->SetVisible(true);
  // The free-point count is not changed here, so the buttons follow the count last stored in the
  // record.
  ShowAddButtons(AttributeSheet::FreePoints() > 0);
  hud::PlaySound(hud::kClickSound);
}

// 65/84 with the class's rule for the free points.
static void SendDistribution() {
  uint16_t values[5];
  InformationMenu::Distribution(AttributeSheet::FreePoints(), g_character ? g_character->job : 0, values);
  uint8_t payload[10];
  for (int k = 0; k < 5; ++k) PutU16(payload + 2 * k, values[k]);
  hud::Send(65, 84, payload, sizeof payload);
}

// 65/41 (confirm) or 65/42 (cancel) with the character's value.
static void SendPointsAnswer(uint8_t sub) {
  uint8_t payload[4];
  PutU32(payload, g_character ? g_character->id : 0);
  hud::Send(65, sub, payload, 4);
}

void InformationMenu::AutoDistribute() {
  SendDistribution();
  // The button hides at once, but Update shows it again if the record still has free points at
  // level 50 or above.
  if (autoButton) autoButton->SetVisible(false);
  if (yes && !yes->visible) {
    if (no) no->SetVisible(true);
    yes->SetVisible(true);
  }
  hud::PlaySound(hud::kClickSound);
}

void InformationMenu::AnswerPoints(bool confirmed) {
  // The two buttons are hidden right after sending, without waiting for a reply.
  SendPointsAnswer(confirmed ? 41 : 42);
  if (no) no->SetVisible(false);
  if (yes) yes->SetVisible(false);
  hud::PlaySound(confirmed ? 3 : hud::kCloseSound);
}

// Empty slots and items without m_attributes count as 0. Eight worn items with a first value of 10
// reach kGlowSum exactly, which is enough for the glow.
int InformationMenu::GlowSum() {
  int sum = 0;
  for (int i = 0; i < kEquipSlots; ++i)
    if (const Item* item = Worn(i)) sum += item->m_attributes ? item->m_attributes[0] : 0;
  return sum;
}

void InformationMenu::Update(int, int) {
  if (!form || !g_character) return;
  UpdateVipTime();
  lockIcon.Refresh();
  // Free points: the buttons, or below level 50 the class's rule at once.
  const int free = AttributeSheet::FreePoints();
  if (free == 0) {
    ShowAddButtons(false);
  } else if (g_character->level >= 50) {
    ShowAddButtons(true);
  } else {
    // The order matters: the request reads the free count, the confirmation 65/41 follows it, and
    // clearing the local count last keeps the next Update from sending both again.
    SendDistribution();
    SendPointsAnswer(41);
    AttributeSheet::ClearFreePoints();
  }
  hp = static_cast<uint32_t>(g_character->vitals[1]), maxHp = static_cast<uint32_t>(g_character->vitals[2]);
  mp = static_cast<uint32_t>(g_character->vitals[3]), maxMp = static_cast<uint32_t>(g_character->vitals[4]);
  // The plain numbers are written first, since BallScale replaces them only at a level with balls.
  // It then stores hundreds, and the flag below has the bar print the two missing zeros.
  exp = g_character->experience, expMax = g_character->expMax;
  const bool balls = BallScale(&expMax, &exp);
  if (bars[2]) bars[2]->hundreds = balls ? 1 : 0;  // "%u00/%u00"
  // The glows run on; the second only for a strong enough set of items.
  const bool glowing = GlowSum() >= kGlowSum;
  // A false from Update restarts the glow, so it loops. While the sum is too low the second glow
  // stands still.
  for (int k = 0; k < 2; ++k)
    if (glow[k] && (k == 0 || glowing) && !glow[k]->Update()) glow[k]->Restart();
}

int InformationMenu::VipState() {
  const MapObj_Player* hero = g_character ? g_character->hero : nullptr;
  if (!hero || !hero->m_states) return 0;
  for (uint16_t id : kVipStates)
    if (hero->m_states->Find(id)) return id;
  return 0;
}

void InformationMenu::UpdateVipTime() {
  if (!time) return;
  const int state = VipState();
  // A non-zero state implies that g_character, its hero and m_states exist, because VipState has
  // tested all three.
  StateIcon* vip = state ? g_character->hero->m_states->Find(static_cast<uint16_t>(state)) : nullptr;
  if (!vip) {
    time->SetCaption("", -1);
    return;
  }
  // While the state is counting, the time since the last run is taken off and the mark moved on,
  // so the countdown does not depend on the frame rate. The unsigned difference stays right when
  // the millisecond clock wraps.
  if (vip->m_counting) {
    const uint32_t now = plat::TimeGetTime();
    vip->m_remaining -= static_cast<uint32_t>(now - vip->m_lastTime);
    vip->m_lastTime = now;
  }
  // A state past its end shows nothing left rather than a negative time.
  const int64_t s = vip->m_remaining > 0 ? vip->m_remaining / 1000 : 0;
  // Days first, then the rest in hours, then in minutes: 93,784 seconds give 1 day, 2 hours and 3
  // minutes, and the last 4 seconds are dropped.
  time->SetCaptionF(-1, "剩余%d天%d小时%d分钟", static_cast<int>(s / 86400), static_cast<int>(s % 86400 / 3600),
                    static_cast<int>(s % 86400 % 3600 / 60));
}

void InformationMenu::DrawHeadIcon(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<InformationMenu*>(user);
  if (!g_character) return;
  char file[48];
  // The name is rebuilt on each draw, so the picture follows a change of class or sex.
  std::snprintf(file, sizeof file, "bt_tx_%s_%d.spr", g_character->sex == 0 ? "woman" : "man", g_character->job);
  static SpriteHandle head;
  head.Load(file, false);
  if (SpriteResource* r = head.Get(); r && r->GetFrameCount() > 0) r->DrawFrame(0, formX + c->x, formY + c->y, 256, 0);
  // The glow takes its place from "infor", not from this component; DrawClassPicture draws it at
  // the same spot.
  Component* infor = w->form ? w->form->GetComponent("infor") : nullptr;
  if (w->glow[1] && infor && GlowSum() >= kGlowSum) w->glow[1]->Draw(formX + infor->x, formY + infor->y, 256, 0, 1.0f);
}

void InformationMenu::DrawVip(Component* c, int formX, int formY, int, void*) {
  static const char* const kFiles[3] = {"P_VIP1.spr", "P_VIP2.spr", "P_VIP3.spr"};
  static SpriteHandle sprites[3];
  static int frame = 0, draws = 0;
  const int state = VipState();
  if (!c->visible || !state) return;
  SpriteHandle& h = sprites[state - kVipStates[0]];
  h.Load(kFiles[state - kVipStates[0]], false);
  SpriteResource* r = h.Get();
  const int frames = r ? r->GetFrameCount() : 0;
  if (frames <= 0) return;
  // The counter is shared by the three pictures, so after a change of state it may lie past the
  // end of a shorter one.
  if (frame >= frames) frame = 0;
  r->DrawFrame(frame, formX + c->x, formY + c->y, 256, 0);
  // The animation is timed by draws, not by the clock: it moves one frame on every sixth draw.
  if (++draws >= 6) draws = 0, frame = (frame + 1) % frames;
}

void InformationMenu::RefreshTexts() {
  if (!form || !g_character) return;
  Caption(form, "name", "%s", g_character->name);
  const int job = g_character->job;
  Caption(form, "zy", "%s", job >= 0 && job <= 6 ? kClassNames[job] : "");
  Caption(form, "point", "%d", AttributeSheet::FreePoints());
  for (int k = 0; k < 5; ++k) Caption(form, kBaseNames[k], "%d", AttributeSheet::Base(k));
  Caption(form, "lv", "%d", g_character->level);
  for (int k = 0; k < 10; ++k) Caption(form, kCombatNames[k], "%d", AttributeSheet::Value(AttributeSheet::kCombat + 4 * k));
  const int32_t yy[2] = {AttributeSheet::YinYang(0), AttributeSheet::YinYang(1)};
  // Only the size is written here; DrawYinYang shows the sign as a picture.
  Caption(form, "yyatk", "%d", yy[0] < 0 ? -yy[0] : yy[0]);
  Caption(form, "yydef", "%d", yy[1] < 0 ? -yy[1] : yy[1]);
  for (int k = 0; k < 5; ++k) Caption(form, kElementNames[k], "%d", AttributeSheet::Value(AttributeSheet::kElements + 4 * k));
  Caption(form, "id2", "%u", g_character->id);
  const int32_t friendly = AttributeSheet::Value(AttributeSheet::kFriendliness);
  if (friendly)
    Caption(form, "youhao", "%d", friendly);
  else
    Caption(form, "youhao", "%s", "无");
  const int country = g_character->country;
  Caption(form, "country", "%s", country <= 5 ? kCountries[country] : "");
  Caption(form, "gx", "%d", AttributeSheet::Value(AttributeSheet::kContribution));
  Caption(form, "PK", "%d", AttributeSheet::Value(AttributeSheet::kPk));
  Caption(form, "vigor", "%d", AttributeSheet::Value(AttributeSheet::kVigor));
  // No message tells the client a marriage: the spouse reads "无".
  Caption(form, "po", "%s", "无");
  const int element = HeroElement();
  // HeroElement counts from 1, so 1 is taken off for the index, and 0 leaves the caption empty.
  Caption(form, "wuxing", "%s", element ? kElementWords[element - 1] : "");
  Caption(form, "jy", "%s", OfficeRankName(g_character->meritRank));
  const ClientHome* family = g_character->family;
  Caption(form, "bp", "%s", family && family->name[0] ? family->name : "无");
  // The title belongs to another window, which may not exist; without it, or with an empty title,
  // the caption reads "无".
  TitleListMenu* titles = g_mainMenu ? g_mainMenu->titleListMenu : nullptr;
  const std::string title = titles ? titles->GetCurrentText() : std::string();
  Caption(form, "chenghao", "%s", title.empty() ? "无" : title.c_str());
}

int InformationMenu::HeroElement() {
  if (!g_character || !g_character->hero) return 0;
  int best = 0;
  int32_t most = 0;
  for (int k = 0; k < 5; ++k) {
    const int32_t v = AttributeSheet::Value(AttributeSheet::kElements + 4 * k);
    // Only a strictly larger value wins, so a tie goes to the earlier element and values of 0 or
    // less never count: 30, 50, 50, 0, 0 gives 2.
    if (v > most) most = v, best = k + 1;
  }
  return best;
}

bool InformationMenu::BallScale(uint32_t* maximum, uint32_t* value) {
  const AdvExpConfig* table = AdvExpConfig::Instance();
  const int balls = g_character && table ? table->GetBall(g_character->level) : 0;
  // Both results stay untouched when this returns false. With 2 balls the maximum becomes
  // 10,000,000; an experienceHigh of 1 with 250,000,000 experience gives 5,000,000 + 2,500,000 =
  // 7,500,000, which stands for 750,000,000 points.
  if (balls <= 0) return false;
  *maximum = static_cast<uint32_t>(balls) * kBallExperience;
  *value = g_character->experienceHigh * kBallExperience + g_character->experience / 100;
  return true;
}

bool InformationMenu::SecondTreasureLocked() { return g_character && !g_character->equipStateFlag; }

void InformationMenu::DrawClassPicture(Component* c, int formX, int formY, int, void* user) {
  if (!g_character) return;
  const int job = g_character->job;
  char file[32];
  // Class 1 with sex 0 gives "mb_static_wj.spr", while class 0 or 6 gives "mb_static_w.spr".
  if (job >= 1 && job <= 5)
    std::snprintf(file, sizeof file, "mb_static_%s%c.spr", g_character->sex == 0 ? "w" : "m", kClassLetters[job]);
  else
    std::snprintf(file, sizeof file, "mb_static_%s.spr", g_character->sex == 0 ? "w" : "m");
  static SpriteHandle picture;
  picture.Load(file, false);
  if (SpriteResource* r = picture.Get(); r && r->GetFrameCount() > 0) r->DrawFrame(0, formX + c->x, formY + c->y, 256, 0);
  // The head icon's glow lies over this picture whichever of the two the form draws first.
  auto* w = static_cast<InformationMenu*>(user);
  if (w->glow[1] && GlowSum() >= kGlowSum) w->glow[1]->Draw(formX + c->x, formY + c->y, 256, 0, 1.0f);
}

void InformationMenu::DrawYinYang(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<InformationMenu*>(user);
  // One hook serves both boxes, and the component being drawn decides between attack and defence.
  const bool attack = w->form && c == w->form->GetComponent("yyatk0");
  const int32_t v = AttributeSheet::YinYang(attack ? 0 : 1);
  if (!v) return;
  static SpriteHandle box;
  box.Load("BOX_YY.spr", false);
  SpriteResource* r = box.Get();
  // Frame 0 marks a positive value and frame 1 a negative one; 0 has already returned without a
  // picture.
  const int frame = v > 0 ? 0 : 1;
  if (r && r->GetFrameCount() > frame) r->DrawFrame(frame, formX + c->x, formY + c->y, 256, 0);
}

void InformationMenu::OnPersonal(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !g_character) return;
  Order2Menu::ViewPlayer(static_cast<int32_t>(g_character->id));
  hud::PlaySound(hud::kClickSound);
}

void InformationMenu::OnOfflineExp(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (g_mainMenu && g_mainMenu->lixianjingyanMenu) g_mainMenu->lixianjingyanMenu->Refresh();
}

// ---------------------------------------------------------------- hooks

void InformationMenu::OnAddClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<InformationMenu*>(user);
  char name[8];
  for (int n = 1; n <= 5; ++n) {
    std::snprintf(name, sizeof name, "add%d", n);
    // The button is recognised by looking each name up again; "add1" becomes index 0, the number
    // the request carries.
    if (w->form->GetComponent(name) == e->component) return w->AddPoint(n - 1);
  }
}

void InformationMenu::RepeatAdd(Component* c, int, int, int, void* user) {
  auto* w = static_cast<InformationMenu*>(user);
  int index = -1;
  char name[8];
  for (int n = 1; n <= 5 && index < 0; ++n) {
    std::snprintf(name, sizeof name, "add%d", n);
    if (w->form->GetComponent(name) == c) index = n - 1;
  }
  if (index < 0) return;
  InterfaceManager* ui = InterfaceManager::Instance();
  const uint32_t now = plat::TimeGetTime();
  // Held means that this button took the press and the mouse is still over it.
  const bool held = ui && ui->leftHeld && ui->pressed_ == c && ui->componentUnderMouse == c;
  uint32_t& last = w->repeatTime[index];
  // Pressed at 10,000 ms, the button repeats nothing up to 11,000. The first draw after that adds
  // a point at once because last is still 0, and later points come at least 600 ms apart.
  // Releasing or leaving the button clears last.
  if (!held || now - ui->pressTime <= kRepeatDelayMs) {
    if (!held) last = 0;
    return;
  }
  if (last && now - last < kRepeatEveryMs) return;
  last = now;
  w->AddPoint(index);
}

void InformationMenu::OnAuto(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<InformationMenu*>(user)->AutoDistribute();
}
void InformationMenu::OnYes(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<InformationMenu*>(user)->Confirm();
}
void InformationMenu::OnNo(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  static_cast<InformationMenu*>(user)->CancelPoints();
  hud::PlaySound(hud::kClickSound);
}
void InformationMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<InformationMenu*>(user)->CloseWindow();
}

void InformationMenu::OnEquipEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<InformationMenu*>(user);
  const int i = IndexOf(w->equip, kEquipSlots, e->component);
  const Item* item = Worn(i);
  if (!item) return;
  const uint32_t now = plat::TimeGetTime();
  // lastClickTime holds the end of the double-click time, not the click itself. A click at 10,000
  // ms sets 10,500; another at 10,300 gives -200 and goes on, while one at 10,500 starts a new
  // pair. The signed difference keeps this right when the clock wraps.
  if (!w->lastClickTime || static_cast<int32_t>(now - w->lastClickTime) >= 0) {
    w->lastClickTime = now + kDoubleClickMs;
    return;
  }
  // Cleared so that a third quick click starts a new pair instead of sending again.
  w->lastClickTime = 0;
  // While rideByte is set the item in this slot stays on: the message appears and no request is
  // sent.
  if (i == kRideSlot && g_character->rideByte) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "请下马后再取下马匹!");
    return;
  }
  uint8_t payload[6];
  // The request carries the item's serial, the place it is in now and the place it goes to.
  PutU32(payload, item->m_serial);
  payload[4] = item->m_place;
  payload[5] = kBagPlace;
  hud::Send(73, 6, payload, sizeof payload);
}

bool InformationMenu::DrawEquipTip(Component* c, int x, int y, int, void* user) {
  auto* w = static_cast<InformationMenu*>(user);
  const Item* item = Worn(IndexOf(w->equip, kEquipSlots, c));
  if (!item) return false;
  item->DrawTip(x, y, 0);
  return true;
}

void InformationMenu::DrawEquipSlot(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<InformationMenu*>(user);
  const int slot = IndexOf(w->equip, kEquipSlots, c);
  // The lock is drawn before the icon, so an item in this slot lies over it.
  if (slot == kSecondTreasureSlot && SecondTreasureLocked()) {
    static SpriteHandle lock;
    lock.Load("P_SUO.spr", false);
    if (SpriteResource* r = lock.Get(); r && r->GetFrameCount() > 0) r->DrawFrame(0, formX + c->x, formY + c->y, 256, 0);
  }
  if (const Item* item = Worn(slot))
    item->DrawIcon(formX + c->x, formY + c->y, 256, c->width, c->height, false);
}

void InformationMenu::OnLevelBead(ComponentEvent* e, void*) {
  // The "dengjizhu" beads share this hook and the request has no body, so it makes no difference
  // which one is clicked. Below 500,000,000 experience only the tip appears and nothing is sent.
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (!g_character || g_character->experience < kBeadExperience)
    MainMenu::ShowSystemTip("需要消耗 500,000,000 经验");
  else
    hud::Send(64, 155, nullptr, 0);
}

void InformationMenu::DrawTexts(Component* c, int formX, int formY, int alpha, void* user) {
  // This is the draw hook of "zy", yet it refreshes the captions of the whole form. Its own
  // caption is drawn afterwards, so it already shows the new class name.
  static_cast<InformationMenu*>(user)->RefreshTexts();
  c->DrawCaption(formX, formY, alpha, c->Caption());
}
