// The main bar "Main1": the experience and offline-experience bars with
// their text, the current skill, the notice icons and the mount buttons.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/src/data/SmallTables.h"
#include "client/src/data/skillList.h"
#include "client/src/player/Character.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatGroups.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/hud/MainMenu.h"

namespace {

// The level's ball count of "data\AdvExpConfig.txt" (0 when absent), from
// the table the start-up loader read.
int BallsOfLevel(int level) {
  const AdvExpConfig* table = AdvExpConfig::Instance();
  return table ? table->GetBall(level) : 0;
}

// The bar's fill for (value, next) or, at a level with balls, on the ball scale.
double Fraction(uint32_t value, uint32_t next, int balls, int ballsNeeded) {
  if (ballsNeeded) return (value / 100.0 + balls * 5000000.0) / (ballsNeeded * 5000000.0);
  return next ? static_cast<double>(value) / next : 0.0;
}

void DrawFill(const Sprite* s, Component* c, int formX, int formY, double f) {
  if (!s || s->frameCount <= 0 || f <= 0) return;
  if (f > 1) f = 1;
  int x = formX + c->x, y = formY + c->y;
  int width = static_cast<int>(c->width * f);
  if (width <= 0) return;
  ClipRect old = g_clipRect;
  SetClipRect(x, y, x + width - 1, y + c->height - 1);
  DrawSpriteFrame(s, 0, x, y, 256, 0);
  SetClipRect(old.left, old.top, old.right, old.bottom);
}

struct BarState {
  uint32_t offline = 0;  // offline experience O
  int balls = 0, ballsNeeded = 0;
};

BarState CurrentBarState() {
  BarState b;
  if (!g_character) return b;
  int level = g_character->level;
  b.ballsNeeded = BallsOfLevel(level);
  // The collected balls ride in the experience's high byte; the offline
  // experience is worth L x L x 150 for every whole hour of offline time the
  // offline-experience window keeps.
  b.balls = g_character->experienceHigh;
  const LixianjingyanMenu* offline = g_mainMenu ? g_mainMenu->lixianjingyanMenu : nullptr;
  if (offline) b.offline = offline->offlineSeconds / 3600 * static_cast<uint32_t>(level * level) * 150;
  return b;
}

void DrawExpBar(Component* c, int formX, int formY, int, void*) {
  if (!g_character) return;
  MainMenu::UpdateExpText(g_character->experience, g_character->expMax);
  BarState b = CurrentBarState();
  static SpriteHandle* fill = new SpriteHandle("BOX_EXP.spr", false);  // kept to the end of the run
  const Sprite* s = fill->Get() ? fill->Get()->GetSprite() : nullptr;
  DrawFill(s, c, formX, formY, Fraction(g_character->experience, g_character->expMax, b.balls, b.ballsNeeded));
}

void DrawOfflineBar(Component* c, int formX, int formY, int, void*) {
  if (!g_character) return;
  BarState b = CurrentBarState();
  uint32_t cur = g_character->experience, next = g_character->expMax;
  double f = MainMenu::OfflineFraction(cur, next, b.offline, b.balls, b.ballsNeeded);
  static SpriteHandle* fill = new SpriteHandle("DB_MAIN_LIXIANEXP.spr", false);  // kept to the end of the run
  const Sprite* s = fill->Get() ? fill->Get()->GetSprite() : nullptr;
  DrawFill(s, c, formX, formY, f);
}

}  // namespace

double MainMenu::OfflineFraction(uint32_t current, uint32_t next, uint32_t offline, int balls, int ballsNeeded) {
  // A small offline amount still shows: one hundredth of the bar beyond the experience.
  if (offline != 0 && offline < next / 100) return Fraction(current, next, 0, 0) + 0.01;
  return Fraction(current + offline, next, balls, ballsNeeded);
}

std::string MainMenu::ExpText(uint32_t current, uint32_t next, int, uint32_t offline, int balls, int ballsNeeded) {
  char text[128];
  if (ballsNeeded == 0) {
    std::snprintf(text, sizeof text, "经验:%u(离线 %u)/%u", current, offline, next);
  } else {
    int lead = balls * 5 + static_cast<int>(current / 100000000);
    if (lead != 0)
      std::snprintf(text, sizeof text, "经验:%d%08u(离线 %u)/%d00000000", lead, current % 100000000, offline,
                    ballsNeeded * 5);
    else
      std::snprintf(text, sizeof text, "经验:%d%u(离线 %u)/%d00000000", lead, current % 100000000, offline,
                    ballsNeeded * 5);
  }
  return text;
}

namespace {
// The learned skill of the current skill slot, with its record; false when none.
bool CurrentSkill(const LearnedSkill** learned, const SkillRecord** record) {
  const int slot = MainMenu::GetCurrentSkill();
  if (slot < 0 || !g_character || !g_character->learnedSkills) return false;
  *learned = FindLearnedSkillByNumber(g_character->learnedSkills, static_cast<uint8_t>(slot));
  *record = *learned ? FindSkill(g_skillTable, (*learned)->skillId) : nullptr;
  return *record != nullptr;
}

void DrawCurrentSkill(Component* c, int formX, int formY, int alpha, void*) {
  const LearnedSkill* learned = nullptr;
  const SkillRecord* record = nullptr;
  if (CurrentSkill(&learned, &record)) DrawSkillIcon(record, formX + c->x, formY + c->y, alpha, 0, 0, 1, nullptr, 0);
}

bool CurrentSkillTip(Component*, int x, int y, int, void*) {
  const LearnedSkill* learned = nullptr;
  const SkillRecord* record = nullptr;
  if (!CurrentSkill(&learned, &record)) return false;
  BuildSkillTooltip(record, x, y, learned->owner, learned->progress, 0, 1, 0);
  return true;
}

void SetExpHint(Form* main1, uint32_t current, uint32_t next) {
  BarState b = CurrentBarState();
  int level = g_character ? g_character->level : 0;
  std::string text = MainMenu::ExpText(current, next, level, b.offline, b.balls, b.ballsNeeded);
  for (const char* name : {"EXP", "lixianexp"})
    if (Component* c = hud::FindComponent(main1, name)) c->SetHint(text.c_str());
}
}  // namespace

void MainMenu::UpdateExpText(uint32_t current, uint32_t next) {
  if (g_mainMenu) SetExpHint(g_mainMenu->main1, current, next);
}

void MainMenu::SetCurrentSkill(int slot) {
  if (!g_mainMenu) return;
  g_mainMenu->currentSkill = slot;
  hud::SetVisible(g_mainMenu->main1, "mbnowskill", slot != -1);
  hud::SetVisible(g_mainMenu->main1, "nowskillbox", slot != -1);
}

int MainMenu::GetCurrentSkill() { return g_mainMenu ? g_mainMenu->currentSkill : -1; }

void MainMenu::LayOutNoticeIcons() {
  int x = 645;
  for (const char* name : {"miyutishi", "youjiantishi", "haoyou", "guanggao", "chongwu", "liqi", "qunliao"}) {
    Component* c = hud::FindComponent(main1, name);
    if (!c || !c->visible) continue;
    c->x = x;
    x -= 34;
  }
}

void MainMenu::UpdateBar() {
  UpdateIndicators();
  LayOutNoticeIcons();
  // The group chat icon: shown while any chat group holds unread lines.
  bool unread = false;
  for (const ChatGroup* g : ChatGroupList::Groups()) unread = unread || (g && g->newMessage);
  hud::SetVisible(main1, "qunliao", unread);
  // The mount buttons.
  hud::SetVisible(main1, "ride1", false);
  hud::SetVisible(main1, "ride", false);
  if (g_character && g_character->hero && g_character->rideByte)
    hud::SetVisible(main1, "ride", true);
  else if (g_character && g_character->rideByte == 1)
    hud::SetVisible(main1, "ride1", true);
}

void MainMenu::BindMainBar() {
  Form* f = main1;
  if (Component* c = hud::FindComponent(f, "EXP")) {
    c->SetDrawCallback(&DrawExpBar, this);
    c->mouseTransparent = 1;
  }
  if (Component* c = hud::FindComponent(f, "lixianexp")) c->SetDrawCallback(&DrawOfflineBar, this);
  if (Component* c = hud::FindComponent(f, "nowskill")) {
    c->SetDrawCallback(&DrawCurrentSkill, this);
    c->SetTipCallback(&CurrentSkillTip, this);
  }
  for (const char* hidden : {"mbnowskill", "nowskillbox", "add", "db2", "haoyou", "guanggao", "chongwu", "qunliao"})
    hud::SetVisible(f, hidden, false);
  SetExpHint(f, 1, 1);  // g_mainMenu is not set while the HUD is made
}
