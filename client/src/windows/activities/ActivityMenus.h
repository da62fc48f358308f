// The activity windows the character's messages feed: boss refresh, war
// notice, newbie reward, country-war support, ranking. Kept minimal until
// the activities issue: they record what they were given.
#pragma once
#include "client/src/ui/InertWindow.h"
#include <cstddef>
#include <cstdint>

class BOSSshuaxinMenu {
  INERT_WINDOW(BOSSshuaxinMenu)

 public:
  static bool OnPacket(const uint8_t* frame, size_t size);  // main 149
};
#include "client/src/windows/activities/WarphMenu.h"
class XinshoujiangliMenu {
  INERT_WINDOW(XinshoujiangliMenu)
  INERT_TOGGLE(XinshoujiangliMenu, "xinshoujiangli")

 public:
  // The gift in hand (index, item template, seconds to wait): the window
  // opens with the HUD's countdown button; ready once it may be taken.
  static void Open(uint8_t index, int32_t item, int32_t seconds);
  static void EnableButtons(bool enabled);
  static void Take(uint8_t index, int32_t item, int32_t seconds);
  static void ResetGift();
  static uint8_t giftIndex;
  static int32_t giftItem, waitSeconds;
  static uint32_t startTime;  // the clock's milliseconds
  static bool ready;
};
class SupportRequest {
 public:
  static void Prompt(const uint8_t* payload, size_t size);
  static void Clear();
  // A support token was used: the stored call is offered to the player.
  static void SendRequest();
};
class RankMenu {
  INERT_WINDOW(RankMenu)

 public:
  static void TakeValue(int32_t value);
};
