// The newbie gift's countdown button (form "xinshoujiangdb"): the chest
// that opens the newbie reward window and the time left until its gift.
// Made by the game stage's enter step, freed by its leave step.
#pragma once
#include <cstdint>
#include <string>

struct Form;

class NewbieGiftButton {
 public:
  static void Create();
  static void Destroy();  // closes the form at once when it is open
  // The milliseconds left of the gift in hand: 0 once ready or past its end.
  static uint32_t Remaining(uint32_t now);
  // The caption of "xinshoujianginfo" at this moment.
  static std::string InfoText(uint32_t now);
  static Form* form;
};
