// The advancement page ("cwlvlup": a pet's phase up by one for money and an
// advancement jade) and the rebirth page ("cwchongsheng": a dead pet back
// for one or two medicines). Both count three seconds down before the
// request; both results come as 78/56, which goes to the page that asked.
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
struct ProgressBar;
class SlavePickSlot;

class SlaveTimedPage {
 public:
  static constexpr uint32_t kAdvancementJade = 34901;
  static constexpr uint32_t kRebirthMedicine = 35026;
  virtual ~SlaveTimedPage() = default;
  void Close();
  void Update(int = 0, int = 0);
  bool IsOpen() const;
  void ClickStart();
  virtual bool Evaluate() = 0;
  void SetNote(const std::string& text) { note = text; }

  Form* form = nullptr;
  ProgressBar* bar = nullptr;
  uint32_t duration = 3000, elapsed = 0, startTime = 0;
  bool running = false;
  std::string note;
  SlavePickSlot* slot = nullptr;

 protected:
  void Build(const char* formName, const char* startName);
  void Release();
  void StopRunning();
  virtual void SendRequest(uint32_t petId) = 0;
  virtual void ClearLabels() = 0;
  virtual void ShowCount() = 0;
  virtual const char* RunningText() const = 0;
  virtual bool CanStart() { return true; }
  virtual bool WrapNote() const = 0;
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawNoteHook(Component* c, int formX, int formY, int alpha, void* user);
  const char* startName_ = "start";
};

class SlavePhaseUpMenu : public SlaveTimedPage {
 public:
  static SlavePhaseUpMenu* Create();
  static void Destroy(SlavePhaseUpMenu* w);
  static SlavePhaseUpMenu* Instance();
  void Show(int x, int y);
  bool OnPacket(const uint8_t* frame);
  bool Evaluate() override;
  void SetCost(int cost);
  void SetRate(float rate);
  void SetMaterial(const char* text);
  void SetCount(int count);
  static void Toggle();

 protected:
  void SendRequest(uint32_t petId) override;
  void ClearLabels() override;
  void ShowCount() override;
  const char* RunningText() const override { return "进阶中..."; }
  bool CanStart() override;
  bool WrapNote() const override { return true; }
};

class SlaveNewRevive : public SlaveTimedPage {
 public:
  static SlaveNewRevive* Create();
  static void Destroy(SlaveNewRevive* w);
  static SlaveNewRevive* Instance();
  void Show(int x, int y);
  bool OnPacket(const uint8_t* frame);
  bool Evaluate() override;
  void SetNeed(int n);
  void SetCount(int n);
  static void Toggle();

 protected:
  void SendRequest(uint32_t petId) override;
  void ClearLabels() override;
  void ShowCount() override;
  const char* RunningText() const override { return "重生中..."; }
  bool WrapNote() const override { return false; }
};

// The advancement rate in percent for a phase and generation (phase 0: 100).
float SlaveAdvanceRate(int phase, int generation);
