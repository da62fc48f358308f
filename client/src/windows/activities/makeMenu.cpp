/*
 * Lists the recipes of a group, lets the player choose one and makes it once or in a batch.
 * StartMake checks vigor and materials and starts a timer, Update sends the request when it runs
 * out, and the server's answer in OnPacket starts the next make of a batch or reports the total.
 * The chosen recipe, its group number and the bound flag are read only when the request goes out,
 * so tab and row changes are refused while busy. Drawing and tips look up the recipe through the
 * scroll position and read the bag afresh.
 */
#include "client/src/windows/activities/makeMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/MakeItemBase.h"
#include "client/src/data/skillList.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/InformationMenu.h"
#include "client/src/windows/hud/MainMenu.h"
#include "platform/sys/clock.h"

namespace {

constexpr uint8_t kMakeMain = 80;
// A chain of life skills longer than this is taken as a loop in the table.
constexpr int kLongestChain = 64;

// The number is handed to OnCategory as its user pointer and goes on to the request for another
// make window.
const struct {
  const char* name;
  int category;
} kCategories[] = {{"baoshi2", 1}, {"cailiao2", 2}, {"zhizuo2", 3}, {"fabao2", 4}, {"taozhuang2", 5}};
// The category button a group type hides.
const char* const kHiddenByType[] = {"cailiao2", "zhizuo2", "baoshi2", "fabao2", "taozhuang2"};

const ItemTemplate* MakeTemplate(uint16_t id) { return FindItemTemplate(id); }
// For products of these two types the check box is shown and the bound flag may be sent. For other
// products StartMake clears the flag.
bool RefusesBound(const ItemTemplate* t) { return t && (t->Type == 11 || t->Type == 13); }

// With withBound false, bound pieces are left out of the count. Without a character or a bag the
// count is 0.
int InBag(uint16_t id, bool withBound) {
  ItemList* bag = g_character ? g_character->bag : nullptr;
  return bag ? bag->CountByTemplate(id, withBound) : 0;
}

// Id 0 counts as not learned, so the end of a skill chain, whose next id is 0, needs no test of
// its own.
bool Learned(uint32_t id) {
  return id && g_character && FindLearnedSkill(g_character->learnedSkills, static_cast<uint16_t>(id));
}

// A colour outside 0 to 9 falls back to entry 0, white.
void LabelColour(int colour, int* r, int* g, int* b) {
  static const int kColours[10][3] = {{255, 255, 255}, {255, 126, 0},   {0, 255, 95},    {0, 208, 255},
                                      {255, 0, 160},   {128, 128, 120}, {255, 255, 255}, {255, 255, 255},
                                      {255, 0, 0},     {0, 255, 255}};
  const int* c = colour >= 0 && colour < 10 ? kColours[colour] : kColours[0];
  *r = c[0], *g = c[1], *b = c[2];
}

// The rows' and slots' texts: the small font outlined in dark grey.
void DrawSmall(int x, int y, const char* text, int r, int g, int b) {
  UiTextStyle style;
  style.colour = MakeColor(r, g, b);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x, y, 0, text, style, kUiFontSmall);
}

void MakeCaption(Form* f, const char* name, const char* text) { activity::Caption(f, name, text); }

// Empty places in the list are skipped, so a null component gives -1 and does not match a missing
// one.
int IndexOf(Component* const* list, int n, const Component* c) {
  for (int i = 0; i < n; ++i)
    if (list[i] && list[i] == c) return i;
  return -1;
}

}  // namespace

// Returns null if the base group has no recipes entry, and a window without a form if "compound2"
// is not found. Tabs address the groups that follow the base group by number: base 3 with tab 2 is
// "compose5".
MakeMenu* MakeMenu::Create(int baseGroup, int lifeSkillId) {
  char name[32];
  std::snprintf(name, sizeof name, "compose%d", baseGroup);
  const RecipeGroup* g = MakeItemBase::Find(name);
  if (!g) return nullptr;
  auto* w = new MakeMenu();
  w->baseGroup = baseGroup;
  w->lifeSkill = static_cast<uint16_t>(lifeSkillId);
  w->marker = LoadSprite("mb_hcxz.spr", false);
  Form* f = w->form = activity::FindForm("compound2");
  if (!f) return w;
  w->bar = CreateProgressBar(f, "timebar", MakeColor(255, 255, 0), false);
  if (w->bar) {
    w->bar->text = 0;
    // The bar follows these two fields through their addresses, so StartMake and Update move it by
    // writing them, and it must be freed no later than the window.
    w->bar->Bind(&w->duration, &w->elapsed);
    w->bar->SetVisible(false);
  }
  w->scroll = CreateScrollBar(f, "up", "down", "bar", "area", true, 0, g->recipes ? g->recipes->count : 0);
  if (w->scroll) w->scroll->SetPos(0);
  for (int i = 0; i < kRows; ++i)
    if (Component* c = w->rows[i] = activity::Findf(f, "p%d", i + 1)) {
      c->SetEventCallback(OnRow, w);
      c->SetDrawCallback(DrawRow, w);
      c->SetTipCallback(Tip, w);
    }
  for (int i = 0; i < kSlots; ++i) {
    if (Component* c = w->materials[i] = activity::Findf(f, "c%d", i + 1)) {
      c->SetDrawCallback(DrawMaterial, w);
      c->SetTipCallback(Tip, w);
    }
    if (Component* c = w->products[i] = activity::Findf(f, "d%d", i + 1)) {
      c->SetDrawCallback(DrawProduct, w);
      c->SetTipCallback(Tip, w);
    }
  }
  w->pageText = activity::Find(f, "page");
  w->left = activity::Find(f, "left");
  w->right = activity::Find(f, "right");
  // These buttons share one handler, which tells them apart by component name.
  for (const char* b : {"left", "right", "button", "allbutton", "stopbutton", "close", "guize2"})
    activity::Hook(f, b, OnButton, w);
  Component* normal[kTabs] = {};
  Component* chosen[kTabs] = {};
  for (int t = 0; t < kTabs; ++t) {
    normal[t] = activity::Findf(f, "tab%db", t + 1);
    chosen[t] = activity::Findf(f, "tab%da", t + 1);
  }
  w->tabs = new PageGroup(kTabs, normal, chosen);
  w->tabs->SetCallback(OnTab, w);
  activity::Show(f, "allbutton", true);
  activity::Show(f, "stopbutton", false);
  if ((w->checkComponent = activity::Find(f, "gouxuan"))) {
    w->check = new CheckButton(w->checkComponent);
    // Starts ticked, so bound pieces stay out of such makes until the player clears the box.
    w->check->checked = 1;
    w->checkComponent->SetVisible(true);
  }
  // Comes after the scroll bar, tabs and check box are made, because it sets the scroll range and
  // the box for the first recipe.
  w->ChangeTab(0);
  f->SetUpdateCallback(OnFormUpdate, w);
  f->Open(false);
  // The user pointer here is a category number and not the window, so the destructor has to clear
  // these callbacks by name.
  for (const auto& cat : kCategories)
    if (Component* c = activity::Find(f, cat.name)) c->SetEventCallback(OnCategory, reinterpret_cast<void*>(static_cast<intptr_t>(cat.category)));
  activity::Show(f, "guize2", true);
  activity::Show(f, "hechengguize", false);
  // The kind is the index into kHiddenByType: kind 2 hides "baoshi2" and shows the other four. The
  // tabs appear for kind 1; a kind above 4 leaves buttons and tabs as they are.
  const int type = g->kind;
  if (type <= 4) {
    for (const auto& cat : kCategories) activity::Show(f, cat.name, std::strcmp(cat.name, kHiddenByType[type]) != 0);
    w->ShowTabs(type == 1);
  }
  w->SetPage(0);
  return w;
}

// The form is not owned and stays behind, so its hooks are removed before the tabs, bars and check
// box they point to are deleted.
MakeMenu::~MakeMenu() {
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  if (form) {
    for (const auto& cat : kCategories)
      if (Component* c = activity::Find(form, cat.name)) c->SetEventCallback(nullptr, nullptr);
    ReleaseFormHooks(form, tabs);
    ReleaseFormHooks(form, check);
    // Cleared only if it still belongs to this window, so a callback set since by another user
    // survives.
    if (form->updateUser == this) form->SetUpdateCallback(nullptr, nullptr);
    activity::Unhook(form, this);
  }
  delete tabs;
  if (scroll) scroll->Free();
  if (bar) bar->Free();
  delete check;
  FreeSprite(marker);
}

// ---------------------------------------------------------------- state

bool MakeMenu::Ticked() const { return check && checkComponent && checkComponent->visible && check->checked; }

// Rounds up to pages of nine: 9 recipes give 17 / 9 = 1 page, 10 give 18 / 9 = 2.
int MakeMenu::PageCount() const {
  const int n = group && group->recipes ? group->recipes->count : 0;
  // A group without recipes still has its one (empty) page.
  return std::max(1, (n + 8) / 9);
}

// Tells how many times the bag's materials cover the recipe; the scarcest one decides. Needing 2
// and 3 with 7 and 6 in the bag gives 3 and 2, so the result is 2.
int MakeMenu::MakesAllowed(const Recipe* r) const {
  if (!r) return 0;
  // Bound pieces are left out only if the product is of a RefusesBound type and the box is ticked.
  const bool withBound = !(RefusesBound(MakeTemplate(r->productId)) && Ticked());
  int most = 999;
  bool any = false;
  for (const RecipeMaterial* m : r->materials) {
    if (!m || !m->count) continue;
    const int n = InBag(m->itemId, withBound) / m->count;
    // The first counted material replaces 999, which is therefore the answer for a recipe without
    // materials and not an upper limit.
    most = any ? std::min(most, n) : n;
    any = true;
  }
  return most;
}

// Hiding the box also switches its effect off, because Ticked requires it to be visible.
void MakeMenu::SetCheckFor(const Recipe* r) {
  if (!checkComponent) return;
  const bool shown = r && RefusesBound(MakeTemplate(r->productId));
  checkComponent->SetVisible(shown);
  checkComponent->SetCaption(shown ? "  不使用绑定物品进行合成" : "", checkComponent->alignment);
}

void MakeMenu::ShowTabs(bool shown) {
  if (!tabs) return;
  // The current tab shows its selected image, the others their buttons.
  for (int t = 0; t < kTabs; ++t) {
    if (Component* c = tabs->normalTabs[t]) c->SetVisible(shown && t != tabs->current);
    if (Component* c = tabs->selectedTabs[t]) c->SetVisible(shown && t == tabs->current);
  }
}

void MakeMenu::ShowBatchButtons(bool running) {
  activity::Show(form, "allbutton", !running);
  activity::Show(form, "stopbutton", running);
}

// Ends a batch as well, since its running total belongs to the recipe chosen before.
void MakeMenu::SelectRecipe(const Recipe* r) {
  selected = r;
  SetCheckFor(r);
  batch = false;
  batchTotal = 0;
  ShowBatchButtons(false);
}

// Refused while busy because SendMake still needs the old group number and recipe. A tab whose
// group does not exist is remembered as current, but the list keeps showing the previous group.
void MakeMenu::ChangeTab(int t) {
  if (busy) return;
  char name[32];
  std::snprintf(name, sizeof name, "compose%d", baseGroup + t);
  const RecipeGroup* g = MakeItemBase::Find(name);
  tab = t;
  // The group pointer, not the number, tells a change: base group 0 is a group too.
  if (!g || g == group) return;
  group = g;
  groupNumber = baseGroup + t;
  const int n = g->recipes ? g->recipes->count : 0;
  if (scroll) {
    scroll->SetMax(n - 8);
    scroll->SetPos(0);
  }
  selected = nullptr;
  if (n > 0) {
    // The first recipe is chosen at once, so the material and product slots are filled without a
    // click.
    selected = MakeItemBase::GetRecipe(g, 0);
    SetCheckFor(selected);
  }
  SetPage(0);
}

// Brings the page into range and hides the arrow that leads nowhere. With 3 pages, asking for page
// index 5 gives 2 and hides the right arrow; with a single page both are hidden.
void MakeMenu::SetPage(int p) {
  const int count = PageCount();
  if (left) left->SetVisible(true);
  if (right) right->SetVisible(true);
  if (p < 1) {
    p = 0;
    if (left) left->SetVisible(false);
  }
  // PageCount is at least 1, so the page cannot become negative here.
  if (p >= count - 1) {
    p = count - 1;
    if (right) right->SetVisible(false);
  }
  page = p;
  const int n = group && group->recipes ? group->recipes->count : 0;
  if (scroll) {
    scroll->SetMax(n - 8);
    // The rows follow the page: its first recipe on the top row.
    scroll->SetPos(page * kRows);
  }
  if (pageText) pageText->SetCaptionF(pageText->alignment, "%d/%d", page + 1, count);
}

// The row's place plus the scroll position is the recipe index: the third row at position 9 shows
// recipe 11. A component that is not a row gives null, which TemplateUnder relies on.
const Recipe* MakeMenu::RowRecipe(const Component* c) const {
  const int row = IndexOf(rows, kRows, c);
  if (row < 0 || !group) return nullptr;
  return MakeItemBase::GetRecipe(group, row + (scroll ? scroll->position : 0));
}

// ---------------------------------------------------------------- making

bool MakeMenu::StartMake() {
  // While busy a second start is refused, so one timer runs at a time.
  if (busy || !selected) return false;
  const int32_t vigor = AttributeSheet::Value(AttributeSheet::kVigor);
  if (selected->vigor > vigor) {
    ChatSystem::ShowSystemMessage("活力不足", 5, 0);
    return false;
  }
  // Worked out anew for each make, with 99 as the upper limit, so a batch follows what the bag
  // really holds.
  allowance = 99;
  bool boundNeeded = false;
  for (const RecipeMaterial* m : selected->materials) {
    if (!m || !m->count) continue;
    const int all = InBag(m->itemId, true);
    if (all < m->count) {
      ChatSystem::ShowSystemMessage("材料不足", 5, 0);
      return false;
    }
    // Set when the unbound pieces alone do not cover one make of this material.
    if (InBag(m->itemId, false) < m->count) boundNeeded = true;
    allowance = std::min(allowance, static_cast<int32_t>(all / m->count));
  }
  usesBound = boundNeeded ? 1 : 0;
  const ItemTemplate* product = MakeTemplate(selected->productId);
  // Other products go ahead with the flag at 0. For the two special types, needing bound pieces
  // while the box forbids them stops the make with the same message as missing materials.
  if (!RefusesBound(product)) {
    usesBound = 0;
  } else if (usesBound && Ticked()) {
    ChatSystem::ShowSystemMessage("材料不足", 5, 0);
    return false;
  }
  const int level = product ? product->NeedLvl : 0;
  // Milliseconds, growing with the square of the product's level: level 0 takes 1000, level 60
  // takes 1800 + 1000 = 2800.
  duration = static_cast<uint32_t>(level * level * 0.5 + 1000);
  elapsed = 0;
  if (bar) bar->SetVisible(true);
  busy = true;
  // What remains is the number of makes possible after this one; OnPacket continues a batch while
  // it is at least 1.
  --allowance;
  started = plat::TimeGetTime();
  return true;
}

// Called when the timer ends. The body is five bytes: group number, product id and the bound flag.
// Nothing is sent if no recipe is chosen.
void MakeMenu::SendMake() {
  if (!selected) return;
  uint8_t body[5] = {};
  PutU16(body, static_cast<uint16_t>(groupNumber));
  PutU16(body + 2, selected->productId);
  body[4] = usesBound;
  activity::Send(kMakeMain, 2, body, sizeof body);
}

// Runs on each Update and finds the highest learned level of the life skill, which decides the
// tabs that can be used.
void MakeMenu::UpdateLifeSkill() {
  // Compares with the next level noted in an earlier call. That note moves on below, so one
  // advance is announced once.
  if (Learned(nextLifeSkill)) {
    ChatSystem::ShowSystemMessage("恭喜! 你的生活技能水平提高了", 4, 0);
    lifeSkill = nextLifeSkill;
  }
  const SkillRecord* record = FindSkill(g_skillTable, lifeSkill);
  // Climbs from level to level while the next one is learned. If the starting skill itself is not
  // learned, the record stays at it.
  for (int i = 0; record && Learned(record->id) && i < kLongestChain; ++i) {
    const SkillRecord* next = record->nextLevelSkill ? FindSkill(g_skillTable, static_cast<uint16_t>(record->nextLevelSkill)) : nullptr;
    if (!next || !Learned(next->id)) break;
    record = next;
  }
  if (!record) return;
  lifeSkill = static_cast<uint16_t>(record->id);
  nextLifeSkill = static_cast<uint16_t>(record->nextLevelSkill);
  if (!tabs) return;
  // A tab opens once the skill level reaches its index: level 2 enables tabs 0 to 2. The first is
  // enabled at every level.
  for (int t = 0; t < kTabs; ++t)
    if (Component* c = tabs->normalTabs[t]) c->SetEnable(t == 0 || record->level >= t);
}

// Returns whether the form is still open, so the caller can tell when the window has been closed.
bool MakeMenu::Update() {
  UpdateLifeSkill();
  char text[16];
  if (selected)
    std::snprintf(text, sizeof text, "%d", selected->vigor);
  else
    text[0] = 0;
  MakeCaption(form, "sxhl", text);
  std::snprintf(text, sizeof text, "%d", AttributeSheet::Value(AttributeSheet::kVigor));
  MakeCaption(form, "xyhl", text);
  if (busy) {
    elapsed = plat::TimeGetTime() - started;
    if (elapsed >= duration) {
      // Busy ends before the request goes out, because OnPacket starts the next make of a batch
      // only when not busy. Setting elapsed to the duration leaves the bar exactly full.
      busy = false;
      elapsed = duration;
      SendMake();
    }
  }
  return form && form->open;
}

// Takes 80/1, the result of a make. A message of this kind that is too short or names an unknown
// product still counts as handled.
bool MakeMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != kMakeMain || FrameSub(frame) != 1) return false;
  const uint8_t* body = FrameBody(frame);
  const size_t length = activity::PayloadLength(frame, size);
  if (length < 3) return true;
  const ItemTemplate* product = MakeTemplate(GetU16(body));
  if (!product) return true;
  // A failure (255, or the count of missing materials and their ids) changes nothing here.
  if (body[2] != 0) return true;
  bool next = false;
  // StartMake checks vigor and materials again, so a batch also ends here when one of them has run
  // out, after its own message.
  if (!busy && batch && allowance >= 1) next = StartMake();
  // Added after the next make has been started and before the report, so the last product is in
  // the total: three makes of 2 pieces report 6.
  if (selected) batchTotal += selected->productCount;
  if (!next) {
    batch = false;
    ShowBatchButtons(false);
    char text[160];
    std::snprintf(text, sizeof text, "合成成功,得到:  %s × %d", product->Name ? product->Name : "", batchTotal);
    MainMenu::ShowSystemTip(text);
    batchTotal = 0;
  }
  return true;
}

// ---------------------------------------------------------------- hooks

void MakeMenu::OnTab(int t, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  if (w->busy) {
    // While a make counts down the tabs stay where they were.
    if (w->tabs && t != w->tab) w->tabs->Select(w->tab, false);
    return;
  }
  w->ChangeTab(t);
}

// The scroll bar needs the mouse position from the form's update to follow a drag.
void MakeMenu::OnFormUpdate(Form*, int mouseX, int mouseY, void* user, InputEvent*) {
  auto* w = static_cast<MakeMenu*>(user);
  if (w->scroll) w->scroll->Update(mouseX, mouseY);
}

void MakeMenu::OnRow(ComponentEvent* e, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  const Recipe* r = w->RowRecipe(e->component);
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) {
    // A click on the row already chosen is ignored, as SelectRecipe would needlessly clear the
    // batch state.
    if (!w->busy && r && r != w->selected) w->SelectRecipe(r);
  } else if (w->scroll && (e->type == COMPONENT_EVENT_TYPE_WHEEL_UP || e->type == COMPONENT_EVENT_TYPE_WHEEL_DOWN)) {
    w->scroll->SetPos(w->scroll->position + (e->type == COMPONENT_EVENT_TYPE_WHEEL_UP ? -1 : 1));
  }
}

void MakeMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  // The name is compared with strcmp below, so a component without one has to be turned away
  // first.
  if (!e->component || !e->component->name) return;
  const char* n = e->component->name;
  const bool click = e->type == COMPONENT_EVENT_TYPE_CLICK;
  const bool release = e->type == COMPONENT_EVENT_TYPE_LEFT_UP;
  if (click && (!std::strcmp(n, "left") || !std::strcmp(n, "right"))) {
    hud::PlaySound(hud::kClickSound);
    // Turning the page drops the choice, so the material and product slots stay empty until a row
    // is clicked.
    w->selected = nullptr;
    w->SetPage(w->page + (!std::strcmp(n, "left") ? -1 : 1));
  } else if (release && !std::strcmp(n, "button")) {
    w->batch = false;
    w->batchTotal = 0;
    w->StartMake();
  } else if (release && !std::strcmp(n, "allbutton")) {
    // Batch mode is entered only if the first make has started; otherwise the buttons keep their
    // state.
    if (w->StartMake()) {
      w->batch = true;
      w->batchTotal = 0;
      w->ShowBatchButtons(true);
    }
  } else if (release && !std::strcmp(n, "stopbutton")) {
    // A make already counting down is not cancelled: its request still goes out and its answer
    // reports that one make, as the total restarts at 0.
    w->batch = false;
    w->batchTotal = 0;
    w->ShowBatchButtons(false);
  } else if (click && !std::strcmp(n, "close")) {
    // Tells the server and closes the form at once without waiting for an answer; the next Update
    // then returns false.
    activity::Send(kMakeMain, 4, nullptr, 0);
    if (w->form) w->form->Close(true);
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  } else if (click && !std::strcmp(n, "guize2")) {
    // Shows the rules in place of their button, brings back all five category buttons and hides
    // the tabs and the check box.
    activity::Show(w->form, "guize2", false);
    activity::Show(w->form, "hechengguize", true);
    for (const auto& cat : kCategories) activity::Show(w->form, cat.name, true);
    w->ShowTabs(false);
    if (w->checkComponent) w->checkComponent->SetVisible(false);
  }
}

void MakeMenu::OnCategory(ComponentEvent* e, void* user) {
  // The user pointer carries the category number set in Create, so it must not be treated as a
  // window.
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) MainMenu::RequestMakeWindow(static_cast<int>(reinterpret_cast<intptr_t>(user)));
}

// Draws the product's name in its quality colour, followed by the number of makes the bag allows.
void MakeMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  if (!w->form || !w->form->open || !w->group || !w->group->recipes || w->group->recipes->count == 0) return;
  const Recipe* r = w->RowRecipe(c);
  if (!r) return;
  const int x = formX + c->x, y = formY + c->y;
  if (r == w->selected && w->marker) DrawSpriteFrame(w->marker, 0, x - 6, y - 2, 256, 0);
  const ItemTemplate* t = MakeTemplate(r->productId);
  int red, green, blue;
  LabelColour(t ? t->ItemColor : 0, &red, &green, &blue);
  const int allowed = w->MakesAllowed(r);
  char text[160];
  // The \x01(r,g,b) sequences change the colour inside the text. The number is green from 1
  // upwards and red at 0.
  std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s\x01(%s)(%d)", red, green, blue, t && t->Name ? t->Name : "",
                allowed >= 1 ? "0,255,0" : "255,0,0", allowed);
  DrawSmall(x, y, text, 255, 255, 255);
}

void MakeMenu::DrawMaterial(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  const int i = IndexOf(w->materials, kSlots, c);
  // A recipe has six material places, so further slots stay empty.
  if (i < 0 || i >= 6 || !w->selected) return;
  const RecipeMaterial* m = w->selected->materials[i];
  if (!m) return;
  const int x = formX + c->x, y = formY + c->y;
  if (g_itemTemplates) g_itemTemplates->DrawIcon(m->itemId, x, y, 256, 32, 32, false, false, false);
  // The type tested here is the material's own, and the box matters only for base group 0.
  // Otherwise bound pieces are counted in the "have" number.
  const bool withBound = !(RefusesBound(MakeTemplate(m->itemId)) && w->baseGroup == 0 && w->Ticked());
  const int have = InBag(m->itemId, withBound);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", have, m->count);
  if (have < m->count)
    DrawSmall(x + 2, y + 20, text, 255, 0, 0);
  else
    DrawSmall(x + 2, y + 20, text, 0, 255, 0);
}

// Slot 0 shows the product itself, and slots 1 to 5 show by-products 0 to 4 with their chance in
// percent. A count of 1 is not written.
void MakeMenu::DrawProduct(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  const int i = IndexOf(w->products, kSlots, c);
  const Recipe* r = w->selected;
  if (i < 0 || i >= 6 || !r) return;
  const int x = formX + c->x, y = formY + c->y;
  char text[16];
  uint16_t id = r->productId;
  int count = r->productCount;
  if (i > 0) {
    const RecipeByProduct* b = r->byProducts[i - 1];
    if (!b) return;
    id = b->itemId;
    count = b->count;
  }
  if (g_itemTemplates) g_itemTemplates->DrawIcon(id, x, y, 256, 32, 32, false, false, false);
  if (count > 1) {
    std::snprintf(text, sizeof text, "%d", count);
    DrawSmall(x + 2, y + 2, text, 255, 255, 255);
  }
  if (i > 0) {
    std::snprintf(text, sizeof text, "%d%%", r->byProducts[i - 1]->percent);
    DrawSmall(x + 12, y + 20, text, 0, 255, 0);
  }
}

// Finds the item id shown by a component, 0 if there is none. Rows come first because they have an
// item even when no recipe is chosen; the other slots depend on the choice.
uint16_t MakeMenu::TemplateUnder(const Component* c) const {
  if (const Recipe* r = RowRecipe(c)) return r->productId;
  if (!selected) return 0;
  const int m = IndexOf(materials, kSlots, c);
  if (m >= 0 && m < 6 && selected->materials[m]) return selected->materials[m]->itemId;
  const int p = IndexOf(products, kSlots, c);
  if (p == 0) return selected->productId;
  if (p > 0 && p < 6 && selected->byProducts[p - 1]) return selected->byProducts[p - 1]->itemId;
  return 0;
}

bool MakeMenu::Tip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<MakeMenu*>(user);
  const uint16_t id = w->TemplateUnder(c);
  // Returning false means no tip, for an empty slot as well as for an id without a template.
  if (!id || !g_itemTemplates || !MakeTemplate(id)) return false;
  g_itemTemplates->DrawTip(id, rightX, topY, 0, 0, 0, nullptr);
  return true;
}
