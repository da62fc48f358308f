// The blood-fusion page ("cwrongxue", page 1 of the pet pages): five pet
// improvements chosen by mode buttons. The window owns the flow they share
// (slots, steps, labels, confirmation); a fusion rule per mode decides what
// each pet and item may be, writes the texts and builds the request.
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
class BagMenu;
class ItemSlot;
class MsgBox;
class SlavePickSlot;
struct SlaveRecord;
class CwrongxueMenu;

class SlaveFusionRule {
 public:
  explicit SlaveFusionRule(CwrongxueMenu* window) : w(window) {}
  virtual ~SlaveFusionRule() = default;
  virtual void Describe() {}
  virtual void Reset() {}
  virtual void Send() {}
  virtual bool CheckMainPet(uint32_t petId);
  virtual bool CheckSecondPet(uint32_t petId);
  virtual bool CheckItem(uint32_t serial);
  virtual bool CheckMoney() { return true; }
  virtual void Prompt(int step);

 protected:
  CwrongxueMenu* w;
};

class SlaveEvolutionFusion;
class Slave3rdEvolutionFusion;
class SlaveMainAttribFusion;
class SlaveSubAttribFusion;
class SlaveDivinatoryValueFusion;

class CwrongxueMenu {
 public:
  static constexpr int kModes = 5;
  static CwrongxueMenu* Instance();
  void Create();
  void Destroy();
  void Show(int x, int y);
  bool Close();
  void Update();
  bool OnPacket(const uint8_t* frame);
  void SelectMode(int mode);
  void SetStep(int step);
  int StartStep() const { return mode == 1 ? 4 : 0; }
  void PutMainPet(uint32_t petId);
  void PutSecondPet(uint32_t petId);
  void PutItem(uint32_t serial);
  void StepBack();
  void Cancel();
  void Start(bool confirmed);
  void SetGold(int value);
  void SetRate(int value);
  bool IsOpen() const;

  uint32_t MainPetId() const;
  uint32_t SecondPetId() const;
  uint32_t ItemSerial() const;

  Form* form = nullptr;
  SlaveFusionRule* rules[kModes] = {};
  int mode = 0;
  int step = 0;
  SlavePickSlot* mainSlot = nullptr;
  SlavePickSlot* secondSlot = nullptr;
  ItemSlot* itemSlot = nullptr;
  std::string description, prompt, preview;
  BagMenu* bag = nullptr;
  MsgBox* confirm = nullptr;

 private:
  void ShowButtons(bool start, bool back);
  void Release();
  static void OnMode(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawDescription(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawInfo(Component* c, int formX, int formY, int alpha, void* user);
  static void OnPickMain(const SlaveRecord* r, void* user);
  static void OnPickSecond(const SlaveRecord* r, void* user);
};
