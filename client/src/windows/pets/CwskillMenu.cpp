/*
 * Tracks the skills and cooldowns of up to two pets in parallel rows, and wires callbacks on two
 * forms: the bar itself and the nine icons on the team form. AddPet copies a pet's skills into a
 * row. Icon callbacks turn the component into an index, resolve it for the fighting pet through
 * FindSkillEntry, and send request 40 or 42. Those requests leave the local marks alone;
 * SetAutoSkill is what changes them afterwards. Update has to run regularly, since it both expires
 * cooldowns and moves the dragged bar.
 */
#include "client/src/windows/pets/CwskillMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/data/skillList.h"
#include "client/src/net/protocol.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/render/Font.h"
#include "client/src/render/sprCache.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/sys/clock.h"

namespace {
CwskillMenu* g_bar = nullptr;
SpriteHandle g_lookIcons;
}  // namespace

// 0 stands for "no pet". RowOf compares just the occupied rows, so the zeroes left in unused rows
// are not matched by it.
uint32_t FightingPetId() {
  const std::vector<PetRow>& rows = TeamPanel::PetRows();
  return rows.empty() ? 0 : rows.front().petId;
}

CwskillMenu* CwskillMenu::Instance() { return g_bar; }

Component* CwskillMenu::Find(const char* name) const { return FindSlaveComponent(form_, name); }

CwskillMenu* CwskillMenu::Create() {
  auto* w = new CwskillMenu();
  w->form_ = FindSlaveForm("cwskill");
  if (Component* c = w->Find("hide")) c->SetEventCallback(OnHide, w);
  if (Component* c = w->Find("hide1")) c->SetEventCallback(OnHide1, w);
  for (const char* n : {"look1", "look2", "look3"})
    if (Component* c = w->Find(n)) c->SetDrawCallback(DrawLook, w);
  w->team_ = FindSlaveForm("team");
  // The icon's position in icons_ is its skill index, so a missing component keeps its null place
  // instead of shifting the later ones.
  for (int i = 0; i < 9; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "CWJN%d", i);
    Component* c = FindSlaveComponent(w->team_, n);
    w->icons_[i] = c;
    if (!c) continue;
    c->SetDrawCallback(DrawIcon, w);
    c->SetTipCallback(IconTip, w);
    c->SetEventCallback(OnIcon, w);
  }
  w->ShowSlots(0);
  w->ring_ = new ActionSprite("cwjn_zhuangquan.spr", "cwjn_zhuangquan.ACT", "action", 0);
  g_bar = w;
  return w;
}

// The components keep w as their callback user pointer, so every hook set in Create is taken off
// before w is deleted; otherwise a later draw or click on the team form would reach freed memory.
void CwskillMenu::Destroy(CwskillMenu* w) {
  if (!w) return;
  if (w->form_) w->form_->Close(true);
  for (const char* n : {"hide", "hide1"})
    if (Component* c = w->Find(n)) c->SetEventCallback(nullptr, nullptr);
  for (const char* n : {"look1", "look2", "look3"})
    if (Component* c = w->Find(n)) c->SetDrawCallback(nullptr, nullptr);
  for (Component* c : w->icons_) {
    if (!c) continue;
    c->SetDrawCallback(nullptr, nullptr);
    c->SetTipCallback(nullptr, nullptr);
    c->SetEventCallback(nullptr, nullptr);
  }
  // Another bar may have become the current one since, so the pointer is cleared only if it still
  // names this one.
  if (g_bar == w) g_bar = nullptr;
  g_lookIcons.Release();
  delete w->ring_;
  delete w;
}

void CwskillMenu::Update(int mouseX, int mouseY) {
  ExpireCooldowns();
  // dragState_ runs 0 idle, 1 just pressed, 2 following, 3 moved. OnHide records no mouse
  // position, so the first Update after the press only stores one. If that was (100, 50) and the
  // next is (104, 50), the form moves 4 to the right. Storing the position again each frame keeps
  // the steps relative.
  if (dragState_ == 1) {
    lastX_ = mouseX, lastY_ = mouseY;
    dragState_ = 2;
  } else if (dragState_ >= 2) {
    if (mouseX != lastX_ || mouseY != lastY_) {
      dragState_ = 3;
      if (form_) form_->SetPosition(form_->x + mouseX - lastX_, form_->y + mouseY - lastY_);
    }
    lastX_ = mouseX, lastY_ = mouseY;
  }
}

int CwskillMenu::RowOf(uint32_t petId) const {
  for (int r = 0; r < count_; ++r)
    if (petIds_[r] == petId) return r;
  return -1;
}

// One pet shows "cwskill1" with "look1", two show "cwskill2" with "look2" and "look3". With no
// pet, or while collapsed, all five are hidden. Call it after count_ or collapsed_ changes.
void CwskillMenu::ShowFrame() {
  const bool two = count_ >= 2, one = count_ == 1;
  ShowSlaveComponent(form_, "cwskill1", one && !collapsed_);
  ShowSlaveComponent(form_, "look1", one && !collapsed_);
  for (const char* n : {"cwskill2", "look2", "look3"}) ShowSlaveComponent(form_, n, two && !collapsed_);
}

void CwskillMenu::AddPet(const SlaveRecord* r) {
  // A null record, a third pet and a pet already in the bar are ignored, which keeps count_ within
  // the two rows and ids unique.
  if (!r || count_ >= 2 || RowOf(r->Id()) >= 0) return;
  const int row = count_++;
  petIds_[row] = r->Id();
  std::vector<Entry>& list = entries_[row];
  list.clear();
  for (int i = 0; i < r->SkillCount(); ++i) {
    const uint16_t id = r->Skill(i);
    const SkillRecord* skill = FindSkill(g_skillTable, id);
    // Skills without a table record are left out, so an entry's index can be lower than the
    // skill's index in the pet record.
    if (!skill) continue;
    Entry e;
    e.skill = skill;
    e.skillId = id;
    for (int k = 0; k < r->AutoSkillCount(); ++k)
      if (r->AutoSkill(k) == id) {
        // Stored 1-based so that 0 can mean "off": the skill at position 2 of the auto-cast list
        // gets 3.
        e.autoCast = static_cast<uint8_t>(k + 1);
        break;
      }
    list.push_back(e);
  }
  ShowFrame();
  ShowSlots(static_cast<int>(list.size()));
}

void CwskillMenu::RemovePet(uint32_t petId) {
  const int row = RowOf(petId);
  if (row < 0) return;
  entries_[row].clear();
  if (row == 0 && count_ == 2) {
    // Pet B moves up with its skills and its running cooldowns.
    entries_[0].swap(entries_[1]);
    petIds_[0] = petIds_[1];
    std::memcpy(cooldowns_[0], cooldowns_[1], sizeof cooldowns_[0]);
  }
  // The vacated row is the last occupied one in each case: row 1 when two pets were in, row 0 when
  // one was. Zeroing its cooldowns here matters because AddPet doesn't reset them, and a new pet
  // would inherit the old timers.
  petIds_[count_ - 1] = 0;
  std::memset(cooldowns_[count_ - 1], 0, sizeof cooldowns_[0]);
  --count_;
  ShowFrame();
  for (int i = 1; i <= 9; ++i) {
    char a[8], x[8];
    std::snprintf(a, sizeof a, "a%d", i);
    std::snprintf(x, sizeof x, "x%d", i);
    ShowSlaveComponent(form_, a, false);
    ShowSlaveComponent(form_, x, false);
  }
  Component* right = Find("right");
  if (Component* x1 = Find("x1"); right && x1) right->x = x1->x;
}

// Shows the first n slot pairs and moves the end piece "right" to where the first hidden slot
// would start. For n = 3 that is the x of "x4"; from 9 on there is no next slot, so it goes
// directly behind "x9".
void CwskillMenu::ShowSlots(int n) {
  for (int i = 1; i <= 9; ++i) {
    char a[8], x[8];
    std::snprintf(a, sizeof a, "a%d", i);
    std::snprintf(x, sizeof x, "x%d", i);
    ShowSlaveComponent(form_, a, i <= n);
    ShowSlaveComponent(form_, x, i <= n);
  }
  Component* right = Find("right");
  if (!right) return;
  if (n >= 9) {
    if (Component* x9 = Find("x9")) right->x = x9->x + x9->width;
  } else {
    char x[8];
    std::snprintf(x, sizeof x, "x%d", n + 1);
    if (Component* next = Find(x)) right->x = next->x;
  }
}

void CwskillMenu::SetCooldown(uint32_t petId, int index, uint32_t lengthMs) {
  const int row = RowOf(petId);
  // Each row holds 256 cooldowns, so the index must be 0..255. A length of 0 means "not running",
  // which makes a call with lengthMs 0 clear the cooldown.
  if (row < 0 || index < 0 || index > 255) return;
  cooldowns_[row][index].start = plat::TimeGetTime();
  cooldowns_[row][index].length = lengthMs;
}

// Looks at the length alone, without the clock. The answer is therefore as fresh as the last
// ExpireCooldowns, which Update calls.
bool CwskillMenu::IsCooling(uint32_t petId, int index) const {
  const int row = RowOf(petId);
  return row >= 0 && index >= 0 && index <= 255 && cooldowns_[row][index].length > 0;
}

void CwskillMenu::ExpireCooldowns() {
  const uint32_t now = plat::TimeGetTime();
  for (int r = 0; r < count_; ++r)
    for (Cooldown& c : cooldowns_[r])
      if (c.length && now - c.start > c.length) c.length = 0;
}

std::string CwskillMenu::CooldownText(uint32_t petId, int index) const {
  const int row = RowOf(petId);
  if (row < 0 || index < 0 || index > 255) return "0";
  const Cooldown& c = cooldowns_[row][index];
  // The 64-bit sum lets the remainder go negative once time is up instead of wrapping. Division
  // drops the fraction: start 5000, length 90000 and clock 20000 leave 75000 ms, so 75 s, drawn as
  // "1m". Less than a second past the end still gives "0", because it rounds towards zero.
  const int64_t s = (static_cast<int64_t>(c.start) + c.length - plat::TimeGetTime()) / 1000;
  if (s < 0) return "";
  char text[16];
  if (s < 60)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(s));
  else
    std::snprintf(text, sizeof text, "%dm", static_cast<int>(s / 60));
  return text;
}

void CwskillMenu::DrawCooldown(uint32_t petId, int index, int x, int y, int width, int height) const {
  const std::string text = CooldownText(petId, index);
  Font* font = g_middleFont;
  if (text.empty() || !font) return;
  // The font is shared with other drawing code, so its colours, outline and alpha are saved here
  // and put back after the text.
  const uint16_t color = font->color, edge = font->edgeColor;
  const uint8_t outline = font->outline;
  const int32_t alpha = font->alpha;
  Font::SetColor(font, 255, 255, 0);
  Font::SetEdgeColor(font, 0, 0, 0);
  font->outline = 1;
  font->alpha = 255;
  const int w = MeasureTextWidth(font, "%s", text.c_str()), h = FontLineHeight(font);
  // Centres the text in the icon: with width 32 and a text 10 wide it starts 11 to the right of x.
  DrawText(font, x + (width - w) / 2, y + (height - h) / 2, width, "%s", text.c_str());
  font->color = color, font->edgeColor = edge, font->outline = outline, font->alpha = alpha;
}

// Updates the bar's entry first and then the pet's own record, as AddPet reads the marks from that
// record when the pet is added again. A pet outside the bar is left untouched in both.
void CwskillMenu::SetAutoSkill(uint32_t petId, uint16_t skillId, uint8_t on) {
  const int row = RowOf(petId);
  if (row < 0) return;
  for (Entry& e : entries_[row])
    if (e.skillId == skillId) {
      e.autoCast = on;
      break;
    }
  SlaveRecord* r = FindSlave(petId);
  if (!r || r->AutoSkillCount() >= kSlaveMaxSkills) return;
  if (on)
    r->AddAutoSkill(skillId);
  else
    r->RemoveAutoSkill(skillId);
}

// Counts the visible skills only, so icon n matches the nth skill the player sees. With skills 10,
// 3021, 12, index 1 gives 12, and -1 gives the hidden 3021. The pointer leads into the row's
// vector, so don't keep it across AddPet or RemovePet.
const CwskillMenu::Entry* CwskillMenu::GetSkillEntry(int row, int n) const {
  if (row < 0 || row > 1) return nullptr;
  int k = 0;
  for (const Entry& e : entries_[row]) {
    if (e.skillId == kHiddenSkill) {
      if (n == -1) return &e;
      continue;
    }
    if (k++ == n) return &e;
  }
  return nullptr;
}

const CwskillMenu::Entry* CwskillMenu::FindSkillEntry(uint32_t petId, int n) const {
  const int row = RowOf(petId);
  return row >= 0 ? GetSkillEntry(row, n) : nullptr;
}

// The payload is the pet id in four bytes and the skill id in two. No cooldown is started here;
// that takes a SetCooldown call.
void CwskillMenu::CastSkill(uint32_t petId, const Entry* entry) {
  if (!entry) return;
  uint8_t p[6];
  PutU32(p, petId);
  PutU16(p + 4, entry->skillId);
  SendSlaveRequest(42, p, sizeof p);
}

void CwskillMenu::ToggleAutoCast(int n) {
  const uint32_t pet = FightingPetId();
  const Entry* e = FindSkillEntry(pet, n);
  if (!e) return;
  uint8_t p[7];
  PutU32(p, pet);
  PutU16(p + 4, e->skillId);
  // Sends the wanted state, not a flip: an entry with any auto-cast position asks for 0, one
  // without asks for 1.
  p[6] = e->autoCast ? 0 : 1;
  SendSlaveRequest(40, p, sizeof p);
}

void CwskillMenu::CastSlot(int n) {
  const uint32_t pet = FightingPetId();
  CastSkill(pet, FindSkillEntry(pet, n));
}

void CwskillMenu::ToggleCollapsed() {
  collapsed_ = collapsed_ ? 0 : 1;
  ShowFrame();
}

void CwskillMenu::OnHide(ComponentEvent* e, void* user) {
  auto* w = static_cast<CwskillMenu*>(user);
  if (!w->form_ || !w->form_->open) return;
  // The press only arms the drag; Update does the moving, and the release ends it.
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) w->dragState_ = 1;
  if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) w->dragState_ = 0;
}

void CwskillMenu::OnHide1(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<CwskillMenu*>(user)->ToggleCollapsed();
}

namespace {
// Maps a callback's component back to its icon number, as all nine icons share the same callbacks
// and user pointer. -1 means it isn't one of them.
int IconNumber(const CwskillMenu* w, const Component* c, Component* const icons[9]) {
  (void)w;
  for (int i = 0; i < 9; ++i)
    if (icons[i] == c) return i;
  return -1;
}
}  // namespace

void CwskillMenu::OnIcon(ComponentEvent* e, void* user) {
  auto* w = static_cast<CwskillMenu*>(user);
  const int n = IconNumber(w, e->component, w->icons_);
  if (n < 0) return;
  // A click while key 13 is held doesn't switch auto-cast, while the right press casts regardless
  // of that key.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && !SlaveKeyHeld(13)) w->ToggleAutoCast(n);
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_DOWN) w->CastSlot(n);
}

void CwskillMenu::DrawIcon(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<CwskillMenu*>(user);
  const int n = IconNumber(w, c, w->icons_);
  const uint32_t pet = FightingPetId();
  const Entry* e = n >= 0 ? w->FindSkillEntry(pet, n) : nullptr;
  if (!e) return;
  // The icon's text in the HUD's text colour with the grey outline; the
  // font is left as the other hooks expect it.
  Font* font = g_middleFont;
  const uint16_t color = font ? font->color : 0, edge = font ? font->edgeColor : 0;
  const uint8_t outline = font ? font->outline : 0;
  if (font) {
    font->color = g_defaultTextColor;
    Font::SetEdgeColor(font, 51, 51, 51);
    font->outline = 1;
  }
  DrawSkillIcon(e->skill, formX + c->x, formY + c->y, alpha, 0, 0, 1, FindSlave(pet), 1);
  if (font) font->color = color, font->edgeColor = edge, font->outline = outline;
  // An auto-cast skill wears the turning ring.
  if (e->autoCast && w->ring_) {
    // Update returning false makes the ring start over, so it keeps turning for as long as the
    // skill is marked.
    if (!w->ring_->Update()) w->ring_->Restart();
    w->ring_->Draw(formX + c->x, formY + c->y, alpha, 0, 1.0f);
  }
}

bool CwskillMenu::IconTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<CwskillMenu*>(user);
  const int n = IconNumber(w, c, w->icons_);
  const Entry* e = n >= 0 ? w->FindSkillEntry(FightingPetId(), n) : nullptr;
  if (!e) return false;
  BuildSkillTooltip(e->skill, rightX, topY, 0, 0, 0, 1, 0);
  return true;
}

void CwskillMenu::DrawLook(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<CwskillMenu*>(user);
  // The last character of the name is the picture's number. With one pet "look1" is row 0; with
  // two, "look2" is row 0 and "look3" row 1, hence the different offsets. A row that isn't
  // occupied draws nothing.
  const int k = c->name && std::strlen(c->name) >= 5 ? c->name[std::strlen(c->name) - 1] - '0' : 0;
  const int row = w->count_ == 1 ? k - 1 : k - 2;
  const SlaveRecord* r = row >= 0 && row < w->count_ ? FindSlave(w->petIds_[row]) : nullptr;
  if (!r) return;
  DrawSlaveFrame(g_lookIcons, "BT_HUMAN_S_MON.spr", static_cast<int>(r->appearance), formX + c->x, formY + c->y, alpha);
}
