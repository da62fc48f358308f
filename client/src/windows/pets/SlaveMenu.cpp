/*
 * Runs the pet window: it lists the pets, shows the chosen one and turns clicks into requests to
 * the server. SelectPet and SetPet choose the record and keep its id in shownId_; most handlers
 * look the record up again from that id instead of holding a pointer. Point clicks collect in
 * added_, PreviewStats turns them into preview_, and ShowAttributes writes both into the captions.
 * Update has to run regularly, since it collects the answers of the message boxes. The static
 * entry points act on g_main, the first full window, and SlaveTabs at the end switches between the
 * five pet pages.
 */
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/CwbankMenu.h"
#include "client/src/windows/pets/CwguaMenu.h"
#include "client/src/windows/pets/CwrongxueMenu.h"
#include "client/src/windows/pets/SlaveExtendMenu.h"
#include "client/src/windows/pets/SlavePhaseUpMenu.h"

#include <cstdio>
#include <cstring>

#include "client/src/core/DateTime.h"
#include "client/src/core/PtrArray.h"
#include "client/src/core/TextInput.h"
#include "client/src/core/helpers.h"
#include "client/src/data/ForbidBase.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/StateList.h"
#include "client/src/data/skillList.h"
#include "client/src/map/map.h"
#include "client/src/map/mapObj.h"
#include "client/src/map/mapObjtype.h"
#include "client/src/render/ActionSprite.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemList.h"
#include "client/src/render/Font.h"
#include "client/src/render/PixelOps.h"
#include "client/src/ui/CScript.h"
#include "client/src/ui/ScrollBar.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/autoplay/AutoplayWindows.h"
#include "client/src/windows/chat/TeamMenu.h"
#include "client/src/windows/hud/SystemConfig.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/pets/CwskillMenu.h"
#include "client/src/windows/pets/CwzhuangbeiMenu.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "platform/sys/clock.h"

namespace {
SlaveMenu* g_main = nullptr;
SlaveTabs* g_tabs = nullptr;
// A time in milliseconds up to which a second click on the same entry counts as a double click; 0
// means no first click is pending.
uint32_t g_listDeadline = 0;  // the list's double click
// 0 means that the current press has not repeated yet, so the next repeat depends on the press
// time alone.
uint32_t g_pointRepeat = 0;   // the last repeated point step
constexpr uint8_t kNoPetsBit = 1 << 7;

const char* const kButtons[6] = {"canzhan", "xiuxi", "fangsheng", "fuhuo", "rename", "pack"};
// The next three name lists, kAptitudeHints and the array in AptitudeMaximum all share one index:
// entry i is the same aptitude in each. Reordering one means reordering them all.
const char* const kSlaveAptitudeNames[8] = {"tzzz", "jszz", "wgzz", "fgzz", "hjzz", "fkzz", "mzzz", "sbzz"};
const char* const kPhaseNames[8] = {"tzjj", "jsjj", "wgjj", "fgjj", "hjjj", "fkjj", "mzjj", "sbjj"};
const char* const kStrengthenNames[8] = {"tzqh", "jsqh", "wgqh", "fgqh", "hjqh", "fkqh", "mzqh", "sbqh"};
// The index here is also the index into added_ and the one BloodlineAttribute returns; the buttons
// count from one, so "add1" raises entry 0.
const char* const kPetAttributeNames[5] = {"str", "wis", "ing", "dex", "con"};
// These show preview_[2] to preview_[7]; entries 0 and 1 are the HP and MP maxima, which are shown
// together with the current values.
const char* const kPreviewNames[6] = {"atkw", "atkn", "defw", "defn", "apn", "dwp"};
// Each format takes the pet's name first and the maximum second, which is the order ShowAttributes
// passes them in.
const char* const kAptitudeHints[8] = {"%s可达到的生命最大值为%d", "%s可达到的精神最大值为%d", "%s可达到的物攻最大值为%d",
                                       "%s可达到的法术最大值为%d", "%s可达到的护甲最大值为%d", "%s可达到的魔御最大值为%d",
                                       "%s可达到的命中最大值为%d", "%s可达到的闪避最大值为%d"};

bool IsClick(const ComponentEvent* e) { return e && e->type == COMPONENT_EVENT_TYPE_CLICK; }
const char* NameOf(const Component* c) { return c && c->name ? c->name : ""; }

// The number after a component name's prefix ("name12" -> 12), 0 when none.
int SlaveNumberAfter(const char* name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return 0;
  int v = 0;
  for (const char* p = name + n; *p; ++p) {
    // One character that is not a digit spoils the whole number. Returning 0 works as a failure
    // mark because the components are numbered from 1.
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + (*p - '0');
  }
  return v;
}

const MonTemplate* TemplateOf(const SlaveRecord* r) { return r && g_monBase ? g_monBase->Find(r->TypeId()) : nullptr; }

// 0 means that no maximum is known; ShowAttributes then leaves the bar's maximum and the hint as
// they were.
uint16_t AptitudeMaximum(const MonTemplate* t, int i) {
  if (!t) return 0;
  const uint16_t v[8] = {t->hpQuality,   t->mpQuality,   t->atkWQuality, t->atkNQuality,
                         t->defWQuality, t->defNQuality, t->apNQuality,  t->dpWQuality};
  return i >= 0 && i < 8 ? v[i] : 0;
}

// The attribute each bloodline places its points on (0 strength, 1 spirit, 4 constitution), -1 none.
int BloodlineAttribute(int bloodline) {
  switch (bloodline) {
    case 0:
    case 2: return 0;
    case 1:
    case 3: return 1;
    case 4: return 4;
    default: return -1;
  }
}

// The payload is the 32-bit pet id followed by five 16-bit counts at offsets 4, 6, 8, 10 and 12,
// which fills the 14 bytes exactly.
void SendPoints(uint32_t petId, const uint16_t added[5]) {
  uint8_t p[14];
  PutU32(p, petId);
  for (int i = 0; i < 5; ++i) PutU16(p + 4 + 2 * i, added[i]);
  SendSlaveRequest(44, p, sizeof p);
}
}  // namespace

SlaveMenu* SlaveMenu::Main() { return g_main; }
// Gives the pet's id, not its place in the list; 0 means that no pet is shown.
int SlaveMenu::SelectedPet() { return g_main ? static_cast<int>(g_main->shownId_) : 0; }

// Wires the window to an existing form by component name. Names the form lacks are skipped, so the
// same code serves the full window and smaller forms. Every callback gets w as its user pointer,
// so they must be taken off again before w is freed, which Destroy does.
SlaveMenu* SlaveMenu::Create(const char* formName, int full) {
  auto* w = new SlaveMenu();
  w->full_ = full ? 1 : 0;
  w->form_ = FindSlaveForm(formName);
  Form* f = w->form_;
  if (f) {
    auto hook = [&](const char* n, ComponentEventFn fn) {
      if (Component* c = f->GetComponent(n)) c->SetEventCallback(fn, w);
    };
    for (const char* n : {"gua", "shuxing", "cwitem", "auto", "close"}) hook(n, OnButton);
    if (w->full_) {
      for (const char* n : kButtons) hook(n, OnButton);
      for (int i = 1; i <= 5; ++i) {
        char a[8], s[8];
        std::snprintf(a, sizeof a, "add%d", i);
        std::snprintf(s, sizeof s, "sub%d", i);
        for (const char* n : {static_cast<const char*>(a), static_cast<const char*>(s)}) {
          hook(n, OnPointButton);
          if (Component* c = f->GetComponent(n)) c->SetDrawCallback(DrawPointButton, w);
        }
      }
      hook("pointyes", OnPointButton);
      hook("pointno", OnPointButton);
      // The team form's quick summon and recall.
      if (Form* team = FindSlaveForm("team"))
        for (const char* n : {"KSZH", "KSXX"})
          if (Component* c = team->GetComponent(n); c && !c->eventCallback) c->SetEventCallback(OnButton, w);
      // The page tabs of the five pet forms.
      for (const char* formName2 : {"suicong", "cwqh", "cwlvlup", "cwchongsheng", "cwrongxue"}) {
        // Each of these forms has its own set of page tabs. All of them lead to OnButton of this
        // one window, which passes the page number on to SlaveTabs.
        Form* pf = FindSlaveForm(formName2);
        for (int i = 1; i <= 5 && pf; ++i) {
          char n[8];
          std::snprintf(n, sizeof n, "page%db", i);
          if (Component* c = pf->GetComponent(n)) c->SetEventCallback(OnButton, w);
        }
      }
    }
    // One set of callbacks serves all the entries; each callback reads the entry's number back
    // from the component's name.
    for (int i = 1; i <= 14; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "name%d", i);
      if (Component* c = f->GetComponent(n)) {
        c->SetEventCallback(OnEntry, w);
        c->SetDrawCallback(DrawEntry, w);
        c->SetTipCallback(EntryTip, w);
      }
    }
    for (int i = 1; i <= 9; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "Skill%d", i);
      if (Component* c = f->GetComponent(n)) {
        c->SetDrawCallback(DrawSkill, w);
        c->SetTipCallback(SkillTip, w);
      }
    }
    for (const char* n : {"name", "xiedailvl", "title"})
      if (Component* c = f->GetComponent(n)) c->SetDrawCallback(DrawName, w);
    if (Component* c = f->GetComponent("cwbangding")) c->SetTipCallback(BindTip, w);
    if (Component* c = f->GetComponent("zhongchengdu")) c->SetDrawCallback(DrawLoyalty, w);
    if (Component* c = f->GetComponent("petshow")) c->SetDrawCallback(DrawModel, w);
    w->safeLock_.Init(2, f->GetComponent("dasuo"));
    // The bar is bound to the addresses of two members. That is why SetPetExp only has to write
    // expValue_, and why Destroy frees the bars before it deletes the window.
    if ((w->expBar_ = CreateProgressBar(f, "cwexptiao", MakeColor(0, 255, 0), false)))
      w->expBar_->Bind(&w->expMax_, &w->expValue_);
    if ((w->loyaltyBar_ = CreateProgressBar(f, "zhongchengdu", MakeColor(0, 255, 0), false))) {
      w->loyaltyBar_->text = 0;
      w->loyaltyBar_->Bind(&w->loyaltyMax_, &w->loyaltyValue_);
    }
    if (w->full_) {
      for (int i = 0; i < 8; ++i)
        if ((w->aptitudeBars_[i] = CreateProgressBar(f, kSlaveAptitudeNames[i], MakeColor(0, 160, 255), false)))
          w->aptitudeBars_[i]->Bind(&w->aptitudeMax_[i], &w->aptitudeValue_[i]);
      w->equip_ = CwzhuangbeiMenu::Create();
    }
  }
  // Only the first full window takes this role, and later ones do not replace it, so the static
  // methods keep acting on the same window.
  if (w->full_ && !g_main) g_main = w;
  return w;
}

// The order matters: boxes, bars, equipment page and model go first, then the callbacks that carry
// w, and w itself last. A callback left on a form that outlives the window would run with a
// dangling pointer.
void SlaveMenu::Destroy(SlaveMenu* w) {
  if (!w) return;
  w->FreeBoxes();
  for (ProgressBar*& b : w->aptitudeBars_)
    if (b) b->Free(), b = nullptr;
  if (w->expBar_) w->expBar_->Free();
  if (w->loyaltyBar_) w->loyaltyBar_->Free();
  CwzhuangbeiMenu::Destroy(w->equip_);
  delete w->model_;
  // Create set only event callbacks on these other forms, so only eventUser is compared. A
  // component that now belongs to another owner keeps its callback.
  for (const char* other : {"team", "cwqh", "cwlvlup", "cwchongsheng", "cwrongxue"}) {
    Form* f = FindSlaveForm(other);
    for (int i = 0; f && f != w->form_ && i < f->ComponentCount(); ++i)
      if (f->ComponentAt(i)->eventUser == w) f->ComponentAt(i)->SetEventCallback(nullptr, nullptr);
  }
  if (Form* f = w->form_) {
    for (int i = 0; i < f->ComponentCount(); ++i) {
      Component* c = f->ComponentAt(i);
      if (c->eventUser == w) c->SetEventCallback(nullptr, nullptr);
      if (c->drawUser == w) c->SetDrawCallback(nullptr, nullptr);
      if (c->tipUser == w) c->SetTipCallback(nullptr, nullptr);
    }
    f->Close(true);
  }
  if (g_main == w) g_main = nullptr;
  delete w;
}

// The pointers are set to null as well, because UpdateBoxes and Ask test or destroy them again
// later.
void SlaveMenu::FreeBoxes() {
  for (MsgBox** b : {&reviveFailBox_, &reviveBox_, &releaseBox_, &sealBox_}) {
    MsgBox::Destroy(*b);
    *b = nullptr;
  }
  InputDialog::Destroy(renameBox_);
  renameBox_ = nullptr;
}

// Four flags drive six buttons, since release, rename and seal go together under others. The sets
// in use are summon with others for a resting pet, rest alone for one in battle, revive alone for
// a dead one, and none while viewing or banking.
void SlaveMenu::ShowButtons(bool summon, bool rest, bool others, bool revive) {
  if (!full_) return;
  ShowSlaveComponent(form_, "canzhan", summon);
  ShowSlaveComponent(form_, "xiuxi", rest);
  ShowSlaveComponent(form_, "fangsheng", others);
  ShowSlaveComponent(form_, "rename", others);
  ShowSlaveComponent(form_, "pack", others);
  ShowSlaveComponent(form_, "fuhuo", revive);
}

void SlaveMenu::SetBattleButtons(bool summon, bool rest, bool others, bool revive) {
  ShowButtons(summon, rest, others, revive);
}

void SlaveMenu::Open(int viewOnly, int x, int y) {
  if (!form_) return;
  // The position counts only when both coordinates are nonzero; a 0 in either one opens the form
  // without moving it.
  if (x && y) {
    form_->SetPosition(x, y);
    form_->Open(true);
  } else {
    form_->Open(false);
  }
  viewOnly_ = viewOnly ? 1 : 0;
  if (viewOnly_ || bankMode) {
    ShowButtons(false, false, false, false);
    SetAddButtonsEnabled(false);
    SetConfirmEnabled(false);
  }
  if (SlaveCount() == 0) {
    SetPet(nullptr, 0);
  } else {
    // Without an earlier selection the first pet is shown; positions count from 1.
    const int position = selected_ ? selected_ : 1;
    // Forgetting the shown id makes SetPet treat the pet as a new one, so the placed points are
    // cleared and its details are requested again even if the same pet was shown before.
    shownId_ = 0;
    SelectPet(position);
  }
  // The window always opens with the part to the right of the close component folded away, and
  // expanded_ has to agree with that for the next ToggleAttributes.
  expanded_ = 0;
  if (Component* c = form_->closeComponent) form_->ShowComponentsRightOf(false, c->x);
}

void SlaveMenu::Close() {
  // An open trade stays in front of the pets it was showing.
  Form* trade = FindSlaveForm("Trade");
  InterfaceManager* ui = InterfaceManager::Instance();
  if (trade && trade->open && ui) {
    // The interface is unlocked while the two forms change places and locked again once the trade
    // form is back in front.
    ui->Unlock();
    if (form_) form_->Close(true);
    if (equip_) equip_->CloseForm();
    viewOnly_ = 0;
    trade->Open(true);
    ui->Lock();
  } else {
    if (form_) form_->Close(false);
    if (equip_) equip_->CloseForm();
    viewOnly_ = 0;
  }
  // Leaving the pet window while the bank is in use returns to the bank.
  if (full_ && bankMode)
    if (CwbankMenu* bank = CwbankMenu::Instance()) bank->Open();
}

// Shows a record, or clears the window when r is null. For the pet already shown and without
// force, points placed but not sent survive the call; another pet or force throws them away and
// reloads the preview from the record.
void SlaveMenu::SetPet(const SlaveRecord* r, int force) {
  if (r) {
    if (force || r->Id() != shownId_) {
      std::memset(added_, 0, sizeof added_);
      for (int i = 0; i < 10; ++i) preview_[i] = r->Combat(i);
      maxHp_ = r->MaxHp();
      maxMp_ = r->MaxMp();
      if (full_) {
        SetAddButtonsEnabled(r->FreePoints() > 0);
        SetConfirmEnabled(false);
      }
      loyaltyValue_ = r->Loyalty();
      char text[32];
      const int g = r->Generation();
      // The food limit is shown as 20 from generation 1 on and as 0 before that: food 7 gives
      // "7/20" for generation 2 and "7/0" for generation 0.
      std::snprintf(text, sizeof text, "%d/%d", r->Food(), g >= 1 ? 20 : 0);
      SetSlaveCaption(form_, "shiwu", text);
      std::snprintf(text, sizeof text, "%d%%", StrengthenTier(r));
      SetSlaveCaption(form_, "jiacheng", text);
      // Only a change of pet asks for its details; a forced refresh of the same pet sends nothing.
      // The test needs the old shownId_, so the new id is stored after this block.
      if (r->Id() != shownId_) SendSlaveIdRequest(50, r->Id());
    }
    shownId_ = r->Id();
    appearance_ = static_cast<int32_t>(r->appearance);
    LoadModel(appearance_);
    ShowSlaveComponent(form_, "cwbangding", r->BindKind() != 0);
    CwskillMenu* bar = CwskillMenu::Instance();
    if (full_ && (viewOnly_ || bankMode)) {
      ShowButtons(false, false, false, false);
    } else {
      // The skill bar follows the battle state: a fighting pet is added to it and a resting one is
      // taken off.
      if (r->InBattle()) {
        ShowButtons(false, true, false, false);
        if (bar) bar->AddPet(r);
      } else {
        ShowButtons(true, false, true, false);
        if (bar) bar->RemovePet(r->Id());
      }
      // Death is tested last so that it overrides the buttons chosen above. The battle flag is
      // cleared in the record itself, which keeps later checks from seeing a dead pet as fighting.
      if (r->dead == 1) {
        const_cast<SlaveRecord*>(r)->SetInBattle(0);
        ShowButtons(false, false, false, true);
        if (bar) bar->RemovePet(r->Id());
      }
    }
  } else {
    shownId_ = 0;
    selected_ = 0;
    // The maximum is 1 rather than 0 so that the experience bar still has a range when it is
    // empty.
    expValue_ = 0, expMax_ = 1;
    hp_ = mp_ = maxHp_ = maxMp_ = 0;
    appearance_ = -1;
    ShowButtons(false, false, false, false);
    if (full_) {
      SetAddButtonsEnabled(false);
      SetConfirmEnabled(false);
    }
    loyaltyValue_ = 0;
    SetSlaveCaption(form_, "shiwu", "");
    SetSlaveCaption(form_, "jiacheng", "");
  }
  ShowAttributes(r);
  if (equip_) equip_->SetPet(r ? r->Id() : 0);
  // SetPet can also be reached through ShowPet, without SelectPet, so the position is looked up
  // again from the id to put the selection frame on the right entry.
  if (r)
    if (const int pos = SlavePosition(r->Id())) selected_ = pos;
}

// Takes a position counted from 1, while SlaveAt counts from 0. All the flags are cleared first,
// so at most one pet stays marked, and a number out of range leaves the window without a pet.
void SlaveMenu::SelectPet(int n) {
  for (int i = 0; i < SlaveCount(); ++i) SlaveAt(i)->selected = 0;
  if (n >= 1 && n <= SlaveCount()) {
    SlaveRecord* r = SlaveAt(n - 1);
    r->selected = 1;
    SetPet(r, 0);
  } else {
    SetPet(nullptr, 0);
  }
}

// A pet going into battle: the pet recovery rules of the active item list
// (4 and 5 HP, 6 and 7 MP) watch it from the auto-play window's pet sliders
// and the maxima this window shows.
void SlaveMenu::SetPetThresholds() const {
  AutoFightMenu* autoplay = AutoFightMenu::Instance();
  SystemConfig* cfg = SystemConfig::Instance();
  // The live slider of the auto-play window is preferred, then the saved setting, then 75 percent.
  const uint32_t hpPercent = autoplay ? static_cast<uint32_t>(autoplay->PetHpSlider()) : cfg ? cfg->petRedPos : 75u;
  const uint32_t mpPercent = autoplay ? static_cast<uint32_t>(autoplay->PetMpSlider()) : cfg ? cfg->petBluePos : 75u;
  // Integer arithmetic rounds down: 75 percent of a maximum of 333 is 24975 / 100 = 249.
  const uint32_t hp = hpPercent * static_cast<uint32_t>(maxHp_) / 100u;
  const uint32_t mp = mpPercent * static_cast<uint32_t>(maxMp_) / 100u;
  ItemList* list = g_character ? g_character->activeList : nullptr;
  if (!list) return;
  for (int rule = 4; rule < 8; ++rule)
    if (list->m_rules[rule]) list->m_rules[rule]->SetThreshold(rule < 6 ? hp : mp);
}

// Asks for the shown pet to be summoned. The record is not changed here, so the pet counts as
// resting until the battle state arrives from elsewhere.
void SlaveMenu::SendIntoBattle() {
  SlaveRecord* r = FindSlave(shownId_);
  if (!r || r->InBattle()) return;
  if (r->dead) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "当前宠物已死亡!");
    return;
  }
  if (g_character && g_character->HasRestriction(kNoPetsBit)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "当前状态下不允许携带宠物!");
    return;
  }
  // With all the buttons hidden the request cannot be clicked twice; a later SetPet, RecallPet or
  // SetPetHp brings the fitting set back.
  ShowButtons(false, false, false, false);
  if (TeamPanel* t = TeamPanel::Instance()) t->modeImage = 3;
  SendSlaveIdRequest(14, r->Id());
  if (CScript* s = CScript::Instance()) s->OnClick_Button(0);
  SetPetThresholds();
}

// An id of 0 stands for the pet shown in the main window. Request 15 recalls a fighting pet and 14
// summons a resting one; neither path changes the record, and only the summon checks for death and
// the restriction.
void SlaveMenu::ToggleBattle(uint32_t petId) {
  if (!petId) petId = static_cast<uint32_t>(SelectedPet());
  SlaveRecord* r = FindSlave(petId);
  if (!r) return;
  if (r->InBattle()) {
    SendSlaveIdRequest(15, petId);
    return;
  }
  if (r->dead) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "當前奴才已死亡!");
    return;
  }
  if (g_character && g_character->HasRestriction(kNoPetsBit)) {
    ChatSystem::ShowSystemMessage("%s", 5, 0, "当前状态下不允许携带宠物!");
    return;
  }
  SendSlaveIdRequest(14, petId);
  if (g_main) g_main->SetPetThresholds();
}

// Has two uses. With send set it only asks for the recall and leaves the local state alone; with
// send 0 it carries the recall out locally, in the record, the skill bar and the buttons. An id of
// 0 means the pet selected in the team panel. It returns false if the pet is unknown, resting or
// dead.
bool SlaveMenu::RecallPet(int petId, int send) {
  uint32_t id = static_cast<uint32_t>(petId);
  if (!id) {
    const PetRow* row = TeamPanel::GetSelectedEntry();
    id = row ? row->petId : 0;
  }
  SlaveRecord* r = FindSlave(id);
  if (!r || !r->InBattle() || r->dead) return false;
  if (send) {
    SendSlaveIdRequest(15, id);
    return true;
  }
  r->SetInBattle(0);
  if (CwskillMenu* bar = CwskillMenu::Instance()) bar->RemovePet(id);
  if (g_main && g_main->shownId_ == id) g_main->ShowButtons(true, false, true, false);
  return true;
}

// Stores the value and treats anything below 1 as death, which also ends the battle state and
// leaves only the revive button. A positive value does not clear the dead flag here.
void SlaveMenu::SetPetHp(uint32_t petId, int32_t hp) {
  SlaveRecord* r = FindSlave(petId);
  if (!r) return;
  r->SetHp(hp);
  if (g_main && g_main->shownId_ == petId) g_main->hp_ = hp;
  if (hp < 1) {
    r->dead = 1;
    r->SetInBattle(0);
    if (g_main && g_main->shownId_ == petId) g_main->ShowButtons(false, false, false, true);
    if (CwskillMenu* bar = CwskillMenu::Instance()) bar->RemovePet(petId);
  }
}

void SlaveMenu::SetPetMp(uint32_t petId, int32_t mp) {
  SlaveRecord* r = FindSlave(petId);
  if (!r) return;
  r->SetMp(mp);
  if (g_main && g_main->shownId_ == petId) g_main->mp_ = mp;
}

void SlaveMenu::SetPetExp(uint32_t petId, uint32_t exp) {
  SlaveRecord* r = FindSlave(petId);
  if (!r) return;
  r->SetExp(exp);
  if (g_main && g_main->shownId_ == petId) g_main->expValue_ = exp;
}

// Changes only the caption of the main window, not the record or hp_. It does not check which pet
// is shown, so the caller has to pass the figures of that pet.
void SlaveMenu::SetHpText(int32_t hp, int32_t maxHp) {
  if (!g_main) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", hp, maxHp);
  SetSlaveCaption(g_main->form_, "hp", text);
}

void SlaveMenu::SetMpText(int32_t mp, int32_t maxMp) {
  if (!g_main) return;
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", mp, maxMp);
  SetSlaveCaption(g_main->form_, "mp", text);
}

void SlaveMenu::ShowPet(const void* entry, int force) {
  if (g_main) g_main->SetPet(static_cast<const SlaveRecord*>(entry), force);
}

void SlaveMenu::DeployPet() {
  if (g_main) g_main->SendIntoBattle();
}

bool SlaveMenu::HasEquipPage() { return g_main && g_main->equip_ && g_main->equip_->IsOpen(); }

// The check also guards the pointers: HasEquipPage is true only if both g_main and its equipment
// page exist.
void SlaveMenu::GiveEquipItem(uint32_t serial, uint8_t kind) {
  if (HasEquipPage()) g_main->equip_->TryEquip(serial, kind);
}

// The attribute page.

void SlaveMenu::ShowAttributes(const SlaveRecord* r) {
  Form* f = form_;
  char text[128];
  // Captions are optional, so a form without a given component is simply passed over. All of them
  // are formatted in the one text buffer, which holds only the latest value.
  auto put = [&](const char* name, const char* format, auto... args) {
    if (!FindSlaveComponent(f, name)) return;
    std::snprintf(text, sizeof text, format, args...);
    SetSlaveCaption(f, name, text);
  };
  static const char* const kAll[] = {"lvl", "change", "hp", "mp", "atkw", "atkn", "defw", "defn", "apn", "dwp", "wsgj",
                                     "yyatk", "yydef", "str", "wis", "ing", "dex", "con", "point", "chengzhang", "age",
                                     "xuemai", "guaxiang", "baby", "evolutiontime", "fushentype", "fushenpow",
                                     "fushenzhi"};
  // Without a pet every caption is blanked, or the figures of the previous pet would stay on the
  // form.
  if (!r) {
    for (const char* n : kAll) SetSlaveCaption(f, n, "");
    for (int i = 0; i < 8; ++i) {
      SetSlaveCaption(f, kSlaveAptitudeNames[i], "");
      SetSlaveCaption(f, kPhaseNames[i], "");
      SetSlaveCaption(f, kStrengthenNames[i], "");
    }
    return;
  }
  shownId_ = r->Id();
  appearance_ = static_cast<int32_t>(r->appearance);
  expValue_ = r->Exp();
  expMax_ = r->NextExp() ? r->NextExp() : 1;
  hp_ = r->Hp();
  mp_ = r->Mp();
  // A nonzero first entry means that preview_ has been filled, and its maxima may already include
  // placed points. Otherwise it is filled from the record.
  if (preview_[0] != 0) {
    maxHp_ = preview_[0];
    maxMp_ = preview_[1];
  } else {
    maxHp_ = r->MaxHp();
    maxMp_ = r->MaxMp();
    for (int i = 0; i < 10; ++i) preview_[i] = r->Combat(i);
  }
  const int phase = r->Phase();
  if (phase == 5)
    put("lvl", "%d/120", r->Level());
  else
    put("lvl", "%d/%d", r->Level(), SlaveLevelCap(phase));
  put("change", "%d", phase);
  put("hp", "%d/%d", hp_, maxHp_);
  put("mp", "%d/%d", mp_, maxMp_);
  for (int i = 0; i < 6; ++i) put(kPreviewNames[i], "%d", preview_[2 + i]);
  put("wsgj", "%d", r->IgnoreDefence());
  // One signed number carries both kinds: 15 is shown as "阳15", -15 as "阴15", and 0 as a plain
  // "0".
  auto yinYang = [&](const char* name, int32_t v) {
    if (v >= 1)
      put(name, "阳%d", v);
    else if (v < 0)
      put(name, "阴%d", -v);
    else
      put(name, "%s", "0");
  };
  yinYang("yyatk", r->YinYangAttack());
  yinYang("yydef", r->YinYangDefence());
  const MonTemplate* t = TemplateOf(r);
  static const int kPhaseColours[6][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                          {0, 0, 255},     {255, 0, 255}, {255, 0, 0}};
  const std::string name = r->Name();
  for (int i = 0; i < 8; ++i) {
    // The record's aptitude already includes 100 for each phase, and the two parts are shown
    // apart: 1250 at phase 3 appears as 950 with "+300" beside it.
    const int value = r->Aptitude(i) - 100 * phase;
    put(kSlaveAptitudeNames[i], "%d", value);
    // The bar's value is unsigned, so a negative difference becomes 0 instead of wrapping to a
    // huge number.
    aptitudeValue_[i] = static_cast<uint32_t>(value < 0 ? 0 : value);
    if (const uint16_t max = AptitudeMaximum(t, i)) {
      aptitudeMax_[i] = max;
      if (Component* c = FindSlaveComponent(f, kSlaveAptitudeNames[i])) {
        std::snprintf(text, sizeof text, kAptitudeHints[i], name.c_str(), max);
        c->SetHint(text);
      }
    }
    put(kPhaseNames[i], "+%d", 100 * phase);
    if (Component* c = FindSlaveComponent(f, kPhaseNames[i]); c && phase >= 0 && phase <= 5)
      c->SetCaptionColor(kPhaseColours[phase][0], kPhaseColours[phase][1], kPhaseColours[phase][2]);
    // Only the first six aptitudes have a strengthen level, so the last two always show "+0".
    put(kStrengthenNames[i], "+%d", i < 6 ? r->StrengthenLevel(i) : 0);
  }
  // Placed points are shown as if already spent: with 12 free points and 5 placed, the attributes
  // rise by those 5 and the line below shows 7 left.
  for (int i = 0; i < 5; ++i) put(kPetAttributeNames[i], "%d", r->Attribute(i) + added_[i]);
  put("point", "%d", r->FreePoints() - AddedPoints());
  if (const char* grade = SlaveGrowthGrade(r->Growth()))
    put("chengzhang", "%s(%d)", grade, r->Growth());
  else
    put("chengzhang", "%d", r->Growth());
  put("age", "%d", r->Lifespan());
  put("xuemai", "%s", SlaveBloodlineName(r->Bloodline()));
  put("guaxiang", "%s(%d)", SlaveTrigramName(r->Trigram()), r->TrigramValue());
  put("baby", "%s", r->Baby() ? "宝宝" : "野生");
  const int g = t ? t->evolutionTimes : -1;
  if (const char* word = SlaveGenerationName(g)) {
    put("evolutiontime", "%s", word);
    // Generation 0 moves these three components 10000 pixels down, out of sight. The position is
    // set from kTops each time rather than added to, so repeated calls do not push them further.
    const int shift = g == 0 ? 10000 : 0;
    static const char* const kMoved[3] = {"gbshuxing", "zhongchengdu", "shiwu"};
    static const int kTops[3] = {308, 360, 400};
    for (int i = 0; i < 3; ++i)
      if (Component* c = FindSlaveComponent(f, kMoved[i])) c->y = kTops[i] + shift;
  }
  put("fushentype", "%s", SlavePossessionName(r->Possession()));
  put("fushenpow", "%d%%", static_cast<int>(r->PossessionPower()));
  put("fushenzhi", "%d", r->PossessionValue());
  static const int kMainAptitude[5] = {3, 4, 5, 6, 1};
  const int b = r->Bloodline();
  if (Component* z = FindSlaveComponent(f, "zhuzizhi"); z && b >= 0) {
    std::snprintf(text, sizeof text, "top%d", 1 + kMainAptitude[b]);
    if (Component* top = FindSlaveComponent(f, text)) z->x = top->x;
  }
}

// Fills preview_ for the shown pet. With no points placed it copies the record's own figures;
// otherwise it works them out from added_ and, for a fighting pet, applies the states on its map
// object. ShowAttributes reads the result, so it has to be called afterwards.
void SlaveMenu::PreviewStats(const SlaveRecord* r) {
  if (!r) return;
  if (AddedPoints() == 0) {
    for (int i = 0; i < 10; ++i) preview_[i] = r->Combat(i);
    maxHp_ = r->MaxHp();
    maxMp_ = r->MaxMp();
    return;
  }
  PreviewSlaveStats(*r, added_, r->Generation(), preview_);
  if (!r->InBattle()) return;
  // This copy holds the figures before any state. Each state is applied with the same base, so its
  // input does not contain what earlier states added.
  int32_t base[10];
  std::memcpy(base, preview_, sizeof base);
  Map* map = (g_character ? g_character->map : nullptr);
  MapObj* obj = map ? map->FindObject(3, r->Id()) : nullptr;
  if (!obj || !obj->m_states) return;
  for (int i = 0; i < obj->m_states->Count(); ++i) {
    const StateIcon* icon = obj->m_states->At(i);
    const StateClientEntry* e = icon ? icon->m_record : nullptr;
    if (!e) continue;
    SlaveStateEffect effects[3];
    for (int k = 0; k < 3; ++k) effects[k] = {e->paramType[k], e->paramVal[k], e->paramPer[k] != 0};
    ApplySlaveStateEffects(base, effects, 3, preview_);
  }
}

// The sub buttons are switched off whichever way the add buttons go. A caller that wants one of
// them on has to enable it after this call, as AssignPointsByBloodline does.
void SlaveMenu::SetAddButtonsEnabled(bool on) {
  if (!full_) return;
  for (int i = 1; i <= 5; ++i) {
    char a[8], s[8];
    std::snprintf(a, sizeof a, "add%d", i);
    std::snprintf(s, sizeof s, "sub%d", i);
    EnableSlaveComponent(form_, a, on);
    EnableSlaveComponent(form_, s, false);
  }
}

void SlaveMenu::SetConfirmEnabled(bool on) {
  if (!full_) return;
  EnableSlaveComponent(form_, "pointyes", on);
  EnableSlaveComponent(form_, "pointno", on);
}

int SlaveMenu::AddedPoints() const {
  int sum = 0;
  for (uint16_t v : added_) sum += v;
  return sum;
}

// Uses "add1" as the sign for all five add buttons, so they are switched only when the last free
// point is placed or one is given back. Each sub button follows its own attribute, since only
// points placed here can be taken back.
void SlaveMenu::UpdateAddButtons() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r || !full_) return;
  Component* add1 = FindSlaveComponent(form_, "add1");
  const int sum = AddedPoints(), free = r->FreePoints();
  if (add1 && add1->enabled && sum >= free) {
    for (int i = 1; i <= 5; ++i) {
      char a[8];
      std::snprintf(a, sizeof a, "add%d", i);
      EnableSlaveComponent(form_, a, false);
    }
  } else if (add1 && !add1->enabled && sum < free) {
    for (int i = 1; i <= 5; ++i) {
      char a[8];
      std::snprintf(a, sizeof a, "add%d", i);
      EnableSlaveComponent(form_, a, true);
    }
  }
  for (int i = 1; i <= 5; ++i) {
    char s[8];
    std::snprintf(s, sizeof s, "sub%d", i);
    EnableSlaveComponent(form_, s, added_[i - 1] != 0);
  }
}

void SlaveMenu::PointStep(const char* name) {
  const SlaveRecord* r = FindSlave(shownId_);
  // The length test comes first, so that the fourth character can be read; it holds the
  // attribute's number, and "add3" gives index 2.
  if (!r || std::strlen(name) < 4 || name[3] < '1' || name[3] > '5') return;
  const int a = name[3] - '1';
  if (name[0] == 'a') {
    // A step is refused once the placed points use up all the free ones, and below, when an
    // attribute has none left to take back.
    if (AddedPoints() >= r->FreePoints()) return;
    ++added_[a];
  } else if (name[0] == 's') {
    if (added_[a] == 0) return;
    --added_[a];
  } else {
    return;
  }
  SetConfirmEnabled(AddedPoints() > 0);
  // The preview has to be worked out first, because ShowAttributes takes the maxima and combat
  // figures from it.
  PreviewStats(r);
  ShowAttributes(r);
  UpdateAddButtons();
}

// Sends the placed points but keeps them in added_, so the captions go on showing them until
// SetPet or CancelPoints clears them.
void SlaveMenu::ConfirmPoints() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r || AddedPoints() == 0) return;
  SendPoints(r->Id(), added_);
  SetConfirmEnabled(false);
  if (AddedPoints() == r->FreePoints()) {
    SetAddButtonsEnabled(false);
  }
}

// Clears the placed points before redrawing, and takes the preview back from the record, because
// ShowAttributes would otherwise show the old preview again.
void SlaveMenu::CancelPoints() {
  const SlaveRecord* r = FindSlave(shownId_);
  std::memset(added_, 0, sizeof added_);
  if (r) {
    for (int i = 0; i < 10; ++i) preview_[i] = r->Combat(i);
    maxHp_ = r->MaxHp();
    maxMp_ = r->MaxMp();
  }
  SetConfirmEnabled(false);
  ShowAttributes(r);
  SetAddButtonsEnabled(true);
}

// Places points on the attribute of the pet's bloodline but sends nothing; the player still has to
// confirm or cancel.
void SlaveMenu::AssignPointsByBloodline() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r) return;
  const int remaining = r->FreePoints() - AddedPoints();
  if (remaining <= 0) return;
  // This comes before the sub button is enabled below, since it switches all the sub buttons off.
  SetAddButtonsEnabled(false);
  const int a = BloodlineAttribute(r->Bloodline());
  if (a >= 0) {
    added_[a] = static_cast<uint16_t>(remaining);
    char s[8];
    std::snprintf(s, sizeof s, "sub%d", a + 1);
    EnableSlaveComponent(form_, s, true);
  }
  PreviewStats(r);
  ShowAttributes(r);
  SetConfirmEnabled(true);
}

// Runs on every Update and sends without asking, for generation 0 pets only. The points stay in
// added_ after sending, which stops it from repeating: with 5 free points and none placed it sends
// 5, and the next call finds 0 remaining.
void SlaveMenu::AutoAssignPoints() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r || r->Generation() != 0) return;
  const int remaining = r->FreePoints() - AddedPoints();
  if (remaining <= 0) return;
  const int a = BloodlineAttribute(r->Bloodline());
  // A bloodline without an attribute leaves its points to the player.
  if (a < 0) return;
  added_[a] = static_cast<uint16_t>(remaining);
  char s[8];
  std::snprintf(s, sizeof s, "sub%d", a + 1);
  EnableSlaveComponent(form_, s, true);
  PreviewStats(r);
  ShowAttributes(r);
  SendPoints(r->Id(), added_);
  if (AddedPoints() == r->FreePoints()) SetAddButtonsEnabled(false);
}

// Buttons, boxes and the list.

void SlaveMenu::ClickEntry(int n) {
  if (n < 1 || n > SlaveCount()) return;
  const uint32_t now = plat::TimeGetTime();
  SlaveRecord* r = SlaveAt(n - 1);
  // The entry must already be selected, so quick clicks on two different pets do not count as a
  // double click. A first click at 10000 sets the limit to 10500, so a second one at 10300 counts.
  if (n == selected_ && g_listDeadline && now < g_listDeadline) {
    // Clearing the limit makes a third quick click start over instead of counting as another
    // double click.
    g_listDeadline = 0;
    picked = n - 1;
    if (bankMode) {
      if (r->InBattle())
        ChatSystem::ShowSystemMessage("%s", 5, 0, "请先确保宠物不在战斗状态!");
      else
        CwbankMenu::Transfer(r->Id(), 0, 1);
    }
    return;
  }
  // With this key held, the click puts a chat link into the input and leaves the selection alone.
  // The visible part is the template's name in brackets and the hidden part is the full tooltip
  // text.
  if (SlaveKeyHeld(14)) {
    const MonTemplate* t = TemplateOf(r);
    char shown[64], hidden[1024] = {};
    std::snprintf(shown, sizeof shown, "[%s]", t && t->name ? t->name : "");
    BuildSlaveTooltip(r, hidden, sizeof hidden);
    ChatSystem::FocusInput();
    TextInput_InsertLink(shown, hidden);
    return;
  }
  g_listDeadline = now + 500;
  SelectPet(n);
}

void SlaveMenu::AskRelease() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r || SlaveCount() == 0) return;
  // A bound pet is refused only when its restriction is 0; bound pets with another restriction
  // still get the question.
  if (r->BindKind() != 0 && r->Restriction() == 0) {
    ChatSystem::ShowSystemMessage("%s已经绑定，不能放生", 5, 0, r->Name().c_str());
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "确认要放生“%s”吗?", r->Name().c_str());
  Ask(releaseBox_, "确定放生", text, r->Id());
}

void SlaveMenu::AskRevive() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r || !r->dead) return;
  char text[128];
  // The price is 100 for each level, so a level 45 pet costs 4500.
  std::snprintf(text, sizeof text, "复活宠物需要花费%d金钱", r->Level() * 100);
  Ask(reviveBox_, "确定复活", text, r->Id());
}

void SlaveMenu::AskSeal() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r) return;
  char text[128];
  std::snprintf(text, sizeof text, "确认要封印“%s”吗?", r->Name().c_str());
  Ask(sealBox_, "确定封印", text, r->Id());
}

// Replaces any box already open in that slot. The pet id travels inside the box, so the answer
// applies to the pet that was asked about even if another is selected in the meantime.
void SlaveMenu::Ask(MsgBox*& box, const char* title, const char* text, uint32_t petId) {
  MsgBox::Destroy(box);
  box = MsgBox::Create(title, text, 2, 0);
  if (box) box->userValue = petId;
}

void SlaveMenu::AskRename() {
  const SlaveRecord* r = FindSlave(shownId_);
  if (!r) return;
  InputDialog::Destroy(renameBox_);
  renameBox_ = InputDialog::Create("             宠物更名\n     (需要费用10000个游戏币)", r->Name().c_str(), 0);
  // The input dialog's pet is remembered here, so that a change of selection while typing does not
  // rename the wrong one.
  renamePet_ = r->Id();
}

void SlaveMenu::ToggleAttributes() {
  if (!form_) return;
  // The attribute part and the equipment page are never left open together; whichever opens closes
  // the other. The test for a folded part keeps folding from touching the equipment page.
  if (!expanded_ && equip_ && equip_->IsOpen()) equip_->CloseForm();
  expanded_ = expanded_ ? 0 : 1;
  if (Component* c = form_->closeComponent) form_->ShowComponentsRightOf(expanded_ != 0, c->x);
}

void SlaveMenu::ToggleEquipment() {
  if (!equip_) return;
  if (expanded_) ToggleAttributes();
  if (equip_->IsOpen())
    equip_->CloseForm();
  else
    equip_->OpenForm();
}

// One handler serves this window, the team form's quick buttons and the page tabs, told apart by
// component name. The summon buttons act on the pet shown here, while the recall passes 0 and so
// takes the pet selected in the team panel.
void SlaveMenu::OnButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  if (!IsClick(e)) return;
  const char* n = NameOf(e->component);
  if (!std::strcmp(n, "canzhan") || !std::strcmp(n, "KSZH")) return w->SendIntoBattle();
  if (!std::strcmp(n, "xiuxi") || !std::strcmp(n, "KSXX")) {
    RecallPet(0, 1);
    return;
  }
  if (!std::strcmp(n, "fangsheng")) return w->AskRelease();
  if (!std::strcmp(n, "fuhuo")) return w->AskRevive();
  if (!std::strcmp(n, "rename")) return w->AskRename();
  if (!std::strcmp(n, "pack")) return w->AskSeal();
  if (!std::strcmp(n, "gua")) return CwguaMenu::Toggle();
  if (!std::strcmp(n, "shuxing")) return w->ToggleAttributes();
  if (!std::strcmp(n, "cwitem")) return w->ToggleEquipment();
  if (!std::strcmp(n, "auto")) return w->AssignPointsByBloodline();
  // The full window closes through the switcher, which records its position and that no page is
  // open; a smaller window has no page and closes directly.
  if (!std::strcmp(n, "close")) {
    if (w->full_)
      SlaveTabs::ShowPage(-1);
    else
      w->Close();
    return;
  }
  // The page tabs "page1b".."page5b".
  if (!std::strncmp(n, "page", 4) && n[4] >= '1' && n[4] <= '5' && n[5] == 'b' && !n[6]) SlaveTabs::ShowPage(n[4] - '1');
}

void SlaveMenu::OnPointButton(ComponentEvent* e, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  if (!IsClick(e) || !e->component->enabled) return;
  const char* n = NameOf(e->component);
  if (!std::strcmp(n, "pointyes")) return w->ConfirmPoints();
  if (!std::strcmp(n, "pointno")) return w->CancelPoints();
  w->PointStep(n);
}

// Draws nothing: the draw callback serves as a timer that repeats the step while the button is
// held. For a press at 5000 the first repeat comes in the first frame from 6000 on, and the next
// ones at least 600 milliseconds apart.
void SlaveMenu::DrawPointButton(Component* c, int, int, int, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  InterfaceManager* ui = InterfaceManager::Instance();
  const bool held = ui && ui->leftHeld && ui->pressed_ == c && ui->componentUnderMouse == c && c->enabled;
  if (!held) {
    // Leaving the button, or its being disabled, while it is still the pressed one restarts the
    // repeat.
    if (ui && ui->pressed_ == c) g_pointRepeat = 0;
    return;
  }
  const uint32_t now = plat::TimeGetTime();
  if (now - ui->pressTime < 1000) return;
  if (g_pointRepeat && now - g_pointRepeat < 600) return;
  g_pointRepeat = now;
  w->PointStep(NameOf(c));
}

void SlaveMenu::OnEntry(ComponentEvent* e, void* user) {
  if (!IsClick(e)) return;
  static_cast<SlaveMenu*>(user)->ClickEntry(SlaveNumberAfter(NameOf(e->component), "name"));
}

void SlaveMenu::DrawEntry(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  const int n = SlaveNumberAfter(NameOf(c), "name");
  const int x = formX + c->x, y = formY + c->y;
  // Entries beyond the capacity show the lock; those within it but without a pet draw nothing.
  if (n > g_slaveCapacity) {
    DrawSlaveFrame(w->lock_, "BT_BAG_LOCK.spr", 0, x, y, alpha);
    return;
  }
  const SlaveRecord* r = SlaveAt(n - 1);
  if (!r) return;
  DrawSlaveFrame(w->icons_, "bt_human_f_mon.spr", static_cast<int>(r->appearance), x, y, alpha);
  if (n == w->selected_) DrawSelectFrame(x, y, 3, 255);
}

bool SlaveMenu::EntryTip(Component* c, int rightX, int topY, int, void*) {
  const SlaveRecord* r = SlaveAt(SlaveNumberAfter(NameOf(c), "name") - 1);
  if (!r) return false;
  char text[1024] = {};
  BuildSlaveTooltip(r, text, sizeof text);
  ShowItemTip(rightX, topY - 200, text, 0, true);
  return true;
}

// Uses the draw callback to refresh three captions on every draw, so a rename or a new pet count
// shows up without any other call. With no pet shown, the name and level captions become empty.
void SlaveMenu::DrawName(Component* c, int, int, int, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  const SlaveRecord* r = FindSlave(w->shownId_);
  const char* n = NameOf(c);
  char text[64] = {};
  if (!std::strcmp(n, "name")) {
    if (r) std::snprintf(text, sizeof text, "%s", r->Name().c_str());
  } else if (!std::strcmp(n, "xiedailvl")) {
    if (const MonTemplate* t = TemplateOf(r)) std::snprintf(text, sizeof text, "%d", t->level);
  } else {
    std::snprintf(text, sizeof text, "宠物%d/%d", SlaveCount(), g_slaveCapacity);
  }
  c->SetCaption(text, -1);
}

void SlaveMenu::DrawSkill(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  const SlaveRecord* r = FindSlave(w->shownId_);
  const int n = SlaveNumberAfter(NameOf(c), "Skill");
  if (!r || n < 1) return;
  const int x = formX + c->x, y = formY + c->y;
  // Slots have three states. With 4 unlocked and 2 skills known, slots 1 and 2 show icons, 3 and 4
  // stay empty, and 5 to 9 show the lock.
  if (static_cast<uint32_t>(n - 1) >= r->UnlockedSkillSlots()) {
    DrawSlaveFrame(w->skillLock_, "BOX_AUTO_SKILL.spr", 0, x, y, alpha);
  } else if (n - 1 < r->SkillCount()) {
    const SkillRecord* s = FindSkill(g_skillTable, r->Skill(n - 1));
    if (s) DrawSkillIcon(s, x, y, alpha, 0, 0, r->InBattle() ? 1 : 0, r, 0);
  }
}

bool SlaveMenu::SkillTip(Component* c, int rightX, int topY, int, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  const SlaveRecord* r = FindSlave(w->shownId_);
  const int n = SlaveNumberAfter(NameOf(c), "Skill");
  // The same limits as in DrawSkill, so only slots that hold a skill get a tip.
  if (!r || n < 1 || static_cast<uint32_t>(n - 1) >= r->UnlockedSkillSlots() || n - 1 >= r->SkillCount()) return false;
  const SkillRecord* s = FindSkill(g_skillTable, r->Skill(n - 1));
  if (!s) return false;
  BuildSkillTooltip(s, rightX, topY, 0, 0, 0, 1, 0);
  return true;
}

bool SlaveMenu::BindTip(Component*, int rightX, int topY, int, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  const SlaveRecord* r = FindSlave(w->shownId_);
  if (!r || r->BindKind() == 0) return false;
  char text[512] = {};
  int red = 255, green = 0, blue = 0;
  // Kind 1 carries the seconds until unbinding, with -1 for a permanent bond, and adds the
  // restriction text. Kind 2 carries an end time, from which the current time is subtracted.
  if (r->BindKind() == 1) {
    size_t used = 0;
    if (r->UnbindSeconds() == -1) {
      used = static_cast<size_t>(std::snprintf(text, sizeof text, "\x01(255, 0, 0)已永久绑定 \n"));
    } else {
      const char* d = FormatDuration(r->UnbindSeconds(), &red, &green, &blue);
      used = static_cast<size_t>(
          std::snprintf(text, sizeof text, "\x01(%d,%d,%d)已绑定(解绑需要%s) \n", red, green, blue, d));
    }
    // snprintf returns the length it would have needed, so a cut-off first line could make used
    // larger than the buffer and the remaining size wrap around.
    if (used < sizeof text)
      std::snprintf(text + used, sizeof text - used, "\x01(255, 0, 0)<%s> \n", SlaveRestrictionText(r->Restriction()));
  } else if (r->BindKind() == 2) {
    TimeStamp now{};
    now.Now();
    const char* d = FormatDuration(static_cast<int32_t>(r->UnbindEnd()) - now.GetSeconds(), &red, &green, &blue);
    std::snprintf(text, sizeof text, "\x01(%d,%d,%d)解绑还需要%s \n", red, green, blue, d);
  } else {
    return false;
  }
  ShowItemTip(rightX, topY, text, 0, true);
  return true;
}

void SlaveMenu::DrawLoyalty(Component* c, int, int, int, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  const SlaveRecord* r = FindSlave(w->shownId_);
  // The numbers appear only under the mouse; the caption is emptied at other times so that just
  // the bar remains.
  if (!r || !c->hovered) {
    c->SetCaption("", -1);
    return;
  }
  char text[32];
  // Loyalty is stored in hundredths: 154250 is shown as "1542.5/2000.0".
  std::snprintf(text, sizeof text, "%0.1f/%0.1f", r->Loyalty() / 100.0, 2000.0);
  c->SetCaption(text, -1);
  InterfaceManager* ui = InterfaceManager::Instance();
  if (ui) ShowItemTip(ui->mouseX, ui->mouseY - 10, SlaveLoyaltyText(r->LoyaltyGrade()), 0, true);
}

void SlaveMenu::UpdateBoxes() {
  // A result of -1 means no answer yet and 0 means agreed. Any answer closes the box, but only
  // agreement with a nonzero sub sends a request, so the revive failure box merely closes.
  auto answered = [](MsgBox*& box, uint8_t sub) {
    if (!box || box->GetResult() == -1) return;
    if (box->GetResult() == 0 && sub) SendSlaveIdRequest(sub, box->userValue);
    MsgBox::Destroy(box);
    box = nullptr;
  };
  answered(reviveFailBox_, 0);
  answered(releaseBox_, 25);
  answered(reviveBox_, 28);
  // Moves the equipment page along with this form on every update, at a fixed offset from its
  // corner.
  if (equip_ && form_) equip_->Update(form_->x + 304, form_->y + 6);
  answered(sealBox_, 32);
  if (renameBox_ && renameBox_->GetResult() != -1) {
    // The input dialog reports agreement as 1, unlike the message boxes above, which use 0.
    if (renameBox_->GetResult() == 1) {
      const SlaveRecord* r = FindSlave(renamePet_);
      const char* typed = InputDialog::GetText(renameBox_);
      const std::string name = typed ? typed : "";
      // Both copies serve only for comparison: a shorter stripped copy reveals spaces and a
      // changed masked copy reveals forbidden words. The branches below do not return early, so
      // both copies are always released at the end.
      char* stripped = StripSpaces(name.c_str());
      char* masked = ForbidBase::Mask(g_forbidName, name.c_str());
      if (!r || name == r->Name()) {
        // the same name: nothing to ask for
      } else if (name.size() < 4 || name.size() > 16) {
        // The size counts bytes rather than characters, so a Chinese character takes up more than
        // one of the 16.
        ChatSystem::ShowSystemMessage("%s", 5, 0, "宠物名请控制在4到16个字符之间!");
      } else if (stripped && std::strlen(stripped) != name.size()) {
        ChatSystem::ShowSystemMessage("%s", 5, 0, "宠物名不可以含有空格符号!");
      } else if (masked && name != masked) {
        ChatSystem::ShowSystemMessage("%s", 5, 0, "宠物名不可为脏话或官方用语!");
      } else {
        // The buffer starts zeroed and holds the 32-bit id and then the name. A name passes with
        // at most 16 bytes, so it ends by offset 20 and zeros always follow it.
        uint8_t p[24] = {};
        PutU32(p, r->Id());
        std::memcpy(p + 4, name.data(), name.size() < 20 ? name.size() : 19);
        SendSlaveRequest(31, p, sizeof p);
      }
      if (stripped) MemFree(stripped);
      if (masked) MemFree(masked);
    }
    InputDialog::Destroy(renameBox_);
    renameBox_ = nullptr;
  }
}

// Loads the standing animation for an appearance. An unknown appearance keeps the previous model,
// and the same appearance returns early, so the repeated calls from SetPet do not reload the files
// or restart the clip.
void SlaveMenu::LoadModel(int32_t appearance) {
  const auto* type = g_monsterTypes && appearance >= 0 ? static_cast<const CreatureType*>(g_monsterTypes->Find(appearance))
                                                       : nullptr;
  if (!type) return;
  if (model_ && modelType_ == appearance) return;
  const char* folder = type->folder ? type->folder : "";
  char act[300], spr[300];
  std::snprintf(act, sizeof act, "%s\\action.act", folder);
  std::snprintf(spr, sizeof spr, "%s\\Stand4.spr", folder);
  if (model_)
    model_->Reset(spr, act, "Stand", 0);
  else
    model_ = new ActionSprite(spr, act, "Stand", 0);
  modelType_ = appearance;
}

void SlaveMenu::DrawModel(Component* c, int formX, int formY, int alpha, void* user) {
  auto* w = static_cast<SlaveMenu*>(user);
  if (!w->model_ || !w->shownId_ || !c) return;
  // A clip that ends starts again: the pet stands and breathes.
  if (!w->model_->Update()) w->model_->Restart();
  // The model is centred across the component and stands 20 pixels above its lower edge.
  w->model_->Draw(formX + c->x + c->width / 2, formY + c->y + c->height - 20, alpha, 0, 1.0f);
}

void SlaveMenu::Update(int, int) {
  safeLock_.Refresh();
  AutoAssignPoints();
  UpdateBoxes();
  // The tabs for pages 2 to 5 appear from level 50 on. A level of 255 is excluded and hides them
  // as well, while "page1b" is never touched here.
  const bool tabs = g_character && g_character->level != 255 && g_character->level >= 50;
  for (const char* formName : {"suicong", "cwqh", "cwlvlup", "cwchongsheng", "cwrongxue"}) {
    Form* pf = FindSlaveForm(formName);
    for (int i = 2; i <= 5 && pf; ++i) {
      char n[8];
      std::snprintf(n, sizeof n, "page%db", i);
      ShowSlaveComponent(pf, n, tabs);
    }
  }
}

// The page switcher.

SlaveTabs* SlaveTabs::Create() {
  auto* t = new SlaveTabs();
  // The first switcher created is the one that ShowPage uses; later ones do not replace it.
  if (!g_tabs) g_tabs = t;
  return t;
}

void SlaveTabs::Destroy(SlaveTabs* t) {
  if (g_tabs == t) g_tabs = nullptr;
  delete t;
}

SlaveTabs* SlaveTabs::Instance() { return g_tabs; }

namespace {
const char* PageForm(int page) {
  // The order here defines the page numbers used by the tabs, ClosePage and OpenPage, and it
  // differs from the order of the form lists in SlaveMenu. Page -1, meaning none, gives null.
  static const char* const k[5] = {"suicong", "cwrongxue", "cwqh", "cwlvlup", "cwchongsheng"};
  return page >= 0 && page < 5 ? k[page] : nullptr;
}
}  // namespace

namespace {
// Closes page p of the switcher (the blood-fusion page reports 135/1, the
// others 78/38).
void ClosePage(int p) {
  switch (p) {
    case 0:
      if (g_main) g_main->Close();
      break;
    case 1: CwrongxueMenu::Instance()->Close(); break;
    case 2:
      if (SlaveExtendMenu* w = SlaveExtendMenu::Instance()) w->Close();
      break;
    case 3:
      if (SlavePhaseUpMenu* w = SlavePhaseUpMenu::Instance()) w->Close();
      break;
    case 4:
      if (SlaveNewRevive* w = SlaveNewRevive::Instance()) w->Close();
      break;
    default: break;
  }
}
// All pages take the same position, so a new page appears where the previous one stood.
void OpenPage(int p, int x, int y) {
  switch (p) {
    case 0:
      if (g_main) g_main->Open(0, x, y);
      break;
    case 1: CwrongxueMenu::Instance()->Show(x, y); break;
    case 2:
      if (SlaveExtendMenu* w = SlaveExtendMenu::Instance()) w->Show(x, y);
      break;
    case 3:
      if (SlavePhaseUpMenu* w = SlavePhaseUpMenu::Instance()) w->Show(x, y);
      break;
    case 4:
      if (SlaveNewRevive* w = SlaveNewRevive::Instance()) w->Show(x, y);
      break;
    default: break;
  }
}
}  // namespace

// The pages also open and close without the switcher (the formation closes
// the pet window, the trade window opens it to show a pet): before acting,
// the switcher takes the open page from the forms, so that a click does
// what the player sees. A page closed elsewhere keeps its place.
void SlaveTabs::Follow() {
  Form* current = FindSlaveForm(PageForm(page));
  if (current && current->open) {
    open = 1;
    return;
  }
  // The page was closed without the switcher, so its last position is saved here for the next page
  // to open at.
  if (open && current) x = current->x, y = current->y;
  open = 0;
  // Another page may have been opened elsewhere. The lowest open page number is taken; if none is
  // open, page keeps its old value.
  for (int p = 0; p < 5; ++p) {
    Form* f = FindSlaveForm(PageForm(p));
    if (f && f->open) {
      page = p;
      open = 1;
      return;
    }
  }
}

// Switches to a page, or with -1 works as a toggle: it closes the open page, and with none open it
// brings the last one back. Follow has to run first, since the comparisons below rely on the real
// state of the forms.
void SlaveTabs::ShowPage(int page) {
  SlaveTabs* t = g_tabs;
  if (!t) return;
  t->Follow();
  if (page == t->page && t->open) return;
  const bool wasOpen = t->open != 0;
  if (wasOpen) {
    Form* f = FindSlaveForm(PageForm(t->page));
    // The position is read before closing, so that a window the player has dragged passes its
    // place on to the next page.
    if (f) t->x = f->x, t->y = f->y;
    ClosePage(t->page);
    if (page == -1) {
      t->open = 0;
      return;
    }
    t->page = page;
  } else if (page != -1) {
    t->page = page;
  }
  OpenPage(t->page, t->x, t->y);
  t->open = 1;
}
