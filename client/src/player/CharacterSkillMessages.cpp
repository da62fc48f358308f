// The skill messages (main 77): the learned skills, learning and forgetting,
// every cast announced on the map (which confirms the character's own), hits,
// and skill levels and proficiency.
#include <cstdio>

#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/SkillCast.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MessageLog.h"
#include "client/src/windows/hud/ShortCutMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/ui/CScript.h"
#include "platform/sys/clock.h"

namespace {
const char kLevelUpSound[] = "sound\\levelup.wav";

// Never null, so the result can be handed to a %s in the messages below even for a skill without a
// name.
const char* NameOf(const SkillRecord* s) { return s && s->GetName() ? s->GetName() : ""; }

void PlayLevelUpSound() {
  if (SoundManager* sounds = SoundManager::GetInstance()) sounds->PlaySound(kLevelUpSound, 255, 0, 0, 0);
}

// The sound placed at an object's position relative to the hero.
void PlayAt(const char* sound, const MapObj* at, const MapObj* hero) {
  // An empty sound name means the skill has none. Without a hero the offset is 0, 0, as if the
  // sound came from the hero's own place.
  if (!sound || !sound[0] || !at) return;
  SoundManager* sounds = SoundManager::GetInstance();
  if (!sounds) return;
  const int dx = hero ? at->m_x - hero->m_x : 0, dy = hero ? at->m_y - hero->m_y : 0;
  sounds->PlaySoundAt(sound, dx, dy, 255, 0, 0);
}

// The owner byte of point and no-target effects: a player's direction, a
// monster's sub-kind, else none.
int OwnerByte(const MapObj* caster) {
  // The kind is tested before the cast because m_dir and m_subKind belong to the derived types.
  if (caster->m_kind == 1) return static_cast<const MapObj_Player*>(caster)->m_dir;
  if (caster->m_kind == 2 || caster->m_kind == 3) return static_cast<const MapObj_Mob*>(caster)->m_subKind;
  return -1;
}

GeoPoint At(const MapObj* o) { return GeoPoint{o->m_x, o->m_y}; }
}  // namespace

void Character::PlayLevelUpEffects() {
  if (!hero || !map) return;
  map->CreateEffectByName("JNSJ_UP", At(hero), At(hero), hero, hero, 0, -1);
  map->CreateEffectByName("JNSJ_DOWN", At(hero), At(hero), hero, hero, 0, -1);
}

// True means the message is done with here; false leaves it to other handlers, as sub 10 needs.
// Fields missing from a short message read as zero, so the branches mostly guard against unknown
// skills and objects rather than against length.
bool Character::OnSkillPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 77) return false;
  const CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 0: {
      // The whole list: as many entries as the count names and the payload holds.
      SkillsMenu::Refresh(0);
      // The list replaces what was known, so the gather levels start from zero and are raised
      // again entry by entry below.
      gatherLevels[0] = gatherLevels[1] = gatherLevels[2] = 0;
      const size_t count = p.U8(0);
      // Only whole entries count: a message that names 10 but holds 7 and a part of the eighth
      // yields 7, and At never returns null inside the loop.
      const size_t fits = p.Left(1) / kLearnedSkillSize;
      for (size_t i = 0; i < count && i < fits; ++i) {
        LearnedSkill entry = DecodeLearnedSkill(p.At(1 + i * kLearnedSkillSize));
        // An entry that the list does not take is left out of the menu and the gather levels too,
        // which keeps the three in step.
        if (!AddLearnedSkill(learnedSkills, &entry)) continue;
        SkillsMenu::AddSkill(&entry, 0);
        if (const SkillRecord* record = FindSkill(g_skillTable, entry.skillId)) RaiseGatherLevel(entry.slot, record->level);
      }
      AutoFight::RebuildSkills();
      return true;
    }
    case 1: {
      // The decoder gets a bare pointer and no size, so the whole entry must be present before it
      // is called.
      if (p.Left(0) < kLearnedSkillSize) return true;
      LearnedSkill entry = DecodeLearnedSkill(p.At(0));
      const SkillRecord* record = FindSkill(g_skillTable, entry.skillId);
      if (!record) return true;
      if (AddLearnedSkill(learnedSkills, &entry)) RaiseGatherLevel(entry.slot, record->level);
      if (CScript* script = CScript::Current()) script->OnAddSkill(entry.skillId);
      SkillsMenu::AddSkill(&entry, 0);
      // An owner of -1 marks a skill of the character itself; only such a skill is celebrated and
      // announced. Others are listed silently.
      if (entry.owner == -1) {
        PlayLevelUpEffects();
        PlayLevelUpSound();
        ChatSystem::ShowSystemMessage("学会技能%s。", 0, 0, NameOf(record));
        HelpSetting::MarkShown(3);
      }
      return true;
    }
    case 2: {
      // The id starts at byte 1; byte 0 is not read.
      const uint16_t skillId = p.U16(1);
      const SkillRecord* record = FindSkill(g_skillTable, skillId);
      if (!record) return true;
      LearnedSkill* entry = FindLearnedSkill(learnedSkills, skillId);
      // Worked out before the removal below, after which the entry must not be read. A skill
      // missing from the list counts as the character's own, so forgetting it is still announced.
      const bool own = !entry || entry->owner == -1;
      if (entry) RemoveLearnedSkill(learnedSkills, entry->slot);
      SkillsMenu::RemoveSkill(skillId);
      if (own) ChatSystem::ShowSystemMessage("你遗忘了技能%s", 3, 0, NameOf(record));
      return true;
    }
    case 3:
      // Combos, shortcuts and the menu all refer to skills, so they are reset together.
      AutoFight::Instance()->combo.clear();
      if (SystemConfig* settings = SystemConfig::Instance())
        for (int& skill : settings->comboSkills) skill = 0;
      if (ShortCutMenu* bar = ShortCutMenu::Current()) bar->ResetSkills();
      SkillsMenu::Refresh();
      return true;
    case 4: {
      // The object hit is named by its id in bytes 0 to 3 and its kind in byte 4, and the skill
      // follows in bytes 5 and 6.
      const SkillRecord* record = FindSkill(g_skillTable, p.U16(5));
      MapObj* object = map ? map->FindObject(p.U8(4), p.U32(0)) : nullptr;
      if (!record || !object) return false;
      if (record->hitEffect > 0)
        map->CreateEffect(static_cast<uint16_t>(record->hitEffect), At(object), At(object), object, object, 0, -1);
      PlayAt(record->hitSound, object, hero);
      return true;
    }
    case 5:
      OnCastAnnounced(p);
      return true;
    case 9:
      return OnSkillLevel(p);
    case 10:
      awaitingCast = 0;
      return false;  // the map's skill handler sees it as well
    default:
      return false;
  }
}

// Handles a cast by anyone on the map. The character's own cast also settles the queue of pending
// casts; after that the action, effects and sound are the same for every player. A monster's cast
// skips the action.
void Character::OnCastAnnounced(const CharacterPayload& p) {
  const uint32_t casterId = p.U32(0), target = p.U32(4);
  const uint8_t targetKind = p.U8(8), direction = p.U8(13), casterKind = p.U8(18);
  const int32_t skillId = p.U16(9);
  if (!hero || hero->m_state == 8 || !map) return;
  // The kind is compared as well as the id, so a caster of another kind with the same number is
  // not taken for the character.
  const bool own = casterKind == 1 && casterId == id;
  if (own) AddCastRecord(skillId, target, targetKind);
  MapObj* caster = map->FindObject(casterKind, casterId);
  if (!caster) return;
  // With kind 5 the target field holds a packed map point instead of an object's id, so it must
  // not be looked up.
  MapObj* targetObject = targetKind == 5 ? nullptr : map->FindObject(targetKind, target);
  // While an own cast is still awaited, a further one is recorded above but starts no new action
  // or effects.
  if (own && awaitingCast) return;
  MapObj_Player* player = caster->m_kind == 1 ? static_cast<MapObj_Player*>(caster) : nullptr;
  if (player) {
    player->SetAction(8);
    player->m_dir = direction;
    player->SetDirection(direction);
  }
  const SkillRecord* record = FindSkill(g_skillTable, static_cast<uint16_t>(skillId));
  if (!record) return;
  if (player) {
    if (own) {
      // The queue is emptied whole: entries for other skills are dropped, and if several match,
      // the last one sets the cast record. The loop owns each entry it takes out and deletes it.
      while (pendingCasts && pendingCasts->count > 0) {
        auto* c = static_cast<PendingCast*>(PtrArray::RemoveAt(pendingCasts, 0));
        if (c->skillId == skillId) {
          castRecord.target = c->target;
          castRecord.targetKind = c->targetKind;
          castRecord.skillId = c->skillId;
          awaitingCast = c->skillId;
        }
        delete c;
      }
      // awaitingCast was 0 on the way in, so it is set here only if the queue held this skill. An
      // own cast that was not queued is shown but not marked confirmed.
      if (awaitingCast) {
        castConfirmed = 1;
        castStartTime = plat::TimeGetTime();
      }
    }
    castRecord.target = static_cast<int32_t>(target);
    player->SelectSkillAction(skillId);
  }
  const GeoPoint from = At(caster);
  const int owner = OwnerByte(caster);
  // 0 stands for no effect from here on, and a negative number in the table is turned into it
  // before the narrowing to 16 bits.
  const uint16_t castEffect = record->castEffect > 0 ? static_cast<uint16_t>(record->castEffect) : 0;
  const uint16_t flight = record->FlightEffect() > 0 ? static_cast<uint16_t>(record->FlightEffect()) : 0;
  if (targetKind == 5) {
    // x is in the high 16 bits and y in the low: 0x00640032 is the point 100, 50.
    const GeoPoint point{static_cast<int32_t>(target >> 16), static_cast<int32_t>(target & 0xFFFF)};
    if (castEffect) map->CreateEffect(castEffect, point, point, caster, nullptr, 0, owner);
    if (flight) map->CreateEffect(flight, from, point, caster, nullptr, 0, owner);
  } else if (target == 0) {
    if (castEffect) map->CreateEffect(castEffect, from, from, caster, nullptr, 0, owner);
    if (flight) map->CreateEffect(flight, from, GeoPoint{0, 0}, caster, nullptr, 0, owner);
  } else if (targetObject) {
    if (castEffect) map->CreateEffect(castEffect, from, At(targetObject), caster, targetObject, 0, -1);
    if (flight) map->CreateEffect(flight, from, At(targetObject), caster, targetObject, 0, -1);
  }
  // These kinds show the cast effect once more on the caster, in addition to the one placed by the
  // target.
  if (castEffect && (record->Kind() == 1 || record->Kind() == 3))
    map->CreateEffect(castEffect, from, from, caster, caster, 0, -1);
  PlayAt(record->castSound, caster, hero);
  ClearSkillTarget();
}

// The skill's old id is in bytes 0 and 1, its proficiency in bytes 2 to 5 and the upgrade flag in
// byte 6. An upgrade moves every place that holds the old id to the next level's id before the
// proficiency is stored.
bool Character::OnSkillLevel(const CharacterPayload& p) {
  const uint16_t skillId = p.U16(0);
  const uint32_t proficiency = p.U32(2);
  const bool upgraded = p.U8(6) != 0;
  const SkillRecord* record = FindSkill(g_skillTable, skillId);
  LearnedSkill* entry = FindLearnedSkill(learnedSkills, skillId);
  if (upgraded) {
    const SkillRecord* next = record ? FindSkill(g_skillTable, static_cast<uint16_t>(record->nextLevelSkill)) : nullptr;
    if (!record || !next) return false;  // an upgrade to a skill the table does not know is refused
    PlayLevelUpEffects();
    PlayLevelUpSound();
    PlayLevelUpSound();
    char line[256];
    std::snprintf(line, sizeof line, "恭喜你,技能(%s)升到%d级!", NameOf(next), next->level);
    if (g_mainMenu && g_mainMenu->systemLog) g_mainMenu->systemLog->AddLine(line, 0, 0);
    if (entry) {
      // The entry is changed in place and so keeps its slot. `skillId` is a copy and still holds
      // the old id, which the menu, shortcut bar and automatic fight below need to find what they
      // replace.
      entry->skillId = static_cast<uint16_t>(next->id);
      entry->charge = 0, entry->chargeTime = 0;
    }
    if (LearnedSkillEntry* shown = SkillsMenu::FindSkillById(skillId)) {
      shown->id = static_cast<uint16_t>(next->id);
      shown->usesLeft = 0;
      shown->expiry = 0;
    }
    if (next->skillPoints == 0) SkillsMenu::AddPoints(static_cast<int>(next->ProficiencyGranted()));
    if (ShortCutMenu* bar = ShortCutMenu::Current()) bar->ReplaceId(skillId, kShortcutSkill, next->id, kShortcutSkill);
    AutoFight::ReplaceSkill(skillId, static_cast<int>(next->id));
    if (ActionMode* a = ActionMode::Instance()) a->ReplaceSkill(skillId, static_cast<int>(next->id));
    if (entry) RaiseGatherLevel(entry->slot, next->level);
    // From here on the limit and the name are those of the new level.
    record = next;
  }
  // Announced only on crossing the limit, so the old progress must still be in the entry. With a
  // limit of 1,000, going from 990 to 1,000 is announced, and a later message with 1,000 is not.
  if (entry && record && entry->progress < record->MaxProficiency() && proficiency >= record->MaxProficiency()) {
    PlayLevelUpEffects();
    ChatSystem::ShowSystemMessage("%s熟练度已满", 0, 1, NameOf(record));
  }
  if (entry) entry->progress = proficiency;
  return true;
}
