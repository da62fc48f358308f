/*
 * Shows the popularity ranking in a list box with rank, name and value columns, filled from the
 * records that RankMenu keeps. Opening the window through Toggle empties the rows and sends a
 * request. The answer is not handled here: it lands in RankMenu, and Update picks it up by polling
 * about every two seconds while the form is open. Refresh remembers which record each row shows,
 * so rows that still match are not written again. Toggle and SetOwnPopularity act on the current
 * window and do nothing without one.
 */
#include "client/src/windows/activities/RenqibangMenu.h"

#include <cstdio>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ITCPClient.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "platform/sys/clock.h"

namespace {
RenqibangMenu* g_renqibangCurrent = nullptr;

struct RowStyle {
  int r, g, b;
  const char* icon;
};
// Indexed by the zero-based row, so entry 0 is rank 1. Ranks 4 to 10 share one colour and have a
// null icon, for which Refresh sets none.
constexpr RowStyle kStyles[10] = {{196, 0, 166, "MB_DI01"}, {0, 255, 0, "MB_DI02"},   {255, 255, 0, "MB_DI02"},
                                  {0, 128, 255, nullptr},   {0, 128, 255, nullptr},  {0, 128, 255, nullptr},
                                  {0, 128, 255, nullptr},   {0, 128, 255, nullptr},  {0, 128, 255, nullptr},
                                  {0, 128, 255, nullptr}};
}  // namespace

RenqibangMenu* RenqibangMenu::Current() { return g_renqibangCurrent; }

RenqibangMenu* RenqibangMenu::Create(RankMenu* rankMenu) {
  auto* w = new RenqibangMenu();
  g_renqibangCurrent = w;
  w->rankMenu = rankMenu;
  InterfaceManager* ui = InterfaceManager::Instance();
  w->form = ui ? ui->GetForm("renqibang") : nullptr;
  Form* f = w->form;
  // Without a form the window is still returned, with bar and list left null; the other methods
  // test for that.
  if (!f) return w;
  w->bar = CreateScrollBar(f, "up", "down", "move", "area", true, 0, 50);
  Component* rows[kRows] = {};
  char name[8];
  for (int d = 1; d <= kRows; ++d) {
    std::snprintf(name, sizeof name, "t%d", d);
    rows[d - 1] = f->GetComponent(name);
  }
  w->list = new ListBox(kRows, rows, w);
  Component* columns[3] = {f->GetComponent("mingci"), f->GetComponent("mingzi"), f->GetComponent("renqi")};
  w->list->SetColumns(3, columns);
  w->list->centreText = 1;
  w->list->SetScrollBar(w->bar);
  if (Component* c = f->GetComponent("close")) c->SetEventCallback(OnClose, w);
  return w;
}

void RenqibangMenu::Destroy(RenqibangMenu* w) {
  if (!w) return;
  if (w->list) {
    // The row components belong to the form, so their callbacks and wheel target are dropped
    // before the list is deleted and the bar freed.
    for (Component* c : w->list->rowComponents)
      if (c) c->SetEventCallback(nullptr, nullptr), c->SetDrawCallback(nullptr, nullptr), c->SetWheelTarget(nullptr);
    delete w->list;
  }
  // The close button is released only while it still carries this window, so a newer window that
  // took it over keeps its handler.
  if (w->form)
    if (Component* c = w->form->GetComponent("close"); c && c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
  if (w->bar) w->bar->Free();
  if (g_renqibangCurrent == w) g_renqibangCurrent = nullptr;
  delete w;
}

void RenqibangMenu::Toggle() {
  RenqibangMenu* w = g_renqibangCurrent;
  if (!w || !w->form) return;
  if (w->form->open) {
    w->form->Close(true);
    return;
  }
  w->form->Open(false);
  w->Request(w->page);
}

void RenqibangMenu::Request(int p) {
  // shown mirrors the rows index by index, so both are emptied together, even when there is no
  // connection to send on.
  if (list) list->Clear();
  shown.clear();
  page = static_cast<uint8_t>(p);
  if (!g_tcpClient) return;
  uint8_t frame[kSendBufferSize] = {};
  uint8_t* body = FrameBody(frame);
  PutU32(body, g_character ? g_character->id : 0);
  PutU16(body + 4, RankMenu::kPopularityList);
  body[6] = 1;  // the server keeps one popularity list: category 1 is always asked for
  // The payload is 8 bytes: id at 0, list at 4, category at 6; byte 7 stays zero from the frame's
  // initialisation.
  WriteFrameHeader(frame, 8, 82, 2);
  g_tcpClient->sendPacket(frame, true, true);
}

void RenqibangMenu::Update() {
  uint32_t now = plat::TimeGetTime();
  if (!started) {
    started = true;
    lastRefresh = now;
    return;
  }
  // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it gives 32
  // ms.
  if (!form || !form->open || now - lastRefresh <= kRefreshMs) return;
  lastRefresh = now;
  Refresh();
}

void RenqibangMenu::Refresh() {
  if (!list || !rankMenu) return;
  const RankMenu::List& records = rankMenu->Records(page, RankMenu::kPopularityList);
  char text[16];
  for (size_t i = 0; i < records.size(); ++i) {
    const RankMenu::Record* r = records[i];
    int row = static_cast<int>(i);
    std::snprintf(text, sizeof text, "%d", row + 1);
    // With 3 rows and 5 records, rows 0 to 2 are compared with shown and records 3 and 4 are
    // appended.
    if (row < list->RowCount()) {
      if (i < shown.size() && shown[i] == r) continue;
      list->SetCell(row, 0, text);
    } else {
      row = list->AddRow(text);
    }
    if (shown.size() <= i) shown.resize(i + 1, nullptr);
    shown[i] = r;
    list->SetCell(row, 1, r->name.c_str());
    std::snprintf(text, sizeof text, "%d", r->value);
    list->SetCell(row, 2, text);
    list->SetRowData(row, r->id);
    if (row < 10) {
      const RowStyle& s = kStyles[row];
      list->SetRowColor(row, MakeColor(s.r, s.g, s.b));
      if (s.icon) list->SetRowIcon(row, s.icon);
    }
  }
}

void RenqibangMenu::SetOwnPopularity(int32_t popularity) {
  RenqibangMenu* w = g_renqibangCurrent;
  if (!w || !w->form) return;
  if (Component* c = w->form->GetComponent("myrenqi")) c->SetCaptionF(1, "%d", popularity);
}

void RenqibangMenu::OnClose(ComponentEvent* e, void*) {
  if (e->type == COMPONENT_EVENT_TYPE_CLICK) Toggle();
}
