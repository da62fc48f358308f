// The matrix card challenge ("mibao"): three cells of the account holder's
// printed card, derived from the connection key as the server derives them;
// the six digits are typed on buttons that circle round the window and go
// out as 1/7. Neither the answer nor the key is ever written to a log.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/AppState.h"
#include "client/src/core/checksum.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/login/loginMenu.h"
#include "client/src/net/protocol.h"
#include "client/src/render/Sprite.h"
#include "client/src/ui/interface.h"

MatrixCardMenu* g_matrixCardMenu = nullptr;

namespace {
// Accepts exactly "n" and one digit: "n7" gives 7, while "number" and "n10" give -1.
int DigitOf(const char* name) {
  return name[0] == 'n' && name[1] >= '0' && name[1] <= '9' && !name[2] ? name[1] - '0' : -1;
}
// Distance from v to the nearer of two edges.
int Gap(int v, int a, int b) {
  int da = std::abs(v - a), db = std::abs(v - b);
  return da < db ? da : db;
}
}  // namespace

MatrixCardMenu::MatrixCardMenu(LoginMenu* owner) : owner_(owner) {
  rowRuler_ = LoadSprite("MB_MIBAO_HENG.spr", false);
  columnRuler_ = LoadSprite("MB_MIBAO_SHU.spr", false);
  faces_ = LoadSprite("BOX_MIBAO_NUMBER.spr", false);
  phase_ = static_cast<uint32_t>(std::rand());
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("mibao") : nullptr;
  if (!form_) return;
  for (const char* n : {"xy", "area"})
    if (Component* c = form_->GetComponent(n)) c->SetDrawCallback(OnDraw, this);
  for (const char* n : {"ok", "cancel", "back"})
    if (Component* c = form_->GetComponent(n)) c->SetEventCallback(OnEvent, this);
  for (int d = 0; d < 10; ++d) {
    char name[8];
    std::snprintf(name, sizeof name, "n%d", d);
    Component* c = digits_[d] = form_->GetComponent(name);
    if (!c) continue;
    c->SetEventCallback(OnEvent, this);
    c->SetDrawCallback(OnDraw, this);
    // The digits' layout positions span the rectangle along whose border Update moves them.
    if (c->x < minX_) minX_ = c->x;
    if (c->x > maxX_) maxX_ = c->x;
    if (c->y < minY_) minY_ = c->y;
    if (c->y > maxY_) maxY_ = c->y;
  }
  if ((number_ = form_->GetComponent("number"))) {
    number_->SetCaption("", -1);
    // The field is disabled; OnEvent fills it through SetCaption as buttons are clicked.
    number_->SetEnable(false);
  }
}

MatrixCardMenu::~MatrixCardMenu() {
  if (form_) {
    Close();
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      Component* c = form_->ComponentAt(i);
      if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
    }
  }
  FreeSprite(rowRuler_);
  FreeSprite(columnRuler_);
  FreeSprite(faces_);
}

bool MatrixCardMenu::IsOpen() const { return form_ && form_->open; }

// The same key gives the same three cells, so the seed, the number of draws and their order must
// not change. A draw of 30 on the 7 by 7 card gives cell[0] = 2 and cell[1] = 4, which OnDraw
// shows as "E3".
void MatrixCardMenu::OnChallenge() {
  Rng rng;
  rng.Seed(g_tcpClient ? g_tcpClient->getKey() : 0);
  for (auto& cell : cells_) {
    int c = rng.RandRange(0, 48);
    cell[0] = c % 7, cell[1] = c / 7;
  }
  if (form_) form_->Open(true);
}

// Count and text are reset together, because typed_ must match the number of digits in the field.
// This also happens when the form is already closed.
void MatrixCardMenu::Close() {
  typed_ = 0;
  WipeEdit(number_);
  if (form_ && form_->open) form_->Close(true);
}

void MatrixCardMenu::SendAnswer() {
  if (typed_ != 6 || !number_) return;
  // Base 10 is given explicitly, so a leading zero is not read as octal.
  long n = std::strtol(number_->Caption(), nullptr, 10);
  if (g_tcpClient) {
    uint8_t frame[kSendBufferSize] = {};
    WriteFrameHeader(frame, 6, 1, 7);
    uint8_t* body = FrameBody(frame);
    // Sends two digits per cell: 123456 goes out as 12, 34 and 56, and 010203 as 1, 2 and 3.
    PutU16(body, static_cast<uint16_t>(n / 10000));
    PutU16(body + 2, static_cast<uint16_t>(n % 10000 / 100));
    PutU16(body + 4, static_cast<uint16_t>(n % 100));
    g_tcpClient->sendPacket(frame, true, true);
    // Writing through a volatile pointer keeps the compiler from dropping the clearing of a buffer
    // that is not read again.
    volatile uint8_t* v = frame;
    for (size_t i = 0; i < sizeof frame; ++i) v[i] = 0;
  }
  Close();
  owner_->ShowWaitBar(true);
  // The answer, the key and the cells (which give the key away) stay out of the log.
  LogFile::Printf(g_systemLog, "mibaoinput: answer sent");
}

void MatrixCardMenu::Update() {
  if (!form_ || !form_->open) return;
  InterfaceManager* ui = form_->manager;
  overDigit_ = 0;
  if (ui && ui->componentUnderMouse)
    for (Component* d : digits_)
      if (d && d == ui->componentUnderMouse) overDigit_ = 1;
  // While the mouse is on a digit the ring stands still, and OnDraw hides all the faces.
  if (overDigit_) return;
  int w = std::abs(maxX_ - minX_), h = std::abs(maxY_ - minY_);
  int perimeter = 2 * (w + h);
  // Guards the modulo below against a zero perimeter, as when no two digits lie apart.
  if (perimeter <= 0) return;
  int mx = (ui ? ui->mouseX : 0) - form_->x, my = (ui ? ui->mouseY : 0) - form_->y;
  // The ring turns faster the farther the mouse is from the nearest edges. Gaps of 40 and 25 add 6
  // per call, and since phase_ is divided by 10 below, that is 0.6 pixels.
  phase_ += static_cast<uint32_t>((Gap(mx, minX_, maxX_) + Gap(my, minY_, maxY_)) / 10);
  // A tenth of the perimeter, which spreads the ten digits evenly.
  int spacing = (w + h) / 5;
  for (int j = 0; j < 10; ++j) {
    Component* c = digits_[j];
    if (!c) continue;
    int at = static_cast<int>((phase_ / 10 + static_cast<uint32_t>(j * spacing)) % static_cast<uint32_t>(perimeter));
    // Walks clockwise from the top left corner: top, right, bottom, left. With w = 200 and h =
    // 100, a value of 250 lies on the right edge 50 below the top, and 450 on the bottom edge 150
    // left of the right corner.
    if (at < w) {
      c->x = minX_ + at, c->y = minY_;
    } else if (at < w + h) {
      c->x = maxX_, c->y = minY_ + at - w;
    } else if (at < 2 * w + h) {
      c->x = maxX_ + w + h - at, c->y = maxY_;
    } else {
      c->x = minX_, c->y = maxY_ + 2 * w + h - at;
    }
  }
}

void MatrixCardMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* self = static_cast<MatrixCardMenu*>(user);
  const char* n = e->component->name;
  if (int d = DigitOf(n); d >= 0) {
    // The limit of six also keeps the text within its 8 bytes.
    if (self->typed_ >= 6 || !self->number_) return;
    char text[8];
    std::snprintf(text, sizeof text, "%s%c", self->number_->Caption(), n[1]);
    self->number_->SetCaption(text, -1);
    std::memset(text, 0, sizeof text);
    ++self->typed_;
  } else if (!std::strcmp(n, "ok")) {
    self->SendAnswer();
  } else if (!std::strcmp(n, "cancel")) {
    // Takes back the last digit. The caption must not be empty, or the index strlen - 1 would fall
    // before the buffer.
    if (self->typed_ > 0 && self->number_ && self->number_->Caption()[0]) {
      char text[8];
      std::snprintf(text, sizeof text, "%s", self->number_->Caption());
      text[std::strlen(text) - 1] = 0;
      WipeEdit(self->number_);
      self->number_->SetCaption(text, -1);
      std::memset(text, 0, sizeof text);
      --self->typed_;
    }
  } else if (!std::strcmp(n, "back")) {
    self->Close();
    self->owner_->ShowLogin(true);
  }
}

void MatrixCardMenu::OnDraw(Component* c, int formX, int formY, int alpha, void* user) {
  auto* self = static_cast<MatrixCardMenu*>(user);
  const char* n = c->name;
  if (int d = DigitOf(n); d >= 0) {
    if (!self->overDigit_ && self->faces_ && self->faces_->frameCount > d)
      DrawSpriteFrame(self->faces_, d, formX + c->x, formY + c->y, SpriteAlpha(alpha), 0);
    return;
  }
  // Two digits belong to each cell, so counts 0 and 1 show the first, 2 and 3 the second, 4 and 5
  // the third. At 6 the index would run past cells_.
  if (self->typed_ > 5) return;
  const int* cell = self->cells_[self->typed_ / 2];
  if (!std::strcmp(n, "xy")) {
    char text[4] = {static_cast<char>('A' + cell[1]), static_cast<char>('1' + cell[0]), 0};
    if (std::strcmp(c->Caption(), text) != 0) c->SetCaption(text, -1);
  } else if (!std::strcmp(n, "area")) {
    char name[16];
    // Components "s1" to "s7" give the row heights and "h1" to "h7" the column positions. For cell
    // {2, 4} the rulers cross at "s5" and "h3".
    std::snprintf(name, sizeof name, "s%d", cell[1] + 1);
    Component* row = self->form_->GetComponent(name);
    std::snprintf(name, sizeof name, "h%d", cell[0] + 1);
    Component* column = self->form_->GetComponent(name);
    if (row && self->rowRuler_) DrawSpriteFrame(self->rowRuler_, 0, formX + c->x, formY + row->y, SpriteAlpha(alpha), 0);
    if (column && self->columnRuler_)
      DrawSpriteFrame(self->columnRuler_, 0, formX + column->x, formY + c->y, SpriteAlpha(alpha), 0);
  }
}
