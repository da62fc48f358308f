/*
 * Runs the item mall: its catalogue, the window that pages through it, the purchase dialogs and a
 * rotating advertisement. Toggle asks the server with the stamp of the cached catalogue; the
 * answer, handled in OnPacket, either shows the window at once or clears the goods, which are then
 * filled record by record, written to the cache and shown. The goods vector holds the whole
 * catalogue, and view holds the indices of the chosen category, from which cells are resolved by
 * page. A purchase moves through state: 0 idle, 2 asking for the count, 3 asking for confirmation,
 * with Update polling the open box.
 */
#include "client/src/windows/npc/ShangchengMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/FileSystem.h"
#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/checksum.h"
#include "client/src/core/helpers.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/windows/hud/AvatarView.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/npc/BuyCountDialog.h"
#include "client/src/windows/npc/NpcWindows.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"

// The position is the category number and the name is the section in the cache file. Entries 0 to
// 9 belong to gold ingots, 10 to 19, ending in Y, to the silver ones in the same order;
// SelectCurrency and SelectTab rely on that distance of 10. Reordering or renaming makes existing
// cache files load wrongly.
const char* const ShangchengMenu::kSections[kCategories] = {
    "丹药",  "冲装",  "坐骑",  "宠物",  "空间",  "便捷",  "辅助",  "符袋",  "福利",  "衍生区",
    "丹药Y", "冲装Y", "坐骑Y", "宠物Y", "空间Y", "便捷Y", "辅助Y", "符袋Y", "福利Y", "衍生区Y"};
// The currency (0 or 1) and the tab (1 to 9) to be opened by the next Show; -1 means no wish. Show
// resets each one after using it.
int ShangchengMenu::selection1 = -1;
int ShangchengMenu::selection2 = -1;

namespace {
const char kCacheFile[] = "Config\\MallItem.txt";
ShangchengMenu* g_mall = nullptr;

Component* ShangchengPart(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
void ShangchengShowPart(Form* f, const char* name, bool visible) {
  if (Component* c = ShangchengPart(f, name)) c->SetVisible(visible);
}
std::string ShangchengThousands(uint32_t value) {
  char out[32];
  FormatThousands(static_cast<int>(value), out);
  return out;
}
void DrawMallText(int x, int y, const char* text) {
  UiTextStyle style;
  style.colour = MakeColor(255, 255, 255);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x, y, 0, text, style, kUiFontDefault);
}
bool BagHolds(uint32_t templateId) {
  ItemList* bag = g_character ? g_character->bag : nullptr;
  return bag && bag->FindByTemplate(templateId) != nullptr;
}
// How many of this item the character has already bought, as counted by the character's mall
// counters; 0 without a counter or a character.
int Bought(uint32_t itemId) {
  if (!g_character) return 0;
  for (const MallCounter& c : g_character->mallCounters)
    if (static_cast<uint32_t>(c.id) == itemId) return c.value;
  return 0;
}
}  // namespace

// ---- the catalogue and its cache

ShangchengMenu* ShangchengMenu::Instance() { return g_mall; }

// The pointer leads into the goods vector and is invalid as soon as goods are added or cleared.
const MallGoods* ShangchengMenu::FindGoods(uint32_t itemId) {
  if (!g_mall) return nullptr;
  for (const MallGoods& g : g_mall->goods)
    if (g.itemId == itemId) return &g;
  return nullptr;
}

std::string ShangchengMenu::CacheText() const {
  // A profile writer keeps each key where it first wrote it: per section
  // "GoldType", "Count", then the five keys of each entry; the sections in
  // the order in which their categories first occur.
  std::vector<int> order;
  std::vector<int> counts(kCategories, 0);
  std::vector<uint8_t> goldTypes(kCategories, 0);
  std::vector<std::string> bodies(kCategories);
  char line[128];
  for (const MallGoods& g : goods) {
    // Categories without a section name cannot be written and are left out of the cache.
    if (g.category >= kCategories) continue;
    int k = g.category;
    if (counts[k] == 0) order.push_back(k);
    // Entries are numbered from 1 within their section, and the final number becomes "Count",
    // which is how many the loader reads back.
    int n = ++counts[k];
    // The currency is stored once per section, so the last entry of a category sets it for all of
    // them.
    goldTypes[k] = g.goldType;
    std::snprintf(line, sizeof line, "ItemID%d=%u\r\nPrice%d=%u\r\nCanSell%d=%d\r\nCanGive%d=%d\r\nLimitCnt%d=%u\r\n", n,
                  g.itemId, n, g.price, n, g.canSell ? 1 : 0, n, g.canGive ? 1 : 0, n, g.limit);
    bodies[k] += line;
  }
  std::string text = "[Version]\r\nVersion=" + std::to_string(stamp) + "\r\n";
  for (int k : order) {
    std::snprintf(line, sizeof line, "[%s]\r\nGoldType=%d\r\nCount=%d\r\n", kSections[k], goldTypes[k], counts[k]);
    text += line;
    text += bodies[k];
  }
  return text;
}

void ShangchengMenu::WriteCache() {
  std::string text = CacheText();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // The key goes in as 0 and comes back with the value that LoadCacheBytes needs to restore and
  // check the text. It is stored behind the text, low byte first: 0x1234 ends the file as 34 12.
  uint16_t key = 0;
  ScrambleWithChecksum(bytes.data(), bytes.size(), &key);
  bytes.push_back(static_cast<uint8_t>(key & 0xFF));
  bytes.push_back(static_cast<uint8_t>(key >> 8));
  // The directory must exist before the file can be created in it. If the file cannot be opened
  // the catalogue simply stays uncached.
  plat::fs::MakeDirectory("Config");
  if (FILE* f = plat::fs::OpenFile(kCacheFile, "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// Expects the layout of WriteCache: the scrambled text, then the two key bytes. On success the
// entries are appended to goods, so the vector should be empty beforehand. On false neither goods
// nor stamp has been changed.
bool ShangchengMenu::LoadCacheBytes(const uint8_t* bytes, size_t length) {
  if (!bytes || length < 2) return false;
  size_t n = length - 2;
  uint16_t key = static_cast<uint16_t>(bytes[n] | (bytes[n + 1] << 8));
  // Key 0 cannot be told from a missing key: such a file is not trusted.
  if (key == 0) return false;
  // One byte more than the text, for the terminator set after the check. The work is done on this
  // copy because the input is const and restoring happens in place.
  auto* text = static_cast<char*>(MemAlloc(n + 1));
  if (!text) return false;
  std::memcpy(text, bytes, n);
  if (!ScrambleWithChecksum(text, n, &key)) {
    MemFree(text);
    return false;
  }
  text[n] = 0;
  IniFile* ini = IniFile::Parse(text, n);
  if (!ini) return false;
  IniFile::SelectSectionByName(ini, "Version");
  stamp = static_cast<uint32_t>(std::strtoul(IniFile::GetValue(ini, "Version", "0"), nullptr, 10));
  char key1[32];
  for (int k = 0; k < kCategories; ++k) {
    // A category without goods has no section in the file and is skipped.
    if (!IniFile::SelectSectionByName(ini, kSections[k])) continue;
    int count = std::atoi(IniFile::GetValue(ini, "Count", "0"));
    uint8_t goldType = static_cast<uint8_t>(std::atoi(IniFile::GetValue(ini, "GoldType", "0")));
    // The cap bounds the loop when the file gives an absurd count.
    for (int i = 1; i <= count && i <= 100000; ++i) {
      MallGoods g;
      g.category = static_cast<uint8_t>(k);
      g.goldType = goldType;
      std::snprintf(key1, sizeof key1, "itemID%d", i);
      g.itemId = static_cast<uint32_t>(std::strtoul(IniFile::GetValue(ini, key1, "0"), nullptr, 10));
      std::snprintf(key1, sizeof key1, "Price%d", i);
      g.price = static_cast<uint32_t>(std::strtoul(IniFile::GetValue(ini, key1, "0"), nullptr, 10));
      std::snprintf(key1, sizeof key1, "CanSell%d", i);
      // Entries without these keys count as sellable and as gifts, and those without "LimitCnt" as
      // unlimited.
      g.canSell = std::atoi(IniFile::GetValue(ini, key1, "1")) != 0;
      std::snprintf(key1, sizeof key1, "CanGive%d", i);
      g.canGive = std::atoi(IniFile::GetValue(ini, key1, "1")) != 0;
      std::snprintf(key1, sizeof key1, "LimitCnt%d", i);
      g.limit = static_cast<uint16_t>(std::atoi(IniFile::GetValue(ini, key1, "0")));
      goods.push_back(g);
    }
  }
  IniFile::Close(ini);
  return true;
}

// A cache that is refused leaves the catalogue as it was. The filter runs afterwards because view
// must be rebuilt for the new goods.
void ShangchengMenu::ReadCache() {
  size_t length = 0;
  uint8_t* bytes = ReadWholeFile(kCacheFile, &length, false);
  if (!bytes) return;
  LoadCacheBytes(bytes, length);
  FreeFileData(bytes);
  FilterCategory();
  page = 0;
}

// goods and view are emptied together, since view holds indices into goods. Opening the file for
// writing and closing it leaves it empty, so the old catalogue cannot be loaded at the next start;
// a file under two bytes is refused.
void ShangchengMenu::ClearCatalogue() {
  goods.clear();
  view.clear();
  RefreshButtons();
  plat::fs::MakeDirectory("Config");
  if (FILE* f = plat::fs::OpenFile(kCacheFile, "wb")) std::fclose(f);
}

// ---- the window

ShangchengMenu* ShangchengMenu::Create() {
  auto* m = new ShangchengMenu();
  // Set before the rest because ShowBalances, called further down, finds the window through this
  // pointer.
  g_mall = m;
  selection1 = selection2 = -1;
  m->topUpAddress = "about:blank";
  if (IniFile* ini = IniFile::Open("servers.cfg")) {
    if (IniFile::SelectSectionByName(ini, "Main"))
      m->topUpAddress = IniFile::GetValue(ini, "FillMoneyURL", "about:blank");
    IniFile::Close(ini);
  }
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = m->form = ui ? ui->GetForm("shangcheng") : nullptr;
  // Without the form the object still exists and can take packets, but the cache is not read.
  if (!f) return m;
  char name[32];
  for (int n = 1; n <= kCells; ++n) {
    std::snprintf(name, sizeof name, "%d", n);
    if (Component* c = ShangchengPart(f, name))
      c->SetDrawCallback(DrawIcon, m), c->SetTipCallback(IconTip, m), c->SetEventCallback(OnIconEvent, m);
    std::snprintf(name, sizeof name, "name%d", n);
    if (Component* c = ShangchengPart(f, name)) c->SetDrawCallback(DrawName, m);
    std::snprintf(name, sizeof name, "value%d", n);
    if (Component* c = ShangchengPart(f, name)) c->SetDrawCallback(DrawValue, m);
    std::snprintf(name, sizeof name, "xian%d", n);
    // Hidden at first; DrawName shows or hides the mark for the goods its cell holds.
    if (Component* c = ShangchengPart(f, name)) c->SetTipCallback(LimitTip, m), c->SetVisible(false);
    // Buy and give buttons share one handler, which tells them apart by the prefix of the name.
    for (const char* prefix : {"buy%d", "give%d"}) {
      std::snprintf(name, sizeof name, prefix, n);
      if (Component* c = ShangchengPart(f, name)) c->SetEventCallback(OnCellEvent, m);
    }
  }
  for (int t = 1; t <= 9; ++t) {
    std::snprintf(name, sizeof name, "btnc%d", t);
    if (Component* c = ShangchengPart(f, name)) c->SetEventCallback(OnButton, m);
  }
  for (const char* b : {"jin2", "yin2", "left", "right", "exit", "close", "chongzhi"})
    if (Component* c = ShangchengPart(f, b)) c->SetEventCallback(OnButton, m);
  if (Component* c = ShangchengPart(f, "guanggao")) c->SetDrawCallback(DrawAdvert, m);
  ShowBalances();
  m->preview = AvatarView::Create(f);
  // This sets the category and the buttons while goods is still empty; ReadCache then filters by
  // that category and SetPage brings the page count up to date.
  m->SelectCurrency(1);
  m->lockIcon.Init(3, ShangchengPart(f, "dasuo"));
  m->ReadCache();
  m->SetPage(0);
  return m;
}

void ShangchengMenu::Destroy(ShangchengMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  BuyCountDialog::Destroy(m->countDialog);
  ConfirmBox::Destroy(m->confirmBox);
  AvatarView::Free(m->preview);
  // Only the window that is current gives up the pointer, so a newer one stays reachable.
  if (g_mall == m) g_mall = nullptr;
  delete m;
}

// Opening does not happen here. The request carries the character id and the stamp of the
// catalogue held, and the window opens when the answer leads OnPacket to Show.
void ShangchengMenu::Toggle() {
  ShangchengMenu* m = g_mall;
  if (m && m->form && m->form->open) {
    m->form->Close(true);
    return;
  }
  uint8_t body[8];
  PutU32(body, g_character ? g_character->id : 0);
  PutU32(body + 4, m ? m->stamp : 0);
  SendCharacterRequest(65, 60, body, sizeof body);
}

void ShangchengMenu::Show() {
  if (preview && g_character && g_character->hero) preview->SetModel(g_character->hero, 5);
  PlayUiSound(2);
  if (form) form->Open(false);
  // The currency goes first: SelectTab derives the category from it, so the other order would pick
  // the tab in the old currency.
  if (selection1 == 0 || selection1 == 1) {
    SelectCurrency(selection1);
    selection1 = -1;
  }
  if (selection2 >= 1 && selection2 <= 9) {
    SelectTab(selection2);
    selection2 = -1;
  }
}

// 1 is gold, 0 silver. The button of the other currency is the one left visible to be clicked.
void ShangchengMenu::SelectCurrency(int c) {
  currency = static_cast<uint8_t>(c);
  ShangchengShowPart(form, "jin2", c != 1);
  ShangchengShowPart(form, "yin2", c != 0);
  ShangchengShowPart(form, "eff1", c == 1);
  ShangchengShowPart(form, "eff2", c != 1);
  // Keeps the tab across the change: category 13 becomes 3 for gold, and 3 becomes 13 for silver.
  category = static_cast<uint8_t>(c == 1 ? category % 10 : category % 10 + 10);
  FilterCategory();
  SetPage(0);
}

// The clickable "btnc" picture gives way to "btn" for the chosen tab. Tab 4 means category 3 with
// gold and 13 with silver; categories 9 and 19 have no tab.
void ShangchengMenu::SelectTab(int t) {
  if (t < 1 || t > 9) return;
  char name[16];
  for (int i = 1; i <= 9; ++i) {
    std::snprintf(name, sizeof name, "btnc%d", i);
    ShangchengShowPart(form, name, i != t);
    std::snprintf(name, sizeof name, "btn%d", i);
    ShangchengShowPart(form, name, i == t);
  }
  category = static_cast<uint8_t>(currency == 1 ? t - 1 : t + 9);
  FilterCategory();
  SetPage(0);
}

// Must run after each change of goods or category, as view is not kept up to date otherwise. It
// resets page but not the buttons or the page caption; SetPage does those.
void ShangchengMenu::FilterCategory() {
  view.clear();
  page = 0;
  for (size_t i = 0; i < goods.size(); ++i)
    if (goods[i].category == category) view.push_back(static_cast<int>(i));
}

void ShangchengMenu::SetPage(int p) {
  // Rounded up, so a partly filled last page counts.
  int pages = (static_cast<int>(view.size()) + kCells - 1) / kCells;
  ShangchengShowPart(form, "left", true);
  if (p < 1) {
    ShangchengShowPart(form, "left", false);
    p = 0;
  }
  ShangchengShowPart(form, "right", true);
  // Any p is brought into range, so the arrow handlers may pass page - 1 and page + 1 unchecked.
  // An empty category has 0 pages: page becomes -1, the caption reads "0/0", and EntryOfCell finds
  // nothing for the cells.
  if (p >= pages - 1) {
    ShangchengShowPart(form, "right", false);
    p = pages - 1;
  }
  page = p;
  if (Component* c = ShangchengPart(form, "page")) c->SetCaptionF(c->alignment, "%d/%d", p + 1, pages);
  RefreshButtons();
}

// Depends on page and view, so it comes after both are set. Empty cells have both buttons
// disabled; a gift also needs goods that are sellable, giveable and have a goldType other than 0.
void ShangchengMenu::RefreshButtons() {
  char name[16];
  for (int n = 1; n <= kCells; ++n) {
    int i = EntryOfCell(n);
    const MallGoods* g = i >= 0 ? &goods[i] : nullptr;
    std::snprintf(name, sizeof name, "buy%d", n);
    if (Component* c = ShangchengPart(form, name)) c->SetEnable(g && g->canSell);
    std::snprintf(name, sizeof name, "give%d", n);
    if (Component* c = ShangchengPart(form, name)) c->SetEnable(g && g->goldType != 0 && g->canSell && g->canGive);
  }
}

// Turns a cell, counted from 1, into an index into goods by way of view, or -1 if the cell is
// empty. Callers test for -1 before they touch goods. Cell 0, which CellOf gives for a name that
// does not match, also yields -1.
int ShangchengMenu::EntryOfCell(int cell) const {
  int i = cell + kCells * page - 1;
  return cell > 0 && i >= 0 && i < static_cast<int>(view.size()) ? view[i] : -1;
}

// The number behind the prefix, as 3 for "buy3" with "buy". 0 stands for no match or a number out
// of range, so the result can serve directly as a condition.
int ShangchengMenu::CellOf(const Component* c, const char* prefix) const {
  if (!c || !c->name) return 0;
  size_t n = std::strlen(prefix);
  if (std::strncmp(c->name, prefix, n) != 0) return 0;
  int cell = std::atoi(c->name + n);
  return cell >= 1 && cell <= kCells ? cell : 0;
}

// The price to display. A price of 0 falls back to the template's RMB, without a discount, and 0
// means that none is known. For the listed items a matching coupon item in the bag halves a gold
// price, rounding down: 99 becomes 49, and halved tells DrawValue to add its note.
uint32_t ShangchengMenu::EffectivePrice(const MallGoods& g, bool* halved) {
  if (halved) *halved = false;
  uint32_t p = g.price;
  if (p == 0) {
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g.itemId));
    return t && t->RMB > 0 ? static_cast<uint32_t>(t->RMB) : 0;
  }
  bool coupon = ((g.itemId == 36166 || g.itemId == 36167) && BagHolds(35253)) ||
                ((g.itemId == 36168 || g.itemId == 36169) && BagHolds(35254));
  if (coupon && g.goldType == 1) {
    p /= 2;
    if (halved) *halved = true;
  }
  return p;
}

// The largest count the dialog accepts, held by the balance and by the purchase limit. With a
// balance of 1000, a price of 300, a limit of 5 and 3 bought, the balance allows 3 but the limit
// leaves 2. known turns false if there is neither a price nor a template, so that the caller can
// tell this from a count of 0.
int ShangchengMenu::Affordable(const MallGoods& g, bool* known) {
  if (known) *known = true;
  // Read as signed and widened: a value above the 32-bit signed range turns negative and takes the
  // template's price, as 0 does.
  int64_t p = static_cast<int32_t>(g.price);
  if (p < 1) {
    const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g.itemId));
    if (!t) {
      if (known) *known = false;
      return 0;
    }
    p = t->RMB;
  }
  bool coupon = ((g.itemId == 36166 || g.itemId == 36167) && BagHolds(35253)) ||
                ((g.itemId == 36168 || g.itemId == 36169) && BagHolds(35254));
  if (coupon) p /= 2;
  int64_t balance = g_character ? (g.goldType == 1 ? g_character->goldIngots : g_character->silverIngots) : 0;
  // A price of 0 gives a count of 0 instead of a division by zero, and a balance below 0 counts as
  // nothing.
  int64_t most = p <= 0 ? 0 : std::max<int64_t>(balance, 0) / p;
  if (g.limit) most = std::min<int64_t>(most, std::max(0, g.limit - Bought(g.itemId)));
  return static_cast<int>(std::min<int64_t>(most, 0x7FFFFFFF));
}

void ShangchengMenu::StartPurchase(int index) {
  const MallGoods& g = goods[index];
  // Goods shown for display only are never bought.
  if (!g.canSell) return;
  // A used-up limit ends the attempt before any dialog opens.
  if (g.limit && Bought(g.itemId) >= g.limit) return;
  countDialog = BuyCountDialog::Create("请输入购买的数量", "1", 2);
  chosen = index;
  state = 2;
  char text[16];
  std::snprintf(text, sizeof text, "%d", g_character ? static_cast<int>(g_character->vitals[0]) : 0);
  // The request has 17 fixed bytes, the decimal text and two zero bytes. For the text "1234" that
  // is 23 bytes, with the text at 17 to 20 and zeros at 21 and 22.
  size_t length = std::strlen(text) + 19;
  request.assign(length, 0);
  PutU32(request.data(), g_character ? static_cast<uint32_t>(g_character->vitals[0]) : 0);
  PutU32(request.data() + 4, g.itemId);
  // Bytes 9 to 12 stay zero for now; Update writes the count there once it is confirmed. The stamp
  // at 13 names the catalogue the goods were chosen from.
  request[8] = g.goldType;
  PutU32(request.data() + 13, stamp);
  std::memcpy(request.data() + 17, text, std::strlen(text));
}

// Ends a purchase at any stage. The pointers must become null and state 0, because Update polls
// the dialogs through them and OnCellEvent starts no purchase while one is under way.
void ShangchengMenu::CloseAll() {
  if (form) form->Close(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  BuyCountDialog::Destroy(countDialog);
  countDialog = nullptr;
  ConfirmBox::Destroy(confirmBox);
  confirmBox = nullptr;
  request.clear();
  state = 0;
}

void ShangchengMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  const char* n = e->component->name;
  if (!std::strncmp(n, "btnc", 4)) {
    m->SelectTab(std::atoi(n + 4));
    PlayUiSound(2);
  } else if (!std::strcmp(n, "jin2")) {
    m->SelectCurrency(1);
  } else if (!std::strcmp(n, "yin2")) {
    m->SelectCurrency(0);
  } else if (!std::strcmp(n, "left")) {
    m->SetPage(m->page - 1);
  } else if (!std::strcmp(n, "right")) {
    m->SetPage(m->page + 1);
  } else if (!std::strcmp(n, "exit") || !std::strcmp(n, "close")) {
    m->CloseAll();
  } else if (!std::strcmp(n, "chongzhi")) {
    bool main = false;
    if (IniFile* ini = IniFile::Open("servers.cfg")) {
      // The top-up window is reached only if the first section of the configuration is "Main".
      main = IniFile::SelectSection(ini, 0) && ini->sectionName && !std::strcmp(ini->sectionName, "Main");
      IniFile::Close(ini);
    }
    if (main) TopUpMenu::Reset();
  }
}

void ShangchengMenu::OnCellEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (int cell = m->CellOf(e->component, "buy")) {
    int i = m->EntryOfCell(cell);
    // States 2 and 3 have a dialog open and a request in preparation, so further clicks on buy are
    // ignored until it is finished.
    if (i >= 0 && (m->state == 0 || m->state == 1)) m->StartPurchase(i);
  } else if (m->CellOf(e->component, "give")) {
    // Gifts are answered with a notice only; nothing is sent.
    if (m->state == 0) MainMenu::ShowSystemTip("赠送功能暂时关闭");
  }
}

void ShangchengMenu::OnIconEvent(ComponentEvent* e, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  int i = m->EntryOfCell(std::atoi(e->component->name));
  // A click on the picture tries the item on the preview figure and starts no purchase.
  if (i >= 0 && m->preview) m->preview->TryOn(static_cast<uint16_t>(m->goods[i].itemId));
}

void ShangchengMenu::DrawIcon(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  int i = m->EntryOfCell(std::atoi(c->name));
  if (i >= 0 && g_itemTemplates)
    g_itemTemplates->DrawIcon(static_cast<uint16_t>(m->goods[i].itemId), formX + c->x, formY + c->y, 256, 32, 32, false,
                              false, false);
}

bool ShangchengMenu::IconTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  int i = m->EntryOfCell(std::atoi(c->name));
  // False, meaning no tip, for an empty cell or an item without a template.
  if (i < 0 || !g_itemTemplates || !FindItemTemplate(static_cast<uint16_t>(m->goods[i].itemId))) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(m->goods[i].itemId), rightX, topY, 0, 0, 0, nullptr);
  return true;
}

void ShangchengMenu::DrawName(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  int cell = m->CellOf(c, "name");
  int i = m->EntryOfCell(cell);
  char xian[16];
  std::snprintf(xian, sizeof xian, "xian%d", cell);
  // Done before the early returns, so that turning to a page where this cell is empty also removes
  // the limit mark of the goods shown before.
  ShangchengShowPart(m->form, xian, i >= 0 && m->goods[i].limit);
  if (i < 0) return;
  const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(m->goods[i].itemId));
  if (!t) return;
  int r = 255, g = 255, b = 255;
  ItemNameColour(t->ItemColor, &r, &g, &b);
  char text[160];
  // The byte 1 followed by "(r,g,b)" sets the colour of the text after it. Goods that cannot be
  // sold are marked as display pieces.
  std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s%s", r, g, b, t->Name ? t->Name : "",
                m->goods[i].canSell ? "" : " <展示>");
  DrawMallText(formX + c->x + 1, formY + c->y + 1, text);
}

void ShangchengMenu::DrawValue(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  int i = m->EntryOfCell(m->CellOf(c, "value"));
  if (i < 0) return;
  const MallGoods& g = m->goods[i];
  const ItemTemplate* t = FindItemTemplate(static_cast<uint16_t>(g.itemId));
  bool halved = false;
  uint32_t p = EffectivePrice(g, &halved);
  // Without a known price the line stays empty rather than showing 0.
  if (p == 0) return;
  int r = 255, gr = 255, b = 255;
  if (t) ItemNameColour(t->ItemColor, &r, &gr, &b);
  char text[160];
  std::snprintf(text, sizeof text, "\x01(%d,%d,%d)%s:%s%s", r, gr, b, g.goldType == 1 ? "金元宝" : "银元宝",
                ShangchengThousands(p).c_str(), halved ? "\x01(222,0,0)(5折)" : "");
  DrawMallText(formX + c->x + 1, formY + c->y + 1, text);
}

bool ShangchengMenu::LimitTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<ShangchengMenu*>(user);
  int i = m->EntryOfCell(m->CellOf(c, "xian"));
  if (i < 0 || !m->goods[i].limit) return false;
  char text[256];
  std::snprintf(text, sizeof text, "\x01(255,0,0)限购物品：\n\x01(255,255,0)本物品每个角色只可购买%d个，您已经购买了%d个",
                m->goods[i].limit, Bought(m->goods[i].itemId));
  ShowItemTip(rightX, topY, text, 50, true);
  return true;
}

// Static, and without effect until a window with a form exists, so it may be called whenever a
// balance changes. The bag money is held at 0 or more, while the ingot values are shown as they
// are.
void ShangchengMenu::ShowBalances() {
  Form* f = g_mall ? g_mall->form : nullptr;
  if (!f) return;
  int32_t money = g_character && g_character->bag ? g_character->bag->m_money : 0;
  int32_t values[3] = {g_character ? g_character->goldIngots : 0, g_character ? g_character->silverIngots : 0,
                       money < 0 ? 0 : money};  // -1: not known yet
  const char* captions[3] = {"jin", "yin", "money"};
  for (int i = 0; i < 3; ++i)
    if (Component* c = ShangchengPart(f, captions[i])) {
      c->SetCaptionF(1, "%d", values[i]);
      c->numeric = 1;
    }
}

void ShangchengMenu::DrawAdvert(Component* c, int formX, int formY, int, void*) {
  MallAdvert::Instance().Draw(formX + c->x, formY + c->y, c->width, c->height);
}

// The return value tells whether the message was one of the mall's. A full catalogue arrives as 61
// with a zero byte at offset 4, then 62 with the records, then 63. The order matters: 61 empties
// goods, 62 only appends, and 63 makes the result visible and stores it.
bool ShangchengMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 65) return false;
  int sub = FrameSub(frame);
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (sub) {
    case 61:
      // A value other than 0 shows the window with the goods already held.
      if (p.U8(4) == 0)
        ClearCatalogue();
      else
        Show();
      return true;
    case 62: {
      // Kept for the cache, for the next Toggle and for purchase requests, so that all of them
      // refer to the same catalogue.
      stamp = p.U32(0);
      int32_t claimed = p.I32(4);
      // The count is held to the records present.
      size_t present = p.size > 8 ? (p.size - 8) / 14 : 0;
      size_t n = claimed > 0 ? std::min(static_cast<size_t>(claimed), present) : 0;
      for (size_t k = 0; k < n; ++k) {
        size_t at = 8 + 14 * k;
        MallGoods g;
        g.itemId = p.U32(at);
        g.category = p.U8(at + 4);
        g.price = p.U32(at + 5);
        g.goldType = p.U8(at + 9);
        g.canSell = p.U8(at + 10) != 0;
        g.canGive = p.U8(at + 11) != 0;
        g.limit = p.U16(at + 12);
        goods.push_back(g);
      }
      return true;
    }
    case 63:
      // The goods are complete only now, so the view, the page count and the cache are brought up
      // to date before the window opens.
      FilterCategory();
      SetPage(0);
      WriteCache();
      Show();
      return true;
    case 56: {
      static const char* const kTexts[] = {"不存在的买家!", "所要赠送的对象不存在或不在该线。", "金元宝不够,请冲值!",
                                           "银元宝不够,请冲值!", "包裹已满,请清理包裹后再购买!", "暂时不提供该服务!",
                                           "恭喜你,购买道具成功!", "您未达到30级,暂时不能赠送",
                                           "所要赠送的对象必须在同一地图内!", "您当前的元宝处于安全锁状态，不可消费!",
                                           "该物品的购买数量超过限制", "物品列表过期，请重新打开商城界面"};
      uint8_t code = p.U8(4);
      // The code is the index into the texts; a code beyond the table or a payload too short to
      // hold one shows nothing. Code 6, the successful purchase, is shown with 4 where the
      // failures use 5.
      if (p.size >= 5 && code < sizeof kTexts / sizeof kTexts[0])
        ChatSystem::ShowSystemMessage("%s", code == 6 ? 4 : 5, 0, kTexts[code]);
      return true;
    }
    default:
      return false;
  }
}

// Called repeatedly while the window lives. The dialogs report by their result field, with -1 as
// long as no answer is given, so each call looks once and returns instead of waiting.
void ShangchengMenu::Update(int, int) {
  if (preview) preview->Update();
  lockIcon.Refresh();
  MallAdvert::Instance().Update();
  if (state == 2 && countDialog) {
    int result = countDialog->result;
    // A cancel closes the box whatever the goods' price and template.
    if (result == 0 || chosen < 0 || chosen >= static_cast<int>(goods.size())) {
      // The prepared request is dropped too; nothing has been sent at this stage.
      request.clear();
      BuyCountDialog::Destroy(countDialog);
      countDialog = nullptr;
      if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetActiveForm(form);
      state = 0;
      return;
    }
    bool known = true;
    int most = Affordable(goods[chosen], &known);
    if (!known) return;
    const char* typed = BuyCountDialog::GetText(countDialog);
    long n = typed ? std::strtol(typed, nullptr, 10) : 0;
    // Checked before the result is, so a count that is too high is replaced in the box while the
    // player is still typing: with 2 affordable, a typed 50 turns into 2.
    if (n > most) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", most);
      BuyCountDialog::SetText(countDialog, text);
      n = most;
    }
    if (result == -1) return;
    if (n < 1) {
      // A count below 1 is treated as a cancel: the next call sees result 0 and cleans up. This is
      // also the end when nothing is affordable, since the count was then lowered to 0.
      countDialog->result = 0;
      return;
    }
    // Fills the gap left by StartPurchase. The count dialog goes before the confirm box comes, so
    // only one of the two exists at a time.
    PutU32(request.data() + 9, static_cast<uint32_t>(n));
    BuyCountDialog::Destroy(countDialog);
    countDialog = nullptr;
    confirmBox = ConfirmBox::Create("确定购买", "scbox2", 2);
    state = 3;
    return;
  }
  if (state == 3 && confirmBox) {
    int result = confirmBox->result;
    if (result == -1) return;
    // In this box 0 is the consent, whereas 0 in the count dialog is the cancel. Any other answer
    // drops the request, and either way the window returns to state 0.
    if (result == 0 && !request.empty()) SendCharacterRequest(65, 55, request.data(), request.size());
    request.clear();
    ConfirmBox::Destroy(confirmBox);
    confirmBox = nullptr;
    if (InterfaceManager* ui = InterfaceManager::Instance()) ui->SetActiveForm(form);
    state = 0;
  }
}

// ---- the advertisement

MallAdvert& MallAdvert::Instance() {
  static MallAdvert advert;
  return advert;
}

// Starts afresh each time: old lines are dropped and index -1 stands for nothing to show, which
// also holds when the file is missing or has no sections.
void MallAdvert::Load() {
  lines.clear();
  index = -1;
  IniFile* ini = IniFile::Open("data\\interface\\mallguanggao.ini");
  if (!ini) return;
  for (int s = 0; s < ini->sectionCount; ++s) {
    if (!IniFile::SelectSection(ini, s)) continue;
    std::string text = IniFile::GetValue(ini, "content", "");
    if (text.size() > 1023) text.resize(1023);
    // Only the "#" is replaced, so "#(255,0,0)" in the file becomes the colour markup that the
    // text drawing understands. The cut to 1023 bytes comes first.
    for (size_t at = text.find("#("); at != std::string::npos; at = text.find("#(", at + 1)) text[at] = '\x01';
    lines.push_back({text, std::atoi(IniFile::GetValue(ini, "interval", "0"))});
  }
  IniFile::Close(ini);
  if (!lines.empty()) {
    // index is -1 here, so the first line is taken, and it fades in from alpha 0.
    index = (index + 1) % static_cast<int>(lines.size());
    start = plat::TimeGetTime();
    alpha = 0;
  }
}

void MallAdvert::Update() {
  if (index < 0 || index >= static_cast<int>(lines.size())) return;
  uint32_t now = plat::TimeGetTime();
  // The interval is in milliseconds and runs from the moment the line was chosen, so it includes
  // the fade-in. The signed difference survives a wrap of the clock.
  if (static_cast<int32_t>(now - start) > lines[index].interval) {
    if (alpha > 0) {
      // An expired line first fades out by 10 a call; only at 0 does the next one start. After the
      // last line the modulo leads back to the first, and a single line fades out and in again.
      alpha = std::max(0, alpha - 10);
    } else {
      index = (index + 1) % static_cast<int>(lines.size());
      start = now;
      alpha = 0;
    }
  } else if (alpha < 255) {
    // The steps end at 256, which both passes the test above and needs the cut to 255 in Draw.
    // From 0 that takes 26 calls, so the speed of the fade follows the call rate, not the clock.
    alpha = std::min(256, alpha + 10);
  }
}

void MallAdvert::Draw(int x, int y, int width, int height) {
  if (index < 0 || index >= static_cast<int>(lines.size())) return;
  const char* text = lines[index].text.c_str();
  UiTextStyle style;
  style.colour = MakeColor(0, 255, 0);
  style.alpha = std::min(alpha, 255);
  int w = UiTextWidth(text, kUiFontDefault), h = UiTextHeight(text, 800, kUiFontDefault);
  UiDrawText(x + width / 2 - w / 2, y + height / 2 + (UiLineHeight(kUiFontDefault) / 2 - h / 2), 800, text, style,
             kUiFontDefault);
}
