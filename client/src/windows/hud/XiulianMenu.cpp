/*
 * Runs the window "xiulian", where the player picks a skill slot, sees what its next level costs
 * and asks for the level-up. A slot click only changes the selected index; Update then refreshes
 * the costs, their colours and the button from the character's current values. The level-up button
 * opens a question box, and a later Update reads the answer and sends the request. The learned
 * levels also add up to a realm with stars, drawn as a picture with a tip. The window shares its
 * screen position with the skills window that owns it, and each hands it to the other when they
 * swap.
 */
#include "client/src/windows/hud/XiulianMenu.h"

#include "client/src/windows/social/ClientHome.h"

#include <cstdio>
#include <cstring>

#include "client/src/data/skillList.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/social/ClientHome.h"

namespace {

// The three cost tables are indexed 1 to 10 for levels 101 to 110, and levels 111 to 120 use the
// same entries doubled. Entry 0 is a filler that CostOf never reads.
const int64_t kGold[11] = {0, 12000000, 12360000, 12730800, 13112724, 13506105,
                           13911286, 14328627, 14758486, 15201240, 15657278};
const int64_t kExperience[11] = {0,         83989500,  88189875,  92598423,  97228344, 102000000,
                                 107100000, 112455000, 118077750, 123981637, 130180719};
const int64_t kContribution[11] = {0, 163, 166, 169, 172, 175, 178, 181, 184, 187, 190};
const char* const kRealmNames[13] = {"初学乍练", "初窥门径", "登堂入室", "渐入佳境", "略有小成", "出类拔萃", "登峰造极",
                                     "出神入化", "返璞归真", "超凡入圣", "天人合一", "练虚合道", "道法自然"};
// The base bonus for realms 0 to 10, from which RealmTip derives all six values. Realms 11 and 12
// have their own fixed texts there.
const int kRealmValue[11] = {0, 50, 70, 110, 170, 250, 340, 440, 550, 670, 800};

// These sprites are shared by the whole file: Create loads them when the first is null, Destroy
// frees them and sets them to null, and the drawing code tests each one.
Sprite* g_realmSprite = nullptr;    // "P_JINGJIE.spr"
Sprite* g_slotFrame = nullptr;      // "MB_SKILL_GAI.spr"
Sprite* g_selectedFrame = nullptr;  // "BT_SKILL_GAILV.spr"

std::string Grouped(int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the number of digits left is a multiple of three: 12360000 has 8
    // digits, so commas come before the third and the sixth, giving 12,360,000.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

int64_t Money() {
  const ItemList* bag = g_character ? g_character->activeList : nullptr;
  return bag ? bag->m_money : 0;
}
int64_t Experience() { return g_character ? g_character->experience : 0; }

void Colour(Component* c, bool enough) {
  if (!c) return;
  if (enough)
    c->SetCaptionColor(0, 255, 0);
  else
    c->SetCaptionColor(255, 0, 0);
}

// Finds the 0-based slot of a component by looking up the names "skill11", "skill12" and so on and
// comparing pointers. Gives -1 when none matches, which callers must test before using it as an
// index.
int SlotOf(XiulianMenu* w, Component* c) {
  char name[16];
  for (int n = 1; n <= XiulianMenu::kSkills; ++n) {
    std::snprintf(name, sizeof name, "skill1%d", n);
    if (w->form && w->form->GetComponent(name) == c) return n - 1;
  }
  return -1;
}

}  // namespace

namespace {
int64_t FamilyContribution(const ClientHome* family, uint32_t playerId) {
  // The cast is needed because GetMemberContribution is not const, while this hook's signature
  // takes a const family.
  return family ? const_cast<ClientHome*>(family)->GetMemberContribution(playerId) : 0;
}
}  // namespace

// A replaceable hook for reading a member's contribution. It may be set to null, in which case the
// window counts the contribution as 0.
int64_t (*XiulianMenu::memberContribution)(const ClientHome* family, uint32_t playerId) = FamilyContribution;

// Raises to a power by repeated squaring. For 3 to the 5th (binary 101) the result becomes 3, the
// base goes to 9 and then 81, and the last bit gives 3 * 81 = 243. Products are formed unsigned,
// so an overflow wraps around instead of being undefined.
int32_t IntPow(int32_t base, int32_t exponent) {
  // Widened to 64 bits before the sign change, since the smallest int32_t has no positive
  // counterpart in 32 bits.
  uint32_t e = static_cast<uint32_t>(exponent < 0 ? -static_cast<int64_t>(exponent) : exponent);
  int32_t result = 1, b = base;
  while (e) {
    if (e & 1) result = static_cast<int32_t>(static_cast<uint32_t>(result) * static_cast<uint32_t>(b));
    b = static_cast<int32_t>(static_cast<uint32_t>(b) * static_cast<uint32_t>(b));
    e >>= 1;
  }
  if (exponent >= 0) return result;
  // A negative exponent gives the integer part of the reciprocal, which is 0 unless the power is 1
  // or -1. A power of 0 is caught first to avoid dividing by zero.
  return result == 0 ? 0 : 1 / result;
}

// The level passed in is the one to be reached, not the current one. Level 50 costs 10 * 125000 -
// 2500 = 1247500 gold, 9997500 experience and 60 contribution; level 111 costs 24000000 gold,
// twice that of level 101.
XiulianMenu::Cost XiulianMenu::CostOf(int level) {
  Cost c;
  if (level >= 101 && level <= 110) {
    c.gold = kGold[level - 100], c.experience = kExperience[level - 100], c.contribution = kContribution[level - 100];
  } else if (level >= 111 && level <= 120) {
    c.gold = 2 * kGold[level - 110], c.experience = 2 * kExperience[level - 110];
    c.contribution = 2 * kContribution[level - 110];
  } else {
    const double cube = IntPow(level, 3), square = IntPow(level, 2);
    c.gold = static_cast<int64_t>(10.0 * cube - square);
    c.experience = static_cast<int64_t>(80.0 * cube - square);
    // Contribution is first asked for at level 21, where it is 2; up to level 20 the formula isn't
    // positive and gives 0.
    c.contribution = 2 * level - 40 > 0 ? 2 * level - 40 : 0;
  }
  return c;
}

XiulianMenu::Realm XiulianMenu::RealmOf(const int levels[kSkills]) {
  int sum = 0;
  // The division is made per skill, so leftovers don't add up: two skills at 19 count 2 together,
  // not 3.
  for (int n = 0; n < kSkills; ++n) sum += levels[n] / 10;
  Realm r;
  // Six full tens make one realm and the rest are stars: a sum of 27 gives realm 4 with 3 stars.
  // The realm isn't capped here, so code that uses it as an index must check the range.
  r.realm = sum / 6;
  // From realm 12 on the star count is fixed at 7, which fills all six places in RealmTip.
  r.stars = r.realm >= 12 ? 7 : sum % 6;
  return r;
}

const char* XiulianMenu::RealmName(int realm) { return realm >= 0 && realm <= 12 ? kRealmNames[realm] : ""; }

std::string XiulianMenu::RealmTip(int realm, int stars) {
  std::string t = "\x01(255,0,255)";
  for (int k = 0; k < 6; ++k) t += k < stars ? "★" : "☆";
  char line[128];
  std::snprintf(line, sizeof line, "\x01(0,255,0)\n%s 效果:", RealmName(realm));
  t += line;
  if (realm == 11) {
    t += "\n生命上限 + 6000\n物攻     + 1000\n法术     + 1000\n护甲     + 4000\n魔御     + 4000\n命中     + 1000";
  } else if (realm == 12) {
    t += "\n生命上限 + 7500\n物攻     + 1250\n法术     + 1250\n护甲     + 5000\n魔御     + 5000\n命中     + 1250";
  } else {
    // The value is multiplied by 6, 1, 1, 4, 4 and 1 for the six lines. Realm 3 has 110, so the
    // tip shows 660, 110, 110, 440, 440 and 110.
    const int v = realm >= 0 && realm <= 10 ? kRealmValue[realm] : 0;
    std::snprintf(line, sizeof line, "\n生命上限 + %d\n物攻     + %d\n法术     + %d\n护甲     + %d\n魔御     + %d\n命中     + %d",
                  6 * v, v, v, 4 * v, 4 * v, v);
    t += line;
  }
  t += "\x01(255,255,0)\n任意技能提高10级可点亮一颗星";
  return t;
}

// ---------------------------------------------------------------- the record

XiulianMenu* XiulianMenu::Create(SkillsMenu* owner) {
  auto* w = new XiulianMenu();
  w->owner = owner;
  w->form = hud::FindForm("xiulian");
  if (!g_realmSprite) {
    g_realmSprite = LoadSprite("P_JINGJIE.spr", false);
    g_slotFrame = LoadSprite("MB_SKILL_GAI.spr", false);
    g_selectedFrame = LoadSprite("BT_SKILL_GAILV.spr", false);
  }
  Form* f = w->form;
  // Without the form the window object still exists but has no hooks; Refresh, ToggleOpen and
  // OpenAt return early in that case.
  if (!f) return w;
  char name[16];
  for (int n = 1; n <= kSkills; ++n) {
    std::snprintf(name, sizeof name, "skill1%d", n);
    if (Component* c = f->GetComponent(name)) {
      c->SetDrawCallback(DrawSlot, w);
      c->SetEventCallback(OnSlotClick, w);
      c->SetTipCallback(DrawSlotTip, w);
    }
  }
  for (int n = 1; n <= 5; ++n) {
    std::snprintf(name, sizeof name, "btn%d", n);
    if (Component* c = f->GetComponent(name)) c->SetEventCallback(OnTabClick, w);
  }
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
  if (Component* c = f->GetComponent("lvlup")) c->SetEventCallback(OnLevelUp, w);
  if (Component* c = f->GetComponent("jingjie")) {
    c->SetDrawCallback(DrawRealm, w);
    c->SetTipCallback(DrawRealmTip, w);
  }
  return w;
}

void XiulianMenu::Destroy(XiulianMenu* w) {
  if (!w) return;
  if (w->form) w->form->Close(true);
  MsgBox::Destroy(w->box);
  for (Sprite** s : {&g_realmSprite, &g_slotFrame, &g_selectedFrame}) {
    FreeSprite(*s);
    *s = nullptr;
  }
  delete w;
}

// The level of slot n comes from the proficiency of the learned skill kFirstSkill + n. An
// unlearned skill also gives 0, so callers that must tell the two apart pass the learned flag.
int XiulianMenu::LevelOf(int n, bool* learned) const {
  const LearnedSkillEntry* e = SkillsMenu::FindSkillById(static_cast<uint32_t>(kFirstSkill + n));
  if (learned) *learned = e != nullptr;
  return e ? static_cast<int>(e->proficiency) : 0;
}

int XiulianMenu::NextLevel() const {
  bool learned = false;
  const int level = LevelOf(selected, &learned);
  return learned ? level + 1 : 1;
}

void XiulianMenu::Update() {
  Refresh();
  // A result of -1 means the question is still unanswered, so the box stays for a later Update.
  if (!box || box->result == -1) return;
  if (box->result == 0) {
    // The id comes from the box and not from the selected slot, because the player may have
    // clicked another slot while the question was open.
    const uint16_t id = static_cast<uint16_t>(box->userValue);
    // The skill id goes out low byte first: 0x1234 is sent as 0x34, 0x12.
    uint8_t payload[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
    hud::Send(65, 93, payload, 2);
  }
  // Any answer closes the box, and clearing the pointer keeps the next Update from handling the
  // same answer twice.
  MsgBox::Destroy(box);
  box = nullptr;
}

void XiulianMenu::Refresh() {
  if (!form) return;
  const SkillRecord* r = FindSkill(g_skillTable, static_cast<uint16_t>(kFirstSkill + selected));
  if (!r) return;
  const Cost cost = CostOf(NextLevel());
  Component* lvlup = form->GetComponent("lvlup");
  // Starts as true and each cost that isn't met turns it off. A cost is tested only if the form
  // has its component.
  bool enabled = true;
  if (Component* c = form->GetComponent("skillname")) c->SetCaption(r->GetName(), c->alignment);
  if (Component* c = form->GetComponent("gold")) {
    c->SetCaption(Grouped(cost.gold).c_str(), c->alignment);
    Colour(c, Money() >= cost.gold);
    enabled = enabled && Money() >= cost.gold;
  }
  if (Component* c = form->GetComponent("exp")) {
    c->SetCaptionF(c->alignment, "%lld", static_cast<long long>(cost.experience));
    Colour(c, Experience() >= cost.experience);
    enabled = enabled && Experience() >= cost.experience;
  }
  if (Component* c = form->GetComponent("gongxian")) {
    c->SetCaptionF(c->alignment, "%lld", static_cast<long long>(cost.contribution));
    const ClientHome* family = g_character ? g_character->family : nullptr;
    const int64_t have = family && memberContribution ? memberContribution(family, g_character->id) : 0;
    // A cost of 0 passes even for a player without a family; any other cost needs a family and
    // enough contribution in it.
    const bool enough = cost.contribution == 0 || (family && have >= cost.contribution);
    Colour(c, enough);
    enabled = enabled && enough;
  }
  // At the top the button stays live so that a click can say so.
  bool learned = false;
  // LevelOf has to stand on the left of the && because that call fills in learned.
  if (LevelOf(selected, &learned) >= kTopLevel && learned) enabled = true;
  if (lvlup) lvlup->SetEnable(enabled);
}

// Checks the selected skill and asks the player, but sends nothing itself: the question box keeps
// the skill id until Update finds the answer. A learned skill at the top level only gets a chat
// message.
void XiulianMenu::ConfirmLevelUp() {
  const uint16_t id = static_cast<uint16_t>(kFirstSkill + selected);
  if (!FindSkill(g_skillTable, id)) return;
  bool learned = false;
  if (LevelOf(selected, &learned) >= kTopLevel && learned) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "修炼已达顶级");
    return;
  }
  // Money and experience are read again at the click, since the button's state dates from the last
  // Refresh.
  const Cost cost = CostOf(NextLevel());
  if (Money() < cost.gold || Experience() < cost.experience) return;
  const ClientHome* family = g_character ? g_character->family : nullptr;
  if (cost.contribution > 0 && family) {
    const int64_t have = memberContribution ? memberContribution(family, g_character->id) : 0;
    if (have < cost.contribution) return;
  }
  char text[256];
  std::snprintf(text, sizeof text, "升级需要 金钱%lld,经验%lld,贡献%lld\n确定要升级吗？", static_cast<long long>(cost.gold),
                static_cast<long long>(cost.experience), static_cast<long long>(cost.contribution));
  // An earlier question is dropped first, so at most one box is open and it belongs to the latest
  // click.
  MsgBox::Destroy(box);
  box = MsgBox::Create("提示", text, 2, 0);
  if (box) box->userValue = id;
}

void XiulianMenu::ToggleOpen() {
  if (!form) return;
  Form* skills = owner ? owner->form : nullptr;
  if (form->open) {
    // The skills window takes over this window's place before it closes, so a moved window isn't
    // lost when the player switches back; OpenAt does the reverse.
    if (skills) skills->SetPosition(form->x, form->y);
    form->Close(true);
  } else {
    OpenAt(skills);
  }
}

void XiulianMenu::OpenAt(Form* at) {
  if (!form) return;
  if (at) form->SetPosition(at->x, at->y);
  form->Open(true);
}

// ---------------------------------------------------------------- hooks

void XiulianMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<XiulianMenu*>(user);
  const int n = SlotOf(w, c);
  const SkillRecord* r = n >= 0 ? FindSkill(g_skillTable, static_cast<uint16_t>(kFirstSkill + n)) : nullptr;
  if (!r) return;
  const int x = formX + c->x, y = formY + c->y;
  DrawSkillIcon(r, x, y, alpha, 0, 0, 0, nullptr, 0);
  // The drawing order matters: the frame goes over the icon, the selection mark over both and the
  // level number on top. An unlearned skill shows 0.
  if (g_slotFrame) DrawSpriteFrame(g_slotFrame, 0, x - 2, y - 2, alpha, 0);
  if (n == w->selected && g_selectedFrame) DrawSpriteFrame(g_selectedFrame, 0, x + 1, y + 1, alpha, 0);
  if (g_smallFont) {
    Font::SetColor(g_smallFont, 216, 200, 136);
    DrawText(g_smallFont, x + 22, y + 28, 0, "%d", w->LevelOf(n));
  }
}

bool XiulianMenu::DrawSlotTip(Component* c, int x, int y, int, void* user) {
  auto* w = static_cast<XiulianMenu*>(user);
  const int n = SlotOf(w, c);
  const SkillRecord* r = n >= 0 ? FindSkill(g_skillTable, static_cast<uint16_t>(kFirstSkill + n)) : nullptr;
  if (!r) return false;
  const LearnedSkillEntry* e = SkillsMenu::FindSkillById(static_cast<uint32_t>(kFirstSkill + n));
  // An unlearned skill still gets its tooltip, with -1 in place of the treasure value and a
  // proficiency of 0.
  BuildSkillTooltip(r, x, y, e ? e->treasure : -1, e ? e->proficiency : 0, 0, 1, 0);
  return false;
}

void XiulianMenu::OnSlotClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<XiulianMenu*>(user);
  const int n = SlotOf(w, e->component);
  // Nothing else needs updating here, as the next Refresh reads the new index for the name, costs
  // and button.
  if (n >= 0) w->selected = n;
}

void XiulianMenu::OnTabClick(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<XiulianMenu*>(user);
  char name[16];
  for (int n = 1; n <= 5; ++n) {
    std::snprintf(name, sizeof name, "btn%d", n);
    if (w->form->GetComponent(name) != e->component) continue;
    // The position is handed over before Show, so that the skills window comes up where this one
    // stands. Button "btn1" asks for page 0 and "btn5" for page 4.
    if (w->owner && w->owner->form) w->owner->form->SetPosition(w->form->x, w->form->y);
    if (w->owner) w->owner->Show(n - 1, 0);
    // Its own tab has just opened it again (or left it open): close it.
    if (w->form->open) w->ToggleOpen();
    return;
  }
}

void XiulianMenu::OnClose(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<XiulianMenu*>(user)->ToggleOpen();
}

void XiulianMenu::OnLevelUp(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<XiulianMenu*>(user)->ConfirmLevelUp();
}

void XiulianMenu::DrawRealm(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<XiulianMenu*>(user);
  int levels[kSkills];
  for (int n = 0; n < kSkills; ++n) levels[n] = w->LevelOf(n);
  const Realm r = RealmOf(levels);
  // The realm is the frame number, so a realm beyond the sprite's frames draws nothing.
  if (g_realmSprite && r.realm < g_realmSprite->frameCount)
    DrawSpriteFrame(g_realmSprite, r.realm, formX + c->x, formY + c->y, alpha, 0);
}

bool XiulianMenu::DrawRealmTip(Component*, int x, int y, int, void* user) {
  auto* w = static_cast<XiulianMenu*>(user);
  int levels[kSkills];
  for (int n = 0; n < kSkills; ++n) levels[n] = w->LevelOf(n);
  const Realm r = RealmOf(levels);
  std::string text = RealmTip(r.realm, r.stars);
  // Limits the tip to 1023 bytes before it is passed on as a C string.
  if (text.size() > 1023) text.resize(1023);
  ShowItemTip(x, y, text.c_str(), 0, false);
  return false;
}
