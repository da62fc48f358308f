/*
 * Runs the bounty board: it keeps the list of open bounties, draws it a page at a time and turns
 * the player's choices into main-84 requests. OnPacket fills and sorts entries_, and drawing and
 * clicking both reach them through RowEntry, so a row means the same entry in both. Clicks only
 * change state or open a dialog; Update polls the dialogs for their answers and sends accept and
 * raise, while Post sends a new bounty directly. selectedId_ links the steps, since it is set by a
 * first click on a row and read when an answer arrives. Closing is a flag that Update reports, and
 * the holder then calls Destroy.
 */
#include "client/src/windows/chat/wantedMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/bagMenu.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatTrafficCommon.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
// At 25 units a second this is 7 * 86400 * 25 = 15120000.
constexpr uint32_t kSevenDays = 15120000;  // in 40-ms units
constexpr int64_t kLeastBounty = 10000, kLeastRaise = 1000;
constexpr size_t kWantedNameField = 64;

Component* WantedFind(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
// Prefers the live edit buffer over the caption, so half-typed text is seen too. A missing
// component reads as "", which the number parsers below turn into 0.
const char* EditText(const Component* c) {
  return c ? (c->editBuffer ? c->editBuffer : c->Caption()) : "";
}
void SetEditText(Component* c, const char* text) {
  if (c) c->SetCaption(text, -1);
}
bool IsFocused(const Component* c) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui && ui->focusedEdit == c;
}
// "money" held within 10000 .. the player's money.
void ClampAmount(Component* money) {
  if (!money) return;
  // Empty or non-numeric text parses as 0 and is therefore raised to 10000.
  int64_t amount = std::strtoll(EditText(money), nullptr, 10), owned = WantedMenu::PlayerMoney();
  char text[24];
  if (amount < kLeastBounty) {
    SetEditText(money, "10000");
  } else if (amount > owned) {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(owned));
    SetEditText(money, text);
  }
}
}  // namespace

// Each purse is added only when positive, so a negative amount in one cannot reduce the other.
// Without a character the result is 0, which also hides the posting parts in Update.
int64_t WantedMenu::PlayerMoney() {
  if (!g_character) return 0;
  int64_t money = 0;
  if (g_character->bag && g_character->bag->m_money > 0) money += g_character->bag->m_money;
  if (g_character->warehouse && g_character->warehouse->m_money > 0) money += g_character->warehouse->m_money;
  return money;
}

// Splits the remaining units by 2160000 a day, 90000 an hour, 1500 a minute and 25 a second. An
// elapsed value of 2250000 (one day and one hour) leaves 12870000, shown as 5 days, 23 hours, 0
// minutes, 0 seconds.
std::string WantedMenu::TimeLeft(uint32_t elapsed) {
  // Subtracting in signed 64 bits lets an overdue bounty go negative and be held at 0; in uint32_t
  // it would wrap to a huge time.
  int64_t r = static_cast<int64_t>(kSevenDays) - elapsed;
  if (r < 0) r = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%d天%d小时%d分%d秒", static_cast<int>(r / 2160000),
                static_cast<int>(r % 2160000 / 90000), static_cast<int>(r % 90000 / 1500),
                static_cast<int>(r % 1500 / 25));
  return text;
}

std::string WantedMenu::Detail(const WantedEntry& e) {
  char text[256];
  std::snprintf(text, sizeof text, e.online ? "目标:%s\n赏金:%u\n剩余时间:%s\n在线" : "目标:%s\n赏金:%u\n剩余时间:%s\n离线",
                e.name.c_str(), e.bounty, TimeLeft(e.elapsed).c_str());
  return text;
}

WantedMenu* WantedMenu::Create() {
  auto* w = new WantedMenu();
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form_ = ui ? ui->GetForm("xuanshang") : nullptr;
  if (Form* f = w->form_) {
    for (const char* n : {"close", "Left", "Right", "post"})
      if (Component* c = WantedFind(f, n)) c->SetEventCallback(OnButton, w);
    SetEditText(WantedFind(f, "name"), "");
    if (Component* money = WantedFind(f, "money")) {
      SetEditText(money, "0");
      money->SetDrawCallback(DrawMoney, w);
    }
    for (int i = 1; i <= kRows; ++i) {
      char n[4];
      std::snprintf(n, sizeof n, "%d", i);
      if (Component* c = WantedFind(f, n)) {
        c->SetEventCallback(OnButton, w);
        c->SetDrawCallback(DrawRow, w);
      }
    }
    f->Open(false);
  }
  // With no entries yet this hides both page arrows.
  w->SetPage(0);
  return w;
}

void WantedMenu::Destroy(WantedMenu* w) {
  if (!w) return;
  InputDialog::Destroy(w->raiseInput_);
  MsgBox::Destroy(w->box_);
  // The form's callbacks carry w as their user pointer, so they have to be released before w is
  // deleted.
  ReleaseFormHooks(w->form_, w);
  if (w->form_) w->form_->Close(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  delete w;
}

// Maps a row of 1 to 10 on the current page to its entry: row 3 on page_ 2 is index 22. Rows out
// of range or past the end give null, which callers treat as an empty row.
const WantedEntry* WantedMenu::RowEntry(int row) const {
  size_t index = static_cast<size_t>(row - 1 + page_ * kRows);
  return row >= 1 && row <= kRows && index < entries_.size() ? &entries_[index] : nullptr;
}

void WantedMenu::SetPage(int n) {
  // The last page counts from 0: 20 entries give 1 and 21 give 2. Clamping to it lets the arrow
  // clicks pass page_ - 1 or page_ + 1 unchecked.
  int last = entries_.empty() ? 0 : (static_cast<int>(entries_.size()) - 1) / kRows;
  page_ = std::clamp(n, 0, last);
  if (Component* c = WantedFind(form_, "Left")) c->SetVisible(page_ != 0);
  if (Component* c = WantedFind(form_, "Right")) c->SetVisible(page_ != last);
}

void WantedMenu::ShowNotice(const char* title, const char* text) {
  MsgBox::Destroy(box_);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  box_ = MsgBox::Create(title, text, 1, 0);
  // Result 2 is neither accept (0) nor raise (1), so Update just removes the box.
  if (box_) box_->SetButtonResult(0, 2);
}

void WantedMenu::Post() {
  const char* name = EditText(WantedFind(form_, "name"));
  // The field may hold a name or a player id, so both are compared. The test for an empty field
  // keeps its parsed 0 from being taken as an id.
  bool self = g_character && (std::strcmp(name, g_character->name) == 0 ||
                              (*name && std::strtoul(name, nullptr, 10) == g_character->id));
  if (self) {
    ShowNotice("提示", "不可追杀自己!");
    return;
  }
  Component* money = WantedFind(form_, "money");
  // DrawMoney leaves a focused field alone, so the amount may still be out of range here and is
  // clamped once more before sending.
  ClampAmount(money);
  auto amount = static_cast<uint32_t>(std::strtoul(EditText(money), nullptr, 10));
  size_t length = std::strlen(name);
  if (length > kWantedNameField) length = CutLength(name, kWantedNameField);
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU32(body, amount);
  std::memcpy(body + 4, name, length);
  // The length covers the 4-byte amount, the name and one closing zero, which the zeroed frame
  // already holds; a 5-byte name sends 10 bytes.
  SendFrame(frame, length + 5, 84, 2);
}

void WantedMenu::OnRow(int row) {
  const WantedEntry* e = RowEntry(row);
  if (!e) return;
  // The first click on a row only selects it; a second click on the same entry opens its box.
  if (e->targetId != selectedId_) {
    selectedId_ = e->targetId;
    return;
  }
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
  MsgBox::Destroy(box_);
  box_ = MsgBox::Create("资料", Detail(*e).c_str(), 3, 0);
  if (!box_) return;
  box_->SetButtonCaption(0, "接受");
  box_->SetButtonCaption(1, "加码");
  // Update reads these results: 0 sends 84/3 for the selected target and 1 opens the raise dialog.
  box_->SetButtonResult(0, 0);
  box_->SetButtonResult(1, 1);
  box_->SetButtonEnabled(0, canAccept_ != 0);
  box_->SetButtonEnabled(1, PlayerMoney() >= kLeastRaise);
}

void WantedMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<WantedMenu*>(user);
  const char* n = e->component->name;
  if (std::strcmp(n, "close") == 0) {
    w->closed_ = 1;
  } else if (std::strcmp(n, "Left") == 0) {
    w->SetPage(w->page_ - 1);
  } else if (std::strcmp(n, "Right") == 0) {
    w->SetPage(w->page_ + 1);
  } else if (std::strcmp(n, "post") == 0) {
    w->Post();
  } else {
    int row = std::atoi(n);
    if (row >= 1 && row <= kRows) w->OnRow(row);
  }
}

bool WantedMenu::Update(WantedMenu* w) {
  if (!w) return false;
  // The board's posting parts show only to a player who can pay a bounty.
  bool rich = PlayerMoney() >= kLeastBounty;
  for (const char* n : {"post", "name", "money"})
    if (Component* c = WantedFind(w->form_, n)) c->SetVisible(rich);
  // A result of -1 means the box is still unanswered. The answer is copied out before the box is
  // destroyed.
  if (w->box_ && w->box_->GetResult() != -1) {
    int result = w->box_->GetResult();
    MsgBox::Destroy(w->box_);
    w->box_ = nullptr;
    if (result == 0) {
      if (w->selectedId_ != 0) {
        uint8_t frame[kSendBufferSize] = {};
        PutU32(FrameBody(frame), w->selectedId_);
        SendFrame(frame, 4, 84, 3);
        if (w->form_) w->form_->Open(false);
      }
    } else if (result == 1) {
      w->raiseInput_ = InputDialog::Create("加码", "1000", 2);
    }
  }
  if (w->raiseInput_ && w->raiseInput_->GetResult() != -1) {
    auto amount = static_cast<uint32_t>(std::strtoul(w->raiseInput_->GetText(), nullptr, 10));
    // Text that parses as 0 sends nothing, but the dialog is still removed and the board reopened
    // below.
    if (w->raiseInput_->GetResult() == 1 && amount != 0 && w->selectedId_ != 0) {
      uint8_t frame[kSendBufferSize] = {};
      PutU32(FrameBody(frame), w->selectedId_);
      PutU32(FrameBody(frame) + 4, amount);
      SendFrame(frame, 8, 84, 4);
    }
    InputDialog::Destroy(w->raiseInput_);
    w->raiseInput_ = nullptr;
    if (w->form_) w->form_->Open(false);
  }
  return !w->closed_;
}

bool WantedMenu::OnPacket(WantedMenu* w, const uint8_t* frame, size_t size) {
  if (!w || !frame || size < kFrameHeaderSize || FrameMain(frame) != 84) return false;
  CharacterPayload p = CharacterPayload::Of(frame, size);
  switch (FrameSub(frame)) {
    case 1: {
      uint32_t id = p.U32(0);
      // Entries are keyed by target id, so a repeated 84/1 refreshes bounty, time and online state
      // in place; the name is read only for a new entry.
      auto it = std::find_if(w->entries_.begin(), w->entries_.end(),
                             [id](const WantedEntry& e) { return e.targetId == id; });
      if (it == w->entries_.end()) {
        WantedEntry e;
        e.targetId = id;
        e.name = p.Text(13, kWantedNameField);
        w->entries_.push_back(e);
        it = w->entries_.end() - 1;
      }
      it->bounty = p.U32(4);
      it->elapsed = p.U32(8);
      it->online = p.U8(12);
      // The fields must be written before this sort, because afterwards `it` may point at another
      // entry. Being stable, it keeps equal bounties in their previous order.
      std::stable_sort(w->entries_.begin(), w->entries_.end(),
                       [](const WantedEntry& a, const WantedEntry& b) { return a.bounty > b.bounty; });
      // A new entry can add a page: the eleventh moves the last page from 0 to 1, and "Right" has
      // to appear.
      w->SetPage(w->page_);
      return true;
    }
    case 5:
      w->canAccept_ = 0;
      return true;
    case 6: {
      w->selectedId_ = 0;
      std::string text = p.Text(0, p.size);
      w->ShowNotice("资料", text.c_str());
      return false;
    }
    default:
      return false;
  }
}

void WantedMenu::DrawRow(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<WantedMenu*>(user);
  int row = std::atoi(c->name ? c->name : "0");
  const WantedEntry* e = w->RowEntry(row);
  Font* font = g_middleFont;
  const char* text = nullptr;
  uint16_t colour = g_defaultTextColor;
  if (e) {
    text = e->name.c_str();
    if (!e->online) colour = MakeColor(128, 128, 128);
    c->SetHint(Detail(*e).c_str());
  } else if (row == 1 && w->entries_.empty()) {
    text = "暂时没有资料";
    c->SetHint(nullptr);
  } else {
    c->SetHint(nullptr);
  }
  if (!text || !font) return;
  // The font is shared, so its colour is put back after the row is drawn.
  uint16_t old = font->color;
  font->color = colour;
  int width = MeasureTextWidth(font, "%s", text);
  DrawText(font, formX + c->x + (c->width - width) / 2, formY + c->y + 2, 0, "%s", text);
  font->color = old;
}

void WantedMenu::DrawMoney(Component* c, int, int, int, void*) {
  // Clamping during typing would spoil the input: the "2" of 20000 would at once become 10000.
  if (!IsFocused(c)) ClampAmount(c);
}
