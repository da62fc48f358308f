// The pet formation ("cwgua"): a main and a second pet joined into one of
// the 64 formations of the formation table, the main pet's trigram picking
// the row, the second pet's the column. The server keeps the points and
// says when the formation opens and closes (main 136).
#pragma once
#include <cstdint>
#include <string>

struct Component;
struct ComponentEvent;
struct Form;
class PageGroup;
class SlavePickSlot;
struct SlaveRecord;

class CwguaMenu {
 public:
  static CwguaMenu* Instance();
  void Create();
  void Destroy();
  void Show(int x, int y);
  bool Hide();
  static void Toggle();
  void Update();
  void OpenFormation();
  void CloseFormation();
  // Main 136 through the character's handler.
  void SetPoints(uint32_t points);
  void OnOpened();
  void OnClosed();
  void Preview();
  void PutPet(int slot, uint32_t petId);
  bool IsOpen() const;

  bool built = false;
  Form* form = nullptr;
  PageGroup* pages = nullptr;
  SlavePickSlot* slots[2] = {};
  bool formationOpen = false;
  int32_t points = -1;
  std::string previewText;
  bool previewShown = false;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawMessage(Component* c, int formX, int formY, int alpha, void* user);
  static void OnPickMain(const SlaveRecord* r, void* user);
  static void OnPickSecond(const SlaveRecord* r, void* user);
};
