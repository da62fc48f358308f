/*
 * Runs two separate windows: the pick-one game and the husbandry window. A start message passes
 * from OnPacket to Start, which clears the previous game, shuffles the keys and lets StartFishing
 * or StartFarm fill plantKey, the table that turns a clicked place back into an item key. A click
 * reaches Pick, which sends one answer and ends the game; a time-out found in DrawTime ends it
 * without an answer. DrawHooks has no window argument and finds the window through s_current.
 * CultivationMenu keeps its own stock count and polls an input box from Update.
 */
#include "client/src/windows/activities/CropMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

CropMenu* CropMenu::s_current = nullptr;

namespace {
constexpr int kFishing = 1;
// Row i belongs to the component "shuipao" with number i + 1, so the order of the rows decides
// which animation plays at which spot.
const struct {
  const char* sprite;
  const char* action;
} kWater[CropMenu::kWaterAnimations] = {
    {"Fish\\SHUIPAO-01.spr", "Fish\\SHUIPAO-01.ACT"},     {"Fish\\SHUIPAO-02.spr", "Fish\\SHUIPAO-02.ACT"},
    {"Fish\\SHUIPAO-02.spr", "Fish\\SHUIPAO-02.ACT"},     {"Fish\\SHUIPAO-01.spr", "Fish\\SHUIPAO-01.ACT"},
    {"Fish\\SHUIMU-01.spr", "Fish\\SHUIMU-01.ACT"},       {"Fish\\HAIDIGUANG-01.spr", "Fish\\HAIDIGUANG-01.ACT"},
    {"Fish\\HAIDIGUANG-01.spr", "Fish\\HAIDIGUANG-01.ACT"},
};

// Appends in file order, and the lookups below take the first match, so the earlier of two equal
// keys wins. A missing file or section leaves the list empty. A key that does not start with a
// number is stored as 0.
void ReadSection(IniFile* ini, const char* section, std::vector<CropMenu::Entry>* out) {
  if (!ini || !IniFile::SelectSectionByName(ini, section)) return;
  for (int i = 0; i < ini->entryCount; ++i) {
    const char* key = IniFile::GetKeyAt(ini, i, nullptr);
    const char* value = IniFile::GetValueAt(ini, i, nullptr);
    if (key && value) out->push_back({static_cast<int32_t>(std::atoi(key)), value});
  }
}

// Gives the 1-based place number, or 0 for anything that is not a plant: "Plant3" gives 3, while
// "Plant9", "Plant0" and a component without a name give 0. Callers subtract 1 to index plantKey.
int PlantNumber(const Component* c) {
  int n = 0;
  return c && c->name && std::sscanf(c->name, "Plant%d", &n) == 1 && n >= 1 && n <= 8 ? n : 0;
}
}  // namespace

CropMenu* CropMenu::Create() {
  auto* w = new CropMenu();
  IniFile* ini = IniFile::Open("data\\CropInstead.Txt");
  ReadSection(ini, "FORM", &w->forms);
  ReadSection(ini, "ITEM", &w->items);
  IniFile::Close(ini);
  s_current = w;
  return w;
}

CropMenu::~CropMenu() {
  EndGame(true);
  // The callbacks on the form carry this object as their user pointer, so they must come off
  // before it is gone.
  if (form) activity::Unhook(form, this);
  for (ActionSprite*& a : water) {
    delete a;
    a = nullptr;
  }
  for (Hook& h : hooks) FreeSprite(h.sprite);
  hooks.clear();
  // A later Create may already have put its own window here; that one must stay current.
  if (s_current == this) s_current = nullptr;
}

// The text belongs to the forms list, so the pointer lasts only as long as that list is unchanged.
// Null means the type is not listed, and Start then begins no game.
const char* CropMenu::FormName(int32_t type) const {
  for (const Entry& e : forms)
    if (e.key == type) return e.text.c_str();
  return nullptr;
}

const char* CropMenu::ItemSprite(int32_t key) const {
  for (const Entry& e : items)
    if (e.key == key) return e.text.c_str();
  return nullptr;
}

// The result tells whether the message was consumed, not whether a game began: every 147 message
// gives true, also with another sub command or an unknown form type.
bool CropMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 147) return false;
  const size_t length = activity::PayloadLength(frame, size);
  if (FrameSub(frame) != 0 || length < 40) return true;  // a short start is consumed and ignored
  const uint8_t* body = FrameBody(frame);
  int32_t k[8];
  // The keys follow the type and the limit, 4 bytes each. The last one is read at offset 36 and
  // ends at 40, which is the length demanded above.
  for (int i = 0; i < 8; ++i) k[i] = static_cast<int32_t>(GetU32(body + 8 + 4 * i));
  Start(static_cast<int32_t>(GetU32(body)), GetU32(body + 4), k);
  return true;
}

void CropMenu::Start(int32_t type, uint32_t limit, const int32_t* received) {
  // Must run before form and formType change, because EndGame clears the old game by those two
  // fields.
  EndGame(false);
  const char* name = FormName(type);
  Form* next = name ? activity::FindForm(name) : nullptr;
  if (!next) return;
  if (form && form != next) activity::Unhook(form, this);
  form = next;
  formType = type;
  if (Component* t = activity::Find(form, "time")) t->SetDrawCallback(DrawTime, this);
  std::memcpy(keys, received, sizeof keys);
  // The first two keys as received are the marked ones. They are noted before the shuffle, after
  // which their positions say nothing.
  marked[0] = keys[0], marked[1] = keys[1];
  // Makes 33 passes, swapping place i % 8 with a random place. Place 0 is visited five times and
  // the others four times; a swap with itself is skipped.
  for (int i = 0; i <= 32; ++i) {
    int j = std::rand() % 8;
    if (i % 8 != j) std::swap(keys[i % 8], keys[j]);
  }
  // A place that gets no item in this game must not keep the key of the last one.
  std::memset(plantKey, 0, sizeof plantKey);
  if (formType == kFishing)
    StartFishing();
  else
    StartFarm();
  answered = false;
  form->Open(false);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Lock();
  // The limit is in milliseconds, like the clock. The sum may wrap past 32 bits; DrawTime allows
  // for that.
  deadline = plat::TimeGetTime() + limit;
}

void CropMenu::AddHook(const std::string& file, int x, int y) {
  Hook h;
  h.sprite = LoadSprite(file.c_str(), false);
  h.x = x, h.y = y, h.file = file;
  hooks.push_back(h);
}

void CropMenu::StartFishing() {
  for (int i = 0; i < kWaterAnimations; ++i) {
    // The animations are made at the first fishing game and reused by later ones; the destructor
    // deletes them.
    if (!water[i]) water[i] = new ActionSprite(kWater[i].sprite, kWater[i].action, "action", 0);
    if (Component* c = activity::Findf(form, "shuipao%d", i + 1)) {
      c->SetDrawCallback(DrawWater, this);
      c->mouseTransparent = 1;
    }
  }
  // The background is needed here already, since the scatter area is measured from its largest
  // frame.
  if (!form->sprite && form->sprName) form->sprite = LoadSprite(form->sprName, false);
  int width = 0, height = 0;
  for (int f = 0; form->sprite && f < form->sprite->frameCount; ++f) {
    int fw = 0, fh = 0;
    GetSpriteFrameSize(form->sprite, f, &fw, &fh);
    if (fw > width) width = fw;
    if (fh > height) height = fh;
  }
  // A small or missing background still scatters over one pixel at least.
  scatterWidth = width - 230 > 1 ? width - 230 : 1;
  scatterHeight = height - 130 > 1 ? height - 130 : 1;
  for (int p = 1; p <= 8; ++p) {
    const int32_t key = keys[p - 1];
    const char* sprite = ItemSprite(key);
    // An item without a picture is left out and its plantKey stays 0.
    if (!sprite) continue;
    char name[16];
    std::snprintf(name, sizeof name, "Plant%d", p);
    Component* c = form->GetComponent(name);
    if (c) {
      // The component lets go of its sprite before the name is replaced; the new picture is loaded
      // below, once both branches have met.
      c->SetSprite(nullptr);
      if (c->SprName) {
        MemFree(c->SprName);
        c->SprName = MemStrDup(sprite);
      }
    } else {
      // Made as a button: the toolkit gives clicks only to controls.
      c = Component::Create(name, kComponentButton, sprite);
      form->AddComponent(c);
    }
    if (c->SprName) c->SetSprite(c->SprName);
    // With a background of 800 by 600 the scatter area is 570 by 470, so x runs from 115 to 684
    // and y from 95 to 564. The offsets keep items off the edges.
    c->x = c->homeX = std::rand() % scatterWidth + 115;
    c->y = c->homeY = std::rand() % scatterHeight + 95;
    c->spriteLeft = c->x, c->spriteTop = c->y;
    plantKey[p - 1] = key;
    // EndGame flags the fishing plants for deletion. One that is still there and reused for this
    // game has to lose that flag, or it would be removed while in play.
    c->deletePending = 0;
    c->SetEventCallback(OnPlant, this);
    if (key == marked[0] || key == marked[1]) {
      char file[32];
      // An odd key gets an odd hook image (1 to 17), an even one an even (2 to 18).
      std::snprintf(file, sizeof file, "Fish\\GOU%d.spr", (std::rand() % 9) * 2 + 2 - static_cast<int>(key & 1));
      // The form's position is added because DrawHooks draws in screen coordinates, without a form
      // offset.
      AddHook(file, form->x + c->x, form->y + c->y);
    }
  }
  // Fills the list up to kHooks with decoys at random spots. If the list was empty and both marked
  // items got a hook, four decoys are added. Decoys use any image from 1 to 18.
  while (hooks.size() < static_cast<size_t>(kHooks)) {
    char file[32];
    std::snprintf(file, sizeof file, "Fish\\GOU%d.spr", std::rand() % 18 + 1);
    int x = std::rand() % scatterWidth + form->x + 115;
    int y = std::rand() % scatterHeight + form->y + 95;
    AddHook(file, x, y);
  }
  activity::Hook(form, "back", OnBack, this);
}

// The farm form has its own plant components at fixed places, so only picture, key and callback
// are set. A place without a component or a known item is skipped.
void CropMenu::StartFarm() {
  for (int p = 1; p <= 8; ++p) {
    const int32_t key = keys[p - 1];
    const char* sprite = ItemSprite(key);
    Component* c = activity::Findf(form, "Plant%d", p);
    if (!sprite || !c) continue;
    // The new name points into the items list, not into the component, so the old copy can be
    // freed first.
    MemFree(c->SprName);
    c->SprName = MemStrDup(sprite);
    c->SetSprite(sprite);
    plantKey[p - 1] = key;
    c->SetEventCallback(OnPlant, this);
  }
}

// Clears the board of the game described by form and formType. The form pointer is kept, so the
// next Start can reuse the form or unhook it. Start passes false because it opens a form itself
// right after.
void CropMenu::EndGame(bool closeForm) {
  if (!form) return;
  for (int p = 1; p <= 8; ++p) {
    Component* c = activity::Findf(form, "Plant%d", p);
    if (!c) continue;
    // Fishing plants are scattered anew each game and may be made by StartFishing, so they are
    // flagged for removal. Farm plants belong to the layout and lose only their picture.
    if (formType == kFishing) {
      c->deletePending = 1;
    } else {
      c->SetSprite(nullptr);
      MemFree(c->SprName);
      c->SprName = nullptr;
    }
  }
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (closeForm) form->Close(true);
}

// Sends the key as the answer, at most once per start: answered blocks further clicks until Start
// clears it. Key 0 is what the "back" button sends, meaning no item was picked.
void CropMenu::Pick(int32_t key) {
  if (answered) return;
  uint8_t body[4];
  PutU32(body, static_cast<uint32_t>(key));
  activity::Send(147, 1, body, sizeof body);
  answered = true;
  EndGame(true);
}

void CropMenu::OnPlant(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* w = static_cast<CropMenu*>(user);
  if (int p = PlantNumber(e->component)) w->Pick(w->plantKey[p - 1]);
}

void CropMenu::OnBack(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<CropMenu*>(user)->Pick(0);
}

// An animation whose Update returns false has run out and is restarted, so the water loops. The
// result is false before the first game and once the form is closed.
bool CropMenu::Update() {
  for (ActionSprite* a : water)
    if (a && !a->Update()) a->Restart();
  return form && form->open;
}

// This draw callback is also the game's timer: the time-out is noticed only when the "time"
// component is drawn.
void CropMenu::DrawTime(Component* c, int, int, int, void* user) {
  auto* w = static_cast<CropMenu*>(user);
  // The unsigned difference read as signed stays right when the clock wraps: with a deadline of
  // 0x100 and a clock of 0xFFFFFF00, 512 ms are left.
  const int32_t left = static_cast<int32_t>(w->deadline - plat::TimeGetTime());
  if (left < 0) {
    w->EndGame(true);
    return;
  }
  // Whole seconds, rounded down: 1999 ms shows 1, and 0 stands for the last second before the game
  // ends.
  c->SetCaptionF(1, "%d", left / 1000);
}

void CropMenu::DrawWater(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<CropMenu*>(user);
  int n = 0;
  // The number in the name selects the animation: "shuipao3" draws water[2]. Names outside 1 to
  // kWaterAnimations draw nothing.
  if (!c->name || std::sscanf(c->name, "shuipao%d", &n) != 1 || n < 1 || n > kWaterAnimations) return;
  if (ActionSprite* a = w->water[n - 1]) a->Draw(formX + c->x, formY + c->y, 256, 0, 1.0f);
}

void CropMenu::DrawHooks() {
  CropMenu* w = s_current;
  if (!w) return;
  for (const Hook& h : w->hooks)
    if (h.sprite) DrawSpriteFrame(h.sprite, 0, h.x, h.y, 256, 0);
}

// ---------------------------------------------------------------- husbandry


CultivationMenu* CultivationMenu::Create(uint16_t meatCount, const uint8_t stats[5]) {
  auto* w = new CultivationMenu();
  w->meat = meatCount;
  w->form = activity::FindForm("skillquanyang");
  if (!w->form) return w;
  activity::Hook(w->form, "close", OnButton, w);
  activity::Hook(w->form, "meat", OnButton, w);
  // The labels show the bytes in another order than they are sent: "t1" gets stats[1], "t2"
  // stats[0], "t3" stats[4], "t4" stats[3] and "t5" stats[2].
  const int order[5] = {1, 0, 4, 3, 2};
  for (int i = 0; i < 5; ++i)
    if (Component* c = activity::Findf(w->form, "t%d", i + 1)) c->SetCaptionF(1, "%d", stats[order[i]]);
  if (Component* c = activity::Find(w->form, "meat")) c->SetDrawCallback(DrawMeat, w);
  w->ShowMeat();
  return w;
}

void CultivationMenu::Destroy(CultivationMenu* w) {
  if (!w) return;
  InputDialog::Destroy(w->box);
  activity::Unhook(w->form, w);
  delete w;
}

void CultivationMenu::Toggle() {
  if (!form) return;
  if (form->open)
    form->Close(false);
  else
    form->Open(false);
}

void CultivationMenu::ShowMeat() {
  if (Component* c = activity::Find(form, "meat")) c->SetCaptionF(3, "%d", meat);
}

// A result of -1 means the player has not answered yet, so the box is polled again on the next
// call.
void CultivationMenu::Update() {
  if (!box || box->result == -1) return;
  if (box->result != 1) {  // the input box answers 1 for OK
    InputDialog::Destroy(box);
    box = nullptr;
    return;
  }
  Answer(box->result, box->GetText());
}

void CultivationMenu::Answer(int, const char* text) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  // The 64-bit signed value keeps a negative entry recognisable. With 30 in stock, "31" and "-5"
  // are refused and "30" leaves 0. Text without a number counts as 0 and is accepted.
  const long long amount = text ? std::atoll(text) : 0;
  if (amount > meat || amount < 0) {
    ChatSystem::ShowSystemMessage("请检查提取数量!", 5, 0);
    box->result = -1;  // the box stays for another amount
    return;
  }
  // The stock shown drops at once, without waiting for a reply. The check above keeps the
  // subtraction from going below zero.
  meat = static_cast<uint16_t>(meat - amount);
  ShowMeat();
  InputDialog::Destroy(box);
  box = nullptr;
  // The amount sits in bytes 5 and 6 and the character id in bytes 8 to 11; bytes 0 to 4 stay
  // zero.
  uint8_t body[12] = {};
  PutU16(body + 5, static_cast<uint16_t>(amount));
  body[7] = 2;
  PutU32(body + 8, g_character ? g_character->id : 0);
  activity::Send(73, 33, body, sizeof body);
}

void CultivationMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<CultivationMenu*>(user);
  if (!std::strcmp(e->component->name, "close")) {
    w->Toggle();
  } else if (!std::strcmp(e->component->name, "meat")) {
    // Any earlier box is removed first, so there is one at most and Update knows which to poll.
    InputDialog::Destroy(w->box);
    w->box = InputDialog::Create("请输入要取出的肉块数量", "", 2);
  }
}

void CultivationMenu::DrawMeat(Component* c, int formX, int formY, int, void*) {
  if (g_itemTemplates) g_itemTemplates->DrawIcon(50001, formX + c->x, formY + c->y, 256, c->width, c->height, false, false, false);
}
