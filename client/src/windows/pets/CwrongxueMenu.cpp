/*
 * Runs the pet fusion window: the player picks one of five modes, fills the slots in a fixed order
 * of steps and confirms a request that goes to the server. The window keeps the mode, the step and
 * the slots, while one rule object per mode does the tests, computes the preview and sends the
 * packet. Picks and bag clicks reach the Put methods, which ask the current rule and, if it
 * accepts, fill the slot and move on through SetStep. The rules write their prompt, preview, cost
 * and rate back into the window, and Start later reads the rate from its caption. Update must run
 * regularly, since it collects bag clicks and the answer of the confirm box and steps back when a
 * slot's content is gone. Create has to succeed before the rest has an effect, because most
 * methods return at once without a form.
 */
#include "client/src/windows/pets/CwrongxueMenu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/data/ItemConfig.h"
#include "client/src/data/MonBase.h"
#include "client/src/net/protocol.h"
#include "client/src/player/ClientItemBase.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/player/bagMenu.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/chat/ChatSystem.h"
#include "client/src/windows/hud/MsgBox.h"
#include "client/src/windows/pets/SlaveCommon.h"
#include "client/src/windows/pets/SlaveConfigs.h"
#include "client/src/windows/pets/SlaveImprove.h"
#include "client/src/windows/pets/SlaveMenu.h"
#include "client/src/windows/pets/SlaveRecord.h"
#include "client/src/windows/pets/SlaveSlots.h"

namespace {
namespace si = slaveimprove;
// The single window; the rules and the component callbacks hold its address, so Release has to
// drop both before the form pointer goes.
CwrongxueMenu g_window;

// The position in this list is the aptitude index used throughout, so it must stay in step with
// the caps array in Cap and with kMainAptitude.
const char* const kAptitudeNames[8] = {"生命", "精神", "物攻", "法术", "护甲", "魔御", "命中", "闪避"};
// Indexed by bloodline, giving the index of its main aptitude: bloodline 0 gives 2 (物攻), bloodline
// 4 gives 0 (生命).
const int kMainAptitude[5] = {2, 3, 4, 5, 0};

// The texts of the in-battle, in-formation and in-trade refusals.
struct BusyTexts {
  const char* battle;
  const char* formation;
  const char* trade;
};
const BusyTexts kMainTexts = {"参战中的宠物无法进行宠物融血", "宠物卦阵中的宠物无法进行宠物融血",
                              "交易中的宠物无法进行宠物融血"};
const BusyTexts kSecondTexts = {"参战中的宠物无法进行宠物进化", "宠物卦阵中的宠物无法进行宠物进化",
                                "交易中的宠物无法进行宠物进化"};
// Differs from kSecondTexts in the trade text alone; mode 3 passes it for its second pet.
const BusyTexts kSecondSubTexts = {"参战中的宠物无法进行宠物进化", "宠物卦阵中的宠物无法进行宠物进化",
                                   "交易中的宠物无法进行宠物融血"};

// Keeps busy pets out of the picker. The rules test the same three states again, because a pet can
// become busy between listing and picking.
bool SlotFilter(const SlaveRecord* r) { return r && !r->InBattle() && !r->InFormation() && !r->BusyMark(); }

// Gives -1 for a bloodline outside 0 to 4; Effective and Cap both turn that into 0, so callers
// need no extra test before using them.
int MainAptitudeOf(int bloodline) { return bloodline >= 0 && bloodline < 5 ? kMainAptitude[bloodline] : -1; }
// The aptitude without its phase share, 100 per phase: a stored 1500 at phase 3 counts as 1200.
// The record must not be null when the aptitude is 0 or more.
int Effective(const SlaveRecord* r, int aptitude) {
  if (aptitude < 0) return 0;
  return static_cast<int>(r->Aptitude(aptitude)) - 100 * r->Phase();
}
// The upper limit of one aptitude from the monster template; a null template or an index outside 0
// to 7 gives 0.
int Cap(const MonTemplate* t, int aptitude) {
  if (!t) return 0;
  // The order must match kAptitudeNames, or a pet would be measured against the limit of another
  // aptitude.
  const uint16_t caps[8] = {t->hpQuality,  t->mpQuality,  t->atkWQuality, t->atkNQuality,
                            t->defWQuality, t->defNQuality, t->apNQuality,  t->dpWQuality};
  return aptitude >= 0 && aptitude < 8 ? caps[aptitude] : 0;
}
// Returning false lets a check report and fail in one statement, as in "return Refuse(text)".
bool Refuse(const char* text) {
  si::Refuse(text);
  return false;
}

// The common tests: the pet in the list, not busy, not a listed baby.
const SlaveRecord* CommonTests(uint32_t petId, const BusyTexts& texts) {
  // Null means refused. A pet missing from the list fails without a message; the other cases show
  // one first and then yield null through the comma operator.
  const SlaveRecord* r = FindSlave(petId);
  if (!r) return nullptr;
  if (r->InBattle()) return Refuse(texts.battle), nullptr;
  if (r->InFormation()) return Refuse(texts.formation), nullptr;
  if (r->BusyMark()) return Refuse(texts.trade), nullptr;
  if (BabyLevelUpConfig::Instance()->Contains(r->TypeId())) return Refuse("宝宝无法进行宠物融血"), nullptr;
  return r;
}

// The payload is the main pet, the second pet and the item serial, 4 bytes each at offsets 0, 4
// and 8. The serial is 0 when no item was placed, and the sub number tells the server which fusion
// is meant.
void SendFusion(uint8_t sub, uint32_t a, uint32_t b, uint32_t serial) {
  uint8_t p[12];
  PutU32(p, a);
  PutU32(p + 4, b);
  PutU32(p + 8, serial);
  si::Send(135, sub, p, sizeof p);
}

// "%s:%d->%d(%d)\n" with the gains 0.3 and 0.6 of the difference, raised by the phase bonus, held to the cap.
void AppendGain(std::string& out, int aptitude, int m, int s, int bonus, int cap) {
  // With m 1000, s 1500, bonus 20 and cap 1250, d is 500; the gains are 180 and 360, giving 1180
  // and 1360, and the second is cut to 1250. The casts drop fractions. Callers pass s above m, so
  // the gain is not negative.
  const int d = s - m;
  int low = m + static_cast<int>(d * 0.3 * (100 + bonus) / 100);
  int high = m + static_cast<int>(d * 0.6 * (100 + bonus) / 100);
  if (low > cap) low = cap;
  if (high > cap) high = cap;
  char line[64];
  std::snprintf(line, sizeof line, "%s:%d->%d(%d)\n", kAptitudeNames[aptitude], m, low, high);
  out += line;
}
}  // namespace

// The base rule.

bool SlaveFusionRule::CheckMainPet(uint32_t petId) {
  // Here a refusal goes into the window's prompt, whereas the rules of the five modes override
  // this test and refuse through si::Refuse.
  const SlaveRecord* r = FindSlave(petId);
  if (!r) return false;
  if (r->InBattle()) return w->prompt = kMainTexts.battle, false;
  if (r->InFormation()) return w->prompt = kMainTexts.formation, false;
  if (r->BusyMark()) return w->prompt = kMainTexts.trade, false;
  return true;
}

bool SlaveFusionRule::CheckSecondPet(uint32_t petId) {
  if (petId == w->MainPetId()) return w->prompt = "与主宠物相同", false;
  const SlaveRecord* a = FindSlave(w->MainPetId());
  const SlaveRecord* b = FindSlave(petId);
  if (!a || !b) return false;
  if (b->InBattle()) return w->prompt = kSecondTexts.battle, false;
  if (b->InFormation()) return w->prompt = kSecondTexts.formation, false;
  if (b->BusyMark()) return w->prompt = kSecondTexts.trade, false;
  if (a->Bloodline() != b->Bloodline()) return w->prompt = "您的宠物血脉不相同", false;
  return true;
}

// The serial is ignored here: any item sets the rate to 100. The modes override this with their
// own item tests.
bool SlaveFusionRule::CheckItem(uint32_t) {
  w->SetRate(100);
  return true;
}

// Modes 2 to 4 use these texts as they are. Steps outside 0 to 3 leave the prompt unchanged.
void SlaveFusionRule::Prompt(int step) {
  static const char* const k[4] = {"请放入主宠(点击主宠头像圈)", "请放入副宠(点击副宠头像圈)",
                                   "可放入成功率物品(双击包裹中物品)", "点击开始进行宠物融血"};
  if (step >= 0 && step < 4) w->prompt = k[step];
}

// Mode 0: first-generation pets of one bloodline make a second-generation pet.
class SlaveEvolutionFusion : public SlaveFusionRule {
 public:
  // Reads w->form, so the window must have its form before the rules are built. The two components
  // start hidden and appear when Describe runs for this mode.
  explicit SlaveEvolutionFusion(CwrongxueMenu* window) : SlaveFusionRule(window) {
    ShowSlaveComponent(w->form, "cw1", false);
    ShowSlaveComponent(w->form, "cw2", false);
  }
  void Describe() override {
    w->description = SlaveEvolutionConfig::Instance()->text;
    ShowSlaveComponent(w->form, "cw1", true);
    ShowSlaveComponent(w->form, "cw2", true);
  }
  void Reset() override {
    ShowSlaveComponent(w->form, "cw1", false);
    ShowSlaveComponent(w->form, "cw2", false);
  }
  void Send() override { SendFusion(2, w->MainPetId(), w->SecondPetId(), w->ItemSerial()); }
  bool CheckMainPet(uint32_t petId) override {
    // Cleared first, so that a pet refused before the lookup cannot leave the rule of an earlier
    // pet behind for CheckSecondPet and CheckMoney.
    rule_ = nullptr;
    const SlaveRecord* r = CommonTests(petId, kMainTexts);
    const MonTemplate* t = si::MonsterOf(r);
    if (!r || !t) return false;
    const SlaveEvolutionConfig* config = SlaveEvolutionConfig::Instance();
    if (t->evolutionTimes != 0) return Refuse("非一代宠物无法进行宠物融血");
    // An unknown bloodline has an effective value of 0 here, so it fails whenever the configured
    // minimum is above 0.
    if (Effective(r, MainAptitudeOf(r->Bloodline())) < config->mainAttrib) {
      ChatSystem::ShowSystemMessage("宠物的主资质没有达到%d", 5, 0, config->mainAttrib);
      return false;
    }
    // A rule for the pet's own type wins over the rule of its bloodline. The test for a negative
    // bloodline matters because the cast to unsigned would turn -1 into a huge key.
    rule_ = config->Find(r->TypeId());
    if (!rule_ && r->Bloodline() >= 0) rule_ = config->FindBloodPulse(static_cast<uint32_t>(r->Bloodline()));
    if (!rule_) return Refuse("该血脉的宠物无法进行进化");
    if (rule_->mainSlaveIsBaby && !r->Baby()) return Refuse("主宠不是宝宝");
    if (r->Level() < rule_->mainSlaveLevel) return Refuse("主宠等级不足");
    return true;
  }
  // Relies on the rule_ that CheckMainPet stored, so the main pet must have been accepted first.
  // On success it also fills the preview, the cost and the rate.
  bool CheckSecondPet(uint32_t petId) override {
    const SlaveRecord* b = CommonTests(petId, kSecondTexts);
    const MonTemplate* tb = si::MonsterOf(b);
    if (!b || !tb) return false;
    const SlaveEvolutionConfig* config = SlaveEvolutionConfig::Instance();
    if (tb->evolutionTimes != 0) return Refuse("非一代宠物无法进行宠物融血");
    if (Effective(b, MainAptitudeOf(b->Bloodline())) < config->mainAttrib) {
      ChatSystem::ShowSystemMessage("宠物的主资质没有达到%d", 5, 0, config->mainAttrib);
      return false;
    }
    if (petId == w->MainPetId()) return Refuse("与主宠物相同");
    const SlaveRecord* a = FindSlave(w->MainPetId());
    if (!a || !rule_) return false;
    if (a->Bloodline() != b->Bloodline()) return Refuse("您的宠物血脉不相同");
    // With kind 0 the second pet must have no rule under its own type; with kind 1 both pets must
    // be of the same type.
    if (rule_->kind == 0 && config->Find(b->TypeId())) return Refuse("特殊宠物不能与普通宠物进行融血进化");
    if (rule_->kind == 1 && a->TypeId() != b->TypeId()) return Refuse("您的宠物类型不相同");
    if (rule_->subSlaveIsBaby && !b->Baby()) return Refuse("副宠不是宝宝");
    if (b->Level() < rule_->subSlaveLevel) return Refuse("副宠等级不足");
    // The template of the resulting pet supplies the limits for the preview; without it the pet is
    // refused with no message.
    const MonTemplate* next = g_monBase ? g_monBase->Find(static_cast<int32_t>(rule_->newSlaveId)) : nullptr;
    if (!next) return false;
    std::string text = "进化的二代宠物初始资质随机范围:\n";
    for (int i = 0; i < 8; ++i) {
      // The lower end is the integer mean of both effective values: 1201 and 1300 give 1250, shown
      // as 1250~1600 under a limit of 1600. When the mean reaches the limit, the limit alone is
      // shown.
      const int avg = (Effective(a, i) + Effective(b, i)) / 2;
      const int cap = Cap(next, i);
      char line[48];
      if (avg < cap)
        std::snprintf(line, sizeof line, "%s:%d~%d\n", kAptitudeNames[i], avg, cap);
      else
        std::snprintf(line, sizeof line, "%s:%d\n", kAptitudeNames[i], cap);
      text += line;
    }
    w->preview = text;
    w->SetGold(static_cast<int>(rule_->charge));
    // The rate shown without an item; an accepted stone puts it at 100 in CheckItem.
    w->SetRate(50);
    return true;
  }
  bool CheckItem(uint32_t serial) override {
    Item* item = si::BagItem(serial);
    if (!item) return false;
    if (!SlaveEvolutionConfig::Instance()->IsStone(item->m_templateId)) return Refuse("该物品无法适用于宠物进化");
    w->SetRate(100);
    return true;
  }
  // Start calls this before the confirm box and again after the answer, as the money may have
  // changed in between.
  bool CheckMoney() override {
    if (!rule_) return Refuse("该血脉的宠物无法进行进化");
    if (si::Money() < rule_->charge) return Refuse("金钱不足");
    return true;
  }
  void Prompt(int step) override {
    switch (step) {
      case 0: w->prompt = "请放入第一只宠物(点击宠物头像圈)"; break;
      // The wording follows the rule chosen for the main pet, so rule_ has to be set before
      // SetStep(1) asks for this prompt.
      case 1:
        w->prompt = rule_ && rule_->kind == 1 ? "该宠物为特殊宠物，请放入另一只相同类型的宠物(点击宠物头像圈)"
                                              : "请放入第二只非特殊宠物(点击宠物头像圈)";
        break;
      case 2: w->prompt = "可放入成功率物品(双击包裹中物品)"; break;
      case 3: w->prompt = "点击开始进行宠物进化"; break;
      default: break;
    }
  }

 private:
  const SlaveEvolutionRule* rule_ = nullptr;
};

// Mode 1: a second-generation pet evolves with a required item.
class Slave3rdEvolutionFusion : public SlaveFusionRule {
 public:
  // Hides nothing itself, because Create has already hidden the two components this mode shows.
  explicit Slave3rdEvolutionFusion(CwrongxueMenu* window) : SlaveFusionRule(window) {}
  static const Slave3rdEvolutionRule* Find(uint32_t type) {
    const Slave3rdEvolutionConfig* c = Slave3rdEvolutionConfig::Instance();
    return c ? c->Find(type) : nullptr;
  }
  void Describe() override {
    const Slave3rdEvolutionConfig* c = Slave3rdEvolutionConfig::Instance();
    w->description = c ? c->text : std::string();
    ShowSlaveComponent(w->form, "kongbai", true);
    ShowSlaveComponent(w->form, "yaopin", true);
  }
  void Reset() override {
    ShowSlaveComponent(w->form, "kongbai", false);
    ShowSlaveComponent(w->form, "yaopin", false);
  }
  // This mode has its own message, 150 with sub 6, and an 8-byte payload: the pet and the item
  // serial, with no second pet.
  void Send() override {
    uint8_t p[8];
    PutU32(p, w->MainPetId());
    PutU32(p + 4, w->ItemSerial());
    si::Send(150, 6, p, sizeof p);
  }
  bool CheckMainPet(uint32_t petId) override {
    rule_ = nullptr;
    const SlaveRecord* r = CommonTests(petId, kMainTexts);
    const MonTemplate* t = si::MonsterOf(r);
    if (!r || !t) return false;
    if (t->evolutionTimes != 1) return Refuse("非二代宠物无法进行宠物融血");
    rule_ = Find(r->TypeId());
    if (!rule_) return Refuse("该宠物无法进行进化");
    // The integer mean of the six levels must reach 5, which means a total of at least 30: 29 / 6
    // gives 4 and is refused. The total counts, not each level by itself.
    int sum = 0;
    for (int i = 0; i < 6; ++i) sum += r->StrengthenLevel(i);
    if (sum / 6 < 5) return Refuse("宠物强化未到5星");
    if (r->Phase() < 5) return Refuse("宠物进阶未到5阶");
    if (rule_->slaveIsBaby && !r->Baby()) return Refuse("宠物不是宝宝");
    if (r->Level() < rule_->slaveLevel) return Refuse("宠物等级不足");
    return true;
  }
  // This mode has no second pet; PutSecondPet turns mode 1 away before asking the rule.
  bool CheckSecondPet(uint32_t) override { return true; }
  bool CheckItem(uint32_t serial) override {
    Item* item = si::BagItem(serial);
    if (!item || !rule_) return false;
    // Exactly one item type fits each rule. Cost and rate are set here, not at the pet step, since
    // the item is the last thing this mode needs.
    if (item->m_templateId != rule_->itemId) return Refuse("该物品无法适用于该宠物进化");
    w->SetRate(100);
    w->SetGold(static_cast<int>(rule_->charge));
    return true;
  }
  bool CheckMoney() override {
    if (!rule_) return Refuse("该宠物无法进行进化");
    if (si::Money() < rule_->charge) return Refuse("金钱不足");
    return true;
  }
  void Prompt(int step) override {
    // This mode walks through steps 4 to 6, which keeps its prompts apart from steps 0 to 3 of the
    // others.
    if (step == 4) w->prompt = "请放入二代宠物(点击宠物头像圈)";
    if (step == 5) w->prompt = "可放入成功率物品(双击包裹中物品)";
    if (step == 6) w->prompt = "点击开始进行宠物融血";
  }

 private:
  const Slave3rdEvolutionRule* rule_ = nullptr;
};

// Modes 2 to 4 share their configuration's shape.
class SlaveSyncretizeFusion : public SlaveFusionRule {
 public:
  // The kind selects the configuration and the sub number goes into the packet; the derived rules
  // differ in these two and in their pet checks.
  SlaveSyncretizeFusion(CwrongxueMenu* window, int kind, uint8_t sub) : SlaveFusionRule(window), kind_(kind), sub_(sub) {}
  const SlaveSyncretizeConfig& Config() const { return *SlaveSyncretizeConfig::Instance(kind_); }
  // Rules are chosen by the pet's generation; a null record asks for generation -1.
  const SlaveSyncretizeRule& RuleOf(const SlaveRecord* r) const { return Config().Rule(r ? r->Generation() : -1); }
  void Describe() override { w->description = Config().text; }
  void Send() override { SendFusion(sub_, w->MainPetId(), w->SecondPetId(), w->ItemSerial()); }
  bool CheckItem(uint32_t serial) override {
    Item* item = si::BagItem(serial);
    const SlaveRecord* a = FindSlave(w->MainPetId());
    if (!item || !a) return false;
    // The accepted stones come from the main pet's rule, so its generation decides which items
    // fit.
    for (uint32_t id : RuleOf(a).stones)
      if (id == item->m_templateId) {
        w->SetRate(100);
        return true;
      }
    return Refuse("该物品无法适用于宠物进化");
  }
  bool CheckMoney() override {
    if (si::Money() < RuleOf(FindSlave(w->MainPetId())).charge) return Refuse("金钱不足");
    return true;
  }
  // The second pet's tests shared by the three: common, not the main pet,
  // the main pet present, one bloodline; then `specific`, then the
  // generations and the level. Null when refused.
  template <class Specific>
  bool CheckSecond(uint32_t petId, const BusyTexts& texts, Specific&& specific) {
    // Returns false on refusal. The callback runs with both records present and of one bloodline,
    // but before the generations are compared, so its message takes precedence over theirs.
    const SlaveRecord* b = CommonTests(petId, texts);
    if (!b) return false;
    if (petId == w->MainPetId()) return Refuse("与主宠物相同");
    const SlaveRecord* a = FindSlave(w->MainPetId());
    if (!a) return false;
    if (a->Bloodline() != b->Bloodline()) return Refuse("您的宠物血脉不相同");
    if (!specific(a, b)) return false;
    const int ga = a->Generation(), gb = b->Generation();
    // A negative generation on either side fails without a message and before RuleOf is asked for
    // the level.
    if (ga < 0 || gb < 0) return false;
    if (ga != gb) return Refuse("主宠与副宠的进化次数不一致");
    if (b->Level() < RuleOf(a).subSlaveLevel) return Refuse("副宠等级不足");
    return true;
  }

 protected:
  int kind_;
  uint8_t sub_;
};

// Mode 2: the second pet raises the main pet's main aptitude.
class SlaveMainAttribFusion : public SlaveSyncretizeFusion {
 public:
  explicit SlaveMainAttribFusion(CwrongxueMenu* window)
      : SlaveSyncretizeFusion(window, SlaveSyncretizeConfig::kMainAttrib, 3) {}
  bool CheckMainPet(uint32_t petId) override {
    const SlaveRecord* r = CommonTests(petId, kMainTexts);
    const MonTemplate* t = si::MonsterOf(r);
    if (!r || !t) return false;
    const int apt = MainAptitudeOf(r->Bloodline());
    // An unknown bloodline compares 0 with 0 and is therefore refused here as well.
    if (Effective(r, apt) >= Cap(t, apt)) return Refuse("主宠的主属性已经达到上限");
    if (r->Level() < RuleOf(r).mainSlaveLevel) return Refuse("主宠等级不足");
    return true;
  }
  bool CheckSecondPet(uint32_t petId) override {
    int m = 0, s = 0, apt = -1;
    const SlaveRecord* second = nullptr;
    // The callback hands its values out through the captured variables. They are valid once
    // CheckSecond returns true, since that requires the callback to have run; the test of m < s
    // also keeps the gain positive.
    const bool ok = CheckSecond(petId, kSecondTexts, [&](const SlaveRecord* a, const SlaveRecord* b) {
      apt = MainAptitudeOf(a->Bloodline());
      m = Effective(a, apt), s = Effective(b, apt), second = b;
      return m < s ? true : Refuse("主宠的主属性必须低于副宠的主属性");
    });
    if (!ok || apt < 0) return false;
    const SlaveRecord* a = FindSlave(w->MainPetId());
    w->preview.clear();
    AppendGain(w->preview, apt, m, s, Config().PhaseBonus(second->Phase()), Cap(si::MonsterOf(a), apt));
    w->SetGold(static_cast<int>(RuleOf(a).charge));
    w->SetRate(50);
    return true;
  }
};

// Mode 3: the second pet raises the other seven aptitudes.
class SlaveSubAttribFusion : public SlaveSyncretizeFusion {
 public:
  explicit SlaveSubAttribFusion(CwrongxueMenu* window)
      : SlaveSyncretizeFusion(window, SlaveSyncretizeConfig::kSubAttrib, 4) {}
  bool CheckMainPet(uint32_t petId) override {
    const SlaveRecord* r = CommonTests(petId, kMainTexts);
    const MonTemplate* t = si::MonsterOf(r);
    if (!r || !t) return false;
    const int main = MainAptitudeOf(r->Bloodline());
    bool below = false;
    // One aptitude besides the main one below its limit is enough to accept the pet.
    for (int i = 0; i < 8; ++i) below = below || (i != main && Effective(r, i) < Cap(t, i));
    if (!below) return Refuse("主宠的所有副属性资质已经达到极限");
    if (r->Level() < RuleOf(r).mainSlaveLevel) return Refuse("主宠等级不足");
    return true;
  }
  bool CheckSecondPet(uint32_t petId) override {
    const bool ok = CheckSecond(petId, kSecondSubTexts, [&](const SlaveRecord* a, const SlaveRecord* b) {
      const int main = MainAptitudeOf(a->Bloodline());
      // A single lower aptitude is enough; the preview loop below then lists just the ones that
      // would rise.
      for (int i = 0; i < 8; ++i)
        if (i != main && Effective(a, i) < Effective(b, i)) return true;
      return Refuse("主宠的副属性资质中至少有一项必须低于副宠");
    });
    if (!ok) return false;
    const SlaveRecord* a = FindSlave(w->MainPetId());
    const SlaveRecord* b = FindSlave(petId);
    const MonTemplate* t = si::MonsterOf(a);
    const int main = MainAptitudeOf(a->Bloodline());
    w->preview.clear();
    for (int i = 0; i < 8; ++i) {
      const int m = Effective(a, i), s = Effective(b, i);
      if (i != main && m < s) AppendGain(w->preview, i, m, s, Config().PhaseBonus(b->Phase()), Cap(t, i));
    }
    w->SetGold(static_cast<int>(RuleOf(a).charge));
    w->SetRate(50);
    return true;
  }
};

// Mode 4: the second pet raises the main pet's trigram value.
class SlaveDivinatoryValueFusion : public SlaveSyncretizeFusion {
 public:
  explicit SlaveDivinatoryValueFusion(CwrongxueMenu* window)
      : SlaveSyncretizeFusion(window, SlaveSyncretizeConfig::kDivinatoryValue, 5) {}
  bool CheckMainPet(uint32_t petId) override {
    const SlaveRecord* r = CommonTests(petId, kMainTexts);
    if (!r || r->Generation() < 0) return false;
    // 50 is the top trigram value, and the preview in CheckSecondPet is held to the same limit.
    if (r->TrigramValue() >= 50) return Refuse("您的宠物卦值已经达到极限");
    if (r->Level() < RuleOf(r).mainSlaveLevel) return Refuse("主宠等级不足");
    return true;
  }
  bool CheckSecondPet(uint32_t petId) override {
    const bool ok = CheckSecond(petId, kSecondTexts, [&](const SlaveRecord* a, const SlaveRecord* b) {
      if (a->Trigram() != b->Trigram()) return Refuse("您的宠物卦象不相同");
      if (b->TrigramValue() - a->TrigramValue() <= 0) return Refuse("主宠的卦值必须低于副宠的卦象数值");
      return true;
    });
    if (!ok) return false;
    const SlaveRecord* a = FindSlave(w->MainPetId());
    const SlaveRecord* b = FindSlave(petId);
    // With the main pet at 20 and the second at 45, d is 25; the gains 7.5 and 15 become 7 and 15,
    // so the text shows 20 -> 27(35). No phase bonus is applied in this mode.
    const int m = a->TrigramValue(), d = b->TrigramValue() - m;
    int low = m + static_cast<int>(d * 0.3), high = m + static_cast<int>(d * 0.6);
    if (low > 50) low = 50;
    if (high > 50) high = 50;
    char text[48];
    std::snprintf(text, sizeof text, "卦值: %d -> %d(%d)\n", m, low, high);
    w->preview = text;
    w->SetGold(static_cast<int>(RuleOf(a).charge));
    w->SetRate(50);
    return true;
  }
};

// The window.

CwrongxueMenu* CwrongxueMenu::Instance() { return &g_window; }

// These getters give 0 for an empty slot and also while the slots do not exist, so rules and
// packets can use them without testing the pointers.
uint32_t CwrongxueMenu::MainPetId() const { return mainSlot ? mainSlot->slot.petId : 0; }
uint32_t CwrongxueMenu::SecondPetId() const { return secondSlot ? secondSlot->slot.petId : 0; }
uint32_t CwrongxueMenu::ItemSerial() const { return itemSlot ? itemSlot->serial : 0; }
bool CwrongxueMenu::IsOpen() const { return form && form->open; }

// A second call does nothing while the form is held. The slots and rules must exist before
// SelectMode, which reaches them through SetStep.
void CwrongxueMenu::Create() {
  if (form) return;
  form = FindSlaveForm("cwrongxue");
  if (!form) return;
  Form* f = form;
  for (int i = 1; i <= kModes; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "btn%d", i);
    if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnMode, this);
  }
  // The bag has to be created first: the next test recognises a draw callback on "gold" by the bag
  // as its user and removes it so that the caption set by SetGold is seen.
  bag = BagMenu::Create("cwrongxue", nullptr);
  // "gold" is the cost of the operation here, not the bag's money.
  if (Component* c = f->GetComponent("gold"); c && c->drawUser == bag) c->SetDrawCallback(nullptr, nullptr);
  ShowSlaveComponent(f, "kongbai", false);
  ShowSlaveComponent(f, "yaopin", false);
  for (const char* n : {"close", "before", "start", "esc"})
    if (Component* c = f->GetComponent(n)) c->SetEventCallback(OnButton, this);
  mainSlot = new SlavePickSlot(f->GetComponent("tx1"), OnPickMain, this, SlotFilter, 0, true);
  secondSlot = new SlavePickSlot(f->GetComponent("tx2"), OnPickSecond, this, SlotFilter, 0, true);
  secondSlot->SetPickEnabled(false);
  itemSlot = new ItemSlot(f->GetComponent("icon1"), 0, true);
  if (Component* c = f->GetComponent("upmsg")) c->SetDrawCallback(DrawDescription, this);
  if (Component* c = f->GetComponent("info")) c->SetDrawCallback(DrawInfo, this);
  SetGold(0);
  SetRate(0);
  // The index is the mode number, and button "btn1" belongs to index 0.
  rules[0] = new SlaveEvolutionFusion(this);
  rules[1] = new Slave3rdEvolutionFusion(this);
  rules[2] = new SlaveMainAttribFusion(this);
  rules[3] = new SlaveSubAttribFusion(this);
  rules[4] = new SlaveDivinatoryValueFusion(this);
  mode = 0;
  SelectMode(0);
  SetStep(0);
}

// The hooks are released while form is still set, and the pointers are nulled so the getters fall
// back to 0 and Create can build everything anew.
void CwrongxueMenu::Release() {
  for (SlaveFusionRule*& r : rules) {
    delete r;
    r = nullptr;
  }
  BagMenu::Destroy(bag);
  bag = nullptr;
  MsgBox::Destroy(confirm);
  confirm = nullptr;
  delete mainSlot;
  delete secondSlot;
  delete itemSlot;
  mainSlot = secondSlot = nullptr;
  itemSlot = nullptr;
  if (form) ReleaseFormHooks(form, this);
  form = nullptr;
}

void CwrongxueMenu::Destroy() {
  if (!form) return;
  // Close needs the form to hide the window and notify the server, so it comes before Release.
  Close();
  Release();
  mode = 0;
  step = 0;
}

// The old button is enabled before the new one is disabled, and Reset runs before Describe.
// Choosing the current mode again thus still ends with its button disabled and its components
// shown.
void CwrongxueMenu::SelectMode(int m) {
  if (!form || m < 0 || m >= kModes) return;
  char n[8];
  std::snprintf(n, sizeof n, "btn%d", mode + 1);
  EnableSlaveComponent(form, n, true);
  std::snprintf(n, sizeof n, "btn%d", m + 1);
  EnableSlaveComponent(form, n, false);
  if (rules[mode]) rules[mode]->Reset();
  if (rules[m]) rules[m]->Describe();
  // Must be set before SetStep, which takes the prompt from rules[mode].
  mode = m;
  SetStep(StartStep());
}

void CwrongxueMenu::ShowButtons(bool start, bool back) {
  ShowSlaveComponent(form, "start", start);
  ShowSlaveComponent(form, "before", back);
  ShowSlaveComponent(form, "esc", back);
}

// Brings slots, buttons and labels into line with a step. Modes 0 and 2 to 4 use 0 main pet, 1
// second pet, 2 optional item, 3 item placed; mode 1 uses 4 pet, 5 item, 6 item placed. An unknown
// number changes nothing.
void CwrongxueMenu::SetStep(int n) {
  if (!form) return;
  auto emptyLabels = [&] {
    SetGold(0);
    SetRate(0);
    preview.clear();
  };
  auto firstSlots = [&] {
    mainSlot->slot.petId = 0;
    mainSlot->SetPickEnabled(true);
    secondSlot->slot.petId = 0;
    secondSlot->SetPickEnabled(false);
    itemSlot->serial = 0;
  };
  switch (n) {
    case 0:
    case 4:
      ShowButtons(false, false);
      firstSlots();
      emptyLabels();
      break;
    case 1:
      ShowButtons(false, true);
      mainSlot->SetPickEnabled(false);
      secondSlot->slot.petId = 0;
      secondSlot->SetPickEnabled(true);
      itemSlot->serial = 0;
      emptyLabels();
      break;
    // Cost, rate and preview are left alone, because CheckSecondPet filled them just before this
    // step was entered.
    case 2:
      ShowButtons(true, true);
      secondSlot->SetPickEnabled(false);
      itemSlot->serial = 0;
      break;
    case 5:
      ShowButtons(true, true);
      secondSlot->slot.petId = 0;
      secondSlot->SetPickEnabled(false);
      itemSlot->serial = 0;
      break;
    case 3:
    case 6: ShowButtons(true, true); break;
    default: return;
  }
  if (rules[mode]) rules[mode]->Prompt(n);
  step = n;
}

void CwrongxueMenu::PutMainPet(uint32_t petId) {
  // The step is tested before the rule is asked, as the checks change the rule's state and the
  // window's labels and must not run out of turn.
  if (!form || step != StartStep() || !rules[mode]->CheckMainPet(petId)) return;
  mainSlot->slot.SetPet(petId);
  SetStep(mode == 1 ? 5 : 1);
}

void CwrongxueMenu::PutSecondPet(uint32_t petId) {
  // The check reads the main pet from its slot, and the new pet enters its own slot after passing.
  if (!form || mode == 1 || step != 1 || !rules[mode]->CheckSecondPet(petId)) return;
  secondSlot->slot.SetPet(petId);
  SetStep(2);
}

void CwrongxueMenu::PutItem(uint32_t serial) {
  // An item is taken at the item step alone; to exchange a placed one the player has to step back
  // first.
  if (!form || step != (mode == 1 ? 5 : 2) || !rules[mode]->CheckItem(serial)) return;
  itemSlot->SetItem(serial);
  SetStep(mode == 1 ? 6 : 3);
}

void CwrongxueMenu::StepBack() {
  // Steps 5 and 6 of mode 1 lead back to 4 and 5; at step 4 SetStep hides the back button.
  if (step != 0) SetStep(step - 1);
}
void CwrongxueMenu::Cancel() { SetStep(StartStep()); }

void CwrongxueMenu::Start(bool confirmed) {
  if (!form) return;
  // Mode 1 needs its item, so step 6 is required; the other modes may start from step 2 without
  // one.
  const bool ready = mode == 1 ? step == 6 : (step == 2 || step == 3);
  if (!ready || !rules[mode]->CheckMoney()) return;
  // Reached from Update after the player agreed. Step and money have been tested again by then, as
  // both may have changed while the box was open.
  if (confirmed) return rules[mode]->Send();
  MsgBox::Destroy(confirm);
  Component* rate = form->GetComponent("jilv");
  // The rate is read back from the caption that SetRate wrote; a missing caption counts as 0. Any
  // value but 100 adds the warning about failure, except in mode 1.
  const int percent = rate && rate->caption ? std::atoi(rate->caption) : 0;
  const char* text = "确认进行宠物融血操作?";
  if (percent != 100) text = mode == 1 ? "确认进行宠物融血操作?\n" : "确认进行宠物融血操作?\n(有几率失败！)";
  confirm = MsgBox::Create("警告", text, 2, 0);
}

void CwrongxueMenu::Show(int x, int y) {
  if (!form) return;
  // Opening starts from an empty selection. The form keeps its position if either coordinate is 0.
  SetStep(StartStep());
  if (x && y) form->SetPosition(x, y);
  form->Open(false);
}

// True if the window was open. The pet chooser is closed along with it, and the bare 135 with sub
// 1 is sent once per closing, since a closed form returns early.
bool CwrongxueMenu::Close() {
  if (!form || !form->open) return false;
  if (CwlistMenu* chooser = CwlistMenu::Instance()) chooser->Close();
  form->Close(false);
  si::SendBare(135, 1);
  return true;
}

void CwrongxueMenu::Update() {
  if (!form) return;
  if (bag) bag->lockIcon.Refresh();
  if (bag && bag->pendingSerial != BagMenu::kNone) {
    const uint32_t serial = bag->pendingSerial;
    const bool left = bag->pendingKind == 0;
    // Cleared before the item is handled, so one click is processed once; clicks of a kind other
    // than 0 are dropped.
    bag->pendingSerial = BagMenu::kNone;
    if (left) PutItem(serial);
  }
  // -1 means no answer yet. The result is copied before the box is destroyed, and 0 is the answer
  // that starts the fusion.
  if (confirm && confirm->GetResult() != -1) {
    const int result = confirm->GetResult();
    MsgBox::Destroy(confirm);
    confirm = nullptr;
    if (result == 0) Start(true);
  }
  if (mode == 1) {
    if (step == 6 && !itemSlot->Validate()) SetStep(5);
    if (step == 5 && !mainSlot->Check()) SetStep(4);
    return;
  }
  // Tested from the highest step down, so one call can fall several steps: a lost item leads to 2,
  // a missing second pet then to 1 and a missing main pet to 0.
  if (step == 3 && !itemSlot->Validate()) SetStep(2);
  if (step == 2 && !secondSlot->Check()) SetStep(1);
  if (step == 1 && !mainSlot->Check()) SetStep(0);
}

bool CwrongxueMenu::OnPacket(const uint8_t* frame) {
  if (!frame || FrameMain(frame) != 135) return false;
  // Sub 0 brings up this window's page; frames of main 135 with another sub are still reported as
  // handled.
  if (FrameSub(frame) == 0) SlaveTabs::ShowPage(1);
  return true;
}

void CwrongxueMenu::SetGold(int value) {
  char t[16];
  std::snprintf(t, sizeof t, "%d", value);
  SetSlaveCaption(form, "gold", t);
}
// More than display: Start reads this caption to decide on the failure warning.
void CwrongxueMenu::SetRate(int value) {
  char t[16];
  std::snprintf(t, sizeof t, "%d", value);
  SetSlaveCaption(form, "jilv", t);
}

void CwrongxueMenu::OnMode(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  int n = 0;
  // "btn3" selects mode 2. SelectMode rejects numbers out of range, so none are filtered here.
  if (std::sscanf(e->component->name, "btn%d", &n) == 1) static_cast<CwrongxueMenu*>(user)->SelectMode(n - 1);
}

void CwrongxueMenu::OnButton(ComponentEvent* e, void* user) {
  if (e->type != COMPONENT_EVENT_TYPE_CLICK || !e->component || !e->component->name) return;
  auto* w = static_cast<CwrongxueMenu*>(user);
  const char* n = e->component->name;
  // Closing goes through the tab control instead of calling Close directly.
  if (!std::strcmp(n, "close")) SlaveTabs::ShowPage(-1);
  if (!std::strcmp(n, "before")) w->StepBack();
  if (!std::strcmp(n, "start")) w->Start(false);
  if (!std::strcmp(n, "esc")) w->Cancel();
}

void CwrongxueMenu::DrawDescription(Component* c, int formX, int formY, int, void* user) {
  si::DrawNote(c, formX, formY, static_cast<CwrongxueMenu*>(user)->description, true, false);
}

void CwrongxueMenu::DrawInfo(Component* c, int formX, int formY, int, void* user) {
  auto* w = static_cast<CwrongxueMenu*>(user);
  // Both texts are joined at each draw, so a rule just assigns prompt or preview and needs no
  // redraw call.
  si::DrawNote(c, formX, formY, w->prompt + "\n\n" + w->preview + "\n", true, false);
}

void CwrongxueMenu::OnPickMain(const SlaveRecord* r, void* user) {
  // Only the id is passed on; the checks look the record up again instead of keeping this pointer.
  if (r) static_cast<CwrongxueMenu*>(user)->PutMainPet(r->Id());
}
void CwrongxueMenu::OnPickSecond(const SlaveRecord* r, void* user) {
  if (r) static_cast<CwrongxueMenu*>(user)->PutSecondPet(r->Id());
}
