// The character's step in every logic frame: the hero found on the map and
// followed by the camera, routes continued, the mount's shared ride, the
// automatic item use and the prompts; and the hero's state icons on the HUD.
#include <cstdio>
#include <ctime>

#include "client/src/windows/forge/CharmWindows.h"
#include "client/src/windows/forge/ForgeWindows.h"
#include "client/src/core/InputDevice.h"
#include "client/src/data/StateList.h"
#include "client/src/map/MoveTarget.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/CacheMessage.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/Character.h"
#include "client/src/player/FriendNoticeQueue.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/npc/NpcMenuHolder.h"
#include "client/src/windows/npc/QuestMenu.h"
#include "platform/sys/clock.h"

namespace {
// The server clock's request time, one for the whole client.
constexpr uint32_t kClockRequestMs = 60000;
uint32_t g_clockRequestTime = 0;
bool g_clockAsked = false;
}  // namespace

namespace {

constexpr int kStateIcons = 30;
uint32_t g_sharedRideTime = 0;
bool g_sharedRideAsked = false;
// The auto-use percentages and hero maximums the thresholds were last
// computed from: [0] HP, [1] MP.
int g_autoUsePercent[2] = {-1, -1};
int32_t g_autoUseMaximum[2] = {-1, -1};

Form* StateIconForm() {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm("map") : nullptr;
}

Component* StateIconComponent(Form* form, int n) {
  char name[8];
  std::snprintf(name, sizeof name, "%d", n);
  return form ? form->GetComponent(name) : nullptr;
}

// The state a component shows, looked up again at every use: the icon may
// have left the hero's list since.
StateIcon* ShownState(Component* c) {
  if (!g_character || !g_character->hero || !g_character->hero->m_states || !c->drawUser) return nullptr;
  const auto id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(c->drawUser));
  return g_character->hero->m_states->Find(id);
}

void DrawStateIcon(Component* c, int formX, int formY, int, void*) {
  if (StateIcon* icon = ShownState(c)) icon->Draw(formX + c->x, formY + c->y, c->width, c->height, false);
}

bool DrawStateTip(Component* c, int rightX, int topY, int, void*) {
  StateIcon* icon = ShownState(c);
  if (!icon) return false;
  icon->DrawTooltip(rightX, topY);
  return true;
}

void OnStateIconEvent(ComponentEvent* e, void*) {
  if (!e || !e->component || e->type != 6 || !g_character) return;
  StateIcon* icon = ShownState(e->component);
  if (icon && icon->m_record && icon->m_record->stateType != 4) g_character->RequestStateRemoval(icon->m_record->id);
}

}  // namespace

void Character::Update() { Update(map, -1, -1, nullptr); }

void Character::Update(Map* onMap, int mouseX, int mouseY, const uint8_t* click) {
  // A walk held on the left button ends when it is let go.
  if (heldMoveActive && !(g_mouseDevice && g_mouseDevice->IsDown(kMouseLeft))) heldMoveActive = 0;
  SendLatencyProbes();
  if (friendNotices) friendNotices->Update();
  ExpireCooldowns();
  if (itemTimers) itemTimers->Tick();
  if (cache) cache->Add(0, 0, 0);  // a quiet burst of gains prints its lines
  if (!onMap) {
    hero = nullptr;
    PollPrompts();  // the boxes are answered without a map too
    return;
  }
  if (!map) map = onMap;
  if (hero && map->FindObject(1, id) != hero) hero = nullptr;
  if (!hero) {
    hero = static_cast<MapObj_Player*>(map->FindAndFollow(1, id));
    if (!hero) {
      PollPrompts();
      return;
    }
    if (mapChangePending) mapChangePending = 0;
    hero->PlaceAt(x, y);
    if (routePlan) ContinueRoute();
    QuestTrackPanel::Refresh255();
  }
  PollRoute();
  // The camera: a passenger's view follows the mount's owner.
  if (const uint32_t host = hero->GetRideHostId()) {
    if (MapObj* o = map->FindAndFollow(1, host)) hero->PlaceAt(o->m_x, o->m_y);
  } else {
    map->FindAndFollow(1, id);
  }
  Item* mount = activeList ? activeList->m_equip[11] : nullptr;
  if (mount && mount->m_templateId >= 35260 && mount->m_templateId <= 35280 && mount->m_dura > 0 && !hero->m_ride) {
    const uint32_t now = plat::TimeGetTime();
    if (!g_sharedRideAsked || now - g_sharedRideTime >= 1000) {
      g_sharedRideAsked = true;
      g_sharedRideTime = now;
      hero->RequestRide();
    }
  }
  SyncAutoUseThresholds(true);
  SyncAutoUseThresholds(false);
  // Auto-play acts for a hero not held in a cast; a dead hero only in the
  // advanced mode, whose tick revives it.
  if ((hero->m_state != 6 || AutoFight::Instance()->advanced) && !castLock) AutoFight::Update();
  RunAutoUse();
  // A living hero has no revive box.
  if (hero->m_state != 6 && g_mainMenu) g_mainMenu->CloseRevive();
  // The NPC-service windows live while the hero is at a service (talking 9,
  // 10, at work 11, selling at its stall 13; the server sets these states
  // before it opens a window): a hero in any other state has left, and every
  // such window closes. In those states the mouse step polls them.
  const int st = hero->m_state;
  if (st != 9 && st != 10 && st != 11 && st != 13) NpcMenuHolder::CloseAll(npcMenus);
  UpdateGemWindows();
  UpdateCharmWindows();
  // A hero locked in its move (a forced run in state 2) or by its lock bytes waits.
  const bool locked = hero->m_attackLock != 0;
  if (!locked) {
    AutoRepeatSkill();
    UpdateFollow();
    UpdateMovePath();
    OnMapMouse(mouseX, mouseY, click);
    if (hero && (hero->m_state <= 4 || hero->m_state == 8) && !UpdateSkillCast()) {
      ClearSkillTarget();
      if (!itemUseLock) UpdateAttack();
    }
    PollPrompts();
    KeepServerClock();
  }
}

// The HUD's clock runs on from the server's last time; once a minute the
// server is asked again (64/97, answered by 64/96).
void Character::KeepServerClock() {
  const uint32_t now = plat::TimeGetTime();
  if (!g_clockAsked) {
    // The HUD asked as the world opened: the minute starts here.
    g_clockAsked = true;
    g_clockRequestTime = now;
  }
  if (now - g_clockRequestTime < kClockRequestMs) {
    if (!g_mainMenu || g_mainMenu->serverTime <= 0) return;
    const std::time_t stamp = static_cast<std::time_t>(g_mainMenu->serverTime + (now - g_clockRequestTime) / 1000);
    char text[16] = "00:00:00";
    if (std::tm* t = std::localtime(&stamp)) std::snprintf(text, sizeof text, "%02d:%02d:%02d", t->tm_hour, t->tm_min, t->tm_sec);
    MainMenu::SetCaption("time", text);
    return;
  }
  SendCharacterRequest(64, 97, nullptr, 0);
  g_clockRequestTime = now;
  g_clockAsked = true;
}

void Character::SyncAutoUseThresholds(bool hp) {
  const AutoFight* fight = AutoFight::Instance();
  SystemConfig* cfg = SystemConfig::Instance();
  const int k = hp ? 0 : 1;
  const int slider = hp ? fight->hpSlider : fight->mpSlider;
  const int percent = slider >= 0 ? slider : (hp ? cfg->autoRedPos : cfg->autoBluePos);
  const int32_t maximum = vitals[hp ? 2 : 4];
  if (percent == g_autoUsePercent[k] && maximum == g_autoUseMaximum[k]) return;
  g_autoUsePercent[k] = percent;
  g_autoUseMaximum[k] = maximum;
  const uint32_t threshold =
      static_cast<uint32_t>(static_cast<int64_t>(maximum < 0 ? 0 : maximum) * percent / 100);
  const int first = hp ? 2 : 0;  // HP rules 2 and 3, MP rules 0 and 1
  for (int rule = first; rule < first + 2; ++rule)
    if (activeList && activeList->m_rules[rule]) activeList->m_rules[rule]->SetThreshold(threshold);
  (hp ? cfg->autoRedPos : cfg->autoBluePos) = static_cast<uint8_t>(percent);
  cfg->Save(true);
}

// --- state icons

void Character::ClearStateIcons() {
  Form* form = StateIconForm();
  for (int n = 1; n <= kStateIcons; ++n) {
    Component* c = StateIconComponent(form, n);
    if (!c) continue;
    c->SetVisible(false);
    c->drawUser = c->tipUser = c->eventUser = nullptr;
    c->drawCallback = nullptr;
    c->tipCallback = nullptr;
    c->eventCallback = nullptr;
  }
}

void Character::RefreshStateIcons() {
  ClearStateIcons();
  if (!hero || !hero->m_states) return;
  Form* form = StateIconForm();
  int timed = 0, lasting = 0;  // kinds 2..4 take "1".."20", kinds 0 and 1 "21".."30"
  for (int i = 0; i < hero->m_states->Count(); ++i) {
    StateIcon* icon = hero->m_states->At(i);
    if (!icon || !icon->m_record) continue;
    const uint16_t stateId = icon->m_record->id;
    if (stateId >= 8000 && stateId <= 9999) continue;
    const int type = icon->m_record->stateType;
    int n = 0;
    if (type >= 2 && type <= 4) {
      if (timed < 20) n = 1 + timed++;
    } else if (type <= 1) {
      if (lasting < 10) n = 21 + lasting++;
    }
    Component* c = n ? StateIconComponent(form, n) : nullptr;
    if (!c) continue;
    c->SetVisible(true);
    void* user = reinterpret_cast<void*>(static_cast<uintptr_t>(stateId));
    c->drawUser = c->tipUser = user;
    c->drawCallback = DrawStateIcon;
    c->tipCallback = DrawStateTip;
    if (n <= 20) {
      c->eventUser = user;
      c->eventCallback = OnStateIconEvent;
    }
  }
}

void Character::RequestStateRemoval(uint16_t stateId) {
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU16(body, stateId);
  PutU32(body + 2, id);
  body[6] = hero ? hero->m_kind : 1;
  WriteFrameHeader(frame, 7, 101, 4);
  if (g_tcpClient) g_tcpClient->sendPacket(frame, true, true);
}
