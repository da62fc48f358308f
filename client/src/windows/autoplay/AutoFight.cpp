/*
 * Keeps the state of auto-play in one lazily made object and drives it from start to stop. Start
 * checks the preconditions, records where the hero stands and tells the server; Update, called
 * once a frame, then hands over to ActionMode in advanced mode or to Tick in basic mode, until
 * Stop clears the running flag and reports the end. The skill combination lives twice, as a list
 * sorted by slot and as ids in SystemConfig, and the methods that edit it write to both. The
 * server's values, the pet calls and the player's settings are held in the same object.
 */
#include "client/src/windows/autoplay/AutoFight.h"

#include <algorithm>
#include <cstring>

#include "client/src/data/GameConfig.h"
#include "client/src/data/skillList.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/core/PtrArray.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SkillsMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "platform/sys/clock.h"

namespace {
AutoFight* g_autoFight = nullptr;

// The character's control restriction that keeps pets out of battle.
constexpr uint8_t kNoPetsBit = 1 << 7;

AutoFightMenu* Menu() { return g_mainMenu ? g_mainMenu->autoFightMenu : nullptr; }

// The character's automatic-use rules take the basic window's recovery
// items as their fixed items (mana, HP, pet HP, pet mana); advanced
// auto-play recovers by its own steps.
void ShareRecoveryItems(const AutoFight* f) {
  // Called every frame, running or not, so a potion changed in the settings window reaches the
  // automatic-use rules without a restart. With no menu the serials are -1 and the templates 0.
  AutoUseSettings& shared = AutoUseSettingsRecord();
  const AutoFightMenu* menu = Menu();
  const int serials[4] = {menu ? menu->mpPotionSerial : -1, menu ? menu->hpPotionSerial : -1,
                          menu ? menu->petHpSerial : -1, menu ? menu->petMpSerial : -1};
  const int templates[4] = {menu ? menu->mpPotionTemplate : 0, menu ? menu->hpPotionTemplate : 0,
                            menu ? menu->petHpTemplate : 0, menu ? menu->petMpTemplate : 0};
  for (int i = 0; i < 4; ++i) {
    shared.serial[i] = serials[i];
    // The menu marks an unset potion with -1, which would turn into 65535 in the unsigned 16-bit
    // field, so negatives become 0.
    shared.templateId[i] = static_cast<uint16_t>(templates[i] < 0 ? 0 : templates[i]);
  }
  shared.ownRecovery = f->advanced != 0;
}

Form* GetForm(const char* name) { return hud::FindForm(name); }

void ShowComponent(const char* form, const char* name, bool visible) {
  Form* f = GetForm(form);
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetVisible(visible);
}

void EnableComponent(const char* form, const char* name, bool enabled) {
  Form* f = GetForm(form);
  if (Component* c = f ? f->GetComponent(name) : nullptr) c->SetEnable(enabled);
}

void EnableSkillSlots(bool enabled) {
  // "skill5" needs seven bytes with its terminator; a two-digit slot would just fill these eight.
  char name[8];
  for (int n = 0; n < 6; ++n) {
    std::snprintf(name, sizeof name, "skill%d", n);
    EnableComponent("auto", name, enabled);
  }
}

// The start and cancel buttons of both pages as the running flag says.
void ShowStartButtons(bool running) {
  for (const char* form : {"auto", "autocw"}) {
    ShowComponent(form, "start", !running);
    ShowComponent(form, "cancel", running);
  }
}

void OpenMenuFirstPage() {
  AutoFightMenu* menu = Menu();
  if (menu && !menu->IsOpen()) menu->Open(1);
}

void SaveSettings() { SystemConfig::Instance()->Save(true); }
}  // namespace

AutoFight* AutoFight::Instance() {
  if (!g_autoFight) {
    g_autoFight = new AutoFight();
    const uint32_t now = plat::TimeGetTime();
    for (uint32_t& t : g_autoFight->skillUseTime) t = now;
  }
  return g_autoFight;
}

// The pointer must be cleared, because a later Instance() call tests it and then builds a fresh
// object with default settings.
void AutoFight::Free() {
  delete g_autoFight;
  g_autoFight = nullptr;
}

void AutoFight::SendStart() {
  ActionMode* a = ActionMode::Instance();
  uint8_t advance = a ? a->AdvanceChecked() : 0;
  hud::Send(64, 62, &advance, 1);
}

void AutoFight::SendStop() { hud::Send(64, 63, nullptr, 0); }

// Every refusal returns before the running flag is set and before the server is told. Basic mode
// back-dates each skill's last use by its delay in seconds: a delay of 5 stores 0 - 5000, which
// wraps to 4294962296, and an unsigned "now minus last use" then yields now + 5000.
void AutoFight::Start(int mode) {
  AutoFight* f = Instance();
  Character* c = g_character;
  f->advanced = mode ? 1 : 0;
  if (f->advanced) {
    if (c && c->followTarget) {
      ChatSystem::ShowSystemMessage("跟随中不可使用挂机！", 5, 0);
      return;
    }
    f->running = true;
    SendStart();
    if (ActionMode* a = ActionMode::Instance()) a->Start();
  } else {
    AutoFightMenu* menu = Menu();
    // The first failed check decides the message. The refusals for skills, potions and map also
    // open the settings window, while the one for following only prints its line.
    if (f->combo.empty()) {
      ChatSystem::ShowSystemMessage("请设置自动技能组合！", 5, 0);
      OpenMenuFirstPage();
      return;
    }
    // Both potions are required: a template of -1 means none chosen, and a slider at 0 counts as
    // switched off. The null test comes first because the rest reads through the menu.
    if (!menu || menu->hpPotionTemplate == -1 || menu->HpSlider() == 0 || menu->mpPotionTemplate == -1 ||
        menu->MpSlider() == 0) {
      ChatSystem::ShowSystemMessage("为了你的安全,请设置自动恢复血蓝！", 5, 0);
      OpenMenuFirstPage();
      return;
    }
    if (c && c->mapAutoFlag) {
      const char* text = TextConfig::Instance()->GetText(0);
      ChatSystem::ShowSystemMessage("%s", 5, 0, text ? text : "");
      OpenMenuFirstPage();
      return;
    }
    if (c && c->followTarget) {
      ChatSystem::ShowSystemMessage("跟随中不可使用挂机！", 5, 0);
      return;
    }
    f->running = true;
    f->returned = 1;
    f->startMap = c ? c->mapIndex : -1;
    f->petReviveSent = 0;
    SendStart();
    EnableSkillSlots(false);
    if (f->petAutoEvo) SetPetAuto(0, 0);
    // Every combination skill counts as ready at once.
    for (int n = 0; n < 6; ++n) f->skillUseTime[n] = 0u - static_cast<uint32_t>(f->skillDelay[n]) * 1000u;
  }
  // Both modes arrive here. Without a hero the previous start point stays. With autoSwitch[3] set
  // and the default scope of 3, the search range becomes 3 x 500 = 1500 px around this point.
  if (c && c->hero) f->startX = c->hero->m_x, f->startY = c->hero->m_y;
  // The enemy search keeps to the range around the start point when Auto3 is set.
  f->roamRange = f->autoSwitch[3] ? f->scope : 0;
  f->roamX = f->startX, f->roamY = f->startY;
  ShowStartButtons(f->running);
  Form* status = GetForm("guaji");
  // A status window that is already open is left as it is; otherwise SetMode(0) opens it with the
  // auto-play title.
  if (g_mainMenu && g_mainMenu->activateMenu && !(status && status->open)) g_mainMenu->activateMenu->SetMode(0);
  f->StoreStuckBaseline();
}

// Does not test the running flag, so the stop message goes out even when no run is on. Clearing
// roamRange lifts the limit on the enemy search, since 0 means unlimited.
void AutoFight::Stop() {
  AutoFight* f = Instance();
  f->running = false;
  f->roamRange = 0;
  SendStop();
  ShowStartButtons(false);
  EnableSkillSlots(true);
  if (g_mainMenu && g_mainMenu->activateMenu) g_mainMenu->activateMenu->Close(0);
}

// Leaves the combination, the settings and the last start point alone; only the state of the run
// is cleared.
void AutoFight::ResetRun() {
  AutoFight* f = Instance();
  f->running = false;
  f->advanced = 0;
  f->roamRange = 0;
  f->manualMoveMark = 0;
  f->returned = 0;
  f->startMap = -1;
  f->stuckTicks = 0;
  f->autoPet = 0;
  f->petKeptResting = f->petReviveSent = 0;
}

// The AutoFight object outlives the character, so the values set here repeat the member defaults
// in the header and have to change together with them.
void AutoFight::ResetCharacter() {
  ResetRun();
  AutoFight* f = Instance();
  ClearPetSkill();
  f->comboLimit = 3;
  f->serverState = f->serverFlag = 0;
}

void AutoFight::Update() {
  AutoFight* f = Instance();
  ShareRecoveryItems(f);
  if (!f->running) {
    EnableComponent("auto", "start", true);
    EnableComponent("autocw", "start", true);
    EnableSkillSlots(true);
  } else if (f->advanced) {
    if (ActionMode* a = ActionMode::Instance()) a->Tick();
  } else {
    AutoFightMenu* menu = Menu();
    // Start demanded both potions, and this holds the run to it: a template that falls back to -1
    // ends the run before Tick can act. The sliders are not tested again here.
    if (!menu || menu->mpPotionTemplate == -1 || menu->hpPotionTemplate == -1) {
      Stop();
      EnableComponent("auto", "start", false);
      EnableComponent("autocw", "start", false);
      EnableSkillSlots(false);
      return;
    }
    f->Tick();
  }
  if (ActionMode* a = ActionMode::Instance()) a->UpdateWindow();
}

int AutoFight::FindSkillTab() {
  for (int id : {1, 2, 3, 4, 5, 7, 8, 9})
    if (SkillsMenu::FindSkillById(static_cast<uint32_t>(id))) return id;
  return 0;
}

void AutoFight::SetServerLevel(int32_t value) { Instance()->comboLimit = static_cast<uint8_t>(value); }

void AutoFight::SetServerAllowed(int32_t value) {
  AutoFight* f = Instance();
  if (value == 0) {
    f->serverState = 0;
    return;
  }
  // Must compare before the new value is stored. Going from 0 to 1 with serverFlag set sends a
  // stop; going from 1 to 2 sends nothing.
  if (f->serverState == 0 && f->serverFlag != 0) SendStop();
  f->serverState = value;
}

void AutoFight::SetServerFlag(int32_t value) { Instance()->serverFlag = value; }

void AutoFight::AddSkill(uint32_t number, uint8_t slot) {
  if (slot > 5) return;
  const LearnedSkillEntry* skill = SkillsMenu::FindSkillBySlot(static_cast<int>(number));
  if (!skill) return;
  AutoFight* f = Instance();
  ComboSkillEntry e;
  e.number = number, e.slot = slot, e.skillId = skill->id;
  SystemConfig::Instance()->comboSkills[slot] = skill->id;
  // Inserting before the first larger slot keeps the list sorted: slot 3 added to 0, 2, 5 lands
  // before 5. An entry already in the same slot is not replaced, so the slot has to be emptied
  // with RemoveSkill first.
  auto at = std::find_if(f->combo.begin(), f->combo.end(), [&](const ComboSkillEntry& x) { return x.slot > slot; });
  f->combo.insert(at, e);
  SaveSettings();
}

void AutoFight::RemoveSkill(uint8_t slot) {
  if (slot > 5) return;
  AutoFight* f = Instance();
  SystemConfig::Instance()->comboSkills[slot] = 0;
  auto at = std::find_if(f->combo.begin(), f->combo.end(), [&](const ComboSkillEntry& x) { return x.slot == slot; });
  if (at != f->combo.end()) f->combo.erase(at);
}

// Clearing first prevents duplicates, as AddSkill only inserts. An id the skill window does not
// hold is left out of the list but stays in SystemConfig, so a later rebuild can still pick it up.
void AutoFight::RebuildSkills() {
  Instance()->combo.clear();
  for (int slot = 0; slot < 6; ++slot) {
    const int32_t id = SystemConfig::Instance()->comboSkills[slot];
    if (id <= 0) continue;
    if (const LearnedSkillEntry* skill = SkillsMenu::FindSkillById(static_cast<uint32_t>(id)))
      AddSkill(skill->number, static_cast<uint8_t>(slot));
  }
}

// Entries keep their slots, so the order holds. The number changes only when the new id is found
// among the learned skills; otherwise the old number stays beside the new id.
void AutoFight::ReplaceSkill(int oldId, int newId) {
  const LearnedSkill* learned =
      g_character ? FindLearnedSkill(g_character->learnedSkills, static_cast<uint16_t>(newId)) : nullptr;
  for (ComboSkillEntry& e : Instance()->combo) {
    if (e.skillId != static_cast<uint16_t>(oldId)) continue;
    e.skillId = static_cast<uint16_t>(newId);
    if (learned) e.number = learned->slot;
    SystemConfig::Instance()->comboSkills[e.slot] = newId;
  }
}

void AutoFight::MarkSkillUsed(int skillId) {
  AutoFight* f = Instance();
  const uint32_t now = plat::TimeGetTime();
  // A skill placed in two slots stamps both, so their delays restart together.
  for (const ComboSkillEntry& e : f->combo)
    if (e.skillId == static_cast<uint16_t>(skillId)) f->skillUseTime[e.slot] = now;
  f->stuckTicks = 0;  // every cast of the hero
}

void AutoFight::SetPetAuto(int mode, int keepResting) {
  AutoFight* f = Instance();
  Character* c = g_character;
  if (!c) return;
  if (mode == 0) {
    if (!c->pets || c->pets->count == 0) return;
    // A pet is called only while the panel lists none, and the selected one must exist, be alive
    // and not be barred by the restriction bit. In any case the pet mode is handled below.
    if (TeamPanel::PetRows().empty()) {
      const int32_t selected = SlaveMenu::SelectedPet();
      const auto* pet = selected ? static_cast<const SlaveRecord*>(c->FindPet(selected)) : nullptr;
      if (pet && !pet->dead && !c->HasRestriction(kNoPetsBit)) {
        f->autoPet = static_cast<uint32_t>(selected);
        // The pet window's summon, rest and other buttons wait for the server's answer.
        if (SlaveMenu* window = SlaveMenu::Main()) window->SetBattleButtons(false, false, false, false);
        uint8_t body[4];
        PutU32(body, f->autoPet);
        hud::Send(78, 14, body, 4);
      }
    }
    TeamPanel* panel = TeamPanel::Instance();
    // Without keepResting the chosen petAttack is applied and the image index is one higher, so
    // petAttack 0 shows image 1. With it, the pet mode is left unchanged.
    if (!keepResting) {
      TeamMenu::SetPetMode(f->petAttack);
      if (panel) panel->modeImage = static_cast<uint8_t>(f->petAttack + 1);
    } else {
      f->petKeptResting = 1;
      if (panel) panel->modeImage = 3;
    }
    return;
  }
  // autoPet is non-zero only after the call above sent a pet out, so only then is a pet recalled;
  // otherwise the pet mode is just switched to 2.
  if (f->autoPet) {
    SlaveMenu::RecallPet(0, 1);
    f->autoPet = 0;
  } else {
    TeamMenu::SetPetMode(2);
    if (TeamPanel* panel = TeamPanel::Instance()) panel->modeImage = 3;
  }
}

bool AutoFight::SetFixedItem(int32_t serial) {
  // A serial not in the bag is refused and the earlier choice stays.
  if (!g_character || !g_character->bag || !g_character->bag->FindBySerial(static_cast<uint32_t>(serial))) return false;
  Instance()->itemFixIndex = serial;
  return true;
}

bool AutoFight::SetPetSkill(int32_t number) {
  if (!g_character) return false;
  const LearnedSkill* learned = FindLearnedSkillByNumber(g_character->learnedSkills, static_cast<uint8_t>(number));
  if (!learned) return false;
  const int id = learned->skillId;
  // The range ends are included: 1530 passes and 1531 does not. This test precedes the job check,
  // so other skills fail without a message.
  const bool petSkill = (id >= 1511 && id <= 1530) || (id >= 1711 && id <= 1713) || id == 1721;
  if (!petSkill) return false;
  if (g_character->job != 4) {
    ChatSystem::ShowSystemMessage("职业不符", 5, 0);
    return false;
  }
  Instance()->petSkill = number;
  Instance()->petSkillId = static_cast<uint16_t>(id);
  return true;
}

int AutoFight::GetDefaultPotion(bool hp) {
  static const int kHp[] = {32602, 32603, 32604, 32608, 32609, 32611, 32613};
  static const int kMp[] = {32605, 32606, 32607, 32610, 32612, 32614};
  if (!g_character || !g_character->bag) return 0;
  const int* list = hp ? kHp : kMp;
  // These counts must match the lengths of the two arrays above. List order decides, not bag
  // order: a bag with 32611 and 32604 gives 32604.
  const int n = hp ? 7 : 6;
  for (int i = 0; i < n; ++i)
    if (g_character->bag->FindByTemplate(static_cast<uint32_t>(list[i]))) return list[i];
  return 0;
}

void AutoFight::SetAutoReply(const char* text) {
  size_t n = 0;
  // Whole characters only: a GBK lead byte takes its trail byte with it.
  while (text && text[n]) {
    // A lead byte directly before the terminator counts as one byte, so the loop cannot step past
    // the end of the text.
    size_t step = static_cast<unsigned char>(text[n]) >= 0x81 && text[n + 1] ? 2 : 1;
    // The limit counts bytes. With 199 taken, a double-byte character would make 201, so it is
    // dropped whole and the terminator goes to index 199.
    if (n + step > kAutoReplyMax) break;
    n += step;
  }
  if (n) std::memcpy(autoReply_, text, n);
  autoReply_[n] = 0;
}

// Touches neither the skill combination nor the ids kept in SystemConfig.
void AutoFight::ResetSettings() {
  std::memset(autoSwitch, 0, sizeof autoSwitch);
  std::memset(skillDelay, 0, sizeof skillDelay);
  itemFixIndex = 0;
  scope = 3;
  autoTiaoXiDan = renew = doubleExp = petAutoEvo = petAutoRelive = petCure = 0;
  // Filling with 1 works because each element is a single byte; a wider type would need a loop.
  std::memset(petPickUp, 1, sizeof petPickUp);
  petAttack = 0;
  autoReply_[0] = 0;
}
