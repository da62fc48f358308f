// The map's messages about pets, escorts and followers (main 78) and the
// results of skill uses (main 77, subs 6..8).
#include <cstdio>
#include <cstring>
#include <string>

#include "client/src/core/helpers.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/media/SoundManager.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/pets/CwbangdingMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"

namespace {
constexpr size_t kPetUpdateSize = 66;
// Sub 11 carries this block at payload bytes 5 to 90 and sub 39 at 4 to 89; both copy it to bytes
// 70 to 155 of the pet's entry.
constexpr size_t kPetBlockSize = 86;
constexpr size_t kPetNameSize = 20;

// The top four bits of a pet id are not part of the owner's id: 0x10000123 and 0x20000123 both
// belong to character 0x123.
bool IsOwnPet(uint32_t petId) { return g_character && (petId & 0x0FFFFFFF) == g_character->id; }

int32_t Percent(int32_t hp, int32_t maxHp) {
  // An unknown maximum counts as full and avoids a division by zero. Negative HP is caught before
  // the casts, which would turn it into a huge unsigned value.
  if (maxHp <= 0) return 100;
  return hp <= 0 ? 0 : CappedPercent(static_cast<uint64_t>(hp), static_cast<uint64_t>(maxHp));
}

// Gives the character's own record of the pet as raw bytes, so writes through it change that
// record directly. It is independent of the pet's map object: either can exist without the other.
uint8_t* PetEntry(uint32_t petId) {
  return g_character ? static_cast<uint8_t*>(g_character->FindPet(static_cast<int32_t>(petId))) : nullptr;
}

// The party panel rows of a pet take HP, MP and their maximums.
void FeedRows(uint32_t petId, int32_t hp, int32_t mp, int32_t maxHp, int32_t maxMp) {
  TeamPanel::UpdatePetValue(petId, hp);
  TeamPanel::SetPetMp(petId, mp);
  TeamPanel::SetPetMaxHp(petId, maxHp);
  TeamPanel::SetPetMaxMp(petId, maxMp);
}

void ShowSkillFailure(int code, uint16_t skillId) {
  static const char* const kTexts[9] = {nullptr,
                                        "%s使用失败:技能作用距离不够!",
                                        "%s使用失败:碰到障碍!",
                                        "%s使用失败:技能效果未知!",
                                        "%s使用失败:技能暂时被封!",
                                        "%s使用失败:攻击模式有误!",
                                        "%s使用失败:于技能搭配的装备有误!",
                                        "%s使用失败:SP或MP不足!",
                                        "%s使用失败:技能还在延时期!"};
  const SkillRecord* skill = FindSkill(g_skillTable, skillId);
  // Codes 1 to 8 index the table; slot 0 is null and must not reach snprintf.
  if (!skill || code < 1 || code > 8) return;
  char text[256];
  std::snprintf(text, sizeof text, kTexts[code], skill->GetName() ? skill->GetName() : "");
  // The finished text is passed as an argument, so a percent sign in a skill name is not read as a
  // format.
  ChatSystem::ShowSystemMessage("%s", 5, 0, text);
}
}  // namespace

// Returns true when the message is taken, even if it changed nothing, and false for another main
// number or a sub not listed here. The payload starts with the pet's id. Where a sub needs a map
// object that is absent, RequestMissingPet asks for it; sub 0 creates it instead.
bool Map::OnPetPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 78) return false;
  const CharacterPayload p = CharacterPayload::Of(frame, size);
  const uint8_t sub = FrameSub(frame);
  const uint32_t petId = p.U32(0);
  // Kind 3 is the mob kind, which is what the cast relies on.
  auto* pet = static_cast<MapObj_Mob*>(FindObject(3, petId));
  switch (sub) {
    case 0: {
      // ApplyPetUpdate gets a raw pointer, so the full 66 bytes must be present first.
      if (p.Left(0) < kPetUpdateSize) return true;
      const bool created = pet == nullptr;
      if (created) {
        pet = CreatePet(this, petId, p.U16(9));
        if (!pet) return true;
        // A pet that is selected in the pet window before its object appears gets its relation
        // here, at creation.
        if (SlaveMenu::SelectedPet() != 0 && static_cast<uint32_t>(SlaveMenu::SelectedPet()) == petId) pet->m_relation = 2;
      }
      pet->ApplyPetUpdate(p.At(0), kPetUpdateSize);
      // Target and position are made equal, so an update leaves no walk to an older target
      // pending.
      pet->m_targetX = pet->m_x, pet->m_targetY = pet->m_y;
      if (created) {
        // A new pet is placed from the packet, and the targets are copied once more because the
        // copy above was taken before this placement.
        pet->SetPosition(p.U16(4), p.U16(6));
        pet->m_targetX = pet->m_x, pet->m_targetY = pet->m_y;
      }
      SlaveMenu::SetPetHp(petId, static_cast<int32_t>(p.U32(14)));
      return true;
    }
    case 2: {
      if (!pet) {
        RequestMissingPet(petId);
      } else {
        // The two name fields lie side by side, at 25 to 44 and 45 to 64.
        pet->SetTexts(p.Text(25, kPetNameSize).c_str(), p.Text(45, kPetNameSize).c_str());
        pet->m_maxHp = static_cast<int32_t>(p.U32(4));
        pet->m_hp = static_cast<int32_t>(p.U32(8));
        pet->m_hpPercent = Percent(pet->m_hp, pet->m_maxHp);
        pet->m_maxMp = static_cast<int32_t>(p.U32(12));
        pet->m_mp = static_cast<int32_t>(p.U32(16));
        pet->m_level = p.U8(20);
        pet->m_stars = p.U8(69);
        pet->m_rank = p.U8(70);
        // Red stars can't exceed the stars: 5 red with 3 stars becomes 3.
        pet->m_redStars = p.U8(71) < pet->m_stars ? p.U8(71) : pet->m_stars;
        // The party rows and the pet window's HP and MP texts follow the player's own pets; other
        // pets change on the map alone.
        if (IsOwnPet(petId)) {
          FeedRows(petId, pet->m_hp, pet->m_mp, pet->m_maxHp, pet->m_maxMp);
          SlaveMenu::SetHpText(pet->m_hp, pet->m_maxHp);
          SlaveMenu::SetMpText(pet->m_mp, pet->m_maxMp);
        }
      }
      // The reply counts as answered whether or not the pet was found. The test keeps the counter
      // from going below zero, since sub 72 lowers it as well.
      if (m_otherDetailRequests > 0) --m_otherDetailRequests;
      return true;
    }
    case 3:
      if (pet)
        pet->WalkToFromPacket(p.U16(4), p.U16(6));
      else
        RequestMissingPet(petId);
      return true;
    case 4: {
      if (!pet) {
        RequestMissingPet(petId);
        return true;
      }
      const int x = p.U16(6), y = p.U16(8);
      pet->m_moveState = p.U8(4);
      pet->SetState(p.U8(4));
      pet->m_dir = p.U8(5);
      // The distance is measured from the present target, not from where the pet stands, and the
      // squares are taken in 64 bits so they can't overflow.
      const int64_t dx = x - pet->m_targetX, dy = y - pet->m_targetY;
      // Beyond 200 pixels the pet is placed at the new point; otherwise just its target changes.
      // An offset of 120, 160 is exactly 200 (14400 + 25600 = 40000) and still counts as near.
      if (dx * dx + dy * dy > 200 * 200) {
        pet->PlaceAt(x, y);
      } else {
        pet->m_targetX = x;
        pet->m_targetY = y;
      }
      return true;
    }
    case 6: {
      if (!pet) {
        RequestMissingPet(petId);
        return true;
      }
      MapObj* target = FindObject(p.U8(8), p.U32(4));
      // All three effects need the target's position, so none is shown once it has left the map.
      if (!target) return true;
      const GeoPoint from{pet->m_x, pet->m_y}, to{target->m_x, target->m_y};
      // An effect id of 0 means none. This first effect takes the target and the pet in the
      // opposite order from the two below.
      if (const uint16_t a = p.U16(9)) CreateEffect(a, from, to, target, pet, 0, -1);
      if (const uint16_t b = p.U16(11)) CreateEffect(b, from, to, pet, target, 0, -1);
      if (const uint16_t c = p.U16(13)) CreateEffect(c, from, to, pet, target, 0, -1);
      return true;
    }
    case 10:
      if (!pet) {
        RequestMissingPet(petId);
        return true;
      }
      {
        // The pet's name is shown as it stands, never as a format.
        const std::string line = std::string("随从") + (pet->m_name ? pet->m_name : "");
        char gain[64];
        std::snprintf(gain, sizeof gain, "得到%d点经验。", static_cast<int32_t>(p.U32(8)));
        ChatSystem::ShowSystemMessage("%s%s", 1, 0, line.c_str(), gain);
        // The value at offset 4 goes to the pet window; the gain at offset 8 is only shown in the
        // chat line.
        SlaveMenu::SetPetExp(petId, p.U32(4));
      }
      return true;
    case 11: {
      // The block begins with the new HP and MP, so bytes 5 to 12 are read both here and as part
      // of the copy. A payload too short for the block leaves null, and the copy is skipped.
      const uint8_t* block = p.Left(5) >= kPetBlockSize ? p.At(5) : nullptr;
      const int32_t hp = static_cast<int32_t>(p.U32(5)), mp = static_cast<int32_t>(p.U32(9));
      if (pet) {
        pet->m_hpPercent = 100;
        pet->m_level = p.U8(4);
        // A level gain fills the pet up: the one HP value serves as current and maximum, and MP
        // likewise.
        pet->m_hp = pet->m_maxHp = hp;
        pet->m_mp = pet->m_maxMp = mp;
        const GeoPoint at{pet->m_x, pet->m_y};
        CreateEffectByName("ALL_UPLVL_UP", at, at, pet, pet, 0, -1);
        CreateEffectByName("ALL_UPLVL_DOWN", at, at, pet, pet, 0, -1);
        if (SoundManager* sounds = SoundManager::GetInstance()) sounds->PlaySound("sound\\levelup.wav", 255, 0, 0, 0);
      } else {
        RequestMissingPet(petId);
      }
      // The character's record is updated even when the pet is not on the map, so the pet window
      // has the new level once it is shown.
      if (uint8_t* entry = PetEntry(petId)) {
        PutU16(entry + 11, p.U8(4));
        PutU32(entry + 44, static_cast<uint32_t>(hp));
        PutU32(entry + 48, static_cast<uint32_t>(mp));
        PutU32(entry + 18, p.U32(91));
        PutU32(entry + 14, p.U32(95));
        PutU16(entry + 22, p.U16(99));
        if (block) std::memcpy(entry + 70, block, kPetBlockSize);
        // An open page is redrawn from the entry just written. The test on petId matters because 0
        // stands for no selection and would otherwise match it.
        if (static_cast<uint32_t>(SlaveMenu::SelectedPet()) == petId && petId) SlaveMenu::ShowPet(entry, 1);
      }
      FeedRows(petId, hp, mp, hp, mp);
      return true;
    }
    case 12: {
      if (!pet) {
        RequestMissingPet(petId);
        return true;
      }
      // The effect is anchored 10 pixels above the pet's position.
      CreateEffectByName("HP_Up", GeoPoint{pet->m_x, pet->m_y - 10}, GeoPoint{pet->m_x, pet->m_y - 10}, pet, nullptr, 0,
                         -1);
      const uint32_t hp = p.U32(4);
      // The comparison is unsigned, so a value with its top bit set is capped at the maximum
      // rather than taken as negative: 900 against a maximum of 800 gives 800.
      pet->m_hp = hp > static_cast<uint32_t>(pet->m_maxHp) ? pet->m_maxHp : static_cast<int32_t>(hp);
      pet->m_hpPercent = Percent(pet->m_hp, pet->m_maxHp);
      if (IsOwnPet(petId)) {
        SlaveMenu::SetPetHp(petId, pet->m_hp);
        TeamPanel::UpdatePetValue(petId, pet->m_hp);
      }
      return true;
    }
    case 13: {
      if (!pet) {
        RequestMissingPet(petId);
        return true;
      }
      const uint32_t mp = p.U32(4);
      // The same cap as for HP in sub 12, here with no percentage to refresh.
      pet->m_mp = mp > static_cast<uint32_t>(pet->m_maxMp) ? pet->m_maxMp : static_cast<int32_t>(mp);
      if (IsOwnPet(petId)) {
        SlaveMenu::SetPetMp(petId, pet->m_mp);
        TeamPanel::SetPetMp(petId, pet->m_mp);
      }
      return true;
    }
    case 20: {
      // Name and skin come from the monster template whose id is at offset 29; with no such
      // template there is no row. The pet need not be on the map.
      const MonTemplate* tpl = g_monBase ? g_monBase->Find(static_cast<int32_t>(p.U32(29))) : nullptr;
      if (!tpl) return true;
      PetRow row = TeamPanel::NewPetRow(petId, 0);
      row.name = tpl->name ? tpl->name : "";
      row.skin = tpl->skin;
      row.maxHp = static_cast<int32_t>(p.U32(4));
      row.hp = static_cast<int32_t>(p.U32(8));
      row.maxMp = static_cast<int32_t>(p.U32(12));
      row.mp = static_cast<int32_t>(p.U32(16));
      row.byte = p.U8(28);
      row.value = p.U8(33);
      TeamPanel::AddPetRow(row);  // refused when two rows exist: the row is dropped
      return true;
    }
    case 21:
      TeamPanel::RemovePetRow(petId);
      // The row and the pet window are updated by id, so this works without a map object.
      SlaveMenu::RecallPet(static_cast<int>(petId), 0);
      return true;
    case 39: {
      uint8_t* entry = PetEntry(petId);
      // With no entry there is nothing to refresh, so the party rows are left alone too.
      if (!entry) return true;
      const int32_t hp = static_cast<int32_t>(p.U32(4)), mp = static_cast<int32_t>(p.U32(8));
      if (p.Left(4) >= kPetBlockSize) std::memcpy(entry + 70, p.At(4), kPetBlockSize);
      // Offset 90 is the byte right after the block: 4 + 86.
      entry[10] = p.U8(90);
      if (static_cast<uint32_t>(SlaveMenu::SelectedPet()) == petId && petId) SlaveMenu::ShowPet(entry, 1);
      // The packet's HP and MP are given as both current and maximum, as in sub 11.
      FeedRows(petId, hp, mp, hp, mp);
      return true;
    }
    case 51: SlaveTabs::ShowPage(2); return true;
    case 52: SlaveTabs::ShowPage(3); return true;
    case 62: SlaveTabs::ShowPage(4); return true;
    case 59:
      if (uint8_t* entry = PetEntry(petId)) entry[333] = p.U8(4);
      return true;
    case 63:
      if (CwbangdingMenu* w = CwbangdingMenu::Instance()) w->Show();
      return true;
    case 64:
      if (CwjiebangMenu* w = CwjiebangMenu::Instance()) w->Show();
      return true;
    case 65:
      if (CwqubangMenu* w = CwqubangMenu::Instance()) w->Show();
      return true;
    case 72:
      if (m_otherDetailRequests > 0) --m_otherDetailRequests;
      return true;
    case 34:
    // Subs 34 and 36 are accepted without effect, so the caller does not see them as unhandled.
    case 36:
      return true;
    default:
      return false;
  }
}

// Sub 6 is the outcome of a cast; subs 7 and 8 answer with a yes or no at offset 6. A no clears
// castPending and the skill target and shows a reason, while a yes calls UseSkill with zeros. A
// main number other than 77 or another sub returns false.
bool Map::OnSkillResultPacket(const uint8_t* frame, size_t size) {
  if (FrameMain(frame) != 77) return false;
  const CharacterPayload p = CharacterPayload::Of(frame, size);
  Character* c = g_character;
  switch (FrameSub(frame)) {
    case 6: {
      MapObj* caster = FindObject(1, p.U32(0));
      if (!caster) return true;
      const bool hero = c && caster->m_id == c->id;
      const uint16_t skillId = p.U16(9);
      // A non-zero byte at offset 11 is a failure code. Its text is shown just for the player's
      // own cast, and no effect is drawn.
      if (const uint8_t code = p.U8(11)) {
        if (hero) ShowSkillFailure(code, skillId);
        if (hero)
          c->OnCastRefused();
        else if (c)
          c->castPending = 0;
        return true;
      }
      if (hero) c->ClearSkillTarget();
      const uint32_t target = p.U32(4);
      const uint8_t kind = p.U8(8);
      MapObj* targetObject = nullptr;
      GeoPoint aim{};
      if (kind == 5) {
        // Kind 5 aims at a point instead of an object, with x in the high 16 bits and y in the
        // low: 0x00C80064 is x 200, y 100. targetObject then stays null.
        aim = GeoPoint{static_cast<int32_t>(target >> 16), static_cast<int32_t>(target & 0xFFFF)};
      } else {
        // A target that has left the map gets no effect.
        targetObject = FindObject(kind, target);
        if (!targetObject) {
          if (c) c->castPending = 0;
          return true;
        }
        aim = GeoPoint{targetObject->m_x, targetObject->m_y};
      }
      const SkillRecord* skill = FindSkill(g_skillTable, skillId);
      // A skill without a hit effect plays no hit sound either.
      if (!skill || skill->hitEffect <= 0) return true;
      CreateEffect(static_cast<uint16_t>(skill->hitEffect), GeoPoint{caster->m_x, caster->m_y}, aim, caster, targetObject,
                   0, -1);
      if (skill->hitSound && skill->hitSound[0]) {
        // The sound is placed relative to the followed object: an aim at x 500 with the followed
        // object at 300 gives 200. With nothing followed, the offset is 0, 0.
        const int dx = m_followed ? aim.x - m_followed->m_x : 0, dy = m_followed ? aim.y - m_followed->m_y : 0;
        if (SoundManager* sounds = SoundManager::GetInstance()) sounds->PlaySoundAt(skill->hitSound, dx, dy, 255, 0, 0);
      }
      if (c) c->castPending = 0;
      return true;
    }
    case 7:
      if (p.U8(6) == 0) {
        if (c) {
          c->castPending = 0;
          c->ClearSkillTarget();
        }
        // The server's text is shown as it stands, never as a format.
        ChatSystem::ShowSystemMessage("%s", 5, 0, p.Text(7, 1024).c_str());
      } else if (c) {
        c->UseSkill(0, 0, 0, 0);
      }
      return true;
    case 8:
      if (p.U8(6) == 0) {
        if (c) {
          c->castPending = 0;
          c->ClearSkillTarget();
          // Unlike sub 7, this refusal also sends action 0 with the hero's present direction.
          if (c->hero) c->SendHeroAction(0, c->hero->m_dir, 0);
        }
        ChatSystem::ShowPresetMessage(p.U8(7), 5);
      } else if (c) {
        c->UseSkill(0, 0, 0, 0);
      }
      return true;
    default:
      return false;
  }
}
