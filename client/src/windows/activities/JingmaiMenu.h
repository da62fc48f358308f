// The meridian window (form "jingmai"), page 3 of the skill window: one
// meridian of "Data\tianmaicfg.txt" per tab, its picture with up to 16
// acupoints laid over it, each marked when its byte of the marks is set.
// It sends and takes no message.
#pragma once
#include <cstdint>

struct Component;
struct ComponentEvent;
struct Form;
struct Sprite;
class PageGroup;

class JingmaiMenu {
 public:
  static constexpr int kTabs = 8;
  static constexpr int kPoints = 16;
  static constexpr int kMarks = 76;

  static JingmaiMenu* Create();
  static void Destroy(JingmaiMenu* w);
  void Close();
  // Places the acupoints of the current tab's meridian.
  void Layout();
  int Tab() const;
  // Whether acupoint component n (1..16) shows a mark now.
  bool PointMarked(int n) const;

  Form* form = nullptr;
  PageGroup* tabs = nullptr;
  Component* points[kPoints] = {};
  uint8_t marks[kMarks] = {};
  Sprite* markSprite = nullptr;     // "BT_XUEWEI.spr", on first use
  Sprite* picture = nullptr;        // the current meridian's picture
  char pictureName[64] = {};
  int marksDrawn = 0;               // marks drawn since the form's last draw of the picture

 private:
  JingmaiMenu() = default;
  static void OnTab(int tab, void* user);
  static void DrawPicture(Component* c, int formX, int formY, int alpha, void* user);
  static void DrawPoint(Component* c, int formX, int formY, int alpha, void* user);
  static void OnEvent(ComponentEvent* e, void* user);
};
