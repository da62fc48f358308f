// The account panel ("land") and the line selection window ("fwq").
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/InputDevice.h"
#include "client/src/core/Stage.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/SafeLockWindows.h"
#include "client/src/net/login/SoftKeyboard.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/render/Font.h"
#include "client/src/render/Sprite.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/ListBox.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "platform/window/window.h"

namespace {

Form* FindForm(const char* name) {
  InterfaceManager* ui = InterfaceManager::Instance();
  return ui ? ui->GetForm(name) : nullptr;
}

Component* Get(Form* f, const char* name) { return f ? f->GetComponent(name) : nullptr; }

// The application title and the chosen area's names in the window title.
void SetTitle(bool withLine) {
  if (!g_window.window || !g_serverList) return;
  ServerArea* area = g_serverList->currentArea();
  ServerLine* line = g_serverList->selectedLine();
  char title[512];
  if (withLine) {
    // Gives "title-group:section[line]". Names that are not known yet become empty strings, and
    // snprintf cuts the text to 511 bytes.
    std::snprintf(title, sizeof title, "%s-%s:%s[%s]", GetAppString(kAppTitle), area ? area->groupName : "",
                  area ? area->section : "", line ? line->name : "");
  } else {
    std::snprintf(title, sizeof title, "%s-%s", GetAppString(kAppTitle), area ? area->groupName : "");
  }
  g_window.window->SetTitle(title);
}

}  // namespace

void SetLoginWindowTitle(bool withLine) { SetTitle(withLine); }

// Each test relies on the ones before it, so the bands are: negative, 0, 1, 2 to 4, 5 to 10, and
// above 10. A load of 3 falls into the fourth band.
const char* PanelLoadText(int v) {
  if (v < 0) return "未开放";
  if (v == 0) return "空闲";
  if (v == 1) return "正常";
  if (v <= 4) return "拥挤";
  if (v <= 10) return "爆满";
  return "超负荷";
}

// The colour bands do not follow the text bands: 0 to 2 is green, 3 to 5 white, 6 to 8 cyan, and
// negative or 9 and up red. A load of 9 is therefore red while its text is still the one for 5 to
// 10.
void PanelLoadColour(int v, int* r, int* g, int* b) {
  if (v < 0 || v >= 9) {
    *r = 255, *g = 0, *b = 0;
  } else if (v <= 2) {
    *r = 0, *g = 255, *b = 0;
  } else if (v <= 5) {
    *r = 255, *g = 255, *b = 255;
  } else {
    *r = 0, *g = 255, *b = 255;
  }
}

// ------------------------------------------------------------ account panel

LoginLinePanel::LoginLinePanel(LoginMenu* owner) : owner_(owner) {
  // Update skips a slot whose load equals the cached value, so a first load of -1 counts as
  // already shown. That agrees with the red set below, which is also the colour PanelLoadColour
  // gives to negative loads.
  for (int& v : cachedLoad_) v = -1;
  form_ = FindForm("land");
  if (!form_) return;
  for (int i = 0; i < 10; ++i) {
    char name[8];
    // The slots are named "1x" to "10x". OnEvent and OnTip get the index back from the name with
    // atoi minus 1, so "10x" leads to slots_[9]; the names and this numbering have to change
    // together.
    std::snprintf(name, sizeof name, "%dx", i + 1);
    if ((slots_[i] = form_->GetComponent(name))) {
      slots_[i]->SetEventCallback(OnEvent, this);
      slots_[i]->SetTipCallback(OnTip, this);
      slots_[i]->SetCaptionColor(255, 0, 0);
      slots_[i]->SetDrawCallback(DrawSlot, this);
      slots_[i]->SetVisible(false);
    }
  }
  for (const char* n : {"choose", "dl", "exit", "id", "pwd", "key", "xiala"})
    if (Component* c = form_->GetComponent(n)) c->SetEventCallback(OnEvent, this);
  if (Component* xian = form_->GetComponent("xian")) xian->SetTipCallback(OnTip, this);
  // The tick of the remember-account box while the setting is on.
  if (Component* choose = form_->GetComponent("choose")) {
    if (!tick_) tick_ = LoadSprite("interface\\BT_DENGLU_GOU.spr", false);
    choose->SetDrawCallback([](Component* c, int formX, int formY, int alpha, void* user) {
      auto* self = static_cast<LoginLinePanel*>(user);
      SystemConfig* config = SystemConfig::Instance();
      // The setting is read at every draw, so OnEvent just flips it and the tick follows without
      // further work.
      if (self->tick_ && config && config->remember) DrawSpriteFrame(self->tick_, 0, formX + c->x, formY + c->y, alpha, 0);
    }, this);
  }
  if (Component* id = form_->GetComponent("id")) id->SetCaption("", -1);
  if (Component* pwd = form_->GetComponent("pwd")) pwd->SetCaption("", -1);
  if (form_->manager) form_->manager->SetFocus(Get(form_, "id"));
  if (Component* key = form_->GetComponent("key"))
    key->SetDrawCallback([](Component* c, int formX, int formY, int alpha, void*) {
      // While the soft keyboard is attached, the button's own frame is added on top at half alpha,
      // which makes it glow.
      if (SoftKeyboard::IsAttached() && c->sprite)
        DrawSpriteFrameAdditive(c->sprite, 0, formX + c->x, formY + c->y, alpha / 2, 0);
    }, this);
  // Starts with the keyboard detached and the flag at 0, so the first ToggleSoftKeyboard turns it
  // on.
  SoftKeyboard::Show(nullptr);
  g_softKeyboardEnabled = 0;
}

// Flag, focus and keyboard target change together. Turning it on focuses "pwd" and attaches the
// keyboard to that same field; turning it off detaches it and leaves no field focused.
void LoginLinePanel::ToggleSoftKeyboard() {
  InterfaceManager* ui = form_ ? form_->manager : nullptr;
  if (g_softKeyboardEnabled) {
    SoftKeyboard::Show(nullptr);
    if (ui) ui->SetFocus(nullptr);
    g_softKeyboardEnabled = 0;
  } else {
    g_softKeyboardEnabled = 1;
    if (ui) ui->SetFocus(Get(form_, "pwd"));
    SoftKeyboard::Show(Get(form_, "pwd"));
  }
}

// The form is not deleted here, so callbacks carrying this pointer must be removed or they would
// run on a destroyed panel. The user pointers are compared first, which leaves callbacks set by
// others in place. The password field is emptied as well, so the text does not stay behind in the
// form.
LoginLinePanel::~LoginLinePanel() {
  if (!form_) return;
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    Component* c = form_->ComponentAt(i);
    if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
    if (c->tipUser == this) c->SetTipCallback(nullptr, nullptr);
    if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
  }
  if (Component* pwd = form_->GetComponent("pwd")) pwd->SetCaption("", -1);
  FreeSprite(tick_);
  FreeSprite(slotFrame_);
}

void LoginLinePanel::Init() {
  if (form_ && form_->manager) form_->manager->SetFocus(Get(form_, "id"));
  ServerLine* selected = g_serverList ? g_serverList->selectedLine() : nullptr;
  preselected_ = selected ? selected->position : -1;
  historyPos_ = 0;
  SelectHistory(0);
  SelectLine(preselected_ >= 0 ? preselected_ : 0);
}

bool LoginLinePanel::IsOpen() const { return form_ && form_->open; }

void LoginLinePanel::Open() {
  if (!form_ || form_->open) return;
  SetTitle(true);
  Component* id = Get(form_, "id");
  Component* pwd = Get(form_, "pwd");
  if (form_->manager) {
    // With an account name already filled in, the password is emptied and gets the focus;
    // otherwise typing starts in the account field.
    if (id && id->Caption()[0] && pwd) {
      pwd->SetCaption("", -1);
      form_->manager->SetFocus(pwd);
    } else {
      form_->manager->SetFocus(id);
    }
  }
  ServerLine* selected = g_serverList ? g_serverList->selectedLine() : nullptr;
  // Brings chosen_, the caption and its colour in step with the line picked in the selection
  // window.
  if (selected) SelectLine(selected->position);
  form_->Open(true);
}

void LoginLinePanel::Close() {
  if (!form_ || !form_->open) return;
  // Detached before the form closes, so the keyboard is not left attached to a field of a closed
  // panel.
  SoftKeyboard::Show(nullptr);
  if (form_->manager) form_->manager->SetFocus(nullptr);
  form_->Close(true);
}

void LoginLinePanel::ColourSlot(Component* c, int load) {
  int r, g, b;
  PanelLoadColour(load, &r, &g, &b);
  if (c) c->SetCaptionColor(r, g, b);
}

// Makes a line of the current area the chosen one and folds the drop-down list. chosen_ takes the
// index even when the area has no such line, but the caption and the server list's selection then
// stay as they were; ChooseLine checks the index again before connecting.
void LoginLinePanel::SelectLine(int index) {
  chosen_ = index;
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  ServerLine* line = area ? area->GetLine(index) : nullptr;
  if (line) {
    Component* xian = Get(form_, "xian");
    ColourSlot(xian, line->GetLoad());
    if (xian) xian->SetCaption(line->name, -1);
    g_serverList->SelectLineByIndex(index);
  }
  ShowSlots(false);
}

// The drop-down list's frames: frame 0 below the first slot, frame 1 over
// the last line's slot (when it is not the first), frame 2 over the slot
// under the mouse.
void LoginLinePanel::DrawSlot(Component* c, int formX, int formY, int alpha, void* user) {
  auto* self = static_cast<LoginLinePanel*>(user);
  // Loaded when a slot is first drawn. While the pointer stays null, each further draw tries
  // again.
  if (!self->slotFrame_) self->slotFrame_ = LoadSprite("BOX_DENGLU_KUANG.spr", false);
  if (!self->slotFrame_) return;
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  // The panel has ten slots, so longer areas are cut here. With 4 lines, frame 1 goes over
  // slots_[3].
  const int lines = area ? std::min(area->lineCount, 10) : 0;
  const int x = formX + c->x, y = formY + c->y;
  if (c == self->slots_[0]) DrawSpriteFrame(self->slotFrame_, 0, x, y + c->height, alpha, 0);
  if (lines > 1 && c == self->slots_[lines - 1]) DrawSpriteFrame(self->slotFrame_, 1, x, y, alpha, 0);
  if (c->hovered) DrawSpriteFrame(self->slotFrame_, 2, x, y, alpha, 0);
}

// Calls that would not change the state return at once. On a change the captions are written again
// from the current area, and slots beyond its line count are left alone.
void LoginLinePanel::ShowSlots(bool shown) {
  if (shown == slotsShown_) return;
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  for (int i = 0; i < 10 && area && i < area->lineCount; ++i)
    if (slots_[i]) {
      slots_[i]->SetVisible(shown);
      slots_[i]->SetCaption(area->GetLine(i)->name, -1);
    }
  slotsShown_ = shown;
}

// Checks account, password and line in that order and shows a message for the first that fails.
// Lengths are counted in bytes: 3 is refused, 4 passes. A missing field counts as empty text and
// is refused too.
bool LoginLinePanel::Validate() {
  const char* account = Get(form_, "id") ? Get(form_, "id")->Caption() : "";
  const char* password = Get(form_, "pwd") ? Get(form_, "pwd")->Caption() : "";
  if (std::strlen(account) <= 3) {
    owner_->ShowMessage("错误", "请输入正确的登入帐号。");
    return false;
  }
  if (std::strlen(password) <= 3) {
    owner_->ShowMessage("错误", "请输入正确的账号密码。");
    return false;
  }
  if (!g_serverList || !g_serverList->selectedLine()) {
    owner_->ShowMessage("错误", "请选择服务器线路。");
    return false;
  }
  // The account of a password change after a refusal.
  SafeLockPassMenu::Login()->SetAccount(account);
  return true;
}

// Tests chosen_ against the current area, while Connect takes the server list's selected line.
// SelectLine sets both whenever the line exists, so other code that changes one of them has to
// keep them matched.
void LoginLinePanel::ChooseLine() {
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  if (!area || !area->GetLine(chosen_)) {
    owner_->ShowMessage("提示", "请选择服务器线路。");
    return;
  }
  Connect();
}

// Opens the connection to the selected line and puts up the wait bar; the account name and
// password are not sent from here. A result other than 0 counts as failure.
void LoginLinePanel::Connect() {
  ServerLine* line = g_serverList ? g_serverList->selectedLine() : nullptr;
  if (!line || !g_tcpClient) return;
  if (g_tcpClient->connect(line->ip, line->port) != 0) {
    owner_->ShowMessage("错误", "连接服务器发生问题。");
    // Marks the measurements of a line that refused the connection as unknown.
    line->roundTrip = -1;
    line->pingLoad = -1;
    return;
  }
  // The reconnector gets the address after a successful connect, so a failed attempt does not
  // replace the line it holds.
  if (g_reconnector) g_reconnector->SetLine(line->ip, line->port);
  owner_->ShowWaitBar(true);
  SystemConfig* config = SystemConfig::Instance();
  if (config && config->remember) {
    char account[32] = {};
    // Account names longer than 31 bytes are cut to fit the buffer.
    std::snprintf(account, sizeof account, "%s", Get(form_, "id") ? Get(form_, "id")->Caption() : "");
    config->RememberAccount(account, line->ip, 0);
  }
}

// Puts a remembered account into "id" and moves the focus to "pwd". A position outside the log
// changes nothing, so Init can ask for entry 0 even when the log is empty.
void LoginLinePanel::SelectHistory(int position) {
  SystemConfig* config = SystemConfig::Instance();
  if (!config || position < 0 || position >= static_cast<int>(config->accountLog.size())) return;
  historyPos_ = position;
  const AccountEntry& entry = config->accountLog[static_cast<size_t>(position)];
  if (Component* id = Get(form_, "id")) id->SetCaption(entry.account, -1);
  if (form_ && form_->manager) form_->manager->SetFocus(Get(form_, "pwd"));
  if (preselected_ < 0 && g_serverList)
    if (ServerLine* line = g_serverList->FindLineByIp(entry.server)) preselected_ = line->position;
}

void LoginLinePanel::PreviousHistory() {
  if (historyPos_ > 0) SelectHistory(historyPos_ - 1);
}

void LoginLinePanel::NextHistory() {
  SystemConfig* config = SystemConfig::Instance();
  // Stops at the end instead of wrapping: with 3 entries the last position is 2, and 2 + 1 < 3
  // fails.
  if (config && historyPos_ + 1 < static_cast<int>(config->accountLog.size())) SelectHistory(historyPos_ + 1);
}

// Meant to be called repeatedly while the panel is open. It recolours a slot only when its load
// differs from the cached one.
void LoginLinePanel::Update() {
  if (!IsOpen() || !g_serverList || !g_serverList->currentArea()) return;
  ServerArea* area = g_serverList->currentArea();
  for (int i = 0; i < 10 && i < area->lineCount; ++i) {
    ServerLine* line = area->GetLine(i);
    int load = line->GetLoad();
    if (load == cachedLoad_[i]) continue;
    cachedLoad_[i] = load;
    ColourSlot(slots_[i], load);
    // "xian" shows the selected line apart from the slots, so it needs its own recolouring.
    if (line == g_serverList->selectedLine()) ColourSlot(Get(form_, "xian"), load);
  }
}

bool LoginLinePanel::OnTip(Component* c, int x, int y, int, void* user) {
  auto* self = static_cast<LoginLinePanel*>(user);
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  if (!area) return false;
  int index = self->chosen_;
  if (std::strcmp(c->name, "xian") != 0) index = std::atoi(c->name) - 1;
  ServerLine* line = area->GetLine(index);
  if (!line) return false;
  g_serverList->RequestPing(false);
  char text[64];
  std::snprintf(text, sizeof text, "负载状态: %s", PanelLoadText(line->GetLoad()));
  ShowItemTip(x, y, text, 0, true);
  return true;
}

// The order of the branches matters. Slots, "dl" and the wheel events of "id" are handled first
// because they check their own event types; the type test in the middle then lets just clicks and
// Enter through to the rest. A wheel branch placed below it would never run.
void LoginLinePanel::OnEvent(ComponentEvent* e, void* user) {
  auto* self = static_cast<LoginLinePanel*>(user);
  const char* n = e->component->name;
  InterfaceManager* ui = self->form_->manager;
  // The digit test keeps "xiala", which also contains an x, out of this branch.
  if (n[0] >= '1' && n[0] <= '9' && std::strchr(n, 'x')) {
    if (e->type == COMPONENT_EVENT_TYPE_CLICK) self->SelectLine(std::atoi(n) - 1);
  } else if (!std::strcmp(n, "dl")) {
    if (e->type == COMPONENT_EVENT_TYPE_LEFT_DOWN) {
      // Pressing captures the mouse for the button and locks the interface; the release branch
      // undoes both.
      if (ui) ui->BeginCapture(self->form_, e->component), ui->Lock();
    } else if (e->type == COMPONENT_EVENT_TYPE_LEFT_UP) {
      // Released before Validate and ChooseLine, since either may put up a message while the
      // interface would still be locked.
      if (ui) ui->EndCapture(), ui->Unlock();
      if (self->Validate()) self->ChooseLine();
    }
  } else if (!std::strcmp(n, "id") && e->type == COMPONENT_EVENT_TYPE_WHEEL_UP_END) {
    self->PreviousHistory();
  } else if (!std::strcmp(n, "id") && e->type == COMPONENT_EVENT_TYPE_WHEEL_DOWN_END) {
    self->NextHistory();
  } else if (e->type != COMPONENT_EVENT_TYPE_CLICK && e->type != COMPONENT_EVENT_TYPE_ENTER) {
    return;
  } else if (!std::strcmp(n, "choose")) {
    if (SystemConfig* config = SystemConfig::Instance()) config->remember = config->remember ? 0 : 1;
  } else if (!std::strcmp(n, "exit")) {
    self->Close();
    self->owner_->lineMenu()->Open();
  } else if (!std::strcmp(n, "id") && e->type == COMPONENT_EVENT_TYPE_ENTER) {
    if (ui) ui->SetFocus(Get(self->form_, "pwd"));
  } else if (!std::strcmp(n, "pwd") && e->type == COMPONENT_EVENT_TYPE_ENTER) {
    if (self->Validate()) self->ChooseLine();
    // Drops the queued key events, so the same Enter is not read again, for example by a message
    // just shown.
    if (g_keyboardDevice) g_keyboardDevice->ClearEvents();
  } else if (!std::strcmp(n, "xiala") && e->type == COMPONENT_EVENT_TYPE_CLICK) {
    self->ShowSlots(!self->slotsShown_);
    PlayUiSound(kUiClickSound);
  } else if (!std::strcmp(n, "key") && e->type == COMPONENT_EVENT_TYPE_CLICK) {
    self->ToggleSoftKeyboard();
  }
}

// ------------------------------------------------------------ line selection

LineSelectMenu::LineSelectMenu(LoginMenu* owner) : owner_(owner) {
  form_ = FindForm("fwq");
  if (!form_) return;
  Component* rows[16] = {};
  int n = 0;
  for (int i = 1; i <= 16; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%d", i);
    if (Component* c = form_->GetComponent(name)) rows[n++] = c;
  }
  areas_ = new ListBox(n, rows, this);
  n = 0;
  for (int i = 1; i <= 12; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%dxa", i);
    if (Component* c = form_->GetComponent(name)) rows[n++] = c;
  }
  lines_ = new ListBox(n, rows, this);
  Component* headers[2] = {form_->GetComponent("xian"), form_->GetComponent("zhuangtai")};
  // The second column takes the load text that FillLines writes with SetCell, and is set up when
  // both headers exist.
  if (headers[0] && headers[1]) lines_->SetColumns(2, headers);
  areas_->selectionSprite.Load("MB_FWQ_CHOOSE1.spr", false);
  lines_->selectionSprite.Load("MB_FWQ_CHOOSE2.spr", false);
  areas_->selectCallback = OnAreaSelected;
  areas_->user = this;
  lines_->doubleClickCallback = OnLineDoubleClick;
  lines_->user = this;
  for (const char* name : {"start", "exit"})
    if (Component* c = form_->GetComponent(name)) c->SetEventCallback(OnEvent, this);
  if (Component* c = form_->GetComponent("last")) c->SetDrawCallback(DrawLast, this);
  form_->SetKeyHandler(OnKey, this);
}

LineSelectMenu::~LineSelectMenu() {
  if (g_serverList)
    for (ServerArea* a : g_serverList->areas())
      if (a->callbackUser == this) a->SetCallback(nullptr, nullptr, 0);
  delete areas_;
  delete lines_;
  if (!form_) return;
  for (const char* name : {"start", "exit"})
    if (Component* c = form_->GetComponent(name)) c->SetEventCallback(nullptr, nullptr);
  if (Component* c = form_->GetComponent("last")) c->SetDrawCallback(nullptr, nullptr);
  form_->SetKeyHandler(nullptr, nullptr);
  form_->Close(true);
}

bool LineSelectMenu::IsOpen() const { return form_ && form_->open; }

void LineSelectMenu::Open() {
  if (!form_) return;
  SetTitle(false);
  form_->Open(true);
}

void LineSelectMenu::Close() {
  if (form_) form_->Close(true);
}

// The number is the row that Fill registered with the area. It is just noted here; the next Update
// does the refill.
void LineSelectMenu::OnAreaLoad(void* user, int number) {
  auto* self = static_cast<LineSelectMenu*>(user);
  if (self->areas_) self->pendingRow_ = number;
}

// Rebuilds the area list with the areas of the current group, or with every area when none is
// current, and then selects the current one.
void LineSelectMenu::Fill() {
  if (!areas_ || !g_serverList) return;
  // Old callbacks hold row numbers of the previous list, which mean nothing once the rows are
  // rebuilt.
  for (ServerArea* a : g_serverList->areas()) a->SetCallback(nullptr, nullptr, 0);
  areas_->Clear();
  ServerArea* current = g_serverList->currentArea();
  if (Component* qu = Get(form_, "qu")) qu->SetCaption(current ? current->groupName : "", -1);
  int currentRow = -1;
  const std::vector<ServerArea*>& all = g_serverList->areas();
  for (size_t i = 0; i < all.size(); ++i) {
    ServerArea* a = all[i];
    if (current && a->groupIndex != current->groupIndex) continue;
    char text[160];
    std::snprintf(text, sizeof text, "%s %s", a->section, a->gameTitle);
    int row = areas_->AddRow(text);
    // Rows and area indexes differ once areas are filtered out. With groups A, B, A and A current,
    // row 1 stores index 2, which SelectArea reads back.
    areas_->SetRowData(row, static_cast<uint32_t>(i));
    a->SetCallback(OnAreaLoad, this, row);
    if (a == current) currentRow = row;
  }
  if (currentRow >= 0) {
    areas_->Select(currentRow);
    SelectArea(currentRow);
  }
}

void LineSelectMenu::OnAreaSelected(int row, void* user) { static_cast<LineSelectMenu*>(user)->SelectArea(row); }

void LineSelectMenu::SelectArea(int row) {
  if (row < 0 || row >= areas_->RowCount() || !g_serverList) return;
  uint32_t index = areas_->GetRowData(row);
  if (index >= g_serverList->areas().size()) return;
  // Setting the row as pending makes the next Update fill the line list from what is known
  // already; later load reports set it again through OnAreaLoad.
  pendingRow_ = row;
  g_serverList->SetCurrentArea(g_serverList->areas()[index]);
  lines_->Clear();
  g_serverList->RequestPing(true);
}

void LineSelectMenu::FillLines() {
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  if (!area) return;
  // Read before Clear, so a refill caused by new loads keeps the user's row. Without one, the
  // server list's selected line is used, and then row 0; a row past the new end also falls back to
  // 0.
  int remembered = lines_->GetSelected();
  lines_->Clear();
  int selectedRow = -1;
  for (int i = 0; i < area->lineCount; ++i) {
    ServerLine* line = area->GetLine(i);
    int row = lines_->AddRow(line->name);
    char text[50];
    line->GetLoadText(text);
    lines_->SetCell(row, 1, text);
    lines_->SetRowData(row, static_cast<uint32_t>(i));
    if (line == g_serverList->selectedLine()) selectedRow = row;
  }
  if (remembered < 0) remembered = selectedRow;
  if (lines_->RowCount() > 0) lines_->Select(remembered >= 0 && remembered < lines_->RowCount() ? remembered : 0);
  // Ends the request, so Update does not refill again until another one arrives.
  pendingRow_ = -1;
}

void LineSelectMenu::Update() {
  // A report for an area other than the selected one does not touch the line list, which shows
  // just the current area.
  if (pendingRow_ >= 0 && areas_ && areas_->GetSelected() == pendingRow_) FillLines();
}

// Common path of the start button, the double click and the key. It needs a selected row whose
// stored index leads to a line, and turns away lines with a negative load unless
// intoLineWithoutState is set.
void LineSelectMenu::Start() {
  ServerArea* area = g_serverList ? g_serverList->currentArea() : nullptr;
  int row = lines_ ? lines_->GetSelected() : -1;
  ServerLine* line = area && row >= 0 ? area->GetLine(static_cast<int>(lines_->GetRowData(row))) : nullptr;
  if (!line) {
    owner_->ShowMessage("提示", "请选择线路");
    return;
  }
  if (line->GetLoad() < 0 && !SystemConfig::Instance()->intoLineWithoutState) {
    owner_->ShowMessage("提示", "当前线路不可用");
    return;
  }
  // Must come before the panel opens, as LoginLinePanel::Open reads the selected line for the
  // title and its own choice.
  g_serverList->SelectLineByIndex(line->position);
  Close();
  owner_->panel()->Open();
}

// The line the account panel would use: "area-----[line]" (the line's own
// area), the current area alone while no line is chosen.
void LineSelectMenu::DrawLast(Component* c, int formX, int formY, int, void*) {
  ServerLine* line = g_serverList ? g_serverList->selectedLine() : nullptr;
  ServerArea* area = line && line->area ? line->area : g_serverList ? g_serverList->currentArea() : nullptr;
  Font* font = g_smallFont;
  if (!area || !font) return;
  // The font object is shared, so its colour is put back after drawing or other texts would take
  // this one.
  const uint16_t ink = font->color;
  font->color = g_defaultTextColor;
  if (line)
    DrawText(font, formX + c->x + 5, formY + c->y + 3, 0, "%s-----[%s]", area->section, line->name);
  else
    DrawText(font, formX + c->x + 5, formY + c->y + 3, 0, "%s", area->section);
  font->color = ink;
}

void LineSelectMenu::OnLineDoubleClick(void* user) { static_cast<LineSelectMenu*>(user)->Start(); }

void LineSelectMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* self = static_cast<LineSelectMenu*>(user);
  if (!std::strcmp(e->component->name, "start")) {
    self->Start();
  } else if (!std::strcmp(e->component->name, "exit")) {
    RequestStage(&g_logoStage, 2);
  }
}

bool LineSelectMenu::OnKey(Form*, void* user, InputEvent* key) {
  if (key->key != 47 || key->released != 1) return false;
  // Emptied before Start, so the key is not read again by the panel or message that Start opens.
  if (g_keyboardDevice) g_keyboardDevice->ClearEvents();
  static_cast<LineSelectMenu*>(user)->Start();
  return true;
}
