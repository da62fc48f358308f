// A player's action states, poses and animations, its facing and its
// movement toward a target point (24.8 fixed point for others, a straight
// line for the local player, which reports its position to the server).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/Cloth.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/core/debug_def.h"
#include "platform/sys/clock.h"

// Turns an action state into a pose, an animation index and an animation name, and moves the
// player toward its target. SetAction picks the pose through ChoosePose and starts it with
// PlayAction, while ApplyMove and PlaceAt set position and target. UpdateMovement converts elapsed
// time into pixels, MoveStep spends them along the line or by fixed-point steps, and arrival leads
// back to the standing state. The target must be in place before SetAction runs, since it decides
// the facing and whether a run may end.
void SendPlayerRequest(uint8_t sub, const uint8_t* payload, size_t size);  // mapPlayerMessages.cpp

namespace {

const char* const kMainNames[27] = {"Stand",   "Walk",      "Run",       "Stand",     "SitDown",   "SitUp",
                                    "Skill",   "Cast",      "Shoot",     "Death",     "Attack1",   "Attack2",
                                    "Attack3", "Attack4",   "H_Stand",   "H_Run",     "H_Hurt",    "H_Skill",
                                    "H_Stand", "H_Shoot",   "H_Death",   "H_Attack1", "H_Attack2", "H_Attack3",
                                    "H_Attack4", "Throw",   "CJ"};
// Differs from kMainNames just in the strikes, 10 to 13 and 21 to 24, so an index stands for the
// same action in both tables.
const char* const kSkillNames[27] = {"Stand",    "Walk",      "Run",        "Stand",      "SitDown",    "SitUp",
                                     "Skill",    "Cast",      "Shoot",      "Death",      "AttackS1",   "AttackS2",
                                     "AttackS3", "AttackS4",  "H_Stand",    "H_Run",      "H_Hurt",     "H_Skill",
                                     "H_Stand",  "H_Shoot",   "H_Death",    "H_AttackS1", "H_AttackS2", "H_AttackS3",
                                     "H_AttackS4", "Throw",   "CJ"};

// Pose to action index: [class 2][mounted][pose]; -1 is index 0.
const int kPoseTable[2][2][12] = {
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {14, 15, 15, 16, -1, -1, 17, 18, 19, 20, 21, 22}},
    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}, {14, 15, 15, 16, -1, -1, 17, 18, 19, 20, 23, 24}},
};

// Pose 10 with looks[2] of 2 gives 12 on foot and 23 when looks[5] is set. The sitting poses 4 and
// 5 have no mounted action and fall back to index 0, as do values out of range.
int PoseIndex(const uint8_t looks[8], int pose) {
  if (looks[2] > 2 || pose < 0 || pose > 11) return 0;
  int index = kPoseTable[looks[2] == 2 ? 1 : 0][looks[5] != 0 ? 1 : 0][pose];
  return index < 0 ? 0 : index;
}

int ActionDistance(int ax, int ay, int bx, int by) {
  return static_cast<int>(PointDistance(GeoPoint{ax, ay}, GeoPoint{bx, by}));
}

}  // namespace

const char* PlayerActionName(int index, bool skill) {
  if (index < 0 || index > 26) index = 0;
  return skill ? kSkillNames[index] : kMainNames[index];
}

// Must run before m_state is overwritten: state 0 reached from state 3 plays pose 5, the rise,
// instead of pose 0. State 18 keeps the pose already shown, and state 4 draws one of two swings at
// random.
int MapObj_Player::ChoosePose(int state) {
  int pose;
  switch (state) {
    case 0: pose = m_state == 3 ? 5 : 0; break;
    case 1: pose = 1; break;
    case 2: pose = 2; break;
    case 3:
    case 13: pose = 4; break;
    case 4: pose = 10 + std::rand() % 2; break;
    case 5: pose = 3; break;
    case 6: pose = 9; break;
    case 8: pose = 6; break;
    case 15: pose = 7; break;
    case 18: pose = m_pose; break;
    default: pose = 0; break;
  }
  m_pose = pose;
  return PoseIndex(m_looks, pose);
}

void MapObj_Player::SetAction(int state) {
  if (m_ghost && state == 6) return;
  if (state != 4) m_attackLock = 0;
  if (state == 12) state = 3;
  const bool local = IsLocal();
  // Leaving a stall is handled before the cast lock below, so the stall ends even when the lock
  // then refuses the new state.
  if ((m_state == 13 || m_state == 14) && state != 13 && state != 14) {
    if (local) g_character->EndStall();
    MemFree(m_bubbleText);
    m_bubbleText = nullptr;
    m_bubbleAge = 0;
  }
  if (local) {
    // While a cast holds the lock, the local player's other state changes are dropped. State 6
    // breaks through and resets the cast flags, so no cast stays pending.
    if (g_character->castLock && state != 6) return;
    if (state == 6) {
      g_character->castLock = 0;
      g_character->castConfirmed = g_character->castRequested = g_character->awaitingCast = 0;
      DebugPrintf("Death\n");
    }
  }
  const bool changed = state != m_state;
  // The pose looks at the state being left (standing up from a sit).
  const int index = changed || state != 8 ? ChoosePose(state) : -1;
  if (changed) {
    if (local && m_state == 2) {
      // Sent while m_state is still 2, so the server learns where the run was broken off.
      SendPosition();
      if (g_character->autoMove && state != 2 && state != 9 && state != 0) g_character->autoMove = 0;
    } else if (!local && m_state == 2 && !Arrived() && state == 0) {
      // MoveStep calls SetAction(0) again once position and target are equal, and this test then
      // lets it pass.
      return;  // it runs on to its target
    }
    m_dirty = 1;
    if (m_state == 6) RestoreStateEffects();
    // Has to precede PlayAction, which looks for state 8 in m_state, and the worn shape, which
    // picks its animation by it.
    m_state = static_cast<uint8_t>(state);
  }
  // The index is -1 when state 8 is set again while already active, so the running animation is
  // not started over.
  if (index >= 0) PlayAction(index, false);
  if (!m_actionPlayer) return;
  switch (state) {
    case 2:
      m_dir = static_cast<uint8_t>(GetDirection8(GeoPoint{m_x, m_y}, GeoPoint{m_targetX, m_targetY}, m_dir));
      m_actionPlayer->SetFps(m_rate);
      break;
    case 6:
      ClearStates();
      m_actionPlayer->SetFps(m_rate);
      break;
    case 4:
      // Strikes run at a fixed pace instead of m_rate: 35 for rate class 2, 25 for the others.
      // With m_rate at 50 or 25 respectively, the player's current pace is left alone.
      if (m_attackRateClass != 2) {
        if (m_rate != 25) m_actionPlayer->SetFps(25);
      } else if (m_rate != 50) {
        m_actionPlayer->SetFps(35);
      }
      break;
    default: m_actionPlayer->SetFps(m_rate); break;
  }
}

void MapObj_Player::PlayAction(int actionIndex, bool useSkillNames) {
  // State 8 may replay the index already shown; in other states a repeat would throw the animation
  // back to its start.
  if (actionIndex == m_actionIndex && m_state != 8) return;
  // ChoosePose draws 10 or 11 at random, so a repeated state 4 could otherwise cut a running swing
  // short by switching to its partner.
  if ((m_actionIndex == 10 && actionIndex == 11) || (m_actionIndex == 11 && actionIndex == 10)) return;
  // A new action ends the strike that set the lock, whether or not its
  // animation carried an "unlock" event.
  m_attackLock = 0;
  m_actionIndex = actionIndex;
  m_avatar->SetAction(actionIndex);
  if (m_shape.Worn()) {
    m_shape.SelectAction(actionIndex);
  } else if (m_actionPlayer) {
    const char* name = PlayerActionName(actionIndex, useSkillNames);
    // Index 15 serves both mounted walking and running, and a horse entry may name its own
    // animation for it.
    if (actionIndex == 15) {
      const HorseEntry* horse = ClothTables::GetHorse(m_looks[5]);
      if (horse && horse->action[0]) name = horse->action;
    }
    m_actionPlayer->SetAction(name);
  }
  // UpdateMovement measures pixels from this moment, so time and distance covered restart
  // together. Resetting one alone would cause a jump or a stall.
  m_moveStart = static_cast<int32_t>(plat::TimeGetTime());
  m_moved = 0;
}

// Sets the index directly because PlayAction would refuse the same swing twice in a row, or a
// change between 10 and 11.
void MapObj_Player::NextAttackSwing() {
  m_attackLock = 0;
  int index = PoseIndex(m_looks, 10 + std::rand() % 2);
  m_actionIndex = index;
  m_avatar->SetAction(index);
  if (m_shape.Worn())
    m_shape.SelectAction(index);
  else if (m_actionPlayer)
    m_actionPlayer->SetAction(PlayerActionName(index, false));
}

// Chooses the animation from the skill's action text, with anything unrecognised played as the
// general skill action. For example, "attack2" with m_looks[2] of 2 on a mount starts at 23 and
// becomes 24. An unknown skill id leaves the current animation running.
void MapObj_Player::SelectSkillAction(int skillId) {
  const SkillRecord* skill = FindSkill(g_skillTable, static_cast<uint16_t>(skillId));
  if (!skill) return;
  const char* action = skill->action ? skill->action : "";
  const int c = m_looks[2];
  const bool mounted = m_looks[5] != 0;
  int index;
  if (CompareNoCase(action, "attack1") == 0 || CompareNoCase(action, "attack2") == 0) {
    if (c > 2) return;
    bool second = CompareNoCase(action, "attack2") == 0;
    index = c == 2 ? (mounted ? 23 : 12) : (mounted ? 21 : 10);
    if (second) ++index;
  } else if (CompareNoCase(action, "throw") == 0) {
    index = 25;
  } else if (CompareNoCase(action, "shoot") == 0) {
    index = mounted ? 19 : 8;
  } else {
    index = mounted ? 17 : 6;
  }
  if (index == m_actionIndex && m_state != 8) return;
  if (!mounted && c < 2 && ((index == 10 && m_actionIndex == 11) || (index == 11 && m_actionIndex == 10))) return;
  m_attackLock = 0;
  m_actionIndex = index;
  m_avatar->SetAction(index);
  if (m_shape.Worn())
    m_shape.SelectAction(index);
  else if (m_actionPlayer)
    m_actionPlayer->SetAction(PlayerActionName(index, true));
  m_moveStart = static_cast<int32_t>(plat::TimeGetTime());
  m_moved = 0;
}

void MapObj_Player::SetDirection(int dir) {
  if (dir == m_shownDir) return;
  m_shownDir = static_cast<uint8_t>(dir);
  m_avatar->SetDirection(dir);
  m_dirty = 1;
}

// Position and target become equal, so no movement is left to do and StartLine returns without
// touching the line.
void MapObj_Player::PlaceAt(int x, int y) {
  m_posX = m_targetX = x;
  m_posY = m_targetY = y;
  StartLine();
  m_fixedX = x * 256;
  m_fixedY = y * 256;
  SetPosition(x, y);
}

void MapObj_Player::ApplyMove(const uint8_t* r) {
  // A forced move runs to its end undisturbed, and for 200 ms after m_stopTime incoming moves are
  // ignored too.
  if (m_forcedMove) return;
  if (m_stopTime != 0 && plat::TimeGetTime() - m_stopTime < 200) return;
  const uint8_t state = r[4];
  const int x = GetU16(r + 5), y = GetU16(r + 7), tx = GetU16(r + 9), ty = GetU16(r + 11);
  if (tx == m_targetX && ty == m_targetY && state == m_state) return;
  // Other players jump to the reported place when it is more than 300 pixels off. Smaller gaps
  // keep the shown position, and the walk simply starts from there.
  if (!IsLocal() && ActionDistance(x, y, m_posX, m_posY) > 300) {
    m_posX = x;
    m_posY = y;
  }
  m_targetX = tx;
  m_targetY = ty;
  StartLine();
  m_dir = static_cast<uint8_t>(GetDirection8(GeoPoint{m_x, m_y}, GeoPoint{m_targetX, m_targetY}, m_dir));
  m_fixedX = m_posX * 256;
  m_fixedY = m_posY * 256;
  SetAction(state);
  m_dirty = 1;
}

// Prepares a line along the longer axis, in 1/256 units. From (100,100) to (400,500) the length is
// 500 and y is the major axis: scale = 400 * 256 / 1000 = 102, half the y gain per pixel
// travelled, and slope = 300 * 256 / 400 = 192, the x gain per pixel of y.
void MapObj_Player::StartLine() {
  if (!IsLocal() || Arrived()) return;
  if (!m_line) m_line = new PlayerLine();
  const int dx = m_targetX - m_posX, dy = m_targetY - m_posY;
  m_line->startX = m_posX;
  m_line->startY = m_posY;
  m_line->length = ActionDistance(m_targetX, m_targetY, m_posX, m_posY);
  m_line->yMajor = std::abs(dy) > std::abs(dx) ? 1 : 0;
  const int major = m_line->yMajor ? dy : dx, minor = m_line->yMajor ? dx : dy;
  m_line->scale = m_line->length > 0 ? (major * 256) / (2 * m_line->length) : 0;
  m_line->slope = major != 0 ? (minor * 256) / major : 0;
  m_line->travelled = 0;
}

// Returns true on arrival and leaves the final snap to MoveStep. Each point is computed from the
// start, so rounding does not add up. In the StartLine example, 250 pixels travelled give y = 100
// + 102 * 250 * 2 / 256 = 299 and x = 100 + 199 * 192 / 256 = 249.
bool MapObj_Player::StepAlongLine(int pixels) {
  if (!m_line) return true;
  m_line->travelled += pixels;
  if (m_line->travelled >= m_line->length) return true;
  const int major = m_line->yMajor ? m_line->startY : m_line->startX;
  const int minorStart = m_line->yMajor ? m_line->startX : m_line->startY;
  const int newMajor = major + (m_line->scale * m_line->travelled * 2) / 256;
  const int newMinor = minorStart + ((newMajor - major) * m_line->slope) / 256;
  if (m_line->yMajor) {
    m_posY = newMajor;
    m_posX = newMinor;
  } else {
    m_posX = newMajor;
    m_posY = newMinor;
  }
  if (IsLocal() && m_sentX != 0 && ActionDistance(m_sentX, m_sentY, m_posX, m_posY) >= 300) SendPositionAt(m_posX, m_posY);
  return false;
}

// Adds to the 24.8 position so that fractions of a pixel survive between steps. With the target 60
// right and 80 down, distance 100 and 10 pixels to go, dx is 768 and dy 1024; doubled and divided
// by 256 they move the figure by 6 and 8. A distance of 0 counts as arrived and never reaches the
// division.
bool MapObj_Player::StepToward(int pixels, int distance) {
  if (distance == 0 || pixels >= distance) return true;
  // In 64 bits: a step of a few pixels across a whole map's width does not fit in 32.
  const int dx = static_cast<int>((int64_t{m_targetX} - m_posX) * pixels * 256 / (2 * int64_t{distance}));
  const int dy = static_cast<int>((int64_t{m_targetY} - m_posY) * pixels * 256 / (2 * int64_t{distance}));
  m_fixedX += 2 * dx;
  m_fixedY += 2 * dy;
  m_posX = m_fixedX / 256;
  m_posY = m_fixedY / 256;
  if (IsLocal() && m_sentX != 0 && ActionDistance(m_sentX, m_sentY, m_posX, m_posY) >= 300) SendPositionAt(m_posX, m_posY);
  return false;
}

void MapObj_Player::MoveStep(int pixels) {
  // A target of (0,0) means that there is none.
  if (m_targetX == 0 && m_targetY == 0) return;
  m_dirty = 1;
  m_lastStep = pixels;
  const bool arrived =
      m_line && IsLocal() ? StepAlongLine(pixels) : StepToward(pixels, ActionDistance(m_posX, m_posY, m_targetX, m_targetY));
  if (!arrived) return;
  // The steps stop short of the target, so the exact point is set here; Arrived() compares for
  // equality.
  m_posX = m_targetX;
  m_posY = m_targetY;
  m_fixedX = m_posX * 256;
  m_fixedY = m_posY * 256;
  if (IsLocal() && !m_forcedMove) {
    SendPositionAt(m_posX, m_posY);
    // A path of further legs goes on with the next one.
    if (g_character->movePath && g_character->movePath->NextLeg()) {
      m_forcedMove = 0;
      return;
    }
    // The local player asks the server for state 0 here; its own animation is stopped at the end
    // of UpdateMovement.
    g_character->SendActionRequest(0, m_dir, m_posX, m_posY, m_map ? m_map->m_id : 0, 1);
    if (g_character->autoMove && !g_character->routePlan) g_character->autoMove = 0;
  } else if (m_state != 4) {
    SetAction(0);
  }
  // Cleared after SetAction, because the flag also silences the position report that leaving a run
  // would send.
  m_forcedMove = 0;
}

void MapObj_Player::SendPosition(const GeoPoint* point) {
  if (point)
    SendPositionAt(point->x, point->y);
  else
    SendPositionAt(m_posX, m_posY);
}

void MapObj_Player::SendPositionAt(int x, int y) {
  // A token of -1 blocks reports. The point is remembered only when really sent, as the 300-pixel
  // spacing is measured from it.
  if (!IsLocal() || m_forcedMove || g_character->positionToken == -1) return;
  m_sentX = x;
  m_sentY = y;
  uint8_t body[12];
  PutU32(body, g_character->id);
  PutU16(body + 4, static_cast<uint16_t>(x));
  PutU16(body + 6, static_cast<uint16_t>(y));
  PutU32(body + 8, static_cast<uint32_t>(g_character->positionToken));
  SendPlayerRequest(6, body, sizeof body);
}

void MapObj_Player::UpdateMovement(uint32_t now) {
  const bool local = IsLocal();
  // Other players, and the local one under a forced move, start running by themselves when a
  // target is open. The local player's ordinary moves are not started here.
  if (!local || m_forcedMove) {
    const bool hasTarget = m_targetX != 0 || m_targetY != 0;
    if (!Arrived() && hasTarget) {
      if (m_state == 0) SetAction(2);
      if (m_state == 6) m_forcedMove = 0;
    } else {
      m_forcedMove = 0;
    }
  }
  if (m_moveDuration > 0 && (m_state == 1 || m_state == 2 || (!local && m_state == 4))) {
    const int64_t r = m_forcedMove ? 240 : m_rate;
    const int64_t elapsed = static_cast<int32_t>(now - static_cast<uint32_t>(m_moveStart));
    // Pixels due since the animation began, less those already done. With distance 100, duration
    // 1000, rate 25 and 500 ms elapsed, 50 are due; if 40 are done, the step is 10.
    int64_t step = (static_cast<int64_t>(m_moveDistance) * r * elapsed / m_moveDuration) / 25 - m_moved;
    // At most 50 pixels go into one call. m_moved grows by the step taken, so the remainder
    // follows in later calls.
    if (step > 50) step = 50;
    if (step > 0) {
      MoveStep(static_cast<int>(step));
      m_moved += static_cast<int32_t>(step);
    }
  }
  if (local && m_state != 4) g_character->heroReady = 1;
  if (m_actionPlayer && m_actionPlayer->Update() == ActionPlayer::kFinished) {
    m_attackLock = 0;  // the swing is over, "unlock" event or not
    switch (m_state) {
      case 4:
        NextAttackSwing();
        if (local) g_character->heroReady = 1;
        break;
      case 6: ClearStates(); break;
      case 8:
        SetAction(0);
        if (local) {
          g_character->ClearSkillTarget();
          if (m_reportAfterSkill) g_character->SendHeroAction(0, m_dir, 0);
        }
        break;
      case 18: m_actionPlayer->Restart(); break;
      default:
        // These poses play once and return to standing; others, such as walking, stay in their
        // state when the animation finishes.
        if (m_pose == 3 || m_pose == 5 || m_pose == 6 || m_pose == 8 || m_pose == 10 || m_pose == 11) SetAction(0);
        if (local) g_character->ClearSkillTarget();
        break;
    }
  }
  // Read before SetAction(0) changes the state, so the NPC check still runs in the update in which
  // the walk ends.
  const bool moving = m_state == 1 || m_state == 2;
  if (moving && Arrived()) SetAction(0);
  if (moving && local) g_character->CheckNpcArrival();
}
