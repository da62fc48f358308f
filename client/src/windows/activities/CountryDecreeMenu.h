// The country window (form "guowang", main command 125): the king, the
// three ministers, the treasury, the national strength, the accession date
// and the lineage of kings. The king publishes the decree (WangzhiMenu),
// appoints and dismisses ministers (BaiguanMenu, form "baiguan") and levies
// a tax; every office holder donates to the treasury.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/windows/npc/HolderWindow.h"

struct Form;
struct Component;
struct ComponentEvent;
struct Sprite;
class InputDialog;
class ListBox;
struct ScrollBar;
class MsgBox;

// Copies a name of at most `available` bytes into a 20-byte field: at most
// 19 bytes, never half of a double-byte character, zero-filled.
void CopyOfficeName(char out[20], const char* text, size_t available);
// Every client body of main 125 begins {0, 0, 0, 0, country}.
void SendCountryRequest(uint8_t sub, const uint8_t* rest, size_t length);

class BaiguanMenu {
 public:
  static BaiguanMenu* Create();
  static void Destroy(BaiguanMenu* w);
  void Toggle();
  // Polls the appointment and dismissal boxes.
  void Update();
  void SetName(int office, const char* name);  // office 1..4
  void SetCount(int32_t count);

  Form* form = nullptr;
  char names[4][20] = {};
  Sprite* sprites[3] = {};
  int32_t office = 0;  // being appointed, 2..4
  InputDialog* box = nullptr;
  MsgBox* confirm = nullptr;
  int32_t count = 0;

 private:
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawOffice(Component* c, int formX, int formY, int alpha, void* user);
  static bool OfficeTip(Component* c, int rightX, int topY, int alpha, void* user);
};

class CountryDecreeMenu : public HolderWindow {
 public:
  static constexpr int kRows = 8;
  CountryDecreeMenu() : HolderWindow("CountryDecreeMenu") {}
  ~CountryDecreeMenu() override;
  static CountryDecreeMenu* Create();
  bool OnPacket(const uint8_t* frame, size_t size);
  bool Take(const uint8_t* frame, size_t size) override { return OnPacket(frame, size); }
  bool Update() override;
  static void Destroy(CountryDecreeMenu* w) { delete w; }
  void Open();
  // Appends "第%d世国王 %s" and rebuilds the lineage text.
  void AddLineage(int country, int32_t generation, const char* name);

  Form* form = nullptr;
  uint32_t ids[4] = {};
  char names[4][20] = {};
  int32_t treasury = 0, strength = 0;
  uint32_t accession = 0;
  BaiguanMenu* baiguan = nullptr;
  InputDialog* donation = nullptr;
  ListBox* lineage = nullptr;  // the kings, over the eight "name%d" rows
  ScrollBar* lineageBar = nullptr;
  std::string lineageText;
  MsgBox* taxBox = nullptr;

 private:
  void ShowDate();
  void SetHolder(int office, uint32_t id, const uint8_t* name, size_t available);
  static void OnButton(ComponentEvent* e, void* user);
  static void DrawLineage(Component* c, int formX, int formY, int alpha, void* user);
};

class WangzhiMenu {
 public:
  static WangzhiMenu* Create();
  static void Destroy(WangzhiMenu* w);
  // Read-only shows the decree the character keeps; else the editor.
  void Show(bool readOnly);
  // Masks the text; sends 125/12 and closes, or refuses and stays open.
  void Submit();
  static WangzhiMenu* Current();

  Form* form = nullptr;

 private:
  static void OnButton(ComponentEvent* e, void* user);
};
