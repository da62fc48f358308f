// The country choice ("xuanguojia"): the allowed countries in a random
// order, the leftmost preselected; "ok" sends 64/158 until 64/159 closes it.
#include <cstring>

#include "client/src/net/INetClientMgr.h"
#include "client/src/net/login/AccountWindows.h"
#include "client/src/net/protocol.h"
#include "client/src/ui/interface.h"

namespace {
CountrySelectMenu* g_countrySelectMenu = nullptr;

// Accepts exactly "country1" to "country4". The byte after the digit has to be the terminator, so
// "country12" gives 0, and 0 stands for "not a country button".
int CountryNumber(const char* name) {
  if (std::strncmp(name, "country", 7) != 0 || name[7] < '1' || name[7] > '4' || name[8]) return 0;
  return name[7] - '0';
}
}  // namespace

CountrySelectMenu* CountrySelectMenu::Instance() {
  if (!g_countrySelectMenu) g_countrySelectMenu = new CountrySelectMenu();
  return g_countrySelectMenu;
}

CountrySelectMenu* CountrySelectMenu::Existing() { return g_countrySelectMenu; }

void CountrySelectMenu::Destroy() {
  delete g_countrySelectMenu;
  g_countrySelectMenu = nullptr;
}

CountrySelectMenu::CountrySelectMenu() {
  InterfaceManager* ui = InterfaceManager::Instance();
  form_ = ui ? ui->GetForm("xuanguojia") : nullptr;
  if (!form_) return;
  for (int k = 0; k < 4; ++k) {
    char name[16] = "country1";
    name[7] = static_cast<char>('1' + k);
    if (Component* c = form_->GetComponent(name)) {
      countries_[k] = c;
      c->SetEventCallback(OnEvent, this);
      c->SetDrawCallback(OnDraw, this);
      c->SetVisible(true);
      // Read before the first shuffle. Refresh deals the buttons out from this pair, and the
      // destructor writes it back so that the next menu object reads unshuffled positions.
      home_[k][0] = c->x, home_[k][1] = c->y;
    }
  }
  if (Component* ok = form_->GetComponent("ok")) ok->SetEventCallback(OnEvent, this);
}

CountrySelectMenu::~CountrySelectMenu() {
  if (!form_) return;
  for (int i = 0; i < form_->ComponentCount(); ++i) {
    Component* c = form_->ComponentAt(i);
    // The form outlives this object, so a callback left with this pointer would run on freed
    // memory. The comparison spares components that another owner has registered since.
    if (c->eventUser == this) c->SetEventCallback(nullptr, nullptr);
    if (c->drawUser == this) c->SetDrawCallback(nullptr, nullptr);
  }
  for (int k = 0; k < 4; ++k)
    if (countries_[k]) countries_[k]->x = home_[k][0], countries_[k]->y = home_[k][1], countries_[k]->SetVisible(true);
  CloseAndUnlock();
}

// PlaceCountryButtons returns 0 when no country button is allowed; chosen_ is then 0 and "ok"
// sends nothing until a country is clicked.
void CountrySelectMenu::Refresh(uint32_t characterId) {
  chosen_ = static_cast<uint8_t>(PlaceCountryButtons(countries_, home_));
  characterId_ = characterId;
  if (!form_) return;
  form_->Open(true);
  if (form_->manager) form_->manager->Lock();
}

void CountrySelectMenu::CloseAndUnlock() {
  if (form_ && form_->open) form_->Close(true);
  if (InterfaceManager* ui = InterfaceManager::Instance()) ui->Unlock();
}

// Leaves the interface lock taken by Refresh in place; CloseAndUnlock is the one that also
// releases it, even when the form is already closed.
void CountrySelectMenu::Close() {
  if (form_ && form_->open) form_->Close(true);
}

void CountrySelectMenu::OnEvent(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK) return;
  auto* self = static_cast<CountrySelectMenu*>(user);
  if (int k = CountryNumber(e->component->name)) {
    self->chosen_ = static_cast<uint8_t>(k);
    PlayUiSound(kUiClickSound);
  } else if (!std::strcmp(e->component->name, "ok") && self->chosen_ && g_tcpClient) {
    uint8_t frame[kSendBufferSize] = {};
    // The frame starts zeroed, so body bytes 0 to 3 and 10 to 19 go out as zero around the
    // character id (4 to 7), the choice (8) and the constant 1 (9).
    WriteFrameHeader(frame, 20, 64, 158);
    uint8_t* body = FrameBody(frame);
    PutU32(body + 4, self->characterId_);
    body[8] = self->chosen_;
    body[9] = 1;
    g_tcpClient->sendPacket(frame, true, true);
  }
}

void CountrySelectMenu::OnDraw(Component* c, int, int, int, void* user) {
  auto* self = static_cast<CountrySelectMenu*>(user);
  c->frameIndex = CountryNumber(c->name) == self->chosen_ ? 1 : 0;
}
