/*
 * Shows two reward windows fed by one table: a first-payment window with a row of goods and two
 * payment pictures, and a window for the next spending target with its progress. Create loads the
 * table, hooks both forms and publishes the object in g_payGifts, which the static Open and
 * Refresh calls go through, doing nothing while it is null. Refresh picks the rows from the
 * player's ingotValues, then sets captions and buttons; the draw hooks later read the rows it
 * stored. Pictures arrive asynchronously: Refresh asks TopUpMenu for the first, and Update polls
 * for it, loads it and asks for the second. Claim buttons only send a request.
 */
#include "client/src/windows/npc/ShouChongJiangLiMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/data/GameConfig.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/render/JpegPicture.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"
#include "client/src/player/CharacterPayload.h"
#include "client/src/windows/npc/TopUpMenu.h"

namespace {
ShouChongJiangLiMenu* g_payGifts = nullptr;
const char kGiftFile[] = "Data\\PayGiftCfg.txt";
const char kTargetSprite[] = "Data\\Interface\\PT_FuLi_MuBiao.spr";

Component* FirstChargePart(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }
void Enable(Form* f, const char* name, bool on) {
  if (Component* c = FirstChargePart(f, name)) c->SetEnable(on);
}
// Nulls the caller's pointer as well, because Refresh, Update and the draw hooks take null to mean
// that no picture is loaded.
void FreePicture(Bitmap16*& b) {
  if (b) FreeBitmap16(b);
  b = nullptr;
}
// The reward slot of a cell: "item3" is slot 2.
int SlotOf(const Component* c) {
  // Only "item1" to "item4" give a slot, 0 to 3. A name such as "itemnum3" passes the prefix test,
  // but atoi("num3") is 0, so the index is -1 and it is refused.
  if (!c || !c->name || std::strncmp(c->name, "item", 4) != 0) return -1;
  int i = std::atoi(c->name + 4) - 1;
  return i >= 0 && i < 4 ? i : -1;
}
}  // namespace

// ---- the reward table

PayGiftConfig& PayGiftConfig::Instance() {
  static PayGiftConfig config;
  return config;
}

// Reads one row per section, with the section's name as the numeric id. The old rows are dropped
// first, so a file that can't be opened leaves the table empty.
void PayGiftConfig::Load(const char* file) {
  rows.clear();
  IniFile* ini = IniFile::Open(file);
  if (!ini) return;
  for (int s = 0; IniFile::SelectSection(ini, s); ++s) {
    PayGiftRow r;
    r.id = std::atoi(ini->sectionName ? ini->sectionName : "0");
    r.payval = std::atoi(IniFile::GetValue(ini, "payval", "1000"));
    char key[8];
    for (int i = 0; i < 4; ++i) {
      std::snprintf(key, sizeof key, "item%d", i + 1);
      // Item 0 marks an empty slot: SetCells, DrawItem and ItemTip all skip it. A missing count
      // becomes 1.
      r.item[i] = std::atoi(IniFile::GetValue(ini, key, "0"));
      std::snprintf(key, sizeof key, "icnt%d", i + 1);
      r.count[i] = std::atoi(IniFile::GetValue(ini, key, "1"));
    }
    rows.push_back(r);
  }
  IniFile::Close(ini);
}

// ---- the windows

ShouChongJiangLiMenu* ShouChongJiangLiMenu::Instance() { return g_payGifts; }

// These three read as 0 when there is no character, so the windows can be refreshed without one.
int ShouChongJiangLiMenu::PaidTotal() { return g_character ? g_character->ingotValues[0] : 0; }
int ShouChongJiangLiMenu::TargetIndex() { return g_character ? g_character->ingotValues[1] : 0; }
int ShouChongJiangLiMenu::FirstChargeState() { return g_character ? g_character->ingotValues[2] : 0; }

ShouChongJiangLiMenu* ShouChongJiangLiMenu::Create() {
  auto* m = new ShouChongJiangLiMenu();
  g_payGifts = m;
  PayGiftConfig::Instance().Load(kGiftFile);
  InterfaceManager* ui = InterfaceManager::Instance();
  // Without the interface or the form the member stays null; the Open calls, Refresh and Update
  // test for that.
  if (Form* f = m->firstCharge = ui ? ui->GetForm("ShouChongJiangLi") : nullptr) {
    for (const char* b : {"close", "lingqu"})
      if (Component* c = FirstChargePart(f, b)) c->SetEventCallback(OnFirstChargeButton, m);
    if (Component* c = FirstChargePart(f, "ErWeiMaZFB")) c->SetDrawCallback(DrawAli, m);
    if (Component* c = FirstChargePart(f, "ErWeiMaWX")) c->SetDrawCallback(DrawWx, m);
  }
  if (Form* f = m->targets = ui ? ui->GetForm("KaiFuHuoDong") : nullptr) {
    for (const char* b : {"close", "lingqu", "gocharge"})
      if (Component* c = FirstChargePart(f, b)) c->SetEventCallback(OnTargetButton, m);
    if (Component* c = FirstChargePart(f, "mubiao")) c->SetDrawCallback(DrawTarget, m);
  }
  // Both forms share the item hooks, which tell them apart by the component's form.
  for (Form* f : {m->firstCharge, m->targets}) {
    char name[16];
    for (int i = 1; i <= 4 && f; ++i) {
      std::snprintf(name, sizeof name, "item%d", i);
      if (Component* c = FirstChargePart(f, name)) c->SetDrawCallback(DrawItem, m), c->SetTipCallback(ItemTip, m);
    }
  }
  m->targetSprite = LoadSprite(kTargetSprite, true);
  return m;
}

void ShouChongJiangLiMenu::Destroy(ShouChongJiangLiMenu* m) {
  if (!m) return;
  if (m->targetSprite) FreeSprite(m->targetSprite);
  FreePicture(m->aliPicture);
  FreePicture(m->wxPicture);
  // Cleared only when it still points at this object, so destroying an older one does not unhook a
  // newer one.
  if (g_payGifts == m) g_payGifts = nullptr;
  delete m;
}

void ShouChongJiangLiMenu::OpenFirstCharge() {
  ShouChongJiangLiMenu* m = g_payGifts;
  // From state 2 on the window no longer opens; state 1 is the one in which Refresh enables the
  // claim button.
  if (!m || !m->firstCharge || FirstChargeState() >= 2) return;
  m->firstCharge->Open(false);
  // Must follow Open, since Refresh fills only forms that are already open.
  Refresh();
}

void ShouChongJiangLiMenu::OpenTargets() {
  ShouChongJiangLiMenu* m = g_payGifts;
  if (!m || !m->targets) return;
  m->targets->Open(false);
  Refresh();
}

void ShouChongJiangLiMenu::SetCells(Form* f, const PayGiftRow* row) {
  char name[16];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "itemnum%d", i + 1);
    Component* c = FirstChargePart(f, name);
    if (!c) continue;
    if (row && row->item[i]) {
      c->SetCaptionF(2, "X%d", row->count[i]);
      c->SetCaptionColor(180, 200, 0);
    } else {
      // Wipes the count left by an earlier row, for an empty slot as well as for a null row.
      c->SetCaption("", 2);
    }
  }
}

void ShouChongJiangLiMenu::AskPicture(int picture) {
  TopUpMenu* t = TopUpMenu::Instance();
  if (!t) return;
  const bool ali = picture == TopUpMenu::kFirstChargeAli;
  t->Request(picture, t->OrderQuery(ali ? "ali" : "wx", 30, TopUpMenu::OrderId(ali ? "Ali" : "Wx")));
}

void ShouChongJiangLiMenu::Refresh() {
  ShouChongJiangLiMenu* m = g_payGifts;
  if (!m) return;
  const PayGiftConfig& gifts = PayGiftConfig::Instance();
  if (m->firstCharge && m->firstCharge->open) {
    // Row 0 belongs to the first-payment window; the targets start at row 1.
    m->firstRow = gifts.GetRow(0);
    m->SetCells(m->firstCharge, m->firstRow);
    Enable(m->firstCharge, "lingqu", FirstChargeState() == 1);
    // Dropping both pictures makes Update load them afresh. Only the Alipay one is asked for here,
    // as Update requests the other after it.
    FreePicture(m->aliPicture);
    FreePicture(m->wxPicture);
    m->AskPicture(TopUpMenu::kFirstChargeAli);
  }
  if (m->targets && m->targets->open) {
    // The next target is one past the player's index: at index 2 row 3 is shown. If there is no
    // row 3, all targets are reached and row 2 stays on display with its claim button off.
    const PayGiftRow* row = gifts.GetRow(TargetIndex() + 1);
    m->allReached = !row;
    if (!row) row = gifts.GetRow(TargetIndex());
    m->shownRow = row;
    m->SetCells(m->targets, row);
    // Neither row exists, for instance with an empty table, so the progress hook is removed along
    // with the claim.
    if (!row) {
      Enable(m->targets, "lingqu", false);
      if (Component* c = FirstChargePart(m->targets, "chongzhinum")) c->SetDrawCallback(nullptr, nullptr);
      return;
    }
    // With a payval of 1000, a total of 999 keeps the button off and 1000 turns it on.
    Enable(m->targets, "lingqu", PaidTotal() >= row->payval && !m->allReached);
    if (Component* c = FirstChargePart(m->targets, "chongzhinum")) c->SetDrawCallback(DrawProgress, m);
  }
}

void ShouChongJiangLiMenu::Update(int, int) {
  if (!firstCharge || !firstCharge->open) return;
  TopUpMenu* t = TopUpMenu::Instance();
  if (!t) return;
  // The WeChat code is asked for once the Alipay one has arrived.
  if (!aliPicture && t->FlagOf(TopUpMenu::kFirstChargeAli) == TopUpMenu::kSaved) {
    aliPicture = LoadJpegPicture(TopUpMenu::kPictureFiles[TopUpMenu::kFirstChargeAli]);
    // The test below may already have loaded a WeChat picture while the Alipay one was pending; it
    // is freed so that the newly requested one can take its place.
    FreePicture(wxPicture);
    AskPicture(TopUpMenu::kFirstChargeWx);
  }
  if (!wxPicture && t->FlagOf(TopUpMenu::kFirstChargeWx) == TopUpMenu::kSaved)
    wxPicture = LoadJpegPicture(TopUpMenu::kPictureFiles[TopUpMenu::kFirstChargeWx]);
}

// ---- hooks

void ShouChongJiangLiMenu::OnFirstChargeButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  if (!std::strcmp(e->component->name, "close")) {
    m->firstCharge->Close(true);
  } else if (!std::strcmp(e->component->name, "lingqu")) {
    SendCharacterRequest(65, 116, nullptr, 0);
    // Blocks a second request from repeated clicks; the next Refresh decides the button's state
    // again from the player's values.
    e->component->SetEnable(false);
  }
}

void ShouChongJiangLiMenu::OnTargetButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component) return;
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  const char* n = e->component->name;
  if (!std::strcmp(n, "close")) {
    m->targets->Close(true);
  } else if (!std::strcmp(n, "gocharge")) {
    m->targets->Close(true);
    TopUpMenu::Reset();
  } else if (!std::strcmp(n, "lingqu")) {
    SendCharacterRequest(65, 115, nullptr, 0);
    e->component->SetEnable(false);
  }
}

void ShouChongJiangLiMenu::DrawItem(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  // firstRow and shownRow are set by Refresh, so before the first one the row is null and nothing
  // is drawn.
  const PayGiftRow* row = c->form == m->firstCharge ? m->firstRow : m->shownRow;
  int i = SlotOf(c);
  if (!row || i < 0 || !row->item[i] || !g_itemTemplates) return;
  g_itemTemplates->DrawIcon(static_cast<uint16_t>(row->item[i]), formX + c->x, formY + c->y, 256, 32, 32, false, false,
                            false);
}

// Returns true only when a tip was drawn; an empty slot or a missing row gives false.
bool ShouChongJiangLiMenu::ItemTip(Component* c, int rightX, int topY, int, void* user) {
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  const PayGiftRow* row = c->form == m->firstCharge ? m->firstRow : m->shownRow;
  int i = SlotOf(c);
  if (!row || i < 0 || !row->item[i] || !g_itemTemplates) return false;
  g_itemTemplates->DrawTip(static_cast<uint16_t>(row->item[i]), rightX, topY, 0, 0, 0, nullptr);
  return true;
}

void ShouChongJiangLiMenu::DrawAli(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  if (m->aliPicture) m->aliPicture->DrawScaled(formX + c->x, formY + c->y, 125, 125, 256, 0);
}

void ShouChongJiangLiMenu::DrawWx(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  if (m->wxPicture) m->wxPicture->DrawScaled(formX + c->x, formY + c->y, 125, 125, 256, 0);
}

void ShouChongJiangLiMenu::DrawTarget(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  // Row ids count from 1 and sprite frames from 0, so target 1 uses frame 0.
  if (m->targetSprite && m->shownRow) DrawSpriteFrame(m->targetSprite, m->shownRow->id - 1, formX + c->x, formY + c->y, 256, 0);
}

void ShouChongJiangLiMenu::DrawProgress(Component* c, int formX, int formY, int, void* user) {
  auto* m = static_cast<ShouChongJiangLiMenu*>(user);
  FontConfig* fonts = FontConfig::Instance();
  Font* font = fonts ? fonts->Get(3) : nullptr;
  if (!font || !m->shownRow) return;
  Font::SetColor(font, 255, 255, 0);
  // Reads the total anew at each draw, for example "600/1000", while the target comes from the row
  // Refresh stored.
  DrawText(font, formX + c->x + 3, formY + c->y + 8, c->width, "%d/%d", PaidTotal(), m->shownRow->payval);
}
