// The own pets' panel (the row 1 components of "team") and the pet modes.
#include <cstdio>
#include <cstring>

#include "client/src/map/map.h"
#include "client/src/map/mapObj.h"
#include "client/src/player/Character.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/SpriteResource.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/ObjInfoMenu.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"

namespace {

// The current panel, set by Create and cleared by Destroy. The callbacks here ignore their user
// pointer and go through this one, so those that need the panel test it for null.
TeamPanel* g_panel = nullptr;
// Indexed by pet mode: 0 attacks, 1 strikes back, 2 follows.
const char* const kModeNames[3] = {"主动攻击", "被动反击", "被动跟随"};

// Formats with one placeholder simply leave b unused. The result is null without a form, so
// callers test one pointer for both cases.
Component* TeamPanelFind(Form* f, const char* format, int a = 0, int b = 0) {
  if (!f) return nullptr;
  char name[24];
  std::snprintf(name, sizeof name, format, a, b);
  return f->GetComponent(name);
}

void TeamPanelShow(Form* f, bool on, const char* format, int a = 0, int b = 0) {
  if (Component* c = TeamPanelFind(f, format, a, b)) c->SetVisible(on);
}

// The map object of the character's current target, or none.
MapObj* CurrentTarget() { return g_character ? g_character->selectedObject : nullptr; }

void RowEvent(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_LEFT_DOWN || !e->component || !e->component->name) return;
  int row = 0;
  if (std::sscanf(e->component->name, "t1bk%d", &row) != 1 && std::sscanf(e->component->name, "xue1-%d", &row) != 1)
    return;
  if (row < 1 || row > 2) return;
  // Selection happens before the pet is looked up, so a click on an empty row still selects it;
  // GetSelectedEntry then returns null.
  PetModeMenu::selectedRow = static_cast<uint8_t>(row - 1);
  std::vector<PetRow>& rows = TeamPanel::PetRows();
  if (static_cast<size_t>(row) > rows.size() || !g_character || !g_character->map) return;
  // The pet becomes the character's target only if an object of kind 3 with its ID is on the map.
  if (MapObj* o = g_character->map->FindObject(3, rows[static_cast<size_t>(row - 1)].petId)) {
    g_character->selectedObject = o;
    o->AttachInfoPanel();
  }
}

void RecallEvent(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  int row = 0;
  if (std::sscanf(e->component->name, "sc%djs", &row) != 1) return;
  std::vector<PetRow>& rows = TeamPanel::PetRows();
  bool has = row >= 1 && static_cast<size_t>(row) <= rows.size();
  // A row without a pet passes 0 as the pet ID.
  SlaveMenu::RecallPet(has ? static_cast<int>(rows[static_cast<size_t>(row - 1)].petId) : 0, 0);
}

void ModeButtonEvent(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !g_panel || TeamPanel::PetRows().empty()) return;
  Form* f = g_panel->form;
  // The visibility of cwbtn12 stands for the whole strip: if it shows, all seven buttons are
  // hidden. When opening, cwbtn16 appears only if no pet is selected.
  bool open = hud::IsVisible(f, "cwbtn12");
  for (int i = 1; i <= 7; ++i) TeamPanelShow(f, !open && (i != 6 || !TeamPanel::GetSelectedEntry()), "cwbtn1%d", i);
}

void StripEvent(ComponentEvent* e, void*) {
  if (!e->component || !e->component->name) return;
  int n = 0;
  if (std::sscanf(e->component->name, "cwbtn1%d", &n) != 1) return;
  // Button 4 reacts to the mouse button's release, so it is handled before the filter that lets
  // only clicks through.
  if (n == 4) {
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) PetModeMenu::OrderAttack();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  // Buttons 1 to 3 stand for modes 0 to 2. Numbers 5 and 6 match no branch and do nothing.
  if (n >= 1 && n <= 3) {
    PetModeMenu::SetMode(n - 1);
  } else if (n == 7) {
    // The special action: only the image changes, then 78/76 for the selected pet.
    if (g_panel) g_panel->modeImage = 7;
    if (PetRow* r = TeamPanel::GetSelectedEntry()) {
      uint8_t body[4];
      PutU32(body, r->petId);
      hud::Send(78, 76, body, 4);
    }
  }
}

void ModeItemEvent(ComponentEvent* e, void*) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  int n = 0;
  if (std::sscanf(e->component->name, "Mode%d", &n) != 1) return;
  // Mode4 is outside this range, so it closes the form and leaves the mode alone.
  if (n >= 1 && n <= 3) PetModeMenu::SetMode(n - 1);
  if (g_panel && g_panel->modeForm) g_panel->modeForm->Close(true);
}

void CkEvent(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) SlaveTabs::ShowPage(-1);
}

// Callers keep the handle in a static so that it lasts from one draw to the next. They must expect
// null while there is no resource behind it.
const Sprite* LoadedPanelSprite(SpriteHandle& h, const char* file) {
  h.Load(file, false);
  SpriteResource* r = h.Get();
  return r ? r->GetSprite() : nullptr;
}

// The row (0, 1) a row component stands for, -1 for another name.
int RowOf(const Component* c, const char* format) {
  int row = 0;
  return c && c->name && std::sscanf(c->name, format, &row) == 1 && row >= 1 && row <= 2 ? row - 1 : -1;
}
// Accepts the -1 of RowOf and returns null for it, so the two calls can be nested. The pointer
// leads into the vector and is good only until a row is added or removed.
const PetRow* PetOfRow(int row) {
  const std::vector<PetRow>& rows = TeamPanel::PetRows();
  return row >= 0 && static_cast<size_t>(row) < rows.size() ? &rows[static_cast<size_t>(row)] : nullptr;
}

// "t1bk%d": the pet's badge, full strength on the selected row.
void DrawRow(Component* c, int fx, int fy, int, void*) {
  static SpriteHandle badges;
  const int row = RowOf(c, "t1bk%d");
  const PetRow* pet = PetOfRow(row);
  const Sprite* s = pet ? LoadedPanelSprite(badges, "BT_HUMAN_B_MON.spr") : nullptr;
  // Testing s also covers the pet, because s is null whenever pet is. The skin is used as a frame
  // number and must lie within the sprite.
  if (!s || pet->skin < 0 || pet->skin >= s->frameCount) return;
  DrawSpriteFrame(s, pet->skin, fx + c->x + 3, fy + c->y + 4, row == PetModeMenu::selectedRow ? 256 : 128, 0);
}

// The row's tooltip: the pet's description while it stands on the map.
bool RowTip(Component* c, int x, int y, int, void*) {
  const PetRow* pet = PetOfRow(RowOf(c, "t1bk%d"));
  // Returning false shows no tooltip; that happens for an empty row, a pet that is off the map, or
  // one without a record.
  if (!pet || !g_character || !g_character->map || !g_character->map->FindObject(3, pet->petId)) return false;
  const void* record = g_character->FindPet(static_cast<int32_t>(pet->petId));
  if (!record) return false;
  char text[1024];
  BuildSlaveTooltip(static_cast<const uint8_t*>(record), text, sizeof text);
  ShowItemTip(x, y, text, 0, true);
  return true;
}

void DrawFace(Component* c, int fx, int fy, int, void*) {
  if (const PetRow* pet = PetOfRow(RowOf(c, "xue1-%d"))) DrawPetFaceIn(c, fx, fy, pet->skin, pet->hp, pet->maxHp);
}

// "cwbtn%d0": the current mode's picture, "bt_mode_6.spr" without a selected pet.
void DrawModeButton(Component* c, int fx, int fy, int, void*) {
  // One handle per picture, so changing the mode back and forth doesn't reuse a single handle. The
  // range check below protects this array's index.
  static SpriteHandle pictures[8];
  const int image = TeamPanel::GetSelectedEntry() && g_panel ? g_panel->modeImage : 6;
  if (image < 0 || image > 7) return;
  char file[20];
  std::snprintf(file, sizeof file, "bt_mode_%d.spr", image);
  const Sprite* s = LoadedPanelSprite(pictures[image], file);
  if (s && s->frameCount > 1) DrawSpriteFrame(s, 1, fx + c->x, fy + c->y, 256, 0);
}

// Strip buttons 1..4 and 7 are lit (frame 1) while they are the mode shown.
void DrawStripButton(Component* c, int fx, int fy, int, void*) {
  int n = 0;
  if (!g_panel || !c->name || std::sscanf(c->name, "cwbtn1%d", &n) != 1) return;
  // Button 7 compares pets, not pictures: it is lit while the selected row's pet is also the one
  // chosen in SlaveMenu. For the others modeImage decides, so mode 2, stored as picture 3, lights
  // cwbtn13.
  const bool lit = n == 7 ? TeamPanel::GetSelectedEntry() && static_cast<int>(TeamPanel::GetSelectedEntry()->petId) ==
                                                                  SlaveMenu::SelectedPet()
                          : g_panel->modeImage == n;
  if (lit && c->sprite && c->sprite->frameCount > 1) DrawSpriteFrame(c->sprite, 1, fx + c->x, fy + c->y, 256, 0);
}

// "Mode%d": a box under the mouse, the line under the selected row's mode.
void DrawModeItem(Component* c, int fx, int fy, int, void*) {
  static SpriteHandle box;
  int n = 0;
  if (!g_panel || !c->name || std::sscanf(c->name, "Mode%d", &n) != 1) return;
  if (c->hovered)
    if (const Sprite* s = LoadedPanelSprite(box, "MB_BOX_BT.spr"); s && s->frameCount > 0)
      DrawSpriteFrame(s, 0, fx + c->x, fy + c->y, 256, 0);
  const Sprite* line = g_panel->modeHighlight;
  // Items count from 1 and modes from 0, so Mode1 is marked for mode 0. The mask keeps the index
  // inside the two-element array.
  if (n - 1 != PetModeMenu::mode[PetModeMenu::selectedRow & 1] || !line || line->frameCount <= 0) return;
  // The clip rectangle is shared by all drawing, so it is saved here and put back afterwards;
  // otherwise later controls would be cut to this item's 79 by 39 area.
  const ClipRect old = g_clipRect;
  SetClipRect(fx + c->x, fy + c->y, fx + c->x + 79, fy + c->y + 39);
  DrawSpriteFrame(line, 0, fx + c->x, fy + c->y, 256, 0);
  SetClipRect(old.left, old.top, old.right, old.bottom);
}

void SendModeRequest(int mode) {
  uint8_t body[7] = {};
  body[0] = PetModeMenu::selectedRow;
  body[1] = static_cast<uint8_t>(mode);
  // The body holds the row, the mode, the target's ID in bytes 2 to 5 and its kind in byte 6.
  // Without a target those last five bytes stay zero.
  if (MapObj* t = CurrentTarget()) PutU32(body + 2, t->m_id), body[6] = t->m_kind;
  hud::Send(78, 22, body, 7);
}

}  // namespace

uint8_t PetModeMenu::selectedRow = 0;
uint8_t PetModeMenu::mode[2] = {2, 2};

// The list is static and not part of the panel, so the pets survive Destroy and the next Create
// shows them again. Row order here matches the panel's value arrays and PetModeMenu::mode.
std::vector<PetRow>& TeamPanel::PetRows() {
  static std::vector<PetRow> rows;
  return rows;
}

TeamPanel* TeamPanel::Instance() { return g_panel; }

// The result points into the vector, so it must not be kept across AddPetRow, RemovePetRow or
// ClearPets.
PetRow* TeamPanel::FindPetRow(uint32_t petId) {
  for (PetRow& r : PetRows())
    if (r.petId == petId) return &r;
  return nullptr;
}

TeamPanel* TeamPanel::Create() {
  auto* p = new TeamPanel();
  g_panel = p;
  PetModeMenu::selectedRow = 0;
  // A new panel starts with both rows following, whatever was set before.
  PetModeMenu::mode[0] = PetModeMenu::mode[1] = 2;
  p->form = hud::FindForm("team");
  p->modeForm = hud::FindForm("SlaveMenu");
  p->modeHighlight = LoadSprite("MB_TASK_LINE.spr", false);
  Form* f = p->form;
  if (f) {
    for (int r = 1; r <= 2; ++r) {
      for (const char* fmt : {"t1bk%d", "xue1-%d"})
        if (Component* c = TeamPanelFind(f, fmt, r)) c->SetEventCallback(RowEvent, p);
      if (Component* c = TeamPanelFind(f, "t1bk%d", r)) c->SetDrawCallback(DrawRow, p), c->SetTipCallback(RowTip, p);
      if (Component* c = TeamPanelFind(f, "xue1-%d", r)) c->SetDrawCallback(DrawFace, p);
      if (Component* c = TeamPanelFind(f, "cwbtn%d0", r)) c->SetDrawCallback(DrawModeButton, p);
      // Buttons 5 and 6 get no draw callback, although the loop further down gives them the event
      // one.
      for (int i : {1, 2, 3, 4, 7})
        if (Component* c = TeamPanelFind(f, "cwbtn%d%d", r, i)) c->SetDrawCallback(DrawStripButton, p);
      if (Component* c = TeamPanelFind(f, "sc%djs", r)) c->SetEventCallback(RecallEvent, p);
      if (Component* c = TeamPanelFind(f, "cwbtn%d0", r)) c->SetEventCallback(ModeButtonEvent, p);
      for (int i = 1; i <= 7; ++i)
        if (Component* c = TeamPanelFind(f, "cwbtn%d%d", r, i)) c->SetEventCallback(StripEvent, p);
      p->hpBars[r - 1] = CreateProgressBar(f, r == 1 ? "1sc1hp" : "1sc2hp", MakeColor(255, 0, 0), false);
      p->mpBars[r - 1] = CreateProgressBar(f, r == 1 ? "1sc1mp" : "1sc2mp", MakeColor(0, 0, 255), false);
      // Each bar is bound to the panel's own copies of the values, not to the PetRow, whose
      // address can change with the vector. That is why updates must write both places.
      if (p->hpBars[r - 1]) p->hpBars[r - 1]->Bind(&p->maxHp[r - 1], &p->hp[r - 1]);
      if (p->mpBars[r - 1]) p->mpBars[r - 1]->Bind(&p->maxMp[r - 1], &p->mp[r - 1]);
    }
    if (Component* c = f->GetComponent("CK")) c->SetEventCallback(CkEvent, p);
  }
  if (p->modeForm)
    for (int n = 1; n <= 4; ++n)
      if (Component* c = TeamPanelFind(p->modeForm, "Mode%d", n))
        c->SetEventCallback(ModeItemEvent, p), c->SetDrawCallback(DrawModeItem, p);
  // Pets may already be listed from before, so values and visibility are filled in once the bars
  // exist.
  p->LayOutRows();
  return p;
}

void TeamPanel::Destroy(TeamPanel* p) {
  if (!p) return;
  if (p->modeForm) p->modeForm->Close(true);
  // The bars hold addresses of the panel's fields and have to go before the panel is deleted.
  for (int r = 0; r < 2; ++r) {
    if (p->hpBars[r]) p->hpBars[r]->Free();
    if (p->mpBars[r]) p->mpBars[r]->Free();
  }
  FreeSprite(p->modeHighlight);
  // If another panel has become current in the meantime, it stays current.
  if (g_panel == p) g_panel = nullptr;
  delete p;
}

void TeamPanel::ShowRow(bool visible, int row) {
  if (row < 0 || row > 1) return;
  std::vector<PetRow>& rows = PetRows();
  // Copies the values first so that the bars appear with this pet's numbers and not those of an
  // earlier one.
  if (static_cast<size_t>(row) < rows.size()) {
    const PetRow& r = rows[static_cast<size_t>(row)];
    hp[row] = static_cast<uint32_t>(r.hp), maxHp[row] = static_cast<uint32_t>(r.maxHp);
    mp[row] = static_cast<uint32_t>(r.mp), maxMp[row] = static_cast<uint32_t>(r.maxMp);
  }
  Form* f = form;
  for (const char* fmt : {"t1bk%d", "xue1-%d", "sc%djs", "1sc%dhp", "1sc%dmp"}) TeamPanelShow(f, visible, fmt, row + 1);
  TeamPanelShow(f, !visible, "KSZH");
  // The strip, "CK" and the CWJN components are shown whichever row is given and even if visible
  // is false.
  for (int i : {1, 2, 3, 4, 7}) TeamPanelShow(f, true, "cwbtn1%d", i);
  TeamPanelShow(f, true, "CK");
  for (int i = 0; i <= 8; ++i) TeamPanelShow(f, true, "CWJN%d", i);
  TeamPanelShow(f, visible, "cwbtn%d0", row + 1);
  if (modeForm) modeForm->Close(true);
  if (visible) {
    PetModeMenu::mode[row] = 2;
    // AnnounceMode speaks for the selected row, so the selection is switched for that call and
    // then restored. Adding a second pet while row 0 is selected announces the new pet and leaves
    // row 0 selected.
    uint8_t keep = PetModeMenu::selectedRow;
    PetModeMenu::selectedRow = static_cast<uint8_t>(row);
    PetModeMenu::AnnounceMode();
    PetModeMenu::selectedRow = keep;
  }
}

// Row i shows pets[i]; a row without a pet is hidden.
void TeamPanel::LayOutRows() {
  size_t count = PetRows().size();
  for (int r = 0; r < 2; ++r) {
    bool on = static_cast<size_t>(r) < count;
    // A row without a pet keeps its old numbers, which don't show because its bars are hidden
    // below.
    if (on) {
      const PetRow& row = PetRows()[static_cast<size_t>(r)];
      hp[r] = static_cast<uint32_t>(row.hp), maxHp[r] = static_cast<uint32_t>(row.maxHp);
      mp[r] = static_cast<uint32_t>(row.mp), maxMp[r] = static_cast<uint32_t>(row.maxMp);
    }
    for (const char* fmt : {"t1bk%d", "xue1-%d", "sc%djs", "1sc%dhp", "1sc%dmp", "cwbtn%d0"}) TeamPanelShow(form, on, fmt, r + 1);
  }
  TeamPanelShow(form, count == 0, "KSZH");
  // With one pet left and row 1 selected, the selection falls back to row 0. With no pets it is
  // left alone, and GetSelectedEntry returns null.
  if (PetModeMenu::selectedRow >= count && count) PetModeMenu::selectedRow = 0;
}

PetRow TeamPanel::NewPetRow(uint32_t petId, int) {
  PetRow row;
  row.petId = petId;
  // A maximum of 1 instead of 0 gives the bar a usable range until the real value arrives through
  // SetPetMaxHp.
  row.maxHp = 1;
  return row;
}

bool TeamPanel::AddPetRow(const PetRow& row) {
  std::vector<PetRow>& rows = PetRows();
  // Two is a hard limit, since the panel's arrays and the mode array have two elements. IDs are
  // not compared with those listed; the lookups return the first match.
  if (rows.size() >= 2) return false;
  rows.push_back(row);
  if (g_panel) g_panel->ShowRow(true, static_cast<int>(rows.size()) - 1);
  return true;
}

void TeamPanel::RemovePetRow(uint32_t petId) {
  auto& rows = PetRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].petId == petId) {
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing row 0 moves the second pet up, so its mode must move too: with modes 2 and 0,
      // removing the first pet leaves the other in row 0 with mode 0.
      if (i == 0) PetModeMenu::mode[0] = PetModeMenu::mode[1];
      if (g_panel) g_panel->LayOutRows();
      // Leaving at once matters, as the erase has shifted the rows that the loop would go on to
      // visit.
      return;
    }
}

void TeamPanel::ClearPets() {
  PetRows().clear();
  if (g_panel) g_panel->LayOutRows();
}

namespace {
// The row of a pet, -1 when not listed.
int RowOf(uint32_t petId) {
  const std::vector<PetRow>& rows = TeamPanel::PetRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].petId == petId) return static_cast<int>(i);
  return -1;
}
}  // namespace

void TeamPanel::UpdatePetValue(uint32_t petId, int32_t value) {
  int r = RowOf(petId);
  if (r < 0) return;
  PetRow& row = PetRows()[static_cast<size_t>(r)];
  // The value is stored in the list, which outlives the panel, and in the panel's copy, which the
  // bar reads. The text in SlaveMenu changes only if this pet is the one chosen there; a pet not
  // listed is ignored.
  row.hp = value;
  if (g_panel) g_panel->hp[r] = static_cast<uint32_t>(value);
  if (SlaveMenu::SelectedPet() == static_cast<int>(petId)) SlaveMenu::SetHpText(row.hp, row.maxHp);
}

void TeamPanel::SetPetMp(uint32_t petId, int32_t value) {
  int r = RowOf(petId);
  if (r < 0) return;
  PetRow& row = PetRows()[static_cast<size_t>(r)];
  row.mp = value;
  if (g_panel) g_panel->mp[r] = static_cast<uint32_t>(value);
  if (SlaveMenu::SelectedPet() == static_cast<int>(petId)) SlaveMenu::SetMpText(row.mp, row.maxMp);
}

void TeamPanel::SetPetMaxHp(uint32_t petId, int32_t value) {
  int r = RowOf(petId);
  if (r < 0) return;
  // Only the stored maximum changes here; the SlaveMenu text picks it up with the next
  // UpdatePetValue for this pet.
  PetRows()[static_cast<size_t>(r)].maxHp = value;
  if (g_panel) g_panel->maxHp[r] = static_cast<uint32_t>(value);
}

void TeamPanel::SetPetMaxMp(uint32_t petId, int32_t value) {
  int r = RowOf(petId);
  if (r < 0) return;
  PetRows()[static_cast<size_t>(r)].maxMp = value;
  if (g_panel) g_panel->maxMp[r] = static_cast<uint32_t>(value);
}

PetRow* TeamPanel::GetSelectedEntry() {
  std::vector<PetRow>& rows = PetRows();
  return PetModeMenu::selectedRow < rows.size() ? &rows[PetModeMenu::selectedRow] : nullptr;
}

void PetModeMenu::SetMode(int m) {
  if (TeamPanel::PetRows().empty() || m < 0 || m > 2) return;
  uint8_t row = selectedRow > 1 ? 0 : selectedRow;
  // Choosing the current mode again sends no mode request. For mode 0 it counts as a new attack
  // order instead.
  if (m == mode[row]) {
    if (m == 0) OrderAttack();
    return;
  }
  // The mode is stored before AnnounceMode, which reads it from the array to name it.
  mode[row] = static_cast<uint8_t>(m);
  SendModeRequest(m);
  AnnounceMode();
  // Pictures count from 1, so mode 0 shows bt_mode_1.spr and lights cwbtn11.
  if (g_panel) g_panel->modeImage = static_cast<uint8_t>(m + 1);
}

void PetModeMenu::OrderAttack() {
  if (TeamPanel::PetRows().empty()) return;
  ObjInfoMenu* frame = ObjInfoMenu::Instance();
  // The target comes from the object info window, not from the character's selection that
  // SendModeRequest uses. Without one no order is sent.
  MapObj* target = frame ? frame->target : nullptr;
  if (!target) return;
  // A pet that only follows is put in mode 1 first, so its mode request goes out before the attack
  // order. This can't loop, because SetMode calls back here only for mode 0.
  if (TeamPanel::GetSelectedEntry() && mode[selectedRow > 1 ? 0 : selectedRow] == 2) SetMode(1);
  uint8_t body[9] = {};
  // The row takes four bytes here, not one as in the mode request; the target's ID and kind
  // follow.
  PutU32(body, selectedRow);
  PutU32(body + 4, target->m_id);
  body[8] = target->m_kind;
  hud::Send(78, 18, body, 9);
}

void PetModeMenu::SelectNextPet() {
  ++selectedRow;
  // With two pets the selection alternates between 0 and 1; with one or none it returns to 0.
  if (selectedRow >= TeamPanel::PetRows().size() || selectedRow > 1) selectedRow = 0;
}

void PetModeMenu::AnnounceMode() {
  const PetRow* r = TeamPanel::GetSelectedEntry();
  uint8_t m = mode[selectedRow > 1 ? 0 : selectedRow];
  // If no pet is selected the name is left empty, and the index is capped at the last mode name.
  ChatSystem::ShowSystemMessage("%s当前为%s模式!", 4, 0, r ? r->name.c_str() : "", kModeNames[m > 2 ? 2 : m]);
}

void TeamMenu::SetPetMode(int mode) {
  PetModeMenu::SetMode(mode);
}
void TeamMenu::PetAttackTarget() {
  PetModeMenu::OrderAttack();
}
void TeamMenu::NextPet() {
  PetModeMenu::SelectNextPet();
}
