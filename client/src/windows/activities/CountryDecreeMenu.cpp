/*
 * Shows a country's office holders, finances and line of kings, and turns the buttons of three
 * forms into requests of main command 125. Data comes in through OnPacket, which stores it,
 * refreshes the captions and hands names and a count on to the appointment form. Going out, a
 * click opens a dialog and keeps its pointer; Update looks at the dialog's result on later calls
 * and sends the request once it is no longer -1. The country window owns the appointment form's
 * object and polls it, while the decree form is reached through a file-level pointer. The forms
 * are looked up, not created, so their components must be unhooked before an object is deleted.
 */
#include "client/src/windows/activities/CountryDecreeMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/PtrArray.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/map/mapPlayer.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/Font.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/activities/ActivityCommon.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "platform/sys/clock.h"

namespace {
// The hero's country office is the office badge the server gives the map
// player (1 king, 2 and 3 the chancellors, 4 the general, 0 none).
int OwnOffice() { return g_character && g_character->hero ? g_character->hero->m_badgeIndex : 0; }
bool IsKing() { return OwnOffice() == 1; }

}  // namespace

void CopyOfficeName(char out[20], const char* text, size_t available) {
  size_t n = 0;
  while (n < available && n < 19 && text[n]) {
    const auto lead = static_cast<unsigned char>(text[n]);
    const size_t width = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    // Stops before a character that would not fit whole. With 18 bytes copied, a two-byte
    // character would need 20, so it is dropped and the last two bytes stay zero. The trail byte
    // is read only once n + width is known to lie within the available bytes, and a lead byte
    // followed by zero ends the copy too.
    if (n + width > 19 || n + width > available || (width == 2 && !text[n + 1])) break;
    n += width;
  }
  std::memcpy(out, text, n);
  std::memset(out + n, 0, 20 - n);
}

namespace {
void CopyName(char out[20], const char* text, size_t available) { CopyOfficeName(out, text, available); }

// The index is the office number less one, in this table and the two tip tables below as well as
// in names and ids, so their orders must stay in step.
const char* const kOfficeComponents[4] = {"guowang", "chengxiang1", "chengxiang2", "jiangjun"};
const char* const kHolderTips[4] = {"在任国王: %s", "在任左丞: %s", "在任右丞: %s", "在任将军: %s"};
const char* const kVacantTips[4] = {"暂无在任国王", "暂无在任左丞", "暂无在任右丞", "暂无在任将军"};

// Gives 1 to 4 for an office component and 0 for anything else. Callers rely on the 0: the click
// handler takes it as the close button, and the draw and tip callbacks do nothing.
int OfficeOf(const Component* c) {
  for (int i = 0; i < 4; ++i)
    if (c && c->name && !std::strcmp(c->name, kOfficeComponents[i])) return i + 1;
  return 0;
}

// Set by WangzhiMenu::Create and read through Current(), which is how the country window's "banbu"
// button finds the decree editor. It is null before the first Create and after the current one is
// destroyed.
WangzhiMenu* g_wangzhi = nullptr;
}  // namespace

void SendCountryRequest(uint8_t sub, const uint8_t* rest, size_t length) {
  // The first four bytes stay zero and the country goes in the fifth, so the caller's data starts
  // at offset 5. An appointment with its 24 bytes goes out as 29.
  uint8_t body[512] = {};
  body[4] = g_character ? g_character->country : 0;
  // Cuts the data to the 507 bytes left after the prefix, so the copy cannot run past the buffer.
  // Longer input is shortened without notice.
  if (length > sizeof body - 5) length = sizeof body - 5;
  if (length) std::memcpy(body + 5, rest, length);
  activity::Send(125, sub, body, 5 + length);
}

// ---------------------------------------------------------------- appointments

BaiguanMenu* BaiguanMenu::Create() {
  auto* w = new BaiguanMenu();
  w->sprites[0] = LoadSprite("BT_GUOWANG.spr", false);
  w->sprites[1] = LoadSprite("BT_CHENGXIANG.spr", false);
  w->sprites[2] = LoadSprite("BT_JIANGJUN.spr", false);
  w->form = activity::FindForm("baiguan");
  if (!w->form) return w;
  for (const char* name : kOfficeComponents)
    if (Component* c = activity::Find(w->form, name)) {
      c->SetDrawCallback(DrawOffice, w);
      c->SetTipCallback(OfficeTip, w);
      // The king's component gets a picture and a tip but no click handler, because this form
      // appoints only offices 2 to 4.
      if (std::strcmp(name, "guowang") != 0) c->SetEventCallback(OnButton, w);
    }
  activity::Hook(w->form, "close", OnButton, w);
  return w;
}

void BaiguanMenu::Destroy(BaiguanMenu* w) {
  if (!w) return;
  activity::Unhook(w->form, w);
  for (Sprite*& s : w->sprites) FreeSprite(s), s = nullptr;
  InputDialog::Destroy(w->box);
  MsgBox::Destroy(w->confirm);
  delete w;
}

void BaiguanMenu::Toggle() {
  if (!form) return;
  if (form->open)
    form->Close(false);
  else
    form->Open(false);
}

// Ignores offices outside 1 to 4. The name must be a full 20-byte field or end in a zero before
// that, since up to 20 bytes may be read.
void BaiguanMenu::SetName(int o, const char* name) {
  if (o >= 1 && o <= 4) CopyName(names[o - 1], name, 20);
}

void BaiguanMenu::SetCount(int32_t n) {
  if (n == count && form) return;
  count = n;
  if (Component* c = activity::Find(form, "num")) c->SetCaptionF(1, "%d", n);
}

void BaiguanMenu::Update() {
  if (box && box->result != -1) {
    const bool accepted = box->result == 1;  // the input box's OK
    // The text is copied out before the box is destroyed, so nothing below depends on the dialog's
    // own buffer.
    std::string text = box->GetText() ? box->GetText() : "";
    InputDialog::Destroy(box);
    box = nullptr;
    if (accepted && !text.empty()) {
      char own[16];
      std::snprintf(own, sizeof own, "%u", g_character ? g_character->id : 0u);
      // The king may be typed as a name or as an id, so both are compared. Ids are compared as
      // numbers: for id 42, "42" and "042" both match, while a name that does not start with a
      // number parses as 0.
      if ((g_character && text == g_character->name) || std::strtoul(text.c_str(), nullptr, 10) == std::strtoul(own, nullptr, 10)) {
        ChatSystem::ShowSystemMessage("国王不可再任其他官职", 5, 0);
      } else {
        // Four bytes of office followed by the 20-byte name field make up the 24. The server gets
        // the typed text as it is, name or id, in the same field.
        uint8_t rest[24] = {};
        PutU32(rest, static_cast<uint32_t>(office));
        CopyName(reinterpret_cast<char*>(rest + 4), text.c_str(), text.size());
        SendCountryRequest(13, rest, sizeof rest);
      }
    } else if (accepted && office >= 2 && office <= 4 && names[office - 1][0]) {
      confirm = MsgBox::Create("警告", "确实要对该职位进行罢黜吗？", 2, 0);
    }
  }
  if (confirm && confirm->result != -1) {
    // The two dialogs number their answers differently: here 0 confirms, while the input box above
    // reports OK as 1.
    if (confirm->result == 0) {
      // A dismissal is the appointment request with the name field left all zero.
      uint8_t rest[24] = {};
      PutU32(rest, static_cast<uint32_t>(office));
      SendCountryRequest(13, rest, sizeof rest);
    }
    MsgBox::Destroy(confirm);
    confirm = nullptr;
  }
}

void BaiguanMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* w = static_cast<BaiguanMenu*>(user);
  const int o = OfficeOf(e->component);
  if (o >= 2) {
    // Any input box still open is dropped first, so a second click replaces it and the answer
    // belongs to the office stored below.
    InputDialog::Destroy(w->box);
    w->box = InputDialog::Create("请输入你想任命玩家的名称或ID\n     <不填则代表罢黜>", "", 0);
    w->office = o;
  } else if (o == 0 && w->form) {
    w->form->Close(false);
  }
}

void BaiguanMenu::DrawOffice(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<BaiguanMenu*>(user);
  const int o = OfficeOf(c);
  if (!o) return;
  // The two chancellors share the middle sprite: offices 1, 2, 3 and 4 use sprites 0, 1, 1 and 2.
  // Frame 0 is drawn for a held office and frame 1 for a vacant one, judged by whether the name is
  // empty.
  Sprite* s = w->sprites[o == 1 ? 0 : o == 4 ? 2 : 1];
  const int frame = w->names[o - 1][0] ? 0 : 1;
  if (s && frame < s->frameCount) DrawSpriteFrame(s, frame, formX + c->x, formY + c->y, 256, 0);
}

bool BaiguanMenu::OfficeTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<BaiguanMenu*>(user);
  const int o = OfficeOf(c);
  if (!o) return false;
  char text[64];
  if (w->names[o - 1][0])
    std::snprintf(text, sizeof text, kHolderTips[o - 1], w->names[o - 1]);
  else
    std::snprintf(text, sizeof text, "%s", kVacantTips[o - 1]);
  ShowItemTip(rightX, topY, text, 0, true);
  return true;
}

// ---------------------------------------------------------------- the country window

CountryDecreeMenu* CountryDecreeMenu::Create() {
  auto* w = new CountryDecreeMenu();
  w->form = activity::FindForm("guowang");
  // Created before the form check, so the appointment object exists even when the country form is
  // not found. In that case lineage and its scroll bar stay null, which is why later code tests
  // them.
  w->baiguan = BaiguanMenu::Create();
  if (!w->form) return w;
  activity::Caption(w->form, "time", "");
  activity::Caption(w->form, "gold", "0");
  activity::Caption(w->form, "guoli", "0");
  for (const char* name : {"banbu", "renming", "zhengshui", "chongzi", "close"}) activity::Hook(w->form, name, OnButton, w);
  if (Component* c = activity::Find(w->form, "msg")) c->SetDrawCallback(DrawLineage, w);
  w->lineageBar = CreateScrollBar(w->form, "up", "down", "bar", "area", true, 0, 255);
  Component* rows[kRows] = {};
  for (int r = 1; r <= kRows; ++r) rows[r - 1] = activity::Findf(w->form, "name%d", r);
  w->lineage = new ListBox(kRows, rows, w);
  w->lineage->SetScrollBar(w->lineageBar);
  return w;
}

void CountryDecreeMenu::Open() {
  if (form) form->Open(false);
}

CountryDecreeMenu::~CountryDecreeMenu() {
  BaiguanMenu::Destroy(baiguan);
  InputDialog::Destroy(donation);
  MsgBox::Destroy(taxBox);
  if (lineage) {
    // The row components belong to the form and remain after the list is gone, so their callbacks
    // and wheel target are cleared before the list is deleted.
    for (Component* c : lineage->rowComponents)
      if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr), c->SetWheelTarget(nullptr);
    delete lineage;
  }
  if (lineageBar) lineageBar->Free();
  activity::Unhook(form, this);
}

void CountryDecreeMenu::ShowDate() {
  // Zero stands for no accession date and blanks the caption instead of showing a converted zero
  // time.
  if (!accession) {
    activity::Caption(form, "time", "");
    return;
  }
  const plat::LocalTime t = plat::LocalTimeOf(accession);
  char text[64];
  std::snprintf(text, sizeof text, "公元%04d年%02d月%02d日", t.year, t.month, t.day);
  activity::Caption(form, "time", text);
}

// The office must be 1 to 4, as it is not checked here. OnPacket passes only such values. The
// stored copy, already cut and zero-filled, is what goes on to the appointment form.
void CountryDecreeMenu::SetHolder(int office, uint32_t id, const uint8_t* name, size_t available) {
  ids[office - 1] = id;
  CopyName(names[office - 1], reinterpret_cast<const char*>(name), available);
  if (baiguan) baiguan->SetName(office, names[office - 1]);
}

void CountryDecreeMenu::AddLineage(int country, int32_t generation, const char* name) {
  char row[64];
  std::snprintf(row, sizeof row, "第%d世国王 %s", generation, name);
  if (!lineage) return;
  lineage->AddRow(row);
  char text[160];
  // The founder is taken from the list's first row and the number of kings from the generation
  // just added, so rows must be added oldest first. After generations 1, 2 and 3 the text names
  // the first row and the figure 3.
  std::snprintf(text, sizeof text, "    自我%s 开创%s，已传世%d位", lineage->GetCell(0, 0), CountryName(country), generation);
  lineageText = text;
}

bool CountryDecreeMenu::OnPacket(const uint8_t* frame, size_t size) {
  if (!frame || size < kFrameHeaderSize || FrameMain(frame) != 125) return false;
  const uint8_t* b = FrameBody(frame);
  const size_t n = activity::PayloadLength(frame, size);
  // Reads past the end of the payload give 0, and the name reader below gives zero available
  // bytes, so a short message yields zeros and empty names instead of reading outside the frame.
  auto u32 = [&](size_t at) { return at + 4 <= n ? GetU32(b + at) : 0u; };
  auto i32 = [&](size_t at) { return static_cast<int32_t>(u32(at)); };
  auto name = [&](size_t at) { return std::pair<const uint8_t*, size_t>(b + (at < n ? at : n), at < n ? n - at : 0); };
  auto number = [&](const char* component, int32_t v) {
    if (Component* c = activity::Find(form, component)) c->SetCaptionF(1, "%d", v);
  };
  switch (FrameSub(frame)) {
    case 2:
      // Ids are four bytes apart from offset 5 and names 20 bytes apart from offset 21. For office
      // 4 that means the id at 17 and the name at 81.
      for (int o = 1; o <= 4; ++o) {
        auto [text, available] = name(21 + 20 * (o - 1));
        SetHolder(o, u32(5 + 4 * (o - 1)), text, available < 20 ? available : 20);
      }
      strength = i32(125), treasury = i32(133), accession = u32(141);
      if (baiguan) baiguan->SetCount(i32(129));
      number("gold", treasury);
      number("guoli", strength);
      ShowDate();
      return true;
    case 7: strength = i32(1), number("guoli", strength); return true;
    case 9: if (baiguan) baiguan->SetCount(i32(1)); return true;
    case 10: treasury = i32(1), number("gold", treasury); return true;
    case 15: {
      const int32_t gain = i32(1), change = i32(5);
      char text[160];
      // A loss of strength is reported even if there was also a gain. With neither a loss nor a
      // gain of at least 1, no box is shown, but the packet still counts as handled. The value is
      // widened before negation because the lowest 32-bit number has no positive 32-bit
      // counterpart.
      if (change < 0)
        std::snprintf(text, sizeof text, "征税失败，民怨沸腾！\n国力下降%lld点", -static_cast<long long>(change));
      else if (gain >= 1)
        std::snprintf(text, sizeof text, "征税成功，子民纷纷响应！\n国库资金增加%d", gain);
      else
        return true;
      MsgBox::Destroy(taxBox);
      taxBox = MsgBox::Create("提示", text, 1, 0);
      return true;
    }
    case 16: {
      auto [text, available] = name(5);
      // The holder is stored first because AddLineage below takes the new king's name from
      // names[0].
      SetHolder(1, u32(1), text, available < 20 ? available : 20);
      accession = u32(29);
      ShowDate();
      AddLineage(n ? b[0] : 0, i32(25), names[0]);
      return true;
    }
    case 17: case 18: case 19: {
      auto [text, available] = name(5);
      // Sub commands 17, 18 and 19 map to offices 2, 3 and 4.
      SetHolder(FrameSub(frame) - 15, u32(1), text, available < 20 ? available : 20);
      return true;
    }
    case 20: {
      const int country = n ? b[0] : 0;
      // This count comes from the message and is only an upper limit. A 69-byte payload holds two
      // 32-byte rows after its 5-byte head, so a count of 10 still adds two, and a negative count
      // adds none.
      const int32_t rows = i32(1);
      // Only the rows the message holds.
      for (int32_t r = 0; r < rows && 5 + 32 * static_cast<size_t>(r + 1) <= n; ++r) {
        const uint8_t* row = b + 5 + 32 * r;
        char king[20];
        CopyName(king, reinterpret_cast<const char*>(row + 8), 24);
        AddLineage(country, static_cast<int32_t>(GetU32(row)), king);
      }
      return true;
    }
    case 21:
      if (lineage) lineage->Clear();
      lineageText = "本国暂无国王";
      return true;
    default: return false;
  }
}

bool CountryDecreeMenu::Update() {
  // Dialogs are polled only while the country form is open, the appointment form's boxes included.
  // An answer given after it closes waits until it is opened again.
  if (!form || !form->open) return false;
  if (baiguan) baiguan->Update();
  if (donation) {
    const char* typed = donation->GetText();
    // Parsed wider than 32 bits so that an entry such as 3000000000 still compares as more than
    // the money held.
    const long long amount = typed ? std::atoll(typed) : 0;
    const int32_t money = activity::BagMoney();
    char text[16];
    // Runs before the result is looked at, so pressing OK sends the lowered figure. With 500 in
    // the bag, a typed 800 becomes 500, and the text is read again below for that reason.
    if (amount > money) {
      std::snprintf(text, sizeof text, "%d", money);
      donation->SetText(text);
    }
    // The input box answers 1 for OK, 0 for cancel.
    if (donation->result == 0) {
      InputDialog::Destroy(donation);
      donation = nullptr;
    } else if (donation->result == 1) {
      const char* now = donation->GetText();
      uint8_t rest[4];
      PutU32(rest, static_cast<uint32_t>(std::atoi(now ? now : "0")));
      SendCountryRequest(11, rest, sizeof rest);
      InputDialog::Destroy(donation);
      donation = nullptr;
    }
  }
  if (taxBox && taxBox->result != -1) {
    MsgBox::Destroy(taxBox);
    taxBox = nullptr;
  }
  return true;
}

void CountryDecreeMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<CountryDecreeMenu*>(user);
  const char* name = e->component->name;
  if (!std::strcmp(name, "banbu")) {
    if (!IsKing()) return ChatSystem::ShowSystemMessage("只有国王才可以编辑王旨", 5, 0);
    if (WangzhiMenu* m = WangzhiMenu::Current()) m->Show(false);
  } else if (!std::strcmp(name, "renming")) {
    if (!IsKing()) return ChatSystem::ShowSystemMessage("只有国王才可以任命官职", 5, 0);
    if (w->baiguan) w->baiguan->Toggle();
  } else if (!std::strcmp(name, "zhengshui")) {
    if (!IsKing()) return ChatSystem::ShowSystemMessage("只有国王才可以进行征税", 5, 0);
    // Carries no data beyond the common prefix. The outcome comes back as sub command 15.
    SendCountryRequest(14, nullptr, 0);
  } else if (!std::strcmp(name, "chongzi")) {
    // Any office will do here, unlike the three king-only buttons above.
    if (!OwnOffice()) return ChatSystem::ShowSystemMessage("只有国王，左右丞，将军才可以进行充资入库", 5, 0);
    InputDialog::Destroy(w->donation);
    w->donation = InputDialog::Create("输入你想增加的国库资金金额", "", 2);
  } else if (!std::strcmp(name, "close")) {
    // Sent directly and with an empty body, so it lacks the country prefix that SendCountryRequest
    // adds.
    activity::Send(125, 22, nullptr, 0);
    if (w->form) w->form->Close(false);
  }
}

void CountryDecreeMenu::DrawLineage(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<CountryDecreeMenu*>(user);
  Font* font = g_middleFont ? g_middleFont : g_smallFont;
  if (w->lineageText.empty() || !font) return;
  DrawText(font, formX + c->x, formY + c->y, c->width, "%s", w->lineageText.c_str());
}

// ---------------------------------------------------------------- the decree

WangzhiMenu* WangzhiMenu::Create() {
  auto* w = new WangzhiMenu();
  w->form = activity::FindForm("wangzhi");
  activity::Hook(w->form, "yes", OnButton, w);
  activity::Hook(w->form, "close", OnButton, w);
  activity::Hook(w->form, "msg", OnButton, w);  // Enter ending the input submits
  g_wangzhi = w;
  return w;
}

void WangzhiMenu::Destroy(WangzhiMenu* w) {
  if (!w) return;
  activity::Unhook(w->form, w);
  // Cleared only if it still points here, so destroying an older window does not hide a newer one
  // from Current().
  if (g_wangzhi == w) g_wangzhi = nullptr;
  delete w;
}

WangzhiMenu* WangzhiMenu::Current() { return g_wangzhi; }

void WangzhiMenu::Show(bool readOnly) {
  if (!form) return;
  activity::Show(form, "yes", !readOnly);
  Component* msg = activity::Find(form, "msg");
  InterfaceManager* ui = InterfaceManager::Instance();
  form->Open(false);
  if (!msg) return;
  msg->SetEnable(!readOnly);
  if (readOnly) {
    msg->SetCaption(g_character ? g_character->decreeText : "", -1);
    // A field that can no longer be edited must not keep the keyboard focus, so it is released if
    // this field held it.
    if (ui && ui->focusedEdit == msg) ui->SetFocus(nullptr);
  } else {
    msg->SetCaption("请在此填写王旨内容", -1);
    if (ui) ui->SetFocus(msg);
  }
}

void WangzhiMenu::Submit() {
  Component* msg = activity::Find(form, "msg");
  if (!msg) return;
  const std::string text = msg->Caption();
  char* masked = ForbidBase::Mask(g_forbidText, text.c_str());
  // Any difference between the text and its masked copy refuses the decree; a null result from
  // Mask counts as no match. The masked copy serves only for this comparison and is freed on both
  // paths.
  const bool clean = !masked || text == masked;
  MemFree(masked);
  if (!clean) {
    ChatSystem::ShowSystemMessage("王旨中不能为脏话或官方用语", 5, 0);
    return;
  }
  // At most 256 bytes of text are sent, plus the terminating zero, so 257 at most. That fits the
  // 507 bytes SendCountryRequest can carry.
  const size_t length = text.size() > 256 ? 256 : text.size();
  std::string cut = text.substr(0, length);
  SendCountryRequest(12, reinterpret_cast<const uint8_t*>(cut.c_str()), length + 1);
  form->Close(false);
}

void WangzhiMenu::OnButton(ComponentEvent* e, void* user) {
  if (!e->component || !e->component->name) return;
  auto* w = static_cast<WangzhiMenu*>(user);
  // The text field is handled before the click test because its submit arrives as an enter event.
  // Its other events, clicks included, stop here and so cannot fall through to the close branch.
  if (!std::strcmp(e->component->name, "msg")) {
    if (e->type == COMPONENT_EVENT_TYPE_ENTER) w->Submit();
    return;
  }
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  if (!std::strcmp(e->component->name, "yes"))
    w->Submit();
  else if (w->form)
    w->form->Close(false);
}
