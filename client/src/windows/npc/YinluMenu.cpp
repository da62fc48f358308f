/*
 * Shows the player's teleport records as ten rows and turns clicks into main-64 requests; the
 * records themselves change when server messages arrive through ClearRecords, AddRecord and
 * ReplaceRecord. A row click picks a record or offers to unlock the next row, and the buttons act
 * on selectedRow. Unlocking, clearing, recording and describing open a dialog, lock the interface
 * and note their purpose; Update polls for the answer, sends the request, destroys the dialog and
 * unlocks. Teleporting needs no dialog and is sent at once.
 */
#include "client/src/windows/npc/YinluMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/map/GuideMap.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/player/ItemList.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/PixelOps.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/UiText.h"
#include "client/src/ui/Widgets.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"

namespace {
YinluMenu* g_yinlu = nullptr;
const char kChooseRecord[] = "请选择一条记录";
const char kUnused[] = "该记录尚未使用";

void Lock(bool on) {
  if (InterfaceManager* ui = InterfaceManager::Instance()) on ? ui->Lock() : ui->Unlock();
}
// Row names count from 1 ("y1" is row 0, "y10" is row 9); a name without the leading y, or with no
// number after it, gives -1 and so no row.
int RowOf(const Component* c) {
  return c && c->name && c->name[0] == 'y' ? std::atoi(c->name + 1) - 1 : -1;
}
// A map without a name becomes an empty string, because the result goes straight to a %s.
const char* MapNameOf(int32_t mapId) {
  const char* n = GuideMap::MapName(mapId);
  return n ? n : "";
}
}  // namespace

TeleportRecord TeleportRecord::FromWire(const uint8_t* b) {
  TeleportRecord r;
  std::memcpy(r.description, b, 32);
  // The text may fill its 32 bytes without a zero, so the terminator is set here. The wire's byte
  // 32 is passed over and the three numbers begin at 33 (33 + 3 * 4 = 45).
  r.description[32] = 0;
  r.mapId = static_cast<int32_t>(GetU32(b + 33));
  r.x = static_cast<int32_t>(GetU32(b + 37));
  r.y = static_cast<int32_t>(GetU32(b + 41));
  return r;
}

YinluMenu* YinluMenu::Instance() { return g_yinlu; }

YinluMenu* YinluMenu::Create() {
  auto* m = new YinluMenu();
  g_yinlu = m;
  InterfaceManager* ui = InterfaceManager::Instance();
  Form* f = m->form = ui ? ui->GetForm("yinlu") : nullptr;
  if (!f) return m;
  char name[8];
  for (int r = 1; r <= kRows; ++r) {
    std::snprintf(name, sizeof name, "y%d", r);
    if (Component* c = f->GetComponent(name)) {
      c->SetCaptionColor(0, 0, 0);
      c->SetEventCallback(OnRow, m);
      c->SetDrawCallback(DrawRow, m);
      c->SetTipCallback(RowTip, m);
    }
  }
  if (Component* c = f->GetComponent("ico")) c->SetDrawCallback(DrawIco, m);
  m->lockedSprite = LoadSprite("P_YLF_MULU2.spr", false);
  m->chosenSprite = LoadSprite("BOX_YLF_XZ.spr", false);
  Component* options[2] = {f->GetComponent("yl1"), f->GetComponent("yl2")};
  // Without both options no group is made, and ScrollKind then reports 0.
  if (options[0] && options[1]) m->scrollKind = new RadioGroup(2, options);
  for (const char* b : {"close", "jilu", "bianji", "qingchu", "chuansong"})
    if (Component* c = f->GetComponent(b)) c->SetEventCallback(OnButton, m);
  return m;
}

void YinluMenu::Destroy(YinluMenu* m) {
  if (!m) return;
  if (m->form) m->form->Close(true);
  MsgBox::Destroy(m->box);
  InputDialog::Destroy(m->input);
  delete m->scrollKind;
  FreeSprite(m->lockedSprite);
  FreeSprite(m->chosenSprite);
  // Cleared only when it still points here, so destroying an older window leaves a newer one
  // registered.
  if (g_yinlu == m) g_yinlu = nullptr;
  delete m;
}

void YinluMenu::Open() {
  if (g_yinlu && g_yinlu->form) g_yinlu->form->Open(true);
}
void YinluMenu::Close() {
  if (g_yinlu && g_yinlu->form) g_yinlu->form->Close(true);
}

void YinluMenu::ClearRecords() {
  if (g_yinlu) g_yinlu->records.clear();
}
void YinluMenu::AddRecord(const uint8_t record[45]) {
  YinluMenu* m = g_yinlu;
  // Once ten rows are filled, further records are dropped.
  if (!m || !record || m->records.size() >= kRows) return;
  m->records.push_back(TeleportRecord::FromWire(record));
  m->RefreshRows();
}
void YinluMenu::ReplaceRecord(int32_t row, const uint8_t* record, size_t size) {
  YinluMenu* m = g_yinlu;
  // A row outside the records, or a short record, changes nothing.
  if (!m || !record || size < TeleportRecord::kWireSize || row < 0 || row >= static_cast<int32_t>(m->records.size()))
    return;
  m->records[row] = TeleportRecord::FromWire(record);
  m->RefreshRows();
}

// Brings the row captions in line with the records: filled rows get their description in white,
// the rest are emptied.
void YinluMenu::RefreshRows() {
  // The selection follows the records: a row that went away is no longer chosen.
  if (selectedRow >= static_cast<int>(records.size())) selectedRow = -1;
  if (!form) return;
  char name[8];
  for (int r = 0; r < kRows; ++r) {
    std::snprintf(name, sizeof name, "y%d", r + 1);
    Component* c = form->GetComponent(name);
    if (!c) continue;
    if (r < static_cast<int>(records.size())) {
      c->SetCaption(records[r].description, c->alignment);
      c->SetCaptionColor(255, 255, 255);
    } else {
      c->SetCaption("", c->alignment);
      c->SetCaptionColor(0, 255, 0);
    }
  }
}

int YinluMenu::ScrollKind() const { return scrollKind && scrollKind->selected == 1 ? 1 : 0; }

void YinluMenu::ClickRow(int r) {
  if (r < 0 || r >= kRows) return;
  int count = static_cast<int>(records.size());
  // The first row past the records is the one on offer: with 3 records, row index 3 asks for (3 +
  // 1) * 10 = 40 ingots. Rows further down do nothing, and with ten records no row is left to
  // unlock.
  if (r == count) {
    char text[128];
    std::snprintf(text, sizeof text, "开启该记录条需要%d金元宝，是否开启？", (r + 1) * 10);
    MsgBox::Destroy(box);
    box = MsgBox::Create("开启新记录点", text, 2, 0);
    boxPurpose = 1;
    unlockRow = r;
    Lock(true);
  } else if (r < count) {
    selectedRow = r;
  }
}

void YinluMenu::OnButtonName(const char* n) {
  if (!std::strcmp(n, "close")) {
    Close();
  } else if (!std::strcmp(n, "jilu") || !std::strcmp(n, "bianji")) {
    // Both buttons share one dialog: describing needs a record that has a position, while
    // recording may also fill an open row whose mapId is -1.
    bool describe = !std::strcmp(n, "bianji");
    if (!HasSelection()) return ChatSystem::ShowSystemMessage("%s", 5, 0, kChooseRecord);
    if (describe && records[selectedRow].mapId == -1) return ChatSystem::ShowSystemMessage("%s", 5, 0, kUnused);
    InputDialog::Destroy(input);
    input = InputDialog::Create("请输入说明信息", records[selectedRow].description, 0);
    inputPurpose = describe ? 1 : 2;
    Lock(true);
  } else if (!std::strcmp(n, "qingchu")) {
    if (!HasSelection()) return ChatSystem::ShowSystemMessage("%s", 5, 0, kChooseRecord);
    const TeleportRecord& r = records[selectedRow];
    if (r.mapId == -1) return ChatSystem::ShowSystemMessage("%s", 5, 0, kUnused);
    char text[256];
    // Coordinates are shown divided by 64: an x of 6400 appears as 100.
    std::snprintf(text, sizeof text, "你正在清除以下记录点：\n%s\n%s %d,%d", r.description, MapNameOf(r.mapId), r.x / 64,
                  r.y / 64);
    MsgBox::Destroy(box);
    box = MsgBox::Create("清除记录点", text, 2, 0);
    boxPurpose = 2;
    Lock(true);
  } else if (!std::strcmp(n, "chuansong")) {
    if (!HasSelection()) return ChatSystem::ShowSystemMessage("%s", 5, 0, kChooseRecord);
    uint8_t body[8];
    // Eight bytes: the zero-based row, then the scroll kind 0 or 1.
    PutU32(body, static_cast<uint32_t>(selectedRow));
    PutU32(body + 4, static_cast<uint32_t>(ScrollKind()));
    SendCharacterRequest(64, 149, body, sizeof body);
  }
}

void YinluMenu::OnRow(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) static_cast<YinluMenu*>(user)->ClickRow(RowOf(e->component));
}
void YinluMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK && e->component && e->component->name)
    static_cast<YinluMenu*>(user)->OnButtonName(e->component->name);
}

void YinluMenu::DrawRow(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<YinluMenu*>(user);
  int r = RowOf(c);
  int count = static_cast<int>(m->records.size());
  int x = formX + c->x, y = formY + c->y;
  // With 4 records, rows 4 to 9 get the locked sprite, and only row 4 also carries the hint that a
  // click adds a row.
  if (r >= count && m->lockedSprite) DrawSpriteFrame(m->lockedSprite, 0, x, y, 256, 0);
  if (r == m->selectedRow && r < count && m->chosenSprite) DrawSpriteFrame(m->chosenSprite, 0, x, y, 256, 0);
  if (r == count) {
    UiTextStyle style;
    style.colour = MakeColor(0, 255, 0);
    UiDrawText(x + 60, y + 5, c->width, "左键点击可增加传送记录条", style, kUiFontDefault);
  }
}

bool YinluMenu::RowTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<YinluMenu*>(user);
  int r = RowOf(c);
  if (r < 0 || r >= static_cast<int>(m->records.size())) return false;
  const TeleportRecord& rec = m->records[r];
  char text[256];
  if (rec.mapId == -1)
    std::snprintf(text, sizeof text, "未使用");
  else
    std::snprintf(text, sizeof text, "%s\n%s(%d,%d)", rec.description, MapNameOf(rec.mapId), rec.x / 64, rec.y / 64);
  ShowItemTip(rightX, topY, text, 0, true);
  return true;
}

void YinluMenu::DrawIco(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<YinluMenu*>(user);
  // The same index goes out with the teleport request, so the order of kScrollTemplates must match
  // what the server takes as 0 and 1.
  uint16_t id = kScrollTemplates[m->ScrollKind()];
  int x = formX + c->x, y = formY + c->y;
  if (g_itemTemplates) g_itemTemplates->DrawIcon(id, x, y, 256, 32, 32, false, false, false);
  ItemList* bag = g_character ? g_character->bag : nullptr;
  char text[16];
  std::snprintf(text, sizeof text, "%d", bag && bag->m_slots ? bag->m_slots->CountByTemplate(id) : 0);
  UiTextStyle style;
  style.colour = MakeColor(0, 255, 0);
  UiDrawText(x + 2, y + 2, 0, text, style, kUiFontDefault);
}

void YinluMenu::Update(int, int) {
  // -1 means the dialog is still waiting. Any other result ends it, but only the confirming one
  // sends a request: 0 from MsgBox, 1 from InputDialog.
  if (box && box->GetResult() != -1) {
    if (box->GetResult() == 0) {
      uint8_t body[4];
      if (boxPurpose == 1 && unlockRow >= 0) {
        PutU32(body, static_cast<uint32_t>(unlockRow));
        SendCharacterRequest(64, 152, body, sizeof body);
        unlockRow = -1;
      } else if (boxPurpose == 2 && HasSelection()) {
        PutU32(body, static_cast<uint32_t>(selectedRow));
        SendCharacterRequest(64, 148, body, sizeof body);
      }
    }
    boxPurpose = -1;
    MsgBox::Destroy(box);
    box = nullptr;
    Lock(false);
  }
  if (input && input->GetResult() != -1) {
    if (input->GetResult() == 1 && HasSelection()) {
      const char* typed = InputDialog::GetText(input);
      size_t length = typed ? std::strlen(typed) : 0;
      // The limit counts bytes, not characters: 32 is the size of the description field. A longer
      // text is not sent, and the dialog closes all the same.
      if (length > 32) {
        ChatSystem::ShowSystemMessage("%s", 5, 0, "说明文字过长，不得超过16个汉字");
      } else {
        // Layout: purpose at 0 (1 describe, 0 record), text at 4, row at 37. The 33 text bytes
        // start as zeros, so even a 32-byte description keeps a zero at byte 36.
        uint8_t body[41] = {};
        PutU32(body, inputPurpose == 1 ? 1u : 0u);
        if (length) std::memcpy(body + 4, typed, length);
        PutU32(body + 37, static_cast<uint32_t>(selectedRow));
        SendCharacterRequest(64, 147, body, sizeof body);
      }
    }
    inputPurpose = -1;
    InputDialog::Destroy(input);
    input = nullptr;
    Lock(false);
  }
}
