// The pet window's replies of main 78: the records of the carried pets
// arrive, change and leave here; the subs not listed pass on to the later
// handlers of the HUD's chain.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/DateTime.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/pets/CwbankMenu.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/pets/CwzhuangbeiMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveCompose.h"
#include "client/src/windows/pets/SlaveMenu.h"

// Turns each main 78 reply into changes on the pet records and then pushes the result to every
// view that mirrors them. OnPacket builds one handler on the stack per frame, and Handle switches
// on the sub, leaving new or replaced records to Arrival. Records are found by pet id in the
// carried list, altered in place, and then handed to the window, team panel, map object and skill
// bar by the small helpers. A result of true ends the HUD's chain, while false lets later handlers
// see the same frame even after it was acted on here. A record taken out of a list belongs to this
// code until it is added elsewhere or freed.
struct SlavePacketHandler {
  SlaveMenu* w;
  CharacterPayload p;

  // An id of 0 never matches, because shownId_ 0 means that no pet is shown.
  bool Shows(uint32_t id) const { return w->shownId_ != 0 && w->shownId_ == id; }
  // The owner is in the low 28 bits of a pet id: 0x20001234 masked gives 0x1234, which is compared
  // with the character's id.
  static bool IsOwn(uint32_t id) { return g_character && (id & 0x0FFFFFFF) == g_character->id; }
  static uint32_t Now() {
    TimeStamp t{};
    t.Now();
    return static_cast<uint32_t>(t.GetSeconds());
  }
  static void SkillBarRefresh(const SlaveRecord* r) {
    CwskillMenu* bar = CwskillMenu::Instance();
    if (!bar || !r) return;
    // Only a pet already in the bar comes back with its new skills.
    bool inBar = false;
    // Membership has to be read before RemovePet, which would erase the answer.
    for (int row = 0; row < bar->PetCount(); ++row) inBar = inBar || bar->PetId(row) == r->Id();
    bar->RemovePet(r->Id());
    if (inBar) bar->AddPet(r);
  }
  // The pet's map object takes its values; a maximum of 0 gives 0 percent.
  static void FeedMapObject(uint32_t id, int32_t level, bool setLevel, int32_t hp, int32_t maxHp, int32_t mp,
                            int32_t maxMp) {
    Map* map = (g_character ? g_character->map : nullptr);
    auto* obj = map ? static_cast<MapObj_Mob*>(map->FindObject(3, id)) : nullptr;
    if (!obj) return;
    if (setLevel) obj->m_level = level;
    obj->m_hp = hp, obj->m_maxHp = maxHp, obj->m_mp = mp, obj->m_maxMp = maxMp;
    // Multiplying before dividing keeps the fraction: 150 of 600 gives 15000 / 600 = 25, where
    // dividing first would give 0.
    obj->m_hpPercent =
        maxHp == 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(hp) * 100u / static_cast<uint32_t>(maxHp));
  }
  void FeedTeam(const SlaveRecord* r) {
    if (!IsOwn(r->Id())) return;
    if (TeamPanel* t = TeamPanel::Instance()) {
      const std::vector<PetRow>& rows = TeamPanel::PetRows();
      // Only the first two rows are fed, and they are matched by id, so a pet without a row there
      // leaves the panel unchanged.
      for (size_t i = 0; i < rows.size() && i < 2; ++i) {
        if (rows[i].petId != r->Id()) continue;
        t->hp[i] = static_cast<uint32_t>(r->Hp());
        t->maxHp[i] = static_cast<uint32_t>(r->MaxHp());
        t->mp[i] = static_cast<uint32_t>(r->Mp());
        t->maxMp[i] = static_cast<uint32_t>(r->MaxMp());
      }
    }
    if (Shows(r->Id())) {
      SlaveMenu::SetHpText(r->Hp(), r->MaxHp());
      SlaveMenu::SetMpText(r->Mp(), r->MaxMp());
    }
  }

  // Byte 0 picks the place: 1 builds a record for the bank, any other value concerns the carried
  // pets. There an id may be held by a compose slot, be new, or be listed already, and each case
  // ends differently. A payload too short for the record is consumed without effect.
  bool Arrival() {
    if (p.size < 1 + kSlaveRecordSize) return true;
    const uint8_t destination = p.U8(0);
    const uint8_t* bytes = p.bytes + 1;
    const uint32_t appearance = p.U32(377);
    if (destination == 1) {
      if (SlaveRecord* r = SlaveRecord::FromWire(bytes, appearance)) {
        // For bind kind 2 the wire carries the seconds left, and adding the clock makes it an end
        // time: 3600 left at 1000000 becomes 1003600. This must happen exactly once after each
        // copy of wire bytes, or the end time would be wrong.
        if (r->BindKind() == 2) r->SetUnbindEnd(r->UnbindEnd() + Now());
        if (CwbankMenu* bank = CwbankMenu::Instance())
          bank->Add(r);
        else
          std::free(r);
      }
      return false;
    }
    const uint32_t id = GetU32(bytes + 4);
    SlaveRecord* r = FindSlave(id);
    // A pet waiting in a compose slot is out of the list but still the
    // player's: its record takes the new values and it stays in the slot
    // (a second record of the same id would come back doubled).
    if (SlaveCompose* compose = r ? nullptr : SlaveCompose::Instance())
      if (SlaveRecord* held = compose->Holding(id)) {
        std::memcpy(held->wire, bytes, kSlaveRecordSize);
        if (held->BindKind() == 2) held->SetUnbindEnd(held->UnbindEnd() + Now());
        compose->Evaluate();
        return true;
      }
    if (!r) {
      r = SlaveRecord::FromWire(bytes, appearance);
      if (!r || !g_character) {
        std::free(r);
        return true;
      }
      if (r->BindKind() == 2) r->SetUnbindEnd(r->UnbindEnd() + Now());
      if (!g_character->pets) g_character->pets = PtrArray::Create();
      PtrArray::Add(g_character->pets, r);
      // The count is taken after the add, so 1 means the list was empty and this pet becomes the
      // selected and shown one.
      if (SlaveCount() == 1) {
        r->selected = 1;
        w->SetPet(r, 0);
      }
      if (p.U8(381)) SlaveTabs::ShowPage(0);
      return true;
    }
    // Overwriting the wire bytes in place keeps the record's address and its position in the list.
    std::memcpy(r->wire, bytes, kSlaveRecordSize);
    w->maxHp_ = r->MaxHp();
    w->maxMp_ = r->MaxMp();
    if (r->BindKind() == 2) r->SetUnbindEnd(r->UnbindEnd() + Now());
    if (Shows(id)) w->SetPet(r, 0);
    FeedTeam(r);
    FeedMapObject(id, r->Level(), true, r->Hp(), r->MaxHp(), r->Mp(), r->MaxMp());
    SkillBarRefresh(r);
    return true;
  }

  bool Handle(uint8_t sub) {
    const uint32_t id = p.U32(0);
    // Sub 23 begins with the destination byte instead of an id, so no lookup is made for it.
    SlaveRecord* r = sub == 23 ? nullptr : FindSlave(id);
    CwskillMenu* bar = CwskillMenu::Instance();
    switch (sub) {
      case 23: return Arrival();
      case 25:
        // TakePet unlinks the record and hands it over; it is freed last because the message still
        // reads its name.
        if (g_character && (r = static_cast<SlaveRecord*>(g_character->TakePet(static_cast<int32_t>(id))))) {
          ChatSystem::ShowSystemMessage("您的宠物'%s'消失了", 5, 0, r->Name().c_str());
          if (bar) bar->RemovePet(id);
          std::free(r);
        }
        w->SelectPet(1);
        return false;
      case 27:
        if (!r) return true;
        r->SetInBattle(0);
        if (Shows(id)) w->ShowButtons(true, false, true, false);
        if (bar) bar->RemovePet(id);
        return true;
      case 29:
        if (!r) return true;
        // A nonzero byte 4 means the revival failed, and the record stays as it was.
        if (p.U8(4)) {
          MsgBox::Destroy(w->reviveFailBox_);
          w->reviveFailBox_ = MsgBox::Create("复活失败", "金钱不足", 2, 0);
        } else {
          // Revival restores 40 percent of each maximum, cut to a whole number: a maximum of 999
          // gives 399.
          r->SetHp(static_cast<int32_t>(0.4 * r->MaxHp()));
          r->SetMp(static_cast<int32_t>(0.4 * r->MaxMp()));
          r->dead = 0;
          w->SetPet(r, 1);
          // Auto-play that calls and revives its pet calls it again.
          AutoFight* f = AutoFight::Instance();
          if (f->running && f->petAutoEvo && f->petAutoRelive) AutoFight::SetPetAuto(0, 1);
        }
        return true;
      case 31:
        // The name fills the rest of the payload after the id; the size test keeps the subtraction
        // from going below zero.
        if (r) r->SetName(reinterpret_cast<const char*>(p.bytes + 4), p.size > 4 ? p.size - 4 : 0);
        return false;
      case 41:
        if (bar) bar->SetAutoSkill(id, p.U16(4), p.U8(6));
        return false;
      case 43:
        // The wire counts in hundreds of the bar's unit, so 25 becomes 2500.
        if (bar) bar->SetCooldown(id, p.U8(4), p.U32(5) * 100u);
        return false;
      // Moves a pet between the carried list (0) and the bank (1). The record is first taken from
      // its source, which makes this case its owner, then given its new id and location, and
      // finally added to the destination or freed.
      case 45: {
        const uint8_t source = p.U8(4), destination = p.U8(5);
        CwbankMenu* bank = CwbankMenu::Instance();
        if (source == 0) {
          if (!g_character || !(r = static_cast<SlaveRecord*>(g_character->TakePet(static_cast<int32_t>(id)))))
            return false;
          if (bar) bar->RemovePet(id);
          // The window lets the pet go with the list: the next one is shown
          // (none when the list is empty); another pet shown stays, at its
          // new place in the list.
          if (Shows(id))
            w->SelectPet(1);
          else if (const SlaveRecord* shown = FindSlave(w->shownId_))
            w->SetPet(shown, 0);
        } else if (source == 1) {
          if (!bank || !(r = bank->Take(id))) return false;
        } else {
          return false;
        }
        // The pet gets a new id with the move, so the skill bar and the window had to be dealt
        // with under the old one first.
        r->SetId(p.U32(6));
        r->SetLocation(destination);
        if (destination == 0 && g_character) {
          if (!g_character->pets) g_character->pets = PtrArray::Create();
          PtrArray::Add(g_character->pets, r);
          if (SlaveCount() == 1) {
            r->selected = 1;
            w->SetPet(r, 0);
          }
        } else if (destination == 1 && bank) {
          bank->Add(r);
        } else {
          std::free(r);
        }
        return false;
      }
      case 46:
        if (CwbankMenu* bank = CwbankMenu::Instance()) bank->Open();
        return false;
      case 47:
        if (r) r->SetLifespan(static_cast<int16_t>(p.U8(4)));
        return false;
      case 48:
        if (p.U8(0) == 0) g_slaveCapacity = p.U8(1);
        if (p.U8(0) == 1) g_slaveBankCapacity = p.U8(1);
        return false;
      case 49:
        // Row 0 is removed until none are left, since the rows move up as they go.
        if (bar)
          while (bar->PetCount() > 0) bar->RemovePet(bar->PetId(0));
        if (g_character) g_character->ClearPets();
        if (CwbankMenu* bank = CwbankMenu::Instance()) bank->Clear();
        w->SetPet(nullptr, 0);
        return false;
      case 57: {
        const int32_t hp = p.I32(4), maxHp = p.I32(8), mp = p.I32(12), maxMp = p.I32(16);
        if (r) {
          r->SetHp(hp);
          r->SetMp(mp);
          // Combat values 0 and 1 are the maxima of HP and MP.
          r->SetCombat(0, maxHp);
          r->SetCombat(1, maxMp);
          w->maxHp_ = maxHp;
          w->maxMp_ = maxMp;
          if (Shows(id)) w->SetPet(r, 0);
          FeedTeam(r);
          SlaveMenu::SetPetHp(id, hp);
          TeamPanel::UpdatePetValue(id, hp);
        }
        // This runs even without a carried record, so a pet on the map that is not in the list is
        // updated too. The level of 0 is ignored because setLevel is false.
        FeedMapObject(id, 0, false, hp, maxHp, mp, maxMp);
        if (r) SkillBarRefresh(r);
        return true;
      }
      case 58: {
        if (!r) return false;
        // Wire position to combat index: the first value, at offset 4, goes to index 2, and the
        // fourth, at offset 16, to index 9. Indexes 0 and 1 are absent, so the maxima keep their
        // values.
        static const int kOrder[8] = {2, 4, 7, 9, 6, 3, 5, 8};
        for (int i = 0; i < 8; ++i) r->SetCombat(kOrder[i], p.I32(4 + 4 * static_cast<size_t>(i)));
        for (int i = 0; i < 10; ++i) w->preview_[i] = r->Combat(i);
        if (Shows(id)) w->SetPet(r, 1);
        return true;
      }
      case 66:
      case 67:
      case 68: {
        if (!r) return false;
        // The row is the sub less 66 and the column is the result: sub 67 with a nonzero byte 4
        // picks row 1, column 1.
        static const char* const kTexts[3][2] = {{"%s绑定失败", "%s绑定成功"},
                                                 {"%s开启解绑失败", "%s开启解绑成功"},
                                                 {"%s取消解绑失败", "%s取消解绑成功"}};
        const bool ok = p.U8(4) != 0;
        ChatSystem::ShowSystemMessage(kTexts[sub - 66][ok ? 1 : 0], ok ? 4 : 5, 0, r->Name().c_str());
        return false;
      }
      case 69:
        if (r) ChatSystem::ShowSystemMessage("%s解绑完成", 4, 0, r->Name().c_str());
        return false;
      case 70:
        if (!r) return false;
        r->SetFood(p.U32(4));
        if (Shows(id)) w->SetPet(r, 1);
        return false;
      case 71:
        if (!r) return false;
        r->SetLoyalty(p.U32(4));
        r->SetLoyaltyGrade(p.U8(8));
        return false;
      case 75: {
        const uint8_t slot = p.U8(4);
        // Equipment slots run from 0 to 3; a higher one is ignored.
        if (!r || slot > 3) return false;
        r->SetEquipStars(slot, p.U8(5));
        w->SetPet(r, 0);
        // The equipment page exists only while the window shows it, hence the test; it continues
        // after the record has its new stars.
        if (w->equip_) w->equip_->ContinueStarUp();
        return false;
      }
      case 77:
        // The first four bytes are a value here, not a pet id, so the shown pet is looked up by
        // shownId_ to refresh the window.
        w->lastValue_ = p.U32(0);
        if (const SlaveRecord* shown = FindSlave(w->shownId_)) w->SetPet(shown, 0);
        return false;
      default: return false;
    }
  }
};

// Frames of another main are refused before any payload is read, leaving them to the rest of the
// chain.
bool SlaveMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 78) return false;
  SlavePacketHandler h{this, CharacterPayload::Of(frame, FrameSize(frame))};
  return h.Handle(FrameSub(frame));
}
