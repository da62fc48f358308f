/*
 * Holds the state of the player's own character in one global object, g_character, which owns its
 * item lists, pets, skills, relation lists and message boxes. Create builds it once, Reset brings
 * the same object back to a blank state, and Destroy deletes it. The base record is read and
 * written here as raw bytes at fixed offsets. The item helpers near the end search activeList,
 * which points at one of the owned lists and may be tested for null.
 */
#include "client/src/player/Character.h"
#include "client/src/map/map.h"

#include <cstdlib>
#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/core/PtrArray.h"
#include "client/src/data/skillList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/SkillCast.h"
#include "client/src/render/Sprite.h"
#include "client/src/player/CacheMessage.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/ui/GameEventBus.h"
#include "client/src/windows/activities/ActivityMenus.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/social/MailBox.h"
#include "client/src/windows/social/RelationList.h"
#include "platform/sys/clock.h"

Character* g_character = nullptr;

namespace {

// Frees the records a list owns (allocated with new as PendingCast).
void FreeOwnedRecords(PtrArray* list) {
  // The list stores untyped pointers, so the cast is what makes delete match the allocation; use
  // this for PendingCast lists only.
  for (int i = 0; list && i < list->count; ++i) delete static_cast<PendingCast*>(list->items[i]);
  PtrArray::Clear(list);
}
}  // namespace

Character* Character::Create() {
  if (!g_character) g_character = new Character();
  // Runs on every call, also when the character already exists.
  UseCharacterCooldowns();
  return g_character;
}

void Character::Destroy() {
  // The destructor runs while g_character still points at the object, since the pointer is cleared
  // only afterwards.
  delete g_character;
  g_character = nullptr;
}

Character::Character()
    : cache(CacheMessage::Create()), friendNotices(FriendNoticeQueue::Create()), eventBus_(new GameEventBus()) {
  nextAttackTime = plat::TimeGetTime();
  contextMenu = ContextMenu::Create();
  bag = ItemList::Create(252, true);
  alternateList = ItemList::Create(12, false);
  warehouse = ItemList::Create(252, false);
  bag->CreateAutoUseRules();
  alternateList->CreateAutoUseRules();
  // A borrowed pointer: the bag is freed through bag, never through activeList.
  activeList = bag;
  pets = PtrArray::Create();
  learnedSkills = NewLearnedSkillList();
  routeWorker = AutoRouteWorker::Create(this);
  for (int k = 0; k < 5; ++k) relationLists[k] = new RelationList(k);
  mapMarkerSprite = LoadSprite("interface\\SHOW_MAP_LU.spr", false);
  pendingCasts = PtrArray::Create();
  itemTimers = ItemTimers::Create();
}

Character::~Character() {
  NpcMenuHolder::FreeAll(npcMenus);
  FreeOwnedRecords(pendingCasts);
  PtrArray::Free(pendingCasts);
  FreeLearnedSkillList(learnedSkills);
  MsgBox::Destroy(summonBox);
  MsgBox::Destroy(questionBox);
  ItemList::Free(bag);
  ItemList::Free(alternateList);
  ItemList::Free(warehouse);
  // Must come before the array is freed, because ClearPets walks it to free the pet records.
  ClearPets();
  PtrArray::Free(pets);
  CacheMessage::Free(cache);
  delete movePath;
  delete attackTarget;
  delete skillTarget;
  MsgBox::Destroy(ghostBox);
  MsgBox::Destroy(allyBox);
  if (family) {
    delete family;
    FamilyMenu::SetFamily(nullptr);
  }
  for (RelationList*& list : relationLists) delete list;
  ContextMenu::Destroy(contextMenu);
  FreeSprite(mapMarkerSprite);
  ItemTimers::Free(itemTimers);
  FriendNoticeQueue::Free(friendNotices);
  AutoRouteWorker::Free(routeWorker);
  delete eventBus_;
}

// Replaces what belongs to one character while the object's address stays the same. The chat
// cache, friend notices, context menu, event bus and route worker are carried over. Pointers to
// deleted objects must be replaced or nulled here, since the destructor or the next Reset frees
// them again.
void Character::Reset() {
  NpcMenuHolder::CloseAll(npcMenus);
  if (family) {
    delete family;
    family = nullptr;
  }
  FamilyMenu::SetFamily(nullptr);
  for (RelationList*& list : relationLists) {
    delete list;
    list = nullptr;
  }
  MsgBox::Destroy(summonBox);
  MsgBox::Destroy(questionBox);
  summonBox = questionBox = nullptr;
  MailBox::Free();
  NoteList::Destroy();
  for (int k = 0; k < 5; ++k) relationLists[k] = new RelationList(k);
  delete attackTarget;
  delete skillTarget;
  delete movePath;
  attackTarget = skillTarget = nullptr;
  movePath = nullptr;
  hero = nullptr;
  guidedMove = 0;
  mapIndex = -1;
  routeTargetMap = -1;
  mapAutoFlag = 0;
  goldIngots = silverIngots = 0;
  ingotsKnown = 0;
  std::memset(ingotValues, 0, sizeof ingotValues);
  equipStateFlag = 1;
  expIconFlag = 0;
  mallCounters.clear();
  std::memset(decreeText, 0, sizeof decreeText);
  ItemList::Free(bag);
  ItemList::Free(alternateList);
  ItemList::Free(warehouse);
  bag = ItemList::Create(252, true);
  alternateList = ItemList::Create(12, false);
  warehouse = ItemList::Create(252, false);
  ItemTimers::Free(itemTimers);
  itemTimers = ItemTimers::Create();
  // The old lists are gone by now, so activeList would dangle whichever of them it pointed at.
  activeList = bag;
  activeSet = 0;
  bag->CreateAutoUseRules();
  alternateList->CreateAutoUseRules();
  FreeLearnedSkillList(learnedSkills);
  learnedSkills = NewLearnedSkillList();
  lastMoveTime = lastAutoUseTime = 0;
  map = nullptr;
  id = 0;
  level = 255;
  selectedObject = nullptr;
  castConfirmed = castRequested = awaitingCast = 0;
  itemUseLock = 0;
  countdownEnd = -1;
  positionToken = -1;
  FreeOwnedRecords(pendingCasts);
  PtrArray::Free(pendingCasts);
  pendingCasts = PtrArray::Create();
  meritRank = 0;
  merit = -1;
  delete routePlan;
  routePlan = nullptr;
  // 0 means no request is outstanding. Cancel needs the number, so it is zeroed only afterwards.
  if (routeRequest != 0) {
    if (routeWorker) routeWorker->Cancel(routeRequest);
    routeRequest = 0;
  }
  autoPath = 0;
  itemSkillId = -1;
  itemSkillSerial = 0;
  mountHintCount = 0;
  pingBurst = 0;
  SupportRequest::Clear();
}

// Pets are raw records with a little-endian id at byte 4. The compare is signed, so stored bytes
// FF FF FF FF match -1. The result still belongs to the list.
void* Character::FindPet(int32_t petId) const {
  for (int i = 0; pets && i < pets->count; ++i)
    if (static_cast<int32_t>(GetU32(static_cast<const uint8_t*>(pets->items[i]) + 4)) == petId) return pets->items[i];
  return nullptr;
}

// Takes the record off the list without freeing it, so the caller owns it from then on; ClearPets
// releases such records with std::free. Null when the id is not found.
void* Character::TakePet(int32_t petId) {
  void* pet = FindPet(petId);
  if (pet) PtrArray::Remove(pets, pet);
  return pet;
}

void Character::ClearPets() {
  // Removes the first pet again and again, as the indexes shift with each removal; it ends only
  // because RemovePet lowers PetCount. The bar is emptied before the records are freed.
  if (CwskillMenu* bar = CwskillMenu::Instance())
    while (bar->PetCount() > 0) bar->RemovePet(bar->PetId(0));
  for (int i = 0; pets && i < pets->count; ++i) std::free(pets->items[i]);
  PtrArray::Clear(pets);
  TeamPanel::PetRows().clear();
}

bool Character::HasPets() const { return pets && pets->count > 0; }

// The result points into mallCounters, so do not keep it past a Reset, which clears the list, or a
// SetMallCounter that adds an entry.
MallCounter* Character::FindMallCounter(int32_t counterId) {
  for (MallCounter& c : mallCounters)
    if (c.id == counterId) return &c;
  return nullptr;
}

// Overwrites an existing entry before it considers adding one, which keeps a single entry per id.
void Character::SetMallCounter(int32_t counterId, uint16_t value) {
  if (MallCounter* c = FindMallCounter(counterId))
    c->value = value;
  else
    mallCounters.push_back({counterId, value});
}

// Reads bytes 0 to 51 of a packed record, so the caller must supply at least 52. Numbers such as
// expMax at byte 41 are unaligned, hence GetU32 and GetU16. WriteBaseRecord uses the same offsets;
// change both together.
void Character::TakeBaseRecord(const uint8_t* r) {
  id = GetU32(r);
  std::memcpy(name, r + 4, 24);
  // A name that fills all 24 bytes has no terminator, so its last byte is given up for one.
  name[23] = 0;
  level = r[28];
  country = r[29];
  sex = r[30];
  charByte = r[31];
  std::memcpy(baseBytes32, r + 32, 4);
  rideByte = r[36];
  std::memcpy(baseBytes37, r + 37, 4);
  expMax = GetU32(r + 41);
  experience = GetU32(r + 45);
  job = GetU16(r + 49);
  experienceHigh = r[51];
}

void Character::WriteBaseRecord(uint8_t* r) const {
  // The buffer must hold kBaseRecordSize bytes; clearing it first leaves no stale data in bytes
  // that no field covers.
  std::memset(r, 0, kBaseRecordSize);
  PutU32(r, id);
  std::memcpy(r + 4, name, 24);
  // Only the low byte is stored: the 255 set by Reset goes out as FF and reads back as 255.
  r[28] = static_cast<uint8_t>(level);
  r[29] = country;
  r[30] = sex;
  r[31] = charByte;
  std::memcpy(r + 32, baseBytes32, 4);
  r[36] = rideByte;
  std::memcpy(r + 37, baseBytes37, 4);
  PutU32(r + 41, expMax);
  PutU32(r + 45, experience);
  PutU16(r + 49, static_cast<uint16_t>(job));
  r[51] = experienceHigh;
}

// Sits down from standing or walking, stands up from a sit.
void Character::ToggleSit() {
  // State 3 is sitting; higher states are refused, and so is a missing hero.
  if (!hero || hero->m_state > 3 || !CheckCanAct(0)) return;
  // Asks for state 0 from a sit and for 3 from states 0 to 2, keeping the direction.
  SendHeroAction(hero->m_state == 3 ? 0 : 3, hero->m_dir, 0);
}

// The display switch that hides other players and their pets.
void Character::ToggleHidePlayers() {
  hideOtherPlayers = hideOtherPlayers ? 0 : 1;
  ChatSystem::ShowSystemMessage("%s", 4, 0, hideOtherPlayers ? "屏蔽玩家与宠物模式已开启" : "屏蔽玩家与宠物模式已取消");
  // Copies the flag into option switch 13 so that the two agree.
  g_optionSwitches[13] = static_cast<uint8_t>(hideOtherPlayers);
}
// Looks the item up by template but uses it by serial. False when there is no active list, no such
// item, or UseItem refuses.
bool Character::UseItemByTemplate(int templateId) {
  Item* item = activeList ? activeList->FindByTemplate(static_cast<uint32_t>(templateId)) : nullptr;
  return item && UseItem(item->m_serial, 0);
}
bool Character::HaveItem(int templateId) const {
  return activeList && activeList->FindByTemplate(static_cast<uint32_t>(templateId)) != nullptr;
}
int Character::CountByTemplate(int templateId) const {
  return activeList ? activeList->m_slots->CountByTemplate(static_cast<uint32_t>(templateId)) : 0;
}
int Character::BagSlotOfTemplate(int templateId) const {
  Item* item = activeList ? activeList->FindByTemplate(static_cast<uint32_t>(templateId)) : nullptr;
  // An item found at another place than 245 also gives -1, so -1 does not prove the item is
  // missing; HaveItem answers that.
  return item && (item->m_place == 245) ? item->m_slot : -1;
}
// The script's trace: the player of that id on this map is followed.
void Character::SetTraceTarget(int playerId) {
  // Without a map, with a negative id or with no such player, the previous followTarget stays, so
  // this cannot be used to clear it.
  if (MapObj* player = map && playerId >= 0 ? map->FindObject(1, static_cast<uint32_t>(playerId)) : nullptr)
    followTarget = player;
}


bool ItemIconOf(int templateId, int* icon) {
  // The range is checked before narrowing to 16 bits; otherwise 65537 would become 1 and fetch
  // another template's icon. On failure *icon is left untouched.
  const ItemTemplate* t = templateId >= 0 && templateId <= 0xFFFF ? FindItemTemplate(static_cast<uint16_t>(templateId)) : nullptr;
  if (!t || !icon) return false;
  *icon = t->ItemIcon;
  return true;
}
