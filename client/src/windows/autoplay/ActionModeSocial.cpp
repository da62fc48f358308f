// Auto-play's social side: the timed exit and the exit word, the automatic
// reply text, team invitations of nearby players and their expiry, and the
// queries the chat and the loot rolls ask.
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/core/Stage.h"
#include "client/src/map/map.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/player/Character.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/autoplay/ActionMode.h"
#include "client/src/windows/autoplay/AutoFight.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "platform/sys/clock.h"
#include "platform/sys/poweroff.h"

namespace {
// An invited player is remembered for three minutes, the expiry sweep starts 30 seconds after its
// first call, and invitations wait until a minute after loadTime.
constexpr uint32_t kInviteMemoryMs = 180000, kExpiryStartMs = 30000, kInviteDelayMs = 60000;
constexpr size_t kFullTeam = 6;

bool InTeam(uint32_t id) {
  for (const TeamMember& m : TeamMenu::Members())
    if (m.id == id) return true;
  return false;
}

// A name equal (byte-wise) to the text of some row of the list.
bool Listed(const ListBox* list, const char* name) {
  // A missing list matches nobody, so with kTeamPlayer checked no one is invited then.
  if (!list || !name) return false;
  for (const ListBox::Row* row : list->rows) {
    if (!row) continue;
    auto cell = row->cells.find(0);
    if (cell != row->cells.end() && cell->second == name) return true;
  }
  return false;
}

// The bar is created on first use and kept for later countdowns; ExitGame is handed to it as its
// callback.
void StartExitCountdown(ActionMode* m) {
  if (!m->exitCountdown) m->exitCountdown = new CountdownBar(&ActionMode::ExitGame);
  m->exitCountdown->Start("你将在以下时间内退出游戏");
}
}  // namespace

bool ActionMode::IsAutoAcceptTeam() const { return Checked(kAutoAcceptTeam); }

const char* ActionMode::GetAutoReplyText() const { return Checked(kAutoSay) ? Caption(replyText) : nullptr; }

// When a word is passed and kShutWord is checked, the call tests the word and leaves the timer
// alone; otherwise it goes on to the timed exit.
void ActionMode::CheckExit(const char* word) {
  if (!AutoFight::IsRunning()) {
    // Kept in step each second without the focus (a caption set with an
    // alignment takes the keyboard's focus from the chat input).
    if (leftMinutes) leftMinutes->SetCaption(Caption(exitMinutes), -1);
    return;
  }
  const bool counting = exitCountdown && exitCountdown->running;
  if (word && Checked(kShutWord)) {
    // The whole word must match exactly, and a countdown already running is not started again.
    if (std::strcmp(word, Caption(exitWord)) == 0 && !counting) StartExitCountdown(this);
    return;
  }
  if (!Checked(kShutTime)) return;
  const uint32_t now = plat::TimeGetTime();
  const int minutes = std::atoi(Caption(exitMinutes));
  // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps. An entry
  // of 90 means 5400000 ms.
  if (now - exitTimerStart >= static_cast<uint32_t>(minutes) * 60000u && !counting) {
    StartExitCountdown(this);
    exitTimerStart = now;
  }
  // Whole elapsed minutes are taken off: with 30 entered and 125000 ms gone, 2 are subtracted and
  // 28 is shown.
  if (leftMinutes)
    leftMinutes->SetCaptionF(-1, "%d", minutes - static_cast<int>((now - exitTimerStart) / 60000u));
}

void ActionMode::ExitGame(CountdownBar* bar) {
  if (bar) bar->running = 0;  // the game is left once
  RequestStage(&g_logoStage, 2);
  ActionMode* m = Instance();
  if (m && m->Checked(kExitWindow)) plat::sys::PowerOff();
}

// Sends at most one invitation per call: the walk over the map's objects returns after the first
// player who passes the filters.
void ActionMode::InviteNearbyPlayers() {
  Character* c = g_character;
  const uint32_t now = plat::TimeGetTime();
  if (!c || !c->map || now - loadTime < kInviteDelayMs || !Checked(kAutoInviteTeam)) return;
  // A start map of -1 sets no limit; any other value must be the map the character is on.
  const int map = GetStartMap(false);
  if (map != -1 && map != c->mapIndex) return;
  if (TeamMenu::Members().size() >= kFullTeam) return;
  const bool running = AutoFight::IsRunning();
  PtrArray* all = c->map->m_objects;
  for (int i = 0; all && i < all->count; ++i) {
    const MapObj* o = static_cast<const MapObj*>(all->items[i]);
    if (!o || o->m_kind != 1 || o == c->hero || o->m_id == c->id) continue;
    // While auto-fight is not running, players of level 30 and above are passed over.
    if (!running && o->m_level >= 30) continue;
    if (InTeam(o->m_id)) continue;
    // A player with a record here is not asked again until ExpireInvites has removed it.
    bool invited = false;
    for (int k = 0; k < invitations->count && !invited; ++k)
      invited = static_cast<const InviteRecord*>(invitations->items[k])->playerId == o->m_id;
    if (invited) continue;
    if (Checked(kTeamPlayer) && !Listed(teamList, static_cast<const MapObj_Player*>(o)->m_name)) continue;
    if (ChatTraffic* chat = ChatTraffic::Instance()) chat->SendRequest(static_cast<int32_t>(o->m_id), 6);
    PtrArray::Add(invitations, new InviteRecord{now, o->m_id});
    return;
  }
}

void ActionMode::ExpireInvites() {
  const uint32_t now = plat::TimeGetTime();
  if (!inviteExpiryStarted) inviteExpiryStart = now, inviteExpiryStarted = true;
  if (now - inviteExpiryStart <= kExpiryStartMs) return;
  // Going backwards keeps the indexes still to be visited valid after a removal.
  for (int i = invitations->count - 1; i >= 0; --i) {
    auto* r = static_cast<InviteRecord*>(invitations->items[i]);
    // The signed difference holds across a clock wrap. An invitation made at 1000 gives 0 at
    // 181000 and is kept, then -1 at 181001 and is dropped.
    if (static_cast<int32_t>(r->time + kInviteMemoryMs - now) < 0) {
      PtrArray::RemoveAt(invitations, i);
      // The list holds plain pointers, so the record allocated in InviteNearbyPlayers has to be
      // deleted here.
      delete r;
    }
  }
}
