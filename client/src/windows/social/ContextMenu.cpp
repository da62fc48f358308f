/*
 * Drives the popup of actions on another player, from filling its items to sending the chosen
 * request. SetTarget stores an id and a name for trade, whisper, team, friend, viewing and
 * copying, while the family, follow and ride actions ask currentTargetId at the moment of the
 * click. UpdateItems keeps two items enabled or disabled to match the current state, and a
 * selection passes through OnSelect to OnItemClick, which checks it, sends it and usually closes
 * the list.
 */
#include "client/src/windows/activities/ContestMenus.h"
#include "client/src/windows/social/ContextMenu.h"

#include <cstring>

#include "client/src/core/helpers.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/social/ClientHome.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"

namespace {

// The order is a contract: a name's position here is the index that OnItemClick switches on, so
// "family" at position 7 must stay case 7. Moving a name means moving its case.
const char* const kItemNames[ContextMenu::kItems] = {"Trade", "Private", "Team",  "quxiao", "frider",   "see",
                                                     "see2",  "family",  "trace", "fuzhi",  "tongcheng"};

struct StateRange {
  uint16_t first, last;
};
// Both ends are inclusive, so {7200, 7200} covers exactly one state. The row number is the group
// argument of PlayerHasStateGroup, and InviteToRide pairs each row with its own refusal text.
const StateRange kStateGroups[4] = {{7151, 7175}, {7200, 7200}, {950, 969}, {7141, 7141}};

void OnSelect(int index, void* user) { ContextMenu::OnItemClick(index, static_cast<ContextMenu*>(user)); }

// Gives null without a character, a map or a matching object, so callers must test the result. The
// cast is unchecked and relies on lookups of kind 1 yielding players.
MapObj_Player* MapPlayer(uint32_t id) {
  Map* map = g_character ? g_character->map : nullptr;
  MapObj* o = map ? map->FindObject(1, id) : nullptr;
  return static_cast<MapObj_Player*>(o);
}

// Runs as the form's update callback, so the items follow changes in family rights, target and
// free seats while the menu exists. Destroy removes it before the form is closed.
void UpdateItems(Form* f, int, int, void*, InputEvent*) {
  if (!g_character) return;
  // Inviting needs a family and the right to invite members (bit 0x01).
  if (Component* c = f->GetComponent("family")) c->SetEnable(g_character->family && g_character->family->HasRight(0x01));
  if (Component* c = f->GetComponent("tongcheng")) {
    uint32_t target = ContextMenu::currentTargetId ? ContextMenu::currentTargetId() : 0;
    c->SetEnable(g_character->hero && target && g_character->hero->HasFreeSeat(target));
  }
}

uint32_t NoTarget() { return 0; }

}  // namespace

// Starts at a function returning 0, so the menu works as if nothing were selected until another
// source is assigned. Callers also accept a null pointer here and treat it as target 0.
uint32_t (*ContextMenu::currentTargetId)() = &NoTarget;

ContextMenu* ContextMenu::Create() {
  auto* m = new ContextMenu();
  m->form = hud::FindForm("pop");
  if (m->form) m->form->SetUpdateCallback(&UpdateItems, m);
  Component* items[kItems];
  for (int i = 0; i < kItems; ++i) items[i] = hud::FindComponent(m->form, kItemNames[i]);
  m->list = new PopupMenu(m->form, items, kItems);
  m->list->hoverSprite.Load("MB_BOX_BT.spr", false);  // at once: no load outlives the menu
  m->list->selectCallback = &OnSelect;
  m->list->user = m;
  return m;
}

void ContextMenu::Destroy(ContextMenu* menu) {
  if (!menu) return;
  if (menu->form) {
    menu->form->SetUpdateCallback(nullptr, nullptr);
    menu->form->Close(true);
  }
  // The global must let go of the list before the delete below, or it would keep pointing at freed
  // memory.
  if (g_openPopupMenu == menu->list) g_openPopupMenu = nullptr;
  // The items forget the list that goes (another menu may have bound them since).
  for (const char* name : kItemNames)
    if (Component* c = hud::FindComponent(menu->form, name); c && c->eventUser == menu->list) {
      c->SetEventCallback(nullptr, nullptr);
      c->SetDrawCallback(nullptr, nullptr);
    }
  delete menu->list;
  delete menu;
}

void ContextMenu::ShowButtons(ContextMenu* menu, bool show) {
  if (!menu || !menu->list) return;
  if (show)
    menu->list->Open();
  else
    menu->list->Close();
}

bool ContextMenu::IsShown(const ContextMenu* menu) { return menu && menu->form && menu->form->open; }

void ContextMenu::SetTarget(ContextMenu* menu, const char* name, uint32_t id) {
  if (!menu) return;
  menu->targetId = id;
  if (!name) return;
  // The copy stops at 27 characters and the last byte is set to zero by hand, because strncpy adds
  // no terminator when the name fills the space.
  std::strncpy(menu->targetName, name, sizeof menu->targetName - 1);
  menu->targetName[sizeof menu->targetName - 1] = 0;
}

bool ContextMenu::PlayerHasStateGroup(int group, const MapObj_Player* player) {
  if (!player || group < 0 || group > 3) return false;
  // The counter is wider than the 16-bit bounds, so the inclusive comparison would still end if a
  // range reached 65535. Group 2 tests 950 through 969, twenty ids, and stops at the first one the
  // player has.
  for (uint32_t id = kStateGroups[group].first; id <= kStateGroups[group].last; ++id)
    if (player->HasState(static_cast<uint16_t>(id))) return true;
  return false;
}

void ContextMenu::InviteToRide() {
  if (!g_character || !g_character->hero) return;
  uint32_t target = currentTargetId ? currentTargetId() : 0;
  if (!g_character->hero->HasFreeSeat(target)) return;
  MapObj_Player* p = MapPlayer(target);
  const char* refusal = nullptr;
  // The first matching reason wins. The null test must stay at the front, since the later branches
  // read through p without checking it again.
  if (!p || p->m_ride || p->m_looks[5])
    refusal = "对方已在坐骑上，不可邀请对方！";
  else if (p->m_country != g_character->country)
    refusal = "您与对方属于不同国家，不可邀请对方！";
  else if (PlayerHasStateGroup(0, p))
    refusal = "对方处于运镖状态，不可邀请对方！";
  else if (PlayerHasStateGroup(1, p))
    refusal = "对方处于马拉松状态，不可邀请对方！";
  else if (PlayerHasStateGroup(2, p))
    refusal = "对方处于红名状态，不可邀请对方！";
  else if (PlayerHasStateGroup(3, p))
    refusal = "对方处于国运状态，不可邀请对方！";
  else if (p->m_nameColour == 3)
    refusal = "对方处于灰名状态，不可邀请对方！";
  if (refusal) {
    ChatSystem::ShowSystemMessage("%s", 3, 1, refusal);
    return;
  }
  // Eight bytes: the own id at offset 0, the invited player's id at offset 4.
  uint8_t body[8];
  PutU32(body, g_character->id);
  PutU32(body + 4, target);
  hud::Send(64, 120, body, sizeof body);
}

// Breaking out of a case closes the list at the end, even when nothing was sent. Returning skips
// that, so a case that returns either leaves the list open, as a full team does, or has already
// closed it with a sound.
void ContextMenu::OnItemClick(int index, ContextMenu* m) {
  if (!m || index < 0 || index >= kItems) return;
  switch (index) {
    case 0: {  // trade
      MapObj_Player* p = MapPlayer(m->targetId);
      MapObj* hero = g_character ? reinterpret_cast<MapObj*>(g_character->hero) : nullptr;
      if (p && hero && PointDistance({p->m_x, p->m_y}, {hero->m_x, hero->m_y}) != 0)
        if (ChatTraffic* chat = ChatTraffic::Instance()) chat->SendRequest(static_cast<int32_t>(m->targetId), 0);
      break;
    }
    case 1:  // whisper
      if (ChatTraffic* chat = ChatTraffic::Instance()) chat->WhisperTo(static_cast<int32_t>(m->targetId), m->targetName);
      break;
    case 2:  // team
      if (TeamMenu::EntryCount() >= 6) {
        ChatSystem::ShowSystemMessage("队伍人数不允许增加了!", 5, 0);
        return;
      }
      if (m->targetId)
        if (ChatTraffic* chat = ChatTraffic::Instance()) chat->SendRequest(static_cast<int32_t>(m->targetId), 1);
      break;
    case 3:
      ShowButtons(m, false);
      hud::PlaySound(hud::kCloseSound);
      return;
    case 4: {  // friend: 64/36 {0, name[20], kind 0}
      uint8_t body[25] = {};
      // The name field spans bytes 4 to 23. Copying at most 19 characters into the zeroed buffer
      // keeps byte 23 as terminator, so a longer stored name is cut.
      std::strncpy(reinterpret_cast<char*>(body + 4), m->targetName, 19);
      body[24] = 0;
      hud::Send(64, 36, body, sizeof body);
      break;
    }
    case 5: {  // view equipment
      if (!m->targetId) return;
      uint8_t body[4];
      PutU32(body, m->targetId);
      hud::Send(73, 31, body, sizeof body);
      break;
    }
    case 6:  // view contest entry
      if (!m->targetId) return;
      Order2Menu::ViewPlayer(static_cast<int32_t>(m->targetId));
      break;
    case 7:  // family invitation
      if (!g_character || !g_character->family) return;
      // Reaching the cap already refuses: with a cap of 30, the thirtieth member blocks further
      // invitations.
      if (g_character->family->members.size() >= g_character->family->memberCap) {
        ChatSystem::ShowSystemMessage("提示:家族已到人数上线!", 5, 0);
        return;  // the list stays open
      }
      g_character->family->RequestInvite(currentTargetId ? currentTargetId() : 0);
      break;
    case 8:  // follow
      if (g_character) {
        g_character->SetTraceTarget(static_cast<int>(currentTargetId ? currentTargetId() : 0));
        if (g_mainMenu) ActivateMenu::SetMode(g_mainMenu->activateMenu, 1);
      }
      ShowButtons(m, false);
      hud::PlaySound(hud::kCloseSound);
      return;
    case 9:  // copy the name
      if (CopyToClipboard(m->targetName))
        ChatSystem::ShowSystemMessage("该内容已经复制到剪切板中", 4, 0);
      else
        ChatSystem::ShowSystemMessage("复制失败", 5, 0);
      break;
    case 10:
      m->InviteToRide();
      break;
  }
  ShowButtons(m, false);
}
