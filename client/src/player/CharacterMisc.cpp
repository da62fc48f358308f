// Main command 64: the server's picture of the player's own character, its
// invitations and questions with the boxes the character answers, notices,
// and the feeds it only passes on to the windows that own them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/src/core/PtrArray.h"
#include "client/src/data/SmallTables.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/MapList.h"
#include "client/src/map/WeatherSystem.h"
#include "client/src/map/map.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/activities/RenqibangMenu.h"
#include "client/src/windows/activities/LixianjingyanMenu.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/chat/TitleListMenu.h"
#include "client/src/windows/hud/FangchenmiMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/MailBox.h"
#include "platform/sys/clock.h"
#include "platform/sys/shell.h"

namespace {

// The level-100 notice is shown once a run.
bool g_levelCapNoticePending = true;

// The answer record of the open question (64/141), found by the handle in
// the box's user value; a stale handle finds nothing.
struct QuestionAnswer {
  uint32_t handle = 0;
  // Bytes 0 to 3 of message 141, sent back unchanged so that the server can match the answer to
  // its question.
  int32_t question = 0;
  // Bytes 260 to 263 of the message, also sent back unchanged, behind the answer byte.
  int32_t value = 0;
};
QuestionAnswer g_question;
// Starts at 1, so the zero handle of a fresh record belongs to no question. Each new question
// takes the next number and overwrites g_question, which leaves a box with an earlier handle
// without a match.
uint32_t g_nextQuestionHandle = 1;

// Null without a map, so callers must test the result. The cast is unchecked and relies on kind 1
// holding player objects.
MapObj_Player* PlayerObject(const Character* c, uint32_t objectId) {
  if (!c->map) return nullptr;
  return static_cast<MapObj_Player*>(c->map->FindObject(1, objectId));
}

// A missing interface, form or component turns the call into a no-op, so packets may arrive before
// the window exists.
void ShowComponentOfForm(const char* form, const char* component, bool shown) {
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = ui ? ui->GetForm(form) : nullptr;
  if (Component* c = f ? f->GetComponent(component) : nullptr) c->SetVisible(shown);
}

void OpenForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  if (Form* f = ui ? ui->GetForm(name) : nullptr) f->Open(false);
}


// Sixteen bytes hold the longest 32-bit value, "-2147483648", which takes 11 characters and the
// final zero.
void CaptionNumber(const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  MainMenu::SetCaption(name, text);
}

// Callers widen to 64 bits before they subtract, because the difference of two 32-bit values may
// not fit in 32 bits. The sign is dropped here since the message wording already says gained or
// lost.
int CharacterMiscMagnitude(int64_t delta) { return static_cast<int>(delta < 0 ? -delta : delta); }

// The first %s takes the summoner's name, the second the map entry's dir text; case 55 must pass
// them in that order.
const char* kSummonText = "%s在%s召唤你~~ 去不去？";

}  // namespace

// Handles a frame of main command 64 and returns false for other main commands and for subs that
// OnPromptPacket does not know either. A known sub returns true even if its content is ignored, so
// true means recognised, not applied.
bool Character::OnMiscPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 64) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  // Read once here; the latency in case 25 and the countdown in case 100 are both measured against
  // it.
  uint32_t now = plat::TimeGetTime();
  switch (FrameSub(frame)) {
    // ---- the character's own data
    case 6: {
      uint8_t record[kBaseRecordSize];
      p.Copy(0, record, sizeof record);
      // The record begins with the character's id. Another id means another character, so the old
      // state is reset, and this must come before TakeBaseRecord or it could wipe what the record
      // brings. The same id refreshes in place.
      if (GetU32(record) != id) Reset();
      TakeBaseRecord(record);
      TeamMenu::RefreshSelf();
      return true;
    }
    case 11:
      for (int i = 0; i < 3; ++i) extraValues[i] = p.I32(4 * i);
      return true;
    case 12: {
      uint32_t who = p.U32(0);
      // The map object and the character's own vitals are separate copies. A message about the own
      // id updates both, and the vitals are updated even when no object is found.
      if (MapObj_Player* o = PlayerObject(this, who)) {
        o->m_hp = p.I32(4), o->m_maxHp = p.I32(8), o->m_mp = p.I32(12), o->m_maxMp = p.I32(16);
      }
      if (who == id) {
        // Copies from offset 0, so vitals[0] holds the id, [1] hp, [2] maximum hp, [3] mp and [4]
        // maximum mp. Cases 13 and 14 rely on this layout.
        for (int i = 0; i < 5; ++i) vitals[i] = p.I32(4 * i);
        TeamMenu::RefreshSelf();
      }
      return true;
    }
    case 13:
    case 14: {
      uint32_t who = p.U32(0);
      int32_t value = p.I32(4);
      // Both subs carry an id and one value: 13 is hp, 14 is mp.
      bool hp = FrameSub(frame) == 13;
      if (MapObj_Player* o = PlayerObject(this, who)) (hp ? o->m_hp : o->m_mp) = value;
      if (who == id) {
        // Index 1 is hp and 3 is mp in the layout filled by case 12. In the calls below, -1 stands
        // for the bars and level this message does not carry, and the maximum comes from the
        // stored vitals.
        vitals[hp ? 1 : 3] = value;
        if (hp)
          TeamMenu::SetOwnBars(value, vitals[2], -1, -1, -1);
        else
          TeamMenu::SetOwnBars(-1, -1, value, vitals[4], -1);
      }
      return true;
    }
    case 16: {
      uint32_t value = p.U32(0);
      // The subtraction is done in 64 bits so that a loss comes out negative: from 100 to 40 gives
      // -60, where unsigned 32-bit arithmetic would wrap to a huge gain.
      int64_t delta = static_cast<int64_t>(value) - static_cast<int64_t>(experience);
      if (delta == 0) return true;
      HelpSetting::MarkShown(4);
      if (delta < 0)
        ChatSystem::ShowSystemMessage(hero && hero->m_state == 6 ? "死亡失去%d点经验。" : "你失去%d点经验。", 1, 0,
                                      CharacterMiscMagnitude(delta));
      else
        ChatSystem::ShowSystemMessage("你得到%d点经验。", 1, 0, CharacterMiscMagnitude(delta));
      // Stored after the messages, which need the old value for their difference. The high part,
      // experienceHigh, is not touched here.
      experience = value;
      return true;
    }
    case 17:
      // The fields are packed without padding: id at 0, level byte at 4, experience at 5,
      // experience needed at 9 and the high byte at 13.
      OnLevelUp(p.U32(0), p.U8(4), p.U32(5), p.U32(9), p.U8(13));
      return true;
    case 18: {
      int32_t index = p.I32(0);
      zoneIndex = p.U8(8);
      x = p.U16(4);
      y = p.U16(6);
      // Compares with the old mapIndex, so it has to stay above the assignment below. The region
      // is shown at once when the message stays on the current map; for another map it is just
      // stored in zoneIndex.
      if (map && mapIndex == index) MiniMap::SetRegion(zoneIndex);
      // Raised for each such message, even when the index is that of the current map.
      mapChangePending = 1;
      mapExtra = p.U8(9);
      mapIndex = index;
      mapAutoFlag = p.U8(12);
      return true;
    }
    case 19:
      p.Copy(0, attributeBlock1, sizeof attributeBlock1);
      return true;
    case 21:
      ShortCutMenu::OnPacket(p.bytes, p.size);
      ClearSkillTarget();
      ClearAttackTarget();
      return true;
    case 22:
      // Copied from offset 0, so the block keeps the id in its first four bytes. Blocks for other
      // ids are ignored.
      if (p.U32(0) == id) p.Copy(0, attributeBlock2, sizeof attributeBlock2);
      return true;
    case 23: {
      MapObj_Player* o = PlayerObject(this, p.U32(0));
      if (!o) return true;
      // Title 0 removes the text. Otherwise the text starts at byte 9 with at most 63 bytes, byte
      // 8 goes on to SetTitleText, and the colour stays the one the object already has.
      int32_t title = p.I32(4);
      if (title == 0) {
        o->ClearTitleText();
        return true;
      }
      std::string text = p.Text(9, 63);
      o->SetTitleText(text.c_str(), o->m_titleColour, p.U8(8));
      if (o == hero) MainMenu::SetCaption("bp", text.c_str());
      return true;
    }
    case 24:
    case 52:
      // The two subs differ just in the member that takes the byte at offset 4.
      if (MapObj_Player* o = PlayerObject(this, p.U32(0))) (FrameSub(frame) == 24 ? o->m_byte24 : o->m_byte52) = p.U8(4);
      return true;
    case 25:
      // The value must be a reading of this client's own clock for the difference to mean
      // anything: 4880 received at 5000 gives 120 ms. The unsigned subtraction also holds when the
      // clock wraps.
      serverLatencyMs = static_cast<int32_t>(now - p.U32(0));
      return true;
    case 26:
      attributeWord = p.U16(0);
      return true;
    case 27:
      job = p.U16(0);
      SkillsMenu::Refresh(1);
      return true;
    case 28:
      infoFlag = p.U8(0) != 0;
      if (infoFlag) InformationMenu::Show(1);
      return true;
    case 29:
      ClearSkillTarget();
      ClearAttackTarget();
      return true;
    case 31:
      OnIngots(p.I32(0), p.I32(4), p.I32(8), p.I32(12), p.I32(16));
      return true;
    case 32:
      attackRange = p.U16(0);
      return true;
    case 44:
      ClearSkillTarget();
      ClearAttackTarget();
      // Both targets are cleared before this order, as WalkTo does, so that an attack or skill
      // does not compete with the walk. The last argument marks the walk as automatic.
      MoveTo(p.TilePixels(0), p.TilePixels(4), IsRunning(), true);
      return true;
    case 50: {
      int32_t value = p.I32(4);
      uint8_t rank = p.U8(8);
      // A merit of -1 means no value is known yet, so the first message is taken silently. Later
      // ones report the change: from 500 to 450 shows a loss of 50.
      if (merit != -1 && value != merit)
        ChatSystem::ShowSystemMessage(value > merit ? "得到功勋%d" : "失去功勋%d", 1, 0,
                                      CharacterMiscMagnitude(static_cast<int64_t>(value) - merit));
      // Shown when the rank drops to 0 with merit under 10000; a repeated message with rank 0
      // finds meritRank equal and stays quiet.
      if (rank != meritRank && rank == 0 && value < 10000)
        ChatSystem::ShowSystemMessage("由于你的功勋少于10000,被贬为平民", 3, 0);
      meritValue0 = p.I32(0);
      merit = value;
      meritRank = rank;
      return true;
    }
    case 58:
      // Overwrites bytes 9 to 12 of the block that case 22 delivers, so a later case 22 replaces
      // this value again.
      PutU32(attributeBlock2 + 9, p.U32(0));
      return true;
    // Auto-play's server values: a message too short for its value changes nothing.
    case 59:
      if (p.size >= 4) AutoFight::SetServerLevel(p.I32(0));
      return true;
    case 60:
      if (p.size >= 4) AutoFight::SetServerAllowed(p.I32(0));
      return true;
    case 61:
      if (p.size >= 4) AutoFight::SetServerFlag(p.I32(0));
      return true;
    // A payload of 10 bytes sets groups 0 and 1; the two bytes left over fill no group, and the
    // remaining groups keep their cooldowns.
    case 69:
      // Tenths of a second per group, in group order; only the values present.
      for (int group = 0; group < kCooldownGroups && p.Left(4 * group) >= 4; ++group)
        SetCooldown(group, p.TenthsAsMs(4 * group));
      return true;
    case 71:
      WeatherSystem::SetWeather(p.U8(0), 1);
      return true;
    case 73:
      hudNumber = p.U16(0);
      CaptionNumber("hudNumber", hudNumber);
      SkillsMenu::SetPoints(hudNumber);
      return true;
    case 96: {
      std::time_t stamp = static_cast<std::time_t>(p.U32(0));
      std::tm local{};
      // This text stays if localtime returns null. The caption shows the time in the machine's own
      // time zone, while serverTime below keeps the raw seconds.
      char text[16] = "00:00:00";
      if (std::tm* t = std::localtime(&stamp)) {
        // localtime returns a pointer to shared static storage, so the fields are copied before
        // use.
        local = *t;
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
      }
      MainMenu::SetCaption("time", text);
      if (g_mainMenu) g_mainMenu->serverTime = static_cast<int64_t>(p.U32(0));
      return true;
    }
    case 100:
      // The countdown ends two seconds before the time the server gives: 10000 ms received at
      // 50000 gives 58000.
      countdownEnd = static_cast<int32_t>(now - 2000 + p.U32(0));
      MainMenu::ShowComponent("countdown", true);
      return true;
    case 106:
      hudValue = p.I32(0);
      return true;
    case 109:
      // The position goes out while positionToken still holds the earlier value; the new one is
      // stored afterwards.
      if (hero) hero->SendPosition();
      positionToken = p.I32(0);
      return true;
    case 125:
      for (int i = 0; i < 4; ++i) serverFactors[i] = p.I32(4 * i);
      return true;
    case 139:
      ChatSystem::ShowSystemMessage("%s", 0, 0, p.U8(0) ? "进入战斗" : "离开战斗");
      return true;
    case 140:
      zoneIndex = p.U8(0);
      // Needs no map comparison, unlike case 18, because this message carries no map index.
      MiniMap::SetRegion(zoneIndex);
      return true;
    case 144:
      SetGuidedMove(p.U8(0) != 0);
      return true;
    case 145:
      expIconFlag = p.U8(0);
      MainMenu::ShowComponent("icoexp", expIconFlag != 0);
      return true;
    default:
      // The subs not listed above are tried there, and its false is passed on for an unknown one.
      return OnPromptPacket(frame, size);
  }
}

// Null until set. OnLevelUp calls it with the character's own level, also when the message was
// about another player.
void (*Character::chosenEntryLevelHook)(uint8_t) = nullptr;

// Serves level messages about whichever player is named. The map object, if found, takes the new
// level and shows its effects; the character's own fields change when the id is its own. The lists
// that depend on the own level are refreshed last, once the new values are stored.
void Character::OnLevelUp(uint32_t who, uint8_t newLevel, uint32_t exp, uint32_t expNeeded, uint8_t expHigh) {
  // Kept so that the end of the method can tell whether the own level really changed.
  int oldLevel = level;
  if (MapObj_Player* o = PlayerObject(this, who)) {
    // The level stored in the object decides whether this is a rise. An equal or lower level
    // brings no effects, sound or message and is just stored.
    if (o->m_level < newLevel) {
      if (map) {
        GeoPoint at{o->m_x, o->m_y};
        map->CreateEffectByName("ALL_UPLVL_UP", at, at, o, o, 0, -1);
        map->CreateEffectByName("ALL_UPLVL_DOWN", at, at, o, o, 0, -1);
      }
      SoundManager::GetInstance()->PlaySound("sound\\levelup.wav", 255, 0, 0, 0);
      char line[128];
      std::snprintf(line, sizeof line, "恭喜你升到%d级!你获得了5点可自由分配的属性点!", newLevel);
      MessageLog::AddQuestLine(line, 0, 0);
      LvluptishiMenu::OnLevelUp(newLevel);
      CScript::Instance()->OnLevelUp(newLevel);
      // True at 40, 45, 50 and so on for a character without a family; 39 and 44 open nothing.
      if (newLevel > 39 && newLevel % 5 == 0 && !family) JoinfamilyMenu::Open();
    }
    SystemNoticeLoop::SetLevel(newLevel);
    // Must follow the comparison above, which needs the old level.
    o->m_level = newLevel;
  } else {
    SystemNoticeLoop::SetLevel(newLevel);
  }
  if (who == id) {
    level = newLevel;
    // Runs after the level is set, so that it can work with the new one.
    RefreshLevelGoals();
    expMax = expNeeded;
    // Set without a message; the next case 16 measures its gain or loss from this value.
    experience = exp;
    experienceHigh = expHigh;
  }
  // The flag stays up until the condition below is met, so each later level message at 100 tries
  // again.
  if (g_levelCapNoticePending && level == 100) {
    const AdvExpConfig* adv = AdvExpConfig::Instance();
    int ball = adv ? adv->GetBall(100) : 0;
    // Experience is counted in units of 500 million, and experienceHigh adds whole units:
    // 1200000000 gives 2, and with a high part of 3 the sum is 5, enough for a ball value of 5.
    // Without a configuration ball is 0 and the notice appears at once.
    if (experience / 500000000u + experienceHigh >= static_cast<uint32_t>(ball)) {
      MainMenu::ShowSystemTip("天脉必须全部打通才可升到101级");
      g_levelCapNoticePending = false;
    }
  }
  if (chosenEntryLevelHook) chosenEntryLevelHook(level);
  TeamMenu::SetOwnBars(-1, -1, -1, -1, level);
  // Skipped when the message concerned another player or repeated the present level, which saves
  // rebuilding the quest lists.
  if (level != oldLevel) {
    QuestFeeds::RefreshQuestList();
    NewQuestListMenu::RefreshAllNpcMarks();
    DengjifengdingMenu::SetLevel(level);
  }
}

void Character::OnIngots(int32_t gold, int32_t silver, int32_t v0, int32_t v1, int32_t v2) {
  // The first balance after ingotsKnown was 0 is taken silently; there is no earlier amount to
  // compare it with. Later ones report gold and silver separately, before the new amounts are
  // stored.
  if (ingotsKnown) {
    if (gold != goldIngots)
      ChatSystem::ShowSystemMessage("%s了%d个金元宝", 1, 0, gold > goldIngots ? "获得" : "失去",
                                    CharacterMiscMagnitude(static_cast<int64_t>(gold) - goldIngots));
    if (silver != silverIngots)
      ChatSystem::ShowSystemMessage("%s了%d个银元宝", 1, 0, silver > silverIngots ? "获得" : "失去",
                                    CharacterMiscMagnitude(static_cast<int64_t>(silver) - silverIngots));
  }
  ingotsKnown = 1;
  goldIngots = gold;
  silverIngots = silver;
  ingotValues[0] = v0, ingotValues[1] = v1, ingotValues[2] = v2;
  ShouChongJiangLiMenu::Refresh();
  // The button is visible while the third extra value is below 2, and hidden from 2 on.
  ShowComponentOfForm("map", "btShouChong", v2 < 2);
  CaptionNumber("jin", gold);
  CaptionNumber("yin", silver);
  ShangchengMenu::ShowBalances();
  HelpSetting::MarkShown(6);
}

bool Character::OnPromptPacket(const uint8_t* frame, size_t size) {
  CharacterPayload p = CharacterPayload::Of(frame, size);
  uint8_t sub = FrameSub(frame);
  // Shared by the cases that build a text; snprintf cuts a longer one to fit and ends it with a
  // zero.
  char text[1024];
  switch (sub) {
    // ---- invitations and questions
    case 55: {
      MsgBox::Destroy(summonBox);
      // Cleared at once because the lookup below may return early, and PollPrompts would otherwise
      // read a destroyed box. So a summons to an unknown map also closes the box already open.
      summonBox = nullptr;
      const MapListEntry* entry = g_mapList ? g_mapList->Find(p.I32(24)) : nullptr;
      if (!entry) return true;
      std::string who = p.Text(4, 20);
      std::snprintf(text, sizeof text, kSummonText, who.c_str(), entry->dir ? entry->dir : "");
      summonBox = MsgBox::Create("召唤提示", text, 4, 30000);
      // PollPrompts reads -1 as not answered yet, so the refusing button needs another number: the
      // first button gives 1, the second -2.
      summonBox->SetButtonResult(0, 1);
      summonBox->SetButtonResult(1, -2);
      // Bytes 0 to 3 travel with the box and are sent back as the start of answer 64/56.
      summonBox->userValue = p.U32(0);
      return true;
    }
    case 57: {
      std::string who = p.Text(0, 20);
      switch (p.I32(20)) {
        case 0:
          ChatSystem::ShowSystemMessage("你的盟友%s拒绝了你的召唤", 3, 0, who.c_str());
          break;
        case 1:
          ChatSystem::ShowSystemMessage("你的盟友%s来了！", 3, 0, who.c_str());
          break;
        case 2:
          ChatSystem::ShowSystemMessage("你的盟友%s来了，但是卡在半路中了！", 3, 0, who.c_str());
          break;
        default:
          ChatSystem::ShowSystemMessage("你的盟友%s来了！", 0, 0, who.c_str());
          break;
      }
      return true;
    }
    case 108: {
      // The pointer needs no clearing, as a new box is assigned below without a return in between.
      MsgBox::Destroy(allyBox);
      std::string who = p.Text(4, 20);
      std::snprintf(text, sizeof text, "%s邀请你成为盟友,是否同意？", who.c_str());
      allyBox = MsgBox::Create("玩家请求", text, 2, 0);
      allyBox->userValue = p.U32(0);
      return true;
    }
    case 120:
      // The name comes from the player's map object, so an invitation from someone not found on
      // this map is dropped.
      if (MapObj_Player* o = PlayerObject(this, p.U32(0))) {
        std::snprintf(text, sizeof text, "%s邀请您同乘双人坐骑，是否同意？", o->m_name ? o->m_name : "");
        MainMenu::OpenDoubleMountBox("邀请同乘", text, p.U32(0));
      }
      return true;
    case 132:
      MsgBox::Destroy(ghostBox);
      ghostBox = nullptr;
      // Three ways: automatic answering sends the request at once without a box, noPrompt neither
      // asks nor sends, and otherwise a box opens whose first button makes PollPrompts send the
      // same request.
      if (TeamMenu::autoAnswer)
        SendCharacterRequest(64, 132, nullptr, 0);
      else if (!SystemConfig::Instance()->noPrompt)
        ghostBox = MsgBox::Create("系统消息", "你已死亡,是否变身厉鬼状态?(可在系统设置中选择默认拒绝变身)", 2, 0);
      return true;
    case 141: {
      if (questionBox) {
        // A question still open is answered with 2 before it is replaced. This must happen before
        // g_question is overwritten below, since AnswerQuestion takes its values from there and
        // compares the handles.
        AnswerQuestion(2);
        MsgBox::Destroy(questionBox);
        questionBox = nullptr;
      }
      // The text fills bytes 4 to 259, so the value read at 260 follows it directly.
      std::string question = p.Text(4, 256);
      g_question.handle = g_nextQuestionHandle++;
      g_question.question = p.I32(0);
      g_question.value = p.I32(260);
      questionBox = MsgBox::Create("", question.c_str(), 2, 0);
      questionBox->userValue = g_question.handle;
      return true;
    }
    case 51: {
      std::string prompt = p.Text(4, 256);
      MainMenu::OpenRenameDialog(prompt.empty() ? "请修改角色名字:" : prompt.c_str());
      return true;
    }
    // ---- notices
    case 35: {
      // Kind 0 reports the hours played, with a text of its own for 3 hours; kinds 1 and 2 have
      // fixed texts that ignore the hours. Other kinds are dropped without a notice.
      uint8_t kind = p.U8(0), hours = p.U8(1);
      if (kind == 0 && hours == 3)
        std::snprintf(text, sizeof text, "%s",
                      "您累计在线时间已满3小时，请您尽快下线休息，做适当身体活动。(填写完整身份证资料将不受防沉迷限制)");
      else if (kind == 0)
        std::snprintf(text, sizeof text, "您累计在线时间已满%d小时。(填写完整身份证资料将不受防沉迷限制)", hours);
      else if (kind == 1)
        std::snprintf(text, sizeof text, "%s",
                      "您已经进入疲劳游戏时间，您的游戏收益将降为正常值的50%，请您尽快下线休息，做适当身体活动，合理安排"
                      "学习生活。(填写完整身份证资料将不受防沉迷限制)");
      else if (kind == 2)
        std::snprintf(text, sizeof text, "%s",
                      "您已进入不健康游戏时间，为了您的健康，请您立即下线休息。如不下线，您的身体健康将受到损害，您的收益已"
                      "降为零，直到您的累计下线时间满5小时后，才能恢复正常。(填写完整身份证资料将不受限制)");
      else
        return true;
      FangchenmiMenu::PostNotice(text, kind != 1, -1);
      return true;
    }
    case 117: {
      std::string who = p.Text(4, 20);
      std::snprintf(text, sizeof text, "%s把你加为好友!", who.c_str());
      SysxiaoxiMenu::Post(text, 3);
      MainMenu::BlinkFriendIcon(true);
      return true;
    }
    case 119: {
      // Only web addresses, and only through the desktop's URL opener.
      std::string url = p.Text(0, p.size);
      plat::sys::OpenUrl(url);
      return true;
    }
    case 123: {
      // A line id of -1 means the target was not found. With a real id, a line or map the client
      // does not know gets a fallback name, and the position is still shown.
      if (p.I32(8) == -1) {
        MsgBox::Create("查找目标", "未查到目标：您所查找的目标暂时无法查询", 1, 0);
        return true;
      }
      const ServerLine* line = g_serverList ? g_serverList->FindLineById(p.I32(8)) : nullptr;
      const char* mapName = GuideMap::MapName(p.I32(12));
      std::string target = p.Text(25, 32);
      std::snprintf(text, sizeof text, "查到目标：您所查找的目标：%s 在%s %s(%d,%d)处刚刚出现", target.c_str(),
                    line ? line->name : "未知线路", mapName ? mapName : "未知地图", p.I32(16), p.I32(20));
      MsgBox::Create("查找目标", text, 1, 0);
      return true;
    }
    case 130:
      ChatSystem::ShowSystemMessage("您所查询的玩家不在线!", 5, 0);
      return true;
    case 160:
      if (p.U8(4) == 1) MainMenu::ShowTimedNotice(p.Text(5, 256).c_str(), p.I32(0));
      return true;
    // ---- feeds of other windows
    case 45:
      // The packet is handed over first, whatever the settings. The offer then needs a true
      // result, no running autoplay and prompts not switched off.
      if (TeamMenu::OnPacket(p.bytes, p.size) && !AutoFight::IsRunning() && !SystemConfig::Instance()->noPrompt)
        TeamMenu::OfferConversion();
      return true;
    case 66:
      TitleListMenu::TakeList(p.bytes, p.size);
      return true;
    case 67:
      TitleListMenu::TakeTitle(p.U16(0), p.I32(2));
      return true;
    case 68:
      TitleListMenu::DropTitle(p.U16(0));
      return true;
    case 74:
    // Recognised but without effect; returning true keeps them from counting as unknown.
    case 90:
      return true;
    case 75:
    case 76:
    case 77:
    case 78:
    case 79:
      QuestFeeds::Track(sub, p.bytes, p.size);
      return true;
    case 80: {
      // The count comes from the message, so it is limited before memory is taken: to 2048, then
      // to the two-byte ids really present. A count of 100 with 20 bytes after offset 8 becomes
      // 10.
      uint32_t count = p.U32(4);
      if (count > 2048) count = 2048;
      if (count > p.Left(8) / 2) count = static_cast<uint32_t>(p.Left(8) / 2);
      std::vector<uint16_t> ids(count);
      for (uint32_t i = 0; i < count; ++i) ids[i] = p.U16(8 + 2 * i);
      QuestFeeds::AcceptedQuests(ids.data(), count);
      return true;
    }
    case 81:
      QuestFeeds::ClearQuests();
      return true;
    case 82:
      QuestFeeds::ShowRewardChoice(p.U16(4), p.I32(6), 1);
      return true;
    case 84: {
      std::string npc = p.Text(4, 32), dialog = p.Text(36, p.size);
      QuestFeeds::OpenQuestDialog(npc.c_str(), dialog.c_str());
      CScript::Instance()->OnShowNpcFigure(-1, 0);
      return true;
    }
    case 85:
      QuestFeeds::ShowRewardChoice(p.U16(4), 0, 0);
      return true;
    case 93: {
      // Values meant for another map, such as those arriving around a map change, are dropped.
      if (p.I32(0) != mapIndex) return true;
      std::string key = p.Text(4, 32), value = p.Text(36, p.size);
      // The key "score" goes to the reward window as a number, with 0 for text that is not
      // numeric; other keys go to the script as text.
      if (key == "score")
        WarjiangliMenu::SetScore(std::atoi(value.c_str()));
      else
        CScript::Instance()->OnRevMapValue(key.c_str(), value.c_str());
      return true;
    }
    case 94:
      // Notes are taken while rewardIdle is set and dropped otherwise.
      if (NoteList* notes = NoteList::Instance())
        if (NoteList::rewardIdle) notes->TakeNote(p.bytes, p.size);
      return true;
    case 102:
      // Subs 102 and 104 feed the same queue and differ in the last argument; 104 has no third
      // value and passes 0.
      if (friendNotices) friendNotices->Add(p.I32(0), p.Text(4, 20).c_str(), p.I32(24), 0);
      return true;
    case 104:
      if (friendNotices) friendNotices->Add(p.I32(0), p.Text(4, 20).c_str(), 0, 1);
      return true;
    case 114: {
      size_t count = p.U8(0);
      // Each entry takes six bytes, a 32-bit key and a 16-bit count. A payload of 13 bytes holds
      // at most (13 - 1) / 6 = 2 of them, whatever the count byte says.
      if (count > p.Left(1) / 6) count = p.Left(1) / 6;
      for (size_t i = 0; i < count; ++i) SetMallCounter(p.I32(1 + 6 * i), p.U16(5 + 6 * i));
      return true;
    }
    case 115:
      SetMallCounter(p.I32(0), p.U16(4));
      return true;
    case 118:
      // A message without both times changes nothing.
      if (p.size < 8) return true;
      if (ActionMode* a = ActionMode::Instance()) a->SetRemainingTime(p.U32(0), p.U32(4));
      return true;
    case 122: {
      // A message without both times changes nothing.
      if (p.size < 8) return true;
      uint32_t first = p.U32(0);
      LixianjingyanMenu* offline = g_mainMenu ? g_mainMenu->lixianjingyanMenu : nullptr;
      if (offline) offline->SetTimes(first, p.U32(4));
      std::vector<int>& reminders = MainMenu::Reminders();
      bool listed = false;
      // Reminder 1 is added once; this search keeps a repeated message from listing it twice.
      for (int r : reminders) listed = listed || r == 1;
      bool shown = offline && offline->IsOpen();
      // Needs level 25 or more, but not 255, a first value of at least 18000, and the window not
      // already open. A value of 17999 adds nothing. Without the window object the reminder is
      // still added.
      if (level > 24 && level != 255 && first >= 18000 && !listed && !shown) reminders.push_back(1);
      return true;
    }
    case 124:
      DengjifengdingMenu::SetValues(p.I32(0), p.I32(4), level);
      return true;
    case 128:
      SupportRequest::SetNotice(p.bytes, p.size);
      return true;
    case 134:
      HudFeeds::TargetRecord(p.bytes, p.size);
      return true;
    case 135:
      // A gift message shorter than its fields changes nothing.
      if (p.size >= 9) XinshoujiangliMenu::Open(p.U8(0), p.I32(1), p.I32(5));
      return true;
    case 136:
      XinshoujiangliMenu::MakeReady();
      return true;
    case 138:
      if (p.size >= 9) XinshoujiangliMenu::Take(p.U8(0), p.I32(1), p.I32(5));
      return true;
    case 146: {
      // The message replaces the whole list, so the old records go first, even if the new count is
      // 0.
      YinluMenu::ClearRecords();
      // At most the ten rows, and no more than the records present.
      uint32_t count = p.U32(0);
      // Records are 45 bytes each behind the four-byte count: a payload of 94 bytes holds 90 / 45
      // = 2.
      if (count > p.Left(4) / 45) count = static_cast<uint32_t>(p.Left(4) / 45);
      if (count > YinluMenu::kRows) count = YinluMenu::kRows;
      for (uint32_t i = 0; i < count; ++i) YinluMenu::AddRecord(p.At(4 + 45 * i));
      if (YinluMenu* y = YinluMenu::Instance()) y->RefreshRows();
      return true;
    }
    case 150:
      // Adds one record to the list without clearing it, provided all 45 bytes are there.
      if (p.Left(0) >= 45) YinluMenu::AddRecord(p.At(0));
      return true;
    case 151:
      YinluMenu::ReplaceRecord(p.I32(0), p.At(4), p.Left(4));
      return true;
    case 153: {
      uint8_t flags[76];
      p.Copy(0, flags, sizeof flags);
      int oldSet = 0;
      bool allSet = true;
      for (int i = 0; i < 76; ++i) {
        // Counts the old flags before memcpy replaces them; the test after the copy needs both
        // states.
        oldSet += MainMenu::levelGoals[i] != 0;
        allSet = allSet && flags[i] != 0;
      }
      std::memcpy(MainMenu::levelGoals, flags, sizeof flags);
      // Opens the window when this message completes the last missing goal. With all 76 set
      // before, the count is 76, not 75, so a repeat does not open it again.
      if (allSet && oldSet == 75) OpenForm("dengjizhutishi");
      return true;
    }
    case 154:
      // The index is a byte and could reach 255, while the array has 76 entries; larger ones are
      // ignored.
      if (p.U8(0) < 76) MainMenu::levelGoals[p.U8(0)] = p.U8(1);
      return true;
    case 157:
      RenqibangMenu::SetOwnPopularity(p.I32(0));
      return true;
    case 158:
      CountrySelectMenu::Instance()->Refresh(p.U32(4));
      return true;
    default:
      return false;
  }
}

// Sends 1 for the first button, 0 for the second and 2 for a question replaced unanswered. It
// leaves the box open; the caller destroys it.
void Character::AnswerQuestion(uint8_t answer) {
  if (!questionBox || questionBox->userValue != g_question.handle) return;
  // Nine bytes: the question at 0, the answer at 4 and the value at 5.
  uint8_t body[9] = {};
  PutU32(body, static_cast<uint32_t>(g_question.question));
  body[4] = answer;
  PutU32(body + 5, static_cast<uint32_t>(g_question.value));
  SendCharacterRequest(64, 142, body, sizeof body);
}

// Looks at the four boxes without waiting; -1 means no answer yet. An answer is sent before its
// box is destroyed because the request reads the box's userValue.
void Character::PollPrompts() {
  if (summonBox && summonBox->GetResult() != -1) {
    int result = summonBox->GetResult();
    uint8_t body[8] = {};
    PutU32(body, summonBox->userValue);
    // Bytes 4 to 7 stay 0 for a refusal and become 1 for consent, which also drops the current
    // targets. The request is sent in both cases.
    if (result != -2) {
      ClearSkillTarget();
      ClearAttackTarget();
      PutU32(body + 4, 1);
    }
    SendCharacterRequest(64, 56, body, sizeof body);
    MsgBox::Destroy(summonBox);
    summonBox = nullptr;
  }
  if (questionBox && questionBox->GetResult() != -1) {
    int result = questionBox->GetResult();
    // The button numbers are turned round on the wire: button 0 sends 1, button 1 sends 0. Other
    // results close the box without an answer.
    if (result == 0) AnswerQuestion(1);
    if (result == 1) AnswerQuestion(0);
    MsgBox::Destroy(questionBox);
    questionBox = nullptr;
  }
  if (allyBox && allyBox->GetResult() != -1) {
    int result = allyBox->GetResult();
    // Consent sends 25 bytes with the inviter's value in front and 4 in the last byte. A refusal
    // sends nothing and just closes the box.
    if (result == 0) {
      uint8_t body[25] = {};
      PutU32(body, allyBox->userValue);
      body[24] = 4;
      SendCharacterRequest(64, 36, body, sizeof body);
    }
    if (result == 0 || result == 1) {
      MsgBox::Destroy(allyBox);
      allyBox = nullptr;
    }
  }
  if (ghostBox && ghostBox->GetResult() != -1) {
    // Sends the same request as automatic answering in case 132; other results just close the box.
    if (ghostBox->GetResult() == 0) SendCharacterRequest(64, 132, nullptr, 0);
    MsgBox::Destroy(ghostBox);
    ghostBox = nullptr;
  }
}

