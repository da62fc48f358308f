// The payment reward windows, one record for both forms: the first-charge
// reward "ShouChongJiangLi" (the rewards of the first payment, the Alipay
// and WeChat payment codes of 30 yuan, fetched by the top-up window's
// worker, Alipay first; "lingqu" claims, 65/116) and the recharge targets
// "KaiFuHuoDong" (the next target of the accumulated payment, its rewards
// and progress; "lingqu" claims, 65/115; "gocharge" opens the top-up
// window). The rewards are the sections of "Data\PayGiftCfg.txt".
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct Form;
struct Component;
struct ComponentEvent;
struct Bitmap16;
struct Sprite;

struct PayGiftRow {
  int id = 0;
  int payval = 1000;
  int item[4] = {};
  int count[4] = {1, 1, 1, 1};
};

class PayGiftConfig {
 public:
  static PayGiftConfig& Instance();
  // Drops the old rows and reads every section in file order; a missing
  // file leaves none.
  void Load(const char* file);
  const PayGiftRow* GetRow(int i) const {
    return i >= 0 && static_cast<size_t>(i) < rows.size() ? &rows[static_cast<size_t>(i)] : nullptr;
  }
  std::vector<PayGiftRow> rows;
};

class ShouChongJiangLiMenu {
 public:
  static ShouChongJiangLiMenu* Create();
  static void Destroy(ShouChongJiangLiMenu* m);
  static ShouChongJiangLiMenu* Instance();
  // "btShouChong" of the map frame: only while the first charge is unclaimed.
  static void OpenFirstCharge();
  // "fuli" of the map frame.
  static void OpenTargets();
  // The payment values changed (64/31), or a form opened.
  static void Refresh();
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t*) { return false; }

  // The player's payment values (64/31).
  static int FirstChargeState();
  static int PaidTotal();
  static int TargetIndex();

  Form* firstCharge = nullptr;  // "ShouChongJiangLi"
  Form* targets = nullptr;      // "KaiFuHuoDong"
  Sprite* targetSprite = nullptr;
  Bitmap16* aliPicture = nullptr;
  Bitmap16* wxPicture = nullptr;
  const PayGiftRow* shownRow = nullptr;  // the target shown
  const PayGiftRow* firstRow = nullptr;  // the first-charge rewards
  bool allReached = false;

 private:
  ShouChongJiangLiMenu() = default;
  void SetCells(Form* f, const PayGiftRow* row);
  void AskPicture(int picture);
  static void OnFirstChargeButton(ComponentEvent* e, void* user);
  static void OnTargetButton(ComponentEvent* e, void* user);
  static void DrawItem(Component* c, int formX, int formY, int alpha, void* user);
  static bool ItemTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawAli(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawWx(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawTarget(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawProgress(Component* c, int formX, int formY, int alpha, void* user);
};
