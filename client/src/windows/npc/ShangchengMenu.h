// The item mall (form "shangcheng"): the server's catalogue of goods for
// gold and silver ingots, nine tabs of fifteen goods a page, bought through
// the count box and a confirm box (65/55). The catalogue is kept in the
// scrambled cache "Config\MallItem.txt" whose stamp the open request
// (65/60) tells the server; the server confirms it (65/61) or sends it anew
// (65/62 batches, 65/63 end). The HUD makes the window and feeds it.
// MallAdvert shows the advertisement lines of "mallguanggao.ini".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/src/net/login/SafeLockWindows.h"

struct Form;
struct Component;
struct ComponentEvent;
class AvatarView;
class BuyCountDialog;
class ConfirmBox;

struct MallGoods {
  uint32_t itemId = 0;
  uint8_t category = 0;  // 0..19: the gold pages, then the silver pages
  uint32_t price = 0;    // 0: the template's RMB value
  uint8_t goldType = 0;  // 1 gold ingots, else silver
  bool canSell = true;
  bool canGive = true;
  uint16_t limit = 0;  // 0 no limit
};

class ShangchengMenu {
 public:
  static constexpr int kCells = 15;
  static constexpr int kCategories = 20;
  static const char* const kSections[kCategories];

  static ShangchengMenu* Create();
  static void Destroy(ShangchengMenu* m);
  // Opens through the server (65/60), or closes an open mall at once.
  static void Toggle();
  static ShangchengMenu* Instance();
  // The captions "jin", "yin" and "money" from the player record (its ingot
  // and money updates call this).
  static void ShowBalances();
  void Update(int = 0, int = 0);
  bool OnPacket(const uint8_t* frame, size_t size);
  // The first goods of the whole catalogue with that item id.
  static const MallGoods* FindGoods(uint32_t itemId);

  void ReadCache();
  void WriteCache();
  // The cache's text as the profile writer lays it out.
  std::string CacheText() const;
  // Reads a cache file's bytes; false (and nothing taken) when it is short,
  // fails its check or carries the key 0.
  bool LoadCacheBytes(const uint8_t* bytes, size_t length);
  void ClearCatalogue();
  void Show();
  void SelectCurrency(int c);
  void SelectTab(int t);
  void FilterCategory();
  void SetPage(int p);
  // The unit price after the coupons' half price; *halved tells whether it was.
  static uint32_t EffectivePrice(const MallGoods& g, bool* halved);
  // The count the player can still buy of the goods (ingots, limit).
  static int Affordable(const MallGoods& g, bool* known);

  std::vector<MallGoods> goods;
  std::vector<int> view;  // indices into goods
  uint32_t stamp = 0;
  Form* form = nullptr;
  uint8_t category = 7;
  uint8_t currency = 1;  // 1 gold, 0 silver
  int page = 0;
  int state = 0;  // 0 idle, 2 count box, 3 confirm box
  BuyCountDialog* countDialog = nullptr;
  ConfirmBox* confirmBox = nullptr;
  std::vector<uint8_t> request;  // the prepared 65/55 frame
  int chosen = -1;                // index into goods
  std::string topUpAddress;
  SafeLockIndicator lockIcon;
  // The hero's figure on "show": a click on a goods' icon tries it on.
  AvatarView* preview = nullptr;

  // Set by the script's OpenMallMenu: applied when the mall next shows.
  static int selection1;  // pending currency, -1 none
  static int selection2;  // pending tab, -1 none

 private:
  ShangchengMenu() = default;
  int EntryOfCell(int cell) const;
  int CellOf(const Component* c, const char* prefix) const;
  void StartPurchase(int goodsIndex);
  void CloseAll();
  // "buy%d" enabled for goods that can be sold, "give%d" for gold goods that
  // can also be given.
  void RefreshButtons();
  static void OnIconEvent(ComponentEvent* e, void* user);
  static void OnButton(ComponentEvent* e, void* user);
  static void OnCellEvent(ComponentEvent* e, void* user);
  static void DrawIcon(Component* c, int formX, int formY, int alpha, void* user);
  static bool IconTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawName(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawValue(Component* c, int formX, int formY, int alpha, void* user);
  static bool LimitTip(Component* c, int rightX, int topY, int alpha, void* user);
  static void DrawAdvert(Component* c, int formX, int formY, int alpha, void* user);
};

class MallAdvert {
 public:
  struct Line {
    std::string text;
    int interval = 0;
  };
  static MallAdvert& Instance();
  void Load();
  void Update();
  void Draw(int x, int y, int width, int height);

  int alpha = 0;
  int index = -1;
  uint32_t start = 0;
  std::vector<Line> lines;
};
