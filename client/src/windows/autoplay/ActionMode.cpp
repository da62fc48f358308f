// The advanced auto-play controller: its making and freeing, the start,
// the start point and the rules that turn it into the effective map,
// centre and range, the settings message, the remaining advanced time and
// the skill hold-back against players.
#include "client/src/windows/autoplay/ActionMode.h"

#include <cmath>
#include <cstdio>

#include "client/src/core/PtrArray.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/skillList.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "platform/sys/clock.h"

namespace {
// The leader of the player's team, null without a team.
const TeamMember* TeamLeader() {
  // The first member flagged as leader wins. The result points into the team list, so use it at
  // once rather than keep it across a change of the team.
  for (const TeamMember& m : TeamMenu::Members())
    if (m.isLeader) return &m;
  return nullptr;
}

// The leader to follow: FollowTeam checked and a leader who is not the player.
const TeamMember* FollowedLeader(const ActionMode* m) {
  // The box is tested first, so with it clear the callers fall through to their own start point
  // without a look at the team.
  if (!m->Checked(ActionMode::kFollowTeam)) return nullptr;
  const TeamMember* leader = TeamLeader();
  // A player who leads the team has nobody to follow and is treated like one without a team.
  if (!leader || (g_character && leader->id == g_character->id)) return nullptr;
  return leader;
}

// The difference is read as signed so that the wrap of the 32-bit millisecond clock does no harm:
// a hold-off until 5, asked at 0xFFFFFFFB, gives 10 and still counts as active.
bool HoldOffActive(const ActionMode* m) {
  return static_cast<int32_t>(m->travelHoldOff - plat::TimeGetTime()) > 0;
}

// With owned set, the entries are deleted as InviteRecord, so pass true just for a list holding
// those. Otherwise the array alone goes and its entries are left untouched. The caller's pointer
// is nulled through the reference, and a null list is accepted.
void FreeRecords(PtrArray*& list, bool owned) {
  if (!list) return;
  if (owned)
    for (int i = 0; i < list->count; ++i) delete static_cast<InviteRecord*>(list->items[i]);
  PtrArray::Free(list);
  list = nullptr;
}
}  // namespace

ActionMode* ActionMode::Instance() { return g_mainMenu ? g_mainMenu->actionMode : nullptr; }

ActionMode* ActionMode::Create() {
  auto* m = new ActionMode();
  const uint32_t now = plat::TimeGetTime();
  m->invitations = PtrArray::Create();
  m->givenUpTargets = PtrArray::Create();
  m->groundWatch = PtrArray::Create();
  m->requestedPickups = PtrArray::Create();
  m->loadTime = m->exitTimerStart = now;
  m->LoadAttackMaps();
  // The pages come before everything below that works on controls: SetRemainingTime writes to the
  // advance box and the two time captions, and the settings read at the end are held in these
  // controls.
  m->BuildPage1();
  m->BuildPage2();
  m->BuildPage3();
  m->BuildPage4();
  m->BuildPage5();
  m->currentPage = 0;
  m->appliedMask = 0xFFFF;
  m->rangeQuestion = nullptr;
  m->manualAction = 0;
  // Zero time unchecks and disables the advance box until a later call brings time above zero.
  m->SetRemainingTime(0, 0);
  for (int n = 0; n < kPages; ++n) m->BuildCommon(n);
  // The character's file; when the id is not known yet, the upkeep reads it.
  if (g_character && g_character->id) m->LoadConfig(g_character->id);
  m->firstSyncPending = 1;
  return m;
}

void ActionMode::Destroy(ActionMode* m) {
  if (!m) return;
  m->ClosePage();
  // The forms outlive the controller: none of their hooks may reach it.
  for (Form* f : m->pages)
    for (int i = 0; f && i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      // Cleared before the control objects are deleted below, since a component that still had its
      // hook could call into freed memory on the next draw, event or tip.
      c->SetEventCallback(nullptr, nullptr);
      c->SetDrawCallback(nullptr, nullptr);
      c->SetTipCallback(nullptr, nullptr);
    }
  for (CheckButton*& c : m->checks) delete c, c = nullptr;
  for (SlotBox*& s : m->slots) delete s, s = nullptr;
  for (SliderBar*& s : m->sliders) delete s, s = nullptr;
  for (RadioGroup*& r : m->radios) delete r, r = nullptr;
  delete m->petChoice;
  delete m->petMode;
  for (ComboBox*& c : m->priorities) delete c, c = nullptr;
  delete m->teamList;
  delete m->dropList;
  for (ScrollBar* b : {m->petBar, m->teamBar, m->dropBar, m->priorityBars[0], m->priorityBars[1],
                       m->priorityBars[2], m->priorityBars[3]})
    if (b) b->Free();
  FreeRecords(m->invitations, true);
  FreeRecords(m->givenUpTargets, false);
  FreeRecords(m->groundWatch, false);
  FreeRecords(m->requestedPickups, false);
  if (m->rangeQuestion) MsgBox::Destroy(m->rangeQuestion);
  if (m->exitCountdown) {
    m->exitCountdown->Destroy();
    delete m->exitCountdown;
  }
  delete m;
}

// A box that was not built reads as unchecked, so callers need no null test.
bool ActionMode::Checked(Check id) const { return checks[id] && checks[id]->checked; }

void ActionMode::SetChecked(Check id, bool on) {
  CheckButton* b = checks[id];
  // An unchanged state returns before the hook runs, which also ends the recursion if a hook leads
  // back here with the same value.
  if (!b || (b->checked != 0) == on) return;
  // Stored before the hook is called, so a hook that reads the box sees the new state.
  b->checked = on ? 1 : 0;
  if (b->changeCallback) b->changeCallback(b);
}

void ActionMode::RaiseManualAction(uint8_t level) {
  ActionMode* m = Instance();
  // A lower level does not replace a higher one: after a walk (2), using an item (1) leaves 2.
  // Start sets it back to 0.
  if (m && AutoFight::Instance()->running && m->manualAction < level) m->manualAction = level;
}

uint8_t ActionMode::AdvanceChecked() const { return Checked(kAdvance) ? 1 : 0; }

bool ActionMode::IsTeamLootAuto() const { return Checked(kUseTeamItemGetWay); }

void ActionMode::Start() {
  Character* c = g_character;
  if (c) SaveConfig(c->id);
  if (ObjInfoMenu* info = ObjInfoMenu::Instance()) info->SetTarget(nullptr);
  if (c) c->ClearAttackTarget();
  petRecalled = 0;
  nextSkillSlot = 0;
  travelHoldOff = 0;
  manualAction = 0;
  exitTimerStart = plat::TimeGetTime();
  bool inRange = false;
  if (c && startMap == c->mapIndex) {
    // Worked in double because the squares of map coordinates can exceed 32 bits. With the middle
    // range and no leader followed, the limit is 6 * 2 * 100 = 1200 units, or 18.75 tiles of 64.
    const double dx = static_cast<double>(c->x) - startX, dy = static_cast<double>(c->y) - startY;
    inRange = std::sqrt(dx * dx + dy * dy) <= GetRange(false);
  }
  if (!inRange) {
    // Levels 50 to 254 are asked whether to move the centre here, and Start carries on without
    // waiting for the answer. Lower levels and 255 get the current place as centre straight away.
    if (c && c->level >= 50 && c->level != 255) {
      if (rangeQuestion) MsgBox::Destroy(rangeQuestion);
      rangeQuestion = MsgBox::Create("系统帮助", "目前不在挂机设置范围内,\n是否设置当前位置为中心", 2, 0);
    } else {
      SetChecked(kAutoGoStart, true);
      SetStartHere();
    }
  }
  // The automatic reply, with forbidden words covered.
  char* masked = ForbidBase::Mask(g_forbidText, Caption(replyText));
  AutoFight::Instance()->SetReplyText(masked ? masked : Caption(replyText));
  if (masked) MemFree(masked);
  SendSettings();
}

void ActionMode::SendSettings() {
  if (AutoFight::Instance()->running) {
    uint8_t body[5];
    // Following the team outranks returning to the start point: with both boxes checked the byte
    // is 2 only if kFollowTeam is clear, otherwise 1.
    body[0] = Checked(kFollowTeam) ? 1 : Checked(kAutoGoStart) ? 2 : 0;
    // This is the effective map, so it may be the leader's or, during a hold-off, the one the
    // player stands on. A map of -1 goes out as 0xFFFFFFFF.
    PutU32(body + 1, static_cast<uint32_t>(GetStartMap(false)));
    hud::Send(64, 121, body, sizeof body);
  }
  // Runs even while auto-play is stopped, so following the team and attacking players are not left
  // checked together after this call.
  if (Checked(kFollowTeam)) SetChecked(kAtkPlayer, false);
}

void ActionMode::UpdatePlaceCaption(bool fromGuideMap) {
  if (!place) return;
  if (fromGuideMap) {
    if (startMap == -1) {
      place->SetCaption("", 1);
      return;
    }
    GuideMap* guide = GuideMap::Instance();
    if (const GuideMapEntry* e = guide ? guide->FindMap(startMap) : nullptr)
      place->SetCaptionF(1, "%s [%d, %d]", e->name.c_str(), startX / 64, startY / 64);
    return;
  }
  // Positions are shown in tiles of 64 units, so x = 6400 reads 100. A map absent from the list
  // leaves the old caption standing.
  if (const MapListEntry* e = g_mapList ? g_mapList->Find(startMap) : nullptr)
    place->SetCaptionF(1, "%s [%d:%d]", e->dir ? e->dir : "", startX / 64, startY / 64);
}

void ActionMode::SetStartPosition(int map, int x, int y) {
  startMap = map, startX = x, startY = y;
  SendSettings();
  UpdatePlaceCaption(false);
  if (g_character) g_character->TravelTo(map, x, y, nullptr, true);
}

void ActionMode::SetStartHere() {
  Character* c = g_character;
  if (!c) return;
  startMap = c->mapIndex;
  // The map object's position is preferred, and the character's own coordinates serve when there
  // is no such object.
  if (c->hero)
    startX = c->hero->m_x, startY = c->hero->m_y;
  else
    startX = c->x, startY = c->y;
  SendSettings();
  UpdatePlaceCaption(false);
}

int ActionMode::GetStartMap(bool force) const {
  // Order matters here and must match GetStartPoint, or map and point would describe different
  // places: hold-off first, then the leader, then the stored start. Passing force skips the
  // hold-off alone, not the leader.
  if (HoldOffActive(this) && !force) return g_character ? g_character->mapIndex : -1;
  if (const TeamMember* leader = FollowedLeader(this)) return leader->mapId;
  return startMap;
}

void ActionMode::GetStartPoint(bool force, int* x, int* y) const {
  Character* c = g_character;
  if (HoldOffActive(this) && !force) {
    *x = c ? c->x : -1, *y = c ? c->y : -1;
    return;
  }
  if (const TeamMember* leader = FollowedLeader(this)) {
    Map* map = c ? c->map : nullptr;
    // A leader present on the player's map gives an exact live position. Otherwise the team record
    // is used, which is accurate to a tile.
    if (MapObj* o = map ? map->FindObject(1, leader->id) : nullptr) {
      *x = o->m_x, *y = o->m_y;
    } else {
      // The team record keeps tiles.
      *x = leader->x * 64, *y = leader->y * 64;
    }
    return;
  }
  *x = startX, *y = startY;
}

int ActionMode::GetRange(bool alternative) const {
  const int range = radios[kAutoRange] ? radios[kAutoRange]->selected : 1;
  // Choices 0, 1 and 2 give factors 4, 2 and 1, so plain ranges are 2400, 1200 and 600, or 1440,
  // 720 and 360 for the alternative.
  const int f = range == 0 ? 4 : range == 1 ? 2 : 1;
  const int u = alternative ? 60 : 100;
  const TeamMember* leader = TeamLeader();
  const bool following = Checked(kFollowTeam) && TeamMenu::Members().size() > 1 && leader &&
                         !(g_character && leader->id == g_character->id);
  // Following tightens the range around the leader: factor 2 gives 2 * 2 * 100 + 200 = 600 instead
  // of 1200, and 240 instead of 720 for the alternative.
  if (following) return 2 * f * u + (alternative ? 0 : 200);
  return 6 * f * u;
}

void ActionMode::SetRemainingTime(uint32_t time1, uint32_t time2) {
  remainingTime1 = time1, remainingTime2 = time2;
  if (time1 + time2 == 0) {
    SetChecked(kAdvance, false);
    if (checks[kAdvance]) checks[kAdvance]->enabled = 0;
  } else if (checks[kAdvance]) {
    checks[kAdvance]->enabled = 1;
  }
  const uint32_t times[2] = {time1, time2};
  // Times are in seconds and leftover seconds are dropped: 3725 shows 1 hour and 2 minutes.
  for (int i = 0; i < 2; ++i)
    if (remaining[i]) remaining[i]->SetCaptionF(1, "%u 小时%u 分钟", times[i] / 3600, times[i] % 3600 / 60);
}

void ActionMode::ReplaceSkill(int oldId, int newId) {
  for (int k = 0; k < kSkillSlots; ++k) {
    SlotBox* s = slots[kSkill1 + k];
    // Ids are compared by their low 16 bits, and every slot holding the old skill is changed, not
    // just the first.
    if (s && static_cast<uint16_t>(s->contentId) == static_cast<uint16_t>(oldId))
      s->contentId = static_cast<uint16_t>(newId);
  }
  if (g_character) SaveConfig(g_character->id);
}

bool ActionMode::CanUseSkill(const SkillRecord* skill) const {
  Character* c = g_character;
  // True means no objection from this rule. It applies while auto-play runs and the target is of
  // kind 1; other checks on the skill remain the caller's business.
  if (!skill || !c || !AutoFight::Instance()->running) return true;
  if (!c->attackTarget || c->attackTarget->kind != 1) return true;
  const uint32_t now = plat::TimeGetTime();
  for (int k = 0; k < kSkillSlots; ++k) {
    const SlotBox* s = slots[kSkill1 + k];
    if (!s || s->locked || s->contentKind != 2 || static_cast<uint32_t>(s->contentId) != skill->id) continue;
    // Twice the cooldown must have passed since the slot was marked: with 3000 ms, a use at 10000
    // blocks the skill until 16000. A skill placed in two slots must satisfy both, and the
    // unsigned difference holds across a clock wrap.
    if (now - skillTimes[k] < 2 * skill->cooldown) return false;
  }
  return true;
}
