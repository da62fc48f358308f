/*
 * Keeps one selected map object in view through a single shared frame, g_frame. SetTarget is the
 * hub: it clears what the last target left behind, then fills the form, ring and bars by the
 * object's m_kind. The widget callbacks get their frame as the user pointer and read its target
 * when they run, so one registration in Create serves later selections. State icons are registered
 * anew for each new target. The ring has its own cycle: Update advances it and marks map areas for
 * repainting, Draw paints the frame that Update prepared.
 */
#include "client/src/windows/hud/ObjInfoMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/data/StateList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapMOB.h"
#include "client/src/map/mapNpc.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/ActionPlayer.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/social/ContextMenu.h"
#include "platform/sys/clock.h"

namespace {

ObjInfoMenu* g_frame = nullptr;

const char* const kRingActions[3] = {"Data\\Effect\\RING-RED.ACT", "Data\\Effect\\RING-GREEN.ACT",
                                     "Data\\Effect\\RING-YELLOW.ACT"};
const char* const kRingSprites[3] = {"Effect\\RING-RED.spr", "Effect\\RING-GREEN.spr", "Effect\\RING-YELLOW.spr"};

// The casts rely on m_kind alone, so a kind must match the object's real class; 2 and 3 share the
// mob class. Other kinds give null, which SetTarget has to handle.
const char* TargetName(MapObj* o) {
  switch (o->m_kind) {
    case 1: return static_cast<MapObj_Player*>(o)->m_name;
    case 2:
    case 3: return static_cast<MapObj_Mob*>(o)->m_name;
    case 16: return static_cast<MapObj_NPC*>(o)->m_name;
    default: return nullptr;
  }
}

// Gives an index into the ring tables: relation 1 gives 0, relation 2 gives 1, and the rest, 0 and
// 3 included, give 2.
int RelationColour(uint8_t relation) { return relation == 1 ? 0 : relation == 2 ? 1 : 2; }

Map* CurrentMap() { return g_character ? g_character->map : nullptr; }

}  // namespace

// --- the ring

TargetRing::TargetRing() {
  for (int i = 0; i < 3; ++i) {
    players[i] = CreateActionPlayer(kRingActions[i]);
    if (players[i]) players[i]->SetAction("action");
  }
  // Has to follow the loop, because SetColour copies its pointer out of players.
  SetColour(2);
}

TargetRing::~TargetRing() {
  for (ActionPlayer*& p : players) {
    FreeActionPlayer(p);
    p = nullptr;
  }
}

// Out-of-range values fall back to 2, so colour is a valid index for kRingSprites. current only
// borrows an entry of players and must not be freed on its own.
void TargetRing::SetColour(int c) {
  if (c < 0 || c > 2) c = 2;
  colour = static_cast<uint8_t>(c);
  current = players[c];
}

void TargetRing::Start() {
  active = 1;
  startTime = plat::TimeGetTime();
}

void TargetRing::Repaint() {
  if (Map* map = CurrentMap()) map->AddDirtyRect(rect[0], rect[1], rect[2], rect[3]);
}

// rect still holds the last place the ring covered, so repainting it after active is cleared wipes
// the ring off the map.
void TargetRing::Stop() {
  active = 0;
  Repaint();
}

void TargetRing::Update(int x, int y) {
  if (current) current->Update();
  // Loaded by colour on each call, so a SetColour since the last update takes effect here.
  sprite.Load(kRingSprites[colour], false);
  const Sprite* s = sprite.Get() ? sprite.Get()->GetSprite() : nullptr;
  if (!s || s->frameCount <= 0) return;
  bool moved = x != lastX || y != lastY;
  if (moved) {
    // The old rectangle must be marked before rect is overwritten below, or the ring would leave a
    // trail where it stood. The pair (-1, -1) means it has not been placed yet.
    if (lastX != -1 || lastY != -1) Repaint();
    lastX = x, lastY = y;
  }
  int frame = current ? current->frame : 0;
  // Compares the player's raw frame, before clamping, with the raw value stored last time; a ring
  // that neither moved nor changed frame costs no repaint.
  if (frame == lastFrame && !moved) return;
  lastFrame = frame;
  if (frame < 0) frame = 0;
  if (frame >= s->frameCount) frame = s->frameCount - 1;
  const SpriteFrame& f = *s->frames[frame];
  // Map coordinates as left, top, right, bottom, with the hot spot on the target. With x 100, hotX
  // 20 and width 40 the ring covers 80 to 120.
  rect[0] = x - f.hotX;
  rect[1] = y - f.hotY;
  rect[2] = rect[0] + f.width;
  rect[3] = rect[1] + f.height;
  Repaint();
}

void TargetRing::Draw(int x, int y) {
  const Sprite* s = sprite.Get() ? sprite.Get()->GetSprite() : nullptr;
  if (!s || s->frameCount <= 0) return;
  int frame = current ? current->frame : 0;
  // The same clamping as in Update, so the frame painted is the one whose rectangle was marked.
  if (frame < 0) frame = 0;
  if (frame >= s->frameCount) frame = s->frameCount - 1;
  DrawSpriteFrame(s, frame, x, y, 256, 0);
}

// --- the frame

ObjInfoMenu* ObjInfoMenu::Create() {
  // Also removes a bare frame made by Instance, so a frame pointer obtained earlier is dead after
  // this call.
  Destroy();
  ObjInfoMenu* m = new ObjInfoMenu();
  g_frame = m;
  m->form = hud::FindForm("monster");
  Form* f = m->form;
  m->levelText = hud::FindComponent(f, "f");
  m->nameText = hud::FindComponent(f, "name");
  m->badgeB = hud::FindComponent(f, "mbb");
  m->badgeJ = hud::FindComponent(f, "mbj");
  m->viewButton = hud::FindComponent(f, "chakan");
  if (Component* c = hud::FindComponent(f, "head")) {
    c->SetDrawCallback(&DrawPortrait, m);
    c->SetEventCallback(&OnPortraitEvent, m);
    c->SetTipCallback(&DrawPetTip, m);
  }
  // Shares the portrait's handler, so a right click on either component opens the player menu.
  if (Component* c = hud::FindComponent(f, "quan")) c->SetEventCallback(&OnPortraitEvent, m);
  if (Component* c = hud::FindComponent(f, "guanxi")) c->SetDrawCallback(&DrawRelationBox, m);
  if (m->viewButton) m->viewButton->SetEventCallback(&OnViewClick, m);
  if (f) {
    m->hpBar = CreateProgressBar(f, "hp", MakeColor(255, 0, 0), false);
    m->mpBar = CreateProgressBar(f, "mp", MakeColor(0, 0, 255), false);
  }
  if (m->viewButton) m->viewButton->SetVisible(false);
  m->contextMenu = ContextMenu::Create();
  // Looks g_frame up at each call instead of capturing m, so it still works after Destroy and then
  // gives 0, as it does with no target.
  ContextMenu::currentTargetId = [] { return g_frame && g_frame->target ? g_frame->target->m_id : 0u; };
  return m;
}

void ObjInfoMenu::Destroy() {
  ObjInfoMenu* m = g_frame;
  if (!m) return;
  // Cleared first, so IsOpen and currentTargetId report no target while the rest is torn down.
  g_frame = nullptr;
  // The object outlives the frame, so its back pointer must go, but only if it still points to
  // this frame.
  if (m->target && m->target->m_infoPanel == m) m->target->m_infoPanel = nullptr;
  m->target = nullptr;
  if (m->form) {
    m->form->SetUpdateCallback(nullptr, nullptr);
    m->form->Close(true);
  }
  if (m->hpBar) m->hpBar->Free();
  if (m->mpBar) m->mpBar->Free();
  ContextMenu::Destroy(m->contextMenu);
  delete[] m->petRecord;
  delete m;
}

ObjInfoMenu* ObjInfoMenu::Instance() {
  if (!g_frame) g_frame = new ObjInfoMenu();
  return g_frame;
}

bool ObjInfoMenu::IsOpen() { return g_frame && g_frame->target; }

// The pointer must really be a MapObj, as the cast checks nothing. A real object goes through
// AttachInfoPanel because SetTarget does not set the object's m_infoPanel. Clearing does not
// create a frame when there is none.
void ObjInfoMenu::Select(void* object) {
  if (!object) {
    if (g_frame) g_frame->SetTarget(nullptr);
    return;
  }
  static_cast<MapObj*>(object)->AttachInfoPanel();
}

void ObjInfoMenu::TakePetRecord(const uint8_t* payload, size_t size) {
  if (!g_frame || !g_frame->target || !payload || size < kPetRecordSize) return;
  g_frame->SetPetRecord(payload);
}

// Copies kPetRecordSize bytes, so the caller keeps its buffer. The old copy is freed first, so
// record must not be petRecord itself.
void ObjInfoMenu::SetPetRecord(const uint8_t* record) {
  delete[] petRecord;
  petRecord = new uint8_t[kPetRecordSize];
  std::memcpy(petRecord, record, kPetRecordSize);
}

// Needs a target. The four members are a snapshot from the moment of selection, while the bars get
// the addresses of the target's fields. Those addresses must be unbound or replaced before the
// object dies, which SetTarget does.
void ObjInfoMenu::BindBars() {
  hp = static_cast<uint32_t>(target->m_hp);
  maxHp = static_cast<uint32_t>(target->m_maxHp);
  mp = static_cast<uint32_t>(target->m_mp);
  maxMp = static_cast<uint32_t>(target->m_maxMp);
  // The toolkit reads the target's own fields every frame.
  if (hpBar) hpBar->Bind(reinterpret_cast<const uint32_t*>(&target->m_maxHp), reinterpret_cast<const uint32_t*>(&target->m_hp));
  if (mpBar) mpBar->Bind(reinterpret_cast<const uint32_t*>(&target->m_maxMp), reinterpret_cast<const uint32_t*>(&target->m_mp));
}

void ObjInfoMenu::SetTarget(MapObj* object) {
  // Choosing the same object again changes nothing, so a fetched pet record survives and the view
  // button stays hidden after a query. Null is let through even without a target, and repeats the
  // full clearing.
  if (target && target == object) return;
  // Each kind below only switches on what applies to it, so everything optional is hidden first.
  // The pet record goes too, since it described the previous target.
  if (badgeB) badgeB->SetVisible(false);
  if (badgeJ) badgeJ->SetVisible(false);
  if (viewButton) viewButton->SetVisible(false);
  delete[] petRecord;
  petRecord = nullptr;
  if (target && target->m_infoPanel == this && target != object) target->m_infoPanel = nullptr;
  target = object;
  if (!object) {
    ring.Stop();
    if (hpBar) hpBar->Bind(nullptr, nullptr);
    if (mpBar) mpBar->Bind(nullptr, nullptr);
    ContextMenu::ShowButtons(contextMenu, false);
    if (form) form->Close(true);
    return;
  }
  if (form) form->Open(false);
  // Reads target, so it must come after the assignment above.
  RefreshStateIcons();
  const char* name = TargetName(object);
  switch (object->m_kind) {
    case 1: {
      auto* p = static_cast<MapObj_Player*>(object);
      SetRingColour(RelationColour(object->m_relation));
      ring.Start();
      BindBars();
      if (name && nameText) nameText->SetCaption(name, nameText->alignment);
      SetLevelText(object->m_level, p->m_country);
      break;
    }
    // Another player's pet gets the view button, then both cases share the mob handling below.
    case 3:
      if (g_character && g_character->FindPet(static_cast<int32_t>(object->m_id))) {
        // The player's own pet: its record is known already.
      } else if (viewButton) {
        viewButton->SetVisible(true);
      }
      [[fallthrough]];
    case 2: {
      auto* mob = static_cast<MapObj_Mob*>(object);
      SetRingColour(RelationColour(object->m_relation));
      ring.Start();
      if (mob->m_subKind == 2 && badgeJ) badgeJ->SetVisible(true);
      if ((mob->m_subKind == 3 || mob->m_subKind == 14) && badgeB) badgeB->SetVisible(true);
      BindBars();
      // A nameless mob blanks the caption, which would otherwise still show the previous target's
      // name.
      if (nameText) nameText->SetCaption(name ? name : "", nameText->alignment);
      // Country 0 matches only a player whose own country is 0; for others the level difference
      // picks the colour.
      SetLevelText(object->m_level, 0);
      break;
    }
    case 16:
      SetRingColour(1);
      ring.Start();
      BindBars();
      if (name && nameText) nameText->SetCaption(name, nameText->alignment);
      SetLevelText(-1, 0);
      break;
    default:
      break;
  }
}

// Level -1 stands for an NPC. The same country gives the plain colour at any level; otherwise the
// gap must exceed 20. At own level 50, a foreign 29 is green, 30 to 70 plain and 71 red.
void ObjInfoMenu::SetLevelText(int level, uint8_t country) {
  if (!levelText) return;
  if (level == -1) {
    levelText->SetCaption("NPC", levelText->alignment);
    levelText->SetCaptionColor(219, 201, 141);
    return;
  }
  levelText->SetCaptionF(levelText->alignment, "%d", level);
  int own = g_character ? g_character->level : 0;
  uint8_t ownCountry = g_character ? g_character->country : 0;
  if (country == ownCountry)
    levelText->SetCaptionColor(219, 201, 141);
  else if (own - level > 20)
    levelText->SetCaptionColor(118, 211, 111);
  else if (level - own > 20)
    levelText->SetCaptionColor(255, 0, 0);
  else
    levelText->SetCaptionColor(219, 201, 141);
}

namespace {
void DrawStateIcon(Component* c, int formX, int formY, int, void* user) {
  static_cast<StateIcon*>(user)->Draw(formX + c->x, formY + c->y, c->width, c->height, true);
}
bool DrawStateTip(Component*, int x, int y, int, void* user) {
  static_cast<StateIcon*>(user)->DrawTooltip(x, y);
  return true;
}
}  // namespace

void ObjInfoMenu::RefreshStateIcons() {
  char name[8];
  // Clears all twelve slots before looking at the target, because their callbacks hold raw
  // StateIcon pointers from the earlier list.
  for (int i = 1; i <= 12; ++i) {
    std::snprintf(name, sizeof name, "%d", i);
    if (Component* c = hud::FindComponent(form, name)) {
      c->SetVisible(false);
      c->SetDrawCallback(nullptr, nullptr);
      c->SetTipCallback(nullptr, nullptr);
    }
  }
  if (!target || !target->m_states) return;
  int taken[2] = {0, 0};
  StateList* list = target->m_states;
  for (int i = 0; i < list->Count(); ++i) {
    StateIcon* icon = list->At(i);
    if (!icon || !icon->m_record) continue;
    uint16_t id = icon->m_record->id;
    // States with these ids are not shown and use up no slot.
    if (id >= 8000 && id <= 9999) continue;
    uint8_t type = icon->m_record->stateType;
    int group = (type == 2 || type == 3 || type == 4) ? 0 : 1;
    if (taken[group] >= 6) break;
    // Group 0 fills components 1 to 6 and group 1 fills 7 to 12. The third state of group 1 raises
    // its count to 3 and lands in 3 + 6 = 9.
    int slot = ++taken[group] + group * 6;
    std::snprintf(name, sizeof name, "%d", slot);
    if (Component* c = hud::FindComponent(form, name)) {
      c->SetVisible(true);
      c->SetDrawCallback(&DrawStateIcon, icon);
      c->SetTipCallback(&DrawStateTip, icon);
    }
  }
}

void ObjInfoMenu::DrawPortrait(Component* c, int formX, int formY, int, void* user) {
  MapObj* o = static_cast<ObjInfoMenu*>(user)->target;
  if (!o) return;
  char file[64];
  int frame = 0;
  switch (o->m_kind) {
    case 1: {
      auto* p = static_cast<MapObj_Player*>(o);
      // A player's look picks the file and frame 0 is drawn: a male with look 3 uses
      // BT_TX_MAN_3.spr. Mobs and NPCs instead share one sheet per group, with m_typeIndex as the
      // frame.
      std::snprintf(file, sizeof file, p->IsMale() ? "BT_TX_MAN_%d.spr" : "BT_TX_WOMAN_%d.spr", p->m_looks[0]);
      break;
    }
    case 2:
    case 3:
      std::snprintf(file, sizeof file, "BT_HUMAN_B_MON.spr");
      frame = static_cast<MapObj_Mob*>(o)->m_typeIndex;
      break;
    case 16:
      std::snprintf(file, sizeof file, "BT_HUMAN_B_NPC.spr");
      frame = static_cast<MapObj_NPC*>(o)->m_typeIndex;
      break;
    default:
      return;
  }
  SpriteHandle handle(file, false);
  const Sprite* s = handle.Get() ? handle.Get()->GetSprite() : nullptr;
  // An index outside the sheet draws nothing, unlike the ring, which clamps its frame.
  if (!s || frame < 0 || frame >= s->frameCount) return;
  DrawSpriteFrame(s, frame, formX + c->x, formY + c->y, 256, 0);
}

void ObjInfoMenu::OnPortraitEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<ObjInfoMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_RIGHT_UP) return;
  MapObj* o = m->target;
  if (!o || o->m_kind != 1 || o->m_id == 0) return;
  // The menu is for other players, so the player's own figure is ruled out both by pointer and by
  // id.
  if (g_character && (o == reinterpret_cast<MapObj*>(g_character->hero) || o->m_id == g_character->id)) return;
  Component* f = m->levelText;
  if (m->contextMenu && m->contextMenu->form && m->form && f)
    m->contextMenu->form->SetPosition(m->form->x + f->x + 4 * f->width, m->form->y + f->y + f->height);
  ContextMenu::ShowButtons(m->contextMenu, true);
  ContextMenu::SetTarget(m->contextMenu, m->nameText ? m->nameText->Caption() : nullptr, o->m_id);
}

void ObjInfoMenu::OnViewClick(ComponentEvent* e, void* user) {
  auto* m = static_cast<ObjInfoMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  MapObj* o = m->target;
  // Asks only for a pet whose record is not here yet. The button is hidden once the query is sent,
  // so one selection sends one query; the answer arrives through TakePetRecord.
  if (!o || o->m_kind != 3 || o->m_id == 0 || m->petRecord) return;
  uint8_t body[4];
  PutU32(body, o->m_id);
  hud::Send(64, 133, body, sizeof body);
  if (m->viewButton) m->viewButton->SetVisible(false);
}

bool ObjInfoMenu::DrawPetTip(Component*, int x, int y, int, void* user) {
  auto* m = static_cast<ObjInfoMenu*>(user);
  // No tip until the record has arrived and describePet is set.
  if (!m->target || m->target->m_kind != 3 || !m->petRecord || !describePet) return false;
  char text[1024] = {};
  describePet(m->petRecord, text, sizeof text);
  ShowItemTip(x, y - 200, text, 0, true);
  return false;
}

void (*ObjInfoMenu::describePet)(const uint8_t* record, char* text, size_t size) = nullptr;

void ObjInfoMenu::DrawRelationBox(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ObjInfoMenu*>(user);
  static SpriteHandle* box = new SpriteHandle("box_guanxi.spr", false);  // kept to the end of the run
  const Sprite* s = box->Get() ? box->Get()->GetSprite() : nullptr;
  if (!s || s->frameCount < 4 || !m->target) return;
  uint8_t r = m->target->m_relation;
  // Relations 1, 2 and 3 map to frames 2, 0 and 1, and any other to 3, hence the demand for at
  // least four frames above.
  int frame = r == 1 ? 2 : r == 2 ? 0 : r == 3 ? 1 : 3;
  DrawSpriteFrame(s, frame, formX + c->x, formY + c->y, 256, 0);
}
