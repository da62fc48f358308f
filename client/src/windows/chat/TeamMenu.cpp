/*
 * Keeps the list of up to six team members and shows it on the "team" form. Messages under main 71
 * change the static member list, and each change is carried to a numbered slot of components named
 * after that slot. Update copies the members' values into plain arrays that the progress bars are
 * bound to, so bars follow the list without extra calls. Clicks and draw callbacks go the other
 * way: they read the slot out of the component's name and look up the member holding it. Entry i
 * of the list belongs in slot i + 1, so insertions at the front and removals are followed by
 * Rebind.
 */
#include "client/src/windows/chat/TeamMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/data/MonBase.h"
#include "client/src/data/StateList.h"
#include "client/src/map/GuideMap.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObj.h"
#include "client/src/media/WaveSound.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/PopupMenu.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/ChatTraffic.h"
#include "client/src/windows/chat/TeamLoot.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/pets/SlaveMenu.h"

namespace {

TeamMenu* g_team = nullptr;
// The order matters: OnMemberMenuItem switches on the index into this array, so moving a name here
// changes what the item does.
const char* const kMenuItems[8] = {"leave", "my", "trade", "kick", "frider", "exit", "assign", "leader"};

// Builds a component name from the pattern, so "xue%d-%d" with 3 and 2 gives "xue3-2". Patterns
// with one number ignore b. A null form gives null, and callers test the result, so a missing
// component is skipped.
Component* Slot(Form* f, const char* format, int a, int b = 0) {
  if (!f) return nullptr;
  char name[24];
  std::snprintf(name, sizeof name, format, a, b);
  return f->GetComponent(name);
}

void TeamSetShown(Component* c, bool on) {
  if (c) c->SetVisible(on);
}

uint32_t TeamOwnId() { return g_character ? g_character->id : 0; }

// The slot a component belongs to, from its name's digits after `prefix`.
int SlotOf(const Component* c, const char* prefix) {
  // 0 is the answer for a missing name or missing digits; real slots start at 1.
  int n = 0;
  if (c && c->name && std::sscanf(c->name + std::strlen(prefix), "%d", &n) == 1) return n;
  return 0;
}

// The pointer goes into the vector of Members(), so it must not be kept across adding or removing
// a member.
TeamMember* MemberInSlot(int slot) {
  for (TeamMember& m : TeamMenu::Members())
    if (m.slot == slot) return &m;
  return nullptr;
}

// Both the selection and the info panel are set here. A null object leaves the present target
// alone, so callers can pass a failed lookup straight through.
void MakeTarget(MapObj* o) {
  if (!o || !g_character) return;
  g_character->selectedObject = o;
  o->AttachInfoPanel();
}

void MemberEvent(ComponentEvent* e, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  const char* n = e->component && e->component->name ? e->component->name : "";
  // "headico" is tested first because "head" is also its beginning; cutting only four characters
  // off "headico3" would leave "ico3", which has no leading number.
  int slot = SlotOf(e->component, std::strncmp(n, "headico", 7) == 0 ? "headico" : "head");
  TeamMember* m = MemberInSlot(slot);
  if (!m) return;
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP) {
    // A second right click while the popup is open closes it, whichever member it was opened for.
    if (t->memberMenu && g_openPopupMenu == t->memberMenu) {
      t->memberMenu->Close();
      return;
    }
    // Puts the popup directly below the clicked component, in form coordinates plus the
    // component's offset.
    if (t->memberMenu && t->memberMenu->form && e->form)
      t->memberMenu->form->SetPosition(e->form->x + e->component->x,
                                       e->form->y + e->component->y + e->component->height);
    t->OpenMemberMenu(m);
  } else if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    Map* map = g_character ? g_character->map : nullptr;
    // Members are looked up among the objects of the own character's map, so clicking one who is
    // not found there changes nothing.
    MapObj* o = map ? map->FindObject(1, m->id) : nullptr;
    if (!o) return;
    MakeTarget(o);
    map->m_highlighted = o;
  }
}

void PetFaceEvent(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN || !e->component || !e->component->name) return;
  int slot = 0, row = 0;
  const char* n = e->component->name;
  // Accepts either of the two pet components; the order of the numbers is slot, then row, in both
  // names.
  if (std::sscanf(n, "xue%d-%d", &slot, &row) != 2 && std::sscanf(n, "t%dbk%d", &slot, &row) != 2) return;
  TeamMember* m = MemberInSlot(slot);
  if (!m || row < 1 || row > static_cast<int>(m->pets.size())) return;
  // Rows count from 1 and the pets vector from 0. Pets are looked up with object type 3, members
  // with type 1.
  Map* map = g_character ? g_character->map : nullptr;
  MakeTarget(map ? map->FindObject(3, m->pets[static_cast<size_t>(row - 1)].petId) : nullptr);
}

void MenuSelect(int index, void* user) { static_cast<TeamMenu*>(user)->OnMemberMenuItem(index); }

// Indexed by TeamMember::job; 0 is no job, which is also the fallback for values above 5.
const char* const kJobNames[6] = {"无职业", "将", "侠", "道", "药", "弓"};

// A picture of the slot, covered by black at half strength while its member is offline.
void DrawDimmable(const Sprite* s, int x, int y, bool offline) {
  if (!s || s->frameCount <= 0) return;
  DrawSpriteFrame(s, 0, x, y, 256, 0);
  if (offline) DrawSpriteFrameSolid(s, 0, x, y, MakeColor(0, 0, 0), 128, 0);
}

// "headico%d": the large portrait in slot 1, the small one in the others.
void DrawPortrait(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  const int slot = SlotOf(c, "headico");
  const TeamMember* m = MemberInSlot(slot);
  if (!m || m->job < 1 || m->job > 5) return;
  // Picks the row of the portrait table: 0 and 1 are small male and female, 2 and 3 the large
  // ones. A female in slot 1 gives 2 + 1 = 3, and job 4 then takes column 3, which Create loaded
  // from "B_TX_WOMAN_4.spr".
  const int kind = (slot == 1 ? 2 : 0) + (m->sex == 1 ? 0 : 1);
  DrawDimmable(t->portraits[kind][m->job - 1], fx + c->x, fy + c->y, !m->online);
}

// "head%djob1": the job badge of slots 2..6.
void DrawJobBadge(Component* c, int fx, int fy, int, void* user) {
  auto* t = static_cast<TeamMenu*>(user);
  int slot = 0;
  // The slot number stands in the middle of this name, so it is scanned here instead of through
  // SlotOf.
  if (!c->name || std::sscanf(c->name, "head%djob1", &slot) != 1) return;
  const TeamMember* m = MemberInSlot(slot);
  if (!m || m->job < 1 || m->job > 5) return;
  DrawDimmable(t->portraits[4][m->job - 1], fx + c->x, fy + c->y, !m->online);
}

// The pet of a pet-row component ("t%dbk%d" or "xue%d-%d"), or none.
const TeamPet* PetOf(const Component* c) {
  // Null covers a name of neither pattern, an empty slot and a row beyond the member's pets, so
  // the draw callbacks need no checks of their own.
  int slot = 0, row = 0;
  if (!c || !c->name) return nullptr;
  if (std::sscanf(c->name, "xue%d-%d", &slot, &row) != 2 && std::sscanf(c->name, "t%dbk%d", &slot, &row) != 2)
    return nullptr;
  const TeamMember* m = MemberInSlot(slot);
  if (!m || row < 1 || row > static_cast<int>(m->pets.size())) return nullptr;
  return &m->pets[static_cast<size_t>(row - 1)];
}

// The caller owns the handle and keeps it static, so the sprite stays referenced between draws.
// Null means that there is no sprite to draw.
const Sprite* Loaded(SpriteHandle& h, const char* file) {
  h.Load(file, false);
  SpriteResource* r = h.Get();
  return r ? r->GetSprite() : nullptr;
}

// "t%dbk%d": the pet's row badge.
void DrawPetRow(Component* c, int fx, int fy, int, void*) {
  static SpriteHandle badge;
  const TeamPet* pet = PetOf(c);
  const Sprite* s = pet ? Loaded(badge, "BT_HUMAN_S_MON.spr") : nullptr;
  // Frame 0 is accepted for this badge, while DrawPetFaceIn starts at frame 1.
  if (!s || pet->iconFrame < 0 || pet->iconFrame >= s->frameCount) return;
  DrawSpriteFrame(s, pet->iconFrame, fx + c->x + 3, fy + c->y + 2, 256, 0);
}

// "xue%d-%d": the pet's face, greyed from the top as it loses HP.
void DrawPetFace(Component* c, int fx, int fy, int, void*) {
  if (const TeamPet* pet = PetOf(c)) DrawPetFaceIn(c, fx, fy, pet->iconFrame, pet->hp, pet->maxHp);
}

// "head%d": level, job and the member's map; nothing while the map is unknown.
bool MemberTip(Component* c, int x, int y, int, void*) {
  const TeamMember* m = MemberInSlot(SlotOf(c, "head"));
  // The map name decides whether there is a tip at all; returning false reports that nothing was
  // shown.
  const char* map = m ? GuideMap::MapName(m->mapId) : nullptr;
  if (!map) return false;
  char text[96];
  std::snprintf(text, sizeof text, "%d级 %s %s", m->level, m->job <= 5 ? kJobNames[m->job] : kJobNames[0], map);
  ShowItemTip(x, y, text, 0, true);
  return true;
}

// The user pointer is the StateIcon that RefreshStates attached to this component, not the menu.
// It belongs to the member's state list, so RefreshStates must run again after that list changes.
void DrawMemberState(Component* c, int fx, int fy, int, void* user) {
  static_cast<StateIcon*>(user)->Draw(fx + c->x, fy + c->y, c->width, c->height, true);
}
bool MemberStateTip(Component*, int x, int y, int, void* user) {
  static_cast<StateIcon*>(user)->DrawTooltip(x, y);
  return true;
}

void PetButton(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) SlaveTabs::ShowPage(-1);
}

}  // namespace

// Draws the whole face in colour, then paints grey over its upper part through a narrowed clip
// rectangle. The face is centred by its own frame size, so the grey height follows the picture and
// not the component.
void DrawPetFaceIn(Component* c, int fx, int fy, int iconFrame, int hp, int maxHp) {
  static SpriteHandle faces;
  const Sprite* s = Loaded(faces, "GUAIWUS.spr");
  if (!s || iconFrame <= 0 || iconFrame >= s->frameCount) return;
  int w = 0, h = 0;
  GetSpriteFrameSize(s, iconFrame, &w, &h);
  const int x = fx + c->x + (c->width - w) / 2, y = fy + c->y + (c->height - h) / 2;
  DrawSpriteFrame(s, iconFrame, x, y, 256, 0);
  // Guards the division below. HP is then clamped to 0..maxHp, which keeps the grey height between
  // 0 and the frame height.
  if (maxHp <= 0) maxHp = 1;
  hp = hp < 0 ? 0 : hp > maxHp ? maxHp : hp;
  // Grey rows in proportion to the HP lost: with maxHp 200, hp 50 and a frame 40 high, 150 * 40 /
  // 200 = 30 rows. The 64-bit product avoids overflow for large HP values, and the division rounds
  // down, so a very small loss may show no grey.
  const int lost = static_cast<int>(static_cast<int64_t>(maxHp - hp) * h / maxHp);
  if (lost <= 0) return;
  const ClipRect old = g_clipRect;
  // The rectangle's right and bottom edges are inclusive, hence the - 1. The old rectangle must be
  // put back afterwards, or later drawing would stay cut to this face.
  SetClipRect(x, y, x + w - 1, y + lost - 1);
  DrawSpriteFrameSolid(s, iconFrame, x, y, MakeColor(128, 128, 128), 256, 0);
  SetClipRect(old.left, old.top, old.right, old.bottom);
}

// The list is static and separate from the menu object, so members can be added and changed while
// no TeamMenu exists; the static methods test g_team before touching the form.
std::vector<TeamMember>& TeamMenu::Members() {
  static std::vector<TeamMember> members;
  return members;
}

TeamMember* TeamMenu::FindMember(uint32_t id) {
  for (TeamMember& m : Members())
    if (m.id == id) return &m;
  return nullptr;
}

TeamMenu* TeamMenu::Instance() { return g_team; }

uint32_t TeamMenu::formation = 0;
uint32_t TeamMenu::leaderId = 0;
bool TeamMenu::autoAnswer = false;
uint8_t TeamMenu::ghostFlag = 0;
int32_t TeamMenu::ghostCounter = 0;
uint32_t TeamMenu::ragePoints = 0;
int32_t TeamMenu::rageBar = 0;
uint32_t TeamMenu::lastPkModeChange = 0;

void BindOwnControls(TeamMenu* t);  // TeamOwnControls.cpp
void FreeOwnControls(TeamMenu* t);

// Starts with an empty list and no leader, then ties the components of each slot to the callbacks
// and to the arrays in this object. Each form and component is optional; those not found are
// passed over. All slots end up hidden until a member is bound.
TeamMenu* TeamMenu::Create() {
  auto* t = new TeamMenu();
  g_team = t;
  Members().clear();
  leaderId = 0, formation = 0;
  t->form = hud::FindForm("team");
  t->main1 = hud::FindForm("main1");
  if (Form* pop = hud::FindForm("pop2")) {
    Component* items[8];
    // The array index becomes the item index handed to MenuSelect, in the order of kMenuItems.
    for (int i = 0; i < 8; ++i) items[i] = pop->GetComponent(kMenuItems[i]);
    t->memberMenu = new PopupMenu(pop, items, 8);
    t->memberMenu->selectCallback = MenuSelect;
    t->memberMenu->user = t;
    t->lootPanel = LootSettingPanel::Create(pop);
  }
  if (t->form) {
    t->form->Open(false);
    if (Component* c = t->form->GetComponent("btcw")) c->SetEventCallback(PetButton, t);
    const uint16_t red = MakeColor(255, 0, 0), blue = MakeColor(0, 0, 255);
    for (int s = 1; s <= 6; ++s) {
      t->hpBars[s] = CreateProgressBarOn(t->form, Slot(t->form, "hp%d", s), red, false);
      t->mpBars[s] = CreateProgressBarOn(t->form, Slot(t->form, "mp%d", s), blue, false);
      // The bars are bound to addresses inside this object, maximum first, so it must not move or
      // be deleted before them. Only the bars of slot 1 show their numbers as text.
      if (t->hpBars[s]) t->hpBars[s]->Bind(&t->slotMaxHp[s], &t->slotHp[s]), t->hpBars[s]->text = s == 1;
      if (t->mpBars[s]) t->mpBars[s]->Bind(&t->slotMaxMp[s], &t->slotMp[s]), t->mpBars[s]->text = s == 1;
      // Pet bars exist for slots 2 to 6 only. Rows are 0-based in the arrays and 1-based in the
      // names: slot 3, r = 1 is "3sc2hp".
      for (int r = 0; r < 2 && s >= 2; ++r) {
        t->petHpBars[s][r] = CreateProgressBarOn(t->form, Slot(t->form, "%dsc%dhp", s, r + 1), red, true);
        t->petMpBars[s][r] = CreateProgressBarOn(t->form, Slot(t->form, "%dsc%dmp", s, r + 1), blue, true);
        if (t->petHpBars[s][r]) t->petHpBars[s][r]->Bind(&t->slotPetMaxHp[s][r], &t->slotPetHp[s][r]);
        if (t->petMpBars[s][r]) t->petMpBars[s][r]->Bind(&t->slotPetMaxMp[s][r], &t->slotPetMp[s][r]);
      }
      for (const char* fmt : {"head%d", "headico%d"})
        if (Component* c = Slot(t->form, fmt, s)) c->SetEventCallback(MemberEvent, t);
      if (Component* c = Slot(t->form, "head%d", s)) c->SetTipCallback(MemberTip, t);
      if (Component* c = Slot(t->form, "headico%d", s)) c->SetDrawCallback(DrawPortrait, t);
      if (Component* c = Slot(t->form, "head%djob1", s); c && s >= 2) c->SetDrawCallback(DrawJobBadge, t);
      for (int r = 1; r <= 2 && s >= 2; ++r)
        for (const char* fmt : {"t%dbk%d", "xue%d-%d"})
          if (Component* c = Slot(t->form, fmt, s, r)) {
            c->SetEventCallback(PetFaceEvent, t);
            // Both patterns share one loop; the first letter tells the row badge "t..." from the
            // face "xue...".
            c->SetDrawCallback(fmt[0] == 't' ? DrawPetRow : DrawPetFace, t);
          }
      t->ShowSlot(s, false);
    }
  }
  static const char* const kPortraits[5] = {"SMTX_MAN_%d.spr", "SMTX_WOMAN_%d.spr", "B_TX_MAN_%d.spr",
                                            "B_TX_WOMAN_%d.spr", "BOX_JOB_%d.spr"};
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 5; ++j) {
      char name[32];
      // The table is [kind][job - 1], so column j loads the file numbered j + 1; the draw
      // callbacks index it the same way.
      std::snprintf(name, sizeof name, kPortraits[k], j + 1);
      t->portraits[k][j] = LoadSprite(name, false);
    }
  t->recorder = CreateVoiceRecorder(16, 8000, true);
  BindOwnControls(t);
  return t;
}

// Members give up their voice data before the list is emptied, and the bars are freed before the
// object whose arrays they are bound to. The portraits, recorder, loot panel and popup are
// released here too.
void TeamMenu::Destroy(TeamMenu* t) {
  if (!t) return;
  for (TeamMember& m : Members()) ForgetVoice(m);
  Members().clear();
  FreeVoiceRecorder(t->recorder);
  for (auto& row : t->portraits)
    for (Sprite*& s : row) FreeSprite(s), s = nullptr;
  for (int s = 0; s < 7; ++s) {
    // Index 0 and the pet entries of slot 1 were never filled and are still null, so the loop can
    // cover the arrays whole.
    for (ProgressBar* b : {t->hpBars[s], t->mpBars[s], t->petHpBars[s][0], t->petHpBars[s][1], t->petMpBars[s][0],
                           t->petMpBars[s][1]})
      if (b) b->Free();
  }
  FreeOwnControls(t);
  LootSettingPanel::Destroy(t->lootPanel);
  delete t->memberMenu;
  if (t->form) t->form->Close(true);
  // Clears the global only if it still means this object, so destroying an older menu does not
  // drop a newer one.
  if (g_team == t) g_team = nullptr;
  delete t;
}

// Showing and hiding are not symmetric. Showing turns on the basic components, the leader mark
// included, while hiding also removes state icons and pet rows. Those are shown again by
// RefreshStates and RefreshPetRows, according to what the member has.
void TeamMenu::ShowSlot(int slot, bool visible) {
  if (!form) return;
  for (const char* fmt : {"team%d", "head%d", "name%d", "f%d", "header%d", "headico%d", "hp%d", "mp%d"})
    TeamSetShown(Slot(form, fmt, slot), visible);
  if (slot >= 2) TeamSetShown(Slot(form, "head%djob1", slot), visible);
  if (visible) return;
  for (int i = 1; i <= 12; ++i) TeamSetShown(Slot(form, "b%d%d", slot, i), false);
  for (int r = 1; r <= 2 && slot >= 2; ++r)
    for (const char* fmt : {"t%dbk%d", "xue%d-%d", "%dsc%dhp", "%dsc%dmp"}) TeamSetShown(Slot(form, fmt, slot, r), false);
}

// Fills a slot completely from the member's present values. It can be called again for the same
// slot, which is how a changed name, level or leader mark gets onto the form.
void TeamMenu::BindSlot(TeamMember& m, int slot) {
  if (m.slot && m.slot != slot && !MemberInSlot(m.slot)) ShowSlot(m.slot, false);
  m.slot = slot;
  if (!form) return;
  ShowSlot(slot, true);
  if (Component* c = Slot(form, "name%d", slot)) c->SetCaption(m.name.c_str(), 1);
  if (Component* c = Slot(form, "f%d", slot)) c->SetCaptionF(1, "%d", m.level);
  // Has to come after ShowSlot, which turns the leader mark on for everybody.
  TeamSetShown(Slot(form, "header%d", slot), m.isLeader != 0);
  RefreshStates(m);
  RefreshPetRows(m);
}

// Clears all slot numbers first, so that no member is found under an old slot while others are
// being bound. With three members, slots 1 to 3 are filled and 4 to 6 hidden.
void TeamMenu::Rebind() {
  std::vector<TeamMember>& list = Members();
  for (size_t i = 0; i < list.size(); ++i) list[i].slot = 0;
  for (size_t i = 0; i < list.size(); ++i) BindSlot(list[i], static_cast<int>(i) + 1);
  for (size_t s = list.size() + 1; s <= 6; ++s) ShowSlot(static_cast<int>(s), false);
}

// Shows as many rows as there are pets. Slot 1 has no pet rows for a member, so the own entry is
// left out.
void TeamMenu::RefreshPetRows(TeamMember& m) {
  if (!form || m.slot < 2) return;
  for (int r = 1; r <= 2; ++r) {
    bool on = r <= static_cast<int>(m.pets.size());
    for (const char* fmt : {"t%dbk%d", "xue%d-%d", "%dsc%dhp", "%dsc%dmp"}) TeamSetShown(Slot(form, fmt, m.slot, r), on);
  }
}

// Starts by clearing all twelve icons together with their callbacks, since these hold raw pointers
// into the state list. Call it after each change to m.states, or an icon could draw a state that
// has been removed.
void TeamMenu::RefreshStates(TeamMember& m) {
  if (!form || !m.slot) return;
  for (int i = 1; i <= 12; ++i)
    if (Component* c = Slot(form, "b%d%d", m.slot, i)) {
      c->SetVisible(false);
      c->SetDrawCallback(nullptr, nullptr);
      c->SetTipCallback(nullptr, nullptr);
    }
  // The own entry stops here, after the clearing, so slot 1 shows no state icons.
  if (m.id == TeamOwnId() || !m.states) return;
  int buffs = 0, others = 0;
  for (int i = 0; i < m.states->Count(); ++i) {
    StateIcon* s = m.states->At(i);
    if (!s || !s->m_record) continue;
    uint16_t id = s->m_record->id;
    // States in this id range get no icon and take up no place.
    if (id >= 8000 && id <= 9999) continue;
    uint8_t type = s->m_record->stateType;
    bool group1 = type == 2 || type == 3 || type == 4;
    int& used = group1 ? buffs : others;
    if (used >= 6) break;
    ++used;
    // Types 2, 3 and 4 fill icons 1 to 6, the others 7 to 12. In slot 2, the third state of the
    // other group has used = 3 and goes to "b29".
    if (Component* c = Slot(form, "b%d%d", m.slot, group1 ? used : 6 + used)) {
      c->SetVisible(true);
      c->SetDrawCallback(DrawMemberState, s);
      c->SetTipCallback(MemberStateTip, s);
    }
    if (buffs >= 6 && others >= 6) break;
  }
}

// Returns the existing entry if the id is already listed, and null if a new one would be the
// seventh. The pointer is good only until the list next changes.
TeamMember* TeamMenu::AddMember(uint32_t id, uint8_t sex) {
  if (TeamMember* m = FindMember(id)) return m;
  std::vector<TeamMember>& list = Members();
  if (list.size() >= 6) return nullptr;
  TeamMember m;
  m.id = id;
  m.sex = sex;
  // The state list lives behind a shared pointer, so it keeps its address when the vector moves
  // its entries, and the icon callbacks stay bound to valid states.
  m.states = std::make_shared<StateList>();
  // The leader may be announced before that member is listed. The mark is then set here, and the
  // notice waits until the name has arrived.
  if (id == leaderId && leaderId) m.isLeader = 1, m.leaderNoticeDue = true;
  if (id == TeamOwnId()) {
    m.voiceOn = 0;
    // The own entry belongs in slot 1 even when others came first. With A and B listed, the list
    // becomes own, A, B, and everyone moves down one slot, hence Rebind.
    list.insert(list.begin(), m);
    if (g_team) g_team->Rebind();
    return &list.front();
  }
  list.push_back(m);
  if (g_team) g_team->BindSlot(list.back(), static_cast<int>(list.size()));
  return &list.back();
}

// Removing the own id means that the team is gone for this player: all others are dropped and the
// own entry stays. An id not in the list changes nothing.
void TeamMenu::RemoveMember(uint32_t id) {
  std::vector<TeamMember>& list = Members();
  TeamMember* found = FindMember(id);
  if (!found) return;
  if (id == TeamOwnId()) {
    // Goes from back to front, so erasing an entry does not shift those still to be checked.
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].id != id) ForgetVoice(list[i]), list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    ChatSystem::ShowSystemMessage("%s", 3, 0, "你退出团队。");
  } else {
    // The name is read before the erase, since found points into the list.
    ChatSystem::ShowSystemMessage("%s退出团队。", 3, 0, found->name.c_str());
    ForgetVoice(*found);
    list.erase(list.begin() + (found - list.data()));
  }
  // A single remaining member is no longer shown as leader; Rebind then updates the mark on the
  // form.
  if (list.size() == 1) list[0].isLeader = 0;
  if (g_team) g_team->Rebind();
}

void TeamMenu::ClearMembers() {
  std::vector<TeamMember>& list = Members();
  for (TeamMember& m : list) ForgetVoice(m);
  list.clear();
  if (g_team) g_team->Rebind();
}

// -1 for hp, mp or level leaves that value alone, and a maximum is taken only along with its
// current value. A level change on its own passes -1, 0, -1, 0, level.
void TeamMenu::SetMemberValues(uint32_t id, int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp, int32_t level) {
  for (TeamMember& m : Members()) {
    if (m.id != id) continue;
    if (hp != -1) m.hp = hp, m.maxHp = maxHp;
    if (mp != -1) m.mp = mp, m.maxMp = maxMp;
    if (level != -1) {
      m.level = level;
      if (g_team && g_team->form && m.slot)
        if (Component* c = Slot(g_team->form, "f%d", m.slot)) c->SetCaptionF(1, "%d", level);
    }
  }
}

void TeamMenu::SetOwnBars(int32_t hp, int32_t maxHp, int32_t mp, int32_t maxMp, int32_t level) {
  SetMemberValues(TeamOwnId(), hp, maxHp, mp, maxMp, level);
}

// Copies the own character into its entry, creating the entry if needed, so the player has a slot
// without any team message. Nothing happens before a character exists.
void TeamMenu::RefreshSelf() {
  Character* c = g_character;
  if (!c) return;
  TeamMember* m = AddMember(c->id, c->sex == 1 ? 1 : 0);
  if (!m) return;
  m->hp = c->vitals[1], m->maxHp = c->vitals[2], m->mp = c->vitals[3], m->maxMp = c->vitals[4];
  m->job = static_cast<uint8_t>(c->job);
  m->name = c->name;
  m->nameKnown = true;
  m->level = c->level;
  m->extra[0] = c->charByte;
  m->mapId = c->mapIndex;
  m->mapExtra = static_cast<uint16_t>(c->mapExtra);
  if (g_team && g_team->form && m->slot) g_team->BindSlot(*m, m->slot);
  if (m->leaderNoticeDue) {
    m->leaderNoticeDue = false;
    ChatSystem::ShowSystemMessage("当前队长为%s", 1, 0, m->name.c_str());
  }
}

bool TeamMenu::OnPacket(const uint8_t* frame) {
  uint8_t main = FrameMain(frame);
  if (main == 4) {
    // Voice addresses and voice messages; the datagram greeting (4/0) goes on.
    if (FrameSub(frame) != 1 && FrameSub(frame) != 2) return false;
    OnVoice(frame);
    return true;
  }
  if (main != 71) return false;
  // For main 71, the payload's first four bytes are read as the member's id before the sub is
  // looked at. Most subs do nothing when that id is not in the list.
  CharacterPayload p = CharacterPayload::Of(frame, FrameSize(frame));
  uint8_t sub = FrameSub(frame);
  uint32_t id = p.U32(0);
  TeamMember* m = FindMember(id);
  // Keeps the member found before the switch, so it is of no use after sub 4 has replaced m.
  auto petOf = [m](uint32_t petId) -> TeamPet* {
    if (!m) return nullptr;
    for (TeamPet& e : m->pets)
      if (e.petId == petId) return &e;
    return nullptr;
  };
  switch (sub) {
    case 0: {
      uint32_t petId = p.U32(12);
      if (!m) break;
      // Pet id 0 means the values are the member's own; otherwise they go to that pet, if it is
      // listed. For the member, an HP of 0xFFFFFFFF leaves both HP and maximum as they are.
      if (petId == 0) {
        if (p.U32(4) != 0xFFFFFFFFu) m->hp = static_cast<int32_t>(p.U32(4)), m->maxHp = static_cast<int32_t>(p.U32(8));
      } else if (TeamPet* e = petOf(petId)) {
        e->hp = p.I32(16), e->maxHp = p.I32(20);
      }
      break;
    }
    case 1: {
      uint32_t petId = p.U32(8);
      if (!m) break;
      if (petId == 0)
        m->mp = p.U16(4), m->maxMp = p.U16(6);
      else if (TeamPet* e = petOf(petId))
        e->mp = p.U16(4), e->maxMp = p.U16(6);
      break;
    }
    case 2:
      if (m) {
        m->name = p.Text(4, p.size);
        m->nameKnown = true;
        if (form && m->slot)
          if (Component* c = Slot(form, "name%d", m->slot)) c->SetCaption(m->name.c_str(), 1);
      }
      break;
    case 3:
      if (m) SetMemberValues(id, -1, 0, -1, 0, p.U8(4));
      break;
    case 4: {
      if (!m && Members().size() >= 6) break;
      // m has to be taken from AddMember, since adding may move the list. The sex is set again
      // below because an already listed member comes back unchanged.
      m = AddMember(id, p.U8(4));
      if (!m) break;
      m->sex = p.U8(4);
      m->job = p.U8(5);
      m->level = p.U8(6);
      m->hp = p.I32(7), m->maxHp = p.I32(11), m->mp = p.I32(15), m->maxMp = p.I32(19);
      m->online = p.U8(23);
      p.Copy(24, m->extra, 8);
      m->name = p.Text(32, p.size);
      m->nameKnown = true;
      // AddMember bound the slot of a new member while name and level were still blank, so the
      // slot is filled once more here.
      if (form && m->slot) BindSlot(*m, m->slot);
      ChatSystem::ShowSystemMessage("%s加入团队。", 0, 0, m->name.c_str());
      if (m->leaderNoticeDue) {
        m->leaderNoticeDue = false;
        ChatSystem::ShowSystemMessage("当前队长为%s", 1, 0, m->name.c_str());
      }
      break;
    }
    case 5: RemoveMember(id); break;
    case 6:
      // The id is remembered even when nobody in the list has it, so that AddMember can mark the
      // leader on arrival. Marks are rewritten for all members, which also takes away the former
      // leader's.
      leaderId = id;
      for (TeamMember& each : Members()) {
        each.isLeader = each.id == id;
        each.leaderNoticeDue = false;
        if (form && each.slot) TeamSetShown(Slot(form, "header%d", each.slot), each.isLeader != 0);
      }
      if (m) ChatSystem::ShowSystemMessage("当前队长为%s", 1, 0, m->name.c_str());
      break;
    case 8:
      if (m) p.Copy(4, m->extra, 8), m->sex = p.U8(12);
      break;
    case 9:
      if (m) m->mapId = static_cast<int32_t>(p.U32(4)), m->mapExtra = p.U16(8), m->x = p.U16(10), m->y = p.U16(12);
      break;
    case 10:
    case 11:
      if (m && m->states) {
        m->states->Add(p.U16(4), p.U32(8), true, p.U8(12));
        RefreshStates(*m);
      }
      break;
    case 12:
      if (m && m->states) {
        m->states->Remove(p.U16(4));
        RefreshStates(*m);
      }
      break;
    case 13: {
      uint32_t petId = p.U32(4);
      const MonTemplate* tpl = g_monBase ? g_monBase->Find(static_cast<int32_t>(p.U32(8))) : nullptr;
      // A pet needs a known monster template, must not be listed yet and must find fewer than two
      // there. It starts with 0 HP of 1 until subs 0 and 1 bring values for its id.
      if (!m || !tpl || petOf(petId) || m->pets.size() >= 2) break;
      TeamPet e;
      e.petId = petId;
      e.name = tpl->name ? tpl->name : "";
      e.iconFrame = tpl->skin;
      m->pets.push_back(e);
      RefreshPetRows(*m);
      break;
    }
    case 14:
      if (TeamPet* e = petOf(p.U32(4))) {
        // Erasing the first pet moves the second up to row 1, so both rows are refreshed rather
        // than just one hidden.
        m->pets.erase(m->pets.begin() + (e - m->pets.data()));
        RefreshPetRows(*m);
      }
      break;
    case 15: formation = p.U8(1); break;
    case 30:
      if (m) m->online = 0;
      break;
    case 31:
      if (m) m->online = 1;
      break;
    default: return false;
  }
  return true;
}

// Needs at least two members, so a lone player gets no popup. Items that do not apply are shown
// disabled instead of hidden: "leave" works on the own slot only, "kick" and "leader" only on
// slots 2 to 6 when the first entry leads.
void TeamMenu::OpenMemberMenu(TeamMember* m) {
  if (!memberMenu || !m || Members().size() < 2) return;
  Form* pop = memberMenu->form;
  bool own = m->slot == 1;
  bool lead = !Members().empty() && Members()[0].isLeader && m->slot >= 2 && m->slot <= 6;
  auto enable = [pop](const char* name, bool on) {
    if (Component* c = pop ? pop->GetComponent(name) : nullptr) c->SetVisible(true), c->SetEnable(on);
  };
  enable("leave", own);
  for (const char* n : {"my", "trade", "frider"}) enable(n, !own);
  enable("kick", lead);
  enable("leader", lead);
  for (const char* n : {"assign", "exit"})
    if (Component* c = pop ? pop->GetComponent(n) : nullptr) c->SetVisible(true);
  LootSettingPanel::SetVisible(lootPanel, false);
  LootSettingPanel::SetEditable(!Members().empty() && Members()[0].isLeader);
  // The id is stored, not the pointer, because the list can change while the popup is open;
  // OnMemberMenuItem looks the member up again.
  menuMemberId = m->id;
  memberMenu->Open();
}

void TeamMenu::OnMemberMenuItem(int index) {
  TeamMember* m = FindMember(menuMemberId);
  uint8_t body[25] = {};
  switch (index) {
    case 0:
    case 3:
    case 7:
      if (!m) break;
      PutU32(body, m->id);
      // "leave" and "kick" send the same message, 71/7 with the member's id; for "leave" that is
      // the own id. "leader" sends 71/6.
      hud::Send(71, index == 7 ? 6 : 7, body, 4);
      break;
    case 1:
      if (m)
        if (ChatTraffic* t = ChatTraffic::Instance()) t->AddWhisperTarget(static_cast<int32_t>(m->id), m->name.c_str());
      break;
    case 2:
      if (m)
        if (ChatTraffic* t = ChatTraffic::Instance()) t->SendRequest(static_cast<int32_t>(m->id), 0);
      break;
    case 4:
      if (!m || !m->id || m->name.empty()) break;
      // The first four bytes stay 0 and the name starts at byte 4. At most 19 bytes of it are
      // copied plus the terminator, and byte 24 stays 0.
      std::snprintf(reinterpret_cast<char*>(body + 4), 20, "%s", m->name.c_str());
      hud::Send(64, 36, body, 25);
      break;
    case 6:
      if (lootPanel) LootSettingPanel::SetVisible(lootPanel, !LootSettingPanel::IsVisible(lootPanel));
      return;  // the menu stays open
    default: break;
  }
  if (memberMenu) memberMenu->Close();
}

// Copies each member's values into the arrays at its slot number, which is why they have seven
// entries with index 0 unused. Slots without a member keep old numbers, but their bars are hidden.
bool TeamMenu::Update(int, int) {
  // The bars read the slot mirrors of the members' values.
  for (const TeamMember& m : Members()) {
    if (m.slot < 1 || m.slot > 6) continue;
    int s = m.slot;
    slotHp[s] = static_cast<uint32_t>(m.hp), slotMaxHp[s] = static_cast<uint32_t>(m.maxHp);
    slotMp[s] = static_cast<uint32_t>(m.mp), slotMaxMp[s] = static_cast<uint32_t>(m.maxMp);
    for (size_t r = 0; r < 2; ++r) {
      const TeamPet* e = r < m.pets.size() ? &m.pets[r] : nullptr;
      slotPetHp[s][r] = e ? static_cast<uint32_t>(e->hp) : 0, slotPetMaxHp[s][r] = e ? static_cast<uint32_t>(e->maxHp) : 0;
      slotPetMp[s][r] = e ? static_cast<uint32_t>(e->mp) : 0, slotPetMaxMp[s][r] = e ? static_cast<uint32_t>(e->maxMp) : 1;
    }
  }
  void UpdateOwnControls(TeamMenu * t);
  UpdateOwnControls(this);
  SendVoice();
  return true;
}
