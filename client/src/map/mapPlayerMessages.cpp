// The map's handler of main command 65: the players on the map, the hero
// included (appearing, leaving, details, moves, actions, casts, looks,
// titles, names, shared rides) and a few HUD prompts of the same family.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/PtrArray.h"
#include "client/src/core/debug_def.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/TitleTable.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/activities/WarMenu.h"
#include "client/src/windows/activities/ZhaohuiMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/chat/TitleListMenu.h"
#include "client/src/windows/chat/ViewEquipMenu.h"
#include "client/src/windows/hud/BlinkOverlayList.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/social/LoveMenu.h"
#include "platform/sys/clock.h"

// Builds a frame of main command 65 in a zeroed local buffer, with the payload placed behind the
// room left for the header. An oversized payload is dropped without telling the caller, and so is
// the frame when there is no g_tcpClient.
void SendPlayerRequest(uint8_t sub, const uint8_t* payload, size_t size) {
  uint8_t frame[kSendBufferSize] = {};
  if (size > kSendBufferSize - kFrameHeaderSize) return;
  // A request without a body may pass a null payload, since nothing is copied at size 0.
  if (size) std::memcpy(frame + kFrameHeaderSize, payload, size);
  WriteFrameHeader(frame, static_cast<uint16_t>(size), 65, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}

namespace {

// The player record of 65/0 and the details record of 65/3.
constexpr size_t kPlayerRecordSize = 34;
// The hall name that OnPlayerDetails reads at byte 44 has a limit of 20, so it ends just where
// this name begins: 44 + 20 = 64.
constexpr size_t kDetailsNameAt = 64;

// A true result implies that g_character is set. The handlers rely on this and then use their copy
// of the pointer without another null check.
bool IsHeroId(uint32_t id) { return g_character && id == g_character->id; }

// The text of a title record: "%s%s" of (extra, name) for ids above 51000.
std::string TitleText(const TitleRecord* r, const std::string& extra) {
  // A record without a name counts as an empty one. Id 51000 still shows the name alone; 51001 is
  // the first to get the extra text in front.
  std::string name = r->name ? r->name : "";
  return r->id > 51000 ? extra + name : name;
}

}  // namespace

// Returns true once the sub-command is recognised, even if the player is absent or nothing
// changes. Numbers without a case here go on to OnPlayerFieldPacket, whose false is the one way an
// unknown sub-command is reported.
bool Map::OnPlayerPacket(const uint8_t* frame, size_t size) {
  const CharacterPayload p = CharacterPayload::Of(frame, size);
  const uint8_t sub = FrameSub(frame);
  Character* c = g_character;
  auto player = [this](uint32_t id) { return static_cast<MapObj_Player*>(FindObject(1, id)); };
  // Null while the character has no figure on the map, as after 65/1, so c and hero need separate
  // checks.
  MapObj_Player* hero = c ? c->hero : nullptr;
  switch (sub) {
    // Accepted without any action; returning true keeps these from being reported as unknown.
    case 18:
    case 19:
    case 25:
    case 74:
    case 87: return true;

    // Serves both arrival and refresh: a known id is updated in place, an unknown one gets a new
    // object first. The ride is requested on creation and not on a refresh.
    case 0: {
      uint8_t record[kPlayerRecordSize];
      p.Copy(0, record, sizeof record);
      const uint32_t id = p.U32(0);
      MapObj_Player* o = player(id);
      // Must be taken before CreatePlayer fills o, because the banner step below depends on it.
      const bool created = !o;
      if (!o) {
        o = CreatePlayer(this, id, p.U8(17));
        if (!o) return true;
        o->RequestRide();
      }
      o->PlaceAt(p.U16(4), p.U16(6));
      o->ApplyInfo(record);
      if (IsHeroId(id)) {
        // DrawHpBar calls RequestRelation while this is 0. The value 2 avoids that for the hero
        // and gives the green bar.
        o->m_relation = 2;
        c->RefreshStateIcons();
        // Waiting casts and the item lock are cleared, so no wait begun before this record
        // outlives it.
        c->castRequested = c->castConfirmed = c->awaitingCast = 0;
        c->itemUseLock = 0;
      }
      if (created) {
        if (WarMenu::pendingBanner == 0) AddScreenEffect("battle_START", 400, 300, false);
        if (WarMenu::pendingBanner == 1) AddScreenEffect("battle_OVER", 400, 300, false);
        // The first player object created after the banner was set shows it; -1 keeps the next
        // arrival from showing it again.
        WarMenu::pendingBanner = -1;
      }
      o->m_honour = p.U8(21);
      return true;
    }
    case 1: {
      const uint32_t id = p.U32(0);
      if (MapObj_Player* o = player(id)) {
        // The states are cleared and the object leaves the map before the pool takes it back, so
        // the map does not keep an object it has given up.
        o->ClearStates();
        RemoveObject(o);
        if (MapObjPool* pool = MapObjPool::Current()) pool->Release(o);
      }
      // Runs even if no object was found. The hero pointer has to go, since the object it named
      // may just have been released.
      if (IsHeroId(id)) {
        c->hero = nullptr;
        delete c->movePath;
        c->movePath = nullptr;
        c->ClearStateIcons();
        SendPlayerRequestTo(64, 97);
      }
      return true;
    }
    case 3: {
      if (MapObj_Player* o = player(p.U32(0))) OnPlayerDetails(o, p.bytes, p.size);
      // The count falls even if the player has left in the meantime, otherwise this answer would
      // stay counted as open. It is not taken below 0. Sub-command 110 lowers it too, without
      // bringing any details.
      if (m_playerDetailRequests > 0) --m_playerDetailRequests;
      return true;
    }
    case 110:
      if (m_playerDetailRequests > 0) --m_playerDetailRequests;
      return true;

    case 5: {
      MapObj_Player* o = player(p.U32(0));
      if (!o) return true;
      uint8_t record[14];
      p.Copy(0, record, sizeof record);
      // Either test being true implies that c is set: without it hero is null, while o is not, and
      // IsHeroId is false.
      const bool isHero = o == hero || IsHeroId(o->m_id);
      // With byte 13 at 0 the hero's own state wins: the record is ignored and, unless the hero is
      // in state 2, the client sends its state, direction and position instead. Any other value
      // moves the hero like the other players.
      if (!(record[13] == 0 && isHero)) o->ApplyMove(record);
      if (record[13] == 0 && isHero && o->m_state != 2)
        c->SendActionRequest(o->m_state, o->m_dir, o->m_x, o->m_y, m_id, 1);
      return true;
    }
    case 8: {
      MapObj_Player* o = player(p.U32(0));
      if (!o || IsHeroId(o->m_id)) return true;
      const int x = p.U16(4), y = p.U16(6);
      const double dx = x - o->m_posX, dy = y - o->m_posY;
      // Compares squares, so no root is needed. Offsets of 200 and 200 give 80000, below 90000,
      // and the figure stays; 250 and 200 give 102500 and it jumps.
      if (dx * dx + dy * dy > 300.0 * 300.0) {
        o->m_posX = x;
        o->m_posY = y;
        // These fields hold the same position in 1/256 pixel and must change together with the
        // plain ones.
        o->m_fixedX = x * 256;
        o->m_fixedY = y * 256;
      }
      return true;
    }
    case 11: {
      MapObj_Player* o = player(p.U32(0));
      if (!o) return true;
      int state = p.U8(4);
      if (state == 12) state = 3;
      if (!IsHeroId(o->m_id)) {
        // A stop less than 200 ms old first puts the figure at m_x, m_y; a stop time of 0 means
        // that none is recorded.
        if (o->m_stopTime && plat::TimeGetTime() - o->m_stopTime < 200) o->PlaceAt(o->m_x, o->m_y);
        // A figure still in state 2 takes the reported position as its line target before the
        // action changes below. For other new states the position is not read.
        if ((state == 0 || state == 4 || state == 9 || state == 10 || state == 11) && o->m_state == 2) {
          o->m_targetX = p.U16(6);
          o->m_targetY = p.U16(8);
          o->StartLine();
        }
        // Keeps the direction within 0 to 7 whatever byte arrives: 9 becomes 1. The hero's
        // direction is not touched by this message.
        o->m_dir = p.U8(5) & 7;
      } else if (p.U8(10) == 1) {
        return true;
      }
      o->SetAction(state);
      return true;
    }
    case 29: {
      MapObj_Player* o = player(p.U32(0));
      if (!o) return true;
      const int x = p.MapPixel(4), y = p.MapPixel(8);
      // A 0 puts the figure there at once; any other value makes it travel there in a line, marked
      // as a forced move.
      if (p.U8(12) == 0) {
        o->PlaceAt(x, y);
      } else {
        o->m_forcedMove = 1;
        o->m_targetX = x;
        o->m_targetY = y;
        o->StartLine();
      }
      if (IsHeroId(o->m_id)) {
        uint8_t echo[kSendBufferSize] = {};
        // The hero answers with the same frame, header included. A frame too long for the buffer
        // is not echoed, but the targets are still cleared.
        size_t n = kFrameHeaderSize + p.size;
        if (n <= sizeof echo) {
          std::memcpy(echo, frame, n);
          if (g_tcpClient) g_tcpClient->sendPacket(echo, true, true);
        }
        c->ClearSkillTarget();
        c->ClearAttackTarget();
      }
      return true;
    }

    case 16: {
      MapObj_Player* o = player(p.U32(0));
      if (!o) return true;
      const SpecialEffectEntry* e = SpecialEffectTable::Find(g_specialEffectTable, p.U16(8));
      // An unknown id, or an entry without an effect name, falls back to the arrow, so the shot is
      // still shown.
      const char* name = e && e->effectName ? e->effectName : "Arrow";
      CreateEffectByName(name, {o->m_x, o->m_y}, {p.U16(4), p.U16(6)}, o, nullptr, o->m_id, -1);
      return true;
    }
    case 24:
      if (c) c->OnCastRefused();
      return true;
    case 35:
      if (c) c->SetCooldown(p.U8(0), p.TenthsAsMs(1));
      return true;
    case 36: {
      const uint32_t id = p.U32(0);
      const int kind = p.U8(4), skill = static_cast<int>(p.U32(5));
      // The cast record belongs to the character and needs no figure on the map, whereas the
      // menu's cast display starts only if the hero's object was found.
      if (IsHeroId(id) && kind == 0) c->AddCastRecord(skill, p.U32(14), p.U8(18));
      if (MapObj_Player* o = player(id)) {
        o->BeginCast(skill, kind, p.U32(10));
        if (IsHeroId(id)) MainMenu::BeginCast(skill, kind);
      }
      return true;
    }
    case 37: {
      const uint32_t id = p.U32(0);
      if (MapObj_Player* o = player(id)) {
        o->EndCast(static_cast<int>(p.U32(5)), p.U8(4), p.U32(10));
        if (IsHeroId(id)) {
          MainMenu::CancelCast();
          c->castRequested = 0;
        }
      }
      return true;
    }
    case 38: {
      const uint32_t id = p.U32(0);
      if (IsHeroId(id)) MainMenu::EndCast();
      if (MapObj_Player* o = player(id)) o->CancelCast();
      return true;
    }

    case 44: {
      const uint32_t id = p.U32(4);
      // Both copies of the hero's country must change together: NameColour compares them, and a
      // difference would draw the hero's own name in red.
      if (IsHeroId(id)) c->country = p.U8(0);
      if (MapObj_Player* o = player(id)) o->m_country = p.U8(0);
      return true;
    }
    case 45:
      if (hero) {
        // The earlier dialog is destroyed before its pointer is overwritten, so a repeated message
        // leaves one dialog open, not two.
        InputDialog::Destroy(hero->m_renameDialog);
        hero->m_renameDialog = InputDialog::Create("请设置新名字", "", 0);
      }
      return true;
    case 47:
      if (hero) {
        MsgBox::Destroy(hero->m_renameBox);
        hero->m_renameBox = MsgBox::Create("系统提示", "新名字不可使用", 1, 0);
      }
      return true;
    case 48: {
      // At most 15 bytes are read, which leaves room for the terminator in the 16-byte copy below;
      // the id follows at byte 16.
      const std::string name = p.Text(0, 15);
      const uint32_t id = p.U32(16);
      if (IsHeroId(id)) {
        // The character's name and the team window are updated even if the hero has no figure on
        // the map at the moment.
        SafeCopyString(c->name, name.c_str(), 16);
        TeamMenu::RefreshSelf();
        if (hero) hero->SetName(name.c_str());
      } else if (MapObj_Player* o = player(id)) {
        o->SetName(name.c_str());
      }
      return true;
    }
    case 65: {
      const int level = p.U8(1);
      if (p.U8(0) == 0) ChatSystem::ShowSystemMessage("等级%d级以下不能pk", 5, 0, level);
      if (p.U8(0) == 1) ChatSystem::ShowSystemMessage("等级差距在%d级以上不能pk", 5, 0, level);
      return true;
    }
    case 75:
      g_privateMessageLogOn = true;
      // The log is created once and kept, so a repeated message merely sets the flag again.
      if (!g_privateMessageLog) {
        g_privateMessageLog = new DailyLog(0, nullptr, true);
        // Private conversations: readable by the player's own account only.
        g_privateMessageLog->SetOwnerOnly(true);
        g_privateMessageLog->Open("PrivateMessage");
      }
      return true;
    case 86:
      LoveMenu::SetCandidates(p.bytes, p.size);
      LoveMenu::Open();
      return true;
    case 101:
      MainMenu::OpenSwornTitleEntry();
      return true;
    case 113:
      if (g_mainMenu && g_mainMenu->zhaohuiMenu) g_mainMenu->zhaohuiMenu->Show();
      return true;
    case 158:
      CountrySelectMenu::Instance()->Refresh(p.U32(4));
      return true;

    case 95:
      if (MapObj_Player* o = player(p.U32(0))) o->ClearRide();
      return true;
    case 96:
      if (MapObj_Player* o = player(p.U32(0))) o->SetRideHost(p.bytes, p.size);
      return true;
    case 97:
      if (MapObj_Player* o = player(p.U32(0))) {
        uint8_t record[8];
        p.Copy(0, record, sizeof record);
        o->SetRidePassenger(record);
      }
      return true;
    default: break;
  }
  return OnPlayerFieldPacket(frame, size);
}

// The rows that set one field of a present player.
bool Map::OnPlayerFieldPacket(const uint8_t* frame, size_t size) {
  const CharacterPayload p = CharacterPayload::Of(frame, size);
  const uint8_t sub = FrameSub(frame);
  // Must list the same numbers as the cases below. A case added without its entry here is never
  // reached, and the sub-command is reported as unknown.
  static const uint8_t kSubs[] = {30, 49, 50, 51, 52, 53, 58, 68, 71, 82, 83, 88, 89, 99, 105, 106};
  if (!std::memchr(kSubs, sub, sizeof kSubs)) return false;
  Character* c = g_character;
  if (sub == 106 && p.U8(12) > 1) return true;
  MapObj_Player* o = static_cast<MapObj_Player*>(FindObject(1, p.U32(0)));
  // An absent player still counts as handled, because the sub-command itself was recognised.
  if (!o) return true;
  const bool isHero = c && o->m_id == c->id;
  switch (sub) {
    case 30: o->m_sitValue = p.I32(4); break;
    case 49:
      // The name is taken only in state 13, the same state in which DrawSpeech shows it.
      if (o->m_state == 13) o->SetStallName(p.Text(4, p.size).c_str());
      break;
    case 50:
      o->m_attackRateClass = p.U8(4);
      if (isHero) SetEnteredCharacterAttackClass(p.U8(4));
      break;
    case 51: o->m_nameColour = p.U8(4); break;
    case 52: {
      p.Copy(4, o->m_looks, 8);
      o->m_avatar->SetLook(o->m_looks);
      o->SetAction(o->m_state);
      break;
    }
    case 53: o->m_rate = p.U8(5); break;
    case 58: o->m_shape.Set(static_cast<int16_t>(p.U16(4))); break;
    case 68: o->SetPkValue(p.I32(4)); break;
    case 71: {
      const uint16_t titleId = p.U16(4);
      // Title 0 takes the title off. An id that the table does not know changes nothing, neither
      // the text nor the worn entry in the list.
      if (titleId == 0) {
        o->ClearTitleText();
        if (isHero) TitleListMenu::SelectWorn(-1);
        break;
      }
      const TitleRecord* r = g_titleTable ? g_titleTable->Find(titleId) : nullptr;
      if (!r) break;
      if (isHero) TitleListMenu::SelectWorn(titleId);
      o->SetTitleText(TitleText(r, p.Text(6, p.size)).c_str(), r->colour, r->type);
      break;
    }
    case 82: {
      const bool ghost = p.U8(4) != 0;
      if (!isHero) {
        // The hero must not keep aiming at a player whose ghost state has just changed, in either
        // direction, so a matching skill or attack target is dropped.
        if (c && c->skillTarget && c->skillTarget->id == static_cast<int32_t>(o->m_id)) c->ClearSkillTarget();
        if (c && c->attackTarget && c->attackTarget->id == static_cast<int32_t>(o->m_id)) c->ClearAttackTarget();
      } else {
        if (ghost) {
          // Reads ghostCounter, so it has to run before the reset below. A counter of 2 gives a
          // duration argument of 30000.
          BlinkOverlayList::Add(1, "TXT_LIGUI.spr", 15000 * TeamMenu::ghostCounter);
          BlinkOverlayList::Add(2, "MB_LIGUI.spr", 1500);
        } else {
          BlinkOverlayList::Remove(1);
          BlinkOverlayList::Remove(2);
        }
        TeamMenu::ghostFlag = 0;
        TeamMenu::ghostCounter = 0;
        c->ClearAttackTarget();
        c->ClearSkillTarget();
      }
      o->m_ghost = ghost;
      // State 6 ends with this message whether the ghost flag was set or cleared.
      if (o->m_state == 6) o->SetAction(0);
      break;
    }
    case 83: o->m_fightMode = p.U8(4); break;
    case 88: o->m_cityIconFrame = p.I32(4); break;
    case 89: o->m_capitalIconFrame = p.I32(4); break;
    case 99: o->SetBadge(p.I32(4)); break;
    case 105: {
      o->m_pairShown = p.U8(8);
      // The first name takes at most 9 bytes from byte 9, so the second starts at 9 + 9 = 18 and
      // may run to the payload's end.
      SafeCopyString(o->m_pairFirst, p.Text(9, 9).c_str(), sizeof o->m_pairFirst);
      SafeCopyString(o->m_pairSecond, p.Text(18, p.size).c_str(), sizeof o->m_pairSecond);
      break;
    }
    case 106: {
      const uint8_t sex = p.U8(12);
      // If the sex is unchanged, the looks in the message are not applied either.
      if (sex > 1 || o->m_sex == sex) break;
      o->SetSex(sex);
      p.Copy(4, o->m_looks, 8);
      o->m_avatar->SetLook(o->m_looks);
      // The equipment window shows an object of its own, which has to be switched separately from
      // the one on the map.
      if (MapObj* viewed = ViewEquipMenu::ViewedObject(o->m_id))
        static_cast<MapObj_Player*>(viewed)->SetSex(sex);
      if (isHero) {
        // The hero's sex and first look byte are also held outside the map object; these copies
        // are brought into line here.
        c->sex = sex;
        c->charByte = o->m_looks[0];
        SetCharacterLooks(o->m_id, sex, o->m_looks[0]);
        // The party window's own entry shows the new figure.
        std::vector<TeamMember>& members = TeamMenu::Members();
        // The first entry is checked by id, since the list may be empty or start with someone
        // else.
        if (!members.empty() && members.front().id == o->m_id) {
          members.front().sex = sex;
          std::memcpy(members.front().extra, o->m_looks, sizeof members.front().extra);
        }
      }
      break;
    }
    default: break;
  }
  return true;
}

// Fills a present player from the details record: fixed fields first, then the texts of variable
// length. For the hero it also copies country and vitals to the character, which the other windows
// read through RefreshSelf.
void Map::OnPlayerDetails(MapObj_Player* o, const uint8_t* bytes, size_t size) {
  CharacterPayload p;
  p.bytes = bytes;
  p.size = size;
  Character* c = g_character;
  const bool isHero = c && o->m_id == c->id;
  if (isHero) SendPlayerRequestTo(64, 30);
  o->m_hp = static_cast<int32_t>(p.U32(4));
  o->m_mp = static_cast<int32_t>(p.U32(8));
  o->m_maxHp = static_cast<int32_t>(p.U32(12));
  o->m_maxMp = static_cast<int32_t>(p.U32(16));
  o->m_level = p.U16(20);
  o->m_country = p.U8(27);
  o->m_cityIconFrame = p.I32(28);
  o->m_capitalIconFrame = p.I32(36);
  o->m_ghost = p.U8(35) != 0;
  if (isHero) c->country = p.U8(27);
  o->SetBadge(p.I32(40));
  // The three texts follow one another after the name's start; each stops
  // at its terminator or at the payload's end.
  const std::string name = p.Text(kDetailsNameAt, p.size);
  // The extra 1 steps over the terminator. A name of 6 bytes puts the prefix at 64 + 6 + 1 = 71,
  // and an empty prefix then puts the family name at 72.
  const size_t prefixAt = kDetailsNameAt + name.size() + 1;
  const std::string prefix = p.Text(prefixAt, p.size);
  const std::string familyName = p.Text(prefixAt + prefix.size() + 1, p.size);
  o->SetName(name.c_str());
  o->m_pairShown = p.U8(34);
  const uint16_t titleId = p.U16(32);
  // As in 65/71, an id missing from the table leaves the present title text in place.
  if (titleId != 0) {
    if (const TitleRecord* r = g_titleTable ? g_titleTable->Find(titleId) : nullptr)
      o->SetTitleText(TitleText(r, prefix).c_str(), r->colour, r->type);
  } else {
    o->ClearTitleText();
    if (isHero) TitleListMenu::SelectWorn(-1);
  }
  // Must come before AppendTitleHall, which inserts the hall into the text built here.
  o->SetTitle(familyName.c_str(), p.U8(26));
  o->AppendTitleHall(p.Text(44, 20).c_str());
  o->m_familyId = p.U32(22);
  // The hero's flags (not those of whoever the message describes).
  if (c) HelpSetting::LoadFor(static_cast<int>(c->id));
  HelpSetting::MarkShown(2);
  if (isHero) {
    // The order differs from the packet: here each value is followed by its maximum, there both
    // values come before both maxima.
    c->vitals[1] = o->m_hp;
    c->vitals[2] = o->m_maxHp;
    c->vitals[3] = o->m_mp;
    c->vitals[4] = o->m_maxMp;
    TeamMenu::RefreshSelf();
  }
}

// Sends a bare header, so the buffer needs no room for a payload. Unlike SendPlayerRequest, the
// caller also picks the main command.
void Map::SendPlayerRequestTo(uint8_t main, uint8_t sub) {
  uint8_t frame[kFrameHeaderSize] = {};
  WriteFrameHeader(frame, 0, main, sub);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}
