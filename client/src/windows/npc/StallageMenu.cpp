/*
 * Carries a stall from the request to its end, driven by the packets of main 98 and by Update,
 * which polls the open dialogs. The grant 98/17 clears idle and asks for the shout; the confirmed
 * shout opens the form, and from then on a bag item or a pet gets a price and is sent with 98/3. A
 * bag item leaves the bag when it is sent and its goods entry comes with 98/1, while a pet moves
 * only with 98/22. items and goods are paired by index, and so are pets and petGoods, so the order
 * of both must stay equal. EndStall saves the goods, hands back what is left and returns to idle.
 */
#include "client/src/windows/npc/StallageMenu.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/helpers.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/ItemTimers.h"
#include "client/src/player/ItemTip.h"
#include "client/src/player/bagMenu.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/HudCommon.h"
#include "client/src/windows/hud/MainMenu.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/npc/PayloadCursor.h"
#include "client/src/windows/npc/ShangchengMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "platform/fs/path.h"
#include "platform/sys/clock.h"

namespace {
constexpr uint8_t kStallMain = 98;
constexpr uint32_t kStallDoubleClickMs = 500;
constexpr uint32_t kNone = 0xFFFFFFFFu;
// End of the double-click window of the pet rows. It is kept apart from slotDeadline, so a click
// on a stall slot never counts as the first click on a pet.
uint32_t g_petDeadline = 0;

void StallageSendBare(uint8_t sub) {
  if (g_tcpClient) g_tcpClient->sendCommand(kStallMain, sub, true, true);
}
// Answers -1 without a character or hero, so a comparison with a real state simply fails.
int HeroState() { return g_character && g_character->hero ? g_character->hero->m_state : -1; }
bool CanStall() { return g_character && g_character->hero && g_character->hero->IsStalling(); }
// m_key2 forms the high half and m_key1 the low half. Both pass through uint32_t first, otherwise
// a negative m_key1 would extend its sign over the high half: m_key2 = 1 and m_key1 = -1 give
// 0x1FFFFFFFF. RestoreGoods splits the value the same way.
int64_t UniqueId(const Item* item) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(item->m_key2)) << 32) |
                              static_cast<uint32_t>(item->m_key1));
}
PtrArray* PetList() { return g_character ? g_character->pets : nullptr; }
// The answer is borrowed from the character's pet list. An index outside the list, such as the -1
// of PetIndex, gives null, so the two can be chained.
SlaveRecord* PetAt(int index) {
  PtrArray* pets = PetList();
  return pets && index >= 0 && index < pets->count ? static_cast<SlaveRecord*>((*pets)[index]) : nullptr;
}
int PetIndex(uint32_t id) {
  PtrArray* pets = PetList();
  for (int i = 0; pets && i < pets->count; ++i)
    if (static_cast<SlaveRecord*>((*pets)[i])->Id() == id) return i;
  return -1;
}
// Reads the digits after the prefix and stops at the first other character: "page3b" with "page"
// gives 3. A null name, another prefix or no digits give 0, which callers can take as "not one of
// ours" because the components are numbered from 1.
int NumberAfter(const char* name, const char* prefix) {
  size_t n = std::strlen(prefix);
  return name && !std::strncmp(name, prefix, n) ? std::atoi(name + n) : 0;
}
void DrawOutlined(int x, int y, const char* text, int r, int g, int b) {
  UiTextStyle style;
  style.colour = MakeColor(r, g, b);
  style.outline = true;
  style.outlineColour = MakeColor(51, 51, 51);
  UiDrawText(x, y, 0, text, style, kUiFontDefault);
}
std::string StallMenuThousands(int value) {
  char out[32];
  FormatThousands(value, out);
  return out;
}
}  // namespace

StallageMenu* StallageMenu::Current() { return g_mainMenu ? g_mainMenu->stallageMenu : nullptr; }

// The id is part of the name, so each character has its own memory; without a character the id is
// 0.
std::string StallageMenu::MemoryFile() {
  char name[48];
  std::snprintf(name, sizeof name, "config\\PSI_%d.ini", g_character ? static_cast<int>(g_character->id) : 0);
  return name;
}

// The window has no form of its own: it borrows the one of a bag created on the "baitan" layout
// and hooks its own slots, tabs and pet rows into it. The bag carries this object's address as
// owner, which OnBagClose turns back into the menu.
StallageMenu* StallageMenu::Create() {
  auto* m = new StallageMenu();
  m->bag = BagMenu::Create("baitan", OnBagClose);
  m->bag->owner = reinterpret_cast<uintptr_t>(m);
  Form* f = m->form = m->bag->form;
  if (f) {
    f->Close(true);
    char name[32];
    for (int n = 1; n <= kSlots; ++n) {
      if (Component* c = hud::FindComponentF(f, "s%d", n)) {
        c->SetEventCallback(OnSlot, m);
        c->SetDrawCallback(DrawSlot, m);
        c->SetTipCallback(SlotTip, m);
      }
      if (Component* c = hud::FindComponentF(f, "N%d", n)) c->SetDrawCallback(DrawName, m);
    }
    for (const char* b : {"next", "prev", "startstop", "hide"})
      if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
    if (Component* c = f->GetComponent("startstop")) c->SetSprite("bt1_baitan.spr");
    if (Component* c = f->GetComponent("msg")) c->SetDrawCallback(DrawShout, m);
    // Starts with every tab dark. The first SetPage lights one, and only the dark tabs take
    // clicks.
    for (int n = 1; n <= 4; ++n) {
      if (Component* c = hud::FindComponentF(f, "page%da", n)) c->SetVisible(false);
      std::snprintf(name, sizeof name, "page%db", n);
      if (Component* c = f->GetComponent(name)) {
        c->SetEventCallback(OnButton, m);
        c->SetVisible(true);
      }
    }
    for (int n = 1; n <= kPetRows; ++n)
      if (Component* c = hud::FindComponentF(f, "name%d", n)) {
        c->SetEventCallback(OnPetRow, m);
        c->SetDrawCallback(DrawPetRow, m);
      }
  }
  m->LoadGoodsMemory();
  return m;
}

// Goods still on the stall are freed here, not handed back, and nothing is sent; EndStall is the
// way that returns them. The hooks carry w and sit on the bag's form, so they are released before
// the bag and w itself go.
void StallageMenu::Destroy(StallageMenu* w) {
  if (!w) return;
  for (Item* item : w->items) Item::Free(item);
  // Pet records are plain calloc memory, as in PetGoodsRemoved, hence free and not delete.
  for (SlaveRecord* pet : w->pets) std::free(pet);
  InputDialog::Destroy(w->priceDialog);
  InputDialog::Destroy(w->shoutDialog);
  MsgBox::Destroy(w->notice);
  MsgBox::Destroy(w->memoryBox);
  ReleaseFormHooks(w->form, w);
  BagMenu::Destroy(w->bag);
  delete w;
}

void StallageMenu::OnBagClose(uintptr_t owner) {
  if (auto* m = reinterpret_cast<StallageMenu*>(owner)) m->EndStall();
}

// Only asks. The stall begins with the answer 98/17, and since that clears idle, no second request
// goes out while the shout is being typed or the stall is up.
void StallageMenu::RequestStall() {
  StallageMenu* m = Current();
  if (m && m->idle && HeroState() != 6) StallageSendBare(16);
}

void StallageMenu::Open() {
  StallageMenu* m = Current();
  if (m && m->form) m->form->Open(false);
  if (Form* main = hud::FindForm("main1")) hud::SetVisible(main, "baitanshow", false);
}

void StallageMenu::CloseStall() {
  if (StallageMenu* m = Current()) m->EndStall();
}

// Takes only the window away: the goods lists and selling are not touched here. "baitanshow"
// appears on the main form in its place, and Open hides it again.
void StallageMenu::Hide() {
  if (HeroState() != 13) return;
  if (form) form->Close(true);
  if (Form* main = hud::FindForm("main1")) hud::SetVisible(main, "baitanshow", true);
  hud::LockInterface(false);
}

// Replaces the notice before it, so at most one is held. Its result is never read here; the box is
// kept until the next one or Destroy.
void StallageMenu::ShowNotice(const char* text) {
  hud::LockInterface(false);
  MsgBox::Destroy(notice);
  notice = MsgBox::Create("商店提示", text, 1, 0);
}

// Pages count from 0 but tabs from 1, so page p belongs to "page<p+1>". A null form skips the
// components and still gives the clamped page.
int ShowStallPage(Form* f, int shown, int p, int goodsCount, int slotsPerPage) {
  auto show = [f](const char* fmt, int n, bool on) {
    if (Component* c = f ? hud::FindComponentF(f, fmt, n) : nullptr) c->SetVisible(on);
  };
  // The pet page is left out of the clamping because it does not depend on the number of goods.
  // Its tab is not enabled here either; PollDialogs does that when the stall opens.
  if (p == 3) {
    show("page%da", shown + 1, false);
    show("page%db", shown + 1, true);
    show("page%da", 4, true);
    show("page%db", 4, false);
    return 3;
  }
  // A full page opens the next one, so there is a place for the next item: with 12 slots, 11 goods
  // give limit 0, 12 give 1, and 36 would give 3 but are held at 2.
  int limit = std::min(goodsCount / slotsPerPage, 2);
  p = std::max(0, std::min(p, limit));
  for (int n = 1; n <= 3; ++n)
    if (Component* c = f ? hud::FindComponentF(f, "page%db", n) : nullptr) c->SetEnable(n == 1 || limit >= n - 1);
  // The old tab goes dark before the new one is lit. In the other order, showing the same page
  // again would leave its tab dark.
  show("page%da", shown + 1, false);
  show("page%db", shown + 1, true);
  show("page%da", p + 1, true);
  show("page%db", p + 1, false);
  return p;
}

void StallageMenu::SetPage(int p) { page = ShowStallPage(form, page, p, static_cast<int>(goods.size()), kSlots); }

// Without a file the memory ends up empty, and no offer to restore is made. The count comes from
// the file, so the loop stops at 1000 whatever it says.
void StallageMenu::LoadGoodsMemory() {
  memory.clear();
  IniFile* ini = IniFile::Open(MemoryFile().c_str());
  if (!ini) return;
  int count = 0;
  if (IniFile::SelectSectionByName(ini, "common")) count = std::atoi(IniFile::GetValue(ini, "ItemCount", "0"));
  char section[32];
  for (int i = 0; i < count && i < 1000; ++i) {
    std::snprintf(section, sizeof section, "Item%d", i);
    StallGoodsMemory r;
    if (IniFile::SelectSectionByName(ini, section)) {
      r.uniqueId = std::strtoll(IniFile::GetValue(ini, "ID", "0"), nullptr, 10);
      r.price = static_cast<int32_t>(std::strtol(IniFile::GetValue(ini, "Price", "0"), nullptr, 10));
    }
    // Added even when the section is missing, as a record with id 0 and price 0, so memory keeps
    // the length of the file's count.
    memory.push_back(r);
  }
  IniFile::Close(ini);
}

// Rebuilds memory and the file from the current stall, replacing both; with no goods the file is
// left with ItemCount 0. Only indexes present in both lists are saved, since the id comes from
// items and the price from goods. If the file cannot be opened, memory is still filled for this
// session.
void StallageMenu::SaveGoodsMemory() {
  memory.clear();
  size_t n = std::min(items.size(), goods.size());
  plat::fs::MakeDirectory("config");
  FILE* f = plat::fs::OpenFile(MemoryFile().c_str(), "w");
  if (f) std::fprintf(f, "[common]\nItemCount = %d\n\n", static_cast<int>(n));
  for (size_t i = 0; i < n; ++i) {
    StallGoodsMemory r{UniqueId(items[i]), goods[i].price};
    memory.push_back(r);
    if (f) std::fprintf(f, "[Item%d]\nID = %" PRId64 "\nPrice = %d\n", static_cast<int>(i), r.uniqueId, r.price);
  }
  if (f) {
    std::fputs("\n", f);
    std::fclose(f);
  }
}

// The body is three 32-bit values: the item serial or pet id, the count, and the price. The
// callers refuse prices below 1 before they get here.
void StallageMenu::SendPlace(uint32_t serialOrPet, int32_t count, int32_t price) {
  uint8_t body[12];
  PutU32(body, serialOrPet);
  PutU32(body + 4, static_cast<uint32_t>(count));
  PutU32(body + 8, static_cast<uint32_t>(price));
  SendCharacterRequest(kStallMain, 3, body, sizeof body);
}

// The item leaves the bag at once, without waiting for 98/1, and items owns it from here on. Call
// it right after SendPlace: the goods entries arrive by packet, and index pairing relies on both
// lists growing in the same order. Hold(true) is undone with Hold(false) wherever the item goes
// back.
void StallageMenu::PlaceItem(Item* item) {
  ItemList* list = BagMenu::List();
  if (list) {
    if (list->m_slots) list->m_slots->Remove(item);
    list->RemoveFromList(item);
  }
  ItemTimers::Hold(item, true);
  items.push_back(item);
}

void StallageMenu::RestoreGoods() {
  if (!CanStall()) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "您目前不能摆摊!");
    return;
  }
  ItemList* list = BagMenu::List();
  // Walks a copy, so the loop does not depend on memory staying unchanged while items are sent and
  // moved.
  for (const StallGoodsMemory& r : std::vector<StallGoodsMemory>(memory)) {
    Item* item = list ? list->FindByValuePair(static_cast<int32_t>(r.uniqueId & 0xFFFFFFFF),
                                              static_cast<int32_t>(static_cast<uint64_t>(r.uniqueId) >> 32))
                      : nullptr;
    // The first record whose item is not found in the bag, or not in place 245, ends the whole
    // restore. A record without a price is only skipped.
    if (!item || item->m_place != 245) break;
    if (r.price < 1) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "必须输入价格才可摆摊出售!");
      continue;
    }
    // An item with count 0 is put up as one piece.
    SendPlace(item->m_serial, item->m_count ? item->m_count : 1, r.price);
    PlaceItem(item);
  }
}

void StallageMenu::PollDialogs() {
  if (shoutDialog) {
    int r = shoutDialog->GetResult();
    // For this dialog 0 gives up and 1 confirms. Giving up must set idle again, because 98/17
    // cleared it and RequestStall sends nothing without it.
    if (r == 0) {
      idle = true;
      InputDialog::Destroy(shoutDialog);
      shoutDialog = nullptr;
    } else if (r == 1) {
      const char* typed = InputDialog::GetText(shoutDialog);
      if (!typed || !typed[0]) {
        shout = "快来买啊!";
      } else {
        // The masked text is a separate allocation and is freed with MemFree after the copy; a
        // null answer keeps the typed text. The copy into shout comes before the dialog that
        // supplied the text is destroyed.
        char* masked = ForbidBase::Mask(g_forbidText, typed);
        shout = masked ? masked : typed;
        MemFree(masked);
      }
      // At most 34 bytes travel in 98/5.
      if (shout.size() > 34) shout.resize(34);
      InputDialog::Destroy(shoutDialog);
      shoutDialog = nullptr;
      StallageSendBare(6);
      if (Component* c = form ? form->GetComponent("titletxt1") : nullptr)
        c->SetCaptionF(1, "%s的摊位", g_character ? g_character->name : "");
      if (form) form->Open(false);
      SetPage(0);
      // SetPage enables and disables only the three goods tabs, so the pet tab is enabled here.
      if (Component* c = form ? form->GetComponent("page4b") : nullptr) c->SetEnable(true);
      if (!memory.empty()) {
        MsgBox::Destroy(memoryBox);
        memoryBox = MsgBox::Create("提示", "是否使用上次摆摊时的物品与报价？", 2, 0);
      }
    }
  }
  if (memoryBox) {
    int r = memoryBox->GetResult();
    // In this box 0 is the answer that restores, unlike the shout dialog above. Every answer
    // closes it, and a negative result means it is still open.
    if (r == 0) RestoreGoods();
    if (r >= 0) {
      MsgBox::Destroy(memoryBox);
      memoryBox = nullptr;
    }
  }
}

// Runs on each Update while the dialog is open, so a price that is too high is corrected as it is
// typed: 600000000 turns into 500000000 in the field. The limit also keeps the later cast to
// int32_t from losing digits.
void StallageMenu::PollPriceDialog() {
  if (!priceDialog) return;
  const char* typed = InputDialog::GetText(priceDialog);
  long long price = typed ? std::strtoll(typed, nullptr, 10) : 0;
  if (price > kHighestPrice) {
    priceDialog->SetText("500000000");
    price = kHighestPrice;
  }
  int r = priceDialog->GetResult();
  if (r < 0) return;
  if (r == 1 && !CanStall()) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "您目前不能摆摊!");
    InputDialog::Destroy(priceDialog);
    priceDialog = nullptr;
    return;
  }
  if (r == 1) {
    ItemList* list = BagMenu::List();
    // Looked up again by serial, because the item may have left the bag while the dialog was open;
    // then nothing is sent.
    Item* item = !pricingPet && list ? list->FindBySerial(pendingSerial) : nullptr;
    pendingSerial = kNone;
    if (item) {
      if (price < 1) {
        ChatSystem::ShowSystemMessage("%s", 5, 0, "必须输入价格才可摆摊出售!");
      } else {
        SendPlace(item->m_serial, item->m_count ? item->m_count : 1, static_cast<int32_t>(price));
        PlaceItem(item);
      }
    } else if (pricingPet && PetIndex(pricedPetId) >= 0 && price >= 1) {
      // The pet the dialog was opened for, whatever is selected now.
      SendPlace(pricedPetId, 1, static_cast<int32_t>(price));
    }
  }
  // Reached after a confirmed price and after a cancel alike, so either way the stall form is
  // opened again.
  InputDialog::Destroy(priceDialog);
  priceDialog = nullptr;
  pricingPet = false;
  if (form) form->Open(false);
}

void StallageMenu::Update(int, int) {
  bag->lockIcon.Refresh();
  // Must come before the idle test: giving up the shout sets idle, and the rest of this frame is
  // then skipped.
  PollDialogs();
  if (idle) return;
  // A serial here is an item the bag reports as picked. It is copied to pendingSerial because the
  // price arrives frames later, and the bag's own fields are cleared below so that one pick is
  // handled once.
  if (bag->pendingSerial != BagMenu::kNone) {
    pendingSerial = bag->pendingSerial;
    ItemList* list = BagMenu::List();
    Item* item = list ? list->FindBySerial(pendingSerial) : nullptr;
    const MallGoods* mall = item ? ShangchengMenu::FindGoods(item->m_templateId) : nullptr;
    if (item) {
      // Goods of the mall with goldType 0 and items with flag 13 are refused at any level. Goods
      // with goldType 1 are refused below level 30, so level 29 gets the notice and level 30 the
      // price dialog.
      if ((mall && mall->goldType == 0) || item->GetFlag(13)) {
        ShowNotice("该物品不允许摆摊出售");
      } else if (mall && mall->goldType == 1 && g_character && g_character->level < 30) {
        ShowNotice("30级以下玩家不可摆摊出售商城物品");
      } else if (goods.size() < static_cast<size_t>(kMaxGoods)) {
        hud::LockInterface(false);
        InputDialog::Destroy(priceDialog);
        priceDialog = InputDialog::Create("请设置出售价格(堆叠物品请设置单价哦)", "", 2);
        pricingPet = false;
      } else {
        ShowNotice("商店物品满了哦");
      }
    }
    bag->pendingSerial = BagMenu::kNone;
    bag->pickSerial = BagMenu::kNone;
  }
  PollPriceDialog();
  BagMenu::UpdateSplit(bag);
}

// Takes the size from the length field of the frame itself, so that many bytes must be readable.
bool StallageMenu::OnPacket(const uint8_t* frame) {
  return frame && OnPacket(frame, kFrameHeaderSize + FrameLength(frame));
}

// Answers true for every frame of main 98, including unknown subs and entries dropped because the
// payload was too short. False means null, shorter than a header, or another main.
bool StallageMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != kStallMain) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  PayloadCursor in(p.bytes, p.size);
  switch (FrameSub(frame)) {
    case 0:
      BagMenu::Close(BagMenu::Main());
      RequestStall();
      break;
    case 1: {
      StallGoods g;
      g.serial = in.U32();
      g.templateId = in.U16();
      g.price = in.I32();
      g.count = in.I32();
      if (in.shortRead) break;
      goods.push_back(g);
      // The page stays the same, but the tabs are worked out again: the twelfth entry enables the
      // second tab.
      SetPage(page);
      break;
    }
    case 2: {
      uint32_t serial = in.U32();
      bool withdrawn = in.U8() != 0;
      int32_t count = in.I32();
      if (!in.shortRead) GoodsRemoved(serial, withdrawn, count);
      break;
    }
    case 17:
      switch (in.U8()) {
        case 0:
          hud::LockInterface(false);
          MsgBox::Destroy(notice);
          notice = MsgBox::Create("系统提示", "该地区严禁摆摊", 1, 0);
          break;
        case 1:
          hud::LockInterface(false);
          MsgBox::Destroy(notice);
          notice = MsgBox::Create("系统提示", "该状态不能摆摊", 1, 0);
          break;
        // The stall is granted. idle goes off already here, before the shout is confirmed, and
        // PollDialogs takes over from the next Update.
        case 2:
          idle = false;
          selling = false;
          InputDialog::Destroy(shoutDialog);
          shoutDialog = InputDialog::Create("请设置叫卖内容", "", 0);
          break;
      }
      break;
    case 21: {
      uint32_t id = in.U32();
      bool withdrawn = in.U8() != 0;
      if (!in.shortRead) PetGoodsRemoved(id, withdrawn);
      break;
    }
    case 22: {
      StallPetGoods g;
      g.petId = in.U32();
      g.value = in.U16();
      g.price = in.I32();
      if (in.shortRead || petGoods.size() >= static_cast<size_t>(kMaxPetGoods)) break;
      petGoods.push_back(g);
      // The record itself moves from the character's list to pets, which owns it from now on. A
      // pet that is not in the list still adds a null, so pets and petGoods keep equal indexes.
      int at = PetIndex(g.petId);
      if (at >= 0) pets.push_back(static_cast<SlaveRecord*>(PtrArray::RemoveAt(PetList(), at)));
      else pets.push_back(nullptr);
      SetPage(3);
      break;
    }
    default:
      break;
  }
  return true;
}

// Handles both a withdrawal, which takes the whole entry off, and a sale of count pieces. A stack
// of 10 with 3 sold stays with 7, and a later sale of 7 removes it. The same change is made in
// goods and then in items, which keeps the two paired.
void StallageMenu::GoodsRemoved(uint32_t serial, bool withdrawn, int32_t count) {
  if (withdrawn) {
    // Runs backwards, so an erase does not move an entry that is still to be looked at.
    for (size_t i = goods.size(); i-- > 0;)
      if (goods[i].serial == serial) goods.erase(goods.begin() + static_cast<long>(i));
  } else {
    for (size_t i = 0; i < goods.size(); ++i) {
      if (goods[i].serial != serial) continue;
      if (goods[i].count == count) {
        goods.erase(goods.begin() + static_cast<long>(i));
        break;
      }
      if (goods[i].count > count) {
        goods[i].count -= count;
        break;
      }
    }
  }
  ItemList* list = BagMenu::List();
  for (size_t i = 0; i < items.size(); ++i) {
    Item* item = items[i];
    if (item->m_serial != serial) continue;
    bool stackable = item->m_template && item->m_template->CanDup;
    // Part of a stack was sold: the item stays on the stall with the rest. In the other cases it
    // leaves items, back to the bag when withdrawn or freed when sold.
    if (stackable && !withdrawn && item->m_count != count) {
      item->m_count -= count;
      break;
    }
    items.erase(items.begin() + static_cast<long>(i));
    if (withdrawn) {
      ItemTimers::Hold(item, false);
      if (list) {
        if (list->m_slots) list->m_slots->Add(item);
        list->AddToList(item);
      }
    } else {
      Item::Free(item);
    }
    if (stackable) break;
    // Looks at the same index again after the erase. At index 0 the unsigned value wraps and the
    // loop's increment brings it back to 0.
    --i;
  }
  // Only a sale of the last goods ends the stall. After a withdrawal it stays open, so the player
  // can put up something else.
  if (!withdrawn && goods.empty() && petGoods.empty()) {
    EndStall();
    if (Form* main = hud::FindForm("main1")) hud::SetVisible(main, "baitanshow", false);
  }
}

// petGoods and pets lose the same index together. A withdrawn pet goes back to the character as a
// fresh copy, and the stall's own record is freed in both cases; free accepts the null of a pet
// that was not found.
void StallageMenu::PetGoodsRemoved(uint32_t id, bool withdrawn) {
  for (size_t i = 0; i < petGoods.size(); ++i) {
    if (petGoods[i].petId != id) continue;
    SlaveRecord* pet = i < pets.size() ? pets[i] : nullptr;
    if (withdrawn && pet && PetList()) {
      if (auto* copy = static_cast<SlaveRecord*>(std::calloc(1, sizeof(SlaveRecord)))) {
        *copy = *pet;
        PtrArray::Add(PetList(), copy);
      }
    }
    std::free(pet);
    petGoods.erase(petGoods.begin() + static_cast<long>(i));
    if (i < pets.size()) pets.erase(pets.begin() + static_cast<long>(i));
    if (!withdrawn) break;
    --i;
  }
  if (!withdrawn && petGoods.empty() && items.empty()) {
    EndStall();
    if (Form* main = hud::FindForm("main1")) hud::SetVisible(main, "baitanshow", false);
  }
  SetPage(3);
}

void StallageMenu::EndStall() {
  // Comes first, because the saving reads items and goods, which are emptied below.
  SaveGoodsMemory();
  ItemList* list = BagMenu::List();
  for (Item* item : items) {
    // Ownership goes back to the bag list. Without one the item is freed, since items is cleared
    // next and held the pointer.
    ItemTimers::Hold(item, false);
    if (list) {
      if (list->m_slots) list->m_slots->Add(item);
      list->AddToList(item);
    } else {
      Item::Free(item);
    }
  }
  items.clear();
  goods.clear();
  for (SlaveRecord* pet : pets) {
    // A pet whose id is already in the character's list is freed instead of added, so no pet
    // appears twice.
    if (pet && PetIndex(pet->Id()) < 0 && PetList())
      PtrArray::Add(PetList(), pet);
    else
      std::free(pet);
  }
  pets.clear();
  petGoods.clear();
  // Sent on every call, also when no goods were up.
  StallageSendBare(7);
  InputDialog::Destroy(priceDialog);
  priceDialog = nullptr;
  if (form) form->Close(true);
  hud::LockInterface(false);
  idle = true;
  selling = false;
  if (Component* c = form ? form->GetComponent("startstop") : nullptr) c->SetSprite("bt1_baitan.spr");
}

int StallageMenu::SlotOf(const Component* c) const {
  return c && c->name ? NumberAfter(c->name, c->name[0] == 's' ? "s" : "N") : 0;
}

// Only sends the request; the lists change when 98/2 or 98/21 answers. On goods pages the index
// spans all pages: page 1, slot 3 is 1 * 12 + 3 - 1 = 14. Pets have a single page, so there the
// slot alone counts.
void StallageMenu::Withdraw(int slot) {
  if (page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (i >= petGoods.size()) return;
    uint8_t body[4];
    PutU32(body, petGoods[i].petId);
    SendCharacterRequest(kStallMain, 23, body, sizeof body);
    return;
  }
  size_t i = static_cast<size_t>(page * kSlots + slot - 1);
  if (i >= goods.size()) return;
  uint8_t body[4];
  PutU32(body, goods[i].serial);
  SendCharacterRequest(kStallMain, 4, body, sizeof body);
}

void StallageMenu::OnSlot(ComponentEvent* e, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  int slot = m->SlotOf(e->component);
  if (!slot || (e->type != COMPONENT_EVENT_TYPE_CLICK && e->type != COMPONENT_EVENT_TYPE_RIGHT_UP)) return;
  // Goods cannot be taken back while selling runs; the player has to stop it with "startstop"
  // first.
  if (m->selling) {
    m->ShowNotice("摆摊状态下不允许撤消摆摊物品");
    return;
  }
  uint32_t now = plat::TimeGetTime();
  // A right click withdraws at once, a plain click needs a second one within 500 ms: a click at
  // 1000 sets the deadline to 1500, and one at 1400 withdraws. The deadline is then cleared, so
  // the next click starts a new pair.
  if (e->type == COMPONENT_EVENT_TYPE_RIGHT_UP || hud::Before(m->slotDeadline, now)) {
    m->slotDeadline = 0;
    m->Withdraw(slot);
  } else {
    m->slotDeadline = now + kStallDoubleClickMs;
  }
}

void StallageMenu::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  int slot = m->SlotOf(c);
  int x = formX + c->x, y = formY + c->y;
  if (m->page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (i < m->pets.size() && m->pets[i])
      DrawSlaveFrame(m->petIcons, "bt_human_f_mon.spr", static_cast<int>(m->pets[i]->appearance), x, y, alpha);
    return;
  }
  size_t i = static_cast<size_t>(m->page * kSlots + slot - 1);
  // Needs both halves of the pair: an item already sent but not yet confirmed by 98/1 has no goods
  // entry and is not drawn.
  if (i >= m->goods.size() || i >= m->items.size()) return;
  const Item* item = m->items[i];
  item->DrawIcon(x, y, 256, c->width, c->height, item->m_expired != 0);
  DrawCellTexts(item, x, y, item->m_count);
}

// Answers whether a tip was shown; an empty slot, a missing pet record or an item without template
// gives false.
bool StallageMenu::SlotTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  int slot = m->SlotOf(c);
  if (m->page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (i >= m->pets.size() || !m->pets[i]) return false;
    char text[1024];
    BuildSlaveTooltip(m->pets[i], text, sizeof text);
    ShowItemTip(rightX, topY - 200, text, 0, true);
    return true;
  }
  size_t i = static_cast<size_t>(m->page * kSlots + slot - 1);
  if (i >= m->goods.size() || i >= m->items.size() || !m->items[i]->m_template) return false;
  m->items[i]->DrawTip(rightX, topY, 0);
  return true;
}

// The name comes from the item or pet, the price from the entry of the same index, so a slot stays
// blank until both are there.
void StallageMenu::DrawName(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  int slot = m->SlotOf(c);
  char text[256];
  if (m->page == 3) {
    size_t i = static_cast<size_t>(slot - 1);
    if (i >= m->petGoods.size() || i >= m->pets.size() || !m->pets[i]) return;
    std::snprintf(text, sizeof text, "%s\n单价:%s", m->pets[i]->Name().c_str(), StallMenuThousands(m->petGoods[i].price).c_str());
  } else {
    size_t i = static_cast<size_t>(m->page * kSlots + slot - 1);
    if (i >= m->goods.size() || i >= m->items.size() || !m->items[i]->m_template) return;
    const ItemTemplate* t = m->items[i]->m_template;
    std::snprintf(text, sizeof text, "%s\n单价:%s", t->Name ? t->Name : "", StallMenuThousands(m->goods[i].price).c_str());
  }
  DrawOutlined(formX + c->x + 2, formY + c->y + 2, text, 255, 255, 255);
}

void StallageMenu::DrawShout(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  if (!m->shout.empty()) DrawOutlined(formX + c->x, formY + c->y, m->shout.c_str(), 255, 255, 255);
}

void StallageMenu::OnButton(ComponentEvent* e, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  if (!e->component || !e->component->name) return;
  const char* n = e->component->name;
  // The tabs act on the press, the other buttons on the click. "page4b" gives 4 and so page 3, the
  // pets.
  if (int p = NumberAfter(n, "page")) {
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) m->SetPage(p - 1);
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (!std::strcmp(n, "next")) {
    // May ask for a page that does not exist; ShowStallPage clamps it. From the pets, "next" asks
    // for page 4 and lands on the last goods page open, and "prev" from page 0 stays there.
    m->SetPage(m->page + 1);
  } else if (!std::strcmp(n, "prev")) {
    m->SetPage(m->page - 1);
  } else if (!std::strcmp(n, "hide")) {
    m->Hide();
  } else if (!std::strcmp(n, "startstop")) {
    // Stopping leaves the goods on the stall and only allows changes again. The goods are saved at
    // this point too, not just when the stall ends.
    if (m->selling) {
      e->component->SetSprite("bt1_baitan.spr");
      m->selling = false;
      m->SaveGoodsMemory();
      StallageSendBare(6);
    } else if (m->goods.empty() && m->petGoods.empty()) {
      m->ShowNotice("请先设置摆摊物品");
    } else {
      // One byte longer than the longest shout and zeroed, so at least one zero follows the text.
      uint8_t body[35] = {};
      std::memcpy(body, m->shout.data(), std::min<size_t>(m->shout.size(), 34));
      SendCharacterRequest(kStallMain, 5, body, sizeof body);
      e->component->SetSprite("bt1_shoutan.spr");
      m->selling = true;
    }
  }
}

// The first click selects the pet, a second on the same pet within 500 ms opens its price dialog.
// A row without a pet does nothing, nor does any row once 12 pets are up.
void StallageMenu::OnPetRow(ComponentEvent* e, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  int n = NumberAfter(e->component->name, "name");
  SlaveRecord* pet = PetAt(n - 1);
  if (!pet || m->petGoods.size() >= static_cast<size_t>(kMaxPetGoods)) return;
  uint32_t now = plat::TimeGetTime();
  if (hud::Before(g_petDeadline, now) && pet->Id() == m->selectedId) {
    g_petDeadline = 0;
    SlaveRecord* chosen = PetAt(PetIndex(m->selectedId));
    if (!chosen) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "当前宠物不存在!");
    } else if (chosen->InBattle()) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "当前宠物处于参战状态，不允许买卖!");
    } else if (chosen->BindKind()) {
      ChatSystem::ShowSystemMessage("%s", 5, 0, "当前宠物已经绑定, 不允许买卖!");
    } else {
      hud::LockInterface(false);
      InputDialog::Destroy(m->priceDialog);
      m->priceDialog = InputDialog::Create("请设置出售价格(总价哦)", "", 5);
      // Marks the dialog as one for a pet. The id is stored apart from selectedId, because another
      // row can be selected while the dialog is open.
      m->pendingSerial = kNone;
      m->pricingPet = true;
      m->pricedPetId = chosen->Id();
    }
    return;
  }
  g_petDeadline = now + kStallDoubleClickMs;
  PtrArray* list = PetList();
  // Clears the mark on every pet first, so exactly one is selected afterwards.
  for (int i = 0; list && i < list->count; ++i) static_cast<SlaveRecord*>((*list)[i])->selected = 0;
  pet->selected = 1;
  // The server is told only when the selection changes, not on repeated clicks on the same pet.
  if (pet->Id() != m->selectedId) {
    uint8_t body[4];
    PutU32(body, pet->Id());
    SendCharacterRequest(78, 50, body, sizeof body);
  }
  m->selectedId = pet->Id();
  if (pet->dead) pet->SetInBattle(0);
  m->selectedIndex = n - 1;
}

void StallageMenu::DrawPetRow(Component* c, int formX, int formY, int alpha, void* user) {
  auto* m = static_cast<StallageMenu*>(user);
  int n = NumberAfter(c->name, "name");
  int x = formX + c->x, y = formY + c->y;
  // Rows past the pet slots the player has opened are locked.
  if (n > g_slaveCapacity) {
    DrawSlaveFrame(m->lockIcon, "BT_BAG_LOCK.spr", 0, x, y, alpha);
    return;
  }
  SlaveRecord* pet = PetAt(n - 1);
  if (!pet) return;
  // Drawn with the enabled state left by the previous draw, as the new one is set just below; a
  // change therefore shows one draw later. A disabled row is drawn at half strength, 255 becoming
  // 127.
  DrawSlaveFrame(m->petIcons, "bt_human_f_mon.spr", static_cast<int>(pet->appearance), x, y,
                 c->enabled ? alpha : alpha / 2);
  // Worked out again on each draw, so a row becomes available by itself once its pet is out of
  // battle, out of formation, not busy and not bound.
  c->SetEnable(!pet->InBattle() && !pet->InFormation() && !pet->BusyMark() && !pet->BindKind());
  if (pet->Id() == m->selectedId) DrawSelectFrame(x, y, 3, 255);
}
